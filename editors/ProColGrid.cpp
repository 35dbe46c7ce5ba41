// The multi-column picker's list grid: loading from the picker, content sizing, painting and
// the input that tells the picker how a row was chosen.
#include "editors/ProMultiColumnDropDown.h"

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/controls/SysMetrics.h"
#include "framework/rtl/OnExit.h"

#include <algorithm>

namespace ProMultiColumnDropDown
{

// Builds a list with one header row above the data rows and no fixed columns. The two rows are set
// before the fixed row, so that a data row is left under the header.
TProColGrid::TProColGrid(TComponent *AOwner)
    : TStringGrid(AOwner), FColumns(std::make_unique<TDropDownColumns>(this)), FHeaderFont(std::make_unique<TFont>())
{
    SetColCount(1);
    SetRowCount(2);
    SetFixedRows(1);
    SetFixedCols(0);
    TGridOptions o = Options();
    o -= goRangeSelect;
    o -= goDrawFocusSelected;
    o += goHorzLine;
    o += goRowSelect;
    SetOptions(o);
    // DrawCell paints background, lines, image and text itself, so the framework must not draw the
    // cells first.
    SetDefaultDrawing(false);
    // The framework draws no lines; the grid paints 1-pixel lines itself.
    SetGridLineWidth(0);
    // The call above runs this class's own setter, which stores 0 in FGridLineWidth. The painted
    // width therefore has to be set after it.
    FGridLineWidth = 1;
    FOldRow = Row();
}

TProColGrid::~TProColGrid() = default;

// Value only reaches FGridLineWidth, which DrawCell uses for its lines and insets. The base grid
// is given 0 whatever is asked for, so cells adjoin without a gap and no line is drawn twice.
void TProColGrid::SetGridLineWidth(int Value)
{
    FGridLineWidth = Value;
    TStringGrid::SetGridLineWidth(0);
    Invalidate();
}

// The grid does not own the list. It deregisters from the old list and registers with the new one,
// so that Notification can clear FImages when the list is freed.
void TProColGrid::SetImages(TCustomImageList *v)
{
    if (v == FImages)
        return;
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = v;
    if (FImages)
        FImages->FreeNotification(this);
}

void TProColGrid::Notification(TComponent *AComponent, TOperation Operation)
{
    TStringGrid::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages)
        FImages = nullptr;
}

// ---- loading and sizing ----------------------------------------------------------------------

void TProColGrid::LoadFromDropDown(TProMultiColumnDropDown *Picker)
{
    if (!Picker)
        return;
    // Kept for later: painting, item texts and key forwarding all go back to this picker.
    FProDropDown = Picker;
    FColumns->Assign(Picker->Columns());
    const int items = Picker->Items()->Count();
    // A picker without columns still gives one grid column. FColumns can thus be shorter than
    // ColCount(), which is why DrawCell tests hasColumn.
    SetColCount(std::max(1, FColumns->Count()));
    // Row 0 is the header and item i sits in row i + 1: 5 items make 6 rows, in rows 1 to 5.
    SetRowCount(items + 1);
    // Only with at least one item is there a data row to select; the first item is then the
    // current row.
    if (RowCount() > 1) {
        SetFixedRows(1);
        SetRow(1);
        SetRowCount(items + 1);
    }
    for (int i = 0; i < FColumns->Count(); ++i)
        SetColWidths(i, FColumns->Items(i)->Width());
    FLineColor = Picker->LineColor();
    FFixedLineColor = Picker->FixedLineColor();
    FHeaderColor = Picker->HeaderColor();
    FHeaderColorTo = Picker->HeaderColorTo();
    FHeaderHeight = Picker->HeaderHeight();
    FHeaderFont->Assign(Picker->HeaderFont());
    SetImages(Picker->Images());
    SetDefaultRowHeight(Picker->DropDownRowHeight());
    // The header's own height follows the default row height, so that the default cannot replace
    // it.
    SetRowHeights(0, FHeaderHeight);
    TGridOptions o = Options();
    if (Picker->ColumnSizing())
        o += goColSizing;
    else
        o -= goColSizing;
    SetOptions(o);
    // Columns go before rows, because the height of wrapped text depends on the final column
    // widths.
    AutoSizeDropDownColumns();
    AutoSizeWordwrapRows();
}

TCanvas *TProColGrid::formCanvas() const
{
    // Gives null unless the parent is the pop-up form. Both sizing methods then do nothing, so the
    // grid must have its parent before LoadFromDropDown is called.
    auto *form = dynamic_cast<TDropDownForm *>(Parent());
    return form ? form->Canvas() : nullptr;
}

QString TProColGrid::itemText(int ACol, int ARow) const
{
    // Row 1 reads item 0. An item with fewer texts than columns gives an empty string, while the
    // header and rows past the last item fall back to the grid's own cells.
    if (FProDropDown && ARow > 0 && ARow - 1 < FProDropDown->Items()->Count()) {
        const TDropDownItem *item = FProDropDown->Items()->Items(ARow - 1);
        if (ACol < item->Text()->Count())
            return item->Text()->Strings(ACol);
        return QString();
    }
    return Cells(ACol, ARow);
}

void TProColGrid::AutoSizeDropDownColumn(int Index)
{
    TCanvas *canvas = formCanvas();
    if (!canvas || Index < 0 || Index >= FColumns->Count())
        return;
    TDropDownColumn *column = FColumns->Items(Index);
    // A column without AutoSize keeps the width copied from its settings, even when this method is
    // called for it directly.
    if (!column->AutoSize())
        return;
    const int widest = ColumnContentWidth(
        canvas, column, RowCount(), FImages ? FImages->Width() : 0, [&](int r) { return itemText(Index, r); },
        [&](int r) { return itemHasImage(r); });
    // The measured width goes to the column and to the grid, so that the two agree.
    column->SetWidth(widest);
    SetColWidths(Index, widest);
}

void TProColGrid::AutoSizeDropDownColumns()
{
    for (int i = 0; i < FColumns->Count(); ++i)
        if (FColumns->Items(i)->AutoSize())
            AutoSizeDropDownColumn(i);
}

void TProColGrid::AutoSizeWordwrapRows()
{
    TCanvas *canvas = formCanvas();
    // Without a wrapping column the rows keep the default height.
    if (!canvas || !AnyWordwrap(FColumns.get()))
        return;
    // Starts at 1, as the header keeps FHeaderHeight.
    for (int r = 1; r < RowCount(); ++r)
        SetRowHeights(r, WrappedRowHeight(
                             canvas, FColumns.get(), ColCount(), itemHasImage(r), FImages ? FImages->Height() : 0,
                             [&](int c) { return ColWidths(c); }, [&](int c) { return itemText(c, r); }));
}

bool TProColGrid::itemHasImage(int ARow) const
{
    return FImages && FProDropDown && ARow - 1 < FProDropDown->Items()->Count() &&
           FProDropDown->Items()->Items(ARow - 1)->ImageIndex() >= 0;
}

int TProColGrid::TotalColumnWidth() const
{
    // The grid has no border of its own.
    int w = 0;
    for (int c = 0; c < ColCount(); ++c)
        w += ColWidths(c);
    // If the fixed and visible rows together are not all the rows, a vertical scroll bar takes
    // room too. With 21 rows, 1 fixed and 8 visible, 9 differs from 21 and the bar's width is
    // added.
    if (VisibleRowCount() + FixedRows() != RowCount())
        w += GetSystemMetrics(SM_CXVSCROLL);
    return w;
}

TRect TProColGrid::FullCellRect(int ACol, int ARow) const
{
    // Only the top left corner comes from CellRect; the size comes from the column and row. A
    // column 120 wide starting at 80 thus ends at 200, whatever right edge CellRect reports.
    const TRect r = CellRect(ACol, ARow);
    return TRect(r.Left, r.Top, r.Left + ColWidths(ACol), r.Top + RowHeights(ARow));
}

// ---- painting --------------------------------------------------------------------------------

void TProColGrid::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    TCanvas *canvas = Canvas();
    // A draw handler replaces the whole painting of the cell, lines and header included.
    if (FProDropDown && FProDropDown->OnDropDownDrawItem) {
        FProDropDown->OnDropDownDrawItem(FProDropDown, ACol, ARow, canvas, ARect);
        return;
    }
    const bool first = ACol == FixedCols(), last = ACol == ColCount() - 1;
    // Tells the selection painter where the cell lies in the row: 0 is the only column, 1 the
    // first, 2 the last, 3 one between. Three columns give 1, 3, 2, so the selection can look like
    // one bar.
    const int ends = first && last ? 0 : first ? 1 : last ? 2 : 3;
    TRect r = FullCellRect(ACol, ARow);

    const bool header = ARow == 0;
    const bool hasColumn = ACol < FColumns->Count() && ACol >= FixedCols();
    TColor background = Color();
    TAlignment alignment = taLeftJustify;
    bool wrap = false, ellipsis = false;
    TFont *font = FHeaderFont.get();
    if (hasColumn) {
        TDropDownColumn *column = FColumns->Items(ACol);
        background = column->Color();
        alignment = column->Alignment();
        wrap = column->Wordwrap();
        ellipsis = column->Ellipsis();
        font = column->Font();
    }
    int imageIndex = -1;
    // The cell's own text is only the starting value: the item's text replaces it, then the
    // handler may change it, and a header takes its column's caption further down.
    QString text = Cells(ACol, ARow);
    if (FProDropDown && ARow > 0 && ARow - 1 < FProDropDown->Items()->Count()) {
        const TDropDownItem *item = FProDropDown->Items()->Items(ARow - 1);
        if (hasColumn && FColumns->Items(ACol)->ColumnType() == ctImage)
            imageIndex = item->ImageIndex();
        if (ACol < item->Text()->Count())
            text = item->Text()->Strings(ACol);
    }
    if (FProDropDown && FProDropDown->OnDropDownGetItemText)
        FProDropDown->OnDropDownGetItemText(FProDropDown, ACol, ARow, text);

    const bool selected = AState.Contains(gdSelected);
    if (!header) {
        if (!selected) {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(background);
            canvas->Pen()->SetStyle(psSolid);
            canvas->Pen()->SetWidth(1);
            canvas->Pen()->SetColor(background);
            canvas->Rectangle(r);
        } else if (FProDropDown) {
            FProDropDown->DrawSelectionBackground(canvas, r, background, ends);
        } else {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(clActiveCaption);
            canvas->FillRect(r);
        }
    } else {
        if (FProDropDown && hasColumn)
            text = FColumns->Items(ACol)->Header();
        imageIndex = -1;
        // A gradient needs both colours; if either is clNone the header gets a flat fill.
        if (FHeaderColor == clNone || FHeaderColorTo == clNone) {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(FHeaderColor);
            canvas->FillRect(r);
        } else if (FProDropDown) {
            FProDropDown->DrawBackground(canvas, FHeaderColor, FHeaderColorTo, 80, r, true);
        } else {
            DrawGradientSteps(canvas, FHeaderColor, FHeaderColorTo, 80, r, false);
        }
    }

    // Lines: the bottom and the right edge of the cell.
    int c = 1;
    canvas->Pen()->SetStyle(psSolid);
    if (!header) {
        if (FGridLineWidth > 0)
            canvas->Pen()->SetColor(FLineColor);
        canvas->Pen()->SetWidth(FGridLineWidth);
        // Distance of the pen's centre from the cell edge, which keeps the line inside the cell.
        // Width 1 gives 1; width 3 gives 2, covering the last three pixels.
        c = (FGridLineWidth + 1) / 2;
    } else {
        canvas->Pen()->SetColor(FFixedLineColor);
        canvas->Pen()->SetWidth(1);
    }
    const TGridOptions o = Options();
    // The header keeps its lines even when the grid line width is 0.
    if (FGridLineWidth > 0 || header) {
        if (o.Contains(header ? goFixedHorzLine : goHorzLine)) {
            canvas->MoveTo(r.Left - c + 1, r.Bottom - c);
            canvas->LineTo(r.Right - c + 1, r.Bottom - c);
        }
        if (o.Contains(header ? goFixedVertLine : goVertLine)) {
            canvas->MoveTo(r.Right - c, r.Bottom - c);
            canvas->LineTo(r.Right - c, r.Top - c);
        }
    }

    // Keeps the content off the lines: with width 1, a cell of 100 by 20 leaves 98 by 18.
    r.Left += FGridLineWidth;
    r.Top += FGridLineWidth;
    r.Right -= FGridLineWidth;
    r.Bottom -= FGridLineWidth;
    TRect textRect = r;
    textRect.Left += 2;
    TCustomImageList *images = FProDropDown ? FProDropDown->Images() : nullptr;
    if (images && imageIndex >= 0) {
        // A lower image is centred, so 16 pixels in 18 start 1 below the top. A higher one starts
        // at the top.
        const int y = images->Height() < r.Height() ? r.Top + (r.Height() - images->Height()) / 2 : r.Top;
        images->Draw(canvas, textRect.Left, y, imageIndex);
        textRect.Left += images->Width() + 4;
    }
    if (text.isEmpty())
        return;
    // The canvas gets a copy, so the selection colour set next does not change the column's font.
    canvas->Font()->Assign(header ? FHeaderFont.get() : font);
    if (selected && !header && FProDropDown)
        canvas->Font()->SetColor(FProDropDown->SelectionTextColor());
    // A clear brush lets the text leave the painted background intact.
    canvas->Brush()->SetStyle(bsClear);
    uint32_t format = DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS;
    format |= wrap ? (DT_WORDBREAK | DT_EDITCONTROL) : DT_SINGLELINE;
    format |= alignment == taRightJustify ? DT_RIGHT : alignment == taCenter ? DT_CENTER : DT_LEFT;
    if (ellipsis)
        format |= DT_END_ELLIPSIS;
    canvas->DrawText(text, textRect, format);
}

// ---- input -----------------------------------------------------------------------------------

void TProColGrid::DoSelect()
{
    if (OnSelect)
        OnSelect(this);
}

// Claims the arrows and Tab from dialog navigation. Dispatch then drops the Tab key, so it neither
// moves the focus nor reaches the grid.
LRESULT TProColGrid::GetDlgCode() const { return DLGC_WANTARROWS | DLGC_WANTTAB; }

void TProColGrid::Dispatch(TMessage &Message)
{
    // Tab stays out of the list.
    if (Message.Msg == WM_KEYDOWN && Message.CharCode() == VK_TAB)
        return;
    TStringGrid::Dispatch(Message);
}

void TProColGrid::KeyDown(Word &Key, TShiftState Shift)
{
    // Keys and mouse presses mark the choice as a deliberate one; the wheel methods set this to
    // false.
    FConfirmSelection = true;
    // The base is not called here, so the current row stays put.
    if (Shift.Contains(ssAlt) && (Key == VK_UP || Key == VK_DOWN)) {
        // The edit closes the pop-up on these.
        if (FProDropDown)
            SendMessage(FProDropDown->Handle(), WM_KEYDOWN, Key, 0);
        return;
    }
    // Key is passed by reference and the base may change it, so the test for Return uses a copy.
    const Word key = Key;
    TStringGrid::KeyDown(Key, Shift);
    if (key == VK_RETURN)
        DoSelect();
}

void TProColGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FConfirmSelection = true;
    // Taken before the base call, which can move the current row to the clicked one.
    FOldRow = Row();
    TStringGrid::MouseDown(Button, Shift, X, Y);
}

void TProColGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TStringGrid::MouseUp(Button, Shift, X, Y);
    int col = -1, row = -1;
    MouseToCell(X, Y, col, row);
    // A release over the header, as after dragging a column border, or outside the rows chooses
    // nothing.
    if (row >= FixedRows() && row < RowCount())
        DoSelect();
}

bool TProColGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    // Set before the base moves the row, so that code reacting to the move can see the wheel
    // caused it. This flag ends with the call, while FConfirmSelection stays false until the next
    // key or mouse press.
    FMouseWheelSelection = true;
    FConfirmSelection = false;
    TOnExit done{[this] { FMouseWheelSelection = false; }};
    return TStringGrid::DoMouseWheelDown(Shift, MousePos);
}

bool TProColGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    // The same flags and order as for wheel down.
    FMouseWheelSelection = true;
    FConfirmSelection = false;
    TOnExit done{[this] { FMouseWheelSelection = false; }};
    return TStringGrid::DoMouseWheelUp(Shift, MousePos);
}

} // namespace ProMultiColumnDropDown
