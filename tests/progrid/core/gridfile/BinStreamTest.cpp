// The binary cell stream: holder images, whole grids, partial rectangles and cell graphics.
#include "tests/progrid/core/csv/CsvFixture.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/Streams.h"
#include "grid/core/files/ProGridBin.h"
#include <QCryptographicHash>
#include <QStringList>
#include <iterator>

namespace
{
// Saves grids to the binary stream and loads them into others, comparing cells, graphics and at
// times the raw bytes. A stream is a header image followed by one image per cell, with further
// holder images for cell properties and graphics where needed. Saved and LoadInto are the two
// halves of a partial round trip, and whole grids go through the grid's own stream and file
// methods. Some tests write the images by hand to feed layouts the grid would not produce. A
// memory stream must be set back to position 0 between writing and loading.
class TBinGrid : public TCsvGrid
{
public:
    using TProStringGrid::CreateCellGraphic;
};

// The search resumes one byte after each hit, so overlapping matches count too.
int Count(const QByteArray &bytes, const QByteArray &what)
{
    int n = 0;
    for (qsizetype at = bytes.indexOf(what); at >= 0; at = bytes.indexOf(what, at + 1))
        ++n;
    return n;
}

// The right and bottom edges belong to the rectangle: TRect(1, 1, 2, 2) saves four cells.
QByteArray Saved(TProStringGrid &g, const TRect &r)
{
    TMemoryStream ms;
    g.SaveRectToBinStream(r, &ms);
    return ms.Bytes();
}

// The header's ID is the window handle of the grid, which differs from run to run: it becomes 0.
QByteArray WithoutGridId(QByteArray bytes)
{
    // The name ID is stored with its length in front, three bytes in all, so the value's type tag
    // is at id + 3. If the name is not found, the tag becomes 0 and the bytes are returned
    // unchanged.
    const qsizetype id = bytes.indexOf(QByteArray("\x02ID", 3));
    const int tag = id > 0 ? bytes[id + 3] : 0;
    // The tag tells how wide the integer is: 2 means one byte, 3 two and 4 four. With the tag
    // itself that is 2, 3 or 5 bytes to replace. Handles of different width would otherwise change
    // the length of the stream as well.
    if (tag >= 2 && tag <= 4)
        bytes.replace(id + 3, tag == 2 ? 2 : tag == 3 ? 3 : 5, QByteArray("\x02\x00", 2));
    return bytes;
}

// Loads the bytes so that the first saved cell lands at the given position.
void LoadInto(TProStringGrid &g, const QByteArray &bytes, const TPoint &at)
{
    TMemoryStream ms;
    ms.WriteBuffer(bytes.constData(), bytes.size());
    // Writing leaves the position at the end, where a load would find nothing to read.
    ms.SetPosition(0);
    g.LoadAtPointFromBinStream(at, &ms);
}
} // namespace

// Each image begins with TPF0, so a two by two rectangle has five: the header and four cells. The
// empty cell is written as well, but without its text.
TEST_F(CsvTest, BinPlainRectangleImages)
{
    g.SetCells(1, 1, "a");
    g.SetCells(2, 1, "b");
    g.SetCells(1, 2, "c");
    const QByteArray bytes = Saved(g, TRect(1, 1, 2, 2));
    EXPECT_EQ(Count(bytes, "TPF0"), 5);
    // Class names are stored behind a length byte. Searching with that byte keeps a name from
    // matching at the end of a longer one.
    EXPECT_EQ(Count(bytes, "\x0bTGridPropIO"), 1);
    EXPECT_EQ(Count(bytes, "\x0bTGridCellIO"), 4);
    // The literal is split because C and e are hexadecimal digits and would be read as part of the
    // escape. The same holds for ColCount, FullGrid and the widths below.
    EXPECT_EQ(Count(bytes, QByteArray("\x04" "Cell", 5)), 3) << "the empty cell has no Cell";
    EXPECT_EQ(Count(bytes, "TGridCellPropIO"), 0);
    EXPECT_TRUE(bytes.contains(QByteArray("\x08" "ColCount\x02\x02", 11)));
    EXPECT_TRUE(bytes.contains(QByteArray("\x09" "ColWidths\x06\x05" "64,64", 17)));
    // After the name comes the value: 8 is false and 9 is true. A rectangle is marked as no full
    // grid, so loading it keeps the target's dimensions.
    EXPECT_TRUE(bytes.contains(QByteArray("\x08" "FullGrid\x08", 10)));

    // loaded at (5, 7) the first cell lands there
    TBinGrid t;
    t.SetColCount(10);
    t.SetRowCount(12);
    // The loaded area covers columns 5 and 6 of rows 7 and 8, so this cell is just to its right
    // and must survive.
    t.SetCells(7, 8, "kept");
    LoadInto(t, bytes, TPoint(5, 7));
    EXPECT_EQ(t.Cells(5, 7), "a");
    EXPECT_EQ(t.Cells(6, 7), "b");
    EXPECT_EQ(t.Cells(5, 8), "c");
    EXPECT_EQ(t.Cells(6, 8), "");
    EXPECT_EQ(t.Cells(7, 8), "kept");
    EXPECT_EQ(t.ColCount(), 10);
}

// Reading the leading character as a mark would drop it, and the text would come back one
// character short. The third text has two of them, so losing just one would show as well.
TEST_F(CsvTest, BinCellTextsStartingWithAZeroWidthNoBreakSpaceKeepIt)
{
    // Short and long, UTF-8 and UTF-16 in the stream: the leading U+FEFF is no byte-order mark there.
    const QString texts[] = {QChar(0xFEFF) + QStringLiteral("x"), QChar(0xFEFF) + QStringLiteral("a longer cell text"),
                             QString(2, QChar(0xFEFF)) + QStringLiteral("two in front of it"),
                             QChar(0xFEFF) + QString(300, QLatin1Char('y'))};
    for (int i = 0; i < 4; ++i)
        g.SetCells(1 + i, 1, texts[i]);
    TBinGrid t;
    t.SetColCount(6);
    t.SetRowCount(3);
    LoadInto(t, Saved(g, TRect(1, 1, 4, 1)), TPoint(1, 1));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t.Cells(1 + i, 1), texts[i]) << i;
}

// A full grid replaces the target's dimensions, sizes and cells. The target starts larger and must
// shrink to 4 by 3.
TEST_F(CsvTest, BinWholeGridRecreatesTheDimensions)
{
    g.SetColCount(4);
    g.SetRowCount(3);
    g.SetColWidths(2, 91);
    g.SetRowHeights(1, 33);
    g.SetCells(3, 2, "last");
    g.SetCells(0, 0, "corner");
    TMemoryStream ms;
    g.SaveToBinStream(&ms);
    EXPECT_TRUE(ms.Bytes().contains(QByteArray("\x08" "FullGrid\x09", 10)));
    // Saving leaves the position at the end, so the stream is rewound for the load.
    ms.SetPosition(0);
    TBinGrid t;
    t.SetColCount(9);
    t.SetRowCount(20);
    t.SetCells(8, 19, "gone");
    t.LoadFromBinStream(&ms);
    EXPECT_EQ(t.ColCount(), 4);
    EXPECT_EQ(t.RowCount(), 3);
    EXPECT_EQ(t.ColWidths(2), 91);
    EXPECT_EQ(t.RowHeights(1), 33);
    EXPECT_EQ(t.Cells(3, 2), "last");
    EXPECT_EQ(t.Cells(0, 0), "corner");

    // without fixed cells the counts hold the normal cells only, yet no cell is lost
    g.SetSaveFixedCells(false);
    TMemoryStream normal;
    g.SaveToBinStream(&normal);
    normal.SetPosition(0);
    TBinGrid n;
    // The loading grid gets the same setting as the saving one, so both treat the fixed cells
    // alike.
    n.SetSaveFixedCells(false);
    n.LoadFromBinStream(&normal);
    EXPECT_EQ(n.Cells(3, 2), "last");
}

// Sizes as another writer may give them: a number is taken as the number parser reads it, and a
// size that is no number leaves the grid's own.
TEST_F(CsvTest, BinWholeGridSizesReadAsNumbers)
{
    TBinGrid t;
    // The expected width for every refused size, read from the grid so that no default is written
    // into the table.
    const int keep = t.DefaultColWidth();
    const struct
    {
        // Blanks around a number, leading zeros and a plus sign are accepted. Negative, empty,
        // half numeric and too large values are refused. The long 0000000042 shows that the value
        // counts and not the number of digits.
        const char *text;
        int width;
    } sizes[] = {{"12", 12},          {" 13 ", 13},  {"0030", 30}, {"+7", 7},   {"-5", keep},
                 {"", keep},          {"x", keep},   {"4x", keep}, {"0000000042", 42},
                 {"99999999999", keep}, {"000000123", 123}, {"8", 8}};
    QStringList widths;
    for (const auto &k : sizes)
        widths << QString::fromLatin1(k.text);
    // The header is filled by hand, because a grid saving itself would only write well-formed
    // sizes.
    TGridPropIO prop(nullptr);
    prop.ColCount = int(std::size(sizes));
    prop.RowCount = 2;
    prop.FullGrid = true;
    prop.ColWidths = widths.join(QLatin1Char(','));
    // The blank after the 7 is intended: row heights accept it just as column widths do.
    prop.RowHeights = QStringLiteral("21,7 ");
    TMemoryStream ms;
    WriteComponentImage(&ms, &prop);
    // One image for each of the 24 cells the header states, row by row.
    for (int r = 0; r < prop.RowCount; ++r)
        for (int c = 0; c < prop.ColCount; ++c) {
            TGridCellIO io(nullptr);
            io.Col = c;
            io.Row = r;
            WriteComponentImage(&ms, &io);
        }
    LoadInto(t, ms.Bytes(), TPoint(0, 0));
    // Must stop the test on failure, because the loop below uses the column count as an index into
    // the table.
    ASSERT_EQ(t.ColCount(), int(std::size(sizes)));
    for (int c = 0; c < t.ColCount(); ++c)
        EXPECT_EQ(t.ColWidths(c), sizes[c].width) << sizes[c].text;
    EXPECT_EQ(t.RowHeights(0), 21);
    EXPECT_EQ(t.RowHeights(1), 7);
}

// Rows 65530 to 65540 cross 65535, the largest unsigned 16-bit value. Loaded at (0, 0) they must
// become rows 0 to 10, which a position cut to 16 bits would upset.
TEST_F(CsvTest, BinPositionsAboveSixteenBitsAndNoUserObjects)
{
    g.SetColCount(2);
    g.SetRowCount(65545);
    for (int r = 65530; r <= 65540; ++r)
        g.SetCells(1, r, QString::number(r));
    TObject userObject;
    // Row 65531 is the second saved row, so its object would turn up at (0, 1) if it were
    // streamed.
    g.SetObjectEx(1, 65531, &userObject);
    const QByteArray bytes = Saved(g, TRect(1, 65530, 1, 65540));
    TBinGrid t;
    t.SetColCount(3);
    t.SetRowCount(20);
    LoadInto(t, bytes, TPoint(0, 0));
    for (int r = 0; r <= 10; ++r)
        EXPECT_EQ(t.Cells(0, r), QString::number(65530 + r)) << r;
    EXPECT_EQ(t.GetObjectEx(0, 1), nullptr) << "an address never travels";
}

// One grid holds a check box, a merged area, a colour, cell properties, a bitmap, progress cells
// and an image list. Each is compared after a round trip through a real file.
TEST_F(CsvTest, BinGraphicsColoursFontsAndMergesSurviveAFile)
{
    TBinGrid s;
    s.SetColCount(5);
    s.SetRowCount(5);
    s.AddCheckBox(1, 1, cbGrayed);
    s.SetCells(2, 1, "merged");
    // The base cell (2, 1) spans two columns and two rows, covering (3, 1), (2, 2) and (3, 2).
    s.MergeCells(2, 1, 2, 2);
    s.SetColors(1, 2, clRed);
    TCellProperties *p = s.GetCellProperties(4, 4);
    p->SetFontName("Courier");
    p->SetFontSize(14);
    p->SetFontStyle(TFontStyles{fsBold, fsItalic});
    p->SetFontColor(TColor(0x123456));
    p->SetBrushColorTo(clBlue);
    TCellGraphic *bg = s.CreateCellGraphic(0, 3);
    auto *bmp = new TBitmap(7, 5);
    // A single marked pixel shows later that the picture's content was carried along, not just its
    // size.
    bmp->Canvas()->SetPixels(2, 3, clLime);
    bg->SetBitmap(bmp, true, haRight, vaBottom);
    bg->SetCellCreated(true);
    // two graphic cells in a row, the second with value 0
    s.CreateCellGraphic(3, 0)->SetCellValue(2.5);
    s.GetCellGraphic(3, 0)->SetCellType(ctProgress);
    s.CreateCellGraphic(4, 0)->SetCellType(ctProgress);
    TCellGraphic *images = s.CreateCellGraphic(2, 4);
    images->SetMultiImage(2, 4, 1, haLeft, vaTop, nullptr);
    images->CellIntList()->Add(3);
    images->CellIntList()->Add(7);

    s.SaveToBinFile(Path("g.bin"));
    TBinGrid t;
    t.LoadFromBinFile(Path("g.bin"));
    EXPECT_EQ(t.ColCount(), 5);
    // Starts with another value than the expected one, so cbGrayed must come from the call.
    TCheckBoxState st = cbUnchecked;
    EXPECT_TRUE(t.GetCheckBoxState(1, 1, st));
    EXPECT_EQ(st, cbGrayed);
    // Makes sure that the source really is merged. Otherwise two unmerged grids would agree in the
    // comparison below.
    ASSERT_TRUE(s.IsMergedCell(3, 2));
    EXPECT_EQ(t.CellSpan(2, 1), s.CellSpan(2, 1));
    EXPECT_TRUE(t.IsMergedCell(3, 2));
    EXPECT_EQ(t.Cells(3, 2), "merged");
    // The stream gives a covered cell its base cell's text; the cell itself stays empty, so
    // that splitting the area shows the text once.
    for (const TPoint c : {TPoint(3, 1), TPoint(2, 2), TPoint(3, 2)})
        EXPECT_EQ(t.GetGridCell(c.X, c.Y), QString()) << c.X << "," << c.Y;
    EXPECT_EQ(t.GetGridCell(2, 1), "merged");
    // The base cell keeps the text and the former covered cells come up empty, which would fail if
    // the stream's copies had been stored in them.
    t.SplitCells(2, 1);
    EXPECT_EQ(t.Cells(2, 1), "merged");
    EXPECT_EQ(t.Cells(3, 2), QString());
    EXPECT_EQ(t.GetColors(1, 2), clRed);
    TCellProperties *q = t.GetCellProperties(4, 4);
    EXPECT_EQ(q->FontName(), "Courier");
    EXPECT_EQ(q->FontSize(), 14);
    EXPECT_EQ(q->FontStyle(), (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(q->FontColor(), TColor(0x123456));
    EXPECT_EQ(q->BrushColorTo(), clBlue);
    TCellGraphic *tb = t.GetCellGraphic(0, 3);
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(tb->CellType(), ctBitmap);
    EXPECT_EQ(tb->CellHAlign(), haRight);
    EXPECT_EQ(tb->CellVAlign(), vaBottom);
    ASSERT_NE(tb->CellBitmap(), nullptr);
    // The source grid is still alive, so a different address shows that the loaded graphic has a
    // bitmap of its own.
    EXPECT_NE(tb->CellBitmap(), bmp);
    EXPECT_EQ(tb->CellBitmap()->Width(), 7);
    EXPECT_EQ(tb->CellBitmap()->Canvas()->Pixels(2, 3), clLime);
    EXPECT_EQ(t.GetCellGraphic(3, 0)->CellValue(), 2.5);
    // The cell before it in the stream has 2.5. A value carried over from one holder to the next
    // would show here.
    EXPECT_EQ(t.GetCellGraphic(4, 0)->CellValue(), 0.0);
    ASSERT_NE(t.GetCellGraphic(2, 4)->CellIntList(), nullptr);
    EXPECT_EQ(t.GetCellGraphic(2, 4)->CellIntList()->StrValue(), "3,7");
}

// Damaged input must end in the stream's own error type, whether it is cut short, is no grid at
// all or states impossible dimensions.
TEST_F(CsvTest, BinBadStreamsRaiseStreamErrors)
{
    g.SetCells(1, 1, "x");
    TMemoryStream ms;
    g.SaveToBinStream(&ms);
    const QByteArray good = ms.Bytes();
    // The cuts fall inside the opening TPF0, shortly after it, and just before the end, where
    // nearly everything has been read.
    for (int cut : {2, 30, int(good.size()) - 3}) {
        TBinGrid t;
        EXPECT_THROW(LoadInto(t, good.left(cut), TPoint(0, 0)), EStreamError) << cut;
    }
    TBinGrid t;
    EXPECT_THROW(LoadInto(t, QByteArray("PK\x03\x04 not a grid at all", 22), TPoint(0, 0)), EStreamError);

    // a header stating millions of cells in a few bytes is refused before the grid grows
    TGridPropIO huge(nullptr);
    // Together with the rows this makes 10,000,000,000 cells, more than a 32-bit integer can
    // count.
    huge.ColCount = 100000;
    huge.RowCount = 100000;
    huge.FullGrid = true;
    TMemoryStream hs;
    WriteComponentImage(&hs, &huge);
    TBinGrid h;
    EXPECT_THROW(LoadInto(h, hs.Bytes(), TPoint(0, 0)), EStreamError);
    // The grid still has the ten rows it was created with, so the refusal came before any resize.
    EXPECT_EQ(h.RowCount(), 10);
}

// A property missing from a stream leaves its holder's starting value in place. These defaults
// therefore decide what a cell gets when the stream is silent about it.
TEST(GridHolderTest, PropertiesHolderStartsFromDefaults)
{
    TProStringGrid grid(nullptr);
    TGridCellPropIO io(&grid);
    EXPECT_EQ(io.CellProperties()->CellSpanX(), -1);
    EXPECT_EQ(io.CellProperties()->CellSpanY(), -1);
    EXPECT_EQ(io.CellProperties()->BrushColor(), clNone);
    TGridGraphicIO gio(nullptr);
    EXPECT_EQ(gio.CellGraphic()->CellType(), ctNone);
}

// Positions are taken relative to the first cell in the stream, here (3, 3), which lands on the
// load point (1, 1). The cell at (5, 3) would go to (3, 1) and (3, 4) to (1, 2), but both are
// outside the stated one by one area and are dropped.
TEST_F(CsvTest, BinCellsOutsideTheStatedRectangleAreSkipped)
{
    TGridPropIO prop(nullptr);
    prop.ColCount = 1;
    prop.RowCount = 1;
    TMemoryStream ms;
    WriteComponentImage(&ms, &prop);
    const struct
    {
        int col, row;
        const char *text;
    } cells[] = {{3, 3, "a"}, {5, 3, "b"}, {3, 4, "c"}};
    for (const auto &k : cells) {
        TGridCellIO io(nullptr);
        io.Col = k.col;
        io.Row = k.row;
        io.Cell = k.text;
        WriteComponentImage(&ms, &io);
    }
    TBinGrid t;
    LoadInto(t, ms.Bytes(), TPoint(1, 1));
    EXPECT_EQ(t.Cells(1, 1), "a");
    EXPECT_EQ(t.Cells(3, 1), "");
    EXPECT_EQ(t.Cells(1, 2), "");
}

// Each of these graphics refers to an object outside the graphic itself. Loading must build a new
// one, as an address from the saving grid would mean nothing elsewhere.
TEST_F(CsvTest, BinIconRadioPictureAndFilePictureCellsGetTheirOwnObjects)
{
    // Three by two here and four by six for the picture below: the differing sizes tell the loaded
    // objects apart.
    QImage red(3, 2, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString file = Path("p.bmp");
    // The file picture further down names this file, so it has to exist first.
    ASSERT_TRUE(red.save(file, "BMP"));

    TBinGrid s;
    TCellGraphic *ig = s.CreateCellGraphic(1, 1);
    auto *icon = new TIcon();
    icon->SetImage(red);
    ig->SetIcon(icon, haCenter, vaCenter);
    ig->SetCellCreated(true);
    TCellGraphic *rg = s.CreateCellGraphic(2, 1);
    rg->SetCellType(ctRadio);
    auto *captions = new TStringList();
    captions->Add("one");
    captions->Add("two");
    rg->SetCellBitmapObject(captions);
    rg->SetCellCreated(true);
    TBitmap tall(4, 6);
    auto *ownPic = new TPicture();
    ownPic->SetBitmap(&tall);
    TCellGraphic *pg = s.CreateCellGraphic(3, 1);
    // The stretch mode is kept in CellAngle and the padding argument of 2 in CellIndex, which is
    // where the loaded graphic is checked for them.
    pg->SetPicture(ownPic, false, StretchWithAspectRatio, 2, haLeft, vaTop);
    pg->SetCellCreated(true);
    auto *ownFile = new TFilePicture();
    ownFile->SetFilename(file);
    TCellGraphic *fg = s.CreateCellGraphic(4, 1);
    fg->SetFilePicture(ownFile, false, Stretch, 0, haLeft, vaTop);
    fg->SetCellCreated(true);

    TMemoryStream ms;
    s.SaveToBinStream(&ms);
    // Each kind of object has its own holder class in the stream and must appear exactly once.
    EXPECT_EQ(Count(ms.Bytes(), "\x0bTGridIconIO"), 1);
    EXPECT_EQ(Count(ms.Bytes(), "\x09TGridSLIO"), 1);
    EXPECT_EQ(Count(ms.Bytes(), "\x0aTGridPicIO"), 1);
    EXPECT_EQ(Count(ms.Bytes(), "\x0eTGridFilePicIO"), 1);
    ms.SetPosition(0);
    TBinGrid t;
    t.LoadFromBinStream(&ms);

    TCellGraphic *ti = t.GetCellGraphic(1, 1);
    ASSERT_NE(ti, nullptr);
    EXPECT_EQ(ti->CellType(), ctIcon);
    ASSERT_NE(ti->CellIcon(), nullptr);
    // The new address and the width together show a separate object with the same content.
    EXPECT_NE(ti->CellIcon(), icon);
    EXPECT_EQ(ti->CellIcon()->Width(), 3);
    EXPECT_EQ(QColor(ti->CellIcon()->ToImage().pixel(1, 1)), QColor(Qt::red));
    TCellGraphic *tr = t.GetCellGraphic(2, 1);
    ASSERT_NE(tr->CellStrings(), nullptr);
    EXPECT_NE(tr->CellStrings(), captions);
    EXPECT_EQ(tr->CellStrings()->Count(), 2);
    EXPECT_EQ(tr->CellStrings()->Strings(1), "two");
    TCellGraphic *tp = t.GetCellGraphic(3, 1);
    ASSERT_NE(tp->CellPicture(), nullptr);
    EXPECT_NE(tp->CellPicture(), ownPic);
    EXPECT_EQ(tp->CellPicture()->Width(), 4);
    EXPECT_EQ(tp->CellPicture()->Height(), 6);
    EXPECT_EQ(tp->CellIndex(), 2);
    EXPECT_EQ(tp->CellAngle(), int(StretchWithAspectRatio));
    TCellGraphic *tf = t.GetCellGraphic(4, 1);
    ASSERT_NE(tf->CellFilePicture(), nullptr);
    EXPECT_NE(tf->CellFilePicture(), ownFile);
    EXPECT_EQ(tf->CellFilePicture()->Filename(), file);
    EXPECT_EQ(tf->CellFilePicture()->Width(), 3);
}

// The target grid receives nothing but the stream, so the count must be made while loading. Of the
// four node graphics, one is in the fixed row and one outside column 0.
TEST_F(CsvTest, BinLoadCountsTheNodeRows)
{
    TBinGrid s;
    for (int r : {0, 2, 5})
        s.CreateCellGraphic(0, r)->SetCellType(ctNode);
    s.CreateCellGraphic(1, 3)->SetCellType(ctNode); // not in the node column
    TMemoryStream ms;
    s.SaveToBinStream(&ms);
    ms.SetPosition(0);
    TBinGrid t;
    t.LoadFromBinStream(&ms);
    EXPECT_EQ(t.NumNodes(), 2) << "rows 2 and 5; the fixed row does not count";
}

// Markers and balloons can share a cell with another graphic or stand alone. Both forms must come
// back, and the graphic that shares the cell must keep its own values.
TEST_F(CsvTest, BinCarriesMarkersAndBalloons)
{
    TBinGrid s;
    // The range 5 to 50 is kept in CellErrFrom and CellErrLen. The marker 3, 4 on the same cell
    // must travel separately, or one would overwrite the other.
    s.AddProgressFormatted(1, 1, clBlue, clBlack, clWhite, clBlack, "", 5, 50);
    s.AddMarker(1, 1, 3, 4);
    s.SetCells(2, 1, "speling");
    // This cell has text but no graphic, so the marker needs a holder just for itself.
    s.AddMarker(2, 1, 4, 3);
    // The check box stays the cell's graphic and the balloon is added to it. After loading, both
    // must answer for the same cell.
    s.AddCheckBox(3, 1, true, false);
    s.AddBalloon(3, 1, "Title", "Body", biWarning);
    s.AddBalloon(4, 1, "Own", "Balloon", biError);
    TMemoryStream ms;
    s.SaveToBinStream(&ms);
    ms.SetPosition(0);
    TBinGrid t;
    t.LoadFromBinStream(&ms);

    int pos = 0, len = 0;
    t.GetMarker(1, 1, pos, len);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(len, 4);
    EXPECT_TRUE(t.HasProgress(1, 1));
    EXPECT_EQ(t.GetCellGraphic(1, 1)->CellErrFrom(), 5);
    EXPECT_EQ(t.GetCellGraphic(1, 1)->CellErrLen(), 50);
    t.GetMarker(2, 1, pos, len);
    EXPECT_EQ(pos, 4) << "a marker alone keeps its empty holder";
    EXPECT_EQ(len, 3);
    EXPECT_EQ(t.Cells(2, 1), "speling");

    QString title, text;
    // None of the saved balloons uses biNone, so the icon compared below must come from the call.
    TBalloonIcon icon = biNone;
    ASSERT_TRUE(t.IsBalloon(3, 1, title, text, icon));
    EXPECT_EQ(title, "Title");
    EXPECT_EQ(text, "Body");
    EXPECT_EQ(icon, biWarning);
    EXPECT_TRUE(t.IsChecked(3, 1));
    EXPECT_EQ(t.GetCellGraphic(3, 1)->CellAngle(), 0);
    ASSERT_TRUE(t.IsBalloon(4, 1, title, text, icon));
    EXPECT_EQ(title, "Own");
    EXPECT_EQ(text, "Balloon");
    EXPECT_EQ(icon, biError);
    EXPECT_TRUE(t.HasBalloon(4, 1));
}

TEST_F(CsvTest, BinStreamsWithoutMarkerOrBalloonFieldsLoadAsBefore)
{
    // Graphics with neither stream exactly as streams written before these fields existed, and
    // such a stream's balloon kept its icon in the index.
    TBinGrid s;
    s.AddProgress(1, 1, clBlue, clWhite);
    s.AddCheckBox(2, 1, true, false);
    // Builds a balloon in the older form: the type is ctBalloon, the icon is in the index and
    // there is no title or text.
    TCellGraphic *old = s.CreateCellGraphic(3, 1);
    old->SetCellType(ctBalloon);
    old->SetCellIndex(int(biError));
    s.SetCells(4, 1, "plain");
    s.CreateCellGraphic(4, 1)->SetCellType(ctEmpty);
    TMemoryStream ms;
    s.SaveToBinStream(&ms);
    // The field names must be absent altogether. Writing them with empty values would already
    // change the bytes of graphics that use neither.
    EXPECT_EQ(Count(ms.Bytes(), "CellMark"), 0);
    EXPECT_EQ(Count(ms.Bytes(), "CellBalloon"), 0);
    EXPECT_EQ(Count(ms.Bytes(), "\x0eTGridGraphicIO"), 3) << "an empty graphic without a marker is not written";
    ms.SetPosition(0);
    TBinGrid t;
    t.LoadFromBinStream(&ms);

    // Starts at -1 so that the zeros below show that GetMarker sets both values even when there is
    // no marker.
    int pos = -1, len = -1;
    t.GetMarker(1, 1, pos, len);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(len, 0);
    // The progress cell's range length of 100 is kept and is not taken for the length of a marker.
    EXPECT_EQ(t.GetCellGraphic(1, 1)->CellErrLen(), 100);
    // Starts with text in it, so the empty title checked at the end must have been written by a
    // call.
    QString title = "x", text = "x";
    TBalloonIcon icon = biNone;
    EXPECT_FALSE(t.IsBalloon(2, 1, title, text, icon));
    ASSERT_TRUE(t.IsBalloon(3, 1, title, text, icon));
    EXPECT_EQ(icon, biError);
    EXPECT_EQ(title, "");
    EXPECT_EQ(t.GetCellGraphic(4, 1), nullptr);
}

// Files and the clipboard hold these bytes: a grid with every kind of value the stream writes
// (short, long, 16-bit and mostly-ASCII texts, named and numbered colours, sets, floats, string
// lists, 8-, 16- and 32-bit integers) must stream exactly as it always has.
TEST_F(CsvTest, BinStreamBytesStayAsTheyWere)
{
    // Any change to the contents built here changes the size and hash below, so new kinds of value
    // belong in a test of their own.
    TBinGrid s;
    s.SetColCount(4);
    s.SetRowCount(3);
    s.SetColWidths(1, 300);
    s.SetRowHeights(2, 70000);
    s.SetCells(1, 1, "plain");
    // Longer than the 255 characters a length byte can state, so it needs the long form.
    s.SetCells(2, 1, QString(300, 'x'));
    s.SetCells(3, 1, QString::fromUtf8("\xce\xb1\xce\xb2"));
    s.SetCells(1, 2, QString::fromUtf8("caf\xc3\xa9 au lait"));
    s.AddCheckBox(2, 2, cbGrayed);
    TCellProperties *p = s.GetCellProperties(3, 2);
    p->SetFontName("Courier");
    p->SetFontStyle(TFontStyles{fsBold, fsUnderline});
    p->SetFontColor(TColor(0x123456));
    p->SetBrushColor(clRed);
    p->SetCellSpanX(-1);
    // Too large for a one byte integer, while the span of -1 above is a small negative one.
    p->SetBorderWidth(300);
    s.CreateCellGraphic(0, 2)->SetCellValue(-2.5);
    s.GetCellGraphic(0, 2)->SetCellType(ctProgress);
    s.AddBalloon(0, 1, "Title", "Body", biWarning);
    TCellGraphic *images = s.CreateCellGraphic(3, 0);
    images->SetMultiImage(3, 0, 1, haLeft, vaTop, nullptr);
    images->CellIntList()->Add(3);
    images->CellIntList()->Add(700);
    TMemoryStream ms;
    s.SaveToBinStream(&ms);
    // The handle has to go before both the size and the hash are taken, as it affects the two of
    // them.
    const QByteArray bytes = WithoutGridId(ms.Bytes());
    EXPECT_EQ(bytes.size(), 5737);
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
              QByteArray("edf9488068f23f6fdf3cf538a0314f4c0450ac45de1adff6f42a0f474a0c9aa5"))
        << bytes.toHex().toStdString();

    // Loading and saving again must give the same bytes. This catches a value that is written
    // correctly but lost or altered when read.
    ms.SetPosition(0);
    TBinGrid t;
    t.LoadFromBinStream(&ms);
    TMemoryStream again;
    t.SaveToBinStream(&again);
    EXPECT_EQ(WithoutGridId(again.Bytes()), bytes);
}

// Cell images laid out otherwise than the grid writes them (properties in another order or
// missing, wider integer tags, a component name, long and 16-bit texts) load as the component
// reader reads them, and a broken one still raises the stream's error.
TEST_F(CsvTest, BinCellImagesOfAnyLayoutLoad)
{
    // Builds a cell image by hand: the signature, the class name, the component name, then
    // whatever properties the callback writes, in its order.
    const auto image = [](const std::function<void(TPropertyWriter &)> &Props, const char *Name = "") {
        std::string out("TPF0");
        TPropertyWriter w(out);
        w.WriteShortString("TGridCellIO");
        w.WriteShortString(Name);
        Props(w);
        // The first zero ends the property list and the second the list of child components.
        // Without both the image is incomplete.
        w.WriteByte(0);
        w.WriteByte(0);
        return QByteArray(out.data(), qsizetype(out.size()));
    };
    // Writes an integer with the four byte tag however small it is, lowest byte first: 2 becomes
    // 02 00 00 00. This gives the wider tags that small positions would not otherwise have.
    const auto int32 = [](TPropertyWriter &w, const char *Name, int v) {
        w.WriteShortString(Name);
        w.WriteByte(uint8_t(TValueType::vaInt32));
        for (int i = 0; i < 4; ++i)
            w.WriteByte(uint8_t(uint32_t(v) >> (8 * i)));
    };
    const QString wide = QString::fromUtf8("\xce\xb1\xce\xb2\xce\xb3");
    // Over 255 characters, so the text takes the long form.
    const QString longText = QString(400, 'L');
    const struct
    {
        // The image comes with the position and text it must produce, so one loop can check every
        // layout.
        QByteArray bytes;
        int col, row;
        QString text;
    } cells[] = {
        {image([](TPropertyWriter &w) {
             // Row comes before Col here, so the reader has to go by name and not by order.
             w.WriteInteger("Row", 1);
             w.WriteInteger("Col", 1);
             w.WriteString("Cell", "row first");
             w.WriteBoolean("HasProp", false);
         }),
         1, 1, "row first"},
        {image([&](TPropertyWriter &w) {
             // Wide tags for both positions, and HasProp is left out altogether.
             int32(w, "Col", 2);
             int32(w, "Row", 1);
             w.WriteString("Cell", "wide tags");
         }),
         2, 1, "wide tags"},
        {image([&](TPropertyWriter &w) {
             w.WriteInteger("Col", 3);
             w.WriteInteger("Row", 1);
             w.WriteString("Cell", wide);
             w.WriteBoolean("HasProp", false);
         }),
         3, 1, wide},
        {image(
             [&](TPropertyWriter &w) {
                 w.WriteInteger("Col", 1);
                 w.WriteInteger("Row", 2);
                 // An ordinary cell, except that its component has a name, Holder, which must be
                 // read past.
                 w.WriteString("Cell", "named");
                 w.WriteBoolean("HasProp", false);
             },
             "Holder"),
         1, 2, "named"},
        {image([&](TPropertyWriter &w) {
             w.WriteInteger("Col", 2);
             w.WriteInteger("Row", 2);
             w.WriteString("Cell", longText);
             w.WriteBoolean("HasProp", false);
         }),
         2, 2, longText},
        {image([&](TPropertyWriter &w) {
             w.WriteInteger("Col", 3);
             w.WriteInteger("Row", 2);
             // The same property twice: each is assigned in turn, so the second text remains.
             w.WriteString("Cell", "twice");
             w.WriteString("Cell", "last wins");
             w.WriteBoolean("HasProp", false);
         }),
         3, 2, "last wins"},
    };
    // The header states 4 by 3, twelve cells, but only six images follow. The stream ends cleanly
    // between two images and still loads.
    TGridPropIO prop(nullptr);
    prop.ColCount = 4;
    prop.RowCount = 3;
    prop.FullGrid = true;
    TMemoryStream ms;
    WriteComponentImage(&ms, &prop);
    for (const auto &k : cells)
        ms.WriteBuffer(k.bytes.constData(), k.bytes.size());
    TBinGrid t;
    LoadInto(t, ms.Bytes(), TPoint(0, 0));
    for (const auto &k : cells)
        EXPECT_EQ(t.Cells(k.col, k.row), k.text) << k.col << "," << k.row;

    // an unknown property, and a text whose stated length runs past the stream
    const QByteArray unknown = image([](TPropertyWriter &w) { w.WriteInteger("Colour", 1); });
    QByteArray cut = image([](TPropertyWriter &w) {
        w.WriteInteger("Col", 1);
        w.WriteInteger("Row", 1);
        w.WriteString("Cell", QString(300, 'c'));
    });
    // Only the two closing zeros follow the text, so dropping 200 bytes cuts into its 300
    // characters while the stated length stays.
    cut.chop(200);
    // a header stating no cells, so that the images themselves are read
    TGridPropIO none(nullptr);
    for (const QByteArray &bad : {unknown, cut}) {
        TMemoryStream b;
        WriteComponentImage(&b, &none);
        b.WriteBuffer(bad.constData(), bad.size());
        // A new grid for each broken stream, so that the first failure cannot influence the
        // second.
        TBinGrid u;
        EXPECT_THROW(LoadInto(u, b.Bytes(), TPoint(0, 0)), EStreamError);
    }
}

// Each cell goes as the component writer writes a cell holder, at positions of every integer width.
TEST_F(CsvTest, BinCellImagesAreTheHoldersImages)
{
    TBinGrid s;
    s.SetColCount(3);
    // Just enough rows for the highest position used, 70001.
    s.SetRowCount(70002);
    const struct
    {
        // The rows sit on both sides of the signed integer limits: 5 and 127 fit one byte, 128 and
        // 300 need two, 32768 and 70001 need four.
        int col, row;
        QString text;
        // Whether the cell gets a colour of its own. That gives it cell properties, which its
        // image must announce through HasProp.
        bool props;
    } cells[] = {{1, 5, "a", false}, {2, 300, "", false}, {1, 70001, QString::fromUtf8("\xce\xb1"), true},
                 {2, 127, QString(300, 'x'), false}, {1, 32768, "b", false}, {2, 128, "c", true}};
    for (const auto &k : cells) {
        s.SetCells(k.col, k.row, k.text);
        if (k.props)
            s.SetColors(k.col, k.row, clRed);
    }
    for (const auto &k : cells) {
        TGridCellIO io(nullptr);
        // The holder gets the cell's position in the grid, not one relative to the saved
        // rectangle, since that is what the stream stores.
        io.Col = k.col;
        io.Row = k.row;
        io.Cell = k.text;
        io.HasProp = k.props;
        TMemoryStream want;
        WriteComponentImage(&want, &io);
        // A one cell rectangle still has a header in front, and properties may follow, so the
        // holder's image is looked for within the bytes and not compared with all of them.
        EXPECT_TRUE(Saved(s, TRect(k.col, k.row, k.col, k.row)).contains(want.Bytes())) << k.col << "," << k.row;
    }
}
