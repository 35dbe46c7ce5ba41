// A grid exported into a workbook: where cells land, values as strings, typed values or formulas,
// the grid's look as formats, sizes, merged areas, borders, colours, pictures and comments; and the
// file on disk, which is replaced only by a complete new one.
#include "IOFixture.h"

#include "framework/controls/Dialogs.h"
#include "framework/controls/UiSeam.h"
#include "framework/os/Printers.h"
#include "framework/rtl/Exceptions.h"
#include "grid/core/base/ProGridSettings.h"
#include "tests/progrid/xls/file/FileFixture.h"

#include <QDir>
#include <QFile>
#include <array>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

using namespace gio;

namespace {

// The saved workbook, opened with its sheet Sheet active.
struct Saved
{
    // Sheet counts from 1. The component must be connected before OpenFile, and the sheet is
    // selected last, since the later cell reads go to whichever sheet is active.
    explicit Saved(const QString &Path, int Sheet = 1) : F(nullptr)
    {
        F.Connect();
        F.OpenFile(Path);
        F.SetActiveSheet(Sheet);
    }
    // Disconnecting here is why the tests keep a Saved in a block of its own or in a temporary: it
    // ends before the next Write goes to the same path.
    ~Saved() { F.Disconnect(); }
    // Row comes first and both count from 1, while the grid's own calls take the column first and
    // count from 0. With the fixture's start settings, grid cell (c, r) is read back as Text(r +
    // 1, c + 1).
    QString Text(int r, int c) { return F.GetCellValue(r, c).AsString(); }
    // A cell holds only an index into the workbook's format list, so the format takes two lookups.
    // Tests that need to know whether cells share a format compare the index itself.
    TWbFormat Format(int r, int c) { return F.GetFormatList(F.GetCellFormat(r, c)); }
    TXLSFile F;
};

// Sets up a 3 x 3 grid with one fixed row and one fixed column, so workbook row 1 and column 1 are
// the fixed cells and the first normal cell is B2. Tests resize the grid and switch options as
// they go; an option stays as set for the later writes of the same test.
class Export : public IO
{
protected:
    Export()
    {
        // The application's forms: the grid's first cell goes to A1.
        Comp.SetGridStartRow(0);
        Comp.SetGridStartCol(0);
        Grid.SetColCount(3);
        Grid.SetRowCount(3);
        Grid.SetFixedRows(1);
        Grid.SetFixedCols(1);
        Path = Dir.filePath(QStringLiteral("out.xls"));
        // Each write makes the file anew; updating an existing file is tested on its own.
        Comp.Options()->SetExportOverwrite(omAlways);
    }

    // Runs the export with defaults that name no sheet and give no position. The sheet name,
    // position and insert mode matter to the tests that set omNever and write into a workbook
    // already at Path.
    void Write(const QString &SheetName = QString(), int SheetPos = -1,
               TInsertInSheet Mode = InsertInSheet_Clear)
    {
        Comp.XLSExport(Path, SheetName, SheetPos, 1, Mode);
    }

    // The one target shared by Write, the Saved readers and the tests that plant a file there
    // beforehand.
    QString Path;
};

} // namespace

TEST_F(Export, CellsLandFromA1AndOnlyTheFixedCellsTakeTheFixedLook)
{
    // The text carries the column, then the row, so a swap of the two would show: workbook row 2,
    // column 3 is grid column 2, row 1, and must read "t21".
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Grid.SetCells(c, r, QStringLiteral("t%1%2").arg(c).arg(r));
    Grid.SetLook(glClassic);
    Grid.SetFixedColor(clYellow);
    Grid.SetColor(clWhite);
    Grid.FixedFont()->SetStyle(TFontStyles{fsBold});
    Write();

    Saved S(Path);
    EXPECT_EQ(S.Text(1, 1), QStringLiteral("t00"));
    EXPECT_EQ(S.Text(3, 3), QStringLiteral("t22"));
    EXPECT_EQ(S.Text(2, 3), QStringLiteral("t21"));
    EXPECT_EQ(S.F.MaxRow(), 3);
    EXPECT_EQ(S.F.MaxCol(), 3);
    // Gives a cell's fill as a colour. Pattern 1 is taken as unfilled and reported as white
    // without looking at the colour index; for other patterns the index is resolved through the
    // workbook's palette.
    const auto Fill = [&](int r, int c) {
        const TWbFillPattern p = S.Format(r, c).FillPattern;
        return p.Pattern == 1 ? TColor(clWhite) : TColor(S.F.GetColorPalette(TColorPaletteRange(p.FgColorIndex)));
    };
    // These points are workbook positions with X as the column and Y as the row, hence the swapped
    // order in the calls. The five are the whole of row 1 and column 1, the fixed cells of a 3 x 3
    // grid.
    for (const TPoint p : {TPoint{1, 1}, TPoint{2, 1}, TPoint{3, 1}, TPoint{1, 2}, TPoint{1, 3}}) {
        EXPECT_EQ(Fill(p.Y, p.X), TColor(clYellow)) << p.X << "," << p.Y;
        EXPECT_TRUE(S.Format(p.Y, p.X).Font.Style.Contains(flsBold)) << p.X << "," << p.Y;
    }
    // A normal cell in white is written with no fill at all, not with a white one, so the pattern
    // itself is checked here.
    for (const TPoint p : {TPoint{2, 2}, TPoint{3, 3}, TPoint{2, 3}}) {
        EXPECT_EQ(S.Format(p.Y, p.X).FillPattern.Pattern, 1) << p.X << "," << p.Y;
        EXPECT_FALSE(S.Format(p.Y, p.X).Font.Style.Contains(flsBold)) << p.X << "," << p.Y;
    }
    // Only the one workbook sheet of the template, under its own name, opened on it.
    EXPECT_EQ(S.F.SheetCount(), 1);
}

TEST_F(Export, ValuesGoOutAsFormulasTypedValuesOrStrings)
{
    // These four cells land in the workbook at B2, C2, B3 and C3, in the order they are set.
    Grid.SetCells(1, 1, QStringLiteral("=A1+1"));
    Grid.SetCells(2, 1, QStringLiteral("12.5%"));
    Grid.SetCells(1, 2, QStringLiteral("abc"));
    Grid.SetCells(2, 2, QStringLiteral("42"));

    Write();
    {
        Saved S(Path);
        EXPECT_EQ(S.F.GetCellFormula(2, 2), QStringLiteral("=A1+1"));
        // The percent text is split into a number and a look: "12.5%" becomes the double 0.125
        // with a format that contains the percent sign.
        const Variant p = S.F.GetCellValue(2, 3);
        EXPECT_EQ(p.VType(), varDouble);
        EXPECT_DOUBLE_EQ(p.AsDouble(), 0.125);
        EXPECT_TRUE(S.Format(2, 3).Format.contains(QLatin1Char('%')));
        EXPECT_EQ(S.F.GetCellValue(3, 2).VType(), varUString);
        EXPECT_EQ(S.Text(3, 2), QStringLiteral("abc"));
        EXPECT_DOUBLE_EQ(S.F.GetCellValue(3, 3).AsDouble(), 42.0);
    }

    // Without formulas the formula text goes through typed entry and stays text; without cell
    // formats everything is a string.
    Comp.Options()->SetExportFormulas(false);
    Write();
    {
        Saved S(Path);
        EXPECT_EQ(S.F.GetCellFormula(2, 2), QString());
        EXPECT_EQ(S.Text(2, 2), QStringLiteral("=A1+1"));
    }
    // Formulas are still switched off from the step before, so "=A1+1" stays text in this write
    // and in the next one too.
    Comp.Options()->SetExportCellFormats(false);
    Write();
    {
        Saved S(Path);
        EXPECT_EQ(S.F.GetCellValue(2, 3).VType(), varUString);
        EXPECT_EQ(S.Text(2, 3), QStringLiteral("12.5%"));
        EXPECT_EQ(S.Text(2, 2), QStringLiteral("=A1+1"));
    }
    // A column exported as strings by the event, the rest typed.
    Comp.Options()->SetExportCellFormats(true);
    // GridCol counts from 0 like the grid, so the 2 picks workbook column 3. That is why "12.5%"
    // is read back there with its percent sign and not as 0.125.
    Comp.OnExportColumnFormat = [](TObject *, int GridCol, int, int, int, const QString &, bool &AsString) {
        AsString = GridCol == 2;
    };
    Write();
    {
        Saved S(Path);
        EXPECT_EQ(S.Text(2, 3), QStringLiteral("12.5%"));
        EXPECT_DOUBLE_EQ(S.F.GetCellValue(3, 3).AsDouble(), 42.0);
        EXPECT_EQ(S.F.GetCellValue(3, 2).VType(), varUString);
    }
}

// Heights come back at 15 units a pixel and widths at 256 / 7 units a pixel. The vertical margin
// of 2 turns a 20-pixel row into (20 - 2) * 15 = 270. The horizontal margin is 0 here, so 64
// pixels give 64 * 256 / 7 = 2340.57, rounded to 2341.
TEST_F(Export, RowHeightsAndColumnWidthsLoseTheCellMargins)
{
    Grid.SetXYOffset(TPoint{0, 2});
    Grid.SetRowHeights(1, 20);
    Grid.SetColWidths(1, 64);
    Grid.SetColWidths(2, 1);
    Write();
    {
        Saved S(Path);
        EXPECT_EQ(S.F.GetRowHeight(2), 270);
        EXPECT_EQ(S.F.GetColumnWidth(2), 2341);
        EXPECT_EQ(S.F.GetColumnWidth(3), 37); // Round(256 / 7)
    }
    // A row no higher than its margin is written as 0; with the margins kept, as drawn.
    Grid.SetRowHeights(2, 2);
    // Grid row 2 is exactly as high as the margin, so (2 - 2) * 15 leaves 0. With the margins kept
    // the same row gives 2 * 15 = 30, and the 20-pixel row gives 300.
    Comp.Options()->SetExportCellMargins(false);
    Write();
    EXPECT_EQ(Saved(Path).F.GetRowHeight(3), 0);
    Comp.Options()->SetExportCellMargins(true);
    Write();
    {
        Saved S(Path);
        EXPECT_EQ(S.F.GetRowHeight(2), 300);
        EXPECT_EQ(S.F.GetRowHeight(3), 30);
    }
}

TEST_F(Export, AMergedAreaIsOneRangeWithOneFormatAndItsCoveredCellsWriteNothing)
{
    Grid.SetColCount(5);
    Grid.SetRowCount(4);
    // Every cell gets a text before the merge, so the cells that end up covered had something to
    // write; otherwise finding them empty would prove nothing.
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 4; ++r)
            Grid.SetCells(c, r, QStringLiteral("x"));
    // The merge starts at column 1, row 1 and is 3 columns wide and 2 rows high. That is grid
    // columns 1 to 3 and rows 1 to 2, or B2:D3 in the workbook, which gives the 2, 2, 4, 3
    // expected below.
    Grid.MergeCells(1, 1, 3, 2);
    Grid.SetCells(1, 1, QStringLiteral("merged"));
    Grid.SetColors(1, 1, clRed);
    Write();

    Saved S(Path);
    ASSERT_EQ(S.F.CellMergedListCount(), 1);
    const TXlsCellRange m = S.F.GetCellMergedList(0);
    EXPECT_EQ((std::array<int, 4>{m.Left, m.Top, m.Right, m.Bottom}), (std::array<int, 4>{2, 2, 4, 3}));
    EXPECT_EQ(S.Text(2, 2), QStringLiteral("merged"));
    const int32_t xf = S.F.GetCellFormat(2, 2);
    for (int r = 2; r <= 3; ++r)
        for (int c = 2; c <= 4; ++c) {
            // Comparing the index, not the look, proves that the whole range uses one format
            // entry, the covered cells included.
            EXPECT_EQ(S.F.GetCellFormat(r, c), xf) << r << "," << c;
            if (r != 2 || c != 2)
                EXPECT_EQ(S.F.GetCellValue(r, c).VType(), varEmpty) << r << "," << c;
        }
    // The first cell to the right of the range still exports its own text, so the skipping ends at
    // the range's edge.
    EXPECT_EQ(S.Text(2, 5), QStringLiteral("x"));
}

TEST_F(Export, TextsAreCleanedOfRichTextLineBreaksAndMarkup)
{
    // Grid row 1 is workbook row 2, and grid column n is workbook column n + 1, so the RTF text
    // set in column 6 is read back from column 7.
    Grid.SetColCount(7);
    Grid.SetCells(1, 1, QStringLiteral("{\\rtf1\\ansi plain words}"));
    Grid.SetCells(6, 1, QStringLiteral("{\\rtf1\\ansi {\\b Hi}\\par}"));
    Grid.SetCells(2, 1, QStringLiteral("a\r\nb\rc"));
    Grid.SetCells(3, 1, QStringLiteral("a<BR>b"));
    Grid.SetCells(4, 1, QStringLiteral("<b>bold</b> &amp; &NBSP;&quot;q&quot;"));
    Grid.SetCells(5, 1, QStringLiteral("{\\rtf1 not closed"));
    Comp.Options()->SetExportHTMLTags(false);
    Write();
    {
        Saved S(Path);
        EXPECT_EQ(S.Text(2, 2), QStringLiteral("plain words"));
        // Line breaks in a cell's text, whether CR LF or a lone CR, come out as a single LF, while
        // a <BR> tag comes out as CR LF. Either kind turns on text wrapping, without which the
        // cell would show one line.
        EXPECT_EQ(S.Text(2, 3), QStringLiteral("a\nb\nc"));
        EXPECT_TRUE(S.Format(2, 3).WrapText);
        EXPECT_EQ(S.Text(2, 4), QStringLiteral("a\r\nb"));
        EXPECT_TRUE(S.Format(2, 4).WrapText);
        // Tags vanish and entities are decoded, with their names matched in any case, as &NBSP;
        // shows. No break results, so wrapping stays off.
        EXPECT_EQ(S.Text(2, 5), QStringLiteral("bold &  \"q\""));
        EXPECT_FALSE(S.Format(2, 5).WrapText);
        // RTF whose braces do not close is not converted; the text goes out unchanged.
        EXPECT_EQ(S.Text(2, 6), QStringLiteral("{\\rtf1 not closed"));
        EXPECT_EQ(S.Text(2, 7), QStringLiteral("Hi"));
    }
    // Markup kept, and the raw RTF when asked for.
    Comp.Options()->SetExportHTMLTags(true);
    Comp.Options()->SetExportRawRTF(true);
    Write();
    {
        Saved S(Path);
        EXPECT_EQ(S.Text(2, 4), QStringLiteral("a<BR>b"));
        // With markup kept, the <BR> is ordinary text and not a break, so the cell is not wrapped
        // either.
        EXPECT_FALSE(S.Format(2, 4).WrapText);
    }
}

TEST_F(Export, ColoursTakeTheNearestStandardEntryOrAFreeOne)
{
    // A colour with no exact entry in the standard palette; with that palette in force it must
    // settle for another entry, while pure red is found exactly.
    const TColor odd = TColor(RGB(0x12, 0x34, 0x56));
    Grid.SetColors(1, 1, odd);
    Grid.SetColors(2, 1, clRed);
    Write();
    int standard = 0;
    {
        Saved S(Path);
        standard = S.Format(2, 2).FillPattern.FgColorIndex;
        EXPECT_NE(TColor(S.F.GetColorPalette(TColorPaletteRange(standard))), odd);
        EXPECT_EQ(TColor(S.F.GetColorPalette(TColorPaletteRange(S.Format(2, 3).FillPattern.FgColorIndex))),
                  TColor(clRed));
    }
    // Outside the standard palette an entry may be redefined, so the cell now reads back as
    // exactly the odd colour, through an entry whose index lies from 3 to 55.
    Comp.Options()->SetUseExcelStandardColorPalette(false);
    Write();
    Saved S(Path);
    const int own = S.Format(2, 2).FillPattern.FgColorIndex;
    EXPECT_EQ(TColor(S.F.GetColorPalette(TColorPaletteRange(own))), odd);
    EXPECT_GE(own, 3);
    EXPECT_LE(own, 55);
    // Red, an exact match, keeps its entry: no later colour may take it over.
    const int red = S.Format(2, 3).FillPattern.FgColorIndex;
    EXPECT_NE(red, own);
    EXPECT_EQ(TColor(S.F.GetColorPalette(TColorPaletteRange(red))), TColor(clRed));
}

TEST_F(Export, GridLinesBecomeThinBordersInTheGridLineColour)
{
    Grid.SetGridLineColor(clBlue);
    // With goVertLine on and goHorzLine off, the exported cell has its top and bottom borders and
    // none at the sides.
    Grid.SetOptions(Grid.Options() - goHorzLine + goVertLine);
    Comp.Options()->SetExportHardBorders(true);
    Write();
    Saved S(Path);
    const TWbBorders b = S.Format(2, 2).Borders;
    EXPECT_EQ(b.Top.Style, fbs_Thin);
    EXPECT_EQ(b.Bottom.Style, fbs_Thin);
    EXPECT_EQ(b.Left.Style, fbs_None);
    EXPECT_EQ(b.Right.Style, fbs_None);
    // A border stores a palette index, so its colour is compared only after the palette lookup.
    EXPECT_EQ(TColor(S.F.GetColorPalette(TColorPaletteRange(b.Top.ColorIndex))), TColor(clBlue));
}

TEST_F(Export, BordersCarryToTheNeighbours)
{
    // A cell's right border is the next cell's left one, its bottom border the top of the cell below.
    Grid.OnGetCellBorder = [](TObject *, int ARow, int ACol, TPen *Pen, TCellBorders &Borders) {
        // The handler is given the row before the column, the reverse of the grid's own calls. It
        // touches a single cell, which is B2 in the workbook; for the rest, Borders and Pen stay
        // as they came in.
        if (ACol == 1 && ARow == 1) {
            Borders = TCellBorders{cbRight, cbBottom};
            Pen->SetColor(clRed);
        }
    };
    Write();
    Saved S(Path);
    EXPECT_EQ(S.Format(2, 3).Borders.Left.Style, fbs_Thin);
    EXPECT_EQ(S.Format(3, 2).Borders.Top.Style, fbs_Thin);
    EXPECT_EQ(TColor(S.F.GetColorPalette(TColorPaletteRange(S.Format(3, 2).Borders.Top.ColorIndex))), TColor(clRed));
    // C3 meets the bordered cell only at a corner, so it must gain nothing from it.
    EXPECT_EQ(S.Format(3, 3).Borders.Top.Style, fbs_None);
    EXPECT_EQ(S.Format(3, 3).Borders.Left.Style, fbs_None);
}

TEST_F(Export, CommentsAndPicturesGoWithTheirCells)
{
    Grid.AddComment(1, 1, QStringLiteral("a note"));
    TBitmap bmp;
    bmp.SetSize(20, 10);
    Grid.AddBitmap(2, 2, &bmp, false, haLeft, vaTop);
    Write();
    {
        Saved S(Path);
        // The comments have to be parsed out of the opened workbook before GetCellComment is asked
        // for one.
        S.F.ParseComments();
        EXPECT_EQ(S.F.GetCellComment(2, 2), QStringLiteral("a note"));
        ASSERT_EQ(S.F.GetPicturesCount(-1), 1);
        TMemoryStream data;
        // Starting from xli_Unknown means a type that GetPicture leaves unset fails the check. The
        // picture went in as a bitmap and is stored as JPEG; its anchor counts from 1, so grid
        // cell (2, 2) is row 3, column 3.
        TXlsImgTypes type = xli_Unknown;
        TClientAnchor a;
        S.F.GetPicture(-1, 0, &data, type, a);
        EXPECT_EQ(type, xli_Jpeg);
        EXPECT_EQ(a.Row1, 3);
        EXPECT_EQ(a.Col1, 3);
    }
    // Without pictures, none.
    Comp.Options()->SetExportImages(false);
    Write();
    EXPECT_EQ(Saved(Path).F.GetPicturesCount(-1), 0);
}

TEST_F(Export, HiddenColumnsAreLeftOutOrWrittenHidden)
{
    Grid.SetColCount(4);
    for (int c = 0; c < 4; ++c)
        Grid.SetCells(c, 1, QStringLiteral("c%1").arg(c));
    // Hiding takes the column out of the grid's count and moves the later ones up: of c0 to c3, c3
    // now stands third and is written to workbook column 3.
    Grid.HideColumn(2);
    ASSERT_EQ(Grid.ColCount(), 3);
    Write();
    {
        Saved S(Path);
        EXPECT_EQ(S.Text(2, 3), QStringLiteral("c3"));
        EXPECT_EQ(S.F.MaxCol(), 3);
    }
    // The export may count hidden columns in while it works, so the grid is checked afterwards to
    // be as narrow as before, with its column still hidden.
    EXPECT_EQ(Grid.ColCount(), 3);
    Comp.Options()->SetExportHiddenColumns(true);
    Write();
    {
        Saved S(Path);
        // A column written hidden keeps its text and its old place, so c3 moves back to workbook
        // column 4. Hidden rows differ: further down, row 3 is written hidden but without its
        // "r2".
        EXPECT_EQ(S.Text(2, 3), QStringLiteral("c2"));
        EXPECT_TRUE(S.F.GetColumnHidden(3));
        EXPECT_EQ(S.Text(2, 4), QStringLiteral("c3"));
    }
    EXPECT_EQ(Grid.ColCount(), 3);
    EXPECT_EQ(Grid.NumHiddenColumns(), 1);
    // Hidden rows likewise: left out, or written hidden and empty.
    Grid.SetRowCount(4);
    // The row texts go into grid column 0, which lies before the hidden column, so they are read
    // from workbook column 1 whatever the column setting does.
    Grid.SetCells(0, 2, QStringLiteral("r2"));
    Grid.SetCells(0, 3, QStringLiteral("r3"));
    Grid.HideRow(2);
    ASSERT_EQ(Grid.RowCount(), 3);
    Write();
    {
        Saved S(Path);
        EXPECT_EQ(S.Text(3, 1), QStringLiteral("r3"));
        EXPECT_FALSE(S.F.GetRowHidden(3));
    }
    Comp.Options()->SetExportHiddenRows(true);
    Write();
    {
        Saved S(Path);
        EXPECT_TRUE(S.F.GetRowHidden(3));
        EXPECT_EQ(S.Text(3, 1), QString());
        EXPECT_EQ(S.Text(4, 1), QStringLiteral("r3"));
    }
    EXPECT_EQ(Grid.RowCount(), 3);
    EXPECT_EQ(Grid.NumHiddenRows(), 1);
}

TEST_F(Export, AnOverwriteAnsweredNoWritesAndOpensNothing)
{
    Grid.SetCells(1, 1, QStringLiteral("new"));
    // The question is asked only about a file that exists, so one is put there first. Its bytes
    // are no workbook, which makes any write to it plain to see.
    xfile::WriteFile(Path, QByteArray("old bytes"));
    Comp.Options()->SetExportOverwrite(omWarn);
    Comp.Options()->SetExportShowInExcel(true);
    {
        TUiScript ui;
        // The answer has to be queued before Write, since the dialog comes up inside the export.
        ui.AnswerNext(mrNo);
        Write();
        ASSERT_EQ(ui.RecordsOf(TUiKind::MessageDlg).size(), 1u);
        EXPECT_EQ(ui.Messages().value(0), QStringLiteral("File %1 already exists\rOk to overwrite ?").arg(Path));
        // Showing the file is switched on, yet an export that was declined must not reach the
        // shell.
        EXPECT_TRUE(ui.RecordsOf(TUiKind::Shell).empty());
    }
    EXPECT_EQ(xfile::ReadFile(Path), QByteArray("old bytes"));

    // Yes replaces even a file that is no workbook, and the shell is asked to open it.
    TUiScript ui;
    ui.AnswerNext(mrYes);
    Write();
    EXPECT_EQ(Saved(Path).Text(2, 2), QStringLiteral("new"));
    ASSERT_EQ(ui.RecordsOf(TUiKind::Shell).size(), 1u);
    EXPECT_EQ(ui.RecordsOf(TUiKind::Shell)[0].Text, Path);
}

TEST_F(Export, AFailingExportLeavesTheOldFileAsItWas)
{
    Grid.SetCells(1, 1, QStringLiteral("first"));
    Write();
    const QByteArray before = xfile::ReadFile(Path);
    ASSERT_FALSE(before.isEmpty());

    // Wider than a sheet, under every overwrite mode.
    Grid.SetColCount(300);
    // An .xls sheet has 256 columns, so a text in grid column 299 cannot be placed.
    Grid.SetCells(299, 1, QStringLiteral("far"));
    for (TOverwriteMode m : {omNever, omAlways}) {
        Comp.Options()->SetExportOverwrite(m);
        // omNever updates the file already there and omAlways builds a new one; both must fail
        // without changing a byte of the old file or the grid's column count.
        EXPECT_THROW(Write(), Exception) << int(m);
        EXPECT_EQ(xfile::ReadFile(Path), before) << int(m);
        EXPECT_EQ(Grid.ColCount(), 300);
    }
    // The failed exports must also leave no half-written or temporary file beside the target.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.xls")});

    // A target that is no workbook, or a damaged one, is not updated.
    Grid.SetColCount(3);
    Comp.Options()->SetExportOverwrite(omNever);
    for (const QByteArray &bad : {QByteArray("no workbook at all"), before.left(before.size() / 2)}) {
        xfile::WriteFile(Path, bad);
        EXPECT_THROW(Write(), Exception);
        EXPECT_EQ(xfile::ReadFile(Path), bad);
    }
}

TEST_F(Export, AnExistingWorkbookGainsOrReusesANamedSheet)
{
    // Makes a two-sheet workbook at the very path that Write uses, which the assertion below
    // confirms. The cell (5, 5) lies outside the 3 x 3 grid, so only clearing the sheet can remove
    // it.
    const QString book = Book(
        [](TXLSFile &F) {
            F.SetActiveSheetName(QStringLiteral("Data"));
            F.SetCellValue(1, 1, Variant(QStringLiteral("kept")));
            F.SetActiveSheet(2);
            F.SetActiveSheetName(QStringLiteral("Old"));
            F.SetCellValue(5, 5, Variant(QStringLiteral("stale")));
        },
        QStringLiteral("out.xls"), 2);
    ASSERT_EQ(book, Path);
    Grid.SetCells(1, 1, QStringLiteral("grid"));
    Comp.Options()->SetExportOverwrite(omNever);

    // A name not in the file: a new sheet after the others.
    Write(QStringLiteral("Results"));
    {
        Saved S(Path, 3);
        EXPECT_EQ(S.F.SheetCount(), 3);
        EXPECT_EQ(S.F.ActiveSheetName(), QStringLiteral("Results"));
        EXPECT_EQ(S.Text(2, 2), QStringLiteral("grid"));
        S.F.SetActiveSheet(1);
        EXPECT_EQ(S.Text(1, 1), QStringLiteral("kept"));
    }
    // A position inside the sheets puts it there.
    Write(QStringLiteral("First"), 1);
    {
        Saved S(Path, 1);
        EXPECT_EQ(S.F.SheetCount(), 4);
        EXPECT_EQ(S.F.ActiveSheetName(), QStringLiteral("First"));
    }
    // A name found (in any case) is cleared and written.
    Write(QStringLiteral("old"));
    {
        // The sheets are now First, Data, Old and Results, so the match is the third and no fifth
        // is added. It also takes the spelling that was asked for, "old".
        Saved S(Path, 3);
        EXPECT_EQ(S.F.SheetCount(), 4);
        EXPECT_EQ(S.F.ActiveSheetName(), QStringLiteral("old"));
        EXPECT_EQ(S.F.GetCellValue(5, 5).VType(), varEmpty);
        EXPECT_EQ(S.Text(2, 2), QStringLiteral("grid"));
    }
    // Overwriting cells keeps the others.
    {
        TXLSFile F(nullptr, true);
        F.Connect();
        F.OpenFile(Path);
        F.SetActiveSheet(3);
        // Also outside the 3 x 3 grid: in overwriting mode this cell must survive, where clearing
        // would have emptied it.
        F.SetCellValue(6, 6, Variant(QStringLiteral("stays")));
        F.Save(true, Path, {}, {});
    }
    Write(QStringLiteral("OLD"), -1, InsertInSheet_OverwriteCells);
    {
        Saved S(Path, 3);
        EXPECT_EQ(S.Text(6, 6), QStringLiteral("stays"));
        EXPECT_EQ(S.Text(2, 2), QStringLiteral("grid"));
    }
}

TEST_F(Export, TheInsertingModesMakeRoomForTheGridInAFoundSheet)
{
    // A 10 x 3 grid from its first cell; the sheet's marker cells lie outside what the grid
    // writes, so where they end up shows how many rows or columns went in, and where.
    Grid.SetRowCount(10);
    Grid.SetFixedRows(0);
    Grid.SetFixedCols(0);
    Grid.SetCells(0, 0, QStringLiteral("grid"));
    Comp.Options()->SetExportOverwrite(omNever);
    const struct
    {
        // InsertRows puts in all 10 grid rows, so a marker in row 2 moves to 12. The mode that
        // excepts the first and second puts in 10 - 2 = 8 below row 1, so row 2 moves to 10 and
        // row 1 stays. With 3 columns the same sums give 2 + 3 = 5 and 2 + 1 = 3.
        TInsertInSheet Mode;
        int Row, Col;       // the marker
        int NewRow, NewCol; // where it is after the export
    } cases[] = {
        {InsertInSheet_InsertRows, 2, 5, 12, 5},
        {InsertInSheet_InsertRowsExceptFirstAndSecond, 2, 5, 10, 5},
        {InsertInSheet_InsertRowsExceptFirstAndSecond, 1, 5, 1, 5},
        {InsertInSheet_InsertCols, 12, 2, 12, 5},
        {InsertInSheet_InsertColsExceptFirstAndSecond, 12, 2, 12, 3},
        {InsertInSheet_InsertColsExceptFirstAndSecond, 12, 1, 12, 1},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(int(k.Mode));
        // Each case starts from a fresh workbook, so no marker or grid text of an earlier case can
        // be mistaken for its own.
        QFile::remove(Path);
        Book([&](TXLSFile &F) {
            F.SetActiveSheetName(QStringLiteral("Data"));
            F.SetCellValue(k.Row, k.Col, Variant(QStringLiteral("marker")));
        },
             QStringLiteral("out.xls"));
        // The name differs from the sheet's "Data" only in case. If it were not found, a second
        // sheet would be added and the count below would be 2.
        Write(QStringLiteral("data"), -1, k.Mode);
        Saved S(Path, 1);
        EXPECT_EQ(S.F.SheetCount(), 1);
        EXPECT_EQ(S.Text(k.NewRow, k.NewCol), QStringLiteral("marker"));
        EXPECT_EQ(S.Text(1, 1), QStringLiteral("grid"));
    }
}

TEST_F(Export, WithoutAGridNothingIsTouched)
{
    TProGridExcelIO lone(nullptr);
    xfile::WriteFile(Path, QByteArray("old"));
    // Caught by hand and not with EXPECT_THROW, because the message is checked too. FAIL covers an
    // export that returns without throwing.
    try {
        lone.XLSExport(Path, QString(), -1, 1, InsertInSheet_Clear);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("There is no ProStringGrid assigned to this component"));
    }
    EXPECT_EQ(xfile::ReadFile(Path), QByteArray("old"));
}

TEST_F(Export, AGridImportedBackHoldsItsTexts)
{
    Grid.SetColCount(4);
    Grid.SetRowCount(5);
    // Row 0 holds words and the other rows whole numbers, so the round trip covers cells written
    // as text and cells written as typed values.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 5; ++r)
            Grid.SetCells(c, r, r == 0 ? QStringLiteral("site%1").arg(c) : QString::number(c * r));
    Grid.SetCells(0, 0, QStringLiteral("species"));
    Write();

    TProStringGrid back(nullptr);
    TProGridExcelIO in(nullptr);
    in.SetProStringGrid(&back);
    // The import must start at the same grid cell as the export did. In the next test the start is
    // left at its default and A1 arrives in grid cell (1, 1).
    in.SetGridStartRow(0);
    in.SetGridStartCol(0);
    in.XLSImport(Path);
    // The sizes are asserted first, so the comparison below does not run on a grid of another
    // shape.
    ASSERT_EQ(back.RowCount(), 5);
    ASSERT_EQ(back.ColCount(), 4);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 5; ++r)
            EXPECT_EQ(back.Cells(c, r), Grid.Cells(c, r)) << c << "," << r;
}

TEST_F(Export, FormulaConstantsComeBackBitForBit)
{
    // A formula imported as its text and exported again keeps its constants exactly.
    const QString src = Book([](TXLSFile &F) {
        // Constants that need all their digits: a double can take 17 significant digits to be told
        // from its neighbours, so shorter output would change the value.
        F.SetCellFormula(1, 1, QStringLiteral("=0.1+0.2*3.0000000000000004-1.2345678901234567E+300"));
    });
    TProStringGrid g(nullptr);
    TProGridExcelIO in(nullptr);
    in.SetProStringGrid(&g);
    in.Options()->SetImportCellProperties(true);
    in.XLSImport(src);
    // The text is rebuilt from the stored formula, so its form may differ from what was typed: the
    // exponent E+300 comes back as E300, with the same value.
    const QString text = g.Cells(1, 1);
    EXPECT_EQ(text, QStringLiteral("=0.1+0.2*3.0000000000000004-1.2345678901234567E300"));

    in.XLSExport(Path, QString(), -1, 1, InsertInSheet_Clear);
    Saved S(Path);
    EXPECT_EQ(S.F.GetCellFormula(1, 1), text);
}

TEST_F(Export, PrintSettingsGridLinesAndOutlineLevelsGoWithTheSheet)
{
    Grid.SetRowCount(7);
    Grid.PrintSettings()->Orientation = poLandscape;
    Grid.PrintSettings()->RepeatFixedRows = true;
    Comp.Options()->SetExportShowGridLines(false);
    // The node stands in grid row 1, workbook row 2, and its span of 3 counts the node's own row.
    // That leaves workbook rows 3 and 4 as details at outline level 1.
    Grid.AddNode(1, 3);
    Write();
    {
        Saved S(Path);
        EXPECT_EQ(S.F.PrintScale(), 100);
        EXPECT_EQ(S.F.PrintOptions() & 6, 0); // landscape, printer settings valid
        EXPECT_FALSE(S.F.ShowGridLines());
        ASSERT_EQ(S.F.GetExcelNameCount(), 1);
        // The repeated fixed row is stored as a defined name made of the single character 7, whose
        // range is row 1 across all 256 columns.
        EXPECT_EQ(S.F.GetRangeName(1), QString(QChar(7)));
        EXPECT_EQ((std::array<int, 4>{S.F.GetRangeR1(1), S.F.GetRangeC1(1), S.F.GetRangeR2(1), S.F.GetRangeC2(1)}),
                  (std::array<int, 4>{1, 1, 1, 256}));
        // The node's detail rows below it.
        const int levels[] = {0, 0, 1, 1, 0, 0};
        for (int r = 1; r <= 6; ++r)
            EXPECT_EQ(S.F.GetRowOutlineLevel(r), levels[r - 1]) << r;
    }
    // Portrait, titles of rows and columns, and no print settings at all when not asked for.
    Grid.PrintSettings()->Orientation = poPortrait;
    Grid.PrintSettings()->RepeatFixedCols = true;
    Write();
    {
        Saved S(Path);
        // Portrait sets the bit worth 2, which was clear for landscape; the bit worth 4 stays
        // clear in both.
        EXPECT_EQ(S.F.PrintOptions() & 6, 2);
        // Repeating rows and columns together still takes one name, not two.
        EXPECT_EQ(S.F.GetExcelNameCount(), 1);
    }
    Comp.Options()->SetExportPrintOptions(false);
    Comp.Options()->SetExportCellProperties(false);
    Write();
    {
        Saved S(Path);
        EXPECT_EQ(S.F.GetExcelNameCount(), 0);
        EXPECT_EQ(S.F.GetRowOutlineLevel(3), 0);
    }
}

TEST_F(Export, RotationAlignmentAndLockFollowTheCell)
{
    const struct
    {
        // Angles from 0 to 90 are stored as they are, and those turning downwards as 90 plus their
        // size: -45 gives 135, 300 is -60 and gives 150, and 270 is -90 and gives 180. An angle of
        // 180 is outside that range and is written as 0.
        int16_t Angle;
        int Rotation; // what the workbook cell holds
    } angles[] = {{45, 45}, {90, 90}, {-45, 135}, {300, 150}, {270, 180}, {180, 0}, {0, 0}};
    // One column for each angle plus the fixed one; angle i goes to grid column i + 1 and is read
    // back from workbook column i + 2.
    Grid.SetColCount(int(std::size(angles)) + 1);
    for (size_t i = 0; i < std::size(angles); ++i)
        Grid.SetRotated(int(i) + 1, 1, angles[i].Angle);
    Grid.SetAlignments(1, 2, taRightJustify);
    Grid.SetAlignments(2, 2, taCenter);
    Grid.SetVAlignment(vtaCenter);
    // Only grid cell (1, 2), workbook B3, is read-only; its neighbour C3 shows that the lock is
    // set cell by cell.
    Grid.SetReadOnly(1, 2, true);
    Comp.Options()->SetExportReadonlyCellsAsLocked(true);
    Write();

    Saved S(Path);
    for (size_t i = 0; i < std::size(angles); ++i)
        EXPECT_EQ(S.Format(2, int(i) + 2).Rotation, angles[i].Rotation) << angles[i].Angle;
    EXPECT_EQ(S.Format(3, 2).HAlignment, fha_right);
    EXPECT_EQ(S.Format(3, 3).HAlignment, fha_center);
    EXPECT_EQ(S.Format(3, 2).VAlignment, fva_center);
    EXPECT_TRUE(S.Format(3, 2).Locked);
    EXPECT_FALSE(S.Format(3, 3).Locked);
}

namespace {

// Hears the export's notifications.
class TNotedGrid : public TProStringGrid
{
public:
    TNotedGrid() : TProStringGrid(nullptr) {}
    std::vector<std::pair<TGridExportState, int>> Heard;

protected:
    void ExportNotification(TGridExportState AState, int ARow) override { Heard.emplace_back(AState, ARow); }
};

} // namespace

TEST_F(Export, TheGridHearsTheExportAndGetsItsCountsBackWhenItFails)
{
    TNotedGrid g;
    g.SetColCount(3);
    g.SetRowCount(2);
    Comp.SetProStringGrid(&g);
    std::vector<int> rows;
    // Progress is reported for each cell, not each row: a grid of 3 columns and 2 rows gives row 0
    // three times and then row 1 three times. RowTot is the last row's index, 1, not the number of
    // rows.
    Comp.OnProgress = [&](TObject *, int Sheet, int Sheets, int Row, int RowTot) {
        EXPECT_EQ(Sheet, 1);
        EXPECT_EQ(Sheets, 1);
        EXPECT_EQ(RowTot, 1);
        rows.push_back(Row);
    };
    Write();
    using P = std::pair<TGridExportState, int>;
    // The start and the end carry -1, as they belong to no row.
    EXPECT_EQ(g.Heard, (std::vector<P>{{esExportStart, -1}, {esExportNewRow, 0}, {esExportNewRow, 1}, {esExportDone, -1}}));
    EXPECT_EQ(rows, (std::vector<int>{0, 0, 0, 1, 1, 1}));

    // Failing halfway, with a hidden column and hidden rows that the export counts in for a while.
    g.Heard.clear();
    // Throws once row 2 is reached, after the start was announced and rows were written, so the
    // export has to undo its changes to the grid on the way out.
    Comp.OnProgress = [](TObject *, int, int, int Row, int) {
        if (Row == 2)
            throw Exception(QStringLiteral("stopped"));
    };
    g.SetColCount(30);
    g.SetRowCount(5);
    g.HideColumn(1);
    g.HideRow(1);
    Comp.Options()->SetExportHiddenRows(true);
    // Taken after the hiding, so these are the visible counts that must be back once the exception
    // has passed.
    const int cols = g.ColCount(), rowsBefore = g.RowCount();
    EXPECT_THROW(Write(), Exception);
    EXPECT_EQ(g.ColCount(), cols);
    EXPECT_EQ(g.RowCount(), rowsBefore);
    EXPECT_EQ(g.NumHiddenColumns(), 1);
    EXPECT_EQ(g.NumHiddenRows(), 1);
    ASSERT_FALSE(g.Heard.empty());
    EXPECT_EQ(g.Heard.front(), (P{esExportStart, -1}));
    // A failed export must not end with the done notification; a listener can take that state as
    // success.
    EXPECT_NE(g.Heard.back().first, esExportDone);

    // Too wide for a sheet, the hidden column exported with it: refused before the grid hears of it.
    g.Heard.clear();
    // The handler that throws is removed, so the exception can come only from the sheet limit. The
    // 256 visible columns fit exactly; the hidden one exported with them makes 257.
    Comp.OnProgress = nullptr;
    Comp.Options()->SetExportHiddenColumns(true);
    g.SetColCount(256);
    EXPECT_THROW(Write(), EXlsSheetLimit);
    EXPECT_TRUE(g.Heard.empty());
    EXPECT_EQ(g.ColCount(), 256);
    EXPECT_EQ(g.NumHiddenColumns(), 1);
}

TEST_F(Export, PicturesKeepTheirJpegBytesAndTheirPlaceInTheCell)
{
    Grid.SetColCount(4);
    TJPEGImage jpeg;
    jpeg.LoadFromData(JpegBytes());
    Grid.CreatePicture(1, 1, false, noStretch, 0, haLeft, vaTop)->SetGraphic(&jpeg);
    TBitmap bmp;
    bmp.SetSize(20, 10);
    Grid.AddBitmap(2, 1, &bmp, false, haRight, vaTop);
    Grid.AddBitmap(3, 1, &bmp, false, haCenter, vaTop);
    Write();

    Saved S(Path);
    ASSERT_EQ(S.F.GetPicturesCount(-1), 3);
    // Keyed by the anchor's column, so the checks do not depend on the order in which the workbook
    // lists its pictures. The size check below also catches two pictures landing in one column.
    std::map<int, std::pair<TClientAnchor, QByteArray>> byColumn;
    for (int k = 0; k < 3; ++k) {
        TMemoryStream data;
        TXlsImgTypes type = xli_Unknown;
        TClientAnchor a;
        S.F.GetPicture(-1, k, &data, type, a);
        EXPECT_EQ(type, xli_Jpeg);
        byColumn[a.Col1] = {a, data.Bytes()};
    }
    ASSERT_EQ(byColumn.size(), 3u);
    // A picture that is already JPEG is stored with its own bytes and not encoded again, which
    // would change them.
    EXPECT_EQ(byColumn[2].second, JpegBytes());
    // One pixel in from the left; against the right side of the 64-pixel cell (44 in); centred (22
    // in); in 1/1024 of the workbook column, which lost the cell margin.
    const double w = 64 - Grid.XYOffset().X;
    EXPECT_NEAR(byColumn[2].first.Dx1, 1 * 1024 / w, 1);
    EXPECT_NEAR(byColumn[3].first.Dx1, 44 * 1024 / w, 1);
    EXPECT_NEAR(byColumn[4].first.Dx1, 22 * 1024 / w, 1);
    EXPECT_EQ(byColumn[3].first.Row1, 2);
}
