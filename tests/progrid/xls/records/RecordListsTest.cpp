// Record lists keep their running size, find cells by column and index ROW records by row.
#include "RecordFixture.h"
#include "xlsAdapter/records/duzUXlsBaseRecordLists.h"
#include "xlsAdapter/records/duzUXlsCellRecords.h"
#include "xlsAdapter/workbook/duzUXlsSheet.h"

#include <functional>
#include <vector>

namespace record_lists_test {

using namespace rec;

namespace {

// Insert and delete calls move a record when both sheet numbers agree, so equal numbers are needed
// for the tests below to see any change.
TSheetInfo SameSheet()
{
    TSheetInfo s;
    s.InsSheet = s.FormulaSheet = 0;
    return s;
}

// Row, column and format 15 take 6 bytes, so the record has a total size of 10 plus the extra zero
// bytes. The list it is added to takes ownership.
TCellRecord *Cell(int row, int col, int extra = 0)
{
    QByteArray d = Le16(row) + Le16(col) + Le16(15) + QByteArray(extra, 0);
    return new TCellRecord(0x0203, Buffer(d), int32_t(d.size()));
}

// Rows 0 .. n-1, each with its row number as height so that copies can be told apart.
void FillRows(TRowRecordList &list, int n)
{
    for (int r = 0; r < n; ++r) {
        TRowRecord *row = TRowRecord::CreateStandard(uint16_t(r));
        row->SetHeight(100 + r);
        list.AddRecord(row);
    }
}

// Row field and height of each item (-1 for nil).
std::vector<std::pair<int, int>> Rows(const TRowRecordList &list)
{
    std::vector<std::pair<int, int>> out;
    // HasRow is asked first because Items throws on an empty slot.
    for (int i = 0; i < list.Count(); ++i)
        out.emplace_back(list.HasRow(i) ? list.Items(i)->Row() : -1, list.HasRow(i) ? list.Items(i)->Height() : -1);
    return out;
}

} // namespace

TEST(RecordList, RunningSizeFollowsInsertionDeletionAndReplacement)
{
    TSheetRecordList list;
    list.Add(Make(0x1234, QByteArray(10, 1)).release());
    list.Add(nullptr);
    // 4 header bytes + 10 data bytes; the nil slot adds nothing to the size and nothing to the
    // saved stream.
    EXPECT_EQ(list.GetTotalSize(), 14);
    EXPECT_EQ(Written([&](TOle2File &f) { list.SaveToStream(&f); }), Record(0x1234, QByteArray(10, 1)));
    list.Insert(1, Make(0x1, B({1, 2})).release());
    EXPECT_EQ(list.GetTotalSize(), 20);
    // Replacing takes off the old record's 6 bytes and adds the new one's 5: 20 - 6 + 5 = 19.
    list.SetItems(1, Make(0x1, B({1})).release());
    EXPECT_EQ(list.GetTotalSize(), 19);
    list.Delete(0);
    EXPECT_EQ(list.GetTotalSize(), 5);
    // AdaptSize corrects the running total without touching a record. No record has grown here, so
    // the 3 bytes are taken off again below, or the later totals would be wrong.
    list.AdaptSize(3);
    EXPECT_EQ(list.GetTotalSize(), 8);
    list.AdaptSize(-3);
    // Extracting a nil slot hands back nil and leaves the size alone.
    list.Add(nullptr);
    EXPECT_EQ(list.Extract(nullptr), nullptr);
    EXPECT_EQ(list.GetTotalSize(), 5);
    list.Clear();
    EXPECT_EQ(list.GetTotalSize(), 0);

    TBaseRecordList two;
    two.Add(Make(0x1234, QByteArray(10, 1)).release());
    two.Add(nullptr);
    EXPECT_EQ(two.GetTotalSize(), 14);
    // Only the nil slot remains, so the size returns to 0 and the save below writes nothing.
    two.Delete(0);
    EXPECT_EQ(two.GetTotalSize(), 0);
    EXPECT_EQ(Written([&](TOle2File &f) { two.SaveToStream(&f); }), QByteArray());
}

TEST(RecordList, CopyFromAppendsCopiesAndKeepsNilItems)
{
    TBaseRecordList a, b;
    a.Add(Make<TRowRecord>(0x0208, QByteArray(16, 0)).release());
    a.Add(nullptr);
    b.CopyFrom(&a);
    // A null source is accepted and adds nothing: the count stays 2.
    b.CopyFrom(nullptr);
    ASSERT_EQ(b.Count(), 2);
    EXPECT_NE(b.Items(0), a.Items(0));
    // The copy keeps the class of its source, so its size is that of a whole ROW record, 4 + 16 =
    // 20.
    EXPECT_NE(dynamic_cast<TRowRecord *>(b.Items(0)), nullptr);
    EXPECT_EQ(b.Items(1), nullptr);
    EXPECT_EQ(b.GetTotalSize(), 20);
}

TEST(RowColList, FindSortsFirstAndReturnsTheFirstMatchOrTheInsertionPoint)
{
    TCellRecordList cells;
    cells.Add(Cell(0, 9));
    cells.Add(Cell(0, 2));
    cells.Add(Cell(0, 5));
    int32_t index = -1;
    // Find sorts the columns 9, 2, 5 into 2, 5, 9 before it searches. Column 7 is missing, and
    // index 2 is the place before 9 where it belongs.
    EXPECT_FALSE(cells.Find(7, index));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(cells.Sorted);
    EXPECT_TRUE(cells.Find(5, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(cells.Find(0, index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(cells.Find(10, index));
    // Behind the last column the insertion point equals the count, so the index must not be used
    // to read an item when Find returns false.
    EXPECT_EQ(index, 3);
    // Adding at the end can break the order, so it clears Sorted and the next Find sorts again,
    // giving 1, 2, 5, 9.
    cells.Add(Cell(0, 1));
    EXPECT_FALSE(cells.Sorted);
    EXPECT_TRUE(cells.Find(1, index));
    EXPECT_EQ(index, 0);
    // Insert keeps the Sorted flag, so the caller must choose an index that fits the order. Here
    // it does: 1, 2, 2, 5, 9.
    cells.Insert(2, Cell(0, 2));
    EXPECT_TRUE(cells.Sorted);
    EXPECT_TRUE(cells.Find(2, index));
    EXPECT_EQ(index, 1) << "the first of two records of the column";
}

TEST(RowColList, RangeSaveAndSizeTakeOnlyRecordsInside)
{
    TBaseRowColRecordList list;
    list.Add(Cell(1, 1));
    list.Add(Cell(1, 4, 2));
    list.Add(Cell(5, 2));
    list.Add(nullptr);
    // The order is left, top, right, bottom. Column 4 lies right of 3 and row 5 below 4, so just
    // the first cell counts.
    const TXlsCellRange range{0, 0, 3, 4};
    EXPECT_EQ(list.TotalRangeSize(range, false), 10);
    // The wide range takes in the three cells, 10 + 12 + 10 = 32, and passes over the nil slot.
    EXPECT_EQ(list.TotalRangeSize({0, 0, 255, 65535}, false), 32);
    EXPECT_EQ(Written([&](TOle2File &f) { list.SaveRangeToStream(&f, range); }),
              Record(0x0203, Le16(1) + Le16(1) + Le16(15)));
    // Both offsets apply to each record, whatever its place: (5, 2) becomes (7, 3), and the first
    // cell goes from row 1 to row 3.
    list.ArrangeCopyRowsAndCols(2, 1);
    EXPECT_EQ(list.Items(2)->Row(), 7);
    EXPECT_EQ(list.Items(2)->Column(), 3);
    list.ArrangeInsertRowsAndCols(4, 10, 0, 0, SameSheet());
    // Row 3 is above the insertion row 4 and stays, while row 7 moves by 10 to 17.
    EXPECT_EQ(list.Items(0)->Row(), 3);
    EXPECT_EQ(list.Items(2)->Row(), 17);
}

TEST(CellList, CellsThatDoNotJoinAreWrittenOneByOne)
{
    TCellRecordList row;
    row.Add(Cell(3, 1));
    row.Add(Cell(3, 2, 8));
    row.Add(Cell(3, 7));
    // The middle cell has 8 extra bytes: 4 + 6 + 8 = 18.
    EXPECT_EQ(row.GetTotalSize(), 10 + 18 + 10);
    // Columns 2 to 7 leave out the first cell: 18 + 10 = 28.
    EXPECT_EQ(row.TotalRangeSize({2, 0, 7, 65535}, false), 28);
    EXPECT_EQ(row.TotalRangeSize({0, 4, 255, 65535}, false), 0) << "the row lies outside";
    EXPECT_EQ(Written([&](TOle2File &f) { row.SaveRangeToStream(&f, {0, 0, 2, 10}); }),
              Record(0x0203, Le16(3) + Le16(1) + Le16(15)) + Record(0x0203, Le16(3) + Le16(2) + Le16(15) + QByteArray(8, 0)));
    EXPECT_EQ(Written([&](TOle2File &f) { row.SaveToStream(&f); }).size(), 38);
    // An empty list has no cell to take a row from, and its size is 0.
    EXPECT_EQ(TCellRecordList().GetTotalSize(), 0);
}

// The size a row keeps while cells are appended one by one is the size its save writes, through
// runs that start, grow, end and start again.
TEST(CellList, AppendedCellsKeepTheRowsSizeRight)
{
    TCellRecordList row;
    const TXlsCellRange whole{0, 0, 255, 65535};
    // The cells are built on demand by these helpers, on row 4 with format 15, so that each one is
    // created just before the list takes it over.
    const auto rk = [](int col) {
        TRKRecord *r = TRKRecord::CreateFromData(4, uint16_t(col), 15);
        r->SetRK(6);  // the integer 1
        return r;
    };
    const auto blank = [](int col) { return TBlankRecord::CreateFromData(4, uint16_t(col), 15); };
    const auto number = [](int col) { return TNumberRecord::CreateFromData(4, uint16_t(col), 15); };
    // The columns form RK cells at 0-2, blanks at 3-4, a gap at 5, a lone RK at 6, a number at 7,
    // RK at 8-9, a blank at 10 and RK at 11-12. A run is thus ended by another kind of cell as
    // well as by a missing column.
    const std::vector<std::function<TCellRecord *()>> cells = {
        [&] { return rk(0); },    [&] { return rk(1); },     [&] { return rk(2); },  [&] { return blank(3); },
        [&] { return blank(4); }, [&] { return rk(6); },     [&] { return number(7); }, [&] { return rk(8); },
        [&] { return rk(9); },    [&] { return blank(10); }, [&] { return rk(11); }, [&] { return rk(12); }};
    for (size_t i = 0; i < cells.size(); ++i) {
        TCellRecord *c = cells[i]();
        int32_t index = -1;
        // Find also supplies the insertion index. Columns come in ascending order, so each cell
        // goes to the end of the row.
        ASSERT_FALSE(row.Find(c->Column(), index));  // as a cell setter finds its place
        row.InsertCell(index, c);
        // The bytes really written serve as the measure of the computed size. Comparing after each
        // cell shows at which step the two part.
        EXPECT_EQ(row.TotalRangeSize(whole, false),
                  Written([&](TOle2File &f) { row.SaveToStream(&f); }).size()) << "after cell " << i;
    }
}

TEST(RowList, RecordsAreIndexedByTheirRow)
{
    TRowRecordList rows;
    EXPECT_EQ(rows.AddRecord(TRowRecord::CreateStandard(5)), 5);
    // Row 5 has already stretched the list to 6 slots, so row 2 fills an empty one and the count
    // does not change.
    EXPECT_EQ(rows.AddRecord(TRowRecord::CreateStandard(2)), 2);
    ASSERT_EQ(rows.Count(), 6);
    for (int i : {0, 1, 3, 4})
        EXPECT_FALSE(rows.HasRow(i)) << i;
    EXPECT_TRUE(rows.HasRow(2));
    // An index past the end or below 0 counts as having no row and does not throw.
    EXPECT_FALSE(rows.HasRow(6));
    EXPECT_FALSE(rows.HasRow(-1));
    EXPECT_EQ(rows.GetTotalSize(), 40);
    EXPECT_EQ(MessageOf([&] { rows.AddRecord(TRowRecord::CreateStandard(5)); }), QStringLiteral("Duplicated ROW record"));
    // The refused duplicate must not be counted: still two records of 4 + 16 bytes.
    EXPECT_EQ(rows.GetTotalSize(), 40);
    EXPECT_EQ(MessageOf([&] { rows.Items(3); }), QStringLiteral("Missing ROW Record for row 3"));
    // A row past the end gives the same message as an empty slot inside the list.
    EXPECT_EQ(MessageOf([&] { rows.Items(40); }), QStringLiteral("Missing ROW Record for row 40"));
    // The range covers rows 2 and 3. Sizing needs a record for each row in it, so the empty row 3
    // makes it throw.
    EXPECT_EQ(MessageOf([&] { rows.TotalRangeSize({0, 2, 0, 3}, false); }), QStringLiteral("Missing ROW Record for row 3"));
    EXPECT_EQ(rows.TotalRangeSize({0, 2, 0, 2}, false), 20);
}

TEST(RowList, HeightsAndAutomaticHeight)
{
    TRowRecordList rows;
    // A row without a record reads as height 0 with automatic height on.
    EXPECT_EQ(rows.RowHeight(4), 0);
    EXPECT_TRUE(rows.IsAutoRowHeight(4));
    rows.AutoRowHeight(4, false);
    EXPECT_FALSE(rows.HasRow(4)) << "no record is made for the automatic flag";
    // Setting a height creates the missing record and switches automatic height off.
    rows.SetRowHeight(4, 500);
    EXPECT_EQ(rows.RowHeight(4), 500);
    EXPECT_FALSE(rows.IsAutoRowHeight(4));
    rows.AutoRowHeight(4, true);
    EXPECT_TRUE(rows.IsAutoRowHeight(4));
    rows.AddRow(4);
    EXPECT_EQ(rows.RowHeight(4), 500) << "AddRow keeps an existing record";
}

TEST(RowList, DeleteRowsRenumbersTheRowsBelow)
{
    TRowRecordList rows;
    FillRows(rows, 10);
    // Rows 2 to 4 go, with heights 102 to 104. The row of height 105 moves from slot 5 to slot 2,
    // and its own row field has to change with it.
    rows.DeleteRows(2, 3, SameSheet());
    const std::vector<std::pair<int, int>> expected = {{0, 100}, {1, 101}, {2, 105}, {3, 106},
                                                       {4, 107}, {5, 108}, {6, 109}};
    EXPECT_EQ(Rows(rows), expected);
    EXPECT_EQ(rows.GetTotalSize(), 7 * 20);
    // The count of 10 reaches past the end; of the 7 rows left just 5 and 6 are removed.
    rows.DeleteRows(5, 10, SameSheet());
    EXPECT_EQ(rows.Count(), 5);
}

TEST(RowList, InsertAndCopyRowsTakesTheSourcesFromTheirMovedPlaces)
{
    TRowRecordList rows;
    FillRows(rows, 10);
    // Rows 4-5 are copied once to row 2. Making room for two rows first pushes the sources down to
    // 6 and 7, so copying from the old places would give heights 102 and 103 instead of 104 and
    // 105.
    rows.InsertAndCopyRows(4, 5, 2, 1, SameSheet());
    std::vector<std::pair<int, int>> expected = {{0, 100}, {1, 101}, {2, 104}, {3, 105}};
    // The former rows 2 to 9 end up two rows lower with their own heights.
    for (int r = 2; r < 10; ++r)
        expected.emplace_back(r + 2, 100 + r);
    EXPECT_EQ(Rows(rows), expected);

    // Copies below the source, twice, over a gap and past the end of the list.
    TRowRecordList more;
    more.AddRecord(TRowRecord::CreateStandard(0));
    TRowRecord *one = TRowRecord::CreateStandard(1);
    one->SetHeight(7);
    more.AddRecord(one);
    // Two copies of rows 0-1 fill rows 4 to 7. The sources lie above the target and do not move,
    // and slots 2 and 3 stay nil.
    more.InsertAndCopyRows(0, 1, 4, 2, SameSheet());
    const std::vector<std::pair<int, int>> twice = {{0, 255}, {1, 7}, {-1, -1}, {-1, -1},
                                                    {4, 255}, {5, 7}, {6, 255}, {7, 7}};
    EXPECT_EQ(Rows(more), twice);
}

TEST(RowRecord, FieldsOptionsAndFormat)
{
    std::unique_ptr<TRowRecord> row(TRowRecord::CreateStandard(7));
    EXPECT_FALSE(row->IsModified());
    EXPECT_EQ(row->XF(), 15);
    EXPECT_EQ(row->Height(), 255);
    EXPECT_EQ(DataOf(*row), Le16(7) + Le16(0) + Le16(0) + Le16(255) + Le16(0) + Le16(0) + Le16(0x100) + Le16(15));
    // Hiding sets a bit in the options word, which is enough for a standard row to count as
    // modified.
    row->Hide(true);
    EXPECT_TRUE(row->IsHidden());
    EXPECT_TRUE(row->IsModified());
    row->Hide(false);
    row->SetRowOutlineLevel(9);
    // The outline level has three bits, so 9 is cut to 9 & 7 = 1 and joins the standard 0x100; the
    // hidden bit is gone again.
    EXPECT_EQ(row->Options(), 0x101);
    row->SetXF(20);
    EXPECT_TRUE(row->IsFormatted());
    EXPECT_EQ(row->XF(), 20);
    // Setting a format also switches on bit 0x80, which marks the row as formatted: 0x101 + 0x80 =
    // 0x181.
    EXPECT_EQ(row->Options(), 0x181);

    // Read from a file: word 8 is cleared, the format's high flag bits are masked off.
    auto read = Make<TRowRecord>(0x0208, Le16(3) + Le16(1) + Le16(9) + Le16(300) + Le16(0xABCD) + Le16(0)
                                             + Le16(0x1C0) + Le16(0x3016));
    EXPECT_EQ(GetWord(read->Data, 8), 0);
    // The format keeps its low 12 bits: 0x3016 & 0xFFF = 0x16.
    EXPECT_EQ(read->XF(), 0x16);
    // The options 0x1C0 include bit 0x40, which turns automatic height off.
    EXPECT_FALSE(read->IsAutoHeight());
    const QByteArray narrowed = Written([&](TOle2File &f) { read->SaveRangeToStream(&f, 2, 4); });
    // The column fields follow the 4 header bytes and the row word. The last column is stored one
    // past the end, so the range 2 to 4 is written as 2 and 5.
    EXPECT_EQ(narrowed.mid(4 + 2, 4), Le16(2) + Le16(5));
    // The narrowed columns go to the stream alone; the record in memory keeps 1 and 9.
    EXPECT_EQ(read->MinCol(), 1);
    EXPECT_EQ(read->MaxCol(), 9);
}

} // namespace record_lists_test
