// The grid's hooks: each applies the grid's own rule and then lets its event have the last word.
#include "grid/core/base/ProGrid.h"
#include "framework/rtl/OnExit.h"
#include "uikit/ProUtil.h"

void TProStringGrid::AssignFontIfDifferent(TFont *Dst, const TFont *Src)
{
    // Painting asks twice per cell; an equal font is left alone so that nothing is rebuilt.
    if (Dst->Name() == Src->Name() && Dst->Size() == Src->Size() && Dst->Style() == Src->Style() &&
        Dst->Color() == Src->Color() && Dst->Charset() == Src->Charset() && Dst->Pitch() == Src->Pitch() &&
        Dst->Orientation() == Src->Orientation())
        return;
    Dst->Assign(const_cast<TFont *>(Src));
}

// A property at its unset value (clNone, an empty style, size 0, an empty name) leaves that part
// of AFont as it was. An empty style therefore can't take bold away from a font that has it.
void TProStringGrid::ApplyCellFont(const TCellProperties *Props, TFont *AFont)
{
    if (Props->FontColor() != clNone)
        AFont->SetColor(Props->FontColor());
    if (!Props->FontStyle().Empty())
        AFont->SetStyle(Props->FontStyle());
    if (Props->FontSize() != 0)
        AFont->SetSize(Props->FontSize());
    if (!Props->FontName().isEmpty())
        AFont->SetName(Props->FontName());
}

void TProStringGrid::CanEditCell(int ACol, int ARow, bool &CanEdit)
{
    // This event takes the row before the column, the reverse of the hook's own order. Several
    // events below do the same while others keep column first, so check the order at each call.
    if (OnCanEditCell)
        OnCanEditCell(this, ARow, ACol, CanEdit);
}

void TProStringGrid::SearchFooterAction(const QString &Value, int ACol, int ARow, TSearchAction SearchAction)
{
    if (OnSearchFooterAction)
        OnSearchFooterAction(this, Value, ACol, ARow, SearchAction);
}

void TProStringGrid::ButtonClick(int ACol, int ARow)
{
    if (OnButtonClick)
        OnButtonClick(this, ACol, ARow);
}

void TProStringGrid::ExpandClick(int ACol, int ARow, bool Expanded)
{
    if (OnExpandClick)
        OnExpandClick(this, ACol, ARow, Expanded);
    // The height is worked out after the event has run, so what the handler changes in the cell
    // can still count.
    SetRowHeights(ARow, GetExpandHeight(ACol, ARow, Expanded));
}

void TProStringGrid::ComboCloseUp(int ARow, int ACol)
{
    if (OnComboCloseUp)
        OnComboCloseUp(this, ARow, ACol);
}

void TProStringGrid::ComboDropDown(int ARow, int ACol)
{
    if (OnComboDropDown)
        OnComboDropDown(this, ARow, ACol);
}

void TProStringGrid::GetCellCursor(int ACol, int ARow, int X, int Y)
{
    if (!OnGetCellCursor)
        return;
    // The handler starts from the grid's own cursor, so one that sets nothing shows the usual
    // cursor.
    TCursor cursor = Cursor();
    OnGetCellCursor(this, ACol, ARow, X, Y, cursor);
    // Shown at once; the grid's own Cursor stays as it is.
    ShowCursorNow(cursor);
}

void TProStringGrid::DoGridHint(int ACol, int ARow, QString &WideHint, QString &Hint)
{
    // The plain hint is asked first. A wide hint that isn't empty then replaces it in encoded
    // form, so it wins if both handlers are set.
    if (OnGridHint)
        OnGridHint(this, ARow, ACol, Hint);
    if (OnGridWideHint) {
        OnGridWideHint(this, ARow, ACol, WideHint);
        if (!WideHint.isEmpty())
            Hint = EncodeWideCellText(WideHint);
    }
}

// Colours are laid on in three steps, each able to override the one before: the active header
// cell, the cell's own properties, then the event. ACol is a real column and is converted where it
// is compared with the screen.
void TProStringGrid::GetCellColor(int ACol, int ARow, TGridDrawState AState, TBrush *ABrush, TFont *AFont)
{
    if (FActiveCellShow) {
        // Only the innermost fixed column and row are marked: with two fixed columns that is
        // display column 1, since 1 + 1 = 2. The tests for more than zero leave a grid without
        // headers alone.
        const int d = DisplColIndex(ACol);
        const int fc = FixedCols(), fr = FixedRows();
        // The header cells of the current row and column.
        if ((ARow == Row() && fc == d + 1 && fc > 0) || (d == Col() && fr == ARow + 1 && fr > 0)) {
            AssignFontIfDifferent(AFont, FActiveCellFont.get());
            ABrush->SetColor(ActiveCellColor());
        }
    }
    if (HasCellProperties(ACol, ARow)) {
        const TCellProperties *props = GetCellProperties(ACol, ARow);
        if (props->BrushColor() != clNone) {
            // The brush colour of the properties fills only the cell types listed here; other
            // types keep the brush they had. The font below is applied for every type.
            switch (GetCellType(ACol, ARow)) {
            case ctIcon:
            case ctNone:
            case ctImageList:
            case ctEmpty:
            case ctImages:
            case ctComment:
                ABrush->SetColor(props->BrushColor());
                break;
            default:
                break;
            }
        }
        ApplyCellFont(props, AFont);
    }
    if (OnGetCellColor)
        OnGetCellColor(this, ARow, ACol, AState, ABrush, AFont);
}

void TProStringGrid::GetCellPrintColor(int ACol, int ARow, TGridDrawState AState, TBrush *ABrush, TFont *AFont)
{
    if (OnGetCellPrintColor)
        OnGetCellPrintColor(this, ARow, ACol, AState, ABrush, AFont);
}

// The settings for a summary row come after those for a node row and replace the borders instead
// of adding to them. Column 0 gets neither line, and the event can still change pen and borders.
void TProStringGrid::GetCellBorder(int ACol, int ARow, TPen *APen, TCellBorders &Borders)
{
    if (FGrouping->HeaderUnderline() && ACol > 0 && IsNode(ARow)) {
        Borders = TCellBorders{cbBottom};
        APen->SetColor(FGrouping->HeaderLineColor());
        APen->SetWidth(FGrouping->HeaderLineWidth());
    }
    if (FGrouping->SummaryLine() && ACol > 0 && IsSummary(ARow)) {
        Borders = TCellBorders{cbTop};
        APen->SetColor(FGrouping->SummaryLineColor());
        APen->SetWidth(FGrouping->SummaryLineWidth());
    }
    if (OnGetCellBorder)
        OnGetCellBorder(this, ARow, ACol, APen, Borders);
}

void TProStringGrid::GetCellPrintBorder(int ACol, int ARow, TPen *APen, TCellBorders &Borders)
{
    if (OnGetCellPrintBorder)
        OnGetCellPrintBorder(this, ARow, ACol, APen, Borders);
}

void TProStringGrid::QueryAlignment(int ACol, int ARow, TAlignment &HAlign, TVAlignment &VAlign)
{
    if (ACol == 0 && FMouseActions->HotmailRowSelect())
        HAlign = taCenter;
    if (OnGetAlignment)
        OnGetAlignment(this, ARow, ACol, HAlign, VAlign);
}

void TProStringGrid::GetFormat(int ACol, TSortStyle &AStyle, QString &aPrefix, QString &aSuffix)
{
    if (OnGetFormat)
        OnGetFormat(this, ACol, AStyle, aPrefix, aSuffix);
}

void TProStringGrid::GetEditorType(int ACol, int ARow, TEditorType &AEditor)
{
    if (OnGetEditorType)
        OnGetEditorType(this, ACol, ARow, AEditor);
}

void TProStringGrid::GetCellEditor(int ACol, int ARow, TEditorType &AEditor)
{
    if (OnGetEditorType)
        OnGetEditorType(this, ACol, ARow, AEditor);
}

bool TProStringGrid::HasNoEditor(int ACol, int ARow)
{
    if (!OnGetEditorType)
        return false;
    // Starting from edNormal, only a handler that itself chooses edNone makes the answer true.
    TEditorType editor = edNormal;
    OnGetEditorType(this, ACol, ARow, editor);
    return editor == edNone;
}

void TProStringGrid::IsFixedCell(int ACol, int ARow, bool &IsFixed)
{
    // A cell the caller already holds to be fixed stays so. The event is asked only when the
    // grid's own rule says no, so a handler can add fixed cells but can't free one.
    if (IsFixed)
        return;
    // The first two tests cover a grid shrunk to its minimum count: with FFixedRowAlways set and
    // both FFixedRowsMin and RowCount at 1, row 0 is fixed whatever FixedRows says.
    IsFixed = (FFixedRowAlways && ARow < FFixedRowsMin && RowCount() == FFixedRowsMin) ||
              (FFixedColAlways && ACol < FFixedColsMin && ColCount() == FFixedColsMin) || ACol < FixedCols() ||
              ARow < FixedRows();
    if (!IsFixed && OnIsFixedCell)
        OnIsFixedCell(this, ARow, ACol, IsFixed);
}

bool TProStringGrid::IsFixed(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0)
        return false;
    // ACol is a display column here. BaseCell works with real columns, so it is converted for that
    // call and back again for the tests; the base cell answers for the whole merged area.
    const TPoint b = BaseCell(RealColIndex(ACol), ARow);
    // Footers are the last rows: with ten rows and two footers, rows 8 and 9 are fixed. The upper
    // limit on d keeps a column past the grid from passing as a right fixed one.
    const int d = DisplColIndex(b.X);
    // A hidden right fixed column takes no place on screen, so it makes no other column fixed.
    if (b.Y >= RowCount() - FFixedFooters || (d >= ColCount() - VisibleFixedRightCols() && d < ColCount()))
        return true;
    bool fixed = false;
    IsFixedCell(d, b.Y, fixed);
    return fixed;
}

// Here ACol is a real column. Read-only properties can turn editing off, but they don't turn it on
// if the caller said no; the event comes later and can decide either way.
void TProStringGrid::GetCellCanEdit(int ACol, int ARow, bool &CanEdit)
{
    const TPoint b = BaseCell(ACol, ARow);
    if (CanEdit && HasCellProperties(b.X, b.Y)) {
        CanEdit = !GetCellProperties(b.X, b.Y)->ReadOnly();
        // For a cell with properties, editing also needs goEditing, unless FEditDisable or range
        // selection with editing is set.
        if (!Options().Contains(goEditing) && !FEditDisable && !FMouseActions->RangeSelectAndEdit())
            CanEdit = false;
    }
    // The base column is a real one, so the limit is the shown plus the hidden columns. The event
    // isn't asked about columns beyond it.
    if (b.X < ColCount() + NumHiddenColumns())
        CanEditCell(b.X, b.Y, CanEdit);
    else
        CanEdit = true;
}

void TProStringGrid::IsPasswordCell(int ACol, int ARow, bool &IsPassword)
{
    if (OnIsPasswordCell)
        OnIsPasswordCell(this, ARow, ACol, IsPassword);
}

void TProStringGrid::QueryWordWrap(int ACol, int ARow, bool &WordWrap)
{
    if (OnGetWordWrap)
        OnGetWordWrap(this, ACol, ARow, WordWrap);
}

bool TProStringGrid::HasComboBox(int ACol, int ARow)
{
    // A handler settles the question alone, and without an answer from it the result is false. The
    // look setting and the editor type count only if there is no handler.
    if (OnHasComboBox) {
        bool has = false;
        OnHasComboBox(this, ACol, ARow, has);
        return has;
    }
    if (!FControlLook->DropDownAlwaysVisible())
        return false;
    TEditorType editor = DefaultEditor();
    GetCellEditor(ACol, ARow, editor);
    return editor == edComboEdit || editor == edComboList;
}

bool TProStringGrid::HasSpinEdit(int ACol, int ARow)
{
    // Fixed cells are ruled out before the event is asked, so a handler can't give them a spin
    // button.
    if (ACol < FixedCols() || ARow < FixedRows())
        return false;
    if (OnHasSpinEdit) {
        bool has = false;
        OnHasSpinEdit(this, ACol, ARow, has);
        return has;
    }
    if (!FControlLook->SpinButtonsAlwaysVisible())
        return false;
    // The default editor is the starting point, so cells for which the handler sets no type are
    // judged by the grid's default.
    TEditorType editor = DefaultEditor();
    GetEditorType(ACol, ARow, editor);
    return editor == edSpinEdit || editor == edFloatSpinEdit || editor == edTimeSpinEdit || editor == edDateSpinEdit;
}

void TProStringGrid::GetCheckTrue(int ACol, int ARow, QString &Value)
{
    // The grid's own text is set first, which discards what the caller passed in and leaves it
    // standing if the handler changes nothing.
    Value = FCheckTrue;
    if (OnGetCheckTrue)
        OnGetCheckTrue(this, ACol, ARow, Value);
}

void TProStringGrid::GetCheckFalse(int ACol, int ARow, QString &Value)
{
    Value = FCheckFalse;
    if (OnGetCheckFalse)
        OnGetCheckFalse(this, ACol, ARow, Value);
}

namespace {

// A value holding a blank becomes a name/value pair whose value is the quoted condition.
QString FilterEntry(const QString &V)
{
    // A value without a blank stays as it is. New York becomes New York="New York", so the name is
    // what is read and the quoted part is the condition.
    if (!V.contains(QChar(' ')))
        return V;
    return V + QStringLiteral("=\"") + V + QChar('"');
}

} // namespace

// Gathers the values offered for a column from the shown rows between header and footers and,
// unless filtering is incremental, from the hidden rows too. AutoFilterOffers repeats these
// conditions, so both have to be changed together.
void TProStringGrid::FillFilterList(int Column)
{
    TStringList *list = FFilterList.get();
    list->Clear();
    // The list has been emptied by now, so a column without automatic values hands the event an
    // empty list and not that of the last column.
    if (!FFilterDropDownAuto || Column < FixedCols())
        return;
    // The sorted list drops duplicates, comparing without case.
    list->SetDuplicates(dupIgnore);
    list->SetCaseSensitive(false);
    // Sorting is on before the first value is added, because a string list checks for duplicates
    // only while it is sorted.
    list->SetSorted(true);
    // The column's own values are marked, so that choosing one filters on it exactly.
    for (int r = FixedRows(); r <= RowCount() - FFixedFooters - 1; ++r)
        list->AddObject(FilterEntry(Trim(Cells(Column, r))), FilterValueMark());
    if (!FilterIncremental()) {
        for (int i = 0; i < FGridItems->Count(); ++i) {
            // Without incremental filtering a new choice isn't limited to the rows still shown, so
            // values of hidden rows are offered as well. Saved lists shorter than Column are
            // skipped.
            const TStringList *items = FGridItems->Items(i)->Items();
            if (items && Column < items->Count())
                list->AddObject(FilterEntry(items->Strings(Column)), FilterValueMark());
        }
    }
    // A sorted list refuses an insertion at a given place, so sorting ends before the clearing
    // entry goes to the top. The order already reached is kept.
    list->SetSorted(false);
    if (!FilterDropDownClear().isEmpty())
        list->Insert(0, FilterDropDownClear());
}

// Answers whether FillFilterList would leave an entry, without building the list.
bool TProStringGrid::AutoFilterOffers(int Column) const
{
    // The list holds an entry whenever it gets any value at all.
    if (!FFilterDropDownAuto || Column < FixedCols())
        return false;
    // One row between header and footers is enough, even with an empty cell, since an empty text
    // is added as an entry too.
    if (FixedRows() <= RowCount() - FFixedFooters - 1 || !FilterDropDownClear().isEmpty())
        return true;
    if (!FilterIncremental())
        for (int i = 0; i < FGridItems->Count(); ++i) {
            const TStringList *items = FGridItems->Items(i)->Items();
            if (items && Column < items->Count())
                return true;
        }
    return false;
}

bool TProStringGrid::GetColumnFilter(int Column)
{
    // Asked only whether the column offers a list, with no handler to see it, the list is
    // gathered when someone reads it (FilterList): painting asks for every shown column.
    if (FFilterAnswerOnly && !OnGetColumnFilter) {
        // Only the column is noted. The list still holds its old content until FilterList is
        // called.
        FFilterPendingColumn = Column;
        return AutoFilterOffers(Column);
    }
    // A list filled right away makes an earlier pending request void; otherwise FilterList would
    // later overwrite it, along with what the handler added.
    FFilterPendingColumn = -1;
    FillFilterList(Column);
    if (OnGetColumnFilter)
        OnGetColumnFilter(this, Column, FFilterList.get());
    return FFilterList->Count() > 0;
}

bool TProStringGrid::ColumnOffersFilter(int Column)
{
    // The earlier state is saved for nested calls. Only the outermost call drops the pending
    // column on leaving, and the exit guard does this after the result has been worked out.
    const bool outer = FFilterAnswerOnly;
    FFilterAnswerOnly = true;
    TOnExit done([&] {
        FFilterAnswerOnly = outer;
        if (!outer)
            FFilterPendingColumn = -1;
    });
    return GetColumnFilter(Column);
}

// Fills a postponed list on first reading and then returns it. The request is cleared before
// filling, so a further read doesn't fill it again.
TStringList *TProStringGrid::FilterList()
{
    if (FFilterPendingColumn >= 0) {
        const int column = FFilterPendingColumn;
        FFilterPendingColumn = -1;
        FillFilterList(column);
    }
    return FFilterList.get();
}

void TProStringGrid::SetFilterDropDownAuto(bool v) { ChangeAndInvalidate(FFilterDropDownAuto, v); }

void TProStringGrid::CanAddRow(bool &CanAdd)
{
    if (OnCanAddRow)
        OnCanAddRow(this, CanAdd);
}

void TProStringGrid::CanInsertRow(int ARow, bool &CanInsert)
{
    if (OnCanInsertRow)
        OnCanInsertRow(this, ARow, CanInsert);
}

void TProStringGrid::CheckBoxChange(int ACol, int ARow, bool State)
{
    if (OnCheckBoxChange)
        OnCheckBoxChange(this, ACol, ARow, State);
}

bool TProStringGrid::RatingChange(int ACol, int ARow, double &NewRate)
{
    // A change is allowed unless the handler refuses. It may also correct NewRate, which goes back
    // to the caller by reference.
    bool allow = true;
    if (OnRatingChange)
        OnRatingChange(this, ACol, ARow, NewRate, allow);
    return allow;
}

// Takes the look a cell would be drawn with, so that new properties start from it.
void TProStringGrid::GetDefaultProps(int ACol, int ARow, TFont *AFont, TBrush *ABrush, TColor &AColorTo,
                                     TColor &AMirrorColor, TColor &AMirrorColorTo, TAlignment &HA, TVAlignment &VA,
                                     bool &WW, TCellGradientDirection &GD)
{
    TGridDrawState state;
    GetVisualProperties(ACol, ARow, state, false, false, false, ABrush, AColorTo, AMirrorColor, AMirrorColorTo, AFont,
                        HA, VA, WW, GD);
    // A new cell never freezes a fixed, banded, gradient or selection colour into its own brush.
    const TBackGroundDisplay bg = FBackGround->Display();
    if (IsFixed(ACol, ARow) || FBands->Active() || bg == bdGradientHorz || bg == bdGradientVert ||
        state.Contains(gdSelected)) {
        // clNone stands for no colour of its own, which GetCellColor skips, so the cell goes on
        // following the grid's colours.
        ABrush->SetColor(clNone);
        AColorTo = clNone;
    }
}

// Without properties this is the grid's own font, so changing the result changes the grid. Cells
// with properties share one font object that each such call overwrites, so copy it if it must
// outlast the next call.
TFont *TProStringGrid::GetCellFont(int i, int j)
{
    if (!HasCellProperties(i, j))
        return Font();
    const TCellProperties *props = GetCellProperties(i, j);
    cf->SetName(props->FontName());
    cf->SetSize(props->FontSize());
    cf->SetStyle(props->FontStyle());
    cf->SetColor(props->FontColor());
    return cf.get();
}
