// A sheet drawing following inserted, deleted and copied rows and columns, copied whole with its
// sheet, and its solver rules kept in step with the shapes they tie together.
#include "EscherFixture.h"

#include "xlsAdapter/drawing/duzUEscherOtherRecords.h"
#include "xlsAdapter/workbook/duzUXlsNotes.h"

#include <set>

using namespace esc;

namespace {

// Split so that the a of the text is not read as part of the hex escape in front of it; 4 marker
// bytes and 9 of text make 13.
const QByteArray Jpeg("\xFF\xD8" "a picture" "\xFF\xD9", 13);
const QByteArray Png("\x89PNG\r\n\x1A\n-png-", 14);

// Both sheet numbers are equal, which marks the edit as one of the drawing's own sheet. With
// different numbers the anchors stay put, as the test of empty and broken drawings shows.
TSheetInfo SameSheet()
{
    TSheetInfo i;
    i.InsSheet = 0;
    i.FormulaSheet = 0;
    return i;
}

// The group comes first because the drawing is built with a pointer to it and must be destroyed
// before it. Pictures use the same JPEG unless told otherwise, so one entry's count follows all of
// them.
struct Sheet
{
    TDrawingGroup g;
    TDrawing d{&g};
    FakeSheet s;
    Sheet() { g.EnsureDwgGroup(); }

    // Rows come first and columns default to 1 and 2, while Cells takes row and column of each
    // corner in turn.
    void Picture(int row1, int row2, TWbAnchorType type = at_MoveAndResize, int col1 = 1, int col2 = 2,
                 const QByteArray &pic = Jpeg, TXlsImgTypes kind = xli_Jpeg)
    {
        d.AddImage(pic, kind, &s, type, Cells(row1, col1, row2, col2));
    }
    // Returns the first store entry, which is the JPEG's in these tests because a JPEG is added
    // first. It needs a store that is not empty.
    TEscherBSERecord *Entry()
    {
        return static_cast<TEscherBSERecord *>(g.RecordCache()->BStore->ContainedRecords()->Items(0));
    }
    // Rows of every picture, in the order they were made.
    std::vector<std::pair<int, int>> PictureRows()
    {
        std::vector<std::pair<int, int>> r;
        for (int i = 0; i < d.DrawingCount(); ++i)
            r.emplace_back(d.GetAnchor(i).Row1, d.GetAnchor(i).Row2);
        return r;
    }
    // Counts the patriarch's direct children, so the group shape and comment boxes are included
    // along with the pictures.
    int Shapes() { return d.RecordCache()->Patriarch->ContainedRecords()->Count(); }
};

using Rows = std::vector<std::pair<int, int>>;

// A shape with a plain rectangle's Sp and an anchor that moves and sizes with its cells.
QByteArray Shape(uint32_t id, int row1, int row2)
{
    return Box(0xF004, Atom(0x0012, 0xF00A, Le32(id) + Le32(0xA00)) + Atom(0, 0xF010, AnchorBody(row1, 1, row2, 2)));
}

// Six 32-bit values, 24 bytes in all. The shape ids a and b are the two ends and c is the
// connector itself, matching SpId(0) to SpId(2).
QByteArray ConnectorRule(uint32_t ruleId, uint32_t a, uint32_t b, uint32_t c)
{
    return Atom(0, 0xF012, Le32(ruleId) + Le32(a) + Le32(b) + Le32(c) + Le32(1) + Le32(2));
}

// A drawing whose connector (1027, rows 3-4) joins shape 1025 (rows 1-2) and shape 1026 (rows
// 6-7); an arc rule belongs to 1026.
QByteArray SolverDrawing(const QByteArray &Rules)
{
    const QByteArray group =
        Box(0xF004, Atom(0x1, 0xF009, QByteArray(16, 0)) + Atom(0x2, 0xF00A, Le32(1024) + Le32(5)));
    const QByteArray escher =
        Box(0xF002, Atom(0x10, 0xF008, Le32(4) + Le32(1027))
                        + Box(0xF003, group + Shape(1025, 1, 2) + Shape(1027, 3, 4) + Shape(1026, 6, 7))
                        + Box(0xF005, Rules, 2));
    return Record(0xEC, escher);
}

// The rule ids are 2 and 4, which sets the starting point for the ids of copied rules: the next
// ones are 6 and 8.
const QByteArray TwoRules = ConnectorRule(2, 1025, 1026, 1027) + Atom(0, 0xF014, Le32(4) + Le32(1026));

struct SolverSheet
{
    TDrawingGroup g;
    TDrawing d{&g};
    FakeSheet s;
    explicit SolverSheet(const QByteArray &Rules = TwoRules)
    {
        // The group has to know drawing 1 before the drawing is loaded; 4 matches the shape count
        // in the drawing's Dg record, three shapes and the group shape.
        GroupWithDrawing1(g, 4);
        Stream st(SolverDrawing(Rules));
        LoadDrawing(d, st);
    }
    TEscherSolverContainerRecord *Solver() { return d.RecordCache()->Solver; }
    TEscherRecordList *Rules() { return Solver()->ContainedRecords(); }
    // Gives null when the rule at this position has another type, so callers check the pointer
    // before using it.
    template <class T> T *Rule(int i) { return dynamic_cast<T *>(Rules()->Items(i)); }
    // Goes through the anchors and takes the id from the shape container above the first one that
    // starts at this row. 0 means no shape starts there, as the shapes here have ids from 1024 up.
    uint32_t IdOfShapeAtRow(int row)
    {
        for (int i = 0; i < d.RecordCache()->Anchor->Count(); ++i) {
            TEscherClientAnchorRecord *a = d.RecordCache()->Anchor->Items(i);
            if (a->Row() == row)
                return static_cast<TEscherSpContainerRecord *>(a->Parent())->SP->ShapeId();
        }
        return 0;
    }
};

} // namespace

TEST(DrawingRows, DeletedRowsTakeTheShapesInsideThemAndMoveOrCutTheOthers)
{
    Sheet b;
    b.Picture(5, 9);   // inside the deleted rows
    b.Picture(12, 14); // below them
    b.Picture(3, 7);   // cut by them
    b.Picture(5, 9, at_MoveAndDontResize);
    b.d.AddNewComment(Cells(5, 3, 9, 5), &b.s);
    ASSERT_EQ(b.Entry()->References(), 4u);
    // Taken before the deletion and read after it, which works because this shape is cut but not
    // removed.
    TEscherClientAnchorRecord *cut = b.d.RecordCache()->Anchor->Items(2);
    TClientAnchor a = cut->Anchor();
    // Given a bottom offset first, so that the 0 expected afterwards shows it was reset.
    a.Dy2 = 100;
    cut->SetAnchor(a);

    b.d.DeleteRows(5, 5, &b.s, SameSheet());
    // Rows 5 to 9 go. Rows 12-14 move up by five to 7-9; 3-7 loses its lower part and ends at 5,
    // the first row after the gap. The picture that keeps its size stays at 5-9, although it lay
    // wholly inside the deleted rows.
    EXPECT_EQ(b.PictureRows(), (Rows{{7, 9}, {3, 5}, {5, 9}}));
    EXPECT_EQ(cut->Anchor().Dy2, 0) << "its bottom row was deleted";
    EXPECT_EQ(b.Entry()->References(), 3u) << "the deleted shape let go of its picture";
    EXPECT_EQ(b.Shapes(), 5) << "the group, three pictures and the comment box";
}

TEST(DrawingRows, DeletedColumnsTakeOnlyShapesThatSizeWithTheirCells)
{
    const struct
    {
        TWbAnchorType Type;
        bool Removed;
    } cases[] = {{at_MoveAndResize, true}, {at_MoveAndDontResize, false}, {at_DontMoveAndDontResize, false}};
    for (const auto &c : cases) {
        Sheet b;
        b.Picture(1, 2, c.Type, 3, 4);
        // Columns 2 to 5 are deleted and the picture spans 3 to 4, so it lies wholly inside in all
        // three cases and the anchor type alone decides.
        b.d.DeleteCols(2, 4, &b.s, SameSheet());
        EXPECT_EQ(b.d.DrawingCount(), c.Removed ? 0 : 1) << c.Type;
    }
    // A comment box (which neither moves nor sizes) stays too.
    Sheet b;
    b.d.AddNewComment(Cells(1, 3, 2, 4), &b.s);
    b.d.DeleteCols(0, 10, &b.s, SameSheet());
    // The group shape and the comment box.
    EXPECT_EQ(b.Shapes(), 2);
}

// Notes and drawing both react to a row edit, and a note moves its own box. The drawing therefore
// has to leave comment boxes alone, whatever their anchor flag says, or they would move twice.
TEST(DrawingRows, ACommentBoxMovesOnceWithItsNote)
{
    Sheet b;
    TNoteList notes;
    notes.AddNewComment(5, 1, QStringLiteral("note"), &b.d, Cells(4, 2, 8, 4), &b.s);
    b.Picture(4, 8, at_DontMoveAndDontResize); // a shape that neither moves nor sizes stays put
    // Anchors are listed in the order the shapes were made: the first box, the picture, then the
    // second box at index 2.
    TEscherClientAnchorRecord *box = b.d.RecordCache()->Anchor->Items(0);
    // A box from a file may move with its cells: it too moves once.
    notes.AddNewComment(5, 6, QStringLiteral("moving"), &b.d, Cells(4, 7, 8, 9), &b.s);
    TEscherClientAnchorRecord *moving = b.d.RecordCache()->Anchor->Items(2);
    TClientAnchor m = moving->Anchor();
    // Flag 0 is the setting that moves and sizes with the cells, the one for which the drawing
    // would otherwise shift the box itself.
    m.Flag = 0;
    moving->SetAnchor(m, &b.s);

    // Two empty rows inserted above: the notes move first, then the drawing.
    notes.InsertAndCopyRows(65536, 65536, 2, 2, SameSheet(), false);
    // The source rows and columns start at 65536 and 256, past the sheet's end, so nothing is
    // copied and two rows are inserted at row 2. Boxes at 4-8 have to end at 6-10; moved by both
    // sides they would stand at 8-12.
    b.d.InsertAndCopyRowsAndCols(65536, 65536, 256, 256, 2, 0, 2, 0, &b.s, SameSheet());
    EXPECT_EQ(std::make_pair(int(box->Anchor().Row1), int(box->Anchor().Row2)), std::make_pair(6, 10));
    EXPECT_EQ(std::make_pair(int(moving->Anchor().Row1), int(moving->Anchor().Row2)), std::make_pair(6, 10));
    EXPECT_EQ(b.PictureRows(), (Rows{{4, 8}}));
    // The box's rectangle now stands where its cells are: re-deriving cells keeps them.
    b.d.RestoreObjectCoords(&b.s);
    EXPECT_EQ(box->Anchor().Row1, 6);

    // A deletion runs the drawing first, then the notes.
    b.d.DeleteRows(0, 1, &b.s, SameSheet());
    notes.DeleteRows(0, 1, SameSheet());
    EXPECT_EQ(std::make_pair(int(box->Anchor().Row1), int(box->Anchor().Row2)), std::make_pair(5, 9));
    EXPECT_EQ(std::make_pair(int(moving->Anchor().Row1), int(moving->Anchor().Row2)), std::make_pair(5, 9));
    b.d.RestoreObjectCoords(&b.s);
    EXPECT_EQ(box->Anchor().Row1, 5);
    // The fake sheet's rows are 20 units high by default, so row 5 starts at 100.
    EXPECT_EQ(box->SaveRect.y1, 5 * 20);

    // Nor does the drawing copy or free a box that moves with its cells: its note does.
    const int shapes = b.Shapes();
    // The boxes fill the source rows 5 to 9 exactly, so an ordinary moving shape would be copied
    // here.
    b.d.InsertAndCopyRowsAndCols(5, 9, 0, 0, 20, 0, 1, 0, &b.s, SameSheet());
    EXPECT_EQ(b.Shapes(), shapes);
    b.d.DeleteRows(5, 5, &b.s, SameSheet());
    EXPECT_EQ(b.Shapes(), shapes);
    // The notes started at row 5, went down by 2 and up by 1. The drawing's deletion just before
    // did not touch them, so the notes are still there to remove their boxes.
    notes.DeleteRows(6, 1, SameSheet()); // the notes, at row 6 now, take their boxes
    EXPECT_EQ(b.Shapes(), shapes - 2);
}

TEST(DrawingRows, CopiedRowsCopyTheirPicturesWithNewIdsAndOneEntry)
{
    Sheet b;
    b.Picture(2, 3);
    b.d.AddNewComment(Cells(2, 4, 3, 5), &b.s);
    b.Picture(20, 21, at_MoveAndResize, 1, 2, Png, xli_Png); // below the insertion point
    ASSERT_EQ(b.Entry()->References(), 1u);

    // The 2 is the number of copies, not of rows: two copies of two rows insert four, which takes
    // the picture at 20-21 to 24-25 and puts the copies at 10-11 and 12-13.
    b.d.InsertAndCopyRowsAndCols(2, 3, 0, 0, 10, 0, 2, 0, &b.s, SameSheet());
    EXPECT_EQ(b.PictureRows(), (Rows{{2, 3}, {24, 25}, {10, 11}, {12, 13}}));
    // The source and its two copies share the JPEG's entry; the moved PNG has one of its own.
    EXPECT_EQ(b.Entry()->References(), 3u);
    EXPECT_EQ(b.Shapes(), 6) << "the comment box was not copied";
    // A set drops repeated ids, so its size equals the number of shapes only if no id occurs
    // twice.
    std::set<uint32_t> ids;
    TEscherRecordList *shapes = b.d.RecordCache()->Patriarch->ContainedRecords();
    for (int i = 0; i < shapes->Count(); ++i)
        ids.insert(static_cast<TEscherSpContainerRecord *>(shapes->Items(i))->SP->ShapeId());
    EXPECT_EQ(int(ids.size()), shapes->Count()) << "every shape has its own id";
    EXPECT_EQ(b.d.RecordCache()->Dg->Dg().ShapeCount(), uint32_t(shapes->Count()));

    // Rows 10 to 13 hold both copies. Deleting them undoes the insertion: the PNG returns to 20-21
    // and the JPEG's count to 1.
    b.d.DeleteRows(10, 4, &b.s, SameSheet());
    EXPECT_EQ(b.PictureRows(), (Rows{{2, 3}, {20, 21}}));
    EXPECT_EQ(b.Entry()->References(), 1u);
}

TEST(DrawingRows, CopySourcesAndDestinationsInEitherDirection)
{
    const struct
    {
        const char *What;
        // The fields follow the argument order of InsertAndCopyRowsAndCols. A RowCount or ColCount
        // of 0 means that direction is not edited.
        int FirstRow, LastRow, FirstCol, LastCol, DestRow, DestCol, RowCount, ColCount;
        Rows Pictures;
        std::vector<int> Cols; // first column of every picture
    } cases[] = {
        {"rows copied upwards: the source moves down first", 10, 11, 0, 0, 2, 0, 1, 0, {{12, 13}, {2, 3}}, {1, 1}},
        {"columns copied to the right", 0, 0, 1, 2, 0, 5, 0, 2, {{10, 11}, {10, 11}, {10, 11}}, {1, 5, 7}},
        {"a source that is not whole is not copied", 10, 10, 0, 0, 20, 0, 1, 0, {{10, 11}}, {1}},
    };
    for (const auto &c : cases) {
        Sheet b;
        b.Picture(10, 11);
        b.d.InsertAndCopyRowsAndCols(c.FirstRow, c.LastRow, c.FirstCol, c.LastCol, c.DestRow, c.DestCol, c.RowCount,
                                     c.ColCount, &b.s, SameSheet());
        EXPECT_EQ(b.PictureRows(), c.Pictures) << c.What;
        std::vector<int> cols;
        for (int i = 0; i < b.d.DrawingCount(); ++i)
            cols.push_back(b.d.GetAnchor(i).Col1);
        EXPECT_EQ(cols, c.Cols) << c.What;
    }
}

TEST(DrawingRows, ShapesThatKeepTheirSizeAreCopiedAndFittedToTheSheet)
{
    Sheet b;
    b.Picture(2, 4, at_MoveAndDontResize); // 40 units high
    // Set after the picture is made. Rows 2 to 4 keep their height, so the source is still 40
    // units high and only the rows under the copy differ.
    b.s.Rows = {{9, 10}, {10, 40}};
    b.d.InsertAndCopyRowsAndCols(2, 4, 0, 0, 8, 0, 1, 0, &b.s, SameSheet());
    // The copy starts at row 8 (at 160) and ends 40 units lower: 20 of row 8, 10 of row 9 and 10 of
    // row 10's 40 (63.75 of 255).
    EXPECT_EQ(b.PictureRows(), (Rows{{2, 4}, {8, 10}}));
    // Rounded from 63.75.
    EXPECT_EQ(b.d.GetAnchor(1).Dy2, 64);
    EXPECT_EQ(b.d.GetAnchor(0).Dy2, 0) << "the source stays";
}

TEST(DrawingRows, EditsOfEmptyAndBrokenDrawings)
{
    // Nothing to do without a tree.
    TDrawingGroup g;
    TDrawing empty(&g);
    FakeSheet s;
    empty.DeleteRows(0, 3, &s, SameSheet());
    empty.DeleteCols(0, 3, &s, SameSheet());
    empty.InsertAndCopyRowsAndCols(0, 1, 0, 0, 5, 0, 2, 0, &s, SameSheet());
    empty.ArrangeInsertRowsAndCols(0, 3, &s, SameSheet(), 0, 0);
    EXPECT_EQ(empty.DgContainer(), nullptr);

    // Shapes outside any patriarch cannot be deleted or copied.
    const QByteArray lost = Record(0xEC, Box(0xF002, Atom(0x10, 0xF008, Le32(1) + Le32(1025)) + Shape(1025, 1, 2)));
    // Each operation gets a freshly loaded drawing, so a refused edit cannot influence the next
    // one.
    for (int op = 0; op < 3; ++op) {
        TDrawingGroup g2;
        GroupWithDrawing1(g2, 1);
        TDrawing d(&g2);
        Stream st(lost);
        LoadDrawing(d, st);
        EXPECT_EQ(MessageOf([&] {
                      if (op == 0)
                          d.DeleteRows(0, 5, &s, SameSheet());
                      else if (op == 1)
                          d.DeleteCols(0, 5, &s, SameSheet());
                      else
                          d.InsertAndCopyRowsAndCols(1, 2, 0, 0, 5, 0, 1, 0, &s, SameSheet());
                  }),
                  "Error loading Escher record")
            << op;
    }

    // Another sheet's rows leave the anchors where they are.
    Sheet b;
    b.Picture(5, 6);
    TSheetInfo other;
    other.InsSheet = 1;
    other.FormulaSheet = 0;
    b.d.ArrangeInsertRowsAndCols(0, 3, &b.s, other, 0, 0);
    EXPECT_EQ(b.PictureRows(), (Rows{{5, 6}}));
}

TEST(DrawingCopy, ASheetCopyGetsItsOwnDrawingIdsAndSharesPictures)
{
    Sheet b;
    b.Picture(1, 2, at_MoveAndResize);
    b.Picture(4, 6, at_MoveAndDontResize);
    TEscherClientDataRecord *note = b.d.AddNewComment(Cells(8, 1, 9, 2), &b.s);
    static_cast<TEscherClientTextBoxRecord *>(note->Parent()->ContainedRecords()->Items(4))
        ->SetValue(QStringLiteral("copied text"));

    // The copy belongs to the same group, which is what lets it share store entries and draw its
    // ids from the same pool. It is declared after the sheet, so it is destroyed while that group
    // still exists.
    TDrawing copy(&b.g);
    copy.CopyFrom(&b.d, &b.s);
    EXPECT_EQ(copy.DrawingCount(), 2);
    // Two pictures in each drawing refer to the same JPEG.
    EXPECT_EQ(b.Entry()->References(), 4u);
    EXPECT_NE(copy.RecordCache()->Dg->DgId(), b.d.RecordCache()->Dg->DgId());
    EXPECT_EQ(copy.RecordCache()->Dg->Dg().ShapeCount(), 4u);
    std::set<uint32_t> ids;
    for (TDrawing *d : {&b.d, &copy}) {
        TEscherRecordList *shapes = d->RecordCache()->Patriarch->ContainedRecords();
        for (int i = 0; i < shapes->Count(); ++i)
            ids.insert(static_cast<TEscherSpContainerRecord *>(shapes->Items(i))->SP->ShapeId());
    }
    EXPECT_EQ(ids.size(), 8u) << "no shape id is used twice in the workbook";
    // Unlike shape ids, object ids need to be unique within one drawing only, so the comment, made
    // third, is found in the copy under the same 3.
    TEscherClientDataRecord *copiedNote = copy.FindObjId(3);
    ASSERT_NE(copiedNote, nullptr) << "object ids are kept";
    EXPECT_NE(copiedNote, note);
    EXPECT_EQ(static_cast<TEscherClientTextBoxRecord *>(copiedNote->Parent()->ContainedRecords()->Items(4))->Value(),
              QStringLiteral("copied text"));
}

// Deletes one shape after another to show the two outcomes: a connector rule survives the loss of
// an end but not of its connector, while an arc rule goes with its single shape.
TEST(SolverRules, LoadedRulesPointToTheirShapesAndLoseThemWithTheShapes)
{
    SolverSheet b;
    ASSERT_NE(b.Solver(), nullptr);
    EXPECT_EQ(b.Solver()->MaxRuleId, 4u);
    auto *conn = b.Rule<TEscherConnectorRuleRecord>(0);
    auto *arc = b.Rule<TEscherArcRuleRecord>(1);
    ASSERT_TRUE(conn && arc);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(conn->Shapes[i], nullptr) << i;
        EXPECT_EQ(conn->Shapes[i]->ShapeId(), conn->FConnectorRule().SpId(i));
    }
    EXPECT_EQ(arc->Shape->ShapeId(), 1026u);

    // An end shape goes: the rule stays without it.
    b.d.DeleteRows(1, 2, &b.s, SameSheet());
    ASSERT_EQ(b.Rules()->Count(), 2);
    EXPECT_EQ(conn->Shapes[0], nullptr);
    EXPECT_EQ(conn->FConnectorRule().SpId(0), 0u);
    EXPECT_EQ(conn->FConnectorRule().SpId(1), 1026u);
    // The connector goes (now at rows 1-2): so does its rule.
    b.d.DeleteRows(1, 2, &b.s, SameSheet());
    ASSERT_EQ(b.Rules()->Count(), 1);
    // The connector's rule has left the list, so its pointer is not used from here on; the arc
    // rule must be the same object as before.
    EXPECT_EQ(b.Rules()->Items(0), arc);
    // So does the arc's shape, and its rule with it; the container's header counts what is left.
    b.d.DeleteRows(0, 10, &b.s, SameSheet());
    EXPECT_EQ(b.Rules()->Count(), 0);
    const QByteArray saved = SavedDrawing(b.d);
    // Loaded with a count of 2, the container is now written with count and length 0 rather than
    // left out.
    EXPECT_TRUE(saved.contains(Box(0xF005, QByteArray())));
}

// A copied shape brings copies of its rules, with new ids and with references to the copied shapes
// instead of the sources.
TEST(SolverRules, CopiedShapesTakeCopiesOfTheirRules)
{
    SolverSheet b;
    // Rows 3-7 hold the connector and one end shape, not the other.
    b.d.InsertAndCopyRowsAndCols(3, 7, 0, 0, 10, 0, 1, 0, &b.s, SameSheet());
    ASSERT_EQ(b.Rules()->Count(), 4);
    auto *conn = b.Rule<TEscherConnectorRuleRecord>(2);
    auto *arc = b.Rule<TEscherArcRuleRecord>(3);
    ASSERT_TRUE(conn && arc);
    EXPECT_EQ(conn->RuleId(), 6u);
    EXPECT_EQ(arc->RuleId(), 8u) << "two rules copied in a row are two apart";
    EXPECT_EQ(b.Solver()->MaxRuleId, 8u);
    // The highest id in use was 1027, so the copies get the next two, in the order of the shapes
    // in the tree.
    const uint32_t connectorCopy = b.IdOfShapeAtRow(10), endCopy = b.IdOfShapeAtRow(13);
    EXPECT_EQ(connectorCopy, 1028u);
    EXPECT_EQ(endCopy, 1029u);
    EXPECT_EQ(conn->FConnectorRule().SpId(0), 0u) << "the end shape that was not copied";
    EXPECT_EQ(conn->Shapes[0], nullptr);
    EXPECT_EQ(conn->FConnectorRule().SpId(1), endCopy);
    EXPECT_EQ(conn->FConnectorRule().SpId(2), connectorCopy);
    EXPECT_EQ(conn->Shapes[2]->ShapeId(), connectorCopy);
    EXPECT_EQ(arc->Rule().SpId(), endCopy);
    EXPECT_EQ(arc->Shape->ShapeId(), endCopy);
    EXPECT_EQ(b.Rule<TEscherConnectorRuleRecord>(0)->FConnectorRule().SpId(2), 1027u) << "the source rule stays";

    // Written and loaded again, the rules find the same shapes and write the same bytes.
    const QByteArray saved = SavedDrawing(b.d);
    TDrawingGroup g2;
    // Six shapes now: the four loaded and the two copies.
    GroupWithDrawing1(g2, 6);
    TDrawing d2(&g2);
    Stream st(saved);
    LoadDrawing(d2, st);
    auto *back = dynamic_cast<TEscherConnectorRuleRecord *>(d2.RecordCache()->Solver->ContainedRecords()->Items(2));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Shapes[2]->ShapeId(), connectorCopy);
    // Instance 4, the number of rules, above version 0xF.
    EXPECT_EQ(d2.RecordCache()->Solver->Pre, 0x4F);
    EXPECT_EQ(d2.RecordCache()->Solver->MaxRuleId, 8u);
    EXPECT_EQ(SavedDrawing(d2), saved);
}

TEST(SolverRules, ASheetCopyTakesTheRulesWithTheCopiedShapes)
{
    SolverSheet b;
    TDrawing copy(&b.g);
    copy.CopyFrom(&b.d, &b.s);
    TEscherSolverContainerRecord *solver = copy.RecordCache()->Solver;
    ASSERT_NE(solver, nullptr);
    ASSERT_EQ(solver->ContainedRecords()->Count(), 2);
    auto *conn = dynamic_cast<TEscherConnectorRuleRecord *>(solver->ContainedRecords()->Items(0));
    ASSERT_NE(conn, nullptr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(conn->Shapes[i], nullptr) << i;
        // CopiedTo on a source shape leads to its copy, which shows that the rule was redirected
        // to the right shape and not merely to one with a valid id.
        EXPECT_EQ(conn->Shapes[i], b.Rule<TEscherConnectorRuleRecord>(0)->Shapes[i]->CopiedTo) << i;
        EXPECT_EQ(conn->FConnectorRule().SpId(i), conn->Shapes[i]->ShapeId());
    }
    EXPECT_GE(solver->MaxRuleId, b.Solver()->MaxRuleId);
    // The copy's shapes are its own: deleting one there leaves the source's rules alone.
    copy.DeleteRows(3, 2, &b.s, SameSheet());
    EXPECT_EQ(solver->ContainedRecords()->Count(), 1);
    EXPECT_EQ(b.Rules()->Count(), 2);
}

TEST(SolverRules, RulesNamingMissingShapesOrCutShortLoadSafely)
{
    // A shape id no shape has: the rule keeps it, without a reference.
    {
        SolverSheet b(ConnectorRule(2, 9999, 1026, 1027) + Atom(0, 0xF017, Le32(7) + Le32(4242)));
        auto *conn = b.Rule<TEscherConnectorRuleRecord>(0);
        auto *callout = b.Rule<TEscherCalloutRuleRecord>(1);
        ASSERT_TRUE(conn && callout);
        EXPECT_EQ(conn->Shapes[0], nullptr);
        // An id that was not found on loading is kept for writing back, whereas deleting a known
        // shape sets the id to 0.
        EXPECT_EQ(conn->FConnectorRule().SpId(0), 9999u);
        EXPECT_NE(conn->Shapes[1], nullptr);
        EXPECT_EQ(callout->Shape, nullptr);
        EXPECT_EQ(b.Solver()->MaxRuleId, 7u);
        EXPECT_EQ(SavedDrawing(b.d), SolverDrawing(ConnectorRule(2, 9999, 1026, 1027) + Atom(0, 0xF017, Le32(7) + Le32(4242))));
    }
    const struct
    {
        const char *What;
        QByteArray Rules;
    } cases[] = {
        {"connector rule too short", Atom(0, 0xF012, QByteArray(12, 0))},
        {"arc rule too short", Atom(0, 0xF014, QByteArray(4, 0))},
        {"callout rule without a body", Atom(0, 0xF017, QByteArray())},
        {"rule longer than its container", Hdr(0, 0xF012, 0x7FFFFFF0u) + QByteArray(24, 0)},
    };
    for (const auto &c : cases) {
        TDrawingGroup g;
        GroupWithDrawing1(g, 4);
        TDrawing d(&g);
        Stream st(SolverDrawing(c.Rules));
        EXPECT_EQ(MessageOf([&] { LoadDrawing(d, st); }), "Error loading Escher record") << c.What;
    }
    // Cut at every byte, a drawing with rules fails with the reader's messages or loads.
    const QByteArray whole = SolverDrawing(TwoRules);
    // The empty string stands for a load without an error, which some cuts may allow.
    const QStringList allowed = {"Error reading Excel records. File invalid", "Error reading record",
                                 "Error loading Escher record", ""};
    // Starts at 4, the size of the record's own header, where the body is empty.
    for (qsizetype n = 4; n < whole.size(); ++n) {
        QByteArray cut = whole.left(n);
        // The record's length field is set to the shortened body, low byte first, so the cut is
        // met by the code reading the nested records and not just by the record reader. At n = 270
        // the body has 266 bytes, 0x010A, stored as 0A 01.
        cut[2] = char((n - 4) & 0xFF);
        cut[3] = char((n - 4) >> 8);
        TDrawingGroup g;
        GroupWithDrawing1(g, 4);
        TDrawing d(&g);
        Stream st(cut);
        const QString m = MessageOf([&] { LoadDrawing(d, st); });
        EXPECT_TRUE(allowed.contains(m)) << n << ": " << m.toStdString();
    }
}
