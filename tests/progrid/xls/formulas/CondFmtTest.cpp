// Conditional formats: a CONDFMT with its CF records read from the stream, written in records of
// 513 ranges each followed by every CF, and its ranges and formula references following rows and
// columns as they are inserted, deleted and copied.
#include "FormulaRecordFixture.h"
#include "xlsAdapter/formulas/duzUXlsCondFmt.h"
#include "xlsAdapter/records/duzUXlsOtherRecords.h"

#include <memory>
#include <vector>

using namespace frm;

namespace {

QByteArray RangeBytes(int r1, int r2, int c1, int c2) { return Le16(r1) + Le16(r2) + Le16(c1) + Le16(c2); }

// A CONDFMT over the ranges (each {r1, r2, c1, c2}) with the bounding range given.
QByteArray CondFmt(int cfCount, const std::vector<TExcelRange> &ranges, TExcelRange all, int flags = 1)
{
    QByteArray d = Le16(cfCount) + Le16(flags) + RangeBytes(all.R1, all.R2, all.C1, all.C2) + Le16(int(ranges.size()));
    for (const TExcelRange &r : ranges)
        d += RangeBytes(r.R1, r.R2, r.C1, r.C2);
    return Record(0x01B0, d);
}

// A CF record: type, operator, the two formula sizes, flags and a format block, then the formulas.
QByteArray CF(const QByteArray &f1, const QByteArray &f2 = {}, int type = 1, int op = 3)
{
    return Record(0x01B1, B({type, op}) + Le16(int(f1.size())) + Le16(int(f2.size())) + Le32(0x003FFFFF) + Le16(0)
                              + QByteArray(6, '\x07') + f1 + f2);
}

TSheetInfo Sheet0()
{
    TSheetInfo s;
    s.InsSheet = s.FormulaSheet = 0;
    return s;
}

// Loads the CONDFMT that starts Bytes; the CF records follow it.
void Load(TCondFmt &c, const QByteArray &Bytes)
{
    Stream s(Bytes + Record(0x000A, {}));
    TBaseRecord *r = LoadRecord(s.file.get(), s.Header);
    c.LoadFromStream(s.file.get(), s.Header, static_cast<TRangeRecord *>(r));
}

QByteArray Saved(TCondFmt &c)
{
    return Written([&](TOle2File &f) { c.SaveToStream(&f); });
}

QByteArray SavedRange(TCondFmt &c, const TXlsCellRange &r)
{
    return Written([&](TOle2File &f) { c.SaveRangeToStream(&f, r); });
}

std::vector<TExcelRange> Ranges(const TCondFmt &c)
{
    std::vector<TExcelRange> out;
    for (int i = 0; i < c.RangeCount(); ++i)
        out.push_back(c.Range(i));
    return out;
}

// The first formula of the CF record i.
QByteArray Formula1(const TCondFmt &c, int i)
{
    const TCFRecord *r = c.CFs()->Items(i);
    return QByteArray(reinterpret_cast<const char *>(r->Data) + r->DataSize - r->Cce1 - r->Cce2, r->Cce1);
}
QByteArray Formula2(const TCondFmt &c, int i)
{
    const TCFRecord *r = c.CFs()->Items(i);
    return QByteArray(reinterpret_cast<const char *>(r->Data) + r->DataSize - r->Cce2, r->Cce2);
}

TXlsCellRange Cells(int top, int bottom, int left, int right) { return TXlsCellRange{left, top, right, bottom}; }

} // namespace

TEST(CondFmt, LoadsItsCFRecordsAndWritesThemBackAsRead)
{
    // The ranges go on in a CONTINUE record; the formulas end each CF body.
    const QByteArray cfs = CF(Ref(4, 2) + B({0x1E}) + Le16(7) + B({0x0C})) + CF(Area(1, 2, 0, 1), B({0x1E}) + Le16(9));
    QByteArray head = Le16(2) + Le16(3) + RangeBytes(1, 20, 0, 5) + Le16(2) + RangeBytes(1, 4, 0, 1);
    const QByteArray in = Record(0x01B0, head) + Record(0x003C, RangeBytes(10, 20, 3, 5)) + cfs;
    TCondFmt c;
    Load(c, in + Record(0x0203, QByteArray(14, 0)));
    EXPECT_EQ(c.Flag, 3);
    EXPECT_EQ(c.AllRange, (TExcelRange{1, 20, 0, 5}));
    EXPECT_EQ(Ranges(c), (std::vector<TExcelRange>{{1, 4, 0, 1}, {10, 20, 3, 5}}));
    ASSERT_EQ(c.CFs()->Count(), 2);
    EXPECT_EQ(c.CFs()->Items(0)->CfType, 1);
    EXPECT_EQ(c.CFs()->Items(0)->Op, 3);
    EXPECT_EQ(c.CFs()->Items(1)->Cce1, 9);
    EXPECT_EQ(c.CFs()->Items(1)->Cce2, 3);
    EXPECT_EQ(Formula2(c, 1), B({0x1E}) + Le16(9));

    // Written back as one record; a copy writes the same.
    const QByteArray out = CondFmt(2, {{1, 4, 0, 1}, {10, 20, 3, 5}}, {1, 20, 0, 5}, 3) + cfs;
    EXPECT_EQ(Saved(c), out);
    EXPECT_EQ(c.TotalSize(), out.size());
    std::unique_ptr<TRangeEntry> copy(TRangeEntry::CopyTo(&c));
    ASSERT_NE(dynamic_cast<TCondFmt *>(copy.get()), nullptr);
    EXPECT_EQ(Written([&](TOle2File &f) { copy->SaveToStream(&f); }), out);

    // Loading again starts afresh.
    Load(c, CondFmt(1, {{0, 0, 0, 0}}, {0, 0, 0, 0}) + CF(Ref(0, 0)));
    EXPECT_EQ(c.RangeCount(), 1);
    EXPECT_EQ(c.CFs()->Count(), 1);
}

TEST(CondFmt, ManyRangesAreWrittenInRecordsOf513EachFollowedByAllCFs)
{
    std::vector<TExcelRange> ranges;
    for (int i = 0; i < 600; ++i)
        ranges.push_back(TExcelRange{uint16_t(i * 2), uint16_t(i * 2), 0, 1});
    const TExcelRange all{0, 1198, 0, 1};
    const QByteArray cfs = CF(Ref(0, 0)) + CF(Ref(1, 1), Ref(2, 2));
    TCondFmt c;
    Load(c, CondFmt(2, ranges, all) + cfs);

    const std::vector<TExcelRange> first(ranges.begin(), ranges.begin() + 513), rest(ranges.begin() + 513, ranges.end());
    const QByteArray expected = CondFmt(2, first, all) + cfs + CondFmt(2, rest, all) + cfs;
    EXPECT_EQ(Saved(c), expected);
    EXPECT_EQ(c.TotalSize(), expected.size());

    // Part of the sheet: only the ranges wholly inside count.
    const QByteArray part = CondFmt(2, {ranges[1], ranges[2]}, all) + cfs;
    EXPECT_EQ(SavedRange(c, Cells(1, 5, 0, 3)), part);
    EXPECT_EQ(c.TotalRangeSize(Cells(1, 5, 0, 3)), part.size());
    EXPECT_EQ(SavedRange(c, Cells(0, 65535, 0, 255)), expected);
    // None inside: nothing at all, not even an empty CONDFMT.
    EXPECT_EQ(SavedRange(c, Cells(0, 65535, 1, 255)), QByteArray());
    EXPECT_EQ(c.TotalRangeSize(Cells(0, 65535, 1, 255)), 0);

    TCondFmt empty;
    EXPECT_EQ(Saved(empty), QByteArray());
    EXPECT_EQ(empty.TotalSize(), 0);
    // A format whose ranges were all deleted writes nothing either.
    TCondFmt gone;
    Load(gone, CondFmt(1, {{5, 6, 0, 0}}, {5, 6, 0, 0}) + CF(Ref(5, 0)));
    gone.DeleteRowsOrCols(5, 2, Sheet0(), false);
    EXPECT_EQ(gone.RangeCount(), 0);
    EXPECT_EQ(Saved(gone), QByteArray());
    EXPECT_EQ(gone.TotalSize(), 0);
}

TEST(CondFmt, InsertedRowsAndColumnsMoveTheRangesAndTheFormulas)
{
    // Relative and absolute references below the insertion point move; those above stay.
    const QByteArray f1 = Ref(15, 1) + Ref(15, 1, 0) + Ref(3, 1) + B({0x05});
    const QByteArray f2 = Area(3, 12, 2, 4, 0);
    TCondFmt c;
    Load(c, CondFmt(1, {{10, 20, 1, 1}, {12, 14, 3, 4}}, {10, 20, 1, 4}) + CF(f1, f2));

    c.ArrangeInsertRowsAndCols(5, 2, 0, 0, Sheet0());
    EXPECT_EQ(c.AllRange, (TExcelRange{12, 22, 1, 4}));
    EXPECT_EQ(Ranges(c), (std::vector<TExcelRange>{{12, 22, 1, 1}, {14, 16, 3, 4}}));
    EXPECT_EQ(Formula1(c, 0), Ref(17, 1) + Ref(17, 1, 0) + Ref(3, 1) + B({0x05}));
    EXPECT_EQ(Formula2(c, 0), Area(3, 14, 2, 4, 0));

    // Columns inserted at C: only what lies at or right of it moves.
    c.ArrangeInsertRowsAndCols(0, 0, 2, 3, Sheet0());
    EXPECT_EQ(c.AllRange, (TExcelRange{12, 22, 1, 7}));
    EXPECT_EQ(Ranges(c), (std::vector<TExcelRange>{{12, 22, 1, 1}, {14, 16, 6, 7}}));
    EXPECT_EQ(Formula2(c, 0), Area(3, 14, 5, 7, 0));

    // Rows inserted below the format change nothing.
    const QByteArray before = Saved(c);
    c.ArrangeInsertRowsAndCols(23, 4, 0, 0, Sheet0());
    EXPECT_EQ(Saved(c), before);

    // Pushed past the sheet's end the bounding range is squeezed against it.
    c.ArrangeInsertRowsAndCols(0, 65530, 0, 0, Sheet0());
    EXPECT_EQ(c.AllRange.R1, 65535);
    EXPECT_EQ(c.AllRange.R2, 65535);
}

TEST(CondFmt, DeletedRowsDropTheRangesInsideAndCollapseTheBoundingRange)
{
    TCondFmt c;
    Load(c, CondFmt(1, {{10, 20, 0, 2}, {12, 12, 4, 4}}, {10, 20, 0, 4}) + CF(Ref(15, 0), Ref(30, 0)));
    // Rows 8..25 hold the whole format: its ranges go, the bounding range sits on row 8 and
    // the reference to a deleted row becomes an error.
    c.DeleteRowsOrCols(8, 18, Sheet0(), false);
    EXPECT_EQ(c.RangeCount(), 0);
    EXPECT_EQ(c.AllRange, (TExcelRange{8, 8, 0, 4}));
    EXPECT_EQ(Formula1(c, 0), B({0x2A}) + Le16(15) + Le16(0 | Rel));
    EXPECT_EQ(Formula2(c, 0), Ref(12, 0));

    // Rows 6..7 deleted: a range inside them goes; a one-column range reaching one row past them
    // shrinks to a single cell, which a format may cover; ranges below move up.
    TCondFmt d;
    Load(d, CondFmt(1, {{5, 5, 1, 1}, {6, 6, 1, 1}, {7, 8, 1, 1}, {9, 11, 1, 2}}, {5, 11, 1, 2}) + CF(Ref(9, 1)));
    d.DeleteRowsOrCols(6, 2, Sheet0(), false);
    EXPECT_EQ(Ranges(d), (std::vector<TExcelRange>{{5, 5, 1, 1}, {6, 6, 1, 1}, {7, 9, 1, 2}}));
    EXPECT_EQ(d.AllRange, (TExcelRange{5, 9, 1, 2}));
    EXPECT_EQ(Formula1(d, 0), Ref(7, 1));

    // Deleted columns work the same way on columns.
    TCondFmt e;
    Load(e, CondFmt(1, {{0, 3, 4, 6}}, {0, 3, 4, 6}) + CF(Ref(0, 6)));
    e.DeleteRowsOrCols(1, 2, Sheet0(), true);
    EXPECT_EQ(Ranges(e), (std::vector<TExcelRange>{{0, 3, 2, 4}}));
    EXPECT_EQ(e.AllRange, (TExcelRange{0, 3, 2, 4}));
    EXPECT_EQ(Formula1(e, 0), Ref(0, 4));
}

TEST(CondFmt, CopiedRowsCarryTheFormatAndWidenItsBoundingRange)
{
    // Rows 2..3 copied twice before row 10: the format over rows 2..3 gets the copies, a range
    // elsewhere only moves; the formulas move by the insertion, not by the copy.
    TCondFmt c;
    Load(c, CondFmt(1, {{2, 3, 0, 1}, {12, 13, 0, 0}}, {2, 13, 0, 1}) + CF(Ref(2, 0), Ref(12, 0)));
    c.InsertAndCopyRowsOrCols(2, 3, 10, 2, Sheet0(), false);
    EXPECT_EQ(Ranges(c), (std::vector<TExcelRange>{{2, 3, 0, 1}, {16, 17, 0, 0}, {10, 13, 0, 1}}));
    EXPECT_EQ(c.AllRange, (TExcelRange{2, 17, 0, 1}));
    EXPECT_EQ(Formula1(c, 0), Ref(2, 0));
    EXPECT_EQ(Formula2(c, 0), Ref(16, 0));

    // A band outside the bounding range only makes room.
    TCondFmt d;
    Load(d, CondFmt(1, {{20, 21, 0, 0}}, {20, 21, 0, 0}) + CF(Ref(20, 0)));
    d.InsertAndCopyRowsOrCols(2, 3, 5, 1, Sheet0(), false);
    EXPECT_EQ(Ranges(d), (std::vector<TExcelRange>{{22, 23, 0, 0}}));
    EXPECT_EQ(d.AllRange, (TExcelRange{22, 23, 0, 0}));

    // Columns: column B copied once before D.
    TCondFmt e;
    Load(e, CondFmt(1, {{0, 4, 1, 1}}, {0, 4, 1, 1}) + CF(Ref(0, 1)));
    e.InsertAndCopyRowsOrCols(1, 1, 3, 1, Sheet0(), true);
    EXPECT_EQ(Ranges(e), (std::vector<TExcelRange>{{0, 4, 1, 1}, {0, 4, 3, 3}}));
    EXPECT_EQ(e.AllRange, (TExcelRange{0, 4, 1, 3}));
}

TEST(CondFmt, BadRecordsAreRefused)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString message;
    };
    const QByteArray cf = CF(Ref(0, 0));
    const std::vector<Case> cases = {
        {"another record among the CFs", CondFmt(2, {{0, 1, 0, 0}}, {0, 1, 0, 0}) + cf + Record(0x0203, QByteArray(14, 0)),
         "Invalid conditional format record"},
        {"more CFs counted than the stream holds", CondFmt(3, {{0, 1, 0, 0}}, {0, 1, 0, 0}) + cf,
         "Invalid conditional format record"},
        {"more ranges counted than the record holds",
         Record(0x01B0, Le16(1) + Le16(0) + RangeBytes(0, 1, 0, 0) + Le16(40) + RangeBytes(0, 1, 0, 0)) + cf,
         "Invalid conditional format record"},
        {"a CONDFMT cut before its range count", Record(0x01B0, Le16(1) + Le16(0) + RangeBytes(0, 1, 0, 0)) + cf,
         "Record with ID 0x1B0 is invalid"},
        {"a CF cut before its formula sizes", CondFmt(1, {{0, 1, 0, 0}}, {0, 1, 0, 0}) + Record(0x01B1, B({1, 3, 0, 0})),
         "Record with ID 0x1B1 is invalid"},
        {"a CF whose formulas are longer than its body",
         CondFmt(1, {{0, 1, 0, 0}}, {0, 1, 0, 0}) + Record(0x01B1, B({1, 3}) + Le16(40) + Le16(0) + B({0x44, 0, 0})),
         "Bad Conditional format. Token Id: 0x44"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        TCondFmt c;
        EXPECT_EQ(MessageOf([&] { Load(c, k.bytes); }), k.message);
    }
}

TEST(CondFmt, AFormulaTokenThatCannotMoveFailsNamingIt)
{
    TCondFmt c;
    Load(c, CondFmt(1, {{0, 1, 0, 0}}, {0, 1, 0, 0}) + CF(Ref(4, 0) + B({0xFF, 1, 2})));
    EXPECT_EQ(MessageOf([&] { c.ArrangeInsertRowsAndCols(1, 1, 0, 0, Sheet0()); }),
              "Bad Conditional format. Token Id: 0xFF");
    // A reference cut short is no better.
    TCondFmt d;
    Load(d, CondFmt(1, {{0, 1, 0, 0}}, {0, 1, 0, 0}) + CF(Ref(4, 0).left(3)));
    EXPECT_EQ(MessageOf([&] { d.ArrangeInsertRowsAndCols(1, 1, 0, 0, Sheet0()); }),
              "Bad Conditional format. Token Id: 0x24");
}
