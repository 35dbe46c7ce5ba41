/*
 * Keeps the state behind a grid's sorting and column filters, and runs the lists that pick a
 * filter. Loading a sort text stores the direction and column, or fills the sort index list held
 * by the grid, and then has the grid sort itself. Filter conditions form a collection whose items
 * each carry the operation that joins them. The drop-down lists report through OnSelect; when the
 * mouse goes elsewhere, they hide and reset the grid's open filter column.
 */
#include "grid/core/base/ProGridSortFilter.h"
#include "framework/controls/Messages.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/SysUtils.h"
#include "grid/core/base/ProGrid.h"
#include "grid/core/base/ProGridOptions.h"
#include <QStringList>
#include <algorithm>

// ---- Sorting -------------------------------------------------------------------------------------

void TSortSettings::Assign(TPersistent *Source)
{
    // The cast yields null for a null source or one of another type, and the settings then stay as
    // they are.
    auto *src = dynamic_cast<TSortSettings *>(Source);
    if (!src)
        return;
    FAutoSortForGrouping = src->FAutoSortForGrouping;
    FAutoColumnMerge = src->FAutoColumnMerge;
    FColumn = src->FColumn;
    FShow = src->FShow;
    FIndexShow = src->FIndexShow;
    FIndexColor = src->FIndexColor;
    FIndexSortKey = src->FIndexSortKey;
    FFull = src->FFull;
    FSingleColumn = src->FSingleColumn;
    FIgnoreBlanks = src->FIgnoreBlanks;
    FBlankPos = src->FBlankPos;
    FAutoFormat = src->FAutoFormat;
    FDirection = src->FDirection;
    FInitSortDirection = src->FInitSortDirection;
    FFixedCols = src->FFixedCols;
    FNormalCellsOnly = src->FNormalCellsOnly;
    FRow = src->FRow;
    FUndoSort = src->FUndoSort;
    FHeaderColor = src->FHeaderColor;
    FHeaderColorTo = src->FHeaderColorTo;
    FHeaderMirrorColor = src->FHeaderMirrorColor;
    FHeaderMirrorColorTo = src->FHeaderMirrorColorTo;
    // The bitmap contents are copied, not the pointers, so each object keeps its own glyphs and a
    // pointer from UpGlyph stays valid.
    FUpGlyph->Assign(src->FUpGlyph.get());
    FDownGlyph->Assign(src->FDownGlyph.get());
    FIndexUpGlyph->Assign(src->FIndexUpGlyph.get());
    FIndexDownGlyph->Assign(src->FIndexDownGlyph.get());
}

void TSortSettings::SetShow(bool v)
{
    if (v == FShow)
        return;
    FShow = v;
    if (FGrid)
        FGrid->Invalidate();
}

void TSortSettings::SetRow(int v)
{
    // Rows count from 0: with 2 fixed rows, 1 passes and 2 throws, leaving the old row in place.
    // Without a grid there is no limit to check against.
    if (FGrid && v >= FGrid->FixedRows())
        throw Exception(QStringLiteral("Sort row should be smaller than number of fixed rows"));
    FRow = v;
}

// Field refers to one of the four header colour members, so their setters share one compare, store
// and repaint.
void TSortSettings::SetHeaderLook(TColor &Field, TColor v)
{
    if (v == Field)
        return;
    Field = v;
    RepaintHeader();
}

void TSortSettings::RepaintHeader()
{
    // Only the last fixed row is repainted, row 1 of 2; with no fixed rows the index would be -1.
    if (FGrid && FGrid->FixedRows() > 0)
        FGrid->RepaintRow(FGrid->FixedRows() - 1);
}

QString TSortSettings::SaveToString() const
{
    if (FIndexShow)
        return QStringLiteral("i;") + (FGrid ? FGrid->SortIndexes()->SaveToString() : QString());
    // Column 3 descending gives "d3"; after Remove an ascending setting gives "u-1".
    return (FDirection == sdDescending ? QStringLiteral("d") : QStringLiteral("u")) + QString::number(FColumn);
}

void TSortSettings::LoadFromString(const QString &Value)
{
    if (Value.isEmpty())
        return;
    SetShow(true);
    if (Value.size() < 2)
        throw Exception(QStringLiteral("Invalid sort settings specifier"));
    if (!Value.contains(QStringLiteral("i;"))) {
        FIndexShow = false;
        // A text without a "u" counts as descending. "u3" gives ascending, and the text after its
        // first character gives column 3. If that part is no number, the new direction stays but
        // the column is kept and nothing is sorted.
        FDirection = Value.contains(QLatin1Char('u')) ? sdAscending : sdDescending;
        int32_t col = 0;
        if (!TryStrToInt(Value.mid(1), col))
            return;
        FColumn = col;
        if (FGrid)
            FGrid->QSort();
        return;
    }
    FIndexShow = true;
    // "i;u1;d4" leaves "u1;d4" for the index list. A bare "i;" only switches to index mode: the
    // list keeps its entries and no sort runs.
    const QString rest = Value.mid(2);
    if (rest.isEmpty() || !FGrid)
        return;
    FGrid->SortIndexes()->LoadFromString(rest);
    // A list of nothing but empty entries leaves nothing to sort by.
    if (FGrid->SortIndexes()->Count() > 0)
        FGrid->QSortIndexed();
}

void TSortSettings::Remove()
{
    // The column is cleared even without a grid; the index list belongs to the grid and can only
    // be cleared through it.
    FColumn = -1;
    if (!FGrid)
        return;
    FGrid->SortIndexes()->Clear();
    RepaintHeader();
}

// ---- Filtering -----------------------------------------------------------------------------------

void TFilterData::Assign(TPersistent *Source)
{
    auto *src = dynamic_cast<TFilterData *>(Source);
    if (!src)
        return;
    FColumn = src->FColumn;
    FCondition = src->FCondition;
    FCaseSensitive = src->FCaseSensitive;
    FSuffix = src->FSuffix;
    FPrefix = src->FPrefix;
    FOperation = src->FOperation;
    FData = src->FData;
    FLiteral = src->FLiteral;
}

TFilter::TFilter(TProStringGrid *AGrid) : TOwnedCollection(AGrid, CollectionItemClass<TFilterData>()), FGrid(AGrid)
{
}

TFilterData *TFilter::Add()
{
    auto *d = static_cast<TFilterData *>(TCollection::Add());
    // Count already includes the new item, so the first condition sees 1 and gets foNONE, the
    // second sees 2 and gets foAND.
    d->SetOperation(Count() == 1 ? foNONE : foAND);
    return d;
}

TFilterData *TFilter::Insert(int Index)
{
    // With 3 conditions, index 7 becomes 3, the end, and -2 becomes 0.
    auto *d = static_cast<TFilterData *>(TCollection::Insert(std::clamp(Index, 0, Count())));
    d->SetOperation(Count() == 1 ? foNONE : foAND);
    return d;
}

// A lookup can grow the filter; use HasFilter to ask without adding a condition.
TFilterData *TFilter::GetColFilter(int ACol)
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Column() == ACol)
            return Items(i);
    TFilterData *d = Add();
    d->SetColumn(int16_t(ACol));
    return d;
}

bool TFilter::HasFilter(int ACol) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Column() == ACol)
            return true;
    return false;
}

void TFilter::RemoveColumnFilter(int ACol)
{
    // Runs backwards because a deletion shifts later items down: going forwards, with matches at 1
    // and 2, deleting 1 would move the other into its place and skip it.
    for (int i = Count() - 1; i >= 0; --i)
        if (Items(i)->Column() == ACol)
            Delete(i);
    if (FGrid)
        FGrid->RepaintCell(ACol, 0);
}

void TFilterDropDown::Assign(TPersistent *Source)
{
    auto *src = dynamic_cast<TFilterDropDown *>(Source);
    if (!src)
        return;
    FColor = src->FColor;
    FColumnWidth = src->FColumnWidth;
    FFont->Assign(src->FFont.get());
    FHeight = src->FHeight;
    FWidth = src->FWidth;
    // The glyphs go through their setters so that OnChange fires, once for each; at the first call
    // the active glyph is still the old one.
    SetGlyph(src->FGlyph.get());
    SetGlyphActive(src->FGlyphActive.get());
}

void TFilterDropDown::SetGlyph(TBitmap *v)
{
    FGlyph->Assign(v);
    if (OnChange)
        OnChange(this);
}

void TFilterDropDown::SetGlyphActive(TBitmap *v)
{
    FGlyphActive->Assign(v);
    if (OnChange)
        OnChange(this);
}

// ---- The drop-down lists -------------------------------------------------------------------------

namespace {

// Another control took the mouse: a press outside the list closes it, and the grid that owns it
// no longer has a filter column open.
void CancelDropDown(TListBox *List, int *FilterCol)
{
    // The cursor position is in screen coordinates and must be converted before the test. A press
    // inside the list is part of using it and leaves it open.
    if (List->ClientRect().Contains(List->ScreenToClient(GetCursorPos())))
        return;
    if (FilterCol)
        *FilterCol = -1;
    List->SetVisible(false);
}

} // namespace

void TDropList::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_CANCELMODE) {
        // With an owner that is no TProStringGrid there is no filter column to reset, but the list
        // still hides.
        auto *grid = dynamic_cast<TProStringGrid *>(Owner());
        CancelDropDown(this, grid ? &grid->FFilterCol : nullptr);
    }
    TListBox::Dispatch(Message);
}

void TDropList::Choose()
{
    // The list hides before OnSelect runs, so the handler already finds it closed.
    SetVisible(false);
    if (OnSelect)
        OnSelect(this, ItemIndex());
}

void TDropList::KeyPress(QChar &Key)
{
    // The base class goes first and takes the key by reference, so the test below sees any change
    // it made.
    TListBox::KeyPress(Key);
    if (Key == QChar(VK_RETURN))
        Choose();
}

void TDropList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The base class handles the release before ItemIndex is read; whichever button was released,
    // the choice is made.
    TListBox::MouseUp(Button, Shift, X, Y);
    Choose();
}

void TDropCheckList::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_CANCELMODE) {
        auto *grid = dynamic_cast<TProStringGrid *>(Owner());
        CancelDropDown(this, grid ? &grid->FFilterCol : nullptr);
    }
    TCheckListBox::Dispatch(Message);
}

void TDropCheckList::ClickCheck()
{
    // The -1 names no item, so a handler has to read the ticks from the list itself. Calling an
    // empty OnSelect would throw, hence the test.
    if (OnSelect)
        OnSelect(this, -1);
}
