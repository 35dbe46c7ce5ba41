// A workbook sheet imported into a grid: where cells land, how values arrive as text or typed
// values, sizes and looks under a zoom, merged areas, pictures, comments and outline groups.
#include "IOFixture.h"

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/rtl/ComponentStream.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/Streams.h"
#include "grid/interaction/input/GridReset.h"
#include "tests/progrid/xls/compound/OleFixture.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cmath>

using namespace gio;

TEST_F(IO, CellsLandAfterTheStartsAndMergedAreasAreWrittenOnce)
{
    const QString path = Book([](TXLSFile &F) {
        F.SetCellValue(1, 1, Variant(QStringLiteral("A1")));
        F.SetCellValue(2, 2, Variant(QStringLiteral("B2")));
        F.SetCellValue(2, 3, Variant(QStringLiteral("C2")));
        F.SetCellValue(3, 2, Variant(QStringLiteral("B3")));
        F.SetCellValue(3, 3, Variant(QStringLiteral("C3")));
        F.SetCellValue(3, 5, Variant(QStringLiteral("E3")));
        F.MergeCells(2, 2, 3, 3);
        F.MergeCells(3, 4, 3, 5); // D3:E3, beside the other in the same row
    });

    Comp.XLSImport(path);
    EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("A1"));
    EXPECT_EQ(Grid.RowCount(), 4);
    EXPECT_EQ(Grid.ColCount(), 6);
    EXPECT_TRUE(Grid.IsBaseCell(2, 2));
    EXPECT_EQ(Grid.CellSpan(2, 2), (TPoint{1, 1}));
    EXPECT_EQ(Grid.CellSpan(4, 3), (TPoint{1, 0}));
    EXPECT_EQ(Grid.GetGridCell(2, 2), QStringLiteral("B2"));
    for (const TPoint p : {TPoint{3, 2}, TPoint{2, 3}, TPoint{3, 3}, TPoint{5, 3}})
        EXPECT_EQ(Grid.GetGridCell(p.X, p.Y), QString()) << p.X << "," << p.Y;

    // Without clearing, the covered cells keep what the grid had: they are not written at all.
    Comp.Options()->SetImportClearCells(false);
    Grid.SplitAllCells();
    Grid.SetGridCell(3, 2, QStringLiteral("keep"));
    Grid.SetGridCell(3, 3, QStringLiteral("keep"));
    Comp.XLSImport(path);
    EXPECT_EQ(Grid.GetGridCell(3, 2), QStringLiteral("keep"));
    EXPECT_EQ(Grid.GetGridCell(3, 3), QStringLiteral("keep"));

    // Starting at grid cell (0, 0), and from workbook row 3 on: B3 lies inside B2:C3, not at its top.
    Comp.Options()->SetImportClearCells(true);
    Comp.SetGridStartRow(0);
    Comp.SetGridStartCol(0);
    Comp.XLSImport(path);
    EXPECT_EQ(Grid.Cells(0, 0), QStringLiteral("A1"));
    EXPECT_EQ(Grid.GetGridCell(1, 1), QStringLiteral("B2"));
    Comp.SetXlsStartRow(3);
    Comp.XLSImport(path);
    EXPECT_EQ(Grid.GetGridCell(1, 0), QString());
    EXPECT_EQ(Grid.GetGridCell(4, 0), QString());
    EXPECT_EQ(Grid.GetGridCell(3, 0), QString());
}

TEST_F(IO, ValuesArriveRenderedOrTyped)
{
    TColor red = 0;
    const QString path = Book([&](TXLSFile &F) {
        red = TColor(F.GetColorPalette(3));
        F.SetCellValue(1, 1, Variant(2.0));
        F.SetCellFormulaX(1, 2, QStringLiteral("=A1+1"), Variant(3.0));
        F.SetCellValueX(1, 3, TXlsCellValue{Variant(0.5), NumberFormat(F, QStringLiteral("0.00%")), false});
        F.SetCellValueX(1, 4, TXlsCellValue{Variant(40606.5), NumberFormat(F, QStringLiteral("yyyy-mm-dd hh:mm")), false});
        F.SetCellValue(1, 5, Variant(QStringLiteral("two\nlines")));
        F.SetCellComment(1, 1, QStringLiteral("a note"), Anchor(2, 0, 1, 0, 4, 4));
        F.SetRowOutlineLevel(2, 3, 1);
        F.SetCellValue(3, 1, Variant(1.0));
        TWbFormat red = F.GetFormatList(15);
        red.FillPattern.Pattern = 2;
        red.FillPattern.FgColorIndex = 3;
        F.SetCellValueX(3, 2, TXlsCellValue{Variant(4.0), F.AddFormat(red), false});
        F.SetInvalidateFormulas(false); // the file keeps the formula's result
    });

    // Defaults: results rendered with the cell's format; no comments, groups or colours.
    const TColor plain = Grid.GetColors(2, 3);
    ASSERT_NE(plain, red);
    Comp.XLSImport(path);
    EXPECT_EQ(Grid.Cells(2, 1), QStringLiteral("3"));
    EXPECT_EQ(Grid.Cells(3, 1), QStringLiteral("50.00%"));
    EXPECT_EQ(Grid.Cells(4, 1), QStringLiteral("2011-03-04 12:00"));
    EXPECT_EQ(Grid.Cells(5, 1), QStringLiteral("two\r\nlines"));
    QString note;
    EXPECT_FALSE(Grid.IsComment(1, 1, note));
    EXPECT_EQ(Grid.NumNodes(), 0);
    EXPECT_EQ(Grid.GetColors(2, 3), plain);

    // Typed: a float stays a float, a date-and-time format still arrives as text.
    Comp.Options()->SetImportCellFormats(false);
    Comp.XLSImport(path);
    EXPECT_EQ(Grid.Floats(3, 1), 0.5);
    EXPECT_EQ(Grid.Cells(4, 1), QStringLiteral("2011-03-04 12:00"));

    // With the cell properties: formula text, comment, group, fill colour.
    Comp.Options()->SetImportCellFormats(true);
    Comp.Options()->SetImportCellProperties(true);
    Comp.XLSImport(path);
    EXPECT_EQ(Grid.Cells(2, 1), QStringLiteral("=A1+1"));
    EXPECT_TRUE(Grid.IsComment(1, 1, note));
    EXPECT_EQ(note, QStringLiteral("a note"));
    EXPECT_EQ(Grid.NumNodes(), 1);
    EXPECT_TRUE(Grid.IsNode(1));
    EXPECT_EQ(Grid.GetColors(2, 3), red);
    Comp.Options()->SetImportFormulas(false);
    Comp.XLSImport(path);
    EXPECT_EQ(Grid.Cells(2, 1), QStringLiteral("3"));
}

TEST_F(IO, LineBreaksReachTheCellsAsCrLf)
{
    const struct
    {
        const char *Stored;
        bool Unicode;
        const char *Shown;
    } cases[] = {
        {"a\nb", false, "a\r\nb"},
        {"a\rb", false, "a\r\nb"},
        {"a\n\rb", false, "a\r\nb"},
        {"a\r\nb", false, "a\r\nb"},
        {"a\nb", true, "a\r\nb"},
        {"a\r\nb", true, "a\r\r\nb"},
    };
    for (const auto &x : cases) {
        const QString path = Book([&](TXLSFile &F) { F.SetCellValue(1, 1, Variant(QString::fromUtf8(x.Stored))); });
        Comp.SetUseUnicode(x.Unicode);
        Comp.XLSImport(path);
        EXPECT_EQ(Grid.GetWideCells(1, 1), QString::fromUtf8(x.Shown)) << x.Stored << x.Unicode;
    }
}

TEST_F(IO, DatesOfA1904WorkbookAreMovedToThe1900Count)
{
    const QString path = Book([](TXLSFile &F) {
        F.SetOptions1904Dates(true);
        F.SetCellValueX(1, 1, TXlsCellValue{Variant(100.0), NumberFormat(F, QStringLiteral("yyyy-mm-dd")), false});
        F.SetCellValueX(1, 2, TXlsCellValue{Variant(0.25), NumberFormat(F, QStringLiteral("hh:mm")), false});
    });
    Comp.Options()->SetImportCellFormats(false);
    Comp.XLSImport(path);
    EXPECT_EQ(Grid.Dates(1, 1), 1562.0);
    EXPECT_DOUBLE_EQ(Grid.Times(2, 1) - int(Grid.Times(2, 1)), 0.25);
}

TEST_F(IO, SizesFontsAndRotationFollowTheZoom)
{
    const QString path = Book([](TXLSFile &F) {
        F.SetSheetZoom(50);
        F.SetRowHeight(1, 300);
        F.SetColumnWidth(2, 256 * 14); // 98 pixels at 100%
        TWbFormat f = F.GetFormatList(15);
        f.Font.Size20 = 220;
        f.Font.Style = SetOfTWbFontStyle{} + flsBold;
        f.Rotation = 45;
        F.SetCellValueX(1, 1, TXlsCellValue{Variant(QStringLiteral("up")), F.AddFormat(f), false});
        f.Rotation = 135;
        F.SetCellValueX(1, 2, TXlsCellValue{Variant(QStringLiteral("down")), F.AddFormat(f), false});
        F.SetPrintOptions(0); // settings valid, landscape
    });
    Comp.Options()->SetImportCellProperties(true);
    Comp.SetZoomSaved(false);
    Comp.SetZoom(150);
    Comp.XLSImport(path);
    EXPECT_EQ(Grid.RowHeights(1), 30 + Grid.XYOffset().Y);
    EXPECT_EQ(Grid.ColWidths(2), 147 + Grid.XYOffset().X);
    EXPECT_EQ(Grid.GetFontSizes(1, 1), 16);
    EXPECT_TRUE(Grid.GetFontStyles(1, 1).Contains(fsBold));
    int angle = 0;
    EXPECT_TRUE(Grid.IsRotated(1, 1, angle));
    EXPECT_EQ(angle, 45);
    EXPECT_TRUE(Grid.IsRotated(2, 1, angle));
    EXPECT_EQ(angle, 315); // -45, as the grid reports it
    EXPECT_EQ(Grid.PrintSettings()->Orientation, poLandscape);
    EXPECT_EQ(Grid.VAlignment(), vtaBottom);

    // The sheet's own zoom.
    Comp.SetZoomSaved(true);
    Comp.XLSImport(path);
    EXPECT_EQ(Grid.RowHeights(1), 10 + Grid.XYOffset().Y);
    EXPECT_EQ(Grid.GetFontSizes(1, 1), 5);
}

TEST_F(IO, PicturesStartWhereMostOfThemLies)
{
    // Column offsets in 1/1024 of a width, row offsets in 1/255 of a height.
    const struct
    {
        int Col1, Dx1, Row1, Dy1;
        TPoint At;
    } cases[] = {
        {2, 600, 1, 0, {3, 1}},
        {2, 512, 1, 0, {2, 1}},
        {2, 0, 1, 127, {2, 1}},
        {2, 0, 1, 128, {2, 2}},
    };
    for (const auto &x : cases) {
        const QString path = Book([&](TXLSFile &F) {
            F.SetCellValue(1, 1, Variant(1.0));
            F.AddImage(Bytes(JpegBytes()), xli_Jpeg, Anchor(x.Col1, x.Dx1, x.Row1, x.Dy1, 4, 4), at_MoveAndResize);
        });
        Comp.XLSImport(path);
        EXPECT_TRUE(Grid.HasPicture(x.At.X, x.At.Y)) << x.Dx1 << " " << x.Dy1;
        EXPECT_EQ(Grid.CellSpan(x.At.X, x.At.Y), (TPoint{4 - x.At.X, 4 - x.At.Y}));
        EXPECT_FALSE(Grid.GetPicture(x.At.X, x.At.Y)->Bitmap()->Empty());
    }
}

TEST_F(IO, PicturesThatDoNotLoadLeaveNothingBehind)
{
    const QByteArray damaged = JpegBytes().left(40);
    const QString path = Book([&](TXLSFile &F) {
        F.SetCellValue(1, 3, Variant(1.0));
        F.AddImage(Bytes(EncodedAs("PNG")), xli_Png, Anchor(1, 0, 1, 0, 2, 2), at_MoveAndResize);
        F.AddImage(Bytes(damaged), xli_Jpeg, Anchor(1, 0, 7, 0, 2, 8), at_MoveAndResize);
        // A workbook keeps a bitmap without its file header.
        F.AddImage(Bytes(EncodedAs("BMP").mid(14)), xli_Bmp, Anchor(4, 0, 1, 0, 5, 2), at_MoveAndResize);
    });
    Comp.XLSImport(path);
    int pictures = 0;
    for (int r = 0; r < Grid.RowCount(); ++r)
        for (int c = 0; c < Grid.ColCount(); ++c)
            if (Grid.HasPicture(c, r))
                ++pictures;
    EXPECT_EQ(pictures, 1);
    EXPECT_TRUE(Grid.HasPicture(4, 1));
    // No area is left where a picture did not come in, and the grid grew only for the one that did:
    // to its last cells and one more.
    for (int r = 0; r < Grid.RowCount(); ++r)
        for (int c = 0; c < Grid.ColCount(); ++c)
            EXPECT_EQ(Grid.IsMergedCell(c, r), c >= 4 && c <= 5 && r >= 1 && r <= 2) << c << "," << r;
    EXPECT_EQ(Grid.RowCount(), 4);
    EXPECT_EQ(Grid.ColCount(), 7);
}

// A picture laid over a table never changes a value or where it stands: it merges only cells that
// hold nothing, from its first cell across and then down to the first cell taken, and one whose
// first cell holds a value, or that the grid cannot show, is left out without a trace.
TEST_F(IO, PicturesOverTheDataMergeNoCellThatHoldsAValue)
{
    // A 5 x 5 table of values with B2, C2, B3, C3 and B4 empty.
    const auto Empty = [](int c, int r) { return ((c == 2 || c == 3) && (r == 2 || r == 3)) || (c == 2 && r == 4); };
    const struct
    {
        const char *Where;
        TXlsImgTypes Type;
        int Col1, Row1, Col2, Row2;
        bool AreaC2C3; // a merged area of the sheet over C2:C3
        bool Placed;
        TPoint Span;
    } cases[] = {
        {"over empty cells", xli_Jpeg, 2, 2, 3, 3, false, true, {1, 1}},
        {"over empty cells and values", xli_Jpeg, 2, 2, 4, 4, false, true, {1, 1}},
        {"over a row with a value", xli_Jpeg, 2, 3, 3, 5, false, true, {1, 0}},
        {"down to a value", xli_Bmp, 2, 4, 2, 5, false, true, {0, 0}},
        {"from a value", xli_Jpeg, 1, 1, 3, 3, false, false, {}},
        {"a PNG over empty cells", xli_Png, 2, 2, 3, 3, false, false, {}},
        {"beside a merged area", xli_Jpeg, 2, 2, 3, 3, true, true, {0, 1}},
    };
    for (const auto &x : cases) {
        SCOPED_TRACE(x.Where);
        const QByteArray picture = x.Type == xli_Jpeg ? JpegBytes() : x.Type == xli_Bmp ? EncodedAs("BMP").mid(14) : EncodedAs("PNG");
        const QString path = Book([&](TXLSFile &F) {
            for (int r = 1; r <= 5; ++r)
                for (int c = 1; c <= 5; ++c)
                    if (!Empty(c, r))
                        F.SetCellValue(r, c, Variant(double(r * 10 + c)));
            if (x.AreaC2C3)
                F.MergeCells(2, 3, 3, 3);
            F.AddImage(Bytes(picture), x.Type, Anchor(x.Col1, 0, x.Row1, 0, x.Col2, x.Row2), at_MoveAndResize);
        });
        Comp.XLSImport(path);
        for (int r = 1; r <= 5; ++r)
            for (int c = 1; c <= 5; ++c) {
                EXPECT_EQ(Grid.Cells(c, r), Empty(c, r) ? QString() : QString::number(r * 10 + c)) << c << "," << r;
                const bool inPicture = x.Placed && c >= x.Col1 && c <= x.Col1 + x.Span.X && r >= x.Row1 && r <= x.Row1 + x.Span.Y;
                const bool inArea = x.AreaC2C3 && c == 3 && (r == 2 || r == 3);
                EXPECT_EQ(Grid.IsMergedCell(c, r), (inPicture && x.Span != TPoint{0, 0}) || inArea) << c << "," << r;
                EXPECT_EQ(Grid.HasPicture(c, r), x.Placed && c == x.Col1 && r == x.Row1) << c << "," << r;
            }
        if (x.Placed) {
            EXPECT_EQ(Grid.CellSpan(x.Col1, x.Row1), x.Span);
            EXPECT_FALSE(Grid.GetPicture(x.Col1, x.Row1)->Bitmap()->Empty());
        }
        // The grid grows for a picture it shows, to its last cells and one more; for no other.
        EXPECT_EQ(Grid.RowCount(), x.Placed ? std::max(6, x.Row2 + 2) : 6);
        EXPECT_EQ(Grid.ColCount(), x.Placed ? std::max(6, x.Col2 + 2) : 6);
    }
}

TEST_F(IO, AWorkbookWrittenThroughTheFileObjectComesBackWhole)
{
    const QString path = Book([](TXLSFile &F) {
        const char *head[] = {"species", "site 1", "site 2"};
        for (int c = 1; c <= 3; ++c)
            F.SetCellValue(1, c, Variant(QString::fromUtf8(head[c - 1])));
        for (int r = 2; r <= 6; ++r) {
            F.SetCellValue(r, 1, Variant(QStringLiteral("sp%1").arg(r - 1)));
            F.SetCellValue(r, 2, Variant(double(r * 3)));
            F.SetCellValue(r, 3, Variant(r * 0.25));
        }
        F.SetCellFormulaX(7, 2, QStringLiteral("=SUM(B2:B6)"), Variant(60.0));
        F.MergeCells(8, 1, 8, 3);
        F.SetCellValue(8, 1, Variant(QStringLiteral("total")));
        F.SetColumnWidth(1, 256 * 20);
        F.SetRowHeight(2, 600);
        F.SetCellComment(2, 2, QStringLiteral("counted twice"), Anchor(3, 0, 2, 0, 5, 5));
        F.SetRowOutlineLevel(3, 5, 1);
        F.AddImage(Bytes(JpegBytes()), xli_Jpeg, Anchor(5, 0, 2, 0, 6, 4), at_MoveAndResize);
        F.SetInvalidateFormulas(false);
    });
    Comp.Options()->SetImportCellProperties(true);
    Comp.Options()->SetImportFormulas(false);
    Comp.XLSImport(path);

    EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("species"));
    EXPECT_EQ(Grid.Cells(3, 1), QStringLiteral("site 2"));
    EXPECT_EQ(Grid.Cells(1, 6), QStringLiteral("sp5"));
    EXPECT_EQ(Grid.Cells(2, 6), QStringLiteral("18"));
    EXPECT_EQ(Grid.Cells(3, 2), QStringLiteral("0.5"));
    EXPECT_EQ(Grid.Cells(2, 7), QStringLiteral("60"));
    EXPECT_EQ(Grid.CellSpan(1, 8), (TPoint{2, 0}));
    EXPECT_EQ(Grid.Cells(1, 8), QStringLiteral("total"));
    EXPECT_EQ(Grid.ColWidths(1), 140 + Grid.XYOffset().X);
    EXPECT_EQ(Grid.RowHeights(2), 40 + Grid.XYOffset().Y);
    QString note;
    EXPECT_TRUE(Grid.IsComment(2, 2, note));
    EXPECT_EQ(note, QStringLiteral("counted twice"));
    EXPECT_TRUE(Grid.IsNode(2));
    EXPECT_EQ(Grid.GetNodeSpan(2), 4);
    EXPECT_TRUE(Grid.HasPicture(5, 2));
    EXPECT_EQ(Grid.GetAlignments(2, 6), taRightJustify);
    EXPECT_EQ(Grid.GetAlignments(1, 6), taLeftJustify);
}

// Nested levels: a group starts at a row of its level and runs down to the first row of a lower
// one; a row the sheet does not hold is level 0 and ends every group.
TEST_F(IO, NestedOutlineLevelsImportAsNestedGroups)
{
    const QString path = Book([](TXLSFile &F) {
        F.SetCellValue(1, 1, Variant(QStringLiteral("top")));
        const int levels[] = {0, 1, 2, 2, 1, 0, 3, 1, 2};
        for (int r = 1; r <= 9; ++r)
            if (levels[r - 1] != 0)
                F.SetRowOutlineLevel(r, r, levels[r - 1]);
        F.SetCellValue(12, 1, Variant(QStringLiteral("end")));
    });
    Comp.Options()->SetImportCellProperties(true);
    Comp.XLSImport(path);

    // Grid row = sheet row; a group's node is the row above its first row.
    const struct
    {
        int Row, Span;
    } nodes[] = {{1, 5}, {2, 3}, {6, 2}, {7, 3}, {8, 2}};
    for (const auto &n : nodes) {
        EXPECT_TRUE(Grid.IsNode(n.Row)) << n.Row;
        EXPECT_EQ(Grid.GetNodeSpan(n.Row), n.Span) << n.Row;
    }
    EXPECT_EQ(Grid.NumNodes(), 5);
}

// Rows the sheet does not hold (2 to 4) are reported too, though nothing is read of them.
TEST_F(IO, ProgressIsReportedAfterEachRow)
{
    const QString path = Book([](TXLSFile &F) {
        for (int r : {1, 5})
            F.SetCellValue(r, 1, Variant(double(r)));
    });
    std::vector<std::vector<int>> seen;
    Comp.OnProgress = [&](TObject *Sender, int Sheet, int Sheets, int Row, int Rows) {
        EXPECT_EQ(Sender, &Comp);
        EXPECT_TRUE(Grid.LockUpdate());
        seen.push_back({Sheet, Sheets, Row, Rows});
    };
    Comp.XLSImport(path);
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1, 1, 0, 4}, {1, 1, 1, 4}, {1, 1, 2, 4}, {1, 1, 3, 4}, {1, 1, 4, 4}}));
    EXPECT_FALSE(Grid.LockUpdate());
}

TEST_F(IO, OrientationLockAndAFixedGridSize)
{
    // Print options: 4 = the printer settings are not valid, 2 = portrait.
    const struct
    {
        uint8_t Options;
        TPrinterOrientation Before, After;
    } orientations[] = {
        {2, poLandscape, poPortrait},
        {0, poPortrait, poLandscape},
        {4, poPortrait, poPortrait},
        {6, poLandscape, poLandscape},
    };
    for (const auto &x : orientations) {
        const QString path = Book([&](TXLSFile &F) {
            F.SetCellValue(1, 1, Variant(1.0));
            F.SetPrintOptions(x.Options);
        });
        Grid.PrintSettings()->Orientation = x.Before;
        Comp.XLSImport(path);
        EXPECT_EQ(Grid.PrintSettings()->Orientation, x.After) << int(x.Options);
    }

    const QString path = Book([](TXLSFile &F) {
        for (int r = 1; r <= 6; ++r)
            for (int c = 1; c <= 6; ++c)
                F.SetCellValue(r, c, Variant(double(r * 10 + c)));
        TWbFormat open = F.GetFormatList(15);
        open.Locked = false;
        F.SetCellValueX(2, 2, TXlsCellValue{Variant(22.0), F.AddFormat(open), false});
    });
    Comp.Options()->SetImportLockedCellsAsReadonly(true);
    Comp.SetAutoResizeGrid(false);
    Grid.SetRowCount(4);
    Grid.SetColCount(3);
    Comp.XLSImport(path);
    EXPECT_EQ(Grid.RowCount(), 4);
    EXPECT_EQ(Grid.ColCount(), 3);
    EXPECT_EQ(Grid.Cells(2, 3), QStringLiteral("32"));
    EXPECT_TRUE(Grid.GetReadOnly(1, 1));
    EXPECT_FALSE(Grid.GetReadOnly(2, 2));
}

// The import reads the "Workbook" stream alone: a file whose other streams are damaged still
// imports, and nothing of them is copied on the way.
TEST_F(IO, OnlyTheWorkbookStreamIsReadOnImport)
{
    const QString path = Book([](TXLSFile &F) {
        F.SetCellValue(1, 1, Variant(QStringLiteral("species")));
        F.SetCellValue(2, 2, Variant(7.0));
    });
    const QByteArray wb = WorkbookStream(path);
    // A second stream whose chain runs back into itself.
    ole::Layout L = ole::Build({ole::Root(), ole::Stream(QStringLiteral("Workbook"), wb),
                                ole::Stream(QStringLiteral("Extra"), ole::Pattern(5000))});
    ole::Put32(L.Bytes, L.FatPos(L.Start[2] + 1), L.Start[2]);
    const QString damaged = Dir.filePath(QStringLiteral("damaged.xls"));
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(L.Bytes);
    out.close();

    Comp.XLSImport(damaged);
    EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("species"));
    EXPECT_EQ(Grid.Cells(2, 2), QStringLiteral("7"));
    Comp.LoadSheetNames(damaged);
    EXPECT_EQ(Comp.SheetNamesCount(), 1);

    // The file object opened for reading refuses to save what it cannot write whole.
    TXLSFile F(nullptr, true);
    F.ReadOnly = true;
    F.Connect();
    F.OpenFile(path);
    EXPECT_THROW(F.Save(true, Dir.filePath(QStringLiteral("again.xls")), {}, {}), Exception);
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("again.xls"))));
    F.Disconnect();
}

namespace {

// A file object that counts the cells the import reads from it.
class TCellReadCounter : public TXLSFile
{
public:
    explicit TCellReadCounter(int &Reads) : TXLSFile(nullptr), FReads(Reads) {}
    TXlsCellValue GetCellValueX(int32_t aRow, int32_t aCol) override
    {
        ++FReads;
        return TXLSFile::GetCellValueX(aRow, aCol);
    }

private:
    int &FReads;
};

class TCellReadCounting : public TExcelAdapter
{
public:
    int Reads = 0;
    TExcelFile *GetWorkbook() override { return new TCellReadCounter(Reads); }
};

class TCountedIO : public TProGridExcelIO
{
public:
    using TProGridExcelIO::SetAdapter;
};

} // namespace

// A sheet whose range reaches far beyond its cells (a row far below, a cell far right) sizes the
// grid to the range, but only the cells it holds, the areas it merges and the grid's own texts
// are looked at.
TEST_F(IO, ASheetsRangeBeyondItsCellsCostsOnlyWhatItHolds)
{
    const QString path = Book([](TXLSFile &F) {
        F.SetCellValue(1, 1, Variant(QStringLiteral("A1")));
        F.SetCellValue(2, 100, Variant(2.0));
        F.MergeCells(5, 3, 6, 4); // no cell holds anything
        F.SetRowHeight(3000, 600);
    });
    TCellReadCounting adapter;
    TCountedIO c;
    c.SetProStringGrid(&Grid);
    c.SetAdapter(&adapter);
    c.Options()->SetImportClearCells(false);
    Grid.SetColCount(60);
    Grid.SetRowCount(2000);
    Grid.SetCells(50, 1500, QStringLiteral("before"));
    Grid.SetCells(2, 1, QStringLiteral("before"));

    c.XLSImport(path);
    EXPECT_EQ(Grid.RowCount(), 3001);
    EXPECT_EQ(Grid.ColCount(), 101);
    EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("A1"));
    EXPECT_EQ(Grid.Cells(100, 2), QStringLiteral("2"));
    // An empty workbook cell empties the grid's text under it, as everywhere in the range.
    EXPECT_EQ(Grid.Cells(50, 1500), QString());
    EXPECT_EQ(Grid.Cells(2, 1), QString());
    EXPECT_EQ(Grid.CellSpan(3, 5), (TPoint{1, 1}));
    EXPECT_EQ(Grid.RowHeights(3000), 40 + Grid.XYOffset().Y);
    // The two cells, the area's first cell and the two grid texts, and the last cell of each row
    // the sheet holds once more, for the last column with a value.
    EXPECT_EQ(adapter.Reads, 7);
}

// The grid keeps an object for each merged cell: an area of a whole sheet would take millions of
// them. One import's areas merge 65,536 grid cells at most, in the order of their first rows; an area
// reaching past what is left merges over its first rows that fit, and the values still land.
TEST_F(IO, MergedAreasOfHugeSizeMergeOnlyAsFarAsTheImportsShareOfCells)
{
    const QString path = Book([](TXLSFile &F) {
        F.MergeCells(1, 1, 1, 2);          // A1:B1, 2 cells
        F.MergeCells(2, 2, 60000, 201);    // B2:GS60000, 12 million cells
        F.MergeCells(60001, 1, 60100, 3);  // A60001:C60100
        F.MergeCells(60101, 1, 60101, 200); // A60101:GR60101, wider than what is left
        F.SetCellValue(2, 2, Variant(QStringLiteral("top left")));
        F.SetCellValue(60100, 4, Variant(QStringLiteral("last")));
        F.SetCellValue(1, 201, Variant(QStringLiteral("far right")));
        F.SetCellValue(60101, 1, Variant(QStringLiteral("alone")));
    });
    Comp.XLSImport(path);
    EXPECT_EQ(Grid.RowCount(), 60102);
    EXPECT_EQ(Grid.ColCount(), 202);
    EXPECT_EQ(Grid.CellSpan(1, 1), (TPoint{1, 0}));
    // 65,534 cells left: 327 rows of 200.
    EXPECT_EQ(Grid.CellSpan(2, 2), (TPoint{199, 326}));
    EXPECT_EQ(Grid.CellSpan(2, 329), (TPoint{0, 0}));
    EXPECT_EQ(Grid.GetGridCell(2, 2), QStringLiteral("top left"));
    // 134 left: 44 rows of 3.
    EXPECT_EQ(Grid.CellSpan(1, 60001), (TPoint{2, 43}));
    EXPECT_EQ(Grid.CellSpan(1, 60045), (TPoint{0, 0}));
    EXPECT_EQ(Grid.GetGridCell(4, 60100), QStringLiteral("last"));
    // 2 left, less than one row of the last area.
    EXPECT_EQ(Grid.CellSpan(1, 60101), (TPoint{0, 0}));
    EXPECT_EQ(Grid.GetGridCell(1, 60101), QStringLiteral("alone"));
}

namespace {

// A file object that cannot tell which rows its sheet holds: the import asks it of every row.
class TEveryRowFile : public TXLSFile
{
public:
    TEveryRowFile() : TXLSFile(nullptr) {}
    int32_t NextHeldRow(int32_t aRow) override { return aRow; }
};

class TEveryRowAdapter : public TExcelAdapter
{
public:
    TExcelFile *GetWorkbook() override { return new TEveryRowFile; }
};

// The grid's saved image without the window's handle, which differs from grid to grid.
QByteArray GridImage(TProStringGrid &G)
{
    TMemoryStream s;
    G.SetSaveFixedCells(true);
    G.SaveToBinStream(&s);
    QByteArray b(static_cast<const char *>(s.Memory()), qsizetype(s.Size()));
    const qsizetype id = b.indexOf(QByteArray("\x02ID", 3));
    if (id >= 0 && id + 3 < b.size()) {
        const int tag = b[id + 3];
        b.remove(id, 4 + (tag == int(TValueType::vaInt32) ? 4 : tag == int(TValueType::vaInt16) ? 2 : 1));
    }
    return b;
}

} // namespace

// Rows the sheet holds nothing of are passed over a stretch at a time; the grid ends as when the
// file is asked of every row: heights, row looks, outline levels, a comment in a row without cells,
// an area merged from a row without cells and the grid's own texts, under every option that reads
// them, in files LibreOffice and gnumeric made too.
TEST_F(IO, RowsTheSheetDoesNotHoldImportAsWhenEveryRowIsAsked)
{
    const QString built = Book([](TXLSFile &F) {
        F.SetCellValue(2, 2, Variant(QStringLiteral("B2")));
        F.SetRowHeight(40, 700);
        TWbFormat blue = F.GetFormatList(15);
        blue.FillPattern.Pattern = 2;
        blue.FillPattern.FgColorIndex = 12;
        F.SetRowFormat(50, F.AddFormat(blue));
        F.SetRowOutlineLevel(60, 62, 2);
        F.SetCellComment(80, 3, QStringLiteral("a note alone"), Anchor(4, 0, 79, 0, 6, 83));
        F.MergeCells(90, 2, 91, 3);
        F.SetCellValue(200, 4, Variant(4.5));
    });
    ASSERT_TRUE(QFile::exists(built));
    TEveryRowAdapter everyRow;
    for (const QString &path : {built, TestDataPath(QStringLiteral("xls-roundtrip/libreoffice-three-sheets.xls")),
                                TestDataPath(QStringLiteral("xls-roundtrip/gnumeric-three-sheets.xls")),
                                TestDataPath(QStringLiteral("xls/cellkinds.xls"))})
        for (int options = 0; options < 8; ++options) {
            QByteArray image[2];
            for (int asked = 0; asked < 2; ++asked) {
                TProStringGrid g(nullptr);
                g.SetColCount(8);
                g.SetRowCount(120);
                g.SetCells(5, 85, QStringLiteral("the grid's own"));
                g.SetCells(3, 70, QStringLiteral("and another"));
                TCountedIO c;
                c.SetProStringGrid(&g);
                if (asked)
                    c.SetAdapter(&everyRow);
                c.Options()->SetImportCellProperties(options & 1);
                c.Options()->SetImportLockedCellsAsReadonly(options & 2);
                c.Options()->SetImportClearCells(!(options & 4));
                c.Options()->SetImportCellSizes(true);
                c.XLSImport(path);
                image[asked] = GridImage(g);
                if (path == built && (options & 1)) {
                    EXPECT_EQ(g.GetComment(3, 80), QStringLiteral("a note alone"));
                    EXPECT_EQ(g.CellSpan(2, 90), (TPoint{1, 1}));
                }
            }
            EXPECT_EQ(image[0], image[1]) << path.toStdString() << " " << options;
        }
}

// With the cells' looks (or locked cells read-only), a cell the sheet does not hold takes its row's
// or column's look in the rows the sheet holds; a row it does not hold (a row far below reached by
// one ROW record) keeps the grid's look, so that such a file cannot give millions of cells a look.
TEST_F(IO, LooksOfCellsTheSheetDoesNotHoldReachOnlyTheRowsItHolds)
{
    const QString path = Book([](TXLSFile &F) {
        F.SetCellValue(1, 3, Variant(QStringLiteral("C1")));
        TWbFormat blue = F.GetFormatList(15);
        blue.FillPattern.Pattern = 2;
        blue.FillPattern.FgColorIndex = 12;
        F.SetColumnFormat(2, F.AddFormat(blue));
        F.SetRowHeight(3000, 600);
    });
    Comp.Options()->SetImportCellProperties(true);
    Comp.Options()->SetImportLockedCellsAsReadonly(true);
    Comp.XLSImport(path);
    ASSERT_EQ(Grid.RowCount(), 3001);
    const TColor blue = Grid.GetColors(2, 1);
    EXPECT_NE(blue, clNone);
    EXPECT_NE(blue, clWhite);
    for (const int row : {1, 3000}) {
        EXPECT_EQ(Grid.GetColors(2, row), blue) << row;
        EXPECT_TRUE(Grid.GetReadOnly(2, row)) << row;
    }
    EXPECT_EQ(Grid.GetColors(2, 1500), clNone);
    EXPECT_FALSE(Grid.GetReadOnly(2, 1500));
}

// Looks reach the cells the sheet holds, blank ones with a fill or a border too, and the cells of
// a held row whose row or column format looks otherwise than the default format; a cell that
// only the widest row's reach puts in the range keeps the grid's own look and gets no
// properties, so that a sheet of one wide row and many narrow ones does not cost rows x width.
TEST_F(IO, LooksReachTheCellsTheSheetHoldsAndTheCellsWhoseLookDiffers)
{
    const QString path = Book([](TXLSFile &F) {
        const auto Filled = [&](int Color) {
            TWbFormat f = F.GetFormatList(15);
            f.FillPattern.Pattern = 2;
            f.FillPattern.FgColorIndex = Color;
            return F.AddFormat(f);
        };
        TWbFormat bold = F.GetFormatList(15);
        bold.Font.Style = SetOfTWbFontStyle{} + flsBold;
        F.SetCellValueX(1, 1, TXlsCellValue{Variant(QStringLiteral("bold")), F.AddFormat(bold), false});
        F.SetCellValue(1, 8, Variant(QStringLiteral("the widest row ends here")));
        F.SetCellFormat(2, 2, Filled(13));
        TWbFormat framed = F.GetFormatList(15);
        framed.Borders.Bottom.Style = fbs_Thin;
        framed.Borders.Bottom.ColorIndex = 8;
        F.SetCellFormat(3, 3, F.AddFormat(framed));
        F.SetColumnFormat(4, Filled(11));
        F.SetRowFormat(5, Filled(12));
        F.SetCellValue(5, 5, Variant(QStringLiteral("x")));
        F.SetCellValue(6, 1, Variant(QStringLiteral("plain")));
    });
    Comp.Options()->SetImportCellProperties(true);
    Comp.XLSImport(path);
    ASSERT_EQ(Grid.ColCount(), 9);
    EXPECT_TRUE(Grid.GetFontStyles(1, 1).Contains(fsBold));
    const TColor yellow = Grid.GetColors(2, 2), green = Grid.GetColors(4, 1), blue = Grid.GetColors(1, 5);
    for (const TColor c : {yellow, green, blue}) {
        EXPECT_NE(c, clNone);
        EXPECT_NE(c, clWhite);
    }
    EXPECT_NE(yellow, green);
    EXPECT_NE(green, blue);
    // The blank cell with a border comes in with the workbook's font as before.
    EXPECT_NE(Grid.GetGridObject(3, 3), nullptr);
    EXPECT_EQ(Grid.GetFontNames(3, 3), Grid.GetFontNames(1, 6));
    for (const int row : {1, 2, 3, 6})
        EXPECT_EQ(Grid.GetColors(4, row), green) << row;
    for (const int col : {2, 4, 8})
        EXPECT_EQ(Grid.GetColors(col, 5), blue) << col;
    EXPECT_NE(Grid.GetGridObject(1, 6), nullptr);

    // Blank cells of the default format keep the grid's look.
    for (const TPoint p : {TPoint{2, 1}, TPoint{7, 1}, TPoint{3, 2}, TPoint{8, 6}}) {
        EXPECT_EQ(Grid.GetGridObject(p.X, p.Y), nullptr) << p.X << "," << p.Y;
        EXPECT_EQ(Grid.GetColors(p.X, p.Y), clNone) << p.X << "," << p.Y;
    }
}

namespace {

// A grid that takes every count and size one at a time.
class TOneByOneGrid : public TProStringGrid
{
public:
    using TProStringGrid::TProStringGrid;

protected:
    bool SizesSettleOnce() const override { return false; }
    bool LayoutSettlesOnce() const override { return false; }
};

struct TShownState
{
    bool Bars[2];
    TGridScrollInfo Info[2];
    int LeftCol, TopRow, ClientWidth, ClientHeight;
    int ColCount, RowCount, FixedCols, FixedRows, Col, Row;
    TGridRect Selection;
    std::vector<int> Widths, Heights;
    bool operator==(const TShownState &o) const
    {
        const auto same = [](const TGridScrollInfo &a, const TGridScrollInfo &b) {
            return a.Min == b.Min && a.Max == b.Max && a.Page == b.Page && a.Pos == b.Pos;
        };
        const auto sameRect = [](const TGridRect &a, const TGridRect &b) {
            return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
        };
        return Bars[0] == o.Bars[0] && Bars[1] == o.Bars[1] && same(Info[0], o.Info[0]) && same(Info[1], o.Info[1])
               && LeftCol == o.LeftCol && TopRow == o.TopRow && ClientWidth == o.ClientWidth
               && ClientHeight == o.ClientHeight && ColCount == o.ColCount && RowCount == o.RowCount
               && FixedCols == o.FixedCols && FixedRows == o.FixedRows && Col == o.Col && Row == o.Row
               && sameRect(Selection, o.Selection) && Widths == o.Widths && Heights == o.Heights;
    }
};

TShownState ShownState(TProStringGrid &G)
{
    TShownState s{};
    for (int v = 0; v < 2; ++v) {
        s.Bars[v] = G.ScrollBarShown(v);
        s.Info[v] = G.GetScrollInfo(v);
    }
    s.LeftCol = G.LeftCol();
    s.TopRow = G.TopRow();
    s.ClientWidth = G.ClientWidth();
    s.ClientHeight = G.ClientHeight();
    s.ColCount = G.ColCount();
    s.RowCount = G.RowCount();
    s.FixedCols = G.FixedCols();
    s.FixedRows = G.FixedRows();
    s.Col = G.Col();
    s.Row = G.Row();
    s.Selection = G.Selection();
    for (int c = 0; c < G.ColCount(); ++c)
        s.Widths.push_back(G.ColWidths(c));
    for (int r = 0; r < G.RowCount(); ++r)
        s.Heights.push_back(G.RowHeights(r));
    return s;
}

// A grid of Cols x Rows cells on a shown form; OneByOne: one that settles each change alone.
TProStringGrid *ShownGrid(TForm &Form, bool OneByOne, int Cols, int Rows)
{
    Form.SetBounds(0, 0, 700, 500);
    TProStringGrid *g = OneByOne ? new TOneByOneGrid(&Form) : new TProStringGrid(&Form);
    g->SetParent(&Form);
    g->SetBounds(0, 0, 420, 260);
    g->SetColCount(Cols);
    g->SetRowCount(Rows);
    Form.Show();
    QCoreApplication::processEvents();
    return g;
}

// What the grid shows now, and after a page down across and down.
void ShownNowAndPaged(TProStringGrid &G, TShownState &Now, TShownState &Paged)
{
    Now = ShownState(G);
    G.Perform(WM_HSCROLL, MakeWParam(SB_PAGEDOWN, 0), 0);
    G.Perform(WM_VSCROLL, MakeWParam(SB_PAGEDOWN, 0), 0);
    Paged = ShownState(G);
}

} // namespace

// The counts and sizes of an import are worked out once on a shown grid: its scroll bars, first
// cells, client area, counts, fixed cells, selection and sizes end as when each is set alone,
// from the first cells, scrolled, with a stretched column, and with fixed cells and a selection
// on a grid larger than the sheet; a page scroll after it goes the same way.
TEST_F(IO, ImportedWidthsLeaveAShownGridAsWhenSetOneAtATime)
{
    const QString path = Book([](TXLSFile &F) {
        // Narrow columns before a wide last one: one at a time, the first cell the grid may
        // scroll to falls before it rises again. Rows likewise, low before a tall last one.
        for (int c = 1; c <= 30; ++c) {
            F.SetColumnWidth(c, c == 30 ? 12000 : c >= 20 ? 300 : 2000 + 150 * c);
            F.SetCellValue(c, c, Variant(double(c)));
            F.SetRowHeight(c, c == 30 ? 3000 : c >= 20 ? 120 : 200 + 20 * c);
        }
    });
    for (int setup = 0; setup < 4; ++setup) {
        TShownState imported[2], after[2];
        for (int oneByOne = 0; oneByOne < 2; ++oneByOne) {
            TForm form(nullptr);
            const int cells = setup == 1 ? 40 : setup == 3 ? 60 : 5;
            TProStringGrid *g = ShownGrid(form, oneByOne, cells, cells);
            if (setup == 1) {
                g->SetLeftCol(30);
                g->SetTopRow(25);
            }
            if (setup == 2) {
                g->ColumnSize()->SetStretchColumn(3);
                g->ColumnSize()->SetStretch(true);
            }
            if (setup == 3) {
                g->SetFixedCols(2);
                g->SetFixedRows(2);
                g->SetSelection(TGridRect{3, 4, 6, 9});
            }
            const bool barBefore = g->ScrollBarShown(false);
            TProGridExcelIO io;
            io.SetProStringGrid(g);
            io.XLSImport(path);
            QCoreApplication::processEvents();
            if (setup == 0) {
                EXPECT_FALSE(barBefore);
                EXPECT_TRUE(g->ScrollBarShown(false));
                EXPECT_NE(g->ColWidths(10), g->DefaultColWidth());
                EXPECT_NE(g->RowHeights(10), g->DefaultRowHeight());
            }
            ShownNowAndPaged(*g, imported[oneByOne], after[oneByOne]);
        }
        EXPECT_TRUE(imported[0] == imported[1]) << setup;
        EXPECT_TRUE(after[0] == after[1]) << setup;
    }
}

// A grid put back to a new grid's state between two uses settles once: shown, scrolled, with
// hidden columns, fixed cells and a selection, it ends as when every count and size settles alone.
TEST_F(IO, AResetLeavesAShownGridAsWhenSetOneAtATime)
{
    for (int setup = 0; setup < 3; ++setup) {
        TShownState reset[2], after[2];
        for (int oneByOne = 0; oneByOne < 2; ++oneByOne) {
            TForm form(nullptr);
            TProStringGrid *g = ShownGrid(form, oneByOne, 50, 80);
            g->SetFixedCols(3);
            g->SetFixedRows(2);
            for (int i = 0; i < 50; ++i)
                g->SetColWidths(i, 20 + 3 * i);
            g->SetRowHeights(70, 200);
            g->SetCells(45, 75, QStringLiteral("far"));
            if (setup == 1) {
                g->SetLeftCol(30);
                g->SetTopRow(60);
                g->SetSelection(TGridRect{31, 61, 34, 66});
            }
            if (setup == 2)
                g->HideColumns(5, 9);
            ResetGridTo(*g, setup == 2 ? 12 : 5, setup == 2 ? 30 : 5, setup == 2 ? 0 : 1, 1);
            QCoreApplication::processEvents();
            ShownNowAndPaged(*g, reset[oneByOne], after[oneByOne]);
            EXPECT_EQ(g->GetGridCell(45, 75), QString());
        }
        EXPECT_TRUE(reset[0] == reset[1]) << setup;
        EXPECT_TRUE(after[0] == after[1]) << setup;
    }
}

// Without ImportNumberFormats a number goes in whole, whatever its format shows; dates, times and
// texts still as shown.
TEST_F(IO, NumbersGoInWholeWithoutTheirNumberFormats)
{
    const struct
    {
        double Value;
        const char *Format, *Shown, *Whole;
    } cases[] = {
        {0.02, "0.0", "0.0", "0.02"},
        {1234.5678, "#,##0.00", "1,234.57", "1234.5678"},
        {0.25, "0%", "25%", "0.25"},
        {-1.25, "0.0;[Red]-0.0", "-1.3", "-1.25"},
        {123456789.123, "0.00E+00", "1.23E+08", "123456789.123"},
        {M_PI, "General", "3.14159265358979", "3.14159265358979"},
        {40606, "yyyy-mm-dd", "2011-03-04", "2011-03-04"},
    };
    const QString path = Book([&](TXLSFile &F) {
        int c = 1;
        for (const auto &x : cases)
            F.SetCellValueX(1, c++, TXlsCellValue{Variant(x.Value), NumberFormat(F, QString::fromLatin1(x.Format)), false});
        F.SetCellValueX(1, c, TXlsCellValue{Variant(QStringLiteral("0.5")), NumberFormat(F, QStringLiteral("0")), false});
    });
    for (const bool formats : {true, false}) {
        Comp.Options()->SetImportNumberFormats(formats);
        Comp.XLSImport(path);
        int c = 1;
        for (const auto &x : cases)
            EXPECT_EQ(Grid.Cells(c++, 1), QString::fromLatin1(formats ? x.Shown : x.Whole)) << x.Format << " " << formats;
        EXPECT_EQ(Grid.Cells(c, 1), QStringLiteral("0.5"));
    }
    EXPECT_TRUE(TProGridExcelIO().Options()->ImportNumberFormats());
}

// A blank cell carries only a format, a row record a height or a format: a column where the import
// brings looks, a row where it brings looks or sizes, none where only texts come.
TEST_F(IO, BlankCellsAndRowsPastTheValuesMakeColumnsAndRowsOnlyForLooksOrSizes)
{
    const QString path = Book([](TXLSFile &F) {
        F.SetCellValue(1, 1, Variant(1.0));
        F.SetCellValue(2, 3, Variant(QStringLiteral("c")));
        TWbFormat f = F.GetFormatList(15);
        f.FillPattern.Pattern = 2;
        f.FillPattern.FgColorIndex = 3;
        const int32_t filled = F.AddFormat(f);
        F.SetCellFormat(2, 6, filled);
        F.SetCellFormat(5, 2, filled);
        F.SetRowHeight(9, 600);
    });
    const struct
    {
        bool Looks, Sizes;
        int Rows, Cols;
    } cases[] = {{false, false, 3, 4}, {false, true, 10, 4}, {true, true, 10, 7}, {true, false, 10, 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "looks " << c.Looks << ", sizes " << c.Sizes);
        Comp.Options()->SetImportCellProperties(c.Looks);
        Comp.Options()->SetImportCellSizes(c.Sizes);
        Comp.XLSImport(path);
        EXPECT_EQ(Grid.RowCount(), c.Rows);
        EXPECT_EQ(Grid.ColCount(), c.Cols);
        EXPECT_EQ(Grid.Cells(3, 2), QStringLiteral("c"));
        if (c.Looks)
            EXPECT_NE(Grid.GetColors(6, 2), Grid.GetColors(5, 2));
    }
    // A locked-cell import brings looks of the blank cells too.
    Comp.Options()->SetImportCellProperties(false);
    Comp.Options()->SetImportLockedCellsAsReadonly(true);
    Comp.XLSImport(path);
    EXPECT_EQ(Grid.RowCount(), 10);
    EXPECT_EQ(Grid.ColCount(), 7);
}

// A picture makes rows and columns for itself where the import brings looks or sizes, as the grid
// is the sheet laid out; where only the values come, the grid ends at them, and a picture beside or
// below them is left out. One within the values' cells comes in either way (its last row or column
// may lie just past them: it is cut there).
TEST_F(IO, PicturesGrowTheGridOnlyWhereTheImportBringsMoreThanValues)
{
    const struct
    {
        const char *Where;
        int Col1, Row1, Col2, Row2;
        // Grid size and whether the picture comes in: with the default options, with values only.
        int Rows, Cols;
        bool Placed;
        int ValueRows, ValueCols;
        bool ValuePlaced;
    } cases[] = {
        {"below", 2, 8, 3, 9, 11, 5, true, 4, 4, false},
        {"right", 8, 1, 9, 2, 4, 11, true, 4, 4, false},
        {"within the values", 1, 1, 2, 2, 4, 4, true, 4, 4, true},
        {"down to the last value", 2, 2, 3, 3, 5, 5, true, 4, 4, true},
        {"one cell past the last value", 2, 2, 4, 4, 6, 6, true, 4, 4, true},
        {"from the values on past them", 2, 2, 6, 3, 5, 8, true, 4, 4, false},
    };
    for (const auto &x : cases) {
        // The cells under the picture hold nothing, but for the last value (C3), which ends the values.
        const auto Under = [](const auto &x, int c, int r) {
            return c >= x.Col1 && c <= x.Col2 && r >= x.Row1 && r <= x.Row2 && !(c == 3 && r == 3);
        };
        const QString path = Book([&](TXLSFile &F) {
            for (int r = 1; r <= 3; ++r)
                for (int c = 1; c <= 3; ++c)
                    if (!Under(x, c, r))
                        F.SetCellValue(r, c, Variant(double(r * 10 + c)));
            F.AddImage(Bytes(JpegBytes()), xli_Jpeg, Anchor(x.Col1, 0, x.Row1, 0, x.Col2, x.Row2), at_MoveAndResize);
        });
        for (const bool valuesOnly : {false, true}) {
            SCOPED_TRACE(testing::Message() << x.Where << (valuesOnly ? ", values only" : ", default options"));
            Comp.Options()->SetImportCellSizes(!valuesOnly);
            Comp.XLSImport(path);
            EXPECT_EQ(Grid.RowCount(), valuesOnly ? x.ValueRows : x.Rows);
            EXPECT_EQ(Grid.ColCount(), valuesOnly ? x.ValueCols : x.Cols);
            EXPECT_EQ(Grid.HasPicture(x.Col1, x.Row1), valuesOnly ? x.ValuePlaced : x.Placed);
            for (int r = 1; r <= 3; ++r)
                for (int c = 1; c <= 3; ++c)
                    EXPECT_EQ(Grid.Cells(c, r), Under(x, c, r) ? QString() : QString::number(r * 10 + c)) << c << "," << r;
        }
    }
}
