// Keyboard navigation and commands: the grid's WM_KEYDOWN, key-down step and WM_CHAR in front of
// the base grid's own navigation, and appending a row at the end.
#include "grid/core/base/ProGrid.h"
#include "uikit/ProUtil.h"
#include "uikit/PsgHTMLE.h"
#include "framework/controls/Forms.h"
#include <algorithm>

namespace {

// The modifiers held now, without the mouse buttons.
TShiftState HeldKeys()
{
    TShiftState s = GetShiftState();
    s -= TShiftState{ssLeft, ssRight, ssMiddle, ssDouble};
    return s;
}

// The Windows codes from VK_PRIOR to VK_DOWN lie side by side: Page Up, Page Down, End, Home and
// the four arrows. One range test therefore covers all eight.
bool IsNavigationKey(Word Key) { return Key >= VK_PRIOR && Key <= VK_DOWN; }

bool HoldsControlTag(const QString &Text, bool DetectHTML)
{
    // The text is converted to upper case so that the tag is found however it is written; the test
    // of the kind comes first and spares other cells that work.
    return CellTextKind(Text, DetectHTML) == 1 && Text.toUpper().contains(QStringLiteral("<CONTROL"));
}

} // namespace

// Called on paths that finish a key without handing it to TBaseGrid::WMKeyDown, so that the
// application still hears of it.
void TProStringGrid::FireKeyDown(Word Key)
{
    if (!OnKeyDown)
        return;
    // The handler gets a copy: what it does to the key does not change what the grid did.
    Word k = Key;
    OnKeyDown(this, k, HeldKeys());
}

bool TProStringGrid::IsLastNormalRow()
{
    // With 10 rows and one fixed footer, row 8 is the last normal row: 8 + 1 equals 10 - 1. The
    // second test gives the same answer for a visible footer whose style sets no fixed footer row.
    return Row() + 1 == RowCount() - FFixedFooters || (Row() + 2 == RowCount() && FFloatingFooter->Visible());
}

void TProStringGrid::AppendRow()
{
    bool CanAdd = true;
    CanAddRow(CanAdd);
    if (!CanAdd)
        return;
    const bool floating = FFloatingFooter->Visible();
    // Hidden columns are counted in, otherwise their footer texts would stay behind in the new
    // row.
    if (floating) {
        // The footer row stays last: its texts move down into the new last row.
        const int cols = ColCount() + NumHiddenColumns();
        const int last = RowCount() - 1;
        std::vector<QString> saved(size_t(std::max(cols, 0)));
        for (int c = 0; c < cols; ++c)
            saved[size_t(c)] = GetGridCell(c, last);
        GrowRowCount();
        // Both rows are cleared. With 10 rows before, row 9 still holds the old footer and becomes
        // the empty new row, while row 10 may hold leftovers from an earlier, larger row count.
        // The saved texts then go into row 10, and columns that were empty stay empty.
        DiscardStoreRow(RowCount() - 2);
        DiscardStoreRow(RowCount() - 1);
        for (int c = 0; c < cols; ++c)
            if (!saved[size_t(c)].isEmpty())
                SetGridCell(c, RowCount() - 1, saved[size_t(c)]);
    } else {
        GrowRowCount();
        // Lowering the row count keeps the cells beyond it; the new row starts empty all the same.
        DiscardStoreRow(RowCount() - 1);
    }
    // With a footer below, the current row is moved onto the new row here. Without one it stays,
    // and the caller's own navigation makes the step.
    if (floating || FFixedFooters > 0)
        SetRow(Row() + 1);
    if (floating)
        CalcFooter(-1);
    // The row reported leaves out the fixed footers: with 11 rows and one fixed footer it is row
    // 9, the one just added.
    if (OnAutoAddRow)
        OnAutoAddRow(this, RowCount() - FFixedFooters - 1);
}

void TProStringGrid::DoInsertRow(int ARow)
{
    // Takes a real row index and turns it into a displayed one only while rows are hidden. An
    // index at or past the total count has no displayed counterpart and goes through as it is.
    // DoDeleteRow, by contrast, passes on the displayed row it is given.
    AutoInsertRow(NumHiddenRows() > 0 && ARow < TotalRowCount() ? DisplRowIndex(ARow) : ARow);
}

void TProStringGrid::DoDeleteRow(int ARow)
{
    AutoDeleteRow(ARow);
}

// ---------------------------------------------------------------------------------------------
// WM_KEYDOWN

void TProStringGrid::WMKeyDown(TMessage &Message)
{
    // Taken before anything can move the cursor. The later steps compare the selection with it to
    // decide whether SelectionChanged is due.
    FMoveSelection = Selection();
    if (!KeyDownNavigation(Message, Word(Message.CharCode())))
        return;
    // The code is read from the message again, so a key changed or cleared during navigation
    // reaches the commands in its new form.
    KeyDownCommands(Message, Word(Message.CharCode()));
}

// Returns true when the key is finished, false to let KeyDownNavigation go on with it. S, C and L
// are the row, column and left column from before the key. Combinations with Ctrl are not handled
// here.
bool TProStringGrid::HomeEndKey(TMessage &Message, Word Key, int S, int C, int L)
{
    const TShiftState shift = HeldKeys();
    if ((Key != VK_HOME && Key != VK_END) || shift.Contains(ssCtrl))
        return false;
    const bool home = Key == VK_HOME;
    switch (FNavigation->HomeEndKey()) {
    case heFirstLastCell:
        if (home) {
            SetCol(FixedCols());
            SetRow(FixedRows());
        } else {
            SetCol(ColCount() - 1);
            SetRow(RowCount() - 1);
        }
        FocusBaseCell();
        FireKeyDown(Key);
        Message.Result = 0;
        return true;
    case heFirstLastRow: {
        // The only row is a fixed one, so there is no normal row to jump to and the base grid
        // decides.
        if (FFixedRowAlways && RowCount() == 1) {
            TBaseGrid::WMKeyDown(Message);
            return true;
        }
        const bool floating = FFloatingFooter->Visible();
        int T = FixedRows();
        if (!home) {
            // End stops above the footer. With 10 rows both a floating footer and a single fixed
            // footer row give row 8, as 10 - 2 and as 10 - 1 - 1.
            T = floating && RowCount() > 2 ? RowCount() - 2 : RowCount() - FFixedFooters - 1;
            if (FFixedFooters > 0 && !floating)
                SetTopRow(RowCount() - VisibleRowCount());
        }
        SetRow(T);
        FocusBaseCell();
        const bool disjunct = FMouseActions->DisjunctRowSelect();
        // Without Shift the old row selection is dropped and only the target row is selected; with
        // Shift, the block below selects the whole range.
        if (!shift.Contains(ssShift) && disjunct) {
            ClearRowSelect();
            SelectionToRowSelect(false);
        }
        if (shift.Contains(ssShift)) {
            // Selects full rows between the old row and the target. min and max put them in order:
            // Home from row 5 to row 1 gives rows 1 to 5.
            SetSelection(GridRect(0, std::min(S, T), ColCount() - 1, std::max(S, T)));
            if (disjunct)
                SelectionToRowSelect(false);
        }
        if (!home && floating)
            SetTopRow(RowCount() - VisibleRowCount());
        FireKeyDown(Key);
        Message.Result = 0;
        // Moving the cursor can scroll a row-selecting grid sideways, so the left column from
        // before the key is put back.
        if (Options().Contains(goRowSelect) && FNavigation->KeepHorizScroll()) {
            StartUpdate();
            SetLeftCol(L);
            ResetUpdate();
        }
        return true;
    }
    case heFirstLastColumn:
        // With whole rows selected there is no single column to move to, so the key is left to the
        // later steps.
        if (Options().Contains(goRowSelect))
            return false;
        if (FFixedRowAlways && RowCount() == 1) {
            TBaseGrid::WMKeyDown(Message);
            return true;
        }
        if (shift.Contains(ssShift)) {
            // The range runs from the old column to the end of the row and leaves out the fixed
            // right columns.
            const int to = home ? FixedCols() : ColCount() - FFixedRightCols - 1;
            SetSelection(GridRect(std::min(C, to), S, std::max(C, to), S));
            RepaintRow(S);
        } else if (home) {
            SetCol(FirstEditCol());
            FocusBaseCell();
            SetLeftCol(FirstEditCol());
        } else {
            // The fixed right columns count too; the cell selection check decides the move.
            SetCol(ColCount() - 1);
            FocusBaseCell();
            SetLeftCol(std::max(FixedCols(), ColCount() - VisibleColCount()));
        }
        FireKeyDown(Key);
        Message.Result = 0;
        return true;
    }
    return false;
}

// Returns true only if the key went through the base navigation and KeyDownCommands should still
// see it. False means it is finished, whether carried out or refused.
bool TProStringGrid::KeyDownNavigation(TMessage &Message, Word Key)
{
    const TShiftState shift = HeldKeys();
    const bool ctrl = shift.Contains(ssCtrl);
    // The position before the key: S, C and L are displayed indexes, while RC is the real column,
    // which stays right when columns are hidden.
    const int S = Row(), C = Col(), L = LeftCol(), RC = RealCol();
    // A code of 0 leaves nothing for later handlers to act on, and the result marks the message as
    // handled.
    auto consume = [&Message] {
        Message.SetCharCode(0);
        Message.Result = 1;
    };
    const bool enterOrF2 = Key == VK_RETURN || Key == VK_F2;

    // A grid that selects whole rows may jump back to its first column on these keys. Saving is
    // pointless if it already stands there, hence the test of L.
    const bool keepHoriz = (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) &&
                           Options().Contains(goRowSelect) && L != FixedCols() && FNavigation->KeepHorizScroll();

    // Scrolling only: the current cell stays.
    if (FNavigation->MoveScrollOnly() && (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME ||
                                          Key == VK_UP || Key == VK_DOWN)) {
        const int vr = VisibleRowCount();
        switch (Key) {
        case VK_PRIOR:
            // With 10 visible rows and one fixed row, a top row of 15 moves to 5. From 8 a whole
            // page does not fit, so it stops at row 1.
            SetTopRow(TopRow() > vr + FixedRows() ? TopRow() - vr : FixedRows());
            break;
        case VK_NEXT:
            if (TopRow() + vr < RowCount())
                SetTopRow(TopRow() + vr);
            break;
        case VK_END:
            SetTopRow(std::max(FixedRows(), RowCount() - vr));
            break;
        case VK_HOME:
            SetTopRow(FixedRows());
            break;
        case VK_UP:
            if (TopRow() > FixedRows())
                SetTopRow(TopRow() - 1);
            break;
        case VK_DOWN:
            if (TopRow() + vr < RowCount())
                SetTopRow(TopRow() + 1);
            break;
        default:
            break;
        }
        // The return skips both the base navigation and KeyDownCommands, either of which could
        // move the cell or the selection.
        Message.Result = 1;
        return false;
    }

    if (FMouseActions->EditOnDblClickOnly() && enterOrF2) {
        // IsEditable is asked as if RangeSelectAndEdit were on, and the setting is put back at
        // once. In this way Enter and F2 can open an editor that the mouse opens only by double
        // click.
        const bool saved = FMouseActions->RangeSelectAndEdit();
        FMouseActions->SetRangeSelectAndEdit(true);
        const bool editable = IsEditable(RC, Row());
        FMouseActions->SetRangeSelectAndEdit(saved);
        if (editable) {
            SetOptions(Options() + goEditing);
            ShowInplaceEdit();
        }
    }

    if (FMouseActions->RangeSelectAndEdit() && !Options().Contains(goEditing) && enterOrF2) {
        // A cell that refuses editing takes the key without effect: the handler hears of it, but
        // neither the base grid nor the commands do.
        if (!IsEditable(RC, Row())) {
            FireKeyDown(Key);
            consume();
            return false;
        }
        SetOptions(Options() + goEditing);
        ShowInplaceEdit();
    }

    // Letter keys have the code of their capital letter, so F matches with or without Shift. There
    // is no return: the key still runs through the steps below.
    if (ctrl && Key == 'F' && FSearchFooter->Visible() && FSearchPanel && FSearchPanel->EditControl())
        FSearchPanel->EditControl()->SetFocus();

    if (enterOrF2) {
        if (Options().Contains(goEditing) && !IsEditable(RC, Row())) {
            FireKeyDown(Key);
            consume();
            return false;
        }
        if (HoldsControlTag(GetCellEx(RC, Row()), EnableHTML())) {
            // The key opens the editor of the cell's first editable form control; nothing else
            // happens with it.
            SaveOldCell(Col(), Row());
            ShowHTMLControlEditor(Col(), Row(), QString());
            if (Key == VK_F2)
                KeyF2Pressed();
            Message.Result = 1;
            return false;
        }
    }

    // A form that previews keys must still see Enter, so it goes through the base grid then.
    // Otherwise only this grid's handler is told and the key ends here.
    if (Key == VK_RETURN && !IsEditable(RC, Row())) {
        TCustomForm *form = FindParentForm(this);
        if (form && form->KeyPreview()) {
            TBaseGrid::WMKeyDown(Message);
        } else {
            FireKeyDown(Key);
            consume();
        }
        return false;
    }

    // Controls inside the cell.
    if ((Key == VK_RETURN || Key == VK_SPACE) && HasCellControl(RC, Row())) {
        // Active starts from the grid's edit settings, and GetCellCanEdit can overrule it for this
        // cell. The always-active settings let Space work check boxes and radio buttons even where
        // editing is off.
        bool Active = Options().Contains(goEditing) || FMouseActions->RangeSelectAndEdit();
        GetCellCanEdit(RC, Row(), Active);
        const bool space = Key == VK_SPACE;
        if (space && (Active || FControlLook->CheckAlwaysActive()) && HasCheckBox(RC, Row())) {
            DoToggleCheckBox(RC, Row(), true);
            if (FShowModified->Enabled()) {
                SetRowModified(Row(), true);
                RepaintCell(0, Row());
            }
            // The state is read back after the toggle, so the click event reports what the cell
            // now holds.
            bool state = false;
            GetCheckBoxState(RC, RealRowIndex(Row()), state);
            CheckBoxClick(RC, Row(), state);
        }
        if (space && (Active || FControlLook->RadioAlwaysActive()) && IsRadio(RC, Row())) {
            RadioSelectNext(RC, Row(), true);
            int idx = -1;
            GetRadioIdx(RC, Row(), idx);
            if (OnRadioClick)
                OnRadioClick(this, RC, Row(), idx);
        }
        if (space && (Active || FControlLook->RadioAlwaysActive()) && HasRadioButton(RC, Row())) {
            SetRadioButtonColumnIndex(RC, Row());
            if (OnRadioButtonClick)
                OnRadioButtonClick(this, RC, Row());
        }
        // A button reacts to Enter as well as Space, the check and radio controls above to Space
        // alone. The key is not finished afterwards and goes on to the steps below.
        if (Active && HasButton(RC, Row()))
            ButtonClick(RC, Row());
        RepaintCell(Col(), Row());
    }

    if (HomeEndKey(Message, Key, S, C, L))
        return false;

    if ((Key == VK_RIGHT || Key == VK_LEFT) && IsNode(Row()) && IsMergedCell(Col(), Row())) {
        // Right opens and Left closes a node shown as a merged row. The row is converted to its
        // real index, because closed nodes hide rows and shift the displayed ones.
        if (Key == VK_RIGHT)
            ExpandNode(RealRowIndex(Row()));
        else
            ContractNode(RealRowIndex(Row()));
    }

    // In a row-selecting grid wider than its view, Left and Right scroll by one column instead of
    // moving the cell. With LeftRightRowSelect on they scroll only together with Ctrl, and the key
    // then still goes on to the base grid.
    if (Options().Contains(goRowSelect) && (Key == VK_LEFT || Key == VK_RIGHT) && !IsNode(Row()) &&
        ColCount() > VisibleColCount()) {
        const bool byCtrl = FNavigation->LeftRightRowSelect();
        if (!byCtrl || ctrl) {
            if (Key == VK_LEFT && LeftCol() > FixedCols())
                SetLeftCol(LeftCol() - 1);
            else if (Key == VK_RIGHT && LeftCol() + VisibleColCount() < ColCount())
                SetLeftCol(LeftCol() + 1);
        }
        if (!byCtrl) {
            FireKeyDown(Key);
            Message.Result = 0;
            return false;
        }
    }

    if (Key == VK_TAB && Options().Contains(goTabs)) {
        TabNavigate(shift.Contains(ssShift));
        const TGridRect sel = Selection();
        // KeyDownCommands does not run after Tab, so a changed selection has to be reported here.
        if (!(sel == FMoveSelection))
            SelectionChanged(sel.Left, sel.Top, sel.Right, sel.Bottom);
        return false;
    }

    if (FNavigation->SkipFixedCells()) {
        // Only this copy is swapped for right-to-left grids, where Left leads to higher columns.
        // The handler is still given the key that was pressed.
        Word k = Key;
        if (BiDiMode() != bdLeftToRight) {
            if (k == VK_LEFT)
                k = VK_RIGHT;
            else if (k == VK_RIGHT)
                k = VK_LEFT;
        }
        bool jumped = false;
        const int lastCol = ColCount() - FFixedRightCols;
        const int lastRow = RowCount() - FFixedFooters;
        // Looks beyond a run of fixed cells for the next free one: from column 5, with 4 and 3
        // fixed, the cursor lands on 2. If no free cell is left it stays, but jumped is set all
        // the same, or the base navigation would step onto the fixed cell. The other three
        // directions work alike.
        if (k == VK_LEFT && Col() > FixedCols() && IsFixed(Col() - 1, Row())) {
            int c = Col() - 1;
            while (c >= FixedCols() && IsFixed(c, Row()))
                --c;
            if (c >= FixedCols())
                SetCol(c);
            jumped = true;
        } else if (k == VK_RIGHT && Col() < lastCol && Col() + 1 < ColCount() && IsFixed(Col() + 1, Row())) {
            int c = Col() + 1;
            while (c < lastCol && IsFixed(c, Row()))
                ++c;
            if (c < lastCol)
                SetCol(c);
            jumped = true;
        } else if (k == VK_UP && Row() > FixedRows() && IsFixed(Col(), Row() - 1)) {
            int r = Row() - 1;
            while (r >= FixedRows() && IsFixed(Col(), r))
                --r;
            if (r >= FixedRows())
                SetRow(r);
            jumped = true;
        } else if (k == VK_DOWN && Row() < lastRow && Row() + 1 < RowCount() && IsFixed(Col(), Row() + 1)) {
            int r = Row() + 1;
            while (r < lastRow && IsFixed(Col(), r))
                ++r;
            if (r < lastRow)
                SetRow(r);
            jumped = true;
        }
        if (jumped) {
            FireKeyDown(Key);
            Message.SetCharCode(0);
            // The base navigation has nothing left to move.
            return false;
        }
    }

    // Must come before the base navigation: without a footer, AppendRow leaves the cursor alone
    // and the base grid's own Down step enters the new row.
    if (Key == VK_DOWN && IsLastNormalRow() && FNavigation->AppendOnArrowDown())
        AppendRow();

    const TGridRect sel = Selection();
    if (!(sel == FMoveSelection) && SelectionRectangle()) {
        InvalidateGridRect(sel);
        FMoveSelection = sel;
    }

    const bool search = FSearchFooter->Visible();
    // True once the grid is scrolled as far down as the base grid goes. The search panel may still
    // cover the last row there, which is why the keys below need special treatment.
    const bool atEnd = TopRow() >= RowCount() - VisibleRowCount();
    const bool plainKey = Key != VK_SHIFT && Key != VK_MENU && !IsNavigationKey(Key);
    const bool lastRowKey = Key == VK_NEXT || Key == VK_END || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_DOWN;
    bool suspended = false;
    if (search && atEnd) {
        const bool onLastRow = Row() >= RowCount() - 1;
        // There is no row below to move to, so Down only brings the last row out from behind the
        // search panel.
        if (onLastRow && Key == VK_DOWN) {
            ScrollLastRowAboveSearchFooter();
            Message.Result = 1;
            FireKeyDown(Key);
            return false;
        }
        // At the outer corner of the last row the arrow has nowhere to go; the handler is told and
        // the base grid is left out.
        if (onLastRow && ((Key == VK_RIGHT && Col() == ColCount() - 1) || (Key == VK_LEFT && Col() == FixedCols()))) {
            Message.Result = 1;
            FireKeyDown(Key);
            return false;
        }
        if ((onLastRow && lastRowKey) || plainKey) {
            // Holds back painting, because the top row may be moved and put back below. The flag
            // makes sure that EndUpdate runs only if this call was made.
            BeginUpdate();
            suspended = true;
        }
    }

    if (keepHoriz)
        BeginUpdate();

    const int oldTop = TopRow();
    TBaseGrid::WMKeyDown(Message);
    if (search) {
        // A key that does not navigate must not scroll the grid, so the top row from before it
        // returns.
        if (TopRow() >= RowCount() - VisibleRowCount() && plainKey)
            SetTopRow(oldTop);
        if (suspended)
            EndUpdate();
    }

    if (lastRowKey && search && FSearchPanel && Row() >= RowCount() - 1) {
        TRect r = TBaseGrid::CellRect(Col(), Row());
        // Scrolls row by row until the current cell clears the panel. With a client height of 300
        // and a panel of 30 the limit is 272: a cell ending at 290 with rows of 20 needs one step,
        // to 270.
        while (r.Bottom > ClientHeight() - FSearchPanel->Height() + 2) {
            const int top = TopRow();
            SetTopRow(top + 1);
            if (TopRow() == top)
                break;  // scrolled as far as it goes
            r = TBaseGrid::CellRect(Col(), Row());
        }
    }

    if (keepHoriz) {
        // Put back before EndUpdate, so that the sideways jump never shows on screen.
        SetLeftCol(L);
        EndUpdate();
    }
    return true;
}

void TProStringGrid::KeyDownCommands(TMessage &Message, Word Key)
{
    (void)Message;
    const TShiftState shift = HeldKeys();
    const bool ctrl = shift.Contains(ssCtrl), shf = shift.Contains(ssShift), alt = shift.Contains(ssAlt);
    const bool disjunctRows = FMouseActions->DisjunctRowSelect();
    const bool disjunctCols = FMouseActions->DisjunctColSelect();
    // Row selection that persists is kept by real index so that it survives changes in which rows
    // are shown; otherwise the displayed row is used.
    const int K = disjunctRows && FMouseActions->RowSelectPersistent() ? RealRowIndex(Row()) : Row();

    if (FNavigation->AllowClipboardShortCuts()) {
        enum { None, Cut, Paste, Copy } op = None;
        // Ctrl comes first, so that Ctrl+Shift+Insert copies.
        if (ctrl) {
            if (Key == 'X')
                op = Cut;
            else if (Key == 'V')
                op = Paste;
            else if (Key == 'C' || Key == VK_INSERT)
                op = Copy;
        } else if (shf) {
            if (Key == VK_DELETE)
                op = Cut;
            else if (Key == VK_INSERT)
                op = Paste;
        }
        // A clipboard key ends here even if the application refused it. Without the return,
        // Shift+Delete would go on to the row deletion below.
        if (op != None) {
            bool Allow = true;
            switch (op) {
            case Cut:
                if (OnClipboardCut)
                    OnClipboardCut(this, Allow);
                if (Allow)
                    CutSelectionToClipboard();
                break;
            case Paste:
                if (OnClipboardPaste)
                    OnClipboardPaste(this, Allow);
                if (Allow)
                    PasteSelectionFromClipboard();
                break;
            case Copy:
                if (OnClipboardCopy)
                    OnClipboardCopy(this, Allow);
                if (Allow)
                    CopySelectionToClipboard();
                break;
            case None:
                break;
            }
            return;
        }
    }

    // Only a bare Insert adds a row; with Ctrl or Shift the key belongs to the clipboard.
    if (Key == VK_INSERT && FNavigation->AllowInsertRow() && !ctrl && !shf && !alt) {
        bool CanInsert = true;
        CanInsertRow(Row(), CanInsert);
        if (!CanInsert)
            return;
        int inserted;
        if (FNavigation->InsertPosition() == pInsertAfter) {
            // Here the grid has nothing but fixed rows, so the new row becomes its first normal
            // one and the cursor is placed on row 1.
            if (FFixedRowAlways && FixedRows() == RowCount()) {
                inserted = RealRowIndex(Row());
                DoInsertRow(inserted);
                SetRow(1);
            } else {
                // Inserting after the current row moves the cursor onto the new row. Inserting
                // before it needs no move, because the new row takes over the current position.
                inserted = RealRowIndex(Row() + 1);
                DoInsertRow(inserted);
                if (Row() + 1 < RowCount())
                    SetRow(Row() + 1);
            }
        } else {
            inserted = RealRowIndex(Row());
            DoInsertRow(inserted);
        }
        if (OnAutoInsertRow)
            OnAutoInsertRow(this, inserted);
        FGridModified = true;
        CalcFooter(-1);
    } else if (ctrl && Key == 'A') {
        if (!Options().Contains(goRowSelect) && !Options().Contains(goRangeSelect))
            return;
        // Fixed rows and columns on either side stay out, so footers and fixed right columns are
        // not selected.
        const int lastC = ColCount() - FFixedRightCols - 1, lastR = RowCount() - FFixedFooters - 1;
        TGridRect R = GridRect(FirstEditCol(), FixedRows(), lastC, lastR);
        if (disjunctRows)
            for (int r = FixedRows(); r <= lastR; ++r)
                SetRowSelect(r, true);
        BeforeSelectAll(R);
        // As a spreadsheet does: the current cell stays where it is, no edit opens, and what is
        // typed next goes to the cell a reader last heard.
        SelectAround(R);
        return;
    }

    if (IsNavigationKey(Key)) {
        // A plain navigation key starts a new selection, Ctrl adds the row reached, and Shift
        // takes in the whole range. Columns follow the same scheme below.
        if (disjunctRows) {
            if (!shf && !ctrl)
                ClearRowSelect();
            if (shf)
                SelectionToRowSelect(true);
            else
                SetRowSelect(K, true);
        }
        if (disjunctCols) {
            if (!shf && !ctrl)
                ClearColSelect();
            if (shf)
                SelectionToColSelect(true);
            else
                SetColSelect(Col(), true);
        }
    }

    if (Key == VK_SPACE) {
        if (disjunctRows)
            SetRowSelect(K, !RowSelect(K));
        if (disjunctCols)
            SetColSelect(Col(), !ColSelect(Col()));
    }

    // The count leaves out fixed rows and footers, so a grid without normal rows never reaches the
    // deletion.
    if (Key == VK_DELETE && FNavigation->AllowDeleteRow() && !alt && RowCount() - FixedRows() - FFixedFooters > 0) {
        bool CanDelete = true;
        if (OnCanDeleteRow)
            OnCanDeleteRow(this, Row(), CanDelete);
        if (!CanDelete)
            return;
        DoDeleteRow(Row());
        // Deleting the last normal row leaves the cursor on the footer. Of 10 rows with row 8
        // deleted, 9 remain and row 8 is the footer, so the cursor goes to 7.
        if (FFloatingFooter->Visible() && Row() == RowCount() - 1)
            SetRow(RowCount() - 2);
        SaveOldCell(Col(), Row());
        FGridModified = true;
        CalcFooter(-1);
    }

    if (Key == VK_RETURN || Key == VK_F2) {
        SaveOldCell(Col(), Row());
        if (HasHTMLControl(GetCellEx(RealCol(), Row())))
            ShowHTMLControlEditor(Col(), Row(), QString());
        if (Key == VK_F2)
            KeyF2Pressed();
    }

    const TGridRect sel = Selection();
    // One report covers whatever the steps above did to the selection. Updating FMoveSelection
    // keeps a later comparison from reporting the same change again.
    if (!(sel == FMoveSelection)) {
        SelectionChanged(sel.Left, sel.Top, sel.Right, sel.Bottom);
        FMoveSelection = sel;
    }
}

void TProStringGrid::SimulateLeftPress(int ACol, int ARow, bool Release)
{
    const TRect r = CalcCellRect(ACol, ARow);
    // The press lands two pixels inside the cell's corner, clear of its border. With Release false
    // the button counts as still held, and the caller goes on from there.
    MouseDown(mbLeft, TShiftState(), r.Left + 2, r.Top + 2);
    if (Release)
        MouseUp(mbLeft, TShiftState(), r.Left + 2, r.Top + 2);
}

void TProStringGrid::WMKeyUp(TMessage &Message)
{
    TBaseGrid::WMKeyUp(Message);
}

// ---------------------------------------------------------------------------------------------
// The key-down step inside the inherited processing

void TProStringGrid::KeyDown(Word &Key, TShiftState Shift)
{
    // Kept from before the base grid moves the cursor. Wrapping is judged by it, so arriving at an
    // edge does not wrap; only the next press, made at the edge, does.
    FLastKeyCell = TPoint(Col(), Row());
    const int R0 = Row();
    TBaseGrid::KeyDown(Key, Shift);

    const TCursorAdvance advance = FNavigation->CursorAdvance();
    if (advance != caDefault) {
        const bool snake = advance == caSnake;
        switch (Key) {
        case VK_LEFT:
            // With one fixed column and five in all, Left on column 1 goes to column 4. Snake
            // movement also steps one row up, unless the cursor is already on the first normal
            // row.
            if (FLastKeyCell.X == FixedCols()) {
                SetCol(ColCount() - FFixedRightCols - 1);
                if (snake && Row() > FixedRows())
                    SetRow(Row() - 1);
            }
            break;
        case VK_UP:
            if (FLastKeyCell.Y == FixedRows()) {
                SetRow(RowCount() - FFixedFooters - 1);
                if (snake && Col() > FixedCols())
                    SetCol(Col() - 1);
            }
            break;
        case VK_RIGHT:
            // Right on the last column returns to the first normal one, and snake movement goes
            // one row down as long as it stays above the fixed footers.
            if (FLastKeyCell.X + 1 == ColCount()) {
                SetCol(FixedCols());
                if (snake && Row() < RowCount() - FFixedFooters - 1)
                    SetRow(Row() + 1);
            }
            break;
        case VK_DOWN:
            if (FLastKeyCell.Y + 1 == RowCount()) {
                SetRow(FixedRows());
                if (snake && Col() < ColCount() - FFixedRightCols - 1)
                    SetCol(Col() + 1);
            }
            break;
        default:
            break;
        }
    }

    // Row() == R0 means the cursor is still on its old row, as when the neighbour is disabled. The
    // search then goes on beyond it: from row 5 with 6 and 7 disabled it reaches 8.
    if (FUseEnabledRows && FNavigation->SkipDisabledRows() && Row() == R0) {
        if (Key == VK_UP) {
            int r = R0 - 1;
            while (r > FixedRows() && !RowEnabled(r))
                --r;
            // The loop also stops at the edge without having found anything, so the row is tested
            // again before the cursor moves.
            if (r >= FixedRows() && RowEnabled(r))
                SetRow(r);
        } else if (Key == VK_DOWN) {
            int r = R0 + 1;
            while (r < RowCount() - 1 && !RowEnabled(r))
                ++r;
            if (r < RowCount() && RowEnabled(r))
                SetRow(r);
        }
    }

    // Runs after wrapping and skipping, so the linked grid receives the final position and not one
    // in between.
    if (TStringGrid *sync = FSyncGrid->Grid()) {
        if (FSyncGrid->SelectionColumn())
            sync->SetCol(Col());
        if (FSyncGrid->SelectionRow())
            sync->SetRow(Row());
    }
}

// ---------------------------------------------------------------------------------------------
// WM_CHAR

void TProStringGrid::ShowEditorWithChar(QChar Ch)
{
    ShowEditor();
    TInplaceEdit *ed = InplaceEditor();
    // ShowEditor can leave the grid without an open editor; the character is then dropped.
    if (!EditorMode() || !ed)
        return;
    // Backspace on the whole text empties it; any other character replaces it.
    const QString text = Ch.unicode() == 8 ? QString() : QString(Ch);
    ed->SetText(text);
    // The caret goes behind the first character, so that what is typed next follows it instead of
    // preceding it.
    ed->SetSelStart(int(text.size()));
    // The text was set by code and not typed into the editor, so it is marked as a change by hand.
    ed->SetModified(true);
}

void TProStringGrid::WMChar(TMessage &Message)
{
    const int RC = RealCol();
    const TShiftState shift = HeldKeys();
    const bool ctrl = shift.Contains(ssCtrl);

    // Such a cell is edited through its form controls, so typed characters must not open the plain
    // text editor over them.
    if (HoldsControlTag(GetCellEx(RC, Row()), EnableHTML())) {
        Message.Result = 1;
        return;
    }

    if (FMouseActions->EditOnDblClickOnly()) {
        bool CanEdit = true;
        GetCellCanEdit(RC, Row(), CanEdit);
        if (CanEdit)
            SetOptions(Options() + goEditing);
    }

    const int code = int(Message.CharCode());
    // The codes 3, 22 and 24 are the control characters of Ctrl+C, Ctrl+V and Ctrl+X.
    if (FNavigation->AllowClipboardShortCuts() && ctrl && (code == 3 || code == 22 || code == 24)) {
        // The clipboard keys did their work on key-down; their control characters type nothing.
        Message.SetCharCode(0);
        return;
    }

    // Tab is 9 and Escape is 27; neither may start an edit, nor may a combination with Ctrl.
    if (FMouseActions->RangeSelectAndEdit() && !HasCellControl(RC, Row()) && IsEditable(RC, Row()) && code != 9 &&
        code != 27 && !ctrl) {
        if (OnKeyPress) {
            QChar k(code);
            OnKeyPress(this, k);
        }
        FStartEditChar = QChar(code);
        SetOptions(Options() + goEditing);
        const bool inView = Col() >= LeftCol() && Col() <= LeftCol() + VisibleColCount() && Row() >= TopRow() &&
                            Row() <= TopRow() + VisibleRowCount();
        // The press below is aimed at the cell's rectangle, so the cell has to be in view first.
        if (!inView)
            ScrollInView(Col(), Row());
        SimulateLeftPress(Col(), Row(), false);
        TBaseGrid::WMChar(Message);
        return;
    }

    // Bit 22 belongs to the scan code in the message data. It is set for the decimal key of the
    // number pad and clear for the full stop among the letters, so only the former turns into the
    // grid's separator.
    if (ExcelStyleDecimalSeparator() && code == '.' && (Message.KeyData() & (LPARAM(1) << 22)))
        Message.SetCharCode(GridDecimalSeparator().unicode());

    bool inheritedDone = false;
    if (HasCellControl(RC, Row()) && Message.CharCode() == 13 && FNavigation->AdvanceOnEnter()) {
        TBaseGrid::WMChar(Message);
        // The flag keeps the call at the end from passing the same Enter to the base grid twice.
        inheritedDone = true;
    }

    // Read again, because the decimal separator may have replaced the code that arrived.
    const int ch = int(Message.CharCode());
    // Accepts Backspace and the characters from 32 to 255. The other control characters go to the
    // base grid.
    if (Options().Contains(goEditing) && ch != 9 && (ch == 8 || (ch >= 32 && ch <= 255))) {
        // Tried before OnKeyPress: once the hidden editor has taken the character, nothing here
        // may handle it a second time.
        if (TypeIntoHiddenEditor(QChar(ch)))
            return;
        QChar k(ch);
        if (OnKeyPress)
            OnKeyPress(this, k);
        // The handler may have changed the character, so the message and the start character take
        // its version. Clearing it to null keeps the editor closed.
        Message.SetCharCode(k.unicode());
        FStartEditChar = k;
        if (!k.isNull() && !HasCellControl(RC, Row()) && !EditorMode() && CanEditAcceptKey(k))
            ShowEditorWithChar(k);
        return;
    }

    if (!inheritedDone)
        TBaseGrid::WMChar(Message);
}
