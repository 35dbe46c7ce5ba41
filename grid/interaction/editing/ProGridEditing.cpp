// The in-place editing life cycle: whether and which editor opens, the cell selection check that
// validates or redirects a move, pushing the editor's text into the cell as it is typed,
// validation of the edited value, closing the editor, the deferred edit-done message and the
// focus rules while an editor is open.
#include "grid/core/base/ProGrid.h"
#include "grid/core/base/ProGridUndo.h"
#include "grid/interaction/editing/ProInplaceEdit.h"
#include "uikit/ProUtil.h"
#include "editors/psgcheck.h"
#include "grid/core/paint/ProRichEdit.h"
#include "framework/controls/EditBalloon.h"
#include "framework/controls/Messages.h"
#include "framework/controls/StdCtrls.h"
#include "framework/rtl/OnExit.h"

namespace {

// The types the framework's own in-place edit serves.
bool IsDefaultEditorType(TEditorType t)
{
    switch (t) {
    case edNormal: case edNumeric: case edPositiveNumeric: case edFloat: case edCapital: case edMixedCase:
    case edPassword: case edLowerCase: case edUpperCase: case edValidChars: case edPositiveFloat:
        return true;
    default:
        return false;
    }
}

// Whose text goes into the cell at each change: the default editor's (edValidChars is checked
// as a whole when the edit ends, so it is not pushed), the special control's for the spin and
// edit-button editors, nobody's for the other types.
enum class TPushSource { None, DefaultEditor, SpecialControl };

TPushSource PushSource(TEditorType t)
{
    switch (t) {
    case edNormal: case edNumeric: case edPositiveNumeric: case edFloat: case edCapital: case edMixedCase:
    case edPassword: case edLowerCase: case edUpperCase: case edPositiveFloat:
        return TPushSource::DefaultEditor;
    case edSpinEdit: case edFloatSpinEdit: case edTimeSpinEdit: case edDateSpinEdit:
    case edEditBtn: case edNumericEditBtn: case edFloatEditBtn:
        return TPushSource::SpecialControl;
    default:
        return TPushSource::None;
    }
}


} // namespace

// ---------------------------------------------------------------------------------------------
// Opening and closing

bool TProStringGrid::CanShowEditor()
{
    if (FValidating)
        return false;
    bool R = TBaseGrid::CanEditShow();
    if (ComponentState().Contains(csDesigning))
        return R;
    const TPoint b = BaseCell(RealColIndex(Col()), Row());
    // A default editor that the plain grid closed by itself (Enter, a move) leaves EditMode
    // behind; the next opening starts afresh all the same.
    const bool open = FEditMode && (FSpecialEditor || EditorMode());
    // Check boxes, radios, buttons and the like act on a click; they are not edited.
    if (R && !open && HasCellControl(b.X, b.Y))
        return false;
    auto focusHelper = [this] {
        if (FFocusHelper->Enabled())
            ShowFocusWindow(CellRect(Col(), Row()));
    };
    if (R && !open) {
        // A pop-up link's deactivation is over once another edit starts.
        FInvokedFocusChange = false;
        FNoEditChange = true;
        FCellCache = CurrentCell();
        FEditControl = DefaultEditor();
        GetCellEditor(b.X, b.Y, FEditControl);
        // The grid drop-down is made above the grid, usually by the program's editor-property
        // handler: asked first, so that the first edit opens it. Only when no grid drop-down can
        // be made does the cell edit as text rather than not at all.
        if (FEditControl == edProGridDropDown && !ProGridDropDown()) {
            GetEditorProp(b.X, b.Y, nullptr);
            if (ProGridDropDown())
                FEditorPropAsked = true;
            else
                FEditControl = edNormal;
        }
        if (FEditControl == edNone)
            return false;
        FEditMode = true;
        // Validation compares with the text the cell had when its editor opened.
        SaveOldCell(Col(), Row());
        if (IsDefaultEditorType(FEditControl)) {
            FShowEditProcess = true;
        } else {
            ShowCellEditor(DisplColIndex(b.X), b.Y);
            FEntered = true;
            focusHelper();
            // The framework's own editor stays closed.
            return false;
        }
    }
    if (R) {
        FEntered = true;
        FEditing = true;
        focusHelper();
    }
    // A special editor that a refused value keeps open goes on alone: the framework's editor
    // showing under it would write its own copy of the cell back when the edit ends.
    if (R && open && FSpecialEditor && !EditorMode())
        return false;
    return R;
}

void TProStringGrid::ShowCellEditor(int ACol, int ARow)
{
    FEditing = true;
    FSpecialEditor = true;
    FEditActive = true;
    TRect R = CellRect(ACol, ARow);
    if (BiDiMode() == bdRightToLeft)
        R.Left += 1;
    const int W = R.Width() - 1, H = R.Height() - 1;
    // The control takes the cell's own background, as an unselected cell paints it.
    TBrush brush;
    TFont font;
    TColor colorTo = clNone, mirror = clNone, mirrorTo = clNone;
    TAlignment HA = taLeftJustify;
    TVAlignment VA = vtaTop;
    bool WW = false;
    TCellGradientDirection GD{};
    TGridDrawState state;
    GetVisualProperties(ACol, ARow, state, false, false, true, &brush, colorTo, mirror, mirrorTo, &font, HA, VA, WW,
                        GD);
    FGridState = gsNormal;
    FEditCtrl = nullptr;
    if (FEditControl != edCustom)
        FLastValidation = true;
    FEditMode = true;
    // edDataCheckBox has no control: the edit opens without one.
    if (FEditControl == edCustom)
        ShowEditLink(RealColIndex(ACol), ARow, R, brush.Color(), &font);
    else
        ShowSpecialEditor(RealColIndex(ACol), ARow, R, W, H, brush.Color());
    FStartEditChar = QChar();
    FEditorPropAsked = false;
}

void TProStringGrid::HideCellEditor(int ACol, int ARow)
{
    if (IsDestroying())
        return;
    FSpecialEditor = false;
    FBlockKill = true;
    TOnExit unblock{[this] {
        FBlockKill = false;
        FEditActive = false;
    }};
    const int rc = RealColIndex(ACol);
    FStartEditChar = QChar();
    HideSpecialEditor(rc, ARow);
    if (FEditControl != edNormal && FEditActive)
        PostEditDone(rc, ARow);
}

void TProStringGrid::ShowInplaceEdit()
{
    if (HasCellControl(RealColIndex(Col()), Row()))
        return;
    if (Row() < TopRow())
        SetTopRow(Row());
    if (Col() < LeftCol())
        SetLeftCol(Col());
    FEditText = GetCellEx(RealColIndex(Col()), Row());
    ShowEditor();
}

void TProStringGrid::ValidateOpenEdit()
{
    if (auto *ed = dynamic_cast<TProInplaceEdit *>(InplaceEditor()); ed && EditorMode())
        ed->ValidateText();
}

void TProStringGrid::HideInplaceEdit()
{
    if (!FEditMode)
        return;
    HideEditor();
    HideCellEditor(Col(), Row());
    FEditMode = false;
    // The focus frame goes with the edit however it ends (Esc validates nothing that would hide it).
    if (FocusWindowGrid == this)
        HideFocusWindow();
    SelectCell(Col(), Row());
}

bool TProStringGrid::EndPendingEdit(bool KeepOnRefusal)
{
    QString T;
    TWinControl *editor = nullptr;
    if (EditPending()) {
        if (FSpecialEditor) {
            if (SpecialEditorValue(T))
                editor = FEditCtrl;
        } else if (EditorMode() && InplaceEditor()) {
            editor = InplaceEditor();
            T = editor->Text();
        }
    }
    if (editor) {
        {
            // Storing the text is no move of the edit: nothing validates meanwhile.
            TOnExit restore{[this, validating = FValidating] { FValidating = validating; }};
            FValidating = true;
            SetCurrentCell(T);
        }
        if (!ValidateCell(T)) {
            // The cell has its text back and the edit is open on it again (ValidateCell).
            if (!KeepOnRefusal) {
                FDiscardEdit = true;
                TOnExit reset{[this] { FDiscardEdit = false; }};
                HideInplaceEdit();
                return false;
            }
            if (FSpecialEditor) {
                PutSpecialEditorValue(FNewCellText);
                editor = FEditCtrl;
            } else {
                editor = InplaceEditor();
                editor->SetText(FNewCellText);
            }
            if (auto *e = dynamic_cast<TCustomEdit *>(editor)) {
                if (FNavigation->EditSelectAll()) {
                    e->SelectAll();
                } else {
                    e->SetSelStart(int(e->Text().size()));
                    e->SetSelLength(0);
                }
            }
            if (editor && editor->CanFocus() && !editor->Focused())
                editor->SetFocus();
            return false;
        }
        // A value the handler corrected is the one the edit ends with.
        if (FNewCellText != T) {
            if (FSpecialEditor)
                PutSpecialEditorValue(FNewCellText);
            else
                editor->SetText(FNewCellText);
        }
    }
    HideInplaceEdit();
    return true;
}

namespace {

// Posted to a grid whose editor lost the focus to the grid itself with its value not yet
// validated.
UINT EditLeftMessage()
{
    static const UINT message = RegisterWindowMessage(QStringLiteral("GridEditLeft"));
    return message;
}

} // namespace

void TProStringGrid::SpecialEditorLeft()
{
    QString T;
    const bool pending = EditPending() && (FSpecialEditor ? SpecialEditorValue(T) : EditorMode() && InplaceEditor());
    if (!pending) {
        HideInplaceEdit();
        return;
    }
    // The grid itself took the focus, as a click on another cell does before the press moves the
    // current cell: that move validates the edit first and may refuse it. An edit that nothing
    // moved ends (validated) once the event is over.
    if (Focused()) {
        PostMessage(Handle(), EditLeftMessage(), 0, 0);
        return;
    }
    // The focus left the grid: a refused value is not stored, and the edit ends all the same.
    EndPendingEdit(false);
}

void TProStringGrid::ShowCellEdit()
{
    Perform(WM_KEYDOWN, VK_F2, 0);
}

void TProStringGrid::HideCellEdit()
{
    HideCellEditor(Col(), Row());
}

void TProStringGrid::PostEditDone(int ACol, int ARow)
{
    if (OnEditingDone)
        OnEditingDone(this);
    FEditMode = false;
    PostMessage(Handle(), WM_GRIDEDITDONE, WPARAM(ACol), LPARAM(ARow));
}

void TProStringGrid::RestoreCellText()
{
    if (!Options().Contains(goEditing))
        return;
    const int rc = RealColIndex(Col());
    const TPoint b = BaseCell(rc, Row());
    SetGridCell(b.X, b.Y, FCellCache);
    // Written once more through the cell setter, so that the cell-change handling runs.
    SetCellEx(rc, Row(), FCellCache);
}

bool TProStringGrid::WantsTab()
{
    return Options().Contains(goTabs) || OnCellValidate || OnCellValidateWide;
}

void TProStringGrid::GetEditorProp(int ACol, int ARow, TEditLink *AEditLink)
{
    if (OnGetEditorProp)
        OnGetEditorProp(this, ACol, ARow, AEditLink);
    if (OnGetEditorPropInt)
        OnGetEditorPropInt(this, ARow, ACol);
}

void TProStringGrid::CheckBoxClick(int ACol, int ARow, bool State)
{
    if (OnCheckBoxClick)
        OnCheckBoxClick(this, ACol, ARow, State);
}

// ---------------------------------------------------------------------------------------------
// Moving the current cell

void TProStringGrid::CellChanging(int NewCol, int NewRow, bool &Allow)
{
    if (NewRow != Row() && OnRowChanging)
        OnRowChanging(this, Row(), NewRow, Allow);
    if (NewCol != Col() && OnColChanging)
        OnColChanging(this, Col(), NewCol, Allow);
    if ((NewCol != Col() || NewRow != Row()) && !FDisableChange && OnCellChanging)
        OnCellChanging(this, Row(), Col(), NewRow, NewCol, Allow);
}

// Scrolls so that the new current cell stays clear of the floating footer and the search panel.
void TProStringGrid::ScrollForFooters(int ACol, int ARow)
{
    const bool search = FSearchFooter->Visible() && FSearchPanel;
    const int S = search ? FSearchPanel->Height() + 2 : 0;
    const int B = TBaseGrid::CellRect(ACol, ARow).Bottom;
    if (FFloatingFooter->Visible() && FFooterPanel) {
        const int footer = FFooterPanel->Height();
        switch (FFloatingFooter->FooterStyle()) {
        case fsFixedLastRow:
        case fsCustomPaint:
            if (ARow >= TopRow() + VisibleRowCount())
                SetTopRow(std::max(FixedRows(), ARow + FixedRows() - VisibleRowCount()));
            if (ClientHeight() - footer - S + 2 < B && ARow < RowCount() - 1)
                SetTopRow(TopRow() + 1);
            break;
        case fsColumnPreview:
        case fsCustomPreview:
            FFooterPanel->Invalidate();
            if (ClientHeight() - footer - S + 2 < B && ARow < RowCount())
                SetTopRow(TopRow() + 1);
            break;
        }
    }
    if (search) {
        TRect r = TBaseGrid::CellRect(ACol, ARow);
        while (ClientHeight() - FSearchPanel->Height() + 2 < r.Bottom && ARow <= RowCount() - 1 &&
               TopRow() < RowCount() - 1) {
            const int top = TopRow();
            SetTopRow(top + 1);
            if (TopRow() == top)
                break;  // scrolled as far as it goes
            r = TBaseGrid::CellRect(ACol, ARow);
        }
    }
}

bool TProStringGrid::CanSelectCell(int ACol, int ARow)
{
    // A forced move (a row edit, a tab into the next row) is never validated or refused.
    if (FForceSel) {
        if (FRowIndicator && !FRowIndicator->Empty() && FixedCols() > 0) {
            RepaintCell(0, Row());
            RepaintCell(0, ARow);
        }
        return true;
    }
    if (!Parent())
        return true;
    if (ACol < 0 || ARow < 0)
        return TBaseGrid::SelectCell(ACol, ARow);
    const int rc = RealColIndex(ACol);
    FEditText = GetCellEx(rc, ARow);
    ScrollForFooters(ACol, ARow);
    if (FFloatingFooter->Visible() && FFooterPanel && ARow == RowCount() - 1 &&
        (FFloatingFooter->FooterStyle() == fsFixedLastRow || FFloatingFooter->FooterStyle() == fsCustomPaint))
        return false;  // the footer row is never the current cell

    // A covered cell of a merged block: its base cell becomes current instead.
    if (IsMergedNonBaseCell(rc, ARow) && !Options().Contains(goRangeSelect)) {
        const TPoint b = BaseCell(rc, ARow);
        const int bc = DisplColIndex(b.X);
        MoveColRow(bc, b.Y, true, true);
        RepaintCell(bc, b.Y);
        if (FMouseActions->DirectEdit() || (FControlLook->DropDownAlwaysVisible() && HasComboBox(b.X, b.Y)))
            ShowInplaceEdit();
        return false;
    }

    if (!(ACol == 0 && HasNodes() && !Options().Contains(goRowSelect)) && FUseEnabledRows &&
        FNavigation->SkipDisabledRows() && !RowEnabled(ARow))
        return false;

    // An edit whose value no end key has validated yet (a click on another cell, a paging key
    // the editor hands on) is validated before the current cell leaves it: refused, neither
    // moves.
    if ((ACol != Col() || ARow != Row()) && EditPending() && !EndPendingEdit(true))
        return false;

    const bool editing = Options().Contains(goEditing);
    bool CanEdit;
    if (HasCellControl(rc, ARow)) {
        CanEdit = true;
        GetCellCanEdit(rc, ARow, CanEdit);
        if (!FEditDisable)
            FEditDisable = !CanEdit && (editing || FMouseActions->RangeSelectAndEdit());
        if (!editing && !Options().Contains(goRowSelect) && CanEdit) {
            FEditChange = true;
            SetOptions(Options() + goEditing);
        }
    } else {
        CanEdit = editing || FEditDisable;
        GetCellCanEdit(rc, ARow, CanEdit);
        if (CanEdit && FMouseActions->DirectEdit()) {
            FEditControl = DefaultEditor();
            if (HasNoEditor(rc, ARow))
                CanEdit = false;
        }
        if (FMouseActions->EditOnDblClickOnly())
            CanEdit = false;
        if (CanEdit) {
            FEditDisable = false;
            if (!Options().Contains(goEditing)) {
                FEditChange = true;
                if (!FEditMode)
                    SaveOldCell(ACol, ARow);
                TGridOptions o = Options();
                if (o.Contains(goRowSelect) && FMouseActions->RangeSelectAndEdit())
                    o -= goRowSelect;
                SetOptions(o + goEditing);
            }
            // The default editor commits before a move; a special editor is validated below.
            if (FEditMode && !FSpecialEditor && (ACol != Col() || ARow != Row())) {
                HideInplaceEdit();
                FEditText = GetCellEx(rc, ARow);
            }
        } else {
            if (FEditMode && !FSpecialEditor)
                HideInplaceEdit();
            if (Options().Contains(goEditing)) {
                FEditDisable = true;
                FEditChange = true;
                SetOptions(Options() - goEditing);
            }
        }
    }

    bool Allow = true;
    bool result;
    const bool defaultFocused = InplaceEditor() && EditorMode() && InplaceEditor()->Focused();
    if (!(FEditMode && FSpecialEditor) || defaultFocused) {
        CellChanging(ACol, ARow, Allow);
        result = !IsFixed(ACol, ARow) && Allow && TBaseGrid::SelectCell(ACol, ARow);
    } else {
        const int oc = RealColIndex(Col());
        const bool valid = IsWideCell(oc, Row()) ? ValidateCellWide(FEditWideText) : ValidateCell(CurrentCell());
        CellChanging(ACol, ARow, Allow);
        result = valid && Allow && TBaseGrid::SelectCell(ACol, ARow);
    }
    // A refused move keeps the cached text.
    if (result)
        AfterCellSelect(ACol, ARow);
    return result;
}

void TProStringGrid::AfterCellSelect(int ACol, int ARow)
{
    if (FRowIndicator && !FRowIndicator->Empty() && FixedCols() > 0) {
        RepaintCell(0, Row());
        RepaintCell(0, ARow);
    }
    if (ActiveCellShow()) {
        if (FixedRows() > 0) {
            RepaintCell(Col(), 0);
            RepaintCell(ACol, 0);
        }
        if (FixedCols() > 0) {
            RepaintCell(0, Row());
            RepaintCell(0, ARow);
        }
    }
    if (ActiveRowShow()) {
        RepaintRow(Row());
        RepaintRow(ARow);
    }
    if (SelectionRectangle())
        InvalidateRect(Selection());
    if (!IsLoading() && ARow != FOldRowSel && OnRowUpdate) {
        OnRowUpdate(this, FOldRowSel, ARow);
        FOldRowSel = ARow;
    }
    // Borders drawn by the border event may reach into the neighbouring rows.
    if (HasCellBorders()) {
        const TGridRect s = Selection();
        for (int r = s.Top; r <= s.Bottom && r < RowCount(); ++r)
            InvalidateRow(r);
    }
    const TPoint b = BaseCell(RealColIndex(ACol), ARow);
    FCellCache = GetGridCell(b.X, b.Y);
}

// ---------------------------------------------------------------------------------------------
// Validation

void TProStringGrid::SaveOldCell(int ACol, int ARow)
{
    FOldCol = ACol;
    FOldRow = ARow;
    const int rc = RealColIndex(ACol);
    FOldCellText = rc >= 0 && ARow >= 0 ? GetGridCell(rc, ARow) : QString();
    FOldCellTextWide = DecodeWideCellText(FOldCellText);
    FOldModifiedValue = FGridModified;
}

void TProStringGrid::ShowBalloonOnRefusal()
{
    if (InvalidEntryTitle().isEmpty() && InvalidEntryText().isEmpty())
        return;
    TWinControl *target = !FSpecialEditor && FEditMode ? InplaceEditor() : FEditCtrl;
    if (!target)
        return;
    const QString title = InvalidEntryTitle(), text = InvalidEntryText();
    EDITBALLOONTIP bt;
    bt.cbStruct = 16;
    bt.pszTitle = reinterpret_cast<const char16_t *>(title.utf16());
    bt.pszText = reinterpret_cast<const char16_t *>(text.utf16());
    bt.ttiIcon = int(InvalidEntryIcon());
    target->Perform(EM_SHOWBALLOONTIP, 0, LPARAM(&bt));
}

bool TProStringGrid::ValidateCell(const QString &NewValue)
{
    if (!FEditing || FValidating)
        return true;
    FEditing = false;
    FValidating = true;
    bool Valid = true;
    const int ACol = RealColIndex(FOldCol);
    const int ARow = FOldRow;
    // Reopening the editor below remembers the cell afresh; Modified goes back to this.
    const bool oldModified = FOldModifiedValue;
    FNewCellText = NewValue;
    {
        TOnExit done{[this] {
            SaveOldCell(Col(), Row());
            FValidating = false;
        }};
        // The editor showed a mini-HTML cell without its tags: the value is compared, and kept
        // when unchanged, as the editor showed it, so opening and leaving it keeps the mark-up.
        const QString shown = EditorView(FOldCellText);
        if (NewValue != shown || AlwaysValidate()) {
            const bool Changed = NewValue != shown;
            // An advance from inside the handler would move the cell being validated.
            const bool advance = FNavigation->AdvanceOnEnter();
            FNavigation->SetAdvanceOnEnter(false);
            QString Value = NewValue;
            {
                TOnExit restore{[this, advance] { FNavigation->SetAdvanceOnEnter(advance); }};
                if (FCellChecker && FCellChecker->AutoCorrect())
                    Value = FCellChecker->Correct(ACol, ARow, Value);
                if (OnCellValidate)
                    OnCellValidate(this, ACol, ARow, Value, Valid);
                if (Value != shown) {
                    FGridModified = true;
                    if (FixedCols() > 0) {
                        SetRowModified(RealRowIndex(Row()), true);
                        if (FShowModified->Enabled())
                            RepaintCell(0, Row());
                    }
                }
                if (Valid)
                    UpdateColumnFooter(ACol);
                if (FCellChecker && FCellChecker->AutoMarkError())
                    Value = FCellChecker->MarkError(ACol, ARow, Value);
                if (Valid && Value == shown)
                    Value = FOldCellText;
                if (Valid && UndoRedo())
                    UndoRedo()->RegisterChange(ACol, ARow, FOldCellText, Value);
                if (Valid && Changed)
                    CellsChanged(Rect(ACol, ARow, ACol, ARow));
            }
            FNewCellText = Value;
            if (Valid) {
                SetCellEx(ACol, ARow, Value);
                if (!IsBaseCell(ACol, ARow)) {
                    const TPoint b = BaseCell(ACol, ARow);
                    SetCellEx(b.X, b.Y, Value);
                }
            } else {
                FLastValidation = false;
                if (Value != NewValue) {
                    // The handler's correction goes into the cell and the edit goes on there.
                    HideEditor();
                    SetCellEx(ACol, ARow, Value);
                    MoveColRow(FOldCol, FOldRow, true, true);
                    FValidating = false;
                    FEditing = true;
                    ShowInplaceEdit();
                } else {
                    if (FEditMode)
                        FValidating = false;
                    HideEditor();
                    SetCellEx(ACol, ARow, FOldCellText);
                    MoveColRow(FOldCol, FOldRow, true, true);
                    FValidating = false;
                    FEditing = true;
                    ShowInplaceEdit();
                    if (Col() != FOldCol)
                        InvalidateEditor();
                }
                FGridModified = oldModified;
                ShowBalloonOnRefusal();
            }
            FOldCellText = GetGridCell(ACol, ARow);
        }
    }
    if (Valid)
        HideFocusWindow();
    return Valid;
}

bool TProStringGrid::ValidateCellWide(const QString &NewValue)
{
    if (!FEditing || FValidating)
        return true;
    FEditing = false;
    FValidating = true;
    bool Valid = true;
    const int ACol = RealColIndex(FOldCol);
    const int ARow = FOldRow;
    const bool oldModified = FOldModifiedValue;
    FNewCellText = NewValue;
    TOnExit done{[this] {
        SaveOldCell(Col(), Row());
        FValidating = false;
    }};
    if (NewValue != FOldCellTextWide || AlwaysValidate()) {
        const bool Changed = NewValue != FOldCellTextWide;
        const bool advance = FNavigation->AdvanceOnEnter();
        FNavigation->SetAdvanceOnEnter(false);
        QString Value = NewValue;
        {
            TOnExit restore{[this, advance] { FNavigation->SetAdvanceOnEnter(advance); }};
            UpdateColumnFooter(ACol);
            if (OnCellValidateWide)
                OnCellValidateWide(this, ACol, ARow, Value, Valid);
            if (Changed) {
                FGridModified = true;
                if (FShowModified->Enabled() && FixedCols() > 0)
                    SetRowModified(FOldRow, true);
            }
        }
        FNewCellText = Value;
        if (Valid) {
            SetWideCells(ACol, ARow, Value);
            if (!IsBaseCell(ACol, ARow)) {
                const TPoint b = BaseCell(ACol, ARow);
                SetWideCells(b.X, b.Y, Value);
            }
            if (Changed)
                CellsChanged(Rect(ACol, ARow, ACol, ARow));
        } else {
            FLastValidation = false;
            HideEditor();
            SetWideCells(ACol, ARow, Value != NewValue ? Value : FOldCellTextWide);
            MoveColRow(FOldCol, FOldRow, true, true);
            FValidating = false;
            FEditing = true;
            ShowInplaceEdit();
            FGridModified = oldModified;
        }
        FOldCellTextWide = GetWideCells(ACol, ARow);
    }
    return Valid;
}

// ---------------------------------------------------------------------------------------------
// Clicks, focus and the messages of editing

void TProStringGrid::Click()
{
    TBaseGrid::Click();
    FEntered = false;
    // A click that left an edit open (its value refused) keeps what that edit started from: the
    // cell may hold the typed text by now.
    if (!EditPending())
        SaveOldCell(Col(), Row());
}

// Whether the control lies inside the grid (its editors): focus moving between the grid and them
// neither leaves nor enters the grid, as on the platform.
bool TProStringGrid::IsInsideGrid(const TWinControl *C) const
{
    for (const TWinControl *p = C ? C->Parent() : nullptr; p; p = p->Parent())
        if (p == this)
            return true;
    return false;
}

void TProStringGrid::DoEnter()
{
    if (FBlockFocus || FFocusFromInside)
        return;
    TOnExit save{[this] { SaveOldCell(Col(), Row()); }};
    TBaseGrid::DoEnter();
    if (Options().Contains(goEditing) || FMouseActions->RangeSelectAndEdit())
        SelectCell(Col(), Row());
}

void TProStringGrid::DoExit()
{
    // A special editor that commits takes the focus from itself; the grid did not lose it.
    if (FBlockKill)
        return;
    const bool toEditor = (InplaceEditor() && InplaceEditor()->Focused()) ||
                          (FEditCtrl && IsInsideGrid(FEditCtrl) && FEditCtrl->Focused());
    if (toEditor)
        return;
    TBaseGrid::DoExit();
}

void TProStringGrid::InvalidateFocusLook()
{
    if (IsDestroying())
        return;
    // A disjunct selection's cells may lie anywhere.
    if (FMouseActions->DisjunctCellSelect() || FMouseActions->DisjunctRowSelect() || FMouseActions->DisjunctColSelect()) {
        Invalidate();
        return;
    }
    TBaseGrid::InvalidateFocusLook();
    if (IsMergedCell(RealColIndex(Col()), Row()))
        RepaintCell(Col(), Row());
}

void TProStringGrid::FocusGained(TMessage &Message)
{
    // The focus change a pop-up link's form caused by losing the activation is ignored, once.
    if (FInvokedFocusChange) {
        FInvokedFocusChange = false;
        return;
    }
    const HWND lost = HWND(Message.WParam);
    TBaseGrid::WndProc(Message);
    const int rc = RealColIndex(Col());
    if (HasCheckBox(rc, Row()))
        return;
    if (FInplaceRichEdit && FInplaceRichEdit->Visible())
        HideInplaceEdit();
    if (FNavigation->AlwaysEdit()) {
        auto editable = [&] {
            const TPoint b = BaseCell(rc, Row());
            bool can = !(HasCellProperties(b.X, b.Y) && GetCellProperties(b.X, b.Y)->ReadOnly()) &&
                       Options().Contains(goEditing);
            CanEditCell(b.X, b.Y, can);
            const bool inView = Col() >= LeftCol() && Col() < LeftCol() + VisibleColCount() && Row() >= TopRow() &&
                                Row() < TopRow() + VisibleRowCount();
            return can && inView;
        };
        if (InplaceEditor()) {
            if (lost != InplaceEditor()->Handle() && GridState() != gsRowMoving && GridState() != gsColMoving &&
                FEditControl == edNormal && editable()) {
                ShowInplaceEdit();
                Message.Result = 0;
                return;
            }
        } else if (editable() && !FMouseActions->DirectEdit() && !FControlLook->DropDownAlwaysVisible() &&
                   HasComboBox(rc, Row())) {
            ShowInplaceEdit();
        }
    }
    if ((RowCount() == 1 && FFixedRowAlways) || (ColCount() == 1 && FFixedColAlways))
        HideSelection();
    if (IsMergedCell(rc, Row()))
        RepaintCell(Col(), Row());
}

bool TProStringGrid::EditingMessage(TMessage &Message)
{
    if (Message.Msg == EditLeftMessage()) {
        TWinControl *editor = FSpecialEditor ? FEditCtrl : InplaceEditor();
        if (FEditMode && editor && !editor->Focused())
            EndPendingEdit(true);
        return true;
    }
    if (WM_GRIDEDITDONE != 0 && Message.Msg == WM_GRIDEDITDONE) {
        if (OnEditCellDone)
            OnEditCellDone(this, int(Message.WParam), int(Message.LParam));
        if (FMouseActions->EditOnDblClickOnly()) {
            // The next edit needs a double click again.
            HideInplaceEdit();
            FEditMode = false;
            SetOptions(Options() - goEditing);
        }
        return false;
    }
    switch (Message.Msg) {
    case WM_COMMAND: {
        if (Message.WParamHi() != EN_CHANGE || !FShowEditProcess)
            return false;
        if (!FEditStart && FEditMode) {
            switch (PushSource(FEditControl)) {
            case TPushSource::DefaultEditor:
                if (InplaceEditor() && EditorMode())
                    SetEditText(Col(), Row(), InplaceEditor()->Text());
                break;
            case TPushSource::SpecialControl:
                if (FEditCtrl)
                    SetEditText(Col(), Row(), FEditCtrl->Text());
                break;
            case TPushSource::None:
                break;
            }
        }
        Message.Result = 0;
        return true;
    }
    case WM_SETFOCUS:
        FFocusFromInside = IsInsideGrid(FindControl(HWND(Message.WParam)));
        FocusGained(Message);
        return true;
    case WM_KILLFOCUS:
        if (FBlockKill) {
            Message.Result = 1;
            return true;
        }
        TBaseGrid::WndProc(Message);
        if (IsMergedCell(RealColIndex(Col()), Row()))
            RepaintCell(Col(), Row());
        if (FCtrlDown) {
            FCtrlDown = false;
            if (FCtrlXY.X >= 0 && FCtrlXY.Y >= 0)
                RepaintCell(FCtrlXY.X, FCtrlXY.Y);
        }
        return true;
    default:
        return false;
    }
}
