// Cell value records: RK numbers, booleans and errors, numbers, and the MULBLANK and MULRK runs
// split on load and joined on save.
#include "RecordFixture.h"
#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/records/duzUXlsBaseRecordLists.h"
#include "xlsAdapter/records/duzUXlsCellRecords.h"

#include <bit>
#include <cmath>

namespace cell_records_test {

using namespace rec;

namespace {

// Row, column and XF take bytes 0 to 5 of a cell record, so a cell's own value starts at offset 6
// wherever these tests index into the data.
QByteArray Cell6(int row, int col, int xf) { return Le16(row) + Le16(col) + Le16(xf); }

// The caller owns the returned record: tests either wrap it in a unique_ptr or hand it to a
// TCellRecordList. The size 10 is the 6 byte cell head plus the 4 byte RK value.
TRKRecord *RK(int row, int col, int xf, uint32_t rk)
{
    const QByteArray d = Cell6(row, col, xf) + Le32(rk);
    return new TRKRecord(xlr_RK, Buffer(d), 10);
}

} // namespace

// Expected forms worked out by hand from the IEEE bits (high word of the double, or value x 4 + 2,
// plus 1 for hundredths).
TEST(RK, EncodingAndDecoding)
{
    // The two low bits of an RK are flags, so a double fits only if nothing of it falls there or
    // in the low word. 524288 is 2^19 and fits as 0x41200000; 524289 would need bit 1 and is
    // stored as 524289 x 4 + 2 = 0x00200006. Whole numbers end at 536870911, the last below 2^29.
    // 12345.67 becomes 1234567 x 4 + 3 = 0x004B5A1F. 0.07 is refused: times 100 it is
    // 7.000000000000001 as a double.
    const struct
    {
        double value;
        bool encodes;
        uint32_t rk;
    } cases[] = {
        {3.0, true, 0x40080000u},       {1000001.0, true, 0x003D0906u},  {524289.0, true, 0x00200006u},
        {524288.0, true, 0x41200000u},  {536870911.0, true, 0x7FFFFFFEu}, {536870912.0, true, 0x41C00000u},
        {-536870912.0, true, 0xC1C00000u}, {0.1, true, 0x40240001u},     {-1000001.0, true, 0xFFC2F6FEu},
        {0.0, true, 0x00000000u},       {12345.67, true, 0x004B5A1Fu},   {0.07, false, 0},
        {1e10, false, 0},               {0.7 + 0.1, false, 0},           {1.0 / 3, false, 0},
    };
    for (const auto &c : cases) {
        int32_t rk = 0;
        // The encoder and the plain check have to agree on each case, since a caller may ask one
        // and then rely on the other.
        EXPECT_EQ(TryRKEncode(rk, c.value), c.encodes) << c.value;
        EXPECT_EQ(IsRKValue(c.value), c.encodes) << c.value;
        // After a refusal the content of rk is not part of the contract, so only the result is
        // checked.
        if (!c.encodes)
            continue;
        EXPECT_EQ(uint32_t(rk), c.rk) << c.value;
        std::unique_ptr<TRKRecord> r(RK(0, 0, 15, c.rk));
        // Comparing bits instead of doubles catches a difference in the last place and also tells
        // 0.0 from -0.0, which compare equal.
        EXPECT_EQ(std::bit_cast<uint64_t>(r->Value().AsDouble()), std::bit_cast<uint64_t>(c.value)) << c.value;
    }
    // The form that the encoding rule alone would give 0.7 + 0.1 reads back as 0.8.
    std::unique_ptr<TRKRecord> r(RK(0, 0, 15, 0x40540001u));
    // Without its flag, 0x40540001 is the high word of 80.0, and 80 / 100 gives 0.8. The sum 0.7 +
    // 0.1 is a neighbouring double, so storing it this way would change the cell's value.
    EXPECT_EQ(r->Value().AsDouble(), 0.8);
    EXPECT_NE(0.7 + 0.1, 0.8);
}

TEST(RK, WritingANumberWithoutAnExactFormIsRefused)
{
    // A record made from row, column and format starts with the value 0, as its last four bytes
    // show.
    std::unique_ptr<TRKRecord> r(TRKRecord::CreateFromData(2, 3, 21));
    EXPECT_EQ(DataOf(*r), Cell6(2, 3, 21) + Le32(0));
    // An integer variant is accepted as well as a double and ends up in the same whole number
    // form.
    r->SetValue(Variant(1000001));
    EXPECT_EQ(GetLongWord(r->Data, 6), 0x003D0906u);
    EXPECT_EQ(MessageOf([&] { r->SetValue(Variant(0.07)); }),
              Format(QStringLiteral("Invalid cell value: \"%s\""), {FloatToStr(0.07)}));
    EXPECT_EQ(r->Value().AsDouble(), 1000001.0) << "the old value stays";
}

TEST(BoolErr, ValuesAndErrorTexts)
{
    // Byte 6 holds the value and byte 7 tells whether it is an error code. With the flag clear, a
    // nonzero value such as 2 reads as true; with it set, the unlisted code 0x05 reads as #NULL!.
    const struct
    {
        int value, isError;
        Variant expected;
    } cases[] = {
        {1, 0, Variant(true)},      {0, 0, Variant(false)},         {2, 0, Variant(true)},
        {0x00, 1, Variant("#NULL!")}, {0x07, 1, Variant("#DIV/0!")}, {0x0F, 1, Variant("#VALUE!")},
        {0x17, 1, Variant("#REF!")}, {0x1D, 1, Variant("#NAME?")},  {0x24, 1, Variant("#NUM!")},
        {0x2A, 1, Variant("#N/A")},  {0x05, 1, Variant("#NULL!")},
    };
    for (const auto &c : cases) {
        auto r = Make<TBoolErrRecord>(xlr_BOOLERR, Cell6(0, 0, 15) + B({c.value, c.isError}));
        const Variant v = r->Value();
        // The type is compared on its own so that a boolean coming back as the number 1 fails even
        // if the two variants compare equal.
        EXPECT_EQ(VarType(v), VarType(c.expected)) << c.value;
        EXPECT_EQ(v, c.expected) << c.value;
    }
    std::unique_ptr<TBoolErrRecord> r(TBoolErrRecord::CreateFromData(1, 1, 15));
    // Writing an error text sets both bytes, and writing a boolean afterwards has to clear the
    // error flag again, or true would read back as an error.
    r->SetValue(Variant("#DIV/0!"));
    EXPECT_EQ(DataOf(*r).right(2), B({0x07, 1}));
    r->SetValue(Variant(true));
    EXPECT_EQ(DataOf(*r).right(2), B({1, 0}));
    // The error text is recognised in an ANSI string variant too, not just in a Unicode one.
    r->SetValue(Variant::FromAnsiString("#N/A"));
    EXPECT_EQ(DataOf(*r).right(2), B({0x2A, 1}));
    // Error texts match by exact case. Text that is no known error is reported as a bad error
    // code, while Null and numbers are reported as a bad cell value.
    EXPECT_EQ(MessageOf([&] { r->SetValue(Variant("#n/a")); }), QStringLiteral("Invalid cell error code: \"#n/a\""));
    EXPECT_EQ(MessageOf([&] { r->SetValue(Null()); }), QStringLiteral("Invalid cell value: \"\""));
    EXPECT_EQ(MessageOf([&] { r->SetValue(Variant(12)); }), QStringLiteral("Invalid cell value: \"12\""));
    EXPECT_EQ(DataOf(*r).right(2), B({0x2A, 1})) << "a refused value leaves the record";
}

TEST(Number, DoubleAtOffsetSix)
{
    std::unique_ptr<TNumberRecord> r(TNumberRecord::CreateFromData(4, 5, 16));
    r->SetValue(Variant(0.07));
    // These are the eight bytes of the double 0x3FB1EB851EB851EC, lowest byte first. A NUMBER
    // record can therefore hold the 0.07 that an RK refuses.
    EXPECT_EQ(DataOf(*r).mid(6), QByteArray::fromHex("ec51b81e85ebb13f"));
    EXPECT_EQ(r->Value().AsDouble(), 0.07);
    // Text holding a number is converted, so the record stores the double 2.5.
    r->SetValue(Variant("2.5"));
    EXPECT_EQ(r->Value().AsDouble(), 2.5);
    std::unique_ptr<TBlankRecord> b(TBlankRecord::CreateFromData(4, 6, 17));
    EXPECT_TRUE(VarIsEmpty(b->Value()));
    // Setting a value on a blank cell is ignored without an error: the record keeps its six bytes
    // and still has no room for a value.
    b->SetValue(Variant(3));
    EXPECT_EQ(DataOf(*b), Cell6(4, 6, 17));
}

// Every class refuses data too short for its fields, on creation.
TEST(CellRecords, ShortRecordsAreRefused)
{
    // The least size is the 6 byte head plus the value: 2 bytes for BOOLERR, 8 for NUMBER, 4 for
    // RK. For the MUL records, 6 covers row, first column and last column with no entry between
    // them.
    const struct
    {
        int id, size;
        std::function<void(const QByteArray &)> make;
    } cases[] = {
        {xlr_BLANK, 6, [](const QByteArray &d) { Make<TBlankRecord>(xlr_BLANK, d); }},
        {xlr_BOOLERR, 8, [](const QByteArray &d) { Make<TBoolErrRecord>(xlr_BOOLERR, d); }},
        {xlr_NUMBER, 14, [](const QByteArray &d) { Make<TNumberRecord>(xlr_NUMBER, d); }},
        {xlr_RK, 10, [](const QByteArray &d) { Make<TRKRecord>(xlr_RK, d); }},
        {xlr_MULBLANK, 6, [](const QByteArray &d) { Make<TMulBlankRecord>(xlr_MULBLANK, d); }},
        {xlr_MULRK, 6, [](const QByteArray &d) { Make<TMulRKRecord>(xlr_MULRK, d); }},
    };
    for (const auto &c : cases) {
        for (int n = 0; n < c.size; ++n)
            EXPECT_EQ(MessageOf([&] { c.make(QByteArray(n, 0)); }),
                      Format(QStringLiteral("Record with ID 0x%x is invalid"), {c.id}))
                << c.id << " " << n;
        // Exactly the least size is accepted, which shows that the loop above stopped at the true
        // limit. MessageOf gives an empty string when nothing is thrown.
        EXPECT_EQ(MessageOf([&] { c.make(QByteArray(c.size, 0)); }), QString()) << c.id;
    }
}

TEST(MulRecords, SplitIntoOneCellPerEntryWhateverTheLastColumnSays)
{
    // Three entries; the last-column field claims column 200.
    auto mul = Make<TMulRKRecord>(xlr_MULRK, Le16(7) + Le16(10) + Le16(15) + Le32(0x40080000u) + Le16(16)
                                                   + Le32(0x003D0906u) + Le16(17) + Le32(0x40240001u) + Le16(200));
    std::vector<std::unique_ptr<TCellRecord>> cells;
    // Each call returns a new record that the caller owns and moves on to the next entry, so Eof
    // has to be asked before each call.
    while (!mul->Eof())
        cells.emplace_back(mul->ExtractOneRecord());
    // The loop below indexes three cells, so a wrong count has to stop the test here.
    ASSERT_EQ(cells.size(), 3u);
    const double values[] = {3.0, 1000001.0, 0.1};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(dynamic_cast<TRKRecord *>(cells[i].get()), nullptr);
        EXPECT_EQ(cells[i]->Row(), 7);
        EXPECT_EQ(cells[i]->Column(), 10 + i);
        EXPECT_EQ(cells[i]->XF(), 15 + i);
        EXPECT_EQ(cells[i]->Value().AsDouble(), values[i]);
        // An extracted cell is an ordinary 10 byte RK record, without the layout of the run it
        // came from.
        EXPECT_EQ(cells[i]->DataSize, 10);
    }
    // Reading past the last entry throws and returns no record. The delete frees the record in
    // case one does come back.
    EXPECT_EQ(MessageOf([&] { delete mul->ExtractOneRecord(); }), QStringLiteral("Error reading record"));

    // MULBLANK entries are just an XF word each: 10 bytes less the 6 fixed ones leave two entries,
    // at columns 3 and 4.
    auto blanks = Make<TMulBlankRecord>(xlr_MULBLANK, Le16(2) + Le16(3) + Le16(21) + Le16(22) + Le16(4));
    int n = 0;
    while (!blanks->Eof()) {
        std::unique_ptr<TCellRecord> b(blanks->ExtractOneRecord());
        ASSERT_NE(dynamic_cast<TBlankRecord *>(b.get()), nullptr);
        EXPECT_EQ(DataOf(*b), Cell6(2, 3 + n, 21 + n));
        ++n;
    }
    EXPECT_EQ(n, 2);
    // Odd data sizes hold only the whole entries.
    auto odd = Make<TMulRKRecord>(xlr_MULRK, Le16(0) + Le16(0) + QByteArray(6, 0) + QByteArray(5, 0));
    // The data has 15 bytes. Taking off the 6 fixed ones leaves 9, which is one entry of 6 bytes
    // and a rest that must not be read as a second one.
    n = 0;
    while (!odd->Eof()) {
        delete odd->ExtractOneRecord();
        ++n;
    }
    EXPECT_EQ(n, 1);
}

TEST(MulRecords, NeighbouringRKAndBlankCellsAreJoinedOnSave)
{
    TCellRecordList row;
    // Columns 1 to 3 touch and form one run. The gap at column 4 leaves column 5 alone, and a
    // single cell stays a plain RK record.
    row.Add(RK(1, 1, 15, 0x40080000u));
    row.Add(RK(1, 2, 16, 0x00200006u));
    row.Add(RK(1, 3, 17, 0x41200000u));
    row.Add(RK(1, 5, 18, 0x40240001u));
    const QByteArray mulrk = Record(xlr_MULRK, Le16(1) + Le16(1) + Le16(15) + Le32(0x40080000u) + Le16(16)
                                                   + Le32(0x00200006u) + Le16(17) + Le32(0x41200000u) + Le16(3));
    const QByteArray single = Record(xlr_RK, Cell6(1, 5, 18) + Le32(0x40240001u));
    EXPECT_EQ(Written([&](TOle2File &f) { row.SaveToStream(&f); }), mulrk + single);
    // The size is asked for apart from the writing and has to count the same joins: 28 bytes for
    // the run and 14 for the single cell, not 4 x 14.
    EXPECT_EQ(row.GetTotalSize(), mulrk.size() + single.size());

    const QByteArray upTo2 = Record(xlr_MULRK, Le16(1) + Le16(1) + Le16(15) + Le32(0x40080000u) + Le16(16)
                                                   + Le32(0x00200006u) + Le16(2));
    // The fields run left, top, right, bottom. Cutting at column 2 splits the run, so the
    // shortened MULRK has to carry 2 as its last column and leave out the third entry.
    const TXlsCellRange right2{0, 0, 2, 65535};
    EXPECT_EQ(Written([&](TOle2File &f) { row.SaveRangeToStream(&f, right2); }), upTo2);
    EXPECT_EQ(row.TotalRangeSize(right2, false), upTo2.size());

    TCellRecordList blanks;
    for (int c = 3; c <= 5; ++c)
        blanks.Add(TBlankRecord::CreateFromData(0, uint16_t(c), uint16_t(20 + c)));
    const QByteArray mulblank = Record(xlr_MULBLANK, Cell6(0, 3, 23) + Le16(24) + Le16(25) + Le16(5));
    EXPECT_EQ(Written([&](TOle2File &f) { blanks.SaveToStream(&f); }), mulblank);
    // The 4 byte record header, row, first column, three XF words and last column make 16 bytes,
    // against 30 for three separate BLANK records.
    EXPECT_EQ(blanks.GetTotalSize(), 6 + 2 * 3 + 4);
    EXPECT_EQ(Written([&](TOle2File &f) { blanks.SaveRangeToStream(&f, {0, 0, 4, 10}); }),
              Record(xlr_MULBLANK, Cell6(0, 3, 23) + Le16(24) + Le16(4)));
}

TEST(MulRecords, OtherCellsBreakARun)
{
    // A run needs the same kind of cell and adjoining columns. The NUMBER at column 3 ends the RK
    // run, the lone RK at 4 is not joined to its blank neighbour, and the blanks at 5 and 7 stay
    // apart because column 6 is missing.
    TCellRecordList row;
    row.Add(TBlankRecord::CreateFromData(0, 0, 15));
    row.Add(RK(0, 1, 15, 0x40080000u));
    row.Add(RK(0, 2, 15, 0x40080000u));
    row.Add(TNumberRecord::CreateFromData(0, 3, 15));
    row.Add(RK(0, 4, 15, 0x40080000u));
    row.Add(TBlankRecord::CreateFromData(0, 5, 15));
    row.Add(TBlankRecord::CreateFromData(0, 7, 15));
    const QByteArray out = Written([&](TOle2File &f) { row.SaveToStream(&f); });
    // BLANK, MULRK of two, NUMBER, RK, BLANK, BLANK
    EXPECT_EQ(out.size(), 10 + 22 + 18 + 14 + 10 + 10);
    EXPECT_EQ(row.GetTotalSize(), out.size());
    // The leading BLANK takes 4 + 6 = 10 bytes, so the id of the second record is read at offset
    // 10.
    EXPECT_EQ(GetWord(reinterpret_cast<const uint8_t *>(out.constData()), 10), xlr_MULRK);
}

} // namespace cell_records_test
