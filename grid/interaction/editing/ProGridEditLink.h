#pragma once
// A program's own cell editor: a link whose descendant owns a control that the grid shows for
// the cells whose editor type is edCustom, through the grid's EditLink. The control lies over the
// cell (esInplace) or in a borderless pop-up form at the cell (esPopup).
//
// A descendant creates its control in CreateEditor (called at every show, so it must accept an
// existing control), returns it from GetEditControl, loads and reads its value in
// SetEditorValue / GetEditorValue, and wires the control's key-down event to EditKeyDown and its
// exit event to EditExit. The grid neither owns nor frees the link.
#include "grid/core/base/ProGrid.h"
#include "framework/controls/Forms.h"

enum TEditStyle { esInplace, esPopup };

class TEditLink : public TComponent
{
public:
    explicit TEditLink(TComponent *AOwner);
    ~TEditLink() override;

    // The grid that shows the link (set at each show) and the cell it edits: X the real column,
    // Y the row.
    TProStringGrid *Grid() const { return FOwner; }
    TPoint EditCell() const { return FEditCell; }

    // Ends the edit on an end key that no want-key flag keeps in the control.
    virtual void EditKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    // The control; nil in the base, and a link without one is never shown.
    virtual TWinControl *GetEditControl() { return nullptr; }
    // Makes the control with AParent as parent (or finds it made already).
    virtual void CreateEditor(TWinControl *AParent) {}
    // Frees the control; a pop-up link's exit calls it.
    virtual void DestroyEditor() {}
    // With Value the control shows, is enabled and takes the focus (an in-place control
    // subclassed by the grid first); otherwise the grid takes it.
    virtual void SetFocus(bool Value);
    // Places the control at R, less the grid's line width.
    virtual void SetRect(const TRect &R);
    virtual void SetVisible(bool Value);
    // Sets the control up before each edit.
    virtual void SetProperties() {}
    // The cell's colour and font.
    virtual void SetCellProps(TColor AColor, TFont *AFont) {}
    virtual QString GetEditorValue() { return QString(); }
    virtual void SetEditorValue(const QString &s) {}

    // The control's exit: the value into the cell and the edit closed; a pop-up link also
    // frees its control and hides its form.
    void EditExit(TObject *Sender);
    // The pop-up form's deactivation.
    void FormExit(TObject *Sender);
    // The value into the cell, the grid's edit closed, the control's procedure given back.
    void HideEditor();
    // The display text of the grid's current cell, and a value stored there.
    QString GetCellValue();
    void SetCellValue(const QString &s);
    // The pop-up form for esPopup, else the grid.
    TWinControl *GetParent();
    // An in-place control gets its own procedure back and is hidden.
    void RestoreWinProc();

    bool AutoPopupWidth() const { return FAutoPopupWidth; }
    void SetAutoPopupWidth(bool v) { FAutoPopupWidth = v; }
    TEditStyle EditStyle() const { return FEditStyle; }
    void SetEditStyle(TEditStyle v) { FEditStyle = v; }
    // Screen position of the pop-up form; -1 in either places it at the cell.
    int PopupLeft() const { return FPopupLeft; }
    void SetPopupLeft(int v) { FPopupLeft = v; }
    int PopupTop() const { return FPopupTop; }
    void SetPopupTop(int v) { FPopupTop = v; }
    // Client size of the pop-up form.
    int PopupWidth() const { return FPopupWidth; }
    void SetPopupWidth(int v) { FPopupWidth = v; }
    int PopupHeight() const { return FPopupHeight; }
    void SetPopupHeight(int v) { FPopupHeight = v; }
    // The keys each flag keeps in the control instead of ending the edit.
    bool WantKeyLeftRight() const { return FWantKeyLeftRight; }
    void SetWantKeyLeftRight(bool v) { FWantKeyLeftRight = v; }
    bool WantKeyUpDown() const { return FWantKeyUpDown; }
    void SetWantKeyUpDown(bool v) { FWantKeyUpDown = v; }
    // End only: Home never ends the edit.
    bool WantKeyHomeEnd() const { return FWantKeyHomeEnd; }
    void SetWantKeyHomeEnd(bool v) { FWantKeyHomeEnd = v; }
    bool WantKeyPriorNext() const { return FWantKeyPriorNext; }
    void SetWantKeyPriorNext(bool v) { FWantKeyPriorNext = v; }
    bool WantKeyReturn() const { return FWantKeyReturn; }
    void SetWantKeyReturn(bool v) { FWantKeyReturn = v; }
    bool WantKeyEscape() const { return FWantKeyEscape; }
    void SetWantKeyEscape(bool v) { FWantKeyEscape = v; }
    // Tag is the component's own, free for the program.

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    // The pop-up form once a pop-up edit has made it.
    TForm *PopupForm() const { return FPopupForm; }

private:
    friend class TProStringGrid;
    // The grid shows the link: it is remembered until it or the link goes.
    void Attach(TProStringGrid *AGrid);
    // The first pop-up show makes the form (a stale "gridform" of the application goes first).
    void MakePopupForm();

    TProStringGrid *FOwner = nullptr;
    bool FWantKeyLeftRight = false;
    bool FWantKeyUpDown = false;
    bool FWantKeyHomeEnd = false;
    bool FWantKeyPriorNext = false;
    bool FWantKeyReturn = false;
    bool FWantKeyEscape = false;
    TEditStyle FEditStyle = esInplace;
    TForm *FPopupForm = nullptr;
    int FPopupWidth = 0;
    int FPopupHeight = 0;
    // Set while the link itself gives the grid the focus: the form's deactivation then only
    // stores the value.
    bool FForcedExit = false;
    // Set while the grid shows the link.
    bool FShowing = false;
    TPoint FEditCell;
    bool FAutoPopupWidth = false;
    int FPopupLeft = -1;
    int FPopupTop = -1;
    // The control's procedure is the grid's EditLinkWndProc.
    bool FSubClassed = false;
};
