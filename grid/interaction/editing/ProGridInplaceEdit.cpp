// The grid's default text editor: creation and loading, placing, the focus, the key handlers
// with their per-type character filters, auto-completion, and the clipboard.
#include "grid/interaction/editing/ProInplaceEdit.h"
#include "uikit/ProUtil.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/controls/NativeControls.h"
#include "framework/os/Clipbrd.h"
#include "framework/rtl/SysUtils.h"
#include <algorithm>

namespace {

constexpr QChar kBackspace(8), kTab(9), kLineFeed(10), kEnter(13), kEsc(27);

bool IsDigit(QChar c) { return c >= QChar('0') && c <= QChar('9'); }

// The clipboard's line breaks as the editor keeps them: CR LF.
QString CrLfBreaks(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QChar('\r')) {
            out += QStringLiteral("\r\n");
            if (i + 1 < s.size() && s[i + 1] == QChar('\n'))
                ++i;
        } else if (s[i] == QChar('\n')) {
            out += QStringLiteral("\r\n");
        } else {
            out += s[i];
        }
    }
    return out;
}

// Whether assigning Source to Font would leave it as it is: most cells share the grid's font, and
// a new font lays the editor's text out again.
bool SameFont(const TFont *Font, const TFont *Source)
{
    return Font->Name() == Source->Name() && Font->Style() == Source->Style() && Font->Color() == Source->Color() &&
           Font->Charset() == Source->Charset() && Font->Pitch() == Source->Pitch() &&
           Font->Orientation() == Source->Orientation() &&
           Font->Height() == -((Source->Size() * Font->PixelsPerInch() + 36) / 72);
}

// Restores a flag on every way out of a scope.
struct TFlagRestore
{
    bool &flag;
    bool saved;
    ~TFlagRestore() { flag = saved; }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The grid's side

TInplaceEdit *TProStringGrid::CreateEditor() { return new TProInplaceEdit(this); }

TProInplaceEdit *TProStringGrid::NormalEdit() const { return dynamic_cast<TProInplaceEdit *>(InplaceEditor()); }

// ---------------------------------------------------------------------------------------------
// Creation, loading and placing

TProInplaceEdit::TProInplaceEdit(TComponent *AOwner) : TInplaceEdit(AOwner)
{
    FGrid = dynamic_cast<TProStringGrid *>(AOwner);
    FAltBack = false;
}

TEditorType TProInplaceEdit::EditorType() const { return FGrid ? FGrid->FEditControl : edNormal; }

void TProInplaceEdit::CreateParams()
{
    if (auto *g = dynamic_cast<TProStringGrid *>(Parent()))
        FGrid = g;
    else if (auto *g2 = dynamic_cast<TProStringGrid *>(Grid()))
        FGrid = g2;
    FWordWrap = FGrid && FGrid->WordWrap();
    SetAlignment(FValign ? taRightJustify : taLeftJustify);
    // A password is one line of hidden characters; everything else may hold line breaks.
    const bool password = EditorType() == edPassword;
    SetPasswordMode(password);
    SetMultiLine(!password);
    if (password && FGrid && PasswordChar() != FGrid->PasswordChar())
        SetPasswordChar(FGrid->PasswordChar());
    TInplaceEdit::SetWordWrap(FWordWrap);
    GotKey = false;
    Workmode = true;
}

void TProInplaceEdit::CreateWnd()
{
    FCreated = true;
    if (FGrid && EditorType() == edPassword)
        SetPasswordChar(FGrid->PasswordChar());
    if (FGrid)
        FLengthLimit = int16_t(std::clamp(FGrid->GetEditLimit(), -32768, 32767));
}

void TProInplaceEdit::RecreateWnd()
{
    CreateParams();
    CreateWnd();
}

void TProInplaceEdit::SetVAlign(bool v)
{
    FValign = v;
    RecreateWnd();
}

void TProInplaceEdit::SetWordWrap(bool v)
{
    FWordWrap = v;
    RecreateWnd();
    // The flag stays as set until the editor is set up anew from the grid.
    FWordWrap = v;
    TInplaceEdit::SetWordWrap(v);
}

void TProInplaceEdit::UpdateContents()
{
    // Setting the editor up reloads its text: no change event for that.
    if (FGrid)
        FGrid->FNoEditChange = true;
    if (!FCreated)
        RecreateWnd();
    else
        // The type decides the password mode on every opening.
        CreateParams();
    if (!FGrid) {
        TInplaceEdit::UpdateContents();
        return;
    }
    FGrid->FNoEditChange = true;
    const int c = FGrid->Col(), r = FGrid->Row();
    // The cell's look goes on before its text, so that the text is laid out once, in it.
    LoadContents([&] {
        TCanvas *cv = FGrid->Canvas();
        TGridDrawState state;
        TColor colorTo = clNone, mirror = clNone, mirrorTo = clNone;
        TAlignment ha = taLeftJustify;
        TVAlignment va = vtaTop;
        bool ww = FGrid->WordWrap();
        TCellGradientDirection gd = GradientVertical;
        FGrid->GetVisualProperties(c, r, state, false, false, true, cv->Brush(), colorTo, mirror, mirrorTo,
                                   cv->Font(), ha, va, ww, gd);
        SetColor(cv->Brush()->Color());
        if (!SameFont(Font(), cv->Font()) || ParentFont())
            SetFont(cv->Font());
        FColE = c;
        FRowE = r;
        SetAlignment(ha);
    });
    FGrid->GetEditorProp(c, r, nullptr);
}

void TProInplaceEdit::UpdateLoc(const TRect &Loc)
{
    // The editor goes straight to its place inside the cell's lines: placed on the whole cell
    // first, it would be sized (and its text area set) twice on every opening.
    if (Loc.IsEmpty() || !BoundsChanged())
        TInplaceEdit::UpdateLoc(Loc);
}

bool TProInplaceEdit::BoundsChanged()
{
    if (!FGrid)
        return false;
    const int c = FGrid->Col(), r = FGrid->Row();
    TRect R = FGrid->CellRect(c, r);
    if (R.IsEmpty())
        return false;
    if (FGrid->BiDiMode() == bdRightToLeft) {
        R.Left += 1;
        const int rc = FGrid->RealColIndex(c);
        if (FGrid->IsMergedCell(rc, r)) {
            // The span is laid out from the right: mirror it within the first visible cell.
            const TRect first = FGrid->CellRect(FGrid->LeftCol(), r);
            const int left = first.Left + first.Right - R.Right + 1;
            const int shift = left - R.Left;
            R.Left = left;
            R.Right += shift;
        }
    }
    SetBounds(R.Left, R.Top, R.Right - R.Left - 1, R.Bottom - R.Top - 1);
    SetVisible(true);
    TRect fr = Rect(3, 3, Width() - 2, Height());
    Perform(EM_SETRECTNP, 0, LPARAM(&fr));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Messages

void TProInplaceEdit::WndProc(TMessage &Message)
{
    if (Message.Msg == WM_SYSKEYDOWN && Message.CharCode() == VK_BACK)
        FAltBack = true;
    else if (Message.Msg == WM_SYSKEYUP && Message.CharCode() == VK_BACK)
        FAltBack = false;
    TInplaceEdit::WndProc(Message);
}

void TProInplaceEdit::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_COPY:
        ClipboardAction(Message, FGrid ? FGrid->OnClipboardCopy : nullptr);
        return;
    case WM_CUT:
        ClipboardAction(Message, FGrid ? FGrid->OnClipboardCut : nullptr);
        return;
    case WM_PASTE:
        Paste();
        return;
    case CM_WANTSPECIALKEY:
        TInplaceEdit::Dispatch(Message);
        // Tab always ends the edit here first; left to the form, it would take the focus away
        // from an open editor and the keys typed next would be lost.
        if (Message.CharCode() == VK_TAB && FGrid)
            Message.Result = 1;
        return;
    case CM_SHOWINGCHANGED:
        TInplaceEdit::Dispatch(Message);
        return;
    default:
        TInplaceEdit::Dispatch(Message);
    }
}

void TProInplaceEdit::WMDblClk(TMessage &Message, TMouseButton Button)
{
    TInplaceEdit::WMDblClk(Message, Button);
    if (Button == mbLeft && FGrid && FGrid->OnDblClickCell)
        FGrid->OnDblClickCell(FGrid, FGrid->Row(), FGrid->Col());
}

// ---------------------------------------------------------------------------------------------
// Focus

void TProInplaceEdit::WMSetFocus(TMessage &Message)
{
    TInplaceEdit::WMSetFocus(Message);
    FGotFocus = true;
    if (!FGrid)
        return;
    FGrid->FNoEditChange = false;
    const int limit = FGrid->GetEditLimit();
    FLengthLimit = int16_t(std::clamp(limit, -32768, 32767));
    SetMaxLength(limit);
    TNavigation *nav = FGrid->Navigation();
    if (!EditMask().isEmpty() && !FGrid->LButFlg && nav->ImproveMaskSel()) {
        SetSelStart(0);
        SetSelLength(1);
        return;
    }
    if (!nav->EditSelectAll())
        SetSelStart(int(Text().size()));
    if (FGrid->LButFlg) {
        const TPoint p = ScreenToClient(GetCursorPos());
        if (p.X >= 0 && p.Y >= 0 && p.X < Width() && p.Y < Height()) {
            const int at = CharFromPos(p);
            if (at >= 0) {
                SetSelStart(at);
                SetSelLength(0);
            }
        }
        FGrid->LButFlg = false;
    }
}

void TProInplaceEdit::WMKillFocus(TMessage &Message)
{
    // A grid taken out of its window (its form closing down) loses the focus without the user
    // leaving the edit: no validation and no edit events then.
    if (!FGrid || !FGrid->Parent() || FGrid->ComponentState().Contains(csDestroying)) {
        TInplaceEdit::WMKillFocus(Message);
        return;
    }
    // Its cell scrolled out of view, the editor hides and the grid takes the focus: the edit goes
    // on, and the editor takes the focus back when the cell comes into view again.
    if (FGrid->EditorMode() && !Visible() && FGrid->Focused()) {
        TInplaceEdit::WMKillFocus(Message);
        return;
    }
    FGrid->FStartEditChar = QChar();
    if (FGrid->LookupHistory()) {
        TStringList *items = FGrid->LookupItems();
        const QString t = Text();
        bool known = false;
        for (int i = 0; i < items->Count() && !known; ++i)
            known = items->Get(i).compare(t, Qt::CaseInsensitive) == 0;
        if (!known)
            items->Add(t);
    }
    FGrid->EditFormulaMode(false);
    TInplaceEdit::WMKillFocus(Message);
    // Alt+Backspace (undo) may take the focus away for a moment; the edit goes on.
    if (FAltBack)
        return;
    if (!FGrid->Focused()) {
        // The focus leaves the grid altogether: the value is checked and the edit ends here.
        try {
            ValidateText();
        } catch (...) {
            FGrid->HideInplaceEdit();
            FGrid->FEditing = false;
            FGrid->FEditMode = false;
            throw;
        }
        FGrid->HideInplaceEdit();
        FGrid->FEditing = false;
        FGrid->FEditMode = false;
        FGrid->SelectCell(FColE, FRowE);
    } else if (FGrid->EditPending() && !FGrid->FSpecialEditor) {
        // The grid itself took the focus, as a click on another cell does before the press moves
        // the current cell: that move validates the edit first and may refuse it, and an edit that
        // nothing moved ends, validated, once the event is over.
        FGrid->SpecialEditorLeft();
        return;
    }
    SetTextQuietly(FGrid->CurrentCell());
    FGrid->EditCaretMoved(Text(), TPoint{-1, -1}, -1);
    if (FGotFocus) {
        FGotFocus = false;
        FGrid->PostEditDone(FColE, FRowE);
    }
}

void TProInplaceEdit::ValidateText()
{
    FGrid->ValidateCell(Text());
    SetTextQuietly(FGrid->CurrentCell());
}

// The text as a validation left it; an unchanged text keeps its caret.
void TProInplaceEdit::TakeValidatedText()
{
    if (Text() != FGrid->FNewCellText)
        SetText(FGrid->FNewCellText);
}

void TProInplaceEdit::SetTextQuietly(const QString &v)
{
    if (Text() == v)
        return;
    if (!FGrid) {
        SetText(v);
        return;
    }
    TFlagRestore keep{FGrid->FNoEditChange, FGrid->FNoEditChange};
    FGrid->FNoEditChange = true;
    SetText(v);
}

// ---------------------------------------------------------------------------------------------
// Keys

void TProInplaceEdit::RefusalRestore(const QString &OldText, const QString &OldCellText, bool Repaint)
{
    SetText(FGrid->FNewCellText);
    if (FGrid->Navigation()->EditSelectAll())
        SelectAll();
    else
        SetSelStart(int(OldText.size()));
    if (Repaint)
        this->Repaint();
    FGrid->FOldCellText = OldCellText;
}

// The committed Tab of a grid that does not walk its cells by Tab: the focus goes to the form's
// next control; where the grid is the only one, it moves on to the next cell instead, so that
// the next key types there.
void TProInplaceEdit::PassTabOn(bool Backward)
{
    TCustomForm *form = FGrid->GetParentForm();
    TWinControl *next = form ? form->FindNextControl(FGrid, !Backward, true, false) : nullptr;
    if (next && next != FGrid) {
        next->SetFocus();
        return;
    }
    if (FGrid->CanFocus())
        FGrid->SetFocus();
    FGrid->TabNavigate(Backward);
}

bool TProInplaceEdit::WalkValidate(const QString &T)
{
    {
        TFlagRestore keep{FGrid->FValidating, FGrid->FValidating};
        FGrid->FValidating = true;
        FGrid->SetCurrentCell(T);
    }
    return FGrid->ValidateCell(T);
}

void TProInplaceEdit::WMKeyDown(TMessage &Message)
{
    if (Message.Msg != WM_KEYDOWN || !FGrid) {
        TInplaceEdit::WMKeyDown(Message);
        return;
    }
    FGrid->InplaceEditWMKeyDown(Message);
    FOldSelStart = SelStart();
    const Word key = Message.CharCode();
    const TShiftState shift = GetShiftState();
    const bool ctrl = shift.Contains(ssCtrl);
    TNavigation *nav = FGrid->Navigation();
    const bool lines = FGrid->WordWrap() || FGrid->Multilinecells();

    if (key == VK_ESCAPE) {
        // The framework writes the restored text back as it closes: the cell keeps its old value.
        SetText(FGrid->FCellCache);
        FGrid->HideInplaceEdit();
    }
    if (ctrl && key == 'A' && !(GetKeyState(VK_RMENU) < 0)) {
        SelectAll();
        Message.SetCharCode(0);
        Message.Result = 1;
        return;
    }
    if (ctrl && key == VK_RETURN && !(nav->AllowCtrlEnter() && lines)) {
        Message.SetCharCode(0);
        return;
    }

    const QString T = Text();
    const QString O = FGrid->FOldCellText;
    bool leftUpDown = false;

    if (key == VK_TAB) {
        if (FGrid->ValidateCell(T)) {
            TakeValidatedText();
            FGrid->HideInplaceEdit();
            if (FGrid->Options().Contains(goTabs)) {
                Message.SetCharCode(0);
                FGrid->TabNavigate(shift.Contains(ssShift));
            } else if (FGrid->WantsTab()) {
                PostMessage(FGrid->Handle(), WM_KEYDOWN, VK_TAB, 0);
            } else {
                Message.SetCharCode(0);
                PassTabOn(shift.Contains(ssShift));
            }
        } else {
            RefusalRestore(T, O, false);
        }
        return;
    }

    const int len = int(T.size());
    const int caret = SelStart();
    if (nav->CursorWalkEditor() && shift.Contains(ssShift) &&
        ((key == VK_LEFT && caret == 0) || (key == VK_RIGHT && caret == len))) {
        if (WalkValidate(T)) {
            TakeValidatedText();
            FGrid->HideInplaceEdit();
            FGrid->SetFocus();
        } else {
            RefusalRestore(T, O, true);
        }
        return;
    }

    if ((key == VK_UP && LineFromChar(caret) == 0) || (key == VK_DOWN && LineFromChar(caret) == LineFromChar(len))) {
        if (!WalkValidate(T)) {
            RefusalRestore(T, O, true);
            return;
        }
        TakeValidatedText();
        leftUpDown = true;
    }

    if (key == VK_RETURN && !nav->LineFeedOnEnter() && !ctrl) {
        if (!FGrid->ValidateCell(T)) {
            RefusalRestore(T, O, false);
            return;
        }
        TakeValidatedText();
    }

    if (!ctrl && !shift.Contains(ssShift)) {
        if (key == VK_HOME)
            SetSelStart(0);
        else if (key == VK_END)
            SetSelStart(int(Text().size()));
    }

    if (ctrl && key == VK_RETURN && nav->LineFeedOnEnter()) {
        QChar k = kEnter;
        TInplaceEdit::KeyPress(k);
        Message.SetCharCode(0);
        return;
    }

    const bool leaves = leftUpDown || key == VK_PRIOR || key == VK_NEXT;
    const int col = FGrid->Col(), row = FGrid->Row();
    // The move a paging key makes validates the value first; a refusal shows here.
    if (leaves)
        FGrid->FLastValidation = true;
    TInplaceEdit::WMKeyDown(Message);
    // At the grid's edge the key has no cell to move to: it ends the edit all the same (a paging
    // key's value validated as a move would), so that what is typed next starts a new edit.
    if (leaves && FGrid->EditorMode() && FGrid->FLastValidation && FGrid->Col() == col && FGrid->Row() == row)
        FGrid->EndPendingEdit(true);
    if (leftUpDown && FGrid->MouseActions()->DisjunctRowSelect()) {
        FGrid->ClearRowSelect();
        FGrid->SetRowSelect(FGrid->Row(), true);
    }
}

void TProInplaceEdit::GrowRowForLine()
{
    TColumnSize *cs = FGrid->ColumnSize();
    const bool synch = cs->SynchWithGrid();
    cs->SetSynchWithGrid(false);
    {
        struct TRestore
        {
            TColumnSize *cs;
            bool v;
            ~TRestore() { cs->SetSynchWithGrid(v); }
        } restore{cs, synch};
        const int r = FGrid->Row();
        const int lines = CountTextLines(Text() + QStringLiteral("\r\n "), true);
        if (lines < FGrid->MaxRowLines(r))
            FGrid->AutoSizeRow(r, 0);
        else
            FGrid->SizeRowToLines(r, lines, FGrid->VertOffsetTotal());
    }
    if (FGrid->OnEndRowSize)
        FGrid->OnEndRowSize(FGrid, FGrid->Row());
}

void TProInplaceEdit::KeyDown(Word &Key, TShiftState Shift)
{
    FSelKeyDown = SelStart();
    if (!FGrid) {
        TInplaceEdit::KeyDown(Key, Shift);
        return;
    }
    Workmode = !(Key == VK_BACK || Key == VK_DELETE);
    TNavigation *nav = FGrid->Navigation();
    if (Key == VK_RETURN) {
        if (!nav->AllowCtrlEnter() && (FGrid->WordWrap() || FGrid->Multilinecells()))
            FGrid->FEditing = false;
        if ((Shift.Contains(ssCtrl) || Shift.Contains(ssShift)) && FGrid->SizeWhileTyping()->Height() &&
            FGrid->Multilinecells())
            GrowRowForLine();
    }
    // The caret as the key found it: storing a validated value reloads the editor.
    const int caret = FOldSelStart;
    const int len = int(Text().size());
    // Inside the text the edit control moves the caret between the lines itself.
    if (Key == VK_UP && LineFromChar(caret) > 0)
        return;
    if (Key == VK_DOWN && LineFromChar(caret) < LineFromChar(len))
        return;
    FGrid->InplaceEditKeyDown(Key, Shift);
    TInplaceEdit::KeyDown(Key, Shift);
}

bool NumberCharAllowed(TEditorType Type, QChar Ch, const QString &Text, const QString &Sel, int SelStart, bool Ctrl,
                       bool &Beep)
{
    Beep = false;
    const bool editKey = Ch == kBackspace || Ch == kTab || Ch == kEnter || Ch == kEsc;
    if (Type == edNumeric || Type == edPositiveNumeric) {
        if (editKey || IsDigit(Ch))
            return true;
        if (Ch == QChar('-') && Type == edNumeric && SelStart == 0 && !Text.contains(QChar('-')))
            return true;
        // The clipboard keys, as in the float types: the paste filters what comes in.
        if (Ctrl)
            return true;
        Beep = true;
        return false;
    }
    const QChar ds = GridDecimalSeparator(), ts = GridThousandSeparator();
    const bool minus = Ch == QChar('-') && Type == edFloat;
    if (!(editKey || IsDigit(Ch) || Ch == QChar(',') || Ch == QChar('.') || minus))
        return Ctrl;
    if (Ch == ds && Text.contains(ds) && !Sel.contains(ds))
        return false;
    if (Ch == ts)
        return false;
    if (minus && !((SelStart == 0 && !Text.contains(QChar('-'))) || Sel.contains(QChar('-')))) {
        Beep = true;
        return false;
    }
    return true;
}

// The filter of the editor type; beeps where a key is refused loudly.
bool TProInplaceEdit::FilterChar(TMessage &Message, bool &AfterMixedCase)
{
    const QChar ch(Message.CharCode());
    const bool ctrl = GetShiftState().Contains(ssCtrl);
    auto refuse = [&](bool beep) {
        if (beep)
            MessageBeep(0);
        Message.SetCharCode(0);
        return false;
    };
    const QString text = Text();
    const QString sel = SelText();
    switch (EditorType()) {
    case edNormal:
    case edPassword:
        return true;
    case edNumeric:
    case edPositiveNumeric:
    case edFloat:
    case edPositiveFloat: {
        bool beep = false;
        return NumberCharAllowed(EditorType(), ch, text, sel, SelStart(), ctrl, beep) ? true : refuse(beep);
    }
    case edCapital:
    case edUpperCase:
        Message.SetCharCode(ch.toUpper().unicode());
        return true;
    case edLowerCase:
        Message.SetCharCode(ch.toLower().unicode());
        return true;
    case edMixedCase:
        AfterMixedCase = true;
        return true;
    case edValidChars: {
        if (ch == kBackspace || ch == kEnter)
            return true;
        const QString valid = FGrid->ValidChars();
        const bool ok = valid.isEmpty() ? ch.unicode() <= 255 && FGrid->FValidCharSet.test(ch.unicode())
                                        : valid.contains(ch);
        return ok ? true : refuse(true);
    }
    default:
        return refuse(false);
    }
}

void TProInplaceEdit::WMChar(TMessage &Message)
{
    if (!FGrid) {
        TInplaceEdit::WMChar(Message);
        return;
    }
    TNavigation *nav = FGrid->Navigation();
    const bool ctrl = GetShiftState().Contains(ssCtrl);
    if (FGrid->ExcelStyleDecimalSeparator() && Message.CharCode() == '.' && (Message.KeyData() & (LPARAM(1) << 22)))
        Message.SetCharCode(GridDecimalSeparator().unicode());
    QChar ch(Message.CharCode());
    if (ch.unicode() == 1) {
        Message.SetCharCode(0);
        return;
    }
    if (ch == kLineFeed && ctrl &&
        !(nav->AllowCtrlEnter() && (FGrid->WordWrap() || FGrid->Multilinecells()))) {
        Message.SetCharCode(0);
        return;
    }
    // Full: only the keys that end or shorten the text get through.
    if (FLengthLimit > 0 && Text().size() == FLengthLimit && SelLength() == 0 && ch != kBackspace && ch != kEsc &&
        ch != kEnter) {
        Message.SetCharCode(0);
        return;
    }
    const TEditorType t = EditorType();
    if (ch == kEnter && nav->LineFeedOnEnter() &&
        (t == edNormal || t == edCapital || t == edMixedCase || t == edLowerCase || t == edUpperCase ||
         t == edValidChars)) {
        DefaultHandler(Message);
        return;
    }
    bool mixed = false;
    if (!FilterChar(Message, mixed))
        return;
    const int caret = SelStart();
    RunDefaultNow(Message, [&] { TInplaceEdit::WMChar(Message); });
    if (mixed && Message.CharCode() != 0) {
        SetText(MixedCaseText(Text()));
        SetSelStart(caret + 1);
    }
    const int maxLen = FGrid->MaxEditLength();
    if (nav->AdvanceAuto() && nav->AdvanceOnEnter() && maxLen > 0 && Text().size() == maxLen && SelLength() == 0 &&
        SelStart() == Text().size()) {
        QChar k = kEnter;
        FGrid->KeyPress(k);
    }
}

void TProInplaceEdit::KeyPress(QChar &Key)
{
    if (!FGrid) {
        TInplaceEdit::KeyPress(Key);
        return;
    }
    TNavigation *nav = FGrid->Navigation();
    if (Key == kEnter && !nav->LineFeedOnEnter()) {
        if (!FGrid->ValidateCell(Text())) {
            SetText(FGrid->CurrentCell());
            Key = QChar();
            return;
        }
    }
    TInplaceEdit::KeyPress(Key);
    if (nav->AdvanceAuto() && !EditMask().isEmpty() && !Text().contains(QChar(' ')) &&
        SelStart() == Text().size()) {
        QChar k = kEnter;
        FGrid->KeyPress(k);
    }
}

void TProInplaceEdit::WMKeyUp(TMessage &Message)
{
    TInplaceEdit::WMKeyUp(Message);
    if (!FGrid || Message.Msg != WM_KEYUP)
        return;
    const int at = SelStart();
    if (at > 0)
        FGrid->EditCaretMoved(Text(), PosFromChar(at - 1), at);
    FGrid->EditFormulaMode(Text().startsWith(QChar('=')));
}

void TProInplaceEdit::SizeWhileTypingAfterKey()
{
    TSizeWhileTyping *swt = FGrid->SizeWhileTyping();
    if (swt->Width())
        FGrid->SizeColumnToContents(FGrid->Col(), false);
    if (swt->Height() && FGrid->WordWrap()) {
        TColumnSize *cs = FGrid->ColumnSize();
        const bool synch = cs->SynchWithGrid();
        cs->SetSynchWithGrid(false);
        try {
            FGrid->AutoSizeRow(FGrid->Row(), 0);
        } catch (...) {
            cs->SetSynchWithGrid(synch);
            throw;
        }
        cs->SetSynchWithGrid(synch);
        if (FGrid->OnEndRowSize)
            FGrid->OnEndRowSize(FGrid, FGrid->Row());
    }
}

void TProInplaceEdit::KeyUp(Word &Key, TShiftState Shift)
{
    if (!FGrid) {
        TInplaceEdit::KeyUp(Key, Shift);
        return;
    }
    TNavigation *nav = FGrid->Navigation();
    const bool plain = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
    if (nav->CursorWalkEditor() && plain && (Key == VK_LEFT || Key == VK_RIGHT)) {
        const int len = int(Text().size());
        const bool noSel = SelLength() == 0;
        bool walk = false;
        // The walk moves the cell to the side, whatever the advance direction is set to.
        auto advance = [&](bool Forward) {
            const TAdvanceDirection dir = nav->AdvanceDirection();
            nav->SetAdvanceDirection(adLeftRight);
            try {
                FGrid->AdvanceCell(FGrid->Col(), FGrid->Row(), false, false, Forward, false, true);
            } catch (...) {
                nav->SetAdvanceDirection(dir);
                throw;
            }
            nav->SetAdvanceDirection(dir);
        };
        auto reopenOrClose = [&] {
            if (nav->CursorWalkAlwaysEdit()) {
                Key = VK_RETURN;
                FGrid->ShowInplaceEdit();
            } else {
                FGrid->HideInplaceEdit();
                Key = 0;
            }
        };
        if (Key == VK_LEFT && noSel && SelStart() == 0 && FSelKeyDown == 0) {
            walk = true;
            Key = 0;
            const int c = FGrid->Col(), r = FGrid->Row();
            if (c > FGrid->FixedCols() && FGrid->HasCellControl(FGrid->RealColIndex(c - 1), r)) {
                if (FGrid->ValidateCell(Text())) {
                    FGrid->HideInplaceEdit();
                    FGrid->SetCol(c - 1);
                }
            } else {
                if (FGrid->ValidateCell(Text()))
                    FGrid->HideInplaceEdit();
                advance(false);
                reopenOrClose();
            }
        } else if (Key == VK_RIGHT && noSel && FSelKeyDown == len) {
            walk = true;
            Key = 0;
            const int c = FGrid->Col(), r = FGrid->Row();
            const int S = FGrid->CellSpan(FGrid->RealColIndex(c), r).X;
            if (c < FGrid->ColCount() - FGrid->FixedRightCols() - 1 &&
                FGrid->HasCellControl(FGrid->RealColIndex(c + S + 1), r)) {
                if (FGrid->ValidateCell(Text())) {
                    FGrid->HideInplaceEdit();
                    FGrid->SetCol(c + S + 1);
                }
            } else {
                advance(true);
                reopenOrClose();
            }
        }
        if (!walk)
            return;
    }
    TInplaceEdit::KeyUp(Key, Shift);
    DoChange();
    SizeWhileTypingAfterKey();
}

// ---------------------------------------------------------------------------------------------
// Auto-completion and changes

void TProInplaceEdit::DoChange()
{
    if (!FGrid || !Workmode || SelLength() != 0)
        return;
    TStringList *items = FGrid->LookupItems();
    if (!items || items->Count() == 0 || !FGrid->Lookup())
        return;
    if (CompleteFromLookup(this, items, FGrid->LookupCaseSensitive()) >= 0)
        GotKey = false;
}

int LookupMatch(const TStrings *Items, const QString &Typed, bool CaseSensitive)
{
    if (!Items || Typed.isEmpty())
        return -1;
    const QString P = CaseSensitive ? Typed : Typed.toUpper();
    for (int i = 0; i < Items->Count(); ++i) {
        const QString item = Items->Get(i);
        if ((CaseSensitive ? item : item.toUpper()).startsWith(P))
            return i;
    }
    return -1;
}

void TProInplaceEdit::Change()
{
    TInplaceEdit::Change();
    if (FGrid && !FGrid->FNoEditChange && FGrid->OnEditChange)
        FGrid->OnEditChange(FGrid, FGrid->Col(), FGrid->Row(), Text());
}

// ---------------------------------------------------------------------------------------------
// Clipboard

void TProInplaceEdit::ClipboardAction(TMessage &Message, const std::function<void(TObject *, bool &)> &Event)
{
    bool Allow = true;
    if (Event)
        Event(this, Allow);
    if (Allow)
        TInplaceEdit::Dispatch(Message);
}

bool PreparePaste(TProStringGrid *Grid, TObject *Sender, const QString &Text, int SelStart, int SelLength,
                  int LengthLimit, QString &New, int &NewSelStart, int &NewSelLength)
{
    bool Allow = Clipboard()->HasFormat(CF_TEXT);
    QString Value = Allow ? CrLfBreaks(Clipboard()->AsText()) : QString();
    if (Grid->OnClipboardPaste)
        Grid->OnClipboardPaste(Sender, Allow);
    if (Allow && Grid->OnClipboardBeforePasteCell)
        Grid->OnClipboardBeforePasteCell(Sender, Grid->Col(), Grid->Row(), Value, Allow);
    if (!Allow)
        return false;
    if (LengthLimit >= 1 && Value.size() > LengthLimit)
        return false;
    const qsizetype br = Value.indexOf(QStringLiteral("\r\n"));
    if (br >= 0 && br == Value.size() - 2)
        Value.chop(2);
    New = Text.left(SelStart) + Value + Text.mid(SelStart + SelLength);
    // A replaced selection stays selected over the pasted text; an insertion puts the caret after it.
    NewSelStart = SelLength > 0 ? SelStart : SelStart + int(Value.size());
    NewSelLength = SelLength > 0 ? int(Value.size()) : 0;
    return !(LengthLimit >= 1 && New.size() > LengthLimit);
}

void TProInplaceEdit::Paste()
{
    if (!FGrid || ReadOnly())
        return;
    QString New;
    int selStart = 0, selLen = 0;
    if (!PreparePaste(FGrid, this, Text(), SelStart(), SelLength(), FLengthLimit, New, selStart, selLen))
        return;

    bool take = true;
    QString result = New;
    // A pasted number holds only characters the keys would take: the number test alone also
    // counts fractions, superscripts and other scripts' digits.
    const QChar ds = GridDecimalSeparator(), ts = GridThousandSeparator();
    auto keyable = [&](bool Float) {
        return std::all_of(New.begin(), New.end(), [&](QChar c) {
            return IsDigit(c) || c == QChar('-') || (Float && (c == ds || c == ts));
        });
    };
    switch (EditorType()) {
    case edNumeric:
    case edPositiveNumeric:
        take = NumericTextKind(New) == 0 && keyable(false)
               && (!New.contains(QChar('-')) || EditorType() == edNumeric);
        break;
    case edFloat:
    case edPositiveFloat: {
        const int kind = NumericTextKind(New);
        take = (kind == 0 || kind == 1) && keyable(true)
               && (!New.contains(QChar('-')) || EditorType() == edFloat);
        break;
    }
    case edMixedCase:
        result = MixedCaseText(New);
        break;
    case edLowerCase:
        result = New.toLower();
        break;
    case edUpperCase:
        result = New.toUpper();
        break;
    case edValidChars: {
        const QString valid = FGrid->ValidChars();
        take = std::all_of(New.begin(), New.end(), [&](QChar c) { return valid.contains(c); });
        break;
    }
    default:
        break;
    }
    if (take)
        SetText(result);
    FGrid->SetCurrentEditText(Text());
    if (take)
        SetSelection(selStart, selLen);
    if (FGrid->OnClipboardAfterPasteCell)
        FGrid->OnClipboardAfterPasteCell(this, FGrid->Col(), FGrid->Row(), Text());
}
