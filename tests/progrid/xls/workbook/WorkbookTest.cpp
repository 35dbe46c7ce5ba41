// The workbook as a whole: sections read by their BOF type, the stream written with every
// BOUNDSHEET pointing at its sheet, the visible-sheet rules, code names, and sheets inserted
// and deleted.
#include "BookFixture.h"

#include "xlsAdapter/records/duzUXlsColInfo.h"
#include "xlsAdapter/workbook/duzUXlsEmptyWorkbook.h"
#include "xlsAdapter/records/duzUXlsRangeRecords.h"
#include "xlsAdapter/workbook/duzUXlsRowColEntries.h"

namespace workbook_test {

using namespace book;

namespace {

// BadStreams compares this text whole with the message of each refused load, so a change of
// wording in the loader shows up there.
const QString Invalid = "Error reading Excel records. File invalid";

// Copies the built-in template bytes into a memory stream, opens that as an OLE2 file and loads
// its "Workbook" stream. The memory stream and the OLE2 file are locals that end with this
// function, so the returned workbook must not need them after LoadFromStream.
std::unique_ptr<TWorkbook> FromTemplate()
{
    const ByteArray &t = EmptyWorkbookTemplate();
    TMemoryStream m;
    m.WriteBuffer(t.data(), int64_t(t.size()));
    // Writing leaves the position behind the last byte; without the rewind the OLE2 reader would
    // start at the end of the data.
    m.SetPosition(0);
    TOle2File f(&m);
    f.SelectStream("Workbook");
    auto W = std::make_unique<TWorkbook>();
    W->LoadFromStream(&f);
    return W;
}

// The sheet sections built below place this record directly before their EOF, which is also where
// a saved sheet is expected to have it.
QByteArray CodeName(const QByteArray &n) { return Record(0x01BA, glob::Str16(n)); }

// Scans the saved records for the first one with id 0x003D and returns the word at byte 10 of its
// data. A stream without such a record gives 0xFFFF, which cannot be mistaken for the tab numbers
// 0 and 3 the tests expect.
uint16_t FirstVisibleTab(const QByteArray &Saved)
{
    for (const Rec &r : Records(Saved))
        if (r.Id == 0x003D)
            return GetWord(reinterpret_cast<const uint8_t *>(r.Data.constData()), 10);
    return 0xFFFF;
}

} // namespace

// Fills a workbook through its object interface, saves it, loads the result and checks it two
// ways: byte for byte against the first save, and value by value. Equal bytes alone would not show
// that the values were written correctly in the first place.
TEST(Workbook, TemplateWithValuesRoundTrips)
{
    auto W = FromTemplate();
    ASSERT_EQ(W->Sheets()->Count(), 1);
    // The arguments are source sheet, position and count. Source -1 copies none of the existing
    // sheets, and position 1 equals the present count, so the new sheet goes to the end.
    W->InsertSheets(-1, 1, 1);
    ASSERT_EQ(W->Sheets()->Count(), 2);

    TWorkSheet *S = W->WorkSheets(0);
    TCellList *L = S->Cells()->CellList();
    L->SetValueX2(0, 0, TXlsCellValue{Variant(QStringLiteral("text")), 15, false}, nullptr, false);
    L->SetValueX2(1, 0, TXlsCellValue{Variant(1.5), 15, false}, nullptr, false);
    L->SetValueX2(2, 0, TXlsCellValue{Variant(true), 15, false}, nullptr, false);
    // Rows and columns count from 0 here, while the formula text counts rows from 1: A2 is the
    // cell at row 1, column 0, which holds 1.5.
    L->SetFormula(3, 0, QStringLiteral("=A2*2"));
    auto *M = new TMergedCells();
    S->Ranges()->Add(M);
    // The order is first row, first column, last row, last column. The range read back below
    // therefore has Top 4, Left 0, Bottom 5 and Right 1.
    M->MergeCells(4, 0, 5, 1);
    S->Columns()->Add(new TColInfo(1, 3000, 15, 0));
    S->Cells()->RowList()->SetRowHeight(1, 500);
    W->WorkSheets(1)->Cells()->CellList()->SetValueX2(2, 3, TXlsCellValue{Variant(-7.25), 15, false}, nullptr, false);

    const QByteArray first = Saved(*W, true);
    const std::vector<int> offsets = BoundSheetOffsets(first);
    ASSERT_EQ(offsets.size(), 2u);
    // Each offset must land on the first byte of a sheet's BOF. The six bytes compared are the
    // record id, the length 16 and the first data word; left(2) keeps just the id, because Record
    // with empty data would carry length 0.
    for (int o : offsets)
        EXPECT_EQ(first.mid(o, 6), Record(0x0809, {}).left(2) + Le16(16) + Le16(0x0600)) << o;

    auto B = Loaded(first);
    EXPECT_EQ(Saved(*B), first);
    EXPECT_EQ(Saved(*B), first); // saving twice changes nothing

    TWorkSheet *R = B->WorkSheets(0);
    TCellList *RL = R->Cells()->CellList();
    EXPECT_EQ(RL->GetValue(0, 0).Value, Variant(QStringLiteral("text")));
    EXPECT_EQ(RL->GetValue(1, 0).Value, Variant(1.5));
    EXPECT_EQ(RL->GetValue(2, 0).Value, Variant(true));
    EXPECT_EQ(RL->GetFormula(3, 0), "=A2*2");
    ASSERT_EQ(R->Ranges()->Count(), 1);
    // The range list hands out a base type, so the cast also proves that the range came back as
    // merged cells.
    auto *RM = dynamic_cast<TMergedCells *>(R->Ranges()->Items(0));
    ASSERT_NE(RM, nullptr);
    ASSERT_EQ(RM->MergedCount(), 1);
    const TXlsCellRange m = RM->MergedCell(0);
    EXPECT_EQ(std::vector<int>({m.Left, m.Top, m.Right, m.Bottom}), std::vector<int>({0, 4, 1, 5}));
    EXPECT_EQ(R->GetColWidth(1, false), 3000);
    EXPECT_EQ(R->GetRowHeight(1, false), 500);
    EXPECT_EQ(B->WorkSheets(1)->Cells()->CellList()->GetValue(2, 3).Value, Variant(-7.25));
    // The template's own sheet is "Sheet1", so the inserted one could take the plain name "Sheet";
    // that name has to survive the file.
    EXPECT_EQ(B->Globals()->GetSheetName(1), "Sheet");
}

// Feeds in a chart and a macro sheet with extra records around them and compares the written
// sections byte for byte. Both types are kept as raw sections, not as worksheets.
TEST(Workbook, ChartAndMacroSheetsComeBackAndTrailingBytesAreIgnored)
{
    const QByteArray chart = Bof(0x0020) + Record(0x1002, QByteArray(16, 0)) + Record(0x1033, {})
                             + Record(0x1003, QByteArray(12, 0)) + Record(0x1034, {});
    const QByteArray macro = Bof(0x0040) + Record(0x0055, Le16(8)) + Record(0x1234, "abc") + Window2(false);
    // Three pieces of this input are missing from the expected output: the dimensions record
    // before the chart's code name, the "chained" record after the chart's EOF, and the last
    // section, which has no BOUNDSHEET and no EOF.
    const QByteArray in = Globals(glob::BoundSheet("Chart1", 0x0200) + glob::BoundSheet("Macro1", 0x0100))
                          + chart + sheet::Dimensions(0, 1, 0, 1) + CodeName("Chart1") + Eof()
                          + Record(0x003C, "chained") + macro + Eof() + Bof(0x0010) + Record(0x0203, "junk");
    auto W = Loaded(in);
    ASSERT_EQ(W->Sheets()->Count(), 2);
    EXPECT_FALSE(W->IsWorksheet(0));
    EXPECT_FALSE(W->IsWorksheet(1));
    EXPECT_NE(dynamic_cast<TWbChart *>(W->Sheets()->Items(0)), nullptr);
    EXPECT_NE(dynamic_cast<TWbUnsupportedSheet *>(W->Sheets()->Items(1)), nullptr);
    // Items gives any kind of sheet, but WorkSheets casts and throws when the sheet at that index
    // is of another kind.
    EXPECT_THROW(W->WorkSheets(0), EInvalidCast);

    const QByteArray out = Saved(*W);
    const std::vector<int> o = BoundSheetOffsets(out);
    ASSERT_EQ(o.size(), 2u);
    // The slice runs up to the next sheet's offset, so a stray byte between the two sections would
    // fail here.
    EXPECT_EQ(out.mid(o[0], o[1] - o[0]), chart + CodeName("Chart1") + Eof());
    // With no length given, the slice reaches the end of the stream: nothing may follow the last
    // EOF.
    EXPECT_EQ(out.mid(o[1]), macro + Eof());
}

// Copies of a chart and a macro sheet keep the source's records but drop its code name, which
// would otherwise stand twice in one workbook.
TEST(Workbook, ChartAndMacroSheetsAreCopiedAsTheyAreWithoutCodeName)
{
    const QByteArray chart = Bof(0x0020) + Record(0x1002, QByteArray(16, 0)) + Record(0x1033, {})
                             + Record(0x0014, glob::Str16("Head")) + Record(0x1034, {});
    const QByteArray macro = Bof(0x0040) + Record(0x0055, Le16(8)) + Record(0x1234, "abc") + Window2(true);
    const QByteArray in = Globals(glob::BoundSheet("Chart1", 0x0200) + glob::BoundSheet("Macro1", 0x0100))
                          + chart + CodeName("Chart1") + Eof() + Record(0x003C, "chained") + macro
                          + CodeName("Macro1") + Eof();
    auto W = Loaded(in);
    // The first call puts a copy of the macro sheet behind it: chart, macro, copy. The second puts
    // a copy of the chart in front, giving chart copy, chart, macro, macro copy, so the copies are
    // at 0 and 3.
    W->InsertSheets(1, 2, 1);
    W->InsertSheets(0, 0, 1);
    ASSERT_EQ(W->Sheets()->Count(), 4);
    EXPECT_NE(dynamic_cast<TWbChart *>(W->Sheets()->Items(0)), nullptr);
    EXPECT_NE(dynamic_cast<TWbUnsupportedSheet *>(W->Sheets()->Items(3)), nullptr);
    for (int i : {0, 3}) {
        EXPECT_EQ(W->Sheets()->Items(i)->CodeName(), QString()) << i;
        // Copy 0 is compared with its source at 1, copy 3 with its source at 2; they must be
        // distinct objects.
        EXPECT_NE(W->Sheets()->Items(i), W->Sheets()->Items(i == 0 ? 1 : 2));
    }
    // A header inside the chart's block is found on the copy, which rebuilt its cache from all
    // its records; the macro sheet's copy does not share the original's WINDOW2.
    EXPECT_EQ(W->Sheets()->Items(0)->PageHeader(), "Head");
    EXPECT_EQ(W->Sheets()->Items(1)->PageHeader(), "");
    EXPECT_TRUE(W->Sheets()->Items(2)->Selected());
    EXPECT_FALSE(W->Sheets()->Items(3)->Selected());

    W->SetActiveSheet(0);
    const QByteArray out = Saved(*W);
    const std::vector<int> o = BoundSheetOffsets(out);
    ASSERT_EQ(o.size(), 4u);
    EXPECT_EQ(out.mid(o[0], o[1] - o[0]), chart + Eof()) << "the copy has nothing chained to its EOF";
    EXPECT_EQ(out.mid(o[1], o[2] - o[1]), chart + CodeName("Chart1") + Eof());
    // The copy's tab is neither selected nor shown.
    const QByteArray unselected = Record(0x023E, Le16(0x00B6) + QByteArray(16, 0));
    EXPECT_EQ(out.mid(o[3]), Bof(0x0040) + Record(0x0055, Le16(8)) + Record(0x1234, "abc") + unselected + Eof());
}

// Saving demands that the selected sheet be visible. The steps hide and select sheets in turn, and
// each depends on the state left by the one before.
TEST(Workbook, VisibleSheetRules)
{
    // A and D start visible, B and C hidden.
    const QByteArray four = glob::BoundSheet("A") + glob::BoundSheet("B", 1) + glob::BoundSheet("C", 1)
                            + glob::BoundSheet("D");
    auto W = Loaded(Globals(four) + WorkSheet(true) + WorkSheet() + WorkSheet() + WorkSheet());
    EXPECT_EQ(FirstVisibleTab(Saved(*W)), 0);
    // Hiding the selected sheet does not move the selection, and saving does not choose another
    // sheet by itself, so the save is refused.
    W->Globals()->SetSheetVisible(0, sv_Hidden);
    EXPECT_EQ(MessageOf([&] { Saved(*W); }), "To save this file, you must select a visible sheet");
    // Selecting sheet 3 makes it the only selected tab; the first visible one is then 3.
    W->SetActiveSheet(3);
    EXPECT_EQ(W->ActiveSheet(), 3);
    EXPECT_FALSE(W->Sheets()->Items(0)->Selected());
    EXPECT_EQ(FirstVisibleTab(Saved(*W)), 3);
    W->Globals()->SetSheetVisible(3, sv_VeryHidden);
    W->SetActiveSheet(1);
    // No sheet is visible any more, yet the complaint is about the selection: a selected hidden
    // sheet is reported first.
    EXPECT_EQ(MessageOf([&] { Saved(*W); }), "To save this file, you must select a visible sheet");
    W->SetActiveSheet(0);
    // With the last selection removed as well, the save reports that no sheet is visible.
    W->Sheets()->Items(0)->SetSelected(false);
    EXPECT_EQ(MessageOf([&] { Saved(*W); }), "There are not visible sheets on the file");
}

// Malformed streams must be refused with the same message, and a refusal must not leave a
// half-read workbook behind.
TEST(Workbook, BadStreams)
{
    // Lists one sheet but holds no section for it: refused on its own, valid once a worksheet
    // section is appended.
    const QByteArray one = Globals(glob::BoundSheet("Sheet1"));
    // A record between sections; a second globals section after a sheet.
    EXPECT_EQ(MessageOf([&] { Loaded(Globals({}) + Record(0x0203, QByteArray(14, 0)) + WorkSheet()); }), Invalid);
    EXPECT_EQ(MessageOf([&] { Loaded(Globals({}) + WorkSheet() + one + WorkSheet()); }), Invalid);
    // A failure in a later section, after a sheet with strings and merged cells: nothing stays
    // behind once the workbook goes.
    const QByteArray text = Record(0x00FC, Le32(1) + Le32(1) + glob::Str16("a")) + Record(0x00FF, Le16(8));
    const QByteArray withText = Bof(0x0005) + Window1() + glob::BoundSheet("A") + glob::BoundSheet("B") + text + Eof();
    // The last field of the cell record, 0, is an index into the string table in the globals, so
    // cell (0, 0) reads "a".
    const QByteArray sheetA = sheet::SheetBof() + sheet::Row(0, 0, 1) + Record(0x00FD, Le16(0) + Le16(0) + Le16(15) + Le32(0))
                              + Window2(true) + sheet::Merged(0, 1, 0, 1) + Eof();
    EXPECT_EQ(MessageOf([&] { Loaded(withText + sheetA + Bof(0x0020) + Record(0x1033, {}) + Bof(0x0020)); }), Invalid);
    // The same globals and first sheet load when the second section is well formed, so the refusal
    // above came from that later section.
    auto full = Loaded(withText + sheetA + Bof(0x0020) + Eof());
    EXPECT_EQ(full->WorkSheets(0)->Cells()->CellList()->GetValue(0, 0).Value, Variant(QStringLiteral("a")));
    // The sheets read must be the globals' sheet list: none listed, no globals at all, a listed
    // sheet that never comes, or the globals cut before their EOF are refused on load.
    EXPECT_EQ(MessageOf([&] { Loaded(Globals({}) + WorkSheet(true) + WorkSheet()); }), Invalid);
    EXPECT_EQ(MessageOf([&] { Loaded(Globals({})); }), Invalid);
    EXPECT_EQ(MessageOf([&] { Loaded({}); }), Invalid);
    EXPECT_EQ(MessageOf([&] { Loaded(WorkSheet()); }), Invalid);
    EXPECT_EQ(MessageOf([&] { Loaded(one); }), Invalid);
    // An EOF record has no data, just a two-byte id and a two-byte length, so chopping 4 bytes
    // removes exactly that record.
    EXPECT_EQ(MessageOf([&] { Loaded(one.chopped(4)); }), Invalid);
    // Sheets past the listed ones are not part of the workbook.
    auto listed = Loaded(one + WorkSheet() + WorkSheet());
    EXPECT_EQ(listed->Sheets()->Count(), 1);
    // A refused load leaves the workbook empty.
    TWorkbook W;
    // A good load comes first, so that the failed one has earlier contents to clear from both the
    // sheets and the globals.
    Load(W, one + WorkSheet());
    EXPECT_THROW(Load(W, one), Exception);
    EXPECT_EQ(W.Sheets()->Count(), 0);
    EXPECT_EQ(W.Globals()->SheetCount(), 0);

    // Every cut of a valid stream loads or is refused, and never harms.
    const QByteArray whole = one + sheet::SheetBof() + sheet::Row(0, 0, 1) + sheet::Number(0, 0, 2) + Window2(true)
                             + sheet::Merged(0, 1, 0, 1) + Eof();
    // The loop ends one byte short of the full stream. Each cut gets a fresh workbook, and an
    // error of a type other than Exception would escape and fail the test.
    for (int n = 0; n < whole.size(); ++n) {
        TWorkbook W;
        try {
            Load(W, whole.left(n));
        } catch (const Exception &) {
        }
    }
}

// Saving a workbook with a macro project gives each sheet without a code name one made from its
// sheet name, kept distinct from the names already taken.
TEST(Workbook, CodeNamesForAMacroProject)
{
    const struct
    {
        std::vector<QByteArray> Names;
        std::vector<QByteArray> CodeNames; // "" for none
        // A clash ignores case and is solved by raising the number at the end, or adding 1 if
        // there is none: "Data" against "DATA" gives "Data1", "S9" against "s9" gives "S10".
        // "S009" and "s9" differ as text, so "S009" stays. The twenty nines exceed a 64-bit
        // integer and must still carry over correctly.
        std::vector<QString> Expected;
    } cases[] = {
        {{"Sheet1", "Sheet2", "Sheet3"}, {"", "", ""}, {"Sheet1", "Sheet2", "Sheet3"}},
        {{"Data", "Other"}, {"", "DATA"}, {"Data1", "DATA"}},
        {{"2010", "x"}, {"", "2010"}, {"2011", "2010"}},
        {{"S009", "S10"}, {"", "s9"}, {"S009", "s9"}},
        {{"S9", "T"}, {"", "s9"}, {"S10", "s9"}},
        {{"A99999999999999999999", "B"}, {"", "a99999999999999999999"}, {"A100000000000000000000", "a99999999999999999999"}},
    };
    for (const auto &c : cases) {
        QByteArray bound, sheets;
        for (size_t i = 0; i < c.Names.size(); ++i) {
            bound += glob::BoundSheet(c.Names[i]);
            // The sections follow the order of the BOUNDSHEET records, and the first alone is
            // selected, since a save needs a visible selected sheet.
            sheets += Bof(0x0010) + Window2(i == 0) + (c.CodeNames[i].isEmpty() ? QByteArray() : CodeName(c.CodeNames[i]))
                      + Eof();
        }
        // The empty record 0x00D3 marks the macro project; the plain workbook below is built
        // without it.
        auto W = Loaded(Globals(bound, Record(0x00D3, {})) + sheets);
        // The bytes are not needed: the call is made because saving fills in the missing code
        // names.
        Saved(*W);
        for (size_t i = 0; i < c.Names.size(); ++i)
            EXPECT_EQ(W->Sheets()->Items(int(i))->CodeName(), c.Expected[i]) << c.Names[i].constData();
    }
    // Without a macro project no code name is made.
    auto plain = Loaded(Globals(glob::BoundSheet("Sheet1")) + WorkSheet(true));
    Saved(*plain);
    EXPECT_EQ(plain->Sheets()->Items(0)->CodeName(), "");
}

// Follows one sheet by its pointer through inserts and deletes, showing that it moves within the
// list and is not rebuilt.
TEST(Workbook, InsertAndDeleteSheets)
{
    auto W = FromTemplate();
    TSheet *original = W->Sheets()->Items(0);
    W->InsertSheets(-1, 0, 2);
    ASSERT_EQ(W->Sheets()->Count(), 3);
    EXPECT_EQ(W->Sheets()->Items(2), original);
    EXPECT_TRUE(W->IsWorksheet(0) && W->IsWorksheet(1));
    EXPECT_EQ(W->Globals()->GetSheetName(2), "Sheet1");
    EXPECT_EQ(W->Globals()->SheetCount(), 3);

    // With three sheets the source may be -1 to 2, while the position may also be 3, one past the
    // last, to append.
    EXPECT_EQ(MessageOf([&] { W->InsertSheets(3, 0, 1); }), "Sheet number \"3\" invalid. Must be between -1 and 2");
    EXPECT_EQ(MessageOf([&] { W->InsertSheets(-1, 4, 1); }), "Sheet number \"4\" invalid. Must be between 0 and 3");
    EXPECT_EQ(MessageOf([&] { W->DeleteSheets(4, 1); }), "Sheet number \"4\" invalid. Must be between 0 and 3");

    // The breaks go on the original sheet while it is at index 2. After the two sheets before it
    // are deleted it is at 0, where the reloaded file must still have the horizontal one.
    W->InsertHPageBreak(2, 10);
    EXPECT_TRUE(W->WorkSheets(2)->HasHPageBreak(10));
    W->InsertVPageBreak(2, 3);
    EXPECT_TRUE(W->WorkSheets(2)->HasVPageBreak(3));

    W->DeleteSheets(0, 2);
    ASSERT_EQ(W->Sheets()->Count(), 1);
    EXPECT_EQ(W->Sheets()->Items(0), original);
    const QByteArray out = Saved(*W);
    EXPECT_EQ(BoundSheetOffsets(out).size(), 1u);
    auto B = Loaded(out);
    EXPECT_TRUE(B->WorkSheets(0)->HasHPageBreak(10));
}

// Saves a single sheet, cut to a cell range, as a workbook of its own, and checks the records
// written and the file loaded again.
TEST(Workbook, SaveRangeWritesOneSheetInItsRange)
{
    const QByteArray two = glob::BoundSheet("A") + glob::BoundSheet("B", 1);
    // One number lies inside rows and columns 0 to 2, the other at (5, 5) outside them, so one of
    // the two must be dropped.
    const QByteArray cells = sheet::Row(0, 0, 1) + sheet::Row(5, 5, 6) + sheet::Number(0, 0, 1) + sheet::Number(5, 5, 2);
    auto W = Loaded(Globals(two) + WorkSheet() + sheet::SheetBof() + cells + Window2(true) + Eof());
    W->SetIsXltTemplate(true);
    // A hidden selected sheet is no obstacle here.
    const QByteArray out = Written([&](TOle2File &f) { W->SaveRangeToStream(&f, 1, TXlsCellRange{0, 0, 2, 2}, false); });
    const std::vector<int> o = BoundSheetOffsets(out);
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(out.mid(o[0], 6), Record(0x0809, {}).left(2) + Le16(16) + Le16(0x0600));
    int numbers = 0, templates = 0;
    for (const Rec &r : Records(out)) {
        // Each comparison adds 0 or 1, so the sums count the records with that id.
        numbers += r.Id == 0x0203;
        templates += r.Id == 0x0060;
    }
    EXPECT_EQ(numbers, 1);
    EXPECT_EQ(templates, 1);
    EXPECT_NE(out.indexOf(sheet::Number(0, 0, 1)), -1);

    auto B = Loaded(out);
    ASSERT_EQ(B->Sheets()->Count(), 1);
    EXPECT_TRUE(B->IsXltTemplate());
    // The sheet was at index 1 in the source but is at 0 here, being the one sheet in the new
    // file.
    EXPECT_EQ(B->WorkSheets(0)->Cells()->CellList()->GetValue(0, 0).Value, Variant(1.0));
}

} // namespace workbook_test
