// Inserting, copying and deleting rows, columns and sheets through the file object: the cells,
// the formulas of every sheet, the defined names, merged cells, notes, links and pictures follow;
// refused arguments change nothing.
#include "FileFixture.h"
#include "tests/progrid/xls/workbook/BookFixture.h"

#include "xlsAdapter/drawing/duzUXlsClientData.h"
#include "xlsAdapter/drawing/duzUXlsEscher.h"
#include "xlsAdapter/records/duzUXlsHyperLink.h"
#include "xlsAdapter/workbook/duzUXlsSheet.h"

#include <functional>
#include <iterator>

using namespace xfile;

namespace {

// The space after \xD8 ends the hex escape; without it the letter a would be taken as a further
// hex digit. The explicit length 15 counts the bytes between the quotes and leaves out the
// terminating zero.
const QByteArray Jpeg("\xFF\xD8 a picture \xFF\xD9", 15);

// Takes the sheet number as the file object counts it, from 1, and turns it into the workbook's
// index, which starts at 0. The parameter hides the function's own name inside the body.
TWorkSheet *Sheet(TXLSFile &F, int Sheet) { return F.GetTWorkbook()->WorkSheets(Sheet - 1); }

// Reads from the active sheet, so a test that works on several sheets has to call SetActiveSheet
// first. A cell without a value gives an empty string, which the lists expected from ColumnA rely
// on.
QString Text(TXLSFile &F, int r, int c) { return F.GetCellValue(r, c).AsString(); }

THyperLink Url(const QString &Text)
{
    THyperLink l;
    l.LinkType = hl_URL;
    l.Text = Text;
    return l;
}

// Column A of rows 1..n read as text.
QStringList ColumnA(TXLSFile &F, int n)
{
    // The result has exactly n entries, with empty cells kept as "", so comparing it with a list
    // checks the position of the values as well as their order.
    QStringList s;
    for (int r = 1; r <= n; ++r)
        s << Text(F, r, 1);
    return s;
}

TXlsNamedRange Name(const QString &N, const QString &Formula)
{
    TXlsNamedRange r;
    r.Name = N;
    r.RangeFormula = Formula;
    return r;
}

} // namespace

// Works on two levels: the workbook's own methods count rows, columns and sheets from 0, the file
// object's from 1. The file is saved before the refused calls and compared byte for byte after
// them, so a call that changes something before it throws is caught too.
TEST(FileRowEdits, ArgumentsOutOfRangeAreRefusedAndChangeNothing)
{
    Connected c;
    TXLSFile &F = c.F;
    F.NewFile(2);
    for (int r = 1; r <= 12; ++r)
        F.SetCellValue(r, 1, Variant(r));
    // The formula sits in the last filled row and points at a row above the later insert, so the
    // successful copy at the end can show the cell moving while its reference stays.
    F.SetCellFormula(12, 2, QStringLiteral("=A5"));
    const QByteArray before = SavedToMemory(F);
    TWorkbook *W = F.GetTWorkbook();

    const struct
    {
        // Indexes from 0, so 65535 and 255 are the last row and column, and 65536 and 256 the
        // first ones outside. The two groups of four describe a row copy and a column copy; a
        // group of zeros asks for nothing. In the case with a count of 40000, two rows copied that
        // often would need 80000 rows, more than a sheet has.
        int FirstRow, LastRow, DestRow, RowCount, FirstCol, LastCol, DestCol, ColCount;
    } bad[] = {
        {5, 9, 7, 1, 0, 0, 0, 0},         // the destination inside the copied rows
        {5, 9, 9, 1, 0, 0, 0, 0},         // ... at their last row
        {9, 5, 0, 1, 0, 0, 0, 0},         // last before first
        {-1, 2, 0, 1, 0, 0, 0, 0},        // before the sheet
        {0, 65536, 0, 1, 0, 0, 0, 0},     // after it
        {0, 1, 65534, 1, 0, 0, 0, 0},     // copies that would not fit
        {0, 1, -1, 1, 0, 0, 0, 0},        // destination before the sheet
        {0, 1, 2, 40000, 0, 0, 0, 0},     // a count that overflows the sheet
        {0, 1, 2, -1, 0, 0, 0, 0},        // a negative count
        {0, 0, 0, 0, 2, 4, 3, 1, },       // columns: destination inside
        {0, 0, 0, 0, 0, 256, 0, 1},       // columns after the sheet
        {0, 0, 0, 0, 0, 0, 255, 1},       // a column copy that would not fit
        {0, 0, 0, 0, 0, 0, 0, -2},        // a negative column count
    };
    for (const auto &b : bad) {
        // MessageOf gives back the text of the exception, or an empty string when nothing is
        // thrown. The whole message is compared, spelling included, so a change to its wording has
        // to be made here as well.
        EXPECT_EQ(ole::MessageOf([&] {
                      W->InsertAndCopyRowsAndCols(0, b.FirstRow, b.LastRow, b.DestRow, b.RowCount, b.FirstCol,
                                                  b.LastCol, b.DestCol, b.ColCount, false);
                  }),
                  "Ivalid arguments to call InsertAndCopyRows")
            << b.FirstRow << " " << b.LastRow << " " << b.DestRow << " " << b.RowCount << " " << b.FirstCol;
    }
    // With two sheets the valid indexes are 0 and 1, so 2 is the first one past the end. The row
    // arguments are harmless here, which leaves the sheet number as the reason for the refusal.
    EXPECT_EQ(ole::MessageOf([&] { W->InsertAndCopyRowsAndCols(2, 0, 0, 0, 1, 0, 0, 0, 0, false); }),
              "Sheet number \"2\" invalid. Must be between 0 and 1");
    EXPECT_EQ(ole::MessageOf([&] { W->InsertAndCopyRowsAndCols(-1, 0, 0, 0, 1, 0, 0, 0, 0, false); }),
              "Sheet number \"-1\" invalid. Must be between 0 and 1");
    EXPECT_EQ(ole::MessageOf([&] { W->DeleteRowsAndCols(2, 0, 1, 0, 0); }),
              "Sheet number \"2\" invalid. Must be between 0 and 1");
    // The source sheet may also be -1 here, unlike in the calls above, which is why the range in
    // the message starts lower. The last test of this file passes -1 for new sheets.
    EXPECT_EQ(ole::MessageOf([&] { W->InsertSheets(2, 0, 1); }),
              "Sheet number \"2\" invalid. Must be between -1 and 1");
    // The interface's rows count from 1: row 0 and counts below 1 delete nothing.
    F.DeleteRows(0, 1);
    F.DeleteRows(70000, 1);
    F.DeleteRows(3, 0);
    F.DeleteRows(3, -5);
    F.DeleteCols(0, 1);
    F.DeleteCols(257, 1);
    F.DeleteCols(1, 0);
    // The same request as the first one in the table, now counted from 1: rows 6 to 10 with a
    // destination between them.
    EXPECT_THROW(F.InsertAndCopyRows(6, 10, 8, 1, false), Exception);
    F.SetInvalidateFormulas(false);
    EXPECT_EQ(SavedToMemory(F), before);

    // The copies may go right before the copied rows.
    F.InsertAndCopyRows(6, 10, 6, 1, false);
    EXPECT_TRUE(F.IsFileModified);
    // Five rows go in before row 6. Rows 6 to 10 hold the copies and the originals start at row
    // 11, so rows 11 and 12 read 6 and 7. The formula moves from B12 to B17 (12 + 5), while A5
    // lies above the insert and keeps its address.
    EXPECT_EQ(ColumnA(F, 12), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "6", "7"}));
    EXPECT_EQ(F.GetCellFormula(17, 2), QStringLiteral("=A5"));
}

TEST(FileRowEdits, EditsThatLeaveNoCellsSaveAsTheFileLoadsAgain)
{
    // Empty rows copied below the last cell, or cells deleted from the end: what is saved first
    // is what the file read back saves.
    const std::function<void(TXLSFile &)> edits[] = {
        [](TXLSFile &F) { F.InsertAndCopyRows(2, 3, 2, 1, false); },
        [](TXLSFile &F) { F.InsertAndCopyRows(4, 6, 9, 2, false); },
        [](TXLSFile &F) { F.DeleteRows(3, 2); },
    };
    // A new file for each edit, with values in A1 and A3. The first edit leaves A3's value in rows
    // 3 and 5, the second copies three empty rows twice below the data, and the third removes rows
    // 3 and 4 and with them A3, so that A1 alone is left.
    for (size_t i = 0; i < std::size(edits); ++i) {
        Connected c;
        c.F.NewFile(1);
        c.F.SetCellValue(1, 1, Variant(1));
        c.F.SetCellValue(3, 1, Variant(3));
        edits[i](c.F);
        const QByteArray first = SavedToMemory(c.F);
        Connected back;
        LoadBytes(back.F, first);
        back.F.SetInvalidateFormulas(true);
        // The loaded file is saved without an edit of its own, so a difference means that the
        // first save wrote something the reader drops or arranges in another way, such as records
        // for rows that hold no cells.
        EXPECT_EQ(SavedToMemory(back.F), first) << i;
    }
}

TEST(FileRowEdits, CopiedFormulasReadTheSameAfterASave)
{
    // A copied formula's result is reset until the file is calculated again: it reads Empty, and
    // so does the saved file read back (it read "#NULL!").
    Connected c;
    c.F.NewFile(1);
    c.F.SetCellValue(1, 1, Variant(2));
    c.F.SetCellFormula(2, 1, QStringLiteral("=A1*2"));
    // Row 2 is copied to row 4, two rows lower, so the relative reference A1 becomes A3 in the
    // copy. The original in row 2 lies above the insert and stays as it is.
    c.F.InsertAndCopyRows(2, 2, 4, 1, false);
    c.F.SetInvalidateFormulas(false);
    const QByteArray saved = SavedToMemory(c.F);
    Connected back;
    LoadBytes(back.F, saved);
    EXPECT_EQ(back.F.GetCellFormula(4, 1), QStringLiteral("=A3*2"));
    // Compares the reopened file with the one still in memory, for the original formula and for
    // its copy. This alone would pass if both were wrong in the same way, hence the separate check
    // for Empty below.
    for (int r : {2, 4})
        EXPECT_EQ(back.F.GetCellValue(r, 1), c.F.GetCellValue(r, 1)) << r;
    EXPECT_TRUE(VarIsEmpty(back.F.GetCellValue(4, 1)));
}

// One workbook goes through a chain of edits. The row insert and the column insert are each undone
// by a delete before the next step, so the expected addresses further down depend on the earlier
// steps having restored the sheet completely.
TEST(FileRowEdits, CopiedRowsAndColumnsCarryCellsAndEveryReferenceFollows)
{
    Connected c;
    TXLSFile &F = c.F;
    F.NewFile(2);
    for (int r = 1; r <= 4; ++r)
        F.SetCellValue(r, 1, Variant(QStringLiteral("v%1").arg(r)));
    F.SetCellFormula(5, 1, QStringLiteral("=A3&A4"));
    F.SetCellFormula(5, 2, QStringLiteral("=$A$2"));
    TXlsNamedRange n = Name(QStringLiteral("Data"), QStringLiteral("=Sheet1!$A$1:$A$5"));
    // The name starts at row 1, the very row the copies are inserted before. The whole range has
    // to move down rather than grow to take in the new rows.
    F.AddRange(n);
    F.MergeCells(3, 3, 4, 4);
    F.InsertHPageBreak(4);
    ASSERT_TRUE(F.HasHPageBreak(4));
    F.SetActiveSheet(2);
    // A reference from another sheet, to check that an edit of the first sheet also adjusts
    // formulas outside it. The active sheet is switched back afterwards because the edits below
    // act on the active one.
    F.SetCellFormula(1, 1, QStringLiteral("='Sheet1'!A5"));
    F.SetActiveSheet(1);

    // Two copies of rows 2..3 before row 1: copies of 2, 3, 2, 3 in rows 1..4, the rest 4 lower.
    F.InsertAndCopyRows(2, 3, 1, 2, false);
    EXPECT_EQ(ColumnA(F, 8), (QStringList{"v2", "v3", "v2", "v3", "v1", "v2", "v3", "v4"}));
    EXPECT_EQ(F.GetCellFormula(9, 1), QStringLiteral("=A7&A8"));
    // Dollar signs fix a reference when a formula is copied, not when the cell it points at moves:
    // row 2 is now row 6, so $A$2 has to become $A$6. The copy with OnlyFormulas further down
    // shows the other case, where $A$2 stays.
    EXPECT_EQ(F.GetCellFormula(9, 2), QStringLiteral("=$A$6"));
    EXPECT_EQ(F.GetRangeR1(1), 5);
    EXPECT_EQ(F.GetRangeR2(1), 9);
    // The merged area covered rows 3 and 4, so four rows lower it covers 7 and 8. Asking for its
    // first cell returns the bounds of the whole area.
    EXPECT_EQ(F.GetCellMergedBounds(7, 3).Top, 7);
    EXPECT_EQ(F.GetCellMergedBounds(7, 3).Bottom, 8);
    EXPECT_TRUE(F.HasHPageBreak(8));
    // The break moved from 4 to 8 and must not be left behind. Old row 4 is not among the copied
    // rows 2 and 3, so the copies bring no break either.
    EXPECT_FALSE(F.HasHPageBreak(4));
    F.SetActiveSheet(2);
    EXPECT_EQ(F.GetCellFormula(1, 1), QStringLiteral("='Sheet1'!A9"));
    F.SetActiveSheet(1);

    // Deleting them again brings every reference back.
    F.DeleteRows(1, 4);
    EXPECT_EQ(ColumnA(F, 4), (QStringList{"v1", "v2", "v3", "v4"}));
    EXPECT_EQ(F.GetCellFormula(5, 1), QStringLiteral("=A3&A4"));
    EXPECT_EQ(F.GetRangeR1(1), 1);
    EXPECT_EQ(F.GetRangeR2(1), 5);
    EXPECT_TRUE(F.HasHPageBreak(4));
    F.SetActiveSheet(2);
    EXPECT_EQ(F.GetCellFormula(1, 1), QStringLiteral("='Sheet1'!A5"));
    F.SetActiveSheet(1);

    // Columns: a copy of column A before column A moves the rest one column right.
    F.InsertAndCopyCols(1, 1, 1, 1, false);
    EXPECT_EQ(Text(F, 2, 1), QStringLiteral("v2"));
    EXPECT_EQ(Text(F, 2, 2), QStringLiteral("v2"));
    // Column A now holds the copy and column B the original, whose references moved with it from A
    // to B. The merged area starts at column 4 instead of 3, and the name at column 2 instead of
    // 1.
    EXPECT_EQ(F.GetCellFormula(5, 2), QStringLiteral("=B3&B4"));
    EXPECT_EQ(F.GetCellMergedBounds(3, 4).Left, 4);
    EXPECT_EQ(F.GetRangeC1(1), 2);
    F.SetActiveSheet(2);
    EXPECT_EQ(F.GetCellFormula(1, 1), QStringLiteral("='Sheet1'!B5"));
    F.SetActiveSheet(1);
    F.DeleteCols(1, 1);
    EXPECT_EQ(F.GetCellFormula(5, 1), QStringLiteral("=A3&A4"));
    F.SetActiveSheet(2);
    EXPECT_EQ(F.GetCellFormula(1, 1), QStringLiteral("='Sheet1'!A5"));

    // Only formulas (and formats) with OnlyFormulas.
    F.SetActiveSheet(1);
    F.InsertAndCopyRows(5, 5, 7, 1, true);
    // Row 5 is copied to row 7, so the relative references go down by two, from A3 and A4 to A5
    // and A6, while the absolute one in the next column keeps its address.
    EXPECT_EQ(F.GetCellFormula(7, 1), QStringLiteral("=A5&A6"));
    EXPECT_EQ(F.GetCellFormula(7, 2), QStringLiteral("=$A$2"));
    F.InsertAndCopyRows(1, 1, 1, 1, true);
    // Row 1 holds a text and no formula, so its copy with OnlyFormulas is an empty row. The text
    // itself is pushed down to row 2.
    EXPECT_EQ(ColumnA(F, 2), (QStringList{"", "v1"}));
}

// Ranges are given as left, top, right, bottom. The three links lie inside, below and above the
// deleted rows 3 and 4, one for each way a link can be affected: removed, moved up by two, left
// alone.
TEST(FileRowEdits, DeletedRowsTakeTheLinksInsideThemAndMoveTheOnesBelow)
{
    Connected c;
    TXLSFile &F = c.F;
    F.NewFile(1);
    F.AddHyperLink(TXlsCellRange{1, 3, 2, 4}, Url(QStringLiteral("http://inside/")));
    F.AddHyperLink(TXlsCellRange{1, 7, 1, 7}, Url(QStringLiteral("http://below/")));
    F.AddHyperLink(TXlsCellRange{1, 1, 1, 1}, Url(QStringLiteral("http://above/")));
    F.SetCellValue(7, 1, Variant(QStringLiteral("cell")));

    F.DeleteRows(3, 2);
    // Stops the test on a wrong count, because the loop below asks for links 1 and 2 by number.
    // Links count from 1.
    ASSERT_EQ(F.HyperLinkCount(), 2);
    QStringList texts;
    for (int i = 1; i <= 2; ++i) {
        const TXlsCellRange r = F.GetHyperLinkCellRange(i);
        texts << QStringLiteral("%1 %2:%3").arg(F.GetHyperLink(i).Text).arg(r.Top).arg(r.Bottom);
    }
    // Sorted by text, so the check does not depend on the order in which the links are kept; the
    // one above the deleted rows was added last.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"http://above/ 1:1", "http://below/ 5:5"}));
    EXPECT_EQ(Text(F, 5, 1), QStringLiteral("cell"));

    // Copied rows copy their links.
    F.InsertAndCopyRows(5, 5, 2, 2, false);
    // Row 5 carries one link and is copied twice before row 2, into rows 2 and 3. Two links plus
    // two copies make four.
    EXPECT_EQ(F.HyperLinkCount(), 4);
    EXPECT_EQ(Text(F, 3, 1), QStringLiteral("cell"));
}

TEST(FileRowEdits, MarkedRowsAreDeletedOrBecomePageBreaks)
{
    Connected c;
    TXLSFile &F = c.F;
    F.NewFile(1);
    // The "xx" in row 4 contains the mark without being equal to it, so it shows that the whole
    // cell text has to match.
    const char *marks[] = {"x", "y", "x", "xx", "x"};
    for (int r = 1; r <= 5; ++r) {
        F.SetCellValue(r, 1, Variant(QString::fromLatin1(marks[r - 1])));
        F.SetCellValue(r, 2, Variant(r));
    }
    F.SetCellFormula(6, 2, QStringLiteral("=B2+B4"));
    F.DeleteMarkedRows(QStringLiteral("x"));
    EXPECT_EQ(ColumnA(F, 3), (QStringList{"y", "xx", ""}));
    EXPECT_EQ(Text(F, 1, 2), QStringLiteral("2"));
    // Rows 1, 3 and 5 go. Old rows 2, 4 and 6 become 1, 2 and 3, so the formula from B6 now stands
    // in B3 and its B2 and B4 read B1 and B2. The numbers in column B tell which of the old rows
    // survived.
    EXPECT_EQ(F.GetCellFormula(3, 2), QStringLiteral("=B1+B2"));
    EXPECT_TRUE(F.IsFileModified);

    Connected p;
    TXLSFile &G = p.F;
    G.NewFile(1);
    TWbFormat bold = G.GetFormatList(15);
    // Replaces the style set with bold alone, giving the marked cell in row 3 a format of its own
    // that would be lost if the cell were removed instead of emptied.
    bold.Font.Style = SetOfTWbFontStyle{} + flsBold;
    const int32_t xf = G.AddFormat(bold);
    for (int r = 1; r <= 4; ++r)
        G.SetCellValue(r, 1, Variant(QString::fromLatin1(r % 2 ? "page" : "text")));
    G.SetCellFormat(3, 1, xf);
    G.MakePageBreaks(QStringLiteral("page"));
    // Unlike DeleteMarkedRows, this keeps the rows: the marks in rows 1 and 3 are cleared and the
    // texts stay in rows 2 and 4.
    EXPECT_EQ(ColumnA(G, 4), (QStringList{"", "text", "", "text"}));
    EXPECT_EQ(G.GetCellFormat(3, 1), xf) << "the emptied cell keeps its format";
    EXPECT_TRUE(G.HasHPageBreak(1));
    EXPECT_TRUE(G.HasHPageBreak(3));
    EXPECT_FALSE(G.HasHPageBreak(2));

    // A sheet without room for every break the marks ask for is refused with the marks in place.
    Connected q;
    TXLSFile &H = q.F;
    H.NewFile(1);
    // Fills rows 2001 to 3020 with 1020 breaks, away from the marks in rows 1 to 10, so none of
    // the marks falls on a row that already has a break. Together they would make 1030, more than
    // the sheet takes.
    for (int r = 1; r <= 1020; ++r)
        H.InsertHPageBreak(2000 + r);
    for (int r = 1; r <= 10; ++r)
        H.SetCellValue(r, 1, Variant(QStringLiteral("page")));
    H.SetInvalidateFormulas(false);
    const QByteArray before = SavedToMemory(H);
    // The room has to be checked before the first mark is cleared. If the breaks were set one by
    // one until the limit was met, the marks already handled would be gone and the byte comparison
    // below would fail.
    EXPECT_EQ(ole::MessageOf([&] { H.MakePageBreaks(QStringLiteral("page")); }),
              "Too many manual Page breaks for this sheet");
    EXPECT_EQ(Text(H, 1, 1), QStringLiteral("page"));
    EXPECT_EQ(SavedToMemory(H), before);
}

// The source gets one example of what a copy must carry: a value, a formula pointing at its own
// sheet, a merged area, a link and a note. The code name and the selection are the two properties
// that must stay with the source.
TEST(FileRowEdits, ACopiedSheetIsASheetOfItsOwn)
{
    Connected c;
    TXLSFile &F = c.F;
    F.NewFile(1);
    F.SetActiveSheetCodeName(QStringLiteral("Source"));
    F.SetCellValue(1, 1, Variant(QStringLiteral("here")));
    F.SetCellFormula(2, 1, QStringLiteral("=Sheet1!A1"));
    F.MergeCells(4, 1, 5, 2);
    F.AddHyperLink(TXlsCellRange{1, 6, 1, 6}, Url(QStringLiteral("http://x/")));
    F.SetCellComment(8, 1, QStringLiteral("note"), Box(2, 7, 4, 10));

    // A copy after the source and one before it: each one's references to the source sheet now
    // name the copy itself.
    F.InsertAndCopySheets(1, 2, 1);
    // Sheet 2 is at this point the copy just made, so the new first sheet is a copy of a copy. It
    // pushes the source to second place, where the checks below expect the name Sheet1.
    F.InsertAndCopySheets(2, 1, 1);
    ASSERT_EQ(F.SheetCount(), 3);
    TWorkbook *W = F.GetTWorkbook();
    const QString Names[] = {W->Globals()->GetSheetName(0), W->Globals()->GetSheetName(1),
                             W->Globals()->GetSheetName(2)};
    EXPECT_EQ(Names[1], QStringLiteral("Sheet1"));
    for (int s = 1; s <= 3; ++s) {
        F.SetActiveSheet(s);
        SCOPED_TRACE(s);
        EXPECT_EQ(Text(F, 1, 1), QStringLiteral("here"));
        // The formula was entered as Sheet1!A1 and reads back with the sheet name in quotes. On a
        // copy it must give that copy's name; a formula still pointing at the source would show
        // the same value and go unnoticed without this check.
        EXPECT_EQ(F.GetCellFormula(2, 1), QStringLiteral("='%1'!A1").arg(Names[s - 1]));
        EXPECT_EQ(F.CellMergedListCount(), 1);
        EXPECT_EQ(F.HyperLinkCount(), 1);
        EXPECT_EQ(F.GetCellComment(8, 1), QStringLiteral("note"));
        EXPECT_EQ(W->Sheets()->Items(s - 1)->CodeName(), s == 2 ? QStringLiteral("Source") : QString());
        EXPECT_EQ(W->Sheets()->Items(s - 1)->Selected(), s == 2) << "a copy is not selected";
    }
    // The copies' view records are their own.
    W->Sheets()->Items(0)->SetShowGridLines(false);
    EXPECT_TRUE(W->Sheets()->Items(1)->ShowGridLines());
    EXPECT_TRUE(W->Sheets()->Items(2)->ShowGridLines());

    // Values of a copy are its own, and it saves and loads as one more sheet.
    F.SetActiveSheet(3);
    F.SetCellValue(1, 1, Variant(QStringLiteral("changed")));
    Connected back;
    LoadBytes(back.F, SavedToMemory(F));
    back.F.SetActiveSheet(2);
    EXPECT_EQ(Text(back.F, 1, 1), QStringLiteral("here"));
    back.F.SetActiveSheet(3);
    EXPECT_EQ(Text(back.F, 1, 1), QStringLiteral("changed"));
    EXPECT_EQ(back.F.GetCellComment(8, 1), QStringLiteral("note"));
}

TEST(FileRowEdits, ASheetWithAnEmbeddedObjectIsNotCopied)
{
    Connected c;
    TXLSFile &F = c.F;
    F.NewFile(1);
    F.SetCellValue(1, 1, Variant(QStringLiteral("here")));
    F.AddImage(Bytes(Jpeg), xli_Jpeg, Box(2, 2, 3, 3), at_MoveAndResize);
    // The picture stands for an OLE object embedded on the sheet.
    TEscherDwgCache *cache = Sheet(F, 1)->Drawing()->RecordCache();
    // Obj may be null, so it is tested before Count. The assertion also ends the test before the
    // unchecked cast below could reach an object that is not there.
    ASSERT_TRUE(cache->Obj && cache->Obj->Count() == 1);
    static_cast<DUzObj *>(cache->Obj->Items(0)->ClientData())->HasPictFmla = true;
    F.SetInvalidateFormulas(false);
    const QByteArray before = SavedToMemory(F);

    // Two copies are asked for, and the refusal must come before the first is made. The sheet
    // count is then read both from the file object and from the workbook's own list, so a sheet
    // added to one of them alone would show.
    EXPECT_EQ(ole::MessageOf([&] { F.InsertAndCopySheets(1, 2, 2); }), "Can't copy OLE objects embedded on a sheet");
    EXPECT_EQ(F.SheetCount(), 1);
    EXPECT_EQ(F.GetTWorkbook()->Sheets()->Count(), 1);
    F.SetInvalidateFormulas(false);
    EXPECT_EQ(SavedToMemory(F), before);
}

// Puts one of each kind of thing below the edited rows, edits, and compares the reopened file with
// expected addresses. Two rows inserted and one deleted move everything below by one in total,
// which is the difference between the numbers above and those checked after loading.
TEST(FileRowEdits, AnEditedWorkbookSavesLoadsAndSavesAgainTheSame)
{
    Connected c;
    TXLSFile &F = c.F;
    F.NewFile(2);
    for (int r = 1; r <= 9; ++r)
        F.SetCellValue(r, 1, Variant(r));
    F.SetCellFormula(10, 2, QStringLiteral("=SUM(A1:A9)"));
    F.MergeCells(5, 3, 6, 4);
    F.AddImage(Bytes(Jpeg), xli_Jpeg, Box(2, 12, 3, 13), at_MoveAndResize);
    F.SetCellComment(15, 1, QStringLiteral("a comment"), Box(2, 14, 4, 17));
    F.AddHyperLink(TXlsCellRange{1, 17, 1, 17}, Url(QStringLiteral("http://link/")));
    TXlsNamedRange n = Name(QStringLiteral("Total"), QStringLiteral("=Sheet1!$B$10"));
    F.AddRange(n);
    F.SetActiveSheet(2);
    F.SetCellFormula(1, 1, QStringLiteral("=Sheet1!B10*2"));
    F.SetActiveSheet(1);

    // Two copies of row 3 before row 2, one of them deleted again; then the sheet copied last.
    F.InsertAndCopyRows(3, 3, 2, 2, false);
    // After the insert column A reads 1, 3, 3, 2, 3; removing row 2 leaves 1, 3, 2, 3. The sheet
    // is copied after this, so the copy must show the edited state.
    F.DeleteRows(2, 1);
    F.InsertAndCopySheets(1, 3, 1);

    const QByteArray first = SavedToMemory(F);
    Connected back;
    TXLSFile &B = back.F;
    LoadBytes(B, first);
    ASSERT_EQ(B.SheetCount(), 3);
    // Sheet 3 is the copy of sheet 1 and has to pass the same checks, with its note, link and
    // picture at the moved places.
    for (int s : {1, 3}) {
        SCOPED_TRACE(s);
        B.SetActiveSheet(s);
        EXPECT_EQ(ColumnA(B, 4), (QStringList{"1", "3", "2", "3"}));
        // The sum lies around the edited rows, so it grows instead of moving: A1:A9 becomes A1:A11
        // with the two new rows and A1:A10 after the delete. Its own cell goes from B10 to B12 and
        // back to B11.
        EXPECT_EQ(B.GetCellFormula(11, 2), QStringLiteral("=SUM(A1:A10)"));
        EXPECT_EQ(B.GetCellMergedBounds(6, 3).Top, 6);
        EXPECT_EQ(B.GetCellMergedBounds(6, 3).Bottom, 7);
        EXPECT_EQ(B.GetCellComment(16, 1), QStringLiteral("a comment"));
        ASSERT_EQ(B.HyperLinkCount(), 1);
        EXPECT_EQ(B.GetHyperLinkCellRange(1).Top, 18);
        ASSERT_EQ(B.GetPicturesCount(0), 1);
        TXlsImgTypes type;
        TClientAnchor a;
        B.GetPicture(0, 0, nullptr, type, a);
        EXPECT_EQ(a.Row1, 13);
        EXPECT_EQ(a.Row2, 14);
    }
    B.SetActiveSheet(2);
    // Copying the first sheet must not redirect the second one: its formula still names Sheet1 and
    // follows B10 to B11, as does the defined name.
    EXPECT_EQ(B.GetCellFormula(1, 1), QStringLiteral("='Sheet1'!B11*2"));
    EXPECT_EQ(B.GetRangeR1(1), 11);
    EXPECT_EQ(SavedToMemory(B), first);
}

namespace {

// The rows (columns) of a range, as offsets from At.
QString Span(int32_t First, int32_t Last, int32_t At) { return QStringLiteral("%1..%2").arg(First - At).arg(Last - At); }

QString PictureSpan(TXLSFile &F, int32_t At, bool Columns)
{
    // A lost or doubled picture is reported as text, so it turns up as a readable mismatch in the
    // comparison instead of a request for a picture that does not exist.
    if (F.GetPicturesCount(0) != 1)
        return QStringLiteral("%1 pictures").arg(F.GetPicturesCount(0));
    TXlsImgTypes type;
    TClientAnchor a;
    F.GetPicture(0, 0, nullptr, type, a);
    // The edited direction is written relative to At, the other one as it is. A picture at rows At
    // to At + 3 and columns 2 to 3 gives "0..3 cols 2..3" before and after a correct move, and a
    // shift in the wrong direction still shows.
    return Columns ? Span(a.Col1, a.Col2, At) + QStringLiteral(" rows %1..%2").arg(a.Row1).arg(a.Row2)
                   : Span(a.Row1, a.Row2, At) + QStringLiteral(" cols %1..%2").arg(a.Col1).arg(a.Col2);
}

} // namespace

TEST(FileRowEdits, AnInsertNearTheEdgeIsRefusedWholeAndOneThatFitsMovesEverythingWhole)
{
    // Each case puts one thing at row (column) At and reads it back relative to At. Ten rows
    // (columns) inserted before it push it past the sheet's edge from At = Edge, and the workbook
    // must stay as it was, byte for byte; from At = Edge - 10 it fits and must move whole, also
    // through a save and a reopen.
    const struct
    {
        const char *What;
        std::function<void(TXLSFile &, int32_t)> Put;
        // Returns text that does not contain At itself, so the result read at the old place can be
        // compared directly with the one read ten rows or columns further on.
        std::function<QString(TXLSFile &, int32_t)> Get;
        bool Columns;
    } cases[] = {
        {"a cell", [](TXLSFile &F, int32_t At) { F.SetCellValue(At, 2, Variant(1.5)); },
         [](TXLSFile &F, int32_t At) { return Text(F, At, 2); }, false},
        {"a note", [](TXLSFile &F, int32_t At) { F.SetCellComment(At, 3, QStringLiteral("low"), Box(4, At - 10, 6, At - 5)); },
         [](TXLSFile &F, int32_t At) { return F.GetCellComment(At, 3); }, false},
        {"a link", [](TXLSFile &F, int32_t At) { F.AddHyperLink(TXlsCellRange{2, At, 2, At + 1}, Url(QStringLiteral("x"))); },
         [](TXLSFile &F, int32_t At) {
             const TXlsCellRange r = F.GetHyperLinkCellRange(1);
             return Span(r.Top, r.Bottom, At);
         }, false},
        {"a page break", [](TXLSFile &F, int32_t At) { F.InsertHPageBreak(At); },
         [](TXLSFile &F, int32_t At) { return QString::number(F.HasHPageBreak(At)); }, false},
        {"a row height", [](TXLSFile &F, int32_t At) { F.SetRowHeight(At, 700); },
         [](TXLSFile &F, int32_t At) { return QString::number(F.GetRowHeight(At)); }, false},
        {"a merged area", [](TXLSFile &F, int32_t At) { F.MergeCells(At, 2, At + 1, 3); },
         [](TXLSFile &F, int32_t At) {
             const TXlsCellRange r = F.GetCellMergedBounds(At, 2);
             return Span(r.Top, r.Bottom, At) + QStringLiteral(" cols %1..%2").arg(r.Left).arg(r.Right);
         }, false},
        {"a picture that sizes with its cells",
         [](TXLSFile &F, int32_t At) { F.AddImage(Bytes(Jpeg), xli_Jpeg, Box(2, At, 3, At + 3), at_MoveAndResize); },
         [](TXLSFile &F, int32_t At) { return PictureSpan(F, At, false); }, false},
        {"a picture that keeps its size",
         [](TXLSFile &F, int32_t At) { F.AddImage(Bytes(Jpeg), xli_Jpeg, Box(2, At, 3, At + 3), at_MoveAndDontResize); },
         [](TXLSFile &F, int32_t At) { return PictureSpan(F, At, false); }, false},
        {"a cell in a column", [](TXLSFile &F, int32_t At) { F.SetCellValue(3, At, Variant(2.5)); },
         [](TXLSFile &F, int32_t At) { return Text(F, 3, At); }, true},
        {"a link in a column", [](TXLSFile &F, int32_t At) { F.AddHyperLink(TXlsCellRange{At, 4, At, 4}, Url(QStringLiteral("y"))); },
         [](TXLSFile &F, int32_t At) {
             const TXlsCellRange r = F.GetHyperLinkCellRange(1);
             return Span(r.Left, r.Right, At);
         }, true},
        {"a column break", [](TXLSFile &F, int32_t At) { F.InsertVPageBreak(At); },
         [](TXLSFile &F, int32_t At) { return QString::number(F.HasVPageBreak(At)); }, true},
        {"a merged area over columns", [](TXLSFile &F, int32_t At) { F.MergeCells(3, At, 4, At + 1); },
         [](TXLSFile &F, int32_t At) {
             const TXlsCellRange r = F.GetCellMergedBounds(3, At);
             return Span(r.Left, r.Right, At) + QStringLiteral(" rows %1..%2").arg(r.Top).arg(r.Bottom);
         }, true},
        {"a picture over columns",
         [](TXLSFile &F, int32_t At) { F.AddImage(Bytes(Jpeg), xli_Jpeg, Box(At, 3, At + 1, 4), at_MoveAndResize); },
         [](TXLSFile &F, int32_t At) { return PictureSpan(F, At, true); }, true},
        {"a column width", [](TXLSFile &F, int32_t At) { F.SetColumnWidth(At, 5000); },
         [](TXLSFile &F, int32_t At) { return QString::number(F.GetColumnWidth(At)); }, true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.What);
        // Ten more rows take 65530 to 65540, past the last row 65536, while 65520 ends at 65530
        // and leaves room for the picture reaching three rows further. For columns 250 becomes
        // 260, past 256, and 240 becomes 250. The note's box ends five rows above its cell, so at
        // the edge it would still fit at 65535 and the cell alone decides.
        const int32_t edge = k.Columns ? 250 : 65530;
        for (const int32_t at : {edge, edge - 10}) {
            SCOPED_TRACE(at);
            Connected c;
            TXLSFile &F = c.F;
            F.NewFile(2);
            F.SetActiveSheet(2);
            F.SetActiveSheetName(QStringLiteral("Other"));
            F.SetCellFormula(1, 1, QStringLiteral("=Sheet1!A60"));
            F.SetActiveSheet(1);
            for (int r = 1; r <= 60; ++r)
                F.SetCellValue(r, 1, Variant(r));
            F.SetCellFormula(5, 2, QStringLiteral("=A60+Other!A1"));
            k.Put(F, at);
            // Read back before the edit, so the later checks compare with what the file reports
            // for the thing in place, not with the values handed to Put.
            const QString put = k.Get(F, at);
            F.SetInvalidateFormulas(false);
            const QByteArray before = SavedToMemory(F);
            const QString formula = F.GetCellFormula(5, 2);
            const QString message = ole::MessageOf([&] {
                if (k.Columns)
                    F.InsertAndCopyCols(1, 1, 1, 10, false);
                else
                    F.InsertAndCopyRows(1, 1, 1, 10, false);
            });
            if (at == edge) {
                // Just the start of the message is compared, since the numbers that follow it
                // differ with the case.
                EXPECT_TRUE(message.startsWith(QStringLiteral("Too many entries for this kind of record")))
                    << message.toStdString();
                EXPECT_EQ(Text(F, 60, 1), QStringLiteral("60"));
                EXPECT_EQ(F.GetCellFormula(5, 2), formula);
                EXPECT_EQ(k.Get(F, at), put);
                F.SetInvalidateFormulas(false);
                EXPECT_EQ(SavedToMemory(F), before);
                continue;
            }
            EXPECT_EQ(message, QString());
            Connected back;
            LoadBytes(back.F, SavedToMemory(F));
            // The same checks run on the edited file and on the one read back from its bytes, so
            // an error in the edit can be told from one in saving or loading.
            for (TXLSFile *G : {&F, &back.F}) {
                G->SetActiveSheet(1);
                EXPECT_EQ(k.Get(*G, at + 10), put);
                // With rows, B5 moves to B15 and A60 to A70. With columns, the formula goes from
                // column 2 to 12 and A60 to K60, column 11. The reference to the other sheet keeps
                // A1 in both cases, as nothing was inserted there.
                EXPECT_EQ(k.Columns ? G->GetCellFormula(5, 12) : G->GetCellFormula(15, 2),
                          k.Columns ? QStringLiteral("=K60+'Other'!A1") : QStringLiteral("=A70+'Other'!A1"));
            }
        }
    }
}

TEST(FileRowEdits, SheetsBeyondTheLastSheetNumberAreRefusedBeforeAnyIsMade)
{
    Connected c;
    TXLSFile &F = c.F;
    F.NewFile(2);
    F.SetActiveSheet(2);
    F.SetCellFormula(1, 1, QStringLiteral("=Sheet1!A1"));
    F.SetInvalidateFormulas(false);
    const QByteArray before = SavedToMemory(F);
    // Two sheets and 65000 more would be numbered 0 to 65001, and that last number is the one in
    // the message. The count and the bytes checked below show that no sheet was made before the
    // refusal.
    EXPECT_EQ(ole::MessageOf([&] { F.InsertAndCopySheets(-1, 1, 65000); }),
              "Too many entries for this kind of record (65001 out of a maximum of 65000)");
    EXPECT_EQ(F.SheetCount(), 2);
    EXPECT_EQ(SavedToMemory(F), before);
    // The last number that fits.
    F.InsertAndCopySheets(-1, 3, 3);
    EXPECT_EQ(F.SheetCount(), 5);
}
