// Column information: expanded per column on load, written back as runs of equal neighbours.
#include "RecordFixture.h"
#include "xlsAdapter/records/duzUXlsColInfo.h"

#include <vector>

namespace col_info_test {

using namespace rec;

namespace {

// Five words carry the data and the sixth is reserved and written as 0, which makes 12 bytes.
QByteArray ColInfoData(int first, int last, int width, int xf, int options)
{
    return Le16(first) + Le16(last) + Le16(width) + Le16(xf) + Le16(options) + Le16(0);
}

// With its 4 byte header each saved run takes 16 bytes, the unit in which the sizes below are
// counted.
QByteArray ColInfo(int first, int last, int width, int xf, int options)
{
    return Record(0x007D, ColInfoData(first, last, width, xf, options));
}

// The list's records as read from a file.
void Load(TColInfoList &list, const QByteArray &data)
{
    // An empty record with another id follows, so the column record is not the last thing in the
    // stream. The cast below relies on id 0x007D being loaded as a TColInfoRecord.
    Stream s(Record(0x007D, data) + Record(0x000A, {}));
    list.AddRecord(static_cast<TColInfoRecord *>(LoadRecord(s.file.get(), s.Header)));
}

// Gives the columns in the order the list holds them at the moment, which is the order of adding
// until something sorts the list.
std::vector<int> Columns(const TColInfoList &list)
{
    std::vector<int> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Items(i)->Column);
    return out;
}

// Takes the list as non-const because saving may reorder its items.
QByteArray Saved(TColInfoList &list) { return Written([&](TOle2File &f) { list.SaveToStream(&f); }); }

// Inserting and copying compare the two sheet numbers: equal numbers mean that the change happens
// on the sheet this list belongs to.
TSheetInfo Sheet(int ins, int formula)
{
    TSheetInfo s;
    s.InsSheet = ins;
    s.FormulaSheet = formula;
    return s;
}

} // namespace

TEST(ColInfo, LoadsOneItemPerColumnAndWritesOneRun)
{
    TColInfoList list;
    Load(list, ColInfoData(2, 5, 3000, 20, 0x0101));
    EXPECT_EQ(Columns(list), (std::vector<int>{2, 3, 4, 5}));
    // Item 3 is column 5, the last of the range, so the settings of the record were given to each
    // column and not just to the first.
    EXPECT_EQ(list.Items(3)->Width, 3000);
    EXPECT_EQ(list.Items(3)->XF, 20);
    EXPECT_EQ(list.Items(3)->Options, 0x0101);
    EXPECT_EQ(Saved(list), ColInfo(2, 5, 3000, 20, 0x0101));
    // Four items count as one record of 16 bytes because the size follows the joined runs.
    EXPECT_EQ(list.TotalSize(), 16);
}

TEST(ColInfo, RunsBreakAtGapsAndDifferences)
{
    // Columns 1 and 2 join after sorting. Column 4 has the same settings but starts its own run,
    // since joining it would also format the missing column 3.
    TColInfoList list;
    // Added out of order: writing sorts first.
    list.Add(new TColInfo(4, 500, 15, 0));
    list.Add(new TColInfo(1, 500, 15, 0));
    list.Add(new TColInfo(2, 500, 15, 0));
    EXPECT_EQ(Saved(list), ColInfo(1, 2, 500, 15, 0) + ColInfo(4, 4, 500, 15, 0));

    // Width, format or options differing from the run's first item start a new run.
    TColInfoList other;
    // Each of the first four items differs from the one before in one field: width, then format,
    // then options. Only columns 3 and 4 are equal, so five items give four records.
    other.Add(new TColInfo(0, 500, 15, 0));
    other.Add(new TColInfo(1, 501, 15, 0));
    other.Add(new TColInfo(2, 501, 16, 0));
    other.Add(new TColInfo(3, 501, 16, 1));
    other.Add(new TColInfo(4, 501, 16, 1));
    EXPECT_EQ(Saved(other), ColInfo(0, 0, 500, 15, 0) + ColInfo(1, 1, 501, 15, 0) + ColInfo(2, 2, 501, 16, 0)
                                + ColInfo(3, 4, 501, 16, 1));
    EXPECT_EQ(other.TotalSize(), 4 * 16);
}

TEST(ColInfo, TheSheetEdge)
{
    // A run reaching 256 keeps 256 as its last column; an item starting at 256 or later is not written.
    TColInfoList list;
    // Column 256 is written here only because it continues the run that began at 250.
    for (int c = 250; c <= 256; ++c)
        list.Add(new TColInfo(uint16_t(c), 900, 15, 0));
    EXPECT_EQ(Saved(list), ColInfo(250, 256, 900, 15, 0));

    TColInfoList beyond;
    // Column 256 has another width than 255, so it cannot join that run and would have to start
    // one of its own, which the edge forbids. The size has to leave it out as well, or it would no
    // longer match the bytes written.
    beyond.Add(new TColInfo(255, 900, 15, 0));
    beyond.Add(new TColInfo(256, 800, 15, 0));
    beyond.Add(new TColInfo(300, 800, 15, 0));
    EXPECT_EQ(Saved(beyond), ColInfo(255, 255, 900, 15, 0));
    EXPECT_EQ(beyond.TotalSize(), 16);
}

TEST(ColInfo, ARecordForEveryColumnOfTheFileStopsAtTheEdge)
{
    TColInfoList list;
    // The record claims 65536 columns, but items are made only for 0 to 256. The limit keeps one
    // broad record from filling the list with columns that are never saved.
    Load(list, ColInfoData(0, 65535, 700, 15, 0));
    EXPECT_EQ(list.Count(), 257);
    EXPECT_EQ(list.Items(256)->Column, 256);
    EXPECT_EQ(Saved(list), ColInfo(0, 256, 700, 15, 0));

    // Reversed or wholly beyond the edge: nothing.
    TColInfoList none;
    // A first column above the last makes no items and raises no error, just like a range that
    // starts at 257.
    Load(none, ColInfoData(9, 3, 700, 15, 0));
    Load(none, ColInfoData(257, 65535, 700, 15, 0));
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(Saved(none), QByteArray());
}

TEST(ColInfo, ShortRecordsAreRefused)
{
    // Five words are needed, so each length from 0 to 9 has to fail on loading, before any item is
    // made from missing fields.
    for (int n = 0; n < 10; ++n) {
        Stream s(Record(0x007D, ColInfoData(1, 2, 3, 4, 5).left(n)) + Record(0x000A, {}));
        EXPECT_EQ(MessageOf([&] { delete LoadRecord(s.file.get(), s.Header); }), "Record with ID 0x7D is invalid")
            << n;
    }
    // The reserved word is not needed.
    TColInfoList list;
    // Ten bytes are enough to load, yet saving writes the full 12 with the reserved word as 0.
    Load(list, ColInfoData(1, 2, 3, 4, 5).left(10));
    EXPECT_EQ(Saved(list), ColInfo(1, 2, 3, 4, 5));
}

TEST(ColInfo, SavingARangeWritesOnlyItsColumns)
{
    // Columns 0 to 3 are 100 wide and 4 to 9 are 200, added from the right. The range 3 to 5 cuts
    // into both runs, so each is clipped: 3 to 3 and 4 to 5, two records of 16 bytes.
    TColInfoList list;
    for (int c = 9; c >= 0; --c)
        list.Add(new TColInfo(uint16_t(c), uint16_t(c < 4 ? 100 : 200), 15, 0));
    const TXlsCellRange range{3, 0, 5, 65535};
    const QByteArray bytes = Written([&](TOle2File &f) { list.SaveRangeToStream(&f, range); });
    EXPECT_EQ(bytes, ColInfo(3, 3, 100, 15, 0) + ColInfo(4, 5, 200, 15, 0));
    EXPECT_EQ(list.TotalRangeSize(range), 32);

    // A range without items writes nothing at all, not even an empty record, and its size is 0.
    const TXlsCellRange empty{20, 0, 30, 65535};
    EXPECT_EQ(Written([&](TOle2File &f) { list.SaveRangeToStream(&f, empty); }), QByteArray());
    EXPECT_EQ(list.TotalRangeSize(empty), 0);
}

TEST(ColInfo, FindOutlineLevelsAndGuts)
{
    TColInfoList list;
    int32_t index = -1;
    // Even when nothing is found, index is set to the place where the column belongs, here 0 in an
    // empty list.
    EXPECT_FALSE(list.Find(3, index));
    EXPECT_EQ(index, 0);
    list.Add(new TColInfo(7, 1, 15, 0));
    list.Add(new TColInfo(2, 1, 15, 0));
    // Column 7 was added first but is found at 1, so the lookup works on the sorted list. Column 5
    // is then reported missing at 1, between 2 and 7.
    EXPECT_TRUE(list.Find(7, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find(5, index));
    EXPECT_EQ(index, 1);

    // The level sits in bits 8 to 10 of the options. Only its three low bits are kept, so 9
    // becomes 1, and the other bits of 0x1001 have to survive: 0x1101, then 0x1501 for level 5.
    TColInfo c(0, 1, 15, 0x1001);
    c.SetColOutlineLevel(9);
    EXPECT_EQ(c.GetColOutlineLevel(), 1);
    EXPECT_EQ(c.Options, 0x1101);
    c.SetColOutlineLevel(5);
    EXPECT_EQ(c.Options, 0x1501);

    // GUTS stores the deepest level + 1, and 0 for none.
    QByteArray gutsData(8, 0);
    TGutsRecord guts(0x0080, Buffer(gutsData), 8);
    list.CalcGuts(&guts);
    EXPECT_EQ(guts.ColLevel(), 0);
    // The deepest level counts, not the last one seen: levels 3 and 2 give 3 + 1 = 4.
    list.Items(0)->SetColOutlineLevel(3);
    list.Items(1)->SetColOutlineLevel(2);
    list.CalcGuts(&guts);
    EXPECT_EQ(guts.ColLevel(), 4);
}

TEST(ColInfo, InsertingColumnsMovesOnlyTheSheetsOwnItems)
{
    TColInfoList list;
    // Each width equals the starting column, so the saved width shows which item ended up where.
    for (int c : {1, 3, 254})
        list.Add(new TColInfo(uint16_t(c), uint16_t(c), 15, 0));
    // With different sheet numbers the insertion belongs to another sheet and must leave this list
    // as it is.
    list.ArrangeInsertCols(2, 5, Sheet(0, 1));
    EXPECT_EQ(Columns(list), (std::vector<int>{1, 3, 254}));
    // Five columns are inserted at 2: column 1 lies before them and stays, 3 becomes 8 and 254
    // becomes 259.
    list.ArrangeInsertCols(2, 5, Sheet(1, 1));
    EXPECT_EQ(Columns(list), (std::vector<int>{1, 8, 259}));
    // The pushed-out column stays in the list and is not written.
    EXPECT_EQ(Saved(list), ColInfo(1, 1, 1, 15, 0) + ColInfo(8, 8, 3, 15, 0));
}

TEST(ColInfo, CopyingColumns)
{
    TColInfoList list;
    // Column 6 already has an item 999 wide. The copy of column 2 has to replace it, as a second
    // item for column 6 would leave two widths for one column.
    list.Add(new TColInfo(1, 100, 15, 0));
    list.Add(new TColInfo(2, 200, 15, 0));
    list.Add(new TColInfo(6, 999, 15, 0));
    // Two copies of columns 1..2 at 5: 5, 6 (replaced), 7, 8.
    list.CopyCols(1, 2, 5, 2, Sheet(0, 0));
    EXPECT_EQ(Columns(list), (std::vector<int>{1, 2, 5, 6, 7, 8}));
    const std::vector<int> widths{100, 200, 100, 200, 100, 200};
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.Items(i)->Width, widths[size_t(i)]) << i;

    // Copies landing before the source keep the walk on the right item; beyond 256 none is made.
    TColInfoList left;
    left.Add(new TColInfo(10, 1, 15, 0));
    left.Add(new TColInfo(11, 2, 15, 0));
    // The new items are put in front of the source ones and shift their positions in the list.
    // Width 2 at column 1 shows that the second copy was still taken from column 11.
    left.CopyCols(10, 11, 0, 1, Sheet(0, 0));
    EXPECT_EQ(Columns(left), (std::vector<int>{0, 1, 10, 11}));
    EXPECT_EQ(left.Items(1)->Width, 2);
    // Columns 10 and 11 land on 255 and 256, the last column for which an item is made on load.
    left.CopyCols(10, 11, 255, 1, Sheet(0, 0));
    EXPECT_EQ(Columns(left), (std::vector<int>{0, 1, 10, 11, 255, 256}));

    TColInfoList copy;
    // The item for column 40 has to be gone afterwards: CopyFrom replaces the content and does not
    // add to it.
    copy.Add(new TColInfo(40, 1, 1, 1));
    copy.CopyFrom(&left);
    EXPECT_EQ(Columns(copy), Columns(left));
    // The items are separate objects, so a later change to one list does not show up in the other.
    EXPECT_NE(copy.Items(0), left.Items(0));
}

} // namespace col_info_test
