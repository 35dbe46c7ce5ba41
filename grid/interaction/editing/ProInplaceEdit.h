#pragma once
// TProInplaceEdit: the grid's default text editor. On top of the framework grid's in-place edit it
// filters typed and pasted characters by editor type, keeps the grid's length limit, completes
// text from the grid's lookup list, validates before the caret or the focus leaves it, walks out
// of the cell with the cursor keys, grows the row or column while typing and fires the grid's
// edit events.
#include "grid/core/base/ProGrid.h"
#include "framework/grids/Grids.h"
#include <functional>

// Whether a typed character may enter a number editor (edNumeric, edPositiveNumeric, edFloat,
// edPositiveFloat) with Text, its selected text Sel and the caret at SelStart; Beep tells whether
// a refusal beeps.
bool NumberCharAllowed(TEditorType Type, QChar Ch, const QString &Text, const QString &Sel, int SelStart, bool Ctrl,
                       bool &Beep);
// The first of Items that the typed text starts (upper-cased unless CaseSensitive); -1 for none
// or an empty text.
int LookupMatch(const TStrings *Items, const QString &Typed, bool CaseSensitive);
// Completes the text before an edit's caret from the first of Items it starts, selecting the
// completed part; the item's index, or -1 when none matches.
template <class TEditControl> int CompleteFromLookup(TEditControl *Edit, const TStrings *Items, bool CaseSensitive)
{
    const QString typed = Edit->Text().left(Edit->SelStart());
    const int i = LookupMatch(Items, typed, CaseSensitive);
    if (i < 0)
        return -1;
    const QString completed = typed + Items->Get(i).mid(typed.size(), 255);
    Edit->SetText(completed);
    Edit->SetSelStart(int(typed.size()));
    Edit->SetSelLength(int(completed.size() - typed.size()));
    return i;
}
// A paste into an editor of Grid's current cell, up to the new text: the clipboard's text, the
// paste events (Sender the editor), a last line break dropped, the text put at the caret or in place
// of the selection. False when nothing is to be pasted; LengthLimit 0 sets no limit. NewSelStart and
// NewSelLength are the selection afterwards.
bool PreparePaste(TProStringGrid *Grid, TObject *Sender, const QString &Text, int SelStart, int SelLength,
                  int LengthLimit, QString &New, int &NewSelStart, int &NewSelLength);

class TProInplaceEdit : public TInplaceEdit
{
public:
    explicit TProInplaceEdit(TComponent *AOwner);
    // Its text validated as the grid's current value, then shown as the validation left it.
    void ValidateText();

    // Right-aligned text, for a right-aligned cell; the grid sets it before loading the text.
    bool VAlign() const { return FValign; }
    void SetVAlign(bool v);
    // Copied from the grid whenever the editor is set up anew; wrapped text does not scroll sideways.
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v);

    // Auto-completion of the text before the caret from the grid's lookup items.
    void DoChange();

    void UpdateContents() override;
    void UpdateLoc(const TRect &Loc) override;
    void WndProc(TMessage &Message) override;
    void Dispatch(TMessage &Message) override;

    // The editor's state, for the grid's descendants and for tests.
    int SelKeyDown() const { return FSelKeyDown; }
    bool GotFocus() const { return FGotFocus; }
    bool AltBack() const { return FAltBack; }
    bool InWorkmode() const { return Workmode; }
    int EditCol() const { return FColE; }
    int EditRow() const { return FRowE; }
    int LengthLimit() const { return FLengthLimit; }

protected:
    // The window's creation parameters and creation: styles from the editor type and the grid.
    void CreateParams();
    void CreateWnd();
    // Places the editor on the current cell, one pixel inside its right and bottom lines; false
    // (nothing done) without a grid or with the cell out of view.
    bool BoundsChanged();

    void KeyDown(Word &Key, TShiftState Shift) override;
    void KeyUp(Word &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void Change() override;

    void WMKeyDown(TMessage &Message) override;
    void WMKeyUp(TMessage &Message) override;
    void WMChar(TMessage &Message) override;
    void WMSetFocus(TMessage &Message) override;
    void WMKillFocus(TMessage &Message) override;
    void WMDblClk(TMessage &Message, TMouseButton Button) override;

private:
    void RecreateWnd();
    TEditorType EditorType() const;
    void TakeValidatedText();
    // Text := v with OnEditChange held back.
    void SetTextQuietly(const QString &v);
    // After a refused value: the text the validation left, selected or with the caret at the
    // end of OldText, and the grid's old text back.
    void RefusalRestore(const QString &OldText, const QString &OldCellText, bool Repaint);
    // Writes T into the current cell (validation off meanwhile) and validates it.
    bool WalkValidate(const QString &T);
    // A committed Tab without goTabs: to the form's next control, or to the next cell.
    void PassTabOn(bool Backward);
    // The WM_CHAR filter of the editor type; false when the key is dropped.
    bool FilterChar(TMessage &Message, bool &AfterMixedCase);
    void Paste();
    void ClipboardAction(TMessage &Message, const std::function<void(TObject *, bool &)> &Event);
    void GrowRowForLine();
    void SizeWhileTypingAfterKey();

    int FSelKeyDown = 0;
    int FOldSelStart = 0;
    int16_t FLengthLimit = 0;
    bool FValign = false;
    bool FWordWrap = false;
    bool GotKey = false;
    bool FGotFocus = false;
    bool Workmode = true;
    TProStringGrid *FGrid = nullptr;
    int FColE = -1, FRowE = -1;
    bool FAltBack = false;
    bool FCreated = false;
};
