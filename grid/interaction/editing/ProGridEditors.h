#pragma once
// The grid's combo, spin, edit-button, unit-edit, check-box and button cell editors: editor
// controls tied to their grid. They end the edit on the grid's end keys, validate the value
// before they let go, report changes through OnEditChange, commit when they lose the focus and
// hand the navigation keys back to the grid.
//
// How the grid uses them: each exists from the grid's construction (the spin editor from the
// first call of SpinEdit), hidden and disabled, with the grid as parent. To edit a cell the grid
// calls ReCreate (not on the combo), lays the control over the cell, loads it with the cell's
// text, enables, shows and focuses it; its commit reads the value and hides and disables it again.
#include "grid/core/base/ProGrid.h"
#include "editors/PSGEdit.h"
#include "editors/PsgCombo.h"
#include "editors/psgspin.h"
#include "framework/controls/StdCtrls.h"

// The rules the editors share with the grid: committing, change reports, wanted keys, and the
// validation of the value when a key ends the edit.
struct TGridEditorRules
{
    // The grid that owns an editor; anything else as owner is refused.
    static TProStringGrid *GridOf(TComponent *AOwner);
    // The editor loses the focus: the grid ends the edit, its value validated first when no end
    // key did. When the grid itself took the focus (a click on another cell), the move that
    // follows validates it, and a refused value keeps the edit open on its cell.
    static void Leave(TProStringGrid *Grid);
    // OnEditChange on the current cell.
    static void Changed(TProStringGrid *Grid, const QString &Text);
    // Tab is wanted when the grid takes it (goTabs, or a validation handler).
    static bool WantsTab(TProStringGrid *Grid);
    static bool WantsTabsOption(TProStringGrid *Grid);
    // CurrentCell := Text, then ValidateCell (Text); the validated text in Text either way.
    static bool Validate(TProStringGrid *Grid, QString &Text);
    // Enter with AdvanceOnEnter: the edit ends and the cursor moves on.
    static void CloseAndAdvance(TProStringGrid *Grid);
    // Tab with goTabs: the edit ends and the cursor goes to the next tab stop.
    static void CloseAndTab(TProStringGrid *Grid, TShiftState Shift);
    // The edit ends and the grid has the focus.
    static void CloseToGrid(TProStringGrid *Grid);
    // Esc: the edit ends without taking the editor's value, the cell holds the text it had when
    // the edit began, and the grid has the focus.
    static void Discard(TProStringGrid *Grid);
    // Refused on Enter: the keyboard code does not move on.
    static void NoAutoAdvance(TProStringGrid *Grid) { Grid->FNoAutoAdvance = true; }
    // DoneInplaceEdit, and the next cell's editor at once with AdvanceOnEnter and AdvanceAutoEdit.
    static void Done(TProStringGrid *Grid, Word Key, TShiftState Shift);
    // A key sent to the grid's own key-down handling.
    static void GridKeyDown(TProStringGrid *Grid, Word Key);
    // Answers CM_WANTSPECIALKEY: Enter and Esc are wanted, Tab when Tab says so.
    static void WantEndKeys(TMessage &Message, bool Tab);
    // An edit control starts afresh: nothing selected or modified.
    static void FreshEdit(TCustomEdit *Edit);
    // The ellipsis button: the edit takes the text OnEllipsClick leaves, all selected.
    static void TakeEllipsis(TProStringGrid *Grid, TCustomEdit *Edit);
    // The cell's text as the editor opened on it.
    static const QString &CellCache(TProStringGrid *Grid) { return Grid->FCellCache; }
};

// The combo editor: edComboEdit (csDropDown) and edComboList (csDropDownList).
class TGridCombo : public TPsgComboBox
{
    // The grid runs the change notification when a list combo opens on its first item.
    friend class TProStringGrid;

public:
    explicit TGridCombo(TComponent *AOwner);

    // Widens the list to show the longest item on the grid's canvas.
    void SizeDropDownWidth();
    // Completes the typed text from the items, then from the grid's LookupItems.
    void DoChange();

    bool Forced = false;
    // Completion is armed: off after Backspace or Delete, on after other keys.
    bool WorkMode = true;
    // The item the last completion chose, and whether one did.
    int ItemIdx = -1;
    bool ItemChange = false;
    // Enter was typed in the combo.
    TNotifyEvent OnReturnKey;

    void WndProc(TMessage &Message) override;
    void Dispatch(TMessage &Message) override;

protected:
    void KeyDown(Word &Key, TShiftState Shift) override;
    void KeyUp(Word &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void WMSetFocus(TMessage &Message) override;
    void DoExit() override;
    void Change() override;

private:
    bool IsList() const { return Style() == csDropDownList; }
    // Steps 4 and 5 of an end key: the value is validated; false (and the key eaten) when refused.
    bool TakeValue(Word &Key, bool SelectAllOnRefusal);
    void WheelStep(int Delta);
    void FireChange(int Index, const QString &S);

    TProStringGrid *FGrid;
};

// The spin editor: edSpinEdit, edFloatSpinEdit, edTimeSpinEdit, edDateSpinEdit.
class TGridSpin : public TPsgSpinEdit
{
public:
    explicit TGridSpin(TComponent *AOwner);

    // Starts the control afresh before each show: nothing typed, modified or selected survives.
    void ReCreate();
    // The spin event of the spin type, for the arrow (UpDown) or a stepping key.
    void DoSpinClick(bool UpDown);

    void UpButtonClick(TObject *Sender) override;
    void DownButtonClick(TObject *Sender) override;
    void Dispatch(TMessage &Message) override;

protected:
    void WMKeyDown(TMessage &Message) override;
    void WMChar(TMessage &Message) override;
    void KeyPress(QChar &Key) override;
    void DoExit() override;
    void Change() override;

private:
    // The stepping keys of an integer or real spin; true when Key is one.
    bool StepKey(Word Key);
    // The end keys; the key is eaten.
    void EndKey(TMessage &Message, Word Key, TShiftState Shift);

    TProStringGrid *FGrid;
};

// The edit with an ellipsis button: edEditBtn, edNumericEditBtn, edFloatEditBtn.
class TGridEditBtn : public TPsgEditBtn
{
public:
    explicit TGridEditBtn(TComponent *AOwner);

    void ReCreate();
    // Completion from the grid's LookupItems, as in the grid's own editor.
    void DoChange();
    // The ellipsis button: the text OnEllipsClick leaves, and with StopEditAfterClick the end of
    // the edit.
    void EllipsButtonClick(TObject *Sender);

    bool StopEditAfterClick() const { return FStopEditAfterClick; }
    void SetStopEditAfterClick(bool v) { FStopEditAfterClick = v; }

    bool WorkMode = true;
    int SelKeyDown() const { return FSelKeyDown; }

    void Dispatch(TMessage &Message) override;

protected:
    void KeyDown(Word &Key, TShiftState Shift) override;
    void KeyUp(Word &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void WMChar(TMessage &Message) override;
    void WMDblClk(TMessage &Message, TMouseButton Button) override;
    void DoExit() override;
    void Change() override;

private:
    void Paste();
    // The cursor walk out of the cell on Left and Right; true when it ran.
    bool CursorWalk(Word &Key);

    int FSelKeyDown = 0;
    bool FStopEditAfterClick = false;
    TProStringGrid *FGrid;
};

// The edit with a unit: edUnitEditBtn, edNumericUnitEditBtn, edFloatUnitEditBtn.
class TGridUnitEditBtn : public TPsgUnitEditBtn
{
public:
    explicit TGridUnitEditBtn(TComponent *AOwner);

    void ReCreate();
    // The ellipsis button: the text OnEllipsClick leaves (the unit menu follows).
    void EllipsButtonClick(TObject *Sender);

    void Dispatch(TMessage &Message) override;

protected:
    void KeyDown(Word &Key, TShiftState Shift) override;
    void WMChar(TMessage &Message) override;
    void DoExit() override;
    void Change() override;

private:
    // Text and unit from a whole cell text: the unit split off when one of Units ends it.
    void SetWholeText(const QString &S);

    TProStringGrid *FGrid;
};

// The check box editor (edCheckBox): the cell's text as caption; its state stays with it.
class TGridCheckBox : public TCheckBox
{
public:
    explicit TGridCheckBox(TComponent *AOwner);

    void ReCreate();

    // The keys that end the edit (Enter and the arrows) are the box's own.
    void Dispatch(TMessage &Message) override;

protected:
    void WMMouseDown(TMessage &Message, TMouseButton Button) override;
    void KeyDown(Word &Key, TShiftState Shift) override;
    void DoExit() override;

private:
    TProStringGrid *FGrid;
};

// The push button editor (edButton): a click puts the text OnEllipsClick leaves on the button
// and into the cell.
class TGridButton : public TButton
{
public:
    explicit TGridButton(TComponent *AOwner);

    void ReCreate();

    void Dispatch(TMessage &Message) override;

protected:
    void KeyDown(Word &Key, TShiftState Shift) override;
    void KeyUp(Word &Key, TShiftState Shift) override;
    void WMMouseUp(TMessage &Message, TMouseButton Button) override;

private:
    // Hidden, disabled, the edit over and the focus on the grid.
    void CloseButton();
    void Ellipsis();

    TProStringGrid *FGrid;
};
