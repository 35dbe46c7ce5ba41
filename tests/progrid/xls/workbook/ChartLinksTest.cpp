// The linked data of charts (AI records): their formula references follow rows and columns
// inserted, deleted and copied, and sheet copies, on chart sheets and on charts embedded in a
// sheet's drawing; the chart's record list keeps its AI records at hand. With conditional formats
// beside them, a whole workbook keeps every other record as it was.
#include "BookFixture.h"
#include "tests/progrid/xls/drawing/EscherFixture.h"
#include "tests/progrid/xls/formulas/FormulaRecordFixture.h"

#include "xlsAdapter/drawing/duzUXlsClientData.h"
#include "xlsAdapter/drawing/duzUXlsEscher.h"
#include "xlsAdapter/formulas/duzUXlsChartLinks.h"
#include "xlsAdapter/formulas/duzUXlsCondFmt.h"

#include <memory>
#include <vector>

namespace chart_links_test {

using namespace book;
using frm::Area3D;
using frm::Ref3D;

namespace {

QByteArray Begin() { return Record(0x1033, {}); }
QByteArray End() { return Record(0x1034, {}); }

// An AI record: link id, options, number format, the formula size, then the formula.
QByteArray AI(int link, const QByteArray &formula, const QByteArray &after = {})
{
    return Record(0x1051, Le16(link) + Le16(0) + Le16(0) + Le16(int(formula.size())) + formula + after);
}

// A chart whose series takes its values and categories from the formulas; the title is literal.
QByteArray ChartBody(const QByteArray &values, const QByteArray &categories)
{
    return Record(0x1002, QByteArray(16, 1)) + Begin() + Record(0x1003, Le16(1) + QByteArray(10, 0)) + Begin()
           + AI(0, {}, QByteArray("\x01\x02", 2)) + AI(1, values) + AI(2, categories) + End()
           + Record(0x1051, Le16(3) + Le16(0) + Le16(0) + Le16(0)) + End();
}

std::unique_ptr<TWbChart> LoadChart(const QByteArray &Body)
{
    auto C = std::make_unique<TWbChart>(nullptr);
    glob::Load(*C, Bof(0x0020) + Body + Eof());
    return C;
}

QByteArray SavedChart(TWbChart &C)
{
    return Written([&](TOle2File &f) { C.SaveToStream(&f); });
}

// External sheet 0 is sheet 0, external sheet 1 is sheet 5.
TSheetInfo Info(int InsSheet, int FormulaSheet)
{
    TSheetInfo s;
    s.InsSheet = InsSheet;
    s.FormulaSheet = FormulaSheet;
    s.GetSheet = [](int32_t ext) { return ext == 0 ? 0 : ext == 1 ? 5 : -1; };
    s.SetSheet = [](int32_t sheet) { return sheet == 0 ? 0 : sheet == 5 ? 1 : 2; };
    return s;
}

std::vector<QByteArray> DataOfAll(const QByteArray &Stream, int Id)
{
    std::vector<QByteArray> out;
    for (const Rec &r : Records(Stream))
        if (r.Id == Id)
            out.push_back(r.Data);
    return out;
}

QByteArray AIData(int link, const QByteArray &formula)
{
    return Le16(link) + Le16(0) + Le16(0) + Le16(int(formula.size())) + formula;
}

} // namespace

TEST(ChartLinks, SeriesReferencesFollowInsertedRowsAndTheOtherRecordsStay)
{
    // Values on sheet 0 (absolute, as charts keep them), categories on sheet 5.
    const QByteArray values = Area3D(0, 4, 9, 1, 1), categories = Ref3D(1, 4, 0);
    auto C = LoadChart(ChartBody(values, categories));
    EXPECT_EQ(C->ChartRecords()->AICache()->Count(), 4);

    C->ArrangeInsertRowsAndCols(2, 2, 0, 0, Info(0, 1));
    EXPECT_EQ(SavedChart(*C), Bof(0x0020) + ChartBody(Area3D(0, 6, 11, 1, 1), categories) + Eof());
    // Below the series nothing moves; deleted columns left of it move it left.
    C->ArrangeInsertRowsAndCols(20, 5, 0, 0, Info(0, 1));
    C->ArrangeInsertRowsAndCols(0, 0, 0, -1, Info(0, 1));
    EXPECT_EQ(SavedChart(*C), Bof(0x0020) + ChartBody(Area3D(0, 6, 11, 0, 0), categories) + Eof());
    // Rows inserted on the categories' sheet move them.
    C->ArrangeInsertRowsAndCols(0, 1, 0, 0, Info(5, 1));
    EXPECT_EQ(SavedChart(*C), Bof(0x0020) + ChartBody(Area3D(0, 6, 11, 0, 0), Ref3D(1, 5, 0)) + Eof());
}

TEST(ChartLinks, CopiesMoveEvenAbsoluteReferencesAndSheetCopiesPointToTheCopy)
{
    const QByteArray values = Area3D(0, 4, 9, 1, 1), categories = Ref3D(0, 4, 0, frm::Rel);
    TWbEmbeddedChart E(LoadChart(ChartBody(values, categories)).release());
    TEmbeddedChart &asChart = E;
    asChart.ArrangeCopyRowsAndCols(10, 2);
    EXPECT_EQ(SavedChart(*E.Chart()), Bof(0x0020) + ChartBody(Area3D(0, 14, 19, 3, 3), Ref3D(0, 14, 2, frm::Rel)) + Eof());

    // Sheet 0 copied as sheet 5: the copy's chart points to sheet 5.
    std::unique_ptr<TEmbeddedChart> copy(asChart.CopyTo());
    copy->ArrangeCopySheet(Info(5, 0));
    EXPECT_EQ(Written([&](TOle2File &f) { copy->SaveToStream(&f); }),
              Bof(0x0020) + ChartBody(Area3D(1, 14, 19, 3, 3), Ref3D(1, 14, 2, frm::Rel)) + Eof());
    // The source is left alone: the copy has AI records of its own.
    EXPECT_EQ(SavedChart(*E.Chart()), Bof(0x0020) + ChartBody(Area3D(0, 14, 19, 3, 3), Ref3D(0, 14, 2, frm::Rel)) + Eof());

    // A reference copied off the sheet becomes an error, not a wrapped reference.
    asChart.ArrangeCopyRowsAndCols(65530, 0);
    EXPECT_EQ(static_cast<uint8_t>(DataOfAll(SavedChart(*E.Chart()), 0x1051)[1].at(8)), 0x3D);
}

TEST(ChartLinks, TheCacheHoldsTheAIRecordsOfTheListAndNoOthers)
{
    TChartRecordList L;
    auto *ai = new TChartAIRecord(0x1051, rec::Buffer(AIData(1, Ref3D(0, 1, 1))), 15);
    L.Add(new TBeginRecord(0x1033, nullptr, 0));
    L.Add(ai);
    L.Add(new TChartAIRecord(0x1051, rec::Buffer(AIData(2, {})), 8));
    ASSERT_EQ(L.AICache()->Count(), 2);
    EXPECT_EQ(L.AICache()->Items(0), ai);
    L.Delete(1);
    ASSERT_EQ(L.AICache()->Count(), 1);
    EXPECT_EQ(L.AICache()->Items(0)->Flags, 2);
    // A record put in the place of an AI record takes it out of the cache.
    L.SetItems(1, new TEndRecord(0x1034, nullptr, 0));
    EXPECT_EQ(L.AICache()->Count(), 0);
    TChartRecordList Copy;
    L.Add(new TChartAIRecord(0x1051, rec::Buffer(AIData(3, Ref3D(0, 1, 1))), 15));
    Copy.CopyFrom(&L);
    ASSERT_EQ(Copy.AICache()->Count(), 1);
    EXPECT_NE(Copy.AICache()->Items(0), L.AICache()->Items(0));
    L.Clear();
    EXPECT_EQ(L.AICache()->Count(), 0);
}

TEST(ChartLinks, BadAIRecordsAreRefused)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString message;
    };
    const std::vector<Case> cases = {
        {"too short for its fields", Record(0x1051, Le16(1) + Le16(0) + Le16(0)), "Record with ID 0x1051 is invalid"},
        {"a formula longer than the body", Record(0x1051, Le16(1) + Le16(0) + Le16(0) + Le16(30) + B({0x3B, 0})),
         "Error in Chart formula. Token Id: 0x3B"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(MessageOf([&] { LoadChart(Record(0x1002, QByteArray(16, 1)) + k.bytes); }), k.message);
    }
    // A token no walker knows, or a reference cut short, fails when the formula is moved.
    const std::vector<std::pair<QByteArray, QString>> formulas = {
        {B({0xFF, 0, 0}), "Error in Chart formula. Token Id: 0xFF"},
        {Area3D(0, 1, 2, 0, 0).left(6), "Error in Chart formula. Token Id: 0x3B"},
    };
    for (const auto &[formula, message] : formulas) {
        auto C = LoadChart(AI(1, formula));
        EXPECT_EQ(MessageOf([&] { C->ArrangeInsertRowsAndCols(0, 1, 0, 0, Info(0, 1)); }), message);
        EXPECT_EQ(MessageOf([&] { C->ArrangeCopyRowsAndCols(1, 0); }), message);
        EXPECT_EQ(MessageOf([&] { C->ArrangeCopySheet(Info(1, 0)); }), message);
    }
}

// ---------------------------------------------------------------------------------------------
// A workbook with a conditional format and a chart on its worksheet, and a chart sheet.

namespace {

QByteArray CFData(const QByteArray &f1, const QByteArray &f2)
{
    return B({1, 3}) + Le16(int(f1.size())) + Le16(int(f2.size())) + Le32(0x003FFFFF) + Le16(0) + QByteArray(6, '\x07')
           + f1 + f2;
}

// The CF records of the format, their references moved down by Shift rows.
std::vector<QByteArray> CFs(int Shift)
{
    return {CFData(frm::Ref(4 + Shift, 0), frm::Area(1 + Shift, 2 + Shift, 0, 0, 0)),
            CFData(B({0x1E}) + Le16(5), {})};
}

QByteArray CondFmtData(int Shift)
{
    return Le16(2) + Le16(1) + Le16(4 + Shift) + Le16(6 + Shift) + Le16(0) + Le16(1) + Le16(1) + Le16(4 + Shift)
           + Le16(6 + Shift) + Le16(0) + Le16(1);
}

QByteArray EmbeddedBody(int Shift) { return ChartBody(Area3D(0, 10 + Shift, 12 + Shift, 2, 2), Ref3D(0, 10 + Shift, 1)); }
QByteArray SheetChartBody(int Shift) { return ChartBody(Area3D(0, 4 + Shift, 9 + Shift, 1, 1), Ref3D(0, 3 + Shift, 0)); }

std::vector<QByteArray> AIs(const QByteArray &Body) { return DataOfAll(Body, 0x1051); }

QByteArray ChartWorkbook()
{
    using esc::AnchorBody;
    using esc::Atom;
    using esc::Box;
    const QByteArray group = Record(
        0xEB, Box(0xF000, Atom(0, 0xF006, Le32(1026) + Le32(2) + Le32(2) + Le32(1) + Le32(1) + Le32(2))));
    const QByteArray groupShape =
        Box(0xF004, Atom(0x1, 0xF009, QByteArray(16, 0)) + Atom(0x2, 0xF00A, Le32(1024) + Le32(5)));
    const QByteArray chartShape = Box(0xF004, Atom(0xC92, 0xF00A, Le32(1025) + Le32(0xA00))
                                                  + Atom(0, 0xF010, AnchorBody(2, 1, 5, 4)) + Atom(0, 0xF011, {}));
    const QByteArray drawing =
        Record(0xEC, Box(0xF002, Atom(0x10, 0xF008, Le32(2) + Le32(1025)) + Box(0xF003, groupShape + chartShape)));
    const QByteArray chartObj = esc::Hex("15 00 12 00 05 00 01 00 11 60") + QByteArray(12, 0) + esc::Hex("00 00 00 00");
    QByteArray cfs;
    for (const QByteArray &d : CFs(0))
        cfs += Record(0x01B1, d);
    const QByteArray sheet1 = Bof(0x0010) + Window2(true) + drawing + Record(0x5D, chartObj) + Bof(0x0020)
                              + EmbeddedBody(0) + Eof() + Record(0x01B0, CondFmtData(0)) + cfs + Eof();
    const QByteArray chart1 = Bof(0x0020) + SheetChartBody(0) + Eof();
    return Globals(glob::BoundSheet("Sheet1") + glob::BoundSheet("Chart1", 0x0200) + glob::LocalSupBook(2)
                       + glob::ExternSheet({{0, 0, 0}}),
                   group)
           + sheet1 + chart1;
}

} // namespace

TEST(ChartLinks, InsertedRowsMoveFormatsAndSeriesOfAWholeWorkbookAndNothingElse)
{
    auto W = Loaded(ChartWorkbook());
    // Two rows inserted at the top of the worksheet.
    W->InsertAndCopyRowsAndCols(0, 200, 200, 0, 2, 0, 0, 0, 0, false);
    const QByteArray first = Saved(*W);

    EXPECT_EQ(DataOfAll(first, 0x01B0), std::vector<QByteArray>{CondFmtData(2)});
    EXPECT_EQ(DataOfAll(first, 0x01B1), CFs(2));
    std::vector<QByteArray> ais = AIs(EmbeddedBody(2));
    for (const QByteArray &a : AIs(SheetChartBody(2)))
        ais.push_back(a);
    EXPECT_EQ(DataOfAll(first, 0x1051), ais);
    // Every other chart record as it was.
    EXPECT_TRUE(first.contains(Bof(0x0020) + EmbeddedBody(2) + Eof()));
    EXPECT_TRUE(first.contains(Bof(0x0020) + SheetChartBody(2) + Eof()));

    auto Back = Loaded(first);
    EXPECT_EQ(Saved(*Back), first);
}

TEST(ChartLinks, CopiedRowsHoldingAChartGiveAChartOnTheCopiedCells)
{
    auto W = Loaded(ChartWorkbook());
    // Rows 2..5 hold the chart; copied once before row 20, the copy is 18 rows further down.
    W->InsertAndCopyRowsAndCols(0, 2, 5, 20, 1, 0, 0, 0, 0, false);
    const QByteArray first = Saved(*W);
    const std::vector<QByteArray> ais = DataOfAll(first, 0x1051);
    ASSERT_EQ(ais.size(), 12u);
    const std::vector<QByteArray> original = AIs(EmbeddedBody(0)), copied = AIs(EmbeddedBody(18));
    EXPECT_EQ(std::vector<QByteArray>(ais.begin(), ais.begin() + 4), original);
    EXPECT_EQ(std::vector<QByteArray>(ais.begin() + 4, ais.begin() + 8), copied);
    EXPECT_EQ(std::vector<QByteArray>(ais.begin() + 8, ais.end()), AIs(SheetChartBody(0)));

    auto Back = Loaded(first);
    EXPECT_EQ(Saved(*Back), first);
}

} // namespace chart_links_test
