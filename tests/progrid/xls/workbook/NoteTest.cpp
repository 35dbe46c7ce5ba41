// Cell comments: the NOTE record, its comment box in the sheet drawing, and both kept in step
// while rows and columns move, are copied or deleted.
#include "tests/progrid/xls/drawing/EscherFixture.h"
#include "xlsAdapter/workbook/duzUXlsNotes.h"

namespace note_test {

using namespace esc;

namespace {

TSheetInfo SameSheet()
{
    TSheetInfo i;
    i.InsSheet = 0;
    i.FormulaSheet = 0;
    return i;
}

TNoteRecord *NoteAt(TNoteList &notes, int row, int index = 0)
{
    if (row >= notes.Count() || index >= notes.Items(row)->Count())
        return nullptr;
    return notes.Items(row)->Items(index);
}

// Reads Count NOTE records from the stream into the list, as a sheet loads them.
void ReadNotes(Stream &st, TNoteList &notes, int Count)
{
    for (int k = 0; k < Count; ++k) {
        auto *n = dynamic_cast<TNoteRecord *>(LoadRecord(st.file.get(), st.Header));
        ASSERT_NE(n, nullptr) << "NOTE is read as a note";
        notes.AddRecord(n, n->Row());
    }
}

int Shapes(TDrawing &d) { return d.RecordCache()->Patriarch->ContainedRecords()->Count(); }

std::string Message(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e.Message().toStdString();
    }
    return "no error";
}

} // namespace

TEST(Notes, NewCommentWritesItsNoteAndReadsBackItsText)
{
    TDrawingGroup g;
    TDrawing d(&g);
    FakeSheet s;
    TNoteList notes;
    notes.AddNewComment(3, 2, QStringLiteral("first"), &d, Cells(3, 3, 7, 5), &s);
    notes.AddNewComment(3, 0, QStringLiteral("second"), &d, Cells(3, 1, 7, 3), &s);
    TNoteRecord *n = NoteAt(notes, 3);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(Saved(*n).toHex(' '), QByteArray("1c 00 0c 00 03 00 02 00 00 00 01 00 00 00 00 00"));
    EXPECT_EQ(NoteAt(notes, 3, 1)->ObjId(), 2);
    ASSERT_EQ(d.FindObjId(1), n->Dwg());
    EXPECT_EQ(n->Text(), QStringLiteral("first"));
    EXPECT_EQ(NoteAt(notes, 3, 1)->Text(), QStringLiteral("second"));
    n->SetText(QStringLiteral("changed"));
    EXPECT_EQ(n->Text(), QStringLiteral("changed"));
    EXPECT_EQ(notes.TotalSize(), 2 * 16);
}

TEST(Notes, PositionsOutsideTheSheetAreRefusedAndAddNothing)
{
    TDrawingGroup g;
    TDrawing d(&g);
    TNoteList notes;
    struct Case
    {
        int row, col;
        const char *message;
    };
    for (const Case &c : {Case{-1, 0, "The index \"-1\" of the property \"Row\" is not in the range 0-65535"},
                          Case{65536, 0, "The index \"65536\" of the property \"Row\" is not in the range 0-65535"},
                          Case{0, 256, "The index \"256\" of the property \"Column\" is not in the range 0-255"}}) {
        EXPECT_EQ(Message([&] { notes.AddNewComment(c.row, c.col, "x", &d, Cells(0, 0, 1, 1), nullptr); }),
                  c.message);
    }
    EXPECT_EQ(notes.Count(), 0);
    EXPECT_EQ(d.RecordCache()->Patriarch, nullptr) << "no drawing was started";
}

TEST(Notes, LoadedNotesFindTheirObjectsOrReadNothing)
{
    // The drawing of the fixture holds a comment box of object 1 ("Hi") and a picture of object 2.
    TDrawingGroup g;
    GroupWithDrawing1(g, 2);
    TDrawing d(&g);
    Stream st(CommentDrawing().Bytes() + Record(0x001C, Hex("05 00 01 00 00 00 01 00 00 00 00 00"))
              + Record(0x001C, Hex("06 00 01 00 00 00 09 00 00 00 00 00")) + Record(0x000A, QByteArray()));
    LoadDrawing(d, st);
    TNoteList notes;
    ASSERT_NO_FATAL_FAILURE(ReadNotes(st, notes, 2));
    EXPECT_EQ(NoteAt(notes, 5)->Text(), QString()) << "not linked before FixDwgIds";
    notes.FixDwgIds(&d);
    EXPECT_EQ(NoteAt(notes, 5)->Text(), QStringLiteral("Hi"));
    TNoteRecord *lost = NoteAt(notes, 6);
    EXPECT_EQ(lost->Dwg(), nullptr);
    lost->SetText(QStringLiteral("ignored"));
    EXPECT_EQ(lost->Text(), QString());
    // Notes read from a file are written back as they were.
    EXPECT_EQ(Written([&](TOle2File &f) { notes.SaveToStream(&f); }),
              Record(0x001C, Hex("05 00 01 00 00 00 01 00 00 00 00 00"))
                  + Record(0x001C, Hex("06 00 01 00 00 00 09 00 00 00 00 00")));
    const int before = Shapes(d);
    notes.DeleteRows(6, 1, SameSheet());
    EXPECT_EQ(Shapes(d), before) << "a note without a box takes no shape away";
}

// A note owns the comment box it links to and frees it with itself, so it may link only to a
// comment's box, and only one note to each: a file may name a picture's object or one box twice.
TEST(Notes, LoadedNotesTakeOnlyCommentBoxesAndEachBoxOnce)
{
    struct Case
    {
        const char *what;
        int secondObj; // the object id of the second note, at row 6
    };
    for (const Case &c : {Case{"a picture's object", 2}, Case{"the box of the note before", 1}}) {
        SCOPED_TRACE(c.what);
        TDrawingGroup g;
        GroupWithDrawing1(g, 2);
        TDrawing d(&g);
        FakeSheet s;
        Stream st(CommentDrawing().Bytes() + Record(0x001C, Hex("05 00 01 00 00 00 01 00 00 00 00 00"))
                  + Record(0x001C, Le16(6) + Le16(1) + Le16(0) + Le16(c.secondObj) + Le32(0))
                  + Record(0x000A, QByteArray()));
        LoadDrawing(d, st);
        {
            TNoteList notes;
            ASSERT_NO_FATAL_FAILURE(ReadNotes(st, notes, 2));
            notes.FixDwgIds(&d);
            ASSERT_EQ(Shapes(d), 3);
            EXPECT_EQ(NoteAt(notes, 5)->Text(), QStringLiteral("Hi"));
            EXPECT_EQ(NoteAt(notes, 6)->Dwg(), nullptr);
            EXPECT_EQ(NoteAt(notes, 6)->Text(), QString());
            // The second note's row goes: it takes no shape with it.
            notes.DeleteRows(6, 1, SameSheet());
            EXPECT_EQ(Shapes(d), 3);
            EXPECT_EQ(NoteAt(notes, 5)->Text(), QStringLiteral("Hi"));
            // The picture's rows go: the drawing frees it, and no note is left pointing at it.
            d.DeleteRows(10, 3, &s, SameSheet());
            EXPECT_EQ(Shapes(d), 2);
        }
        EXPECT_EQ(Shapes(d), 1) << "the first note took its box with it";
    }
}

TEST(Notes, ABoxInsideAGroupStaysWithTheGroup)
{
    // The comment box of object 1 sits in a group of its own: freeing it with a note would take
    // the group (the shape under the patriarch) with it, under any other note naming the box.
    CommentDrawing cd;
    const QByteArray inner =
        Box(0xF004, Atom(0x1, 0xF009, QByteArray(16, 0)) + Atom(0x2, 0xF00A, Le32(1027) + Le32(0x201)));
    const QByteArray group = Box(0xF003, inner + Box(0xF004, cd.CommentHead + cd.TextBox));
    cd.Escher = Box(0xF002, Atom(0x10, 0xF008, Le32(4) + Le32(1027))
                                + Box(0xF003, cd.GroupShape + group + Box(0xF004, cd.PictureHead)));
    TDrawingGroup g;
    GroupWithDrawing1(g, 3);
    TDrawing d(&g);
    Stream st(cd.Bytes() + Record(0x001C, Hex("05 00 01 00 00 00 01 00 00 00 00 00"))
              + Record(0x001C, Hex("06 00 01 00 00 00 01 00 00 00 00 00")) + Record(0x000A, QByteArray()));
    LoadDrawing(d, st);
    ASSERT_NE(d.FindObjId(1), nullptr);
    {
        TNoteList notes;
        ASSERT_NO_FATAL_FAILURE(ReadNotes(st, notes, 2));
        notes.FixDwgIds(&d);
        ASSERT_EQ(Shapes(d), 3); // the group shape, the group with the box, the picture
        EXPECT_EQ(NoteAt(notes, 5)->Dwg(), nullptr);
        notes.DeleteRows(5, 1, SameSheet());
        EXPECT_EQ(Shapes(d), 3);
    }
    EXPECT_EQ(Shapes(d), 3);
    EXPECT_EQ(SavedDrawing(d), cd.Bytes()) << "the drawing is written as it was read";
}

TEST(Notes, NoteTooShortForItsObjectIdIsInvalid)
{
    EXPECT_EQ(Message([] { Make<TNoteRecord>(0x001C, Hex("01 00 02 00 00 00 01")); }),
              "Record with ID 0x1C is invalid");
}

TEST(Notes, DeletingTheRowRemovesTheCommentBox)
{
    TDrawingGroup g;
    TDrawing d(&g);
    FakeSheet s;
    TNoteList notes;
    notes.AddNewComment(2, 1, QStringLiteral("gone"), &d, Cells(2, 2, 5, 4), &s);
    notes.AddNewComment(6, 1, QStringLiteral("stays"), &d, Cells(6, 2, 9, 4), &s);
    ASSERT_EQ(Shapes(d), 3); // the group shape and two boxes
    notes.DeleteRows(2, 1, SameSheet());
    EXPECT_EQ(Shapes(d), 2);
    EXPECT_EQ(d.FindObjId(1), nullptr);
    TNoteRecord *n = NoteAt(notes, 5);
    ASSERT_NE(n, nullptr) << "the note below moved up a row";
    EXPECT_EQ(n->Row(), 5);
    EXPECT_EQ(n->Text(), QStringLiteral("stays"));
    notes.DeleteCols(1, 1, SameSheet());
    EXPECT_EQ(Shapes(d), 1);
}

TEST(Notes, CopyingARowGivesTheCopyItsOwnBox)
{
    TDrawingGroup g;
    TDrawing d(&g);
    FakeSheet s;
    TNoteList notes;
    notes.AddNewComment(1, 0, QStringLiteral("copied"), &d, Cells(1, 1, 3, 2), &s);
    notes.InsertAndCopyRows(1, 1, 4, 1, SameSheet(), false);
    TNoteRecord *source = NoteAt(notes, 1), *copy = NoteAt(notes, 4);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Row(), 4);
    EXPECT_EQ(copy->ObjId(), 2) << "a new object id";
    ASSERT_NE(copy->Dwg(), nullptr);
    EXPECT_NE(copy->Dwg(), source->Dwg());
    EXPECT_EQ(d.FindObjId(2), copy->Dwg());
    EXPECT_EQ(copy->Text(), QStringLiteral("copied"));
    EXPECT_EQ(Shapes(d), 3);
    auto *box = static_cast<TEscherSpContainerRecord *>(copy->Dwg()->FindRoot());
    EXPECT_EQ(box->ClientAnchor->Anchor().Row1, 4) << "the box moved with the row";
    copy->SetText(QStringLiteral("own"));
    EXPECT_EQ(source->Text(), QStringLiteral("copied"));
}

TEST(Notes, ACopySharingItsSourceBoxLeavesItWhenFreed)
{
    TDrawingGroup g;
    TDrawing d(&g);
    FakeSheet s;
    TNoteList notes;
    notes.AddNewComment(0, 0, QStringLiteral("kept"), &d, Cells(0, 1, 2, 2), &s);
    {
        TNoteList copy;
        copy.CopyFrom(&notes);
        EXPECT_EQ(NoteAt(copy, 0)->Text(), QStringLiteral("kept")) << "shared until relinked";
    }
    EXPECT_EQ(Shapes(d), 2);
    EXPECT_EQ(NoteAt(notes, 0)->Text(), QStringLiteral("kept"));
}

// Clearing the notes takes their boxes out all together: the drawing and its lists end as they do
// when the notes go one by one, and the pictures and filter arrows between the boxes stay.
TEST(Notes, ClearingTheNotesLeavesTheDrawingAsFreeingThemOneByOne)
{
    struct Sheet
    {
        TDrawingGroup g;
        TDrawing d{&g};
        FakeSheet s;
        TNoteList notes;
        Sheet()
        {
            g.EnsureDwgGroup();
            for (int i = 0; i < 5; ++i) {
                TImageProperties p = Cells(3 * i, 1, 3 * i + 2, 3);
                p.FileName = QStringLiteral("pic %1").arg(i);
                d.AddImage(QByteArray("\xFF\xD8pic") + char('0' + i % 3), xli_Jpeg, &s, at_MoveAndResize, p);
                notes.AddNewComment(3 * i + 1, 1, QStringLiteral("note %1").arg(i), &d, Cells(3 * i, 2, 3 * i + 2, 4), &s);
                if (i % 2)
                    notes.AddNewComment(3 * i + 1, 0, QStringLiteral("second"), &d, Cells(3 * i, 0, 3 * i + 1, 1), &s);
            }
            d.AddAutoFilter(0, 0, &s, 2);
        }
        // The lists the drawing finds its records by, entry by entry.
        QStringList Lists()
        {
            TEscherDwgCache *c = d.RecordCache();
            QStringList l;
            for (int i = 0; i < c->Anchor->Count(); ++i)
                l << QStringLiteral("anchor %1 row %2").arg(i).arg(c->Anchor->Items(i)->Row());
            for (int i = 0; i < c->Obj->Count(); ++i)
                l << QStringLiteral("obj %1 id %2").arg(i).arg(c->Obj->Items(i)->ClientData()->Id());
            for (int i = 0; i < c->Shape->Count(); ++i)
                l << QStringLiteral("shape %1 id %2").arg(i).arg(c->Shape->Items(i)->ShapeId());
            for (int i = 0; i < d.DrawingCount(); ++i)
                l << QStringLiteral("picture %1 %2").arg(i).arg(d.GetDrawingName(i));
            return l;
        }
        QByteArray Group()
        {
            return Written([&](TOle2File &f) { g.SaveToStream(&f); });
        }
    };
    Sheet cleared, oneByOne;
    cleared.notes.Clear();
    for (int row = oneByOne.notes.Count() - 1; row >= 0; --row)
        for (int k = oneByOne.notes.Items(row)->Count() - 1; k >= 0; --k)
            oneByOne.notes.Items(row)->Delete(k);
    EXPECT_EQ(cleared.notes.Count(), 0);
    EXPECT_EQ(Shapes(cleared.d), 1 + 5 + 3) << "the group shape, the pictures and the arrows";
    EXPECT_EQ(cleared.Lists(), oneByOne.Lists());
    EXPECT_EQ(SavedDrawing(cleared.d), SavedDrawing(oneByOne.d));
    EXPECT_EQ(cleared.Group(), oneByOne.Group());
    for (int id = 1; id <= 16; ++id)
        EXPECT_EQ(cleared.d.FindObjId(uint16_t(id)) != nullptr, oneByOne.d.FindObjId(uint16_t(id)) != nullptr) << id;
    // The drawing goes on: a new comment and a deleted picture find their lists right.
    for (Sheet *x : {&cleared, &oneByOne}) {
        x->notes.AddNewComment(20, 1, QStringLiteral("after"), &x->d, Cells(20, 1, 22, 2), &x->s);
        x->d.DeleteImage(2);
    }
    EXPECT_EQ(cleared.Lists(), oneByOne.Lists());
    EXPECT_EQ(SavedDrawing(cleared.d), SavedDrawing(oneByOne.d));
}

} // namespace note_test
