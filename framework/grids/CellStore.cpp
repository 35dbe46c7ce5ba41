/*
 * Holds a sparse grid as row records, each with its texts, its objects and a count of both.
 * Filling a cell goes through row(), which makes the record on first use; clearing and reading go
 * through findRow, so they never create one. The counts must change in step with the slots, since
 * they decide when releaseIfEmpty frees a record and let other methods skip the object slots.
 * Moving rows passes whole records between slots, while moving columns reorders the slots inside
 * each record.
 */
#include "framework/grids/CellStore.h"
#include <algorithm>
#include <climits>
#include <cstddef>
#include <vector>

TGridCellStore::TGridCellStore() = default;
TGridCellStore::~TGridCellStore() = default;

TGridCellStore::TRow &TGridCellStore::row(int ARow)
{
    TRowPtr &p = rows_.Slot(ARow);
    if (!p)
        p = std::make_unique<TRow>();
    return *p;
}

// Row dangles once the record is freed, so callers must not touch it after this.
void TGridCellStore::releaseIfEmpty(int ARow, TRow *Row)
{
    if (Row->Empty())
        rows_.Put(ARow, nullptr);
}

void TGridCellStore::SetText(int ACol, int ARow, QString Value, int WidthHint)
{
    if (Value.isEmpty()) {
        TRow *r = findRow(ARow);
        QString *s = r ? r->Texts.Find(ACol) : nullptr;
        if (!s || s->isEmpty())
            return;
        *s = QString();
        // Release may drop the very slot s points to, so s must not be used from here on.
        r->Texts.Release(ACol);
        --r->TextCount;
        releaseIfEmpty(ARow, r);
        return;
    }
    TRow &r = row(ARow);
    // A negative hint would turn into a huge size_t, hence the clamp. In a new row, column 2 with
    // hint 10 reserves 10 slots at once, but with hint 40 only 3.
    QString &s = r.Texts.Slot(ACol, size_t(std::max(WidthHint, 0)));
    // Only a cell going from empty to filled raises the count, so this test must come before the
    // assignment.
    if (s.isEmpty())
        ++r.TextCount;
    s = std::move(Value);
}

void TGridCellStore::SetRowTexts(int ARow, std::vector<QString> &&Texts)
{
    // Counted first, because the move below takes the strings away.
    const auto count = std::count_if(Texts.begin(), Texts.end(), [](const QString &s) { return !s.isEmpty(); });
    if (count == 0) {
        if (TRow *r = findRow(ARow)) {
            r->Texts = {};
            r->TextCount = 0;
            // A row that still holds objects survives the loss of its texts.
            releaseIfEmpty(ARow, r);
        }
        return;
    }
    TRow &r = row(ARow);
    r.Texts.Assign(std::move(Texts));
    r.TextCount = int(count);
}

TObject *TGridCellStore::Object(int ACol, int ARow) const
{
    const TRow *r = findRow(ARow);
    if (!r || !r->ObjectCount)
        return nullptr;
    TObject *const *o = r->Objects.Find(ACol);
    return o ? *o : nullptr;
}

void TGridCellStore::SetObject(int ACol, int ARow, TObject *Value)
{
    if (!Value) {
        TRow *r = findRow(ARow);
        TObject **o = r && r->ObjectCount ? r->Objects.Find(ACol) : nullptr;
        if (!o || !*o)
            return;
        *o = nullptr;
        r->Objects.Release(ACol);
        if (--r->ObjectCount == 0)
            r->Objects = {};
        releaseIfEmpty(ARow, r);
        return;
    }
    TRow &r = row(ARow);
    TObject *&o = r.Objects.Slot(ACol);
    if (!o)
        ++r.ObjectCount;
    o = Value;
}

void TGridCellStore::MoveRow(int FromRow, int ToRow)
{
    if (FromRow == ToRow)
        return;
    // When FromRow has no record, Take yields null and Put then frees whatever ToRow held.
    rows_.Put(ToRow, rows_.Take(FromRow));
}

void TGridCellStore::SwapRows(int ARow1, int ARow2)
{
    if (ARow1 == ARow2)
        return;
    TRowPtr a = rows_.Take(ARow1);
    TRowPtr b = rows_.Take(ARow2);
    rows_.Put(ARow1, std::move(b));
    rows_.Put(ARow2, std::move(a));
}

void TGridCellStore::PermuteRows(int First, const std::vector<int> &Order)
{
    const int n = int(Order.size());
    std::vector<TRowPtr> taken(Order.size());
    // Every row comes out before one goes back, or a Put would overwrite a row still to be moved.
    // With First 5 and Order {2, 0, 1}, row 5 gets old row 7, row 6 old row 5 and row 7 old row 6.
    for (int i = 0; i < n; ++i)
        taken[size_t(i)] = rows_.Take(First + i);
    for (int i = 0; i < n; ++i)
        rows_.Put(First + i, std::move(taken[size_t(Order[size_t(i)])]));
}

void TGridCellStore::MoveRowIndex(int From, int To)
{
    if (From != To)
        rows_.MoveIndex(From, To);
}

void TGridCellStore::MoveColIndex(int From, int To)
{
    if (From == To)
        return;
    rows_.ForEach(0, INT_MAX, [From, To](int, TRowPtr &r) {
        r->Texts.MoveIndex(From, To);
        if (r->ObjectCount)
            r->Objects.MoveIndex(From, To);
    });
}

void TGridCellStore::PermuteCols(const std::vector<int> &Order)
{
    // Scratch space shared by the rows. Permute may swap it with a row's own array, so its
    // contents mean nothing between calls.
    std::vector<QString> texts;
    std::vector<TObject *> objects;
    rows_.ForEach(0, INT_MAX, [&](int, TRowPtr &r) {
        r->Texts.Permute(Order, texts);
        if (r->ObjectCount)
            r->Objects.Permute(Order, objects);
    });
}

void TGridCellStore::VisitCells(int ACol1, int ARow1, int ACol2, int ARow2,
                                const std::function<void(int, int)> &Visit) const
{
    std::vector<int> cols;
    rows_.ForEach(ARow1, ARow2, [&](int r, const TRowPtr &row) {
        cols.clear();
        row->Texts.ForEach(ACol1, ACol2, [&cols](int c, const QString &) { cols.push_back(c); });
        // Marks where the object run begins. Texts at 1, 4 and objects at 1, 3 give 1, 4, 1, 3,
        // which merges to 1, 1, 3, 4 and is visited as 1, 3, 4.
        const size_t texts = cols.size();
        if (row->ObjectCount)
            row->Objects.ForEach(ACol1, ACol2, [&cols](int c, TObject *const &) { cols.push_back(c); });
        // Both runs ascend; a cell with a text and an object is visited once.
        std::inplace_merge(cols.begin(), cols.begin() + std::ptrdiff_t(texts), cols.end());
        cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
        for (int c : cols)
            Visit(c, r);
    });
}

size_t TGridCellStore::Count() const
{
    size_t n = 0;
    rows_.ForEach(0, INT_MAX, [&n](int, const TRowPtr &r) {
        n += size_t(r->TextCount);
        // A cell with an object and a text is one cell.
        if (r->ObjectCount)
            r->Objects.ForEach(0, INT_MAX, [&n, &r](int c, TObject *const &) {
                // Texts at columns 0, 1 and objects at 1, 2 give 2 from TextCount and 1 more for
                // column 2, so 3 cells.
                const QString *s = r->Texts.Find(c);
                if (!s || s->isEmpty())
                    ++n;
            });
    });
    return n;
}

int TGridCellStore::ColExtent() const
{
    int e = 0;
    rows_.ForEach(0, INT_MAX, [&e](int, const TRowPtr &r) {
        e = std::max(e, r->Texts.End());
        if (r->ObjectCount)
            e = std::max(e, r->Objects.End());
    });
    return e;
}

// Relies on a row being set to null when its last cell goes; End() passes over null slots at the
// end.
int TGridCellStore::RowExtent() const { return rows_.End(); }

void TGridCellStore::VisitObjects(int ACol1, int ARow1, int ACol2, int ARow2,
                                  const std::function<void(int, int, TObject *)> &Visit) const
{
    rows_.ForEach(ARow1, ARow2, [&](int r, const TRowPtr &row) {
        if (row->ObjectCount)
            row->Objects.ForEach(ACol1, ACol2, [&](int c, TObject *const &o) { Visit(c, r, o); });
    });
}
