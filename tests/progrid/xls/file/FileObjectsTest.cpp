// Pictures, comments and hyperlinks of the active sheet through the file object: 1-based rows,
// columns and link numbers outside, 0-based ones in the model, and the index checks.
#include "FileFixture.h"
#include "tests/progrid/xls/workbook/BookFixture.h"

#include "xlsAdapter/records/duzUXlsHyperLink.h"
#include "xlsAdapter/workbook/duzUXlsNotes.h"
#include "xlsAdapter/workbook/duzUXlsSheet.h"

#include <QBuffer>
#include <QImage>
#include <map>

using namespace xfile;

namespace {

// The lengths are passed explicitly and must match the literals, here 2 + 15 + 2 = 19 bytes. The
// space after \xD8 matters too: an f directly behind it would be read as another digit of the hex
// escape. The content is no decodable image, so reading it back equal shows that the bytes are
// stored as given.
const QByteArray JpegA("\xFF\xD8 first picture \xFF\xD9", 19);
const QByteArray JpegB("\xFF\xD8 the second one \xFF\xD9", 20);

// ActiveSheet counts from 1 and WorkSheets from 0, hence the - 1. The sheet is looked up again on
// each call, so the result follows a change of the active sheet.
TWorkSheet *Sheet(TXLSFile &F) { return F.GetTWorkbook()->WorkSheets(F.ActiveSheet() - 1); }

} // namespace

// The steps build on each other. JpegA's picture stays at drawing position 0 and the other one at
// position 1 until the DeleteImage near the end, while their data, anchors and rows change on the
// way.
TEST(FileObjects, PicturesByRowAndByPosition)
{
    Connected c;
    TXLSFile &F = c.F;
    F.NewFile(1);
    // Before the first BeginSheet no row has pictures to address.
    EXPECT_EQ(F.GetPicturesCount(5), 0);
    EXPECT_THROW(F.GetPictureName(5, 0), EListError);

    // Box takes column, row, column, row, so this picture runs from column 2, row 5 to column 4,
    // row 7. In the model that becomes columns 1 to 3 and rows 4 to 6, while the offsets 10, 20,
    // 30 and 40 are not shifted.
    F.AddImage(Bytes(JpegA), xli_Jpeg, Box(2, 5, 4, 7), at_MoveAndDontResize);
    F.AddImage(Bytes(JpegB), xli_Jpeg, Box(1, 2, 2, 3), at_MoveAndResize);
    // The model holds the 0-based anchor.
    const TClientAnchor m = Sheet(F)->GetAnchor(0);
    EXPECT_EQ((std::vector<int>{m.Flag, m.Col1, m.Dx1, m.Row1, m.Dy1, m.Col2, m.Dx2, m.Row2, m.Dy2}),
              (std::vector<int>{2, 1, 10, 4, 20, 3, 30, 6, 40}));

    // Builds the index from rows to pictures that the counts by row below read.
    F.BeginSheet();
    EXPECT_EQ(F.GetPicturesCount(5), 1); // anchored in model row 4
    EXPECT_EQ(F.GetPicturesCount(2), 1);
    EXPECT_EQ(F.GetPicturesCount(4), 0);
    // Row 0 stands for the whole drawing: the count covers both pictures, and positions then run
    // through the drawing instead of one row.
    EXPECT_EQ(F.GetPicturesCount(0), 2);
    // Row 5 holds one picture, so position 0 is its last and 1 raises.
    EXPECT_THROW(F.GetPictureName(5, 1), EListError);

    TMemoryStream pic;
    TXlsImgTypes type = xli_Unknown;
    TClientAnchor a;
    F.GetPicture(5, 0, &pic, type, a);
    EXPECT_EQ(pic.Bytes(), JpegA);
    EXPECT_EQ(type, xli_Jpeg);
    EXPECT_EQ((std::vector<int>{a.Flag, a.Col1, a.Dx1, a.Row1, a.Dy1, a.Col2, a.Dx2, a.Row2, a.Dy2}),
              (std::vector<int>{2, 2, 10, 5, 20, 4, 30, 7, 40}));

    // Each anchor type has its flag; the properties go in 1-based and come back so.
    const struct
    {
        TWbAnchorType Type;
        int Flag;
    } flags[] = {{at_MoveAndResize, 0}, {at_MoveAndDontResize, 2}, {at_DontMoveAndDontResize, 3}};
    for (const auto &x : flags) {
        // Row 2, position 0 is the second picture, at drawing position 1. Its new box starts in
        // row 9, yet the next pass still finds it under row 2 because BeginSheet has not run
        // again.
        F.AssignPictureProperties(2, 0, Box(3, 9, 6, 12), x.Type);
        const TClientAnchor s = Sheet(F)->GetAnchor(1);
        EXPECT_EQ((std::vector<int>{s.Flag, s.Col1, s.Row1, s.Col2, s.Row2}),
                  (std::vector<int>{x.Flag, 2, 8, 5, 11}));
        TClientAnchor back;
        // A null stream asks for the type and anchor without the picture data.
        F.GetPicture(0, 1, nullptr, type, back);
        EXPECT_EQ((std::vector<int>{back.Col1, back.Dx1, back.Row1, back.Dy1, back.Col2, back.Dx2, back.Row2, back.Dy2}),
                  (std::vector<int>{3, 10, 9, 20, 6, 30, 12, 40}));
    }

    // New data, addressed by row (the index still holds the old rows until the next BeginSheet).
    F.AssignPicture(2, 0, Bytes(JpegA), xli_Jpeg);
    TMemoryStream again;
    F.GetPicture(0, 1, &again, type, a);
    EXPECT_EQ(again.Bytes(), JpegA);
    // This form replaces data and anchor together. The picture now starts in row 1, which is where
    // the reopened file below counts it.
    F.AssignPicture(0, 1, Bytes(JpegB), xli_Jpeg, Box(1, 1, 2, 2), at_MoveAndResize);
    TMemoryStream third;
    F.GetPicture(0, 1, &third, type, a);
    EXPECT_EQ(third.Bytes(), JpegB);
    EXPECT_EQ(a.Row1, 1);

    // Saved and read back, the row index is rebuilt from the file.
    Connected d;
    LoadBytes(d.F, SavedToMemory(F));
    d.F.BeginSheet();
    EXPECT_EQ(d.F.GetPicturesCount(5), 1);
    EXPECT_EQ(d.F.GetPicturesCount(1), 1);

    // Drawing positions are checked before the drawing is touched.
    const struct
    {
        // Selects the operation: true calls DeleteImage, false ClearImage. The message prints the
        // picture count as its upper bound, so with two pictures index 2 is already refused.
        bool Delete;
        int32_t Index;
        const char *Message;
    } bad[] = {
        {true, 5, "The index \"5\" of the property \"ImageIndex\" is not in the range 0-2"},
        {true, 2, "The index \"2\" of the property \"ImageIndex\" is not in the range 0-2"},
        {false, -1, "The index \"-1\" of the property \"ImageIndex\" is not in the range 0-2"},
    };
    for (const auto &x : bad) {
        EXPECT_EQ(ole::MessageOf([&] { x.Delete ? F.DeleteImage(x.Index) : F.ClearImage(x.Index); }),
                  QString::fromLatin1(x.Message));
        // Still two pictures after each refused call, so the next case starts from the same
        // drawing.
        EXPECT_EQ(F.GetPicturesCount(0), 2);
    }
    // Clearing keeps the picture in the drawing and puts a bitmap in place of its data, so the
    // type changes from JPEG to BMP and the position stays valid for the DeleteImage that follows.
    F.ClearImage(0);
    TMemoryStream cleared;
    F.GetPicture(0, 0, &cleared, type, a);
    EXPECT_EQ(type, xli_Bmp);
    EXPECT_NE(cleared.Bytes(), JpegA);
    F.DeleteImage(0);
    // The count for row 0 drops at once; the counts by row are read after another BeginSheet.
    EXPECT_EQ(F.GetPicturesCount(0), 1);
    F.BeginSheet();
    EXPECT_EQ(F.GetPicturesCount(5), 0);
    EXPECT_EQ(F.GetPicturesCount(1), 1);
}

TEST(FileObjects, CellCommentsAddReplaceAndRemove)
{
    Connected c;
    TXLSFile &F = c.F;
    F.NewFile(1);
    // Saved bytes of the untouched workbook, the reference for a call that must change nothing.
    const QByteArray empty = SavedToMemory(F);

    // An empty text where there is no note changes nothing.
    F.SetCellComment(3, 2, QString(), Box(3, 2, 5, 6));
    EXPECT_EQ(SavedToMemory(F), empty);
    EXPECT_EQ(F.GetCommentsCount(3), 0);

    // Column 4 goes in before column 2, so the lookups by cell have to work whatever the order of
    // insertion.
    F.SetCellComment(3, 4, QStringLiteral("later column"), Box(5, 2, 7, 6));
    F.SetCellComment(3, 2, QStringLiteral("first"), Box(3, 2, 5, 6));
    EXPECT_EQ(F.GetCommentsCount(3), 2);
    EXPECT_EQ(F.GetCellComment(3, 2), QStringLiteral("first"));
    EXPECT_EQ(F.GetCellComment(3, 3), QString());
    EXPECT_EQ(F.GetCellComment(2, 2), QString());
    // The note sits at model row 2, column 1.
    TNoteRecordList *row = Sheet(F)->Notes()->Items(2);
    int32_t at = -1;
    // Find searches the row's notes by 0-based column and returns the position in at, which Items
    // then takes.
    ASSERT_TRUE(row->Find(1, at));
    EXPECT_EQ(row->Items(at)->Text(), QStringLiteral("first"));

    // A non-empty text replaces the note's text, never adds a second note.
    F.SetCellComment(3, 2, QStringLiteral("second"), Box(3, 2, 5, 6));
    EXPECT_EQ(F.GetCommentsCount(3), 2);
    EXPECT_EQ(F.GetCellComment(3, 2), QStringLiteral("second"));

    // By position within the row: text and 1-based column.
    std::map<int32_t, QString> byColumn;
    for (int32_t i = 0; i < F.GetCommentsCount(3); ++i)
        byColumn[F.GetCommentColumn(3, i)] = F.GetCommentText(3, i);
    EXPECT_EQ(byColumn, (std::map<int32_t, QString>{{2, "second"}, {4, "later column"}}));
    // With exactly two notes in the row, column 4 is at position 1 if it is not at 0. The position
    // is used again further down, which works because no note is added or removed in between.
    const int32_t pos4 = F.GetCommentColumn(3, 0) == 4 ? 0 : 1;
    F.AssignComment(3, pos4, QStringLiteral("changed"));
    EXPECT_EQ(F.GetCellComment(3, 4), QStringLiteral("changed"));

    // Rows without notes read the defaults; a position beyond a row's notes raises.
    EXPECT_EQ(F.GetCommentsCount(50), 0);
    EXPECT_EQ(F.GetCommentsCount(0), 0);
    EXPECT_EQ(F.GetCommentText(50, 0), QString());
    EXPECT_EQ(F.GetCommentColumn(50, 0), 1);
    // The row has notes at positions 0 and 1, so 2 is the first one refused. In row 50, which has
    // none, even position 0 gives the defaults instead.
    EXPECT_THROW(F.GetCommentText(3, 2), EListError);
    EXPECT_THROW(F.AssignComment(3, 2, QStringLiteral("x")), EListError);

    // The comments travel through a saved file.
    Connected d;
    LoadBytes(d.F, SavedToMemory(F));
    EXPECT_EQ(d.F.GetCellComment(3, 2), QStringLiteral("second"));
    EXPECT_EQ(d.F.GetCellComment(3, 4), QStringLiteral("changed"));

    // An empty text removes the note and its box.
    F.AssignComment(3, pos4, QString());
    EXPECT_EQ(F.GetCommentsCount(3), 1);
    EXPECT_EQ(F.GetCellComment(3, 4), QString());
    // The box is passed because the signature needs it; the empty text makes this a removal.
    F.SetCellComment(3, 2, QString(), Box(3, 2, 5, 6));
    EXPECT_EQ(F.GetCommentsCount(3), 0);
    Connected e;
    LoadBytes(e.F, SavedToMemory(F));
    EXPECT_EQ(e.F.GetCommentsCount(3), 0);
    e.F.BeginSheet();
    EXPECT_EQ(e.F.GetPicturesCount(0), 0);
}

// Picture and comment box both refer to the same store entry here, so a picture must not be
// recognised by that reference alone.
TEST(FileObjects, ACommentBoxWhoseFillNamesAPictureIsNotOneOfThePictures)
{
    // A hand-made file: the comment box's first property (its text id) names the picture's store
    // entry. Deleting every picture must leave the box to its note.
    Connected c;
    c.F.NewFile(1);
    c.F.AddImage(Bytes(JpegA), xli_Jpeg, Box(2, 5, 4, 7), at_MoveAndResize);
    c.F.SetCellComment(3, 2, QStringLiteral("kept"), Box(3, 2, 5, 6));
    QByteArray file = SavedToMemory(c.F);
    const QByteArray textId("\x80\x00\x00\x00\x00\x00\xBF\x00\x08\x00\x08\x00", 12);
    // The pattern is longer than the six bytes replaced, to pin down the place. It must occur
    // exactly once, or the patch could hit something other than the comment box.
    ASSERT_EQ(file.count(textId), 1);
    // Six bytes replace six, so nothing behind them moves and the sizes and offsets recorded in
    // the file still hold.
    file.replace(file.indexOf(textId), 6, QByteArray("\x04\x41\x01\x00\x00\x00", 6));

    Connected d;
    TXLSFile &F = d.F;
    LoadBytes(F, file);
    F.BeginSheet();
    EXPECT_EQ(F.GetPicturesCount(0), 1);
    // Deletes from the last position down and asks for the count again each time. The loop ends
    // because DeleteImage lowers that count without a new BeginSheet.
    while (F.GetPicturesCount(0) > 0)
        F.DeleteImage(F.GetPicturesCount(0) - 1);
    EXPECT_EQ(F.GetPicturesCount(0), 0);
    EXPECT_EQ(F.GetCellComment(3, 2), QStringLiteral("kept"));
    Connected e;
    LoadBytes(e.F, SavedToMemory(F));
    e.F.BeginSheet();
    EXPECT_EQ(e.F.GetPicturesCount(0), 0);
    EXPECT_EQ(e.F.GetCellComment(3, 2), QStringLiteral("kept"));
}

TEST(FileObjects, HyperLinksByNumber)
{
    Connected c;
    TXLSFile &F = c.F;
    F.NewFile(1);
    const auto message = [&](auto &&fn) { return ole::MessageOf(fn); };
    EXPECT_EQ(F.HyperLinkCount(), 0);
    // With no links the valid range is empty and the message shows it as 1-0.
    EXPECT_EQ(message([&] { F.GetHyperLink(0); }),
              QStringLiteral("The index \"0\" of the property \"HyperLinkIndex\" is not in the range 1-0"));

    THyperLink link;
    link.LinkType = hl_URL;
    link.Text = QStringLiteral("http://example.org/a");
    link.Description = QStringLiteral("first link");
    // The range lists left, top, right, bottom: columns 2 to 4 and rows 3 to 5, held in the model
    // as 1, 2, 3, 4.
    F.AddHyperLink(TXlsCellRange{2, 3, 4, 5}, link);
    THyperLink other;
    other.LinkType = hl_URL;
    other.Text = QStringLiteral("http://example.org/b");
    other.Description = QStringLiteral("second link");
    F.AddHyperLink(TXlsCellRange{1, 1, 1, 1}, other);
    ASSERT_EQ(F.HyperLinkCount(), 2);

    const TXlsCellRange model = Sheet(F)->HLinks()->Items(0)->GetCellRange();
    EXPECT_EQ((std::vector<int>{model.Left, model.Top, model.Right, model.Bottom}), (std::vector<int>{1, 2, 3, 4}));
    TXlsCellRange r = F.GetHyperLinkCellRange(1);
    EXPECT_EQ((std::vector<int>{r.Left, r.Top, r.Right, r.Bottom}), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(F.GetHyperLink(1).Text, link.Text);
    EXPECT_EQ(F.GetHyperLink(2).Description, QStringLiteral("second link"));

    link.Text = QStringLiteral("http://example.org/changed");
    // The link is replaced as a whole. The description survives because the local link still
    // carries it, and the cell range is set by a call of its own.
    F.SetHyperLink(1, link);
    EXPECT_EQ(F.GetHyperLink(1).Text, link.Text);
    EXPECT_EQ(F.GetHyperLink(1).Description, QStringLiteral("first link"));
    F.SetHyperLinkCellRange(1, TXlsCellRange{7, 8, 9, 10});
    r = Sheet(F)->HLinks()->Items(0)->GetCellRange();
    EXPECT_EQ((std::vector<int>{r.Left, r.Top, r.Right, r.Bottom}), (std::vector<int>{6, 7, 8, 9}));

    // Every numbered operation checks the number against 1 .. count.
    const QString outOf3 = QStringLiteral("The index \"3\" of the property \"HyperLinkIndex\" is not in the range 1-2");
    const QString outOf0 = QStringLiteral("The index \"0\" of the property \"HyperLinkIndex\" is not in the range 1-2");
    EXPECT_EQ(message([&] { F.GetHyperLink(3); }), outOf3);
    EXPECT_EQ(message([&] { F.SetHyperLink(0, link); }), outOf0);
    EXPECT_EQ(message([&] { F.GetHyperLinkCellRange(3); }), outOf3);
    // r holds model coordinates at this point, which does not matter: the number 0 is refused and
    // the range is not stored.
    EXPECT_EQ(message([&] { F.SetHyperLinkCellRange(0, r); }), outOf0);
    EXPECT_EQ(message([&] { F.DeleteHyperLink(3); }), outOf3);
    EXPECT_EQ(F.HyperLinkCount(), 2);

    // Deleting closes the gap, so the former link 2 answers to number 1 from here on.
    F.DeleteHyperLink(1);
    ASSERT_EQ(F.HyperLinkCount(), 1);
    EXPECT_EQ(F.GetHyperLink(1).Text, other.Text);
    Connected d;
    LoadBytes(d.F, SavedToMemory(F));
    ASSERT_EQ(d.F.HyperLinkCount(), 1);
    EXPECT_EQ(d.F.GetHyperLink(1).Text, other.Text);
    r = d.F.GetHyperLinkCellRange(1);
    EXPECT_EQ((std::vector<int>{r.Left, r.Top, r.Right, r.Bottom}), (std::vector<int>{1, 1, 1, 1}));
}

TEST(FileObjects, SheetsThatAreNoWorksheetHaveNoCellsOrObjects)
{
    using namespace book;
    const QByteArray chart = Bof(0x0020) + Record(0x1002, QByteArray(16, 0)) + Record(0x1033, {})
                             + Record(0x1003, QByteArray(12, 0)) + Record(0x1034, {}) + Eof();
    const QByteArray macro = Bof(0x0040) + Record(0x0055, Le16(8)) + Window2(false) + Eof();
    // The sheet entries and the sheet streams must come in the same order. That makes the chart
    // sheet 2 and the macro sheet 3, the numbers the loop below activates.
    const QByteArray mixed = Globals(glob::BoundSheet("Sheet1") + glob::BoundSheet("Chart1", 0x0200)
                                     + glob::BoundSheet("Macro1", 0x0100))
                             + WorkSheet(true) + chart + macro;
    Connected src;
    src.F.NewFile(1);
    // A workbook that loads, so the paste below is not turned away because of its data.
    const QByteArray clip = SavedToMemory(src.F);

    for (int sheet : {2, 3}) {
        SCOPED_TRACE(sheet);
        Connected c;
        TXLSFile &F = c.F;
        LoadBytes(F, Compound({ole::Stream("Workbook", mixed)}));
        F.SetActiveSheet(sheet);
        F.BeginSheet();
        EXPECT_EQ(F.GetPicturesCount(0), 0);
        EXPECT_EQ(F.GetPicturesCount(1), 0);
        EXPECT_EQ(F.GetPictureName(0, 0), QString());
        // Starts with nonzero fields, so the zeros expected below show that GetPicture resets the
        // anchor.
        TClientAnchor a{1, 2, 3, 4, 5, 6, 7, 8, 9};
        TXlsImgTypes type = xli_Png;
        F.GetPicture(0, 0, nullptr, type, a);
        EXPECT_EQ((std::vector<int>{a.Flag, a.Col1, a.Dx1, a.Row1, a.Dy1, a.Col2, a.Dx2, a.Row2, a.Dy2}),
                  std::vector<int>(9, 0));
        EXPECT_EQ(F.GetCommentsCount(1), 0);
        EXPECT_EQ(F.GetCommentText(1, 0), QString());
        EXPECT_EQ(F.GetCommentColumn(1, 0), 1);
        EXPECT_EQ(F.GetCellComment(1, 1), QString());
        EXPECT_EQ(F.HyperLinkCount(), 0);
        // On a worksheet without links a number raises; here the same call returns an empty link.
        EXPECT_EQ(F.GetHyperLink(1).Text, QString());
        EXPECT_EQ(VarType(F.GetCellValue(1, 1)), varEmpty);
        EXPECT_EQ(F.GetCellValueX(1, 1).XF, -1);
        // The value and the runs start filled in for the same reason: the call has to overwrite
        // both.
        TXlsCellValue v{Variant(1.0), 3, true};
        TRTFRunList runs{{1, 1}};
        F.GetCellValueX2(1, 1, v, runs);
        EXPECT_EQ(v.XF, -1);
        EXPECT_TRUE(runs.empty());
        EXPECT_EQ(F.GetCellFormula(1, 1), QString());
        EXPECT_EQ(F.CellCount(1), 0);

        // Taken after the reads and before the writes. Comparing with it at the end covers the
        // whole series of calls at once.
        const QByteArray before = SavedToMemory(F);
        F.AddImage(Bytes(JpegA), xli_Jpeg, Box(1, 1, 2, 2), at_MoveAndResize);
        F.AssignPicture(0, 0, Bytes(JpegA), xli_Jpeg, Box(1, 1, 2, 2), at_MoveAndResize);
        // Index 5 would raise on a worksheet with fewer pictures; on these sheets the call returns
        // quietly.
        F.ClearImage(5);
        F.DeleteImage(5);
        F.SetCellComment(1, 1, QStringLiteral("note"), Box(1, 1, 2, 2));
        F.AssignComment(1, 0, QString());
        F.AddHyperLink(TXlsCellRange{1, 1, 1, 1}, THyperLink());
        F.SetHyperLink(1, THyperLink());
        F.SetHyperLinkCellRange(1, TXlsCellRange{1, 1, 1, 1});
        F.DeleteHyperLink(1);
        F.SetCellValue(1, 1, 1.0);
        F.SetCellValueX(1, 1, TXlsCellValue{Variant(1.0), 15, false});
        TRTFRunList someRuns{{2, 0}};
        F.AssignCellValueX2(1, 1, TXlsCellValue{Variant("ab"), -1, false}, someRuns);
        F.SetCellString(1, 1, QStringLiteral("12%"), QString(), QString());
        F.SetCellFormula(1, 1, QStringLiteral("=1+1"));
        F.SetCellFormulaX(1, 1, QStringLiteral("=1+1"), 2.0);
        auto m = ole::MemStream(clip);
        F.PasteFromXlsClipboardFormat(1, 1, m.get());
        EXPECT_EQ(SavedToMemory(F), before);
        EXPECT_FALSE(F.IsFileModified);
    }
}

namespace {

// The buffer writes straight into out, which ends up holding a complete BMP file, file header
// included.
QByteArray BmpFileOf(const QImage &Image)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    Image.save(&b, "BMP");
    return out;
}

} // namespace

TEST(FileObjects, BitmapFilesReadBackByteForByteAlsoAfterSaveAndReopen)
{
    QImage rgb(3, 3, QImage::Format_RGB32);
    rgb.fill(qRgb(10, 200, 30));
    // A single odd pixel away from the centre makes flipped rows or swapped colour channels show
    // up in the comparison.
    rgb.setPixel(1, 2, qRgb(1, 2, 3));
    // Unlike the first image this one has a colour table between header and pixels, and its width
    // of 5 makes the rows need padding.
    QImage indexed(5, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)});
    indexed.fill(1);
    indexed.setPixel(4, 1, 2);
    // A header this system would not write (a reserved field set) is kept as it came.
    QByteArray odd = BmpFileOf(rgb);
    // Offset 6 follows the 2-byte signature and the 4-byte file size, so neither of those is
    // disturbed.
    odd[6] = 7;
    const std::vector<QByteArray> files = {BmpFileOf(rgb), BmpFileOf(indexed), odd};
    // Three pixels of 3 bytes make 9, padded to 12 per row; three rows are 36, plus 54 bytes of
    // headers gives 90. Another size would mean that the image was not written as 24-bit colour.
    ASSERT_EQ(files[0].size(), 90);

    Connected c;
    TXLSFile &F = c.F;
    F.NewFile(1);
    // The boxes start in rows 1, 4 and 7 and do not overlap. Picture i gets drawing position i,
    // which the check below relies on, also in the reopened file.
    for (size_t i = 0; i < files.size(); ++i)
        F.AddImage(Bytes(files[i]), xli_Bmp, Box(1, 1 + 3 * int(i), 2, 2 + 3 * int(i)), at_MoveAndResize);
    Connected again;
    LoadBytes(again.F, SavedToMemory(F));
    // The same checks run on the file object that took the pictures and on the one that loaded the
    // saved bytes.
    for (TXLSFile *G : {&F, &again.F}) {
        G->BeginSheet();
        for (size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(i);
            TMemoryStream pic;
            TXlsImgTypes type = xli_Unknown;
            TClientAnchor a;
            G->GetPicture(0, int(i), &pic, type, a);
            EXPECT_EQ(type, xli_Bmp);
            // Compared as hex so that a mismatch prints readably.
            EXPECT_EQ(pic.Bytes().toHex(), files[i].toHex());
        }
    }
}
