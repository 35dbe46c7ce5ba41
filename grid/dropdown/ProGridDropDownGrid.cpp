// The grid drop-down's embedded string grid: loading it from the picker, its content sizing and
// its keys, clicks and wheel.
#include "grid/dropdown/ProGridDropDown.h"

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/controls/SysMetrics.h"
#include "framework/rtl/OnExit.h"

#include <algorithm>
#include <cstdint>

namespace ProGridDropDownUnit
{

// The options start from whatever the string grid has set: only range selection is removed, and
// row selection and horizontal lines are added.
TProColGrid::TProColGrid(TComponent *AOwner)
    : TProStringGrid(AOwner), FColumns(std::make_unique<TDropDownColumns>(this)), FHeaderFont(std::make_unique<TFont>())
{
    // The header stays when the narrow-down filters every data row away.
    SetFixedRowAlways(true);
    // Row 0 is the header, so item i sits in row i + 1 in all the loading and sizing below.
    SetFixedRows(1);
    SetFixedCols(0);
    SetOptions((Options() - TGridOptions{goRangeSelect}) + TGridOptions{goHorzLine, goRowSelect});
    SetBorderStyle(bsNone);
    FOldRow = Row();
}

TProColGrid::~TProColGrid() = default;

// The list is not owned. The free notification moves from the old list to the new one, so that
// Notification can clear the pointer when the list is destroyed first.
void TProColGrid::SetImages(TCustomImageList *v)
{
    if (FImages == v)
        return;
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = v;
    if (FImages)
        FImages->FreeNotification(this);
}

// The width is kept in FGridLineWidth while the string grid's own line width is held at 0.
void TProColGrid::SetColGridLineWidth(int v)
{
    FGridLineWidth = v;
    SetGridLineWidth(0);
    Invalidate();
}

void TProColGrid::Notification(TComponent *AComponent, TOperation Operation)
{
    TProStringGrid::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages)
        FImages = nullptr;
}

// ---- loading ---------------------------------------------------------------------------------

void TProColGrid::FillFromItems()
{
    if (!FProDropDown)
        return;
    TDropDownColumns *columns = FProDropDown->Columns();
    TDropDownItems *items = FProDropDown->Items();
    // The column count only grows: grid columns past the picker's stay.
    if (ColCount() < columns->Count())
        SetColCount(columns->Count());
    // Rows only grow here as well: 3 items need 4 rows, but a grid that already has 10 keeps them.
    if (RowCount() < items->Count() + 1)
        SetRowCount(items->Count() + 1);
    for (int c = 0; c < columns->Count(); ++c) {
        SetCells(c, 0, columns->Items(c)->Header());
        // The object slot carries an integer in pointer form, -1 for the header. It must not be
        // dereferenced or freed.
        SetObjectEx(c, 0, reinterpret_cast<TObject *>(intptr_t(-1)));
    }
    for (int i = 0; i < items->Count(); ++i) {
        for (int c = 0; c < columns->Count(); ++c)
            SetCells(c, i + 1, items->Items(i)->ColumnText(c));
        // The item's index is stored with its row. Item 0 stores the same value as a null pointer,
        // so null in a data row can mean the first item.
        SetObjectEx(0, i + 1, reinterpret_cast<TObject *>(intptr_t(i)));
    }
}

// Takes over the picker's columns, look and options and then sizes the grid; the cell texts are
// FillFromItems' work. A null picker only detaches the grid and leaves its settings as they were.
void TProColGrid::LoadFromDropDown(TCustomProGridDropDown *Picker)
{
    SetDropDown(Picker);
    if (!Picker)
        return;
    FColumns->Assign(Picker->Columns());
    const int columns = FColumns->Count();
    if (ColCount() < columns)
        SetColCount(columns);
    // Only a picker that uses its items dictates the row count. Unlike FillFromItems, this can
    // also shrink the grid.
    if (Picker->UseItems())
        SetRowCount(Picker->Items()->Count() + 1);
    for (int c = 0; c < columns; ++c)
        SetColWidths(c, FColumns->Items(c)->Width());
    FLineColor = Picker->LineColor();
    FFixedLineColor = Picker->FixedLineColor();
    FHeaderColor = Picker->HeaderColor();
    FHeaderColorTo = Picker->HeaderColorTo();
    FHeaderHeight = Picker->HeaderHeight();
    FHeaderFont->Assign(Picker->HeaderFont());
    SetHoverRow(Picker->HoverRow());
    SetHoverRowColor(Picker->HoverRowColor());
    SetHoverRowColorTo(Picker->HoverRowColorTo());
    SetImages(Picker->Images());
    // The default height goes in before row 0 gets its own, so the header's height has the last
    // word.
    SetDefaultRowHeight(Picker->DropDownRowHeight());
    if (RowCount() > 0)
        SetRowHeights(0, FHeaderHeight);
    TGridOptions o = Options();
    // Sets or clears one option in the local copy; the options not named below keep their state,
    // and the grid receives the result in one call.
    auto follow = [&o](TGridOption Option, bool On) {
        if (On)
            o = o + TGridOptions{Option};
        else
            o = o - TGridOptions{Option};
    };
    follow(goColSizing, Picker->ColumnSizing());
    follow(goColMoving, Picker->ColumnMoving());
    follow(goRowSizing, Picker->RowSizing());
    follow(goRowMoving, Picker->RowMoving());
    SetOptions(o);
    if (Picker->UseItems())
        AutoSizeDropDownColumns();
    else
        AutoSizeColumns(true, 4);
    // Must come after the column sizing, because the height of wrapped text depends on the final
    // column widths.
    AutoSizeWordwrapRows();
}

// ---- sizing ----------------------------------------------------------------------------------

QString TProColGrid::contentText(int ACol, int ARow)
{
    // With items in use the text is read from them rather than from the cells, so sizing does not
    // depend on FillFromItems having run. Row 3 reads item 2; row 0 gives item -1 and falls
    // through to the header cell.
    if (FProDropDown && FProDropDown->UseItems()) {
        const int item = ARow - 1;
        TDropDownItems *items = FProDropDown->Items();
        if (item >= 0 && item < items->Count())
            return items->Items(item)->ColumnText(ACol);
    }
    return Cells(ACol, ARow);
}

// Works only while the grid sits directly on a drop-down form, whose canvas does the measuring.
// The index must exist both in the grid's own column set and among the grid's columns.
void TProColGrid::AutoSizeDropDownColumn(int Index)
{
    auto *form = dynamic_cast<TDropDownForm *>(Parent());
    if (!form || Index < 0 || Index >= FColumns->Count() || Index >= ColCount())
        return;
    TDropDownColumn *column = FColumns->Items(Index);
    // Both callbacks take grid rows; the shift to item indexes stays inside contentText and
    // itemHasImage.
    const int widest = ProMultiColumnDropDown::ColumnContentWidth(
        form->Canvas(), column, RowCount(), FImages ? FImages->Width() : 0,
        [&](int r) { return contentText(Index, r); }, [&](int r) { return itemHasImage(r); });
    // The width goes to the column and to the grid, so that the two agree.
    column->SetWidth(widest);
    SetColWidths(Index, widest);
}

void TProColGrid::AutoSizeDropDownColumns()
{
    for (int c = 0; c < FColumns->Count(); ++c)
        if (FColumns->Items(c)->AutoSize())
            AutoSizeDropDownColumn(c);
}

void TProColGrid::AutoSizeWordwrapRows()
{
    auto *form = dynamic_cast<TDropDownForm *>(Parent());
    if (!form || !ProMultiColumnDropDown::AnyWordwrap(FColumns.get()))
        return;
    // Starts at 1, so the header keeps the height the picker gave it.
    for (int r = 1; r < RowCount(); ++r)
        SetRowHeights(r, ProMultiColumnDropDown::WrappedRowHeight(
                             form->Canvas(), FColumns.get(), ColCount(), itemHasImage(r), FImages ? FImages->Height() : 0,
                             [&](int c) { return ColWidths(c); }, [&](int c) { return contentText(c, r); }));
}

// A negative image index means no image. The header maps to item -1 and answers false, and the
// picker is tested before its items are touched.
bool TProColGrid::itemHasImage(int ARow)
{
    const int item = ARow - 1;
    return FImages && FProDropDown && FProDropDown->UseItems() && item >= 0 && item < FProDropDown->Items()->Count() &&
           FProDropDown->Items()->Items(item)->ImageIndex() >= 0;
}

int TProColGrid::TotalColumnWidth()
{
    int w = BorderStyle() == bsNone ? 0 : 2 * GetSystemMetrics(SM_CXBORDER);
    for (int c = 0; c < ColCount(); ++c)
        w += ColWidths(c);
    // Not all rows fit, so a scroll bar takes room too. With columns of 100 and 80, no border, 50
    // rows, 1 fixed and 10 visible, 11 differs from 50 and the result is 180 plus the bar.
    if (VisibleRowCount() + FixedRows() != RowCount())
        w += GetSystemMetrics(SM_CXVSCROLL);
    return w;
}

// ---- input -----------------------------------------------------------------------------------

void TProColGrid::DoSelect()
{
    if (OnSelect)
        OnSelect(this);
}

// Claims arrows and Tab from dialog navigation; WMKeyDown then drops Tab, so it neither moves the
// focus nor reaches the grid.
LRESULT TProColGrid::GetDlgCode() const { return DLGC_WANTARROWS | DLGC_WANTTAB; }

void TProColGrid::WMKeyDown(TMessage &Message)
{
    const Word key = Word(Message.CharCode());
    if (key == VK_TAB)
        return;
    // Keys and mouse presses set this flag and wheel steps clear it, so it tells which kind of
    // input came last.
    FConfirmSelection = true;
    // The string grid handles Enter and the arrows before its KeyDown: the picker's keys go there
    // first.
    const TShiftState shift = GetShiftState();
    if (key == VK_RETURN || (shift.Contains(ssAlt) && (key == VK_UP || key == VK_DOWN))) {
        Word k = key;
        KeyDown(k, shift);
        Message.Result = 0;
        return;
    }
    TProStringGrid::WMKeyDown(Message);
}

void TProColGrid::WMChar(TMessage &Message)
{
    // WMKeyDown has already acted on Enter, so its character stops here.
    if (Message.CharCode() == VK_RETURN) {
        Message.Result = 1;
        return;
    }
    TProStringGrid::WMChar(Message);
}

void TProColGrid::KeyDown(Word &Key, TShiftState Shift)
{
    FConfirmSelection = true;
    if (Shift.Contains(ssAlt) && (Key == VK_UP || Key == VK_DOWN)) {
        // Alt+Up and Alt+Down belong to the picker, which gets them as a plain key-down. Without a
        // picker they are dropped.
        if (FProDropDown)
            SendMessage(FProDropDown->Handle(), WM_KEYDOWN, Key, 0);
        return;
    }
    if (Key == VK_RETURN) {
        // Cleared before the inherited call, which therefore sees no Enter; the selection is
        // reported after it.
        Key = 0;
        TProStringGrid::KeyDown(Key, Shift);
        DoSelect();
        return;
    }
    TProStringGrid::KeyDown(Key, Shift);
}

void TProColGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FConfirmSelection = true;
    // Must be read before the inherited call, which can move the row.
    FOldRow = Row();
    TProStringGrid::MouseDown(Button, Shift, X, Y);
}

void TProColGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TProStringGrid::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    int c = -1, r = -1;
    MouseToCell(X, Y, c, r);
    // Only a release over a data cell selects: the header, a point outside the cells and cells
    // with a check box do not.
    if (r >= FixedRows() && r < RowCount() && c >= 0 && !HasCheckBox(c, r))
        DoSelect();
}

// The string grid moves its row on a wheel turn in its window procedure, before the framework's
// wheel steps: the flags stand around both.
template <class TStep>
auto TProColGrid::wheelStep(TStep &&Step)
{
    // Steps can nest, as when WndProc leads to DoMouseWheelDown: the inner one puts back true, and
    // only the outermost restores the original value. FConfirmSelection is not restored and stays
    // false until the next key or press. The deduced return type requires this definition to stand
    // above its callers.
    const bool outer = FMouseWheelSelection;
    FMouseWheelSelection = true;
    FConfirmSelection = false;
    TOnExit restore{[this, outer] { FMouseWheelSelection = outer; }};
    return Step();
}

void TProColGrid::WndProc(TMessage &Message)
{
    if (Message.Msg == WM_MOUSEWHEEL)
        wheelStep([&] { TProStringGrid::WndProc(Message); });
    else
        TProStringGrid::WndProc(Message);
}

bool TProColGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    return wheelStep([&] { return TProStringGrid::DoMouseWheelDown(Shift, MousePos); });
}

bool TProColGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    return wheelStep([&] { return TProStringGrid::DoMouseWheelUp(Shift, MousePos); });
}

} // namespace ProGridDropDownUnit
