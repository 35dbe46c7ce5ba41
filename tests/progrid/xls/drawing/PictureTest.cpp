// Pictures of a sheet drawing and the workbook's picture store: entries shared by digest and
// counted, pictures read back, written and loaded again, and broken picture data refused.
#include "EscherFixture.h"

#include "xlsAdapter/drawing/duzUXlsMD5.h"

using namespace esc;

namespace {

// The literals are split because a hex escape swallows the hex digits after it: in one piece,
// \xD8first would take the f into the escape. The length 17 is 4 marker bytes plus 13 of text, and
// the entry sizes expected in the tests are built on it.
const QByteArray Jpeg1("\xFF\xD8" "first picture" "\xFF\xD9", 17);
const QByteArray Jpeg2("\xFF\xD8" "other picture" "\xFF\xD9", 17); // same size, other bytes
// Eight signature bytes, five of text and the literal's closing zero make 14. The entry is
// therefore 3 bytes shorter than that of a 17-byte JPEG, which the sharing test uses to tell the
// two apart.
const QByteArray Png1("\x89PNG\r\n\x1A\n-png-", 14);

// The two offsets set here differ in value, corner and axis, so an anchor body written with its
// fields in the wrong order would not match the bytes the first test expects.
TImageProperties At(int row1, int col1, int row2, int col2, const QString &name = QString())
{
    TImageProperties p;
    p.Row1 = row1;
    p.Col1 = col1;
    p.Row2 = row2;
    p.Col2 = col2;
    p.dx1 = 100;
    p.dy2 = 50;
    p.FileName = name;
    return p;
}

// The group is declared before the drawing because the drawing is built with a pointer to it;
// members are destroyed in reverse, so the group also outlives the drawing.
struct Book
{
    TDrawingGroup g;
    TDrawing d{&g};
    // The store has to exist before a picture can be added: without this call AddImage is refused
    // with "BStore can't be nil", and Store() would have no BStore to go through.
    Book() { g.EnsureDwgGroup(); }
    TEscherRecordList *Store() { return g.RecordCache()->BStore->ContainedRecords(); }
    // The cast is unchecked and the index counts from 0, so tests assert the store's count before
    // they rely on an entry.
    TEscherBSERecord *Entry(int i) { return static_cast<TEscherBSERecord *>(Store()->Items(i)); }
    // The picture covers rows row to row + 2 and columns 1 to 3. No sheet is passed, so these
    // tests work on anchors given as cells alone.
    void Add(const QByteArray &pic, TXlsImgTypes kind = xli_Jpeg, const QString &name = QString(), int row = 1)
    {
        d.AddImage(pic, kind, nullptr, at_MoveAndResize, At(row, 1, row + 2, 3, name));
    }
    // Reads through a fresh stream, so the result holds this one picture's bytes; the kind found
    // comes back through the reference.
    QByteArray Picture(int i, TXlsImgTypes &kind)
    {
        TMemoryStream m;
        d.GetDrawingFromStream(i, &m, kind);
        return m.Bytes();
    }
};

// Copies the body without the record's header, so the result can still be compared after the
// record has been changed or freed. The header's first word is checked separately through Pre.
QByteArray BodyOf(const TEscherDataRecord *r)
{
    return QByteArray(reinterpret_cast<const char *>(r->Data), r->TotalDataSize);
}

} // namespace

// Checks one picture at three levels: the shape tree, the raw record bodies and the store entry.
// The other tests lean on the layout fixed here, such as the 44 bytes in front of the digest.
TEST(Pictures, FirstPictureBuildsTheDrawingAndItsStoreEntry)
{
    Book b;
    b.Add(Jpeg1, xli_Jpeg, "pic.jpg");
    TEscherDwgCache *idx = b.d.RecordCache();
    ASSERT_NE(idx->Dg, nullptr);
    EXPECT_EQ(idx->Dg->DgId(), 1u);
    // One past the last id given out: the group shape took 1024 and the picture 1025.
    EXPECT_EQ(b.g.RecordCache()->Dgg->FDgg().MaxShapeId(), 1026u);
    // Drawing container: Dg, then the patriarch with the group shape and the picture.
    TEscherRecordList *top = b.d.DgContainer()->ContainedRecords();
    ASSERT_EQ(top->Count(), 2);
    EXPECT_EQ(top->Items(0), idx->Dg);
    EXPECT_EQ(top->Items(1), idx->Patriarch);
    ASSERT_EQ(idx->Patriarch->ContainedRecords()->Count(), 2);
    auto *group = static_cast<TEscherSpContainerRecord *>(idx->Patriarch->ContainedRecords()->Items(0));
    auto *pic = static_cast<TEscherSpContainerRecord *>(idx->Patriarch->ContainedRecords()->Items(1));
    EXPECT_EQ(group->SP->ShapeId(), 1024u);
    // Pre packs an instance number above a 4-bit version: 0x0002 is instance 0, version 2, and the
    // picture's 0x04B2 is instance 0x4B, version 2.
    EXPECT_EQ(group->SP->Pre, 0x0002);
    EXPECT_EQ(BodyOf(group->SP), Le32(1024) + Le32(5));
    EXPECT_EQ(pic->SP->Pre, 0x04B2);
    EXPECT_EQ(BodyOf(pic->SP), Le32(1025) + Le32(0xA00));
    EXPECT_EQ(BodyOf(pic->ClientAnchor), Le16(0) + Le16(1) + Le16(100) + Le16(1) + Le16(0) + Le16(3) + Le16(0)
                                             + Le16(3) + Le16(50));
    // Image properties: picture 1, name length 2 * 7 + 2, the two fixed properties, the name.
    EXPECT_EQ(pic->Opt->Pre, 0x0043);
    // The instance 4 in 0x0043 is the number of 6-byte properties in the table. Property 0xC105
    // has the top bit 0x8000 set, so its value 0x10 is the length of data placed after the table:
    // 4 * 6 bytes of properties, then the 16 bytes of name.
    EXPECT_EQ(BodyOf(pic->Opt), Hex("04 41 01 00 00 00 05 C1 10 00 00 00 BF 01 00 00 01 00 BF 03 00 00 08 00")
                                    + QByteArray("p\0i\0c\0.\0j\0p\0g\0\0\0", 16));
    EXPECT_EQ(b.d.GetDrawingName(0), "pic.jpg");
    EXPECT_EQ(b.d.GetDrawingRow(0), 1);
    auto *obj = dynamic_cast<DUzObj *>(b.d.RecordCache()->Obj->Items(0)->ClientData());
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->Id(), 1);
    EXPECT_EQ(obj->FObjRecord->DataSize, 38);

    // The entry: head, blip header, digest, tag, bytes.
    ASSERT_EQ(b.Store()->Count(), 1);
    TEscherBSERecord *e = b.Entry(0);
    EXPECT_EQ(e->Pre, 5 * 16 + 2);
    const QByteArray digest = Hex("88f29fdba251b267d6a97fb2e5d6e44d");
    // The size field counts what follows the 36-byte head: 8 bytes of blip header, 17 of digest
    // and tag, 17 of picture, 42 in all. The blip header's own length leaves out its 8 bytes and
    // says 34. The 1 after the size field is the reference count.
    EXPECT_EQ(BodyOf(e), Hex("05 04") + digest + Hex("FF 00") + Le32(8 + 17 + 17) + Le32(1) + Le32(0) + Le32(0)
                             + Le16(0x46A0) + Le16(0xF01D) + Le32(17 + 17) + digest + Hex("FF") + Jpeg1);
    // Starts as unknown, so the check below passes only if reading really sets the kind.
    TXlsImgTypes kind = xli_Unknown;
    EXPECT_EQ(b.Picture(0, kind), Jpeg1);
    EXPECT_EQ(kind, xli_Jpeg);
}

// Follows the reference counts through adding, replacing and deleting. An entry has to go exactly
// when its count reaches 0, and the pictures that remain must still find their own entries
// afterwards.
TEST(Pictures, StoreEntriesAreSharedByDigestAndCounted)
{
    Book b;
    b.Add(Jpeg1);
    b.Add(Jpeg1);
    ASSERT_EQ(b.Store()->Count(), 1);
    EXPECT_EQ(b.Entry(0)->References(), 2u);
    b.Add(Jpeg2); // the same size: told apart by the digest
    ASSERT_EQ(b.Store()->Count(), 2);
    // Three shapes over two entries: pictures 0 and 1 share Jpeg1, picture 2 has Jpeg2.
    EXPECT_EQ(b.d.DrawingCount(), 3);

    // Identical bytes keep entry and count; other bytes move the reference.
    b.d.AssignDrawing(2, Jpeg2, xli_Jpeg);
    EXPECT_EQ(b.Store()->Count(), 2);
    b.d.AssignDrawing(2, Png1, xli_Png);
    // Png1 brings a new entry while Jpeg2's count falls from 1 to 0 and its entry goes, so the
    // total stays at 2.
    ASSERT_EQ(b.Store()->Count(), 2) << "the entry of Jpeg2 lost its only reference";
    TXlsImgTypes kind = xli_Unknown;
    EXPECT_EQ(b.Picture(2, kind), Png1);
    EXPECT_EQ(kind, xli_Png);

    b.d.DeleteImage(0);
    EXPECT_EQ(b.d.DrawingCount(), 2);
    TXlsImgTypes k1 = xli_Unknown;
    ASSERT_EQ(b.Picture(0, k1), Jpeg1);
    // The position of the JPEG entry is looked up by size, so the test does not depend on the
    // store's order: 44 + 17 + 17 = 78 bytes for Jpeg1 against 44 + 17 + 14 = 75 for Png1.
    const int jpegAt = b.Entry(0)->TotalDataSize == 44 + 17 + 17 ? 0 : 1;
    EXPECT_EQ(b.Entry(jpegAt)->References(), 1u);
    // Indexes close up after a deletion, so picture 0 is now the second Jpeg1. Deleting it drops
    // the last reference, and the Png1 shape must still reach its entry in the shrunken store.
    b.d.DeleteImage(0);
    ASSERT_EQ(b.Store()->Count(), 1);
    EXPECT_EQ(b.Picture(0, kind), Png1);
    EXPECT_EQ(b.Entry(0)->References(), 1u);
    // Deleting gives back the shape count of the drawing.
    EXPECT_EQ(b.d.RecordCache()->Dg->Dg().ShapeCount(), 2u);
}

// Both ways of emptying a picture, ClearImage and an assignment without bytes, let go of the old
// entry and meet in one shared bitmap entry. The kind passed with empty data has no effect on the
// result: xli_Png and xli_Jpeg both end as xli_Bmp.
TEST(Pictures, ClearedPicturesShareTheEmptyBitmapWhichReadsBackAsABitmapFile)
{
    Book b;
    b.Add(Jpeg1);
    b.Add(Png1);
    b.d.ClearImage(0);
    b.d.AssignDrawing(1, QByteArray(), xli_Png);
    ASSERT_EQ(b.Store()->Count(), 1);
    EXPECT_EQ(b.Entry(0)->References(), 2u);
    EXPECT_EQ(b.Entry(0)->Pre, 7 * 16 + 2);
    // 54 bytes: a 40-byte header, two colours of 4 bytes and 6 bytes of pixel data. With a 14-byte
    // file header in front, the file has 68 bytes and its pixels start at 14 + 40 + 8 = 62.
    const QByteArray bmp = Hex("28 00 00 00 01 00 00 00 01 00 00 00 01 00 01 00 00 00 00 00 00 00 00 00 12 0B 00 00 "
                               "12 0B 00 00 00 00 00 00 00 00 00 00 FF FF FF 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(EmptyBmp(), bmp);
    TXlsImgTypes kind = xli_Unknown;
    // A bitmap file: its header gives the file's size (68) and where the pixels start (62, after
    // the two colours).
    EXPECT_EQ(b.Picture(1, kind), Hex("42 4D 44 00 00 00 00 00 00 00 3E 00 00 00") + bmp);
    EXPECT_EQ(kind, xli_Bmp);
    // A picture added without data is the empty bitmap too.
    b.Add(QByteArray(), xli_Jpeg);
    EXPECT_EQ(b.Entry(0)->References(), 3u);
}

TEST(Pictures, KindsTheStoreDoesNotKeepAddNothing)
{
    // A new book for each kind, because the checks on an untouched drawing need one that no
    // earlier pass has added to.
    for (TXlsImgTypes kind : {xli_Wmf, xli_Emf, xli_Unknown}) {
        Book b;
        EXPECT_EQ(MessageOf([&] { b.Add(Jpeg1, kind); }), "To insert WMF files you need to instal TPngImage");
        EXPECT_EQ(b.Store()->Count(), 0);
        // The refusal has to come before anything is built: no store entry, no drawing container
        // and no drawing counted in the group.
        EXPECT_EQ(b.d.DgContainer(), nullptr);
        EXPECT_EQ(b.g.RecordCache()->Dgg->FDgg().DwgSaved(), 0u);
        b.Add(Png1);
        EXPECT_EQ(MessageOf([&] { b.d.AssignDrawing(0, Jpeg1, kind); }),
                  "To insert WMF files you need to instal TPngImage");
        // A refused replacement must leave the old picture in place, with its entry and its count
        // of 1.
        EXPECT_EQ(b.Store()->Count(), 1);
        EXPECT_EQ(b.Entry(0)->References(), 1u);
    }
    // Without a drawing group there is no store.
    TDrawingGroup g;
    // EnsureDwgGroup is left out on purpose here, so the drawing's group has no store to put the
    // entry in.
    TDrawing d(&g);
    EXPECT_EQ(MessageOf([&] { d.AddImage(Jpeg1, xli_Jpeg, nullptr, at_MoveAndResize, At(0, 0, 1, 1)); }),
              "BStore can't be nil");
}

TEST(Pictures, IndexesOutOfRangeAndShapesWithoutOnePictureAreRefused)
{
    Book b;
    EXPECT_EQ(b.d.DrawingCount(), 0);
    b.d.DeleteImage(0); // no picture cache yet: nothing
    b.Add(Jpeg1);
    TXlsImgTypes kind;
    TMemoryStream m;
    // With one picture the valid index is 0, so -1 and 1 are its nearest neighbours on either
    // side.
    for (int i : {-1, 1}) {
        EXPECT_EQ(MessageOf([&] { b.d.GetDrawingName(i); }), "Index out of range");
        EXPECT_EQ(MessageOf([&] { b.d.GetDrawingFromStream(i, &m, kind); }), "Index out of range");
        EXPECT_EQ(MessageOf([&] { b.d.GetAnchor(i); }), "Index out of range");
        EXPECT_EQ(MessageOf([&] { b.d.DeleteImage(i); }), "Index out of range");
    }
    TEscherDwgCache *idx = b.d.RecordCache();
    // A property table with a single 6-byte property, 0x0080, and none that names a picture.
    // Replacing or reading an image through it must fail.
    auto *opt = CreateEscherFromData<TEscherOPTRecord>(0x0013, MsofbtOPT, reinterpret_cast<const uint8_t *>("\x80\0\0\0\0\0"),
                                                       6, nullptr, idx, b.g.RecordCache());
    // The record is made without a parent, so the test has to free it. Declared after the book,
    // the guard is destroyed first, while the caches handed to the record still exist.
    std::unique_ptr<TEscherOPTRecord> guard(opt);
    EXPECT_EQ(MessageOf([&] { opt->ReplaceImg(Jpeg2, xli_Jpeg); }), "Error processing Escher record");
    EXPECT_EQ(MessageOf([&] { opt->GetImageFromStream(&m, kind); }), "Error processing Escher record");
    EXPECT_EQ(b.Store()->Count(), 1) << "a refused replacement leaves no entry behind";

    TEscherBStoreRecord *store = b.g.RecordCache()->BStore;
    // AddRef and Release take positions counted from 1, unlike Entry(): with one entry, position 1
    // is Entry(0), while 0 and 2 lie just outside the store.
    for (int pos : {0, 2})
        EXPECT_EQ(MessageOf([&] { store->AddRef(pos); }), "Error reading Excel records. File invalid");
    store->AddRef(1);
    EXPECT_EQ(b.Entry(0)->References(), 2u);
    store->Release(1);
    EXPECT_EQ(b.Entry(0)->References(), 1u);
    uint8_t head[BseHeadSize] = {};
    EXPECT_EQ(MessageOf([&] { b.Entry(0)->CopyFromData(head, TEscherRecordHeader{0, 0xF01D, 3}, "abc"); }),
              "Tarvix: Logical Error");
}

TEST(Pictures, CopiedShapesShareTheirEntry)
{
    Book b;
    b.Add(Jpeg1);
    TEscherOPTRecord *opt = b.d.RecordCache()->Blip->Items(0);
    // Copying links a source shape to its copy through CopiedTo, so the links are cleared before a
    // copy starts.
    b.d.DgContainer()->ClearCopiedTo();
    // The first argument shifts the rows: the source stands at row 1, so its copy is expected at
    // row 6.
    auto *copy = static_cast<TEscherOPTRecord *>(opt->CopyDwg(5, 0, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(b.d.DrawingCount(), 2);
    EXPECT_EQ(b.Entry(0)->References(), 2u);
    EXPECT_EQ(b.d.GetDrawingRow(1), 6);
    // The source goes and the copy becomes picture 0; it still reads its bytes because the copy
    // took a reference of its own.
    b.d.DeleteImage(0);
    EXPECT_EQ(b.Entry(0)->References(), 1u);
    TXlsImgTypes kind;
    EXPECT_EQ(b.Picture(0, kind), Jpeg1);
}

TEST(Pictures, WrittenPicturesLoadBackWithTheirBytesKindsNamesAndAnchors)
{
    Book b;
    // The rows 9, 2 and 4 are deliberately out of order and the first name has a letter outside
    // ASCII, so sorting by row or a narrowed name would show up after loading.
    b.Add(Png1, xli_Png, QString::fromUtf8("Bild \xC3\xA4"), 9);
    b.Add(Jpeg1, xli_Jpeg, "first", 2);
    b.Add(Png1, xli_Png, "again", 4);
    TClientAnchor moved = b.d.GetAnchor(1);
    moved.Row1 = 20;
    moved.Row2 = 22;
    b.d.SetAnchor(1, moved, nullptr);
    const QByteArray bytes = Written([&](TOle2File &f) {
        // The group is written first and loaded first, since the shapes of a drawing refer to
        // store entries by position and need the store in place.
        b.g.SaveToStream(&f);
        b.d.SaveToStream(&f);
    });

    TDrawingGroup g2;
    TDrawing d2(&g2);
    Stream s(bytes + Record(0x000A, QByteArray()));
    LoadGroup(g2, s);
    LoadDrawing(d2, s);
    ASSERT_EQ(d2.DrawingCount(), 3);
    // The order of the pictures is the order they were added in, not their rows.
    const struct
    {
        QByteArray Bytes;
        TXlsImgTypes Kind;
        QString Name;
        int Row;
    } expect[] = {{Png1, xli_Png, QString::fromUtf8("Bild \xC3\xA4"), 9}, {Jpeg1, xli_Jpeg, "first", 20},
                  {Png1, xli_Png, "again", 4}};
    for (int i = 0; i < 3; ++i) {
        TMemoryStream m;
        TXlsImgTypes kind = xli_Unknown;
        d2.GetDrawingFromStream(i, &m, kind);
        EXPECT_EQ(m.Bytes(), expect[i].Bytes) << i;
        EXPECT_EQ(kind, expect[i].Kind) << i;
        EXPECT_EQ(d2.GetDrawingName(i), expect[i].Name) << i;
        EXPECT_EQ(d2.GetDrawingRow(i), expect[i].Row) << i;
        const TClientAnchor a = d2.GetAnchor(i), w = b.d.GetAnchor(i);
        EXPECT_EQ(std::tie(a.Flag, a.Col1, a.Dx1, a.Row1, a.Dy1, a.Col2, a.Dx2, a.Row2, a.Dy2),
                  std::tie(w.Flag, w.Col1, w.Dx1, w.Row1, w.Dy1, w.Col2, w.Dx2, w.Row2, w.Dy2));
    }
    ASSERT_EQ(g2.RecordCache()->BStore->ContainedRecords()->Count(), 2);
    // Loaded counts go on counting: deleting a shared picture keeps the entry.
    d2.DeleteImage(0);
    EXPECT_EQ(g2.RecordCache()->BStore->ContainedRecords()->Count(), 2);
    // After the first deletion the list is Jpeg1 and the second Png1, so index 1 is the last shape
    // using the Png1 entry, which now goes.
    d2.DeleteImage(1);
    EXPECT_EQ(g2.RecordCache()->BStore->ContainedRecords()->Count(), 1);
    // Written again, the unchanged original gives the same bytes.
    EXPECT_EQ(Written([&](TOle2File &f) {
                  b.g.SaveToStream(&f);
                  b.d.SaveToStream(&f);
              }),
              bytes);
}

TEST(Pictures, BrokenPictureDataFromAFileIsRefused)
{
    // A group whose store holds one JPEG entry, and a drawing whose picture shape has the property
    // table given.
    Book src;
    src.Add(Jpeg1);
    const QByteArray group = Written([&](TOle2File &f) { src.g.SaveToStream(&f); });
    // Instance is the number of properties the table claims to hold. It is passed apart from the
    // bytes so that a case can claim more than it delivers.
    const auto drawingWith = [](const QByteArray &opt, int instance) {
        const QByteArray shape =
            Box(0xF004, Atom(0x4B2, 0xF00A, Le32(1025) + Le32(0xA00)) + Atom((instance << 4) | 3, 0xF00B, opt));
        return Record(0xEC, Box(0xF002, Atom(0x10, 0xF008, Le32(2) + Le32(1025))
                                            + Box(0xF003, Box(0xF004, Atom(0x2, 0xF00A, Le32(1024) + Le32(5))) + shape)));
    };
    // A complex property: its value 6 is the length of the text stored after the table, two
    // letters and a closing zero in 16-bit units.
    const QByteArray name = Le16(0xC380) + Le32(6) + QByteArray("a\0b\0\0\0", 6);
    struct Case
    {
        const char *What;
        QByteArray Opt;
        int Instance;
        const char *Message;
    } cases[] = {
        {"picture 1 of 1", Le16(0x4104) + Le32(1), 1, nullptr},
        {"picture 2 of 1", Le16(0x4104) + Le32(2), 1, "Error loading Escher record"},
        {"picture 0", Le16(0x4104) + Le32(0), 1, "Error loading Escher record"},
        {"two properties in 6 bytes", Le16(0x4104) + Le32(1), 2, "Error loading Escher record"},
        {"name inside", name, 1, nullptr},
        {"name past the record", name.left(9), 1, "Error loading Escher record"},
        {"name after a complex property", Le16(0x8181) + Le32(0x7FFFFFF0) + name.left(6), 2,
         "Error loading Escher record"},
    };
    for (const Case &c : cases) {
        TDrawingGroup g;
        TDrawing d(&g);
        Stream s(group + drawingWith(c.Opt, c.Instance));
        LoadGroup(g, s);
        if (!c.Message) {
            // Called without MessageOf, so an error thrown here fails the test by itself.
            LoadDrawing(d, s);
            continue;
        }
        EXPECT_EQ(MessageOf([&] { LoadDrawing(d, s); }), QString::fromLatin1(c.Message)) << c.What;
    }
    {
        TDrawingGroup g;
        TDrawing d(&g);
        Stream s(group + drawingWith(name, 1));
        LoadGroup(g, s);
        LoadDrawing(d, s);
        // The shape loads, but with a name and no picture property it does not count as a picture.
        EXPECT_EQ(d.DrawingCount(), 0);
    }

    // Store entries: shorter than their head, or with a blip cut short, give no picture.
    const QByteArray entry = BodyOf(src.Entry(0));
    const auto groupWith = [](const QByteArray &bse) {
        return Record(0xEB, Box(0xF000, Atom(0, 0xF006, Le32(2) + Le32(1) + Le32(0) + Le32(0))
                                            + Box(0xF001, Atom(0x52, 0xF007, bse), 1)));
    };
    {
        TDrawingGroup g;
        // The entry's head takes 36 bytes, so 30 cannot hold it and the group itself fails to
        // load.
        Stream s(groupWith(entry.left(30)));
        EXPECT_EQ(MessageOf([&] { LoadGroup(g, s); }), "Error loading Escher record");
    }
    // Both cuts keep the 44 bytes of head and blip header and end inside the 17 bytes of digest
    // and tag, after 6 and 16 of them. Loading accepts such an entry; the error comes when the
    // picture is read, with nothing written to the stream.
    for (const QByteArray &bse : {entry.left(50), entry.left(60)}) {
        TDrawingGroup g;
        TDrawing d(&g);
        Stream s(groupWith(bse) + drawingWith(Le16(0x4104) + Le32(1), 1));
        LoadGroup(g, s);
        LoadDrawing(d, s);
        ASSERT_EQ(d.DrawingCount(), 1);
        TMemoryStream m;
        TXlsImgTypes kind;
        EXPECT_EQ(MessageOf([&] { d.GetDrawingFromStream(0, &m, kind); }), "Error loading Escher record");
        EXPECT_EQ(m.Size(), 0);
    }
}

TEST(Pictures, AnEntryCountedTooLowStaysWhileShapesReferToIt)
{
    // The file counts one reference; two shapes refer to the entry.
    Book src;
    src.Add(Jpeg1);
    const QByteArray group = Written([&](TOle2File &f) { src.g.SaveToStream(&f); });
    const auto shape = [](int id) {
        return Box(0xF004, Atom(0x4B2, 0xF00A, Le32(id) + Le32(0xA00)) + Atom(0x13, 0xF00B, Le16(0x4104) + Le32(1)));
    };
    const QByteArray drawing = Record(
        0xEC, Box(0xF002, Atom(0x10, 0xF008, Le32(3) + Le32(1026))
                              + Box(0xF003, Box(0xF004, Atom(0x2, 0xF00A, Le32(1024) + Le32(5))) + shape(1025) + shape(1026))));
    TDrawingGroup g;
    TDrawing d(&g);
    Stream s(group + drawing);
    LoadGroup(g, s);
    LoadDrawing(d, s);
    ASSERT_EQ(d.DrawingCount(), 2);
    TEscherRecordList *store = g.RecordCache()->BStore->ContainedRecords();
    // Going by the file's count alone, this deletion would bring 1 down to 0 and drop an entry
    // that the second shape still needs.
    d.DeleteImage(0);
    ASSERT_EQ(store->Count(), 1);
    TMemoryStream m;
    TXlsImgTypes kind;
    d.GetDrawingFromStream(0, &m, kind);
    EXPECT_EQ(m.Bytes(), Jpeg1);
    d.DeleteImage(0);
    EXPECT_EQ(store->Count(), 0);
}

// A sheet's drawing cleared as the sheet closes gives back its pictures' store entries all at once:
// the store and the other sheet's drawing end as they do when its pictures go one by one.
TEST(Pictures, ClearingADrawingLeavesTheStoreAsDeletingItsPicturesOneByOne)
{
    const QByteArray Jpeg3("\xFF\xD8" "third" "\xFF\xD9", 9);
    struct TwoSheets
    {
        TDrawingGroup g;
        TDrawing a{&g}, b{&g};
        TwoSheets()
        {
            g.EnsureDwgGroup();
            int row = 1;
            // Repeated pictures, mixed in order, give three entries with counts 2, 1 and 2, so
            // clearing has to handle shared and single references together. The rows step by 3 so
            // that the pictures do not overlap.
            for (const QByteArray *pic : {&Jpeg2, &Jpeg1, &Png1, &Png1, &Jpeg2})
                a.AddImage(*pic, *pic == Png1 ? xli_Png : xli_Jpeg, nullptr, at_MoveAndResize, At(row, 1, row + 2, 3)), row += 3;
        }
        QByteArray Group() { return Written([&](TOle2File &f) { g.SaveToStream(&f); }); }
        int Entries() { return g.RecordCache()->BStore->ContainedRecords()->Count(); }
    };
    TwoSheets cleared, oneByOne;
    for (TwoSheets *x : {&cleared, &oneByOne}) {
        x->b.AddImage(Jpeg1, xli_Jpeg, nullptr, at_MoveAndResize, At(1, 1, 3, 3));
        x->b.AddImage(Jpeg3, xli_Jpeg, nullptr, at_MoveAndResize, At(4, 1, 6, 3));
        // Sheet b shares Jpeg1 with sheet a and adds Jpeg3, which makes four entries. Once a is
        // gone, Jpeg2 and Png1 have no user left and two entries remain.
        ASSERT_EQ(x->Entries(), 4);
    }
    cleared.a.Clear();
    while (oneByOne.a.DrawingCount() > 0)
        oneByOne.a.DeleteImage(oneByOne.a.DrawingCount() - 1);
    // Clears the drawing already emptied of pictures, so both drawings have been through Clear
    // before the groups are compared.
    oneByOne.a.Clear();
    EXPECT_EQ(cleared.Entries(), 2) << "the entries the other sheet uses stay";
    EXPECT_EQ(cleared.Group(), oneByOne.Group());
    // A shape stores its entry's position, so equal bytes show that the other sheet's references
    // were adjusted alike when entries in the store were removed.
    EXPECT_EQ(SavedDrawing(cleared.b), SavedDrawing(oneByOne.b));
    // The store goes on: the other sheet's pictures read back, and one more picture finds its entry.
    for (TwoSheets *x : {&cleared, &oneByOne}) {
        TMemoryStream m;
        TXlsImgTypes kind;
        x->b.GetDrawingFromStream(1, &m, kind);
        EXPECT_EQ(m.Bytes(), Jpeg3);
        // Jpeg2's entry went with sheet a, so this creates it anew, and the deletion after it
        // drops the last reference to Jpeg1. Both stores must go through the same changes.
        x->b.AddImage(Jpeg2, xli_Jpeg, nullptr, at_MoveAndResize, At(7, 1, 9, 3));
        x->b.DeleteImage(0);
    }
    EXPECT_EQ(cleared.Group(), oneByOne.Group());
    EXPECT_EQ(SavedDrawing(cleared.b), SavedDrawing(oneByOne.b));
}

TEST(Pictures, AStoreOrDggInsideASheetDrawingIsNotTheWorkbooks)
{
    // Written twice, such a drawing loads twice; the group keeps its own store and Dgg.
    Book b;
    b.Add(Jpeg1);
    TEscherBStoreRecord *store = b.g.RecordCache()->BStore;
    TEscherDggRecord *dgg = b.g.RecordCache()->Dgg;
    // A drawing with id 2 that carries a zeroed Dgg and an empty store of its own, which must
    // neither replace nor disturb those of the group.
    const QByteArray drawing =
        Record(0xEC, Box(0xF002, Atom(0x20, 0xF008, Le32(0) + Le32(2048)) + Atom(0, 0xF006, QByteArray(16, 0))
                                     + Box(0xF001, QByteArray(), 0)));
    for (int i = 0; i < 2; ++i) {
        // The drawing is destroyed at the end of each pass, so the second pass also shows that
        // freeing the first one left the group's records alone.
        TDrawing d(&b.g);
        Stream s(drawing);
        LoadDrawing(d, s);
        EXPECT_EQ(SavedDrawing(d), drawing);
        EXPECT_EQ(b.g.RecordCache()->BStore, store);
        EXPECT_EQ(b.g.RecordCache()->Dgg, dgg);
    }
    EXPECT_EQ(b.Store()->Count(), 1);
}

TEST(Pictures, ABitmapFileIsStoredWithoutItsFileHeaderAndReadsBackWhole)
{
    // 2 x 1 pixels of 24 bits: a row of 6 bytes padded to 8.
    const QByteArray dib = Hex("28 00 00 00 02 00 00 00 01 00 00 00 01 00 18 00 00 00 00 00 08 00 00 00 "
                               "13 0B 00 00 13 0B 00 00 00 00 00 00 00 00 00 00 01 02 03 04 05 06 00 00");
    // The file header is 14 bytes: the size is 14 + 48 = 62 (0x3E), and with no colour table the
    // pixels start at 14 + 40 = 54 (0x36).
    const QByteArray file = Hex("42 4D 3E 00 00 00 00 00 00 00 36 00 00 00") + dib;
    Book b;
    b.Add(file, xli_Bmp);
    // Other programs read the store's bitmaps without a file header.
    EXPECT_EQ(BodyOf(b.Entry(0)).mid(44 + 17), dib);
    TXlsImgTypes kind = xli_Unknown;
    EXPECT_EQ(b.Picture(0, kind), file);
    // The same picture given without its header is the same entry.
    b.Add(dib, xli_Bmp);
    ASSERT_EQ(b.Store()->Count(), 1);
    EXPECT_EQ(b.Entry(0)->References(), 2u);
}
