// Progress bars, pies, comments, shapes, ratings, error markers and balloons held by cells.
#include "tests/progrid/core/grid/GridFixture.h"

#include <gtest/gtest.h>

namespace {

void Sized(TProStringGrid &g, int cols, int rows)
{
    g.SetColCount(cols);
    g.SetRowCount(rows);
}

// Makes CreateCellGraphic callable from the tests, so that a cell can be given a graphic without
// going through one of the Add methods.
class TObjectsGrid : public TTestGrid
{
public:
    using TProStringGrid::CreateCellGraphic;
};

// A cell without a graphic reads as ctNone, so a removal can be checked without a null test.
TCellType TypeAt(TProStringGrid &g, int c, int r)
{
    const TCellGraphic *gr = g.GetCellGraphic(c, r);
    return gr ? gr->CellType() : ctNone;
}

} // namespace

TEST(CellObjects, ProgressBarsStoreColoursRangeAndFormat)
{
    TObjectsGrid g;
    Sized(g, 4, 4);
    g.AddProgress(1, 1, clBlue, clWhite);
    const TCellGraphic *p = g.GetCellGraphic(1, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CellType(), ctProgress);
    EXPECT_EQ(p->CellBitmapColor(), clBlue);
    EXPECT_EQ(p->CellIconColor(), clWhite);
    // On a progress bar the two error fields hold the range, here the default 0 to 100. This is
    // why markers need fields of their own.
    EXPECT_EQ(p->CellErrFrom(), 0);
    EXPECT_EQ(p->CellErrLen(), 100);
    EXPECT_FALSE(p->CellBoolean()) << "no text colours of its own";
    EXPECT_TRUE(g.HasProgress(1, 1));

    g.AddProgressFormatted(2, 1, clRed, clYellow, clGray, clNavy, "%d%%", -5, 50);
    const TCellGraphic *f = g.GetCellGraphic(2, 1);
    // The boolean tells that the bar brings its own text colours. The fields are reused: the index
    // holds the second colour and the angle the fourth, so the angle must have room for a full
    // colour value.
    EXPECT_TRUE(f->CellBoolean());
    EXPECT_EQ(TColor(f->CellIndex()), clYellow);
    EXPECT_EQ(TColor(f->CellAngle()), clNavy);
    EXPECT_EQ(f->CellErrFrom(), -5);
    EXPECT_EQ(f->CellErrLen(), 50);
    EXPECT_EQ(f->CellText(), "%d%%");

    // Pies and XP bars are no progress bars, and each remove takes only its own kind.
    g.AddProgressPie(1, 2, clGreen, 40);
    g.AddProProgress(2, 2, 10, 20);
    EXPECT_FALSE(g.HasProgress(1, 2));
    EXPECT_FALSE(g.HasProgress(2, 2));
    g.SetProgressPie(1, 2, 75);
    EXPECT_EQ(g.GetCellGraphic(1, 2)->CellAngle(), 75);
    // The kind is checked before the angle is written. On a bar that field is a text colour, which
    // a pie position would overwrite.
    g.SetProgressPie(1, 1, 75);
    EXPECT_EQ(g.GetCellGraphic(1, 1)->CellAngle(), 0) << "a bar is no pie";
    // Neither of these two calls matches the pie, so both must leave it in place.
    g.RemoveProgress(1, 2);
    g.RemoveProProgress(1, 2);
    EXPECT_EQ(TypeAt(g, 1, 2), ctProgressPie);
    g.RemoveProgressPie(1, 2);
    g.RemoveProProgress(2, 2);
    g.RemoveProgress(1, 1);
    EXPECT_EQ(TypeAt(g, 1, 2), ctNone);
    EXPECT_EQ(TypeAt(g, 2, 2), ctNone);
    EXPECT_EQ(TypeAt(g, 1, 1), ctNone);
}

TEST(CellObjects, ProgressRightAlignsOnlyUnderAutoNumAlign)
{
    TObjectsGrid g;
    Sized(g, 4, 4);
    g.SetAlignments(1, 1, taCenter);
    g.AddProgress(1, 1, clBlue, clWhite);
    EXPECT_EQ(g.GetAlignments(1, 1), taCenter);
    g.SetAutoNumAlign(true);
    g.AddProgress(1, 2, clBlue, clWhite);
    g.AddProgressEx(2, 2, clBlue, clBlack, clWhite, clBlack);
    // The test gave these two cells no alignment, so the right alignment comes from adding a bar
    // with the option on.
    EXPECT_EQ(g.GetAlignments(1, 2), taRightJustify);
    EXPECT_EQ(g.GetAlignments(2, 2), taRightJustify);
}

TEST(CellObjects, HasQueriesAnswerForTheBaseCellOfAMergedBlock)
{
    TObjectsGrid g;
    Sized(g, 5, 5);
    g.AddProgress(1, 1, clBlue, clWhite);
    g.AddRating(3, 1, 5, clYellow, clGray);
    g.AddBalloon(1, 3, "T", "t", biInfo);
    // The graphics were added first and sit in what become the base cells, so each block starts
    // out holding exactly one of them.
    g.MergeCells(1, 1, 2, 2);
    g.MergeCells(3, 1, 2, 2);
    g.MergeCells(1, 3, 2, 2);
    EXPECT_TRUE(g.HasProgress(2, 2));
    EXPECT_TRUE(g.HasRating(4, 2));
    EXPECT_TRUE(g.HasBalloon(2, 4));
    // Cell (2, 2) belongs to the progress block, and the rating next to it must not answer for it.
    EXPECT_FALSE(g.HasRating(2, 2));
    // A negative column gives a plain false here and does not raise an error.
    EXPECT_FALSE(g.HasProgress(-1, 0));
}

TEST(CellObjects, CommentsAddReadChangeAndGo)
{
    TObjectsGrid g;
    Sized(g, 4, 4);
    // Set before the first comment, which takes its colour from here and keeps it in the index
    // field.
    g.ControlLook()->SetCommentColor(clFuchsia);
    g.SetComment(1, 1, "first");
    ASSERT_EQ(TypeAt(g, 1, 1), ctComment);
    EXPECT_EQ(TColor(g.GetCellGraphic(1, 1)->CellIndex()), clFuchsia);
    g.SetComment(1, 1, "second");
    EXPECT_EQ(g.GetComment(1, 1), "second");
    g.AddColorComment(2, 1, "note", clLime);
    EXPECT_EQ(TColor(g.GetCellGraphic(2, 1)->CellIndex()), clLime);

    TBitmap bmp(4, 4);
    // The bitmap is only borrowed, so a local one will do.
    g.CreateCellGraphic(1, 2)->SetBitmap(&bmp, false, haLeft, vaTop);
    // A cell holds one graphic, and a comment does not displace another kind: the text is dropped
    // without an error.
    g.SetComment(1, 2, "lost");
    EXPECT_EQ(TypeAt(g, 1, 2), ctBitmap);
    EXPECT_EQ(g.GetCellGraphic(1, 2)->CellText(), "");
    QString c = "untouched";
    EXPECT_FALSE(g.IsComment(1, 2, c));
    EXPECT_EQ(c, "untouched");
    EXPECT_EQ(g.GetComment(3, 3), "");
    g.RemoveComment(1, 2);
    EXPECT_EQ(TypeAt(g, 1, 2), ctBitmap);

    // Covers the corner cell too, since clearing all comments must include the fixed rows and
    // columns.
    g.AddComment(0, 0, "in the fixed cell");
    g.RemoveAllComments();
    EXPECT_EQ(TypeAt(g, 0, 0), ctNone);
    EXPECT_EQ(TypeAt(g, 1, 1), ctNone);
    EXPECT_EQ(TypeAt(g, 2, 1), ctNone);
    EXPECT_EQ(TypeAt(g, 1, 2), ctBitmap);
}

TEST(CellObjects, ShapesAndRatings)
{
    TObjectsGrid g;
    Sized(g, 4, 4);
    g.AddShape(1, 1, csDiamond, clRed, clBlack, haCenter, vaCenter);
    const TCellGraphic *s = g.GetCellGraphic(1, 1);
    // For a shape the angle field holds the kind of shape, and for a rating, further down, it
    // holds the value.
    EXPECT_EQ(s->CellAngle(), int(csDiamond));
    EXPECT_EQ(s->CellBitmapColor(), clBlack);
    EXPECT_EQ(s->CellHAlign(), haCenter);
    EXPECT_EQ(s->CellVAlign(), vaCenter);
    EXPECT_EQ(g.GetShapeColor(1, 1), clRed);
    g.SetShapeColor(1, 1, clGreen);
    EXPECT_EQ(g.GetShapeColor(1, 1), clGreen);

    g.AddRating(2, 1, 5, clYellow, clSilver);
    // The kind is checked first, because a rating keeps a colour of its own in the index field.
    g.SetShapeColor(2, 1, clGreen);
    EXPECT_EQ(TColor(g.GetCellGraphic(2, 1)->CellIndex()), clYellow) << "a rating is no shape";
    // clNone is the answer for a cell that holds no shape.
    EXPECT_EQ(g.GetShapeColor(2, 1), clNone);
    EXPECT_EQ(g.GetCellGraphic(2, 1)->CellAngle(), 5);
    EXPECT_EQ(g.GetCellGraphic(2, 1)->CellHAlign(), haFull);
    EXPECT_TRUE(g.HasRating(2, 1));

    // The two removals are aimed at each other's cells on purpose, and both must do nothing.
    g.RemoveShape(2, 1);
    g.RemoveRating(1, 1);
    EXPECT_EQ(TypeAt(g, 1, 1), ctShape);
    EXPECT_EQ(TypeAt(g, 2, 1), ctRating);
    g.RemoveShape(1, 1);
    g.RemoveRating(2, 1);
    EXPECT_EQ(TypeAt(g, 1, 1), ctNone);
    EXPECT_EQ(TypeAt(g, 2, 1), ctNone);
}

TEST(CellObjects, MarkersKeepTheirOwnPositionApartFromRangesAndNodes)
{
    TObjectsGrid g;
    Sized(g, 4, 6);
    // Starting at -1 makes sure that the zeros read after a removal were really written by
    // GetMarker.
    int pos = -1, len = -1;

    g.AddProgress(1, 1, clBlue, clWhite);
    g.AddMarker(1, 1, 3, 4);
    g.GetMarker(1, 1, pos, len);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(len, 4);
    // The bar's range must still be 0 to 100, since the marker is stored apart from it.
    EXPECT_EQ(g.GetCellGraphic(1, 1)->CellErrFrom(), 0);
    EXPECT_EQ(g.GetCellGraphic(1, 1)->CellErrLen(), 100);
    g.RemoveMarker(1, 1);
    g.GetMarker(1, 1, pos, len);
    // A missing marker reads as position 0 and length 0.
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(TypeAt(g, 1, 1), ctProgress) << "only an empty holder goes";
    EXPECT_EQ(g.GetCellGraphic(1, 1)->CellErrFrom(), 0);
    EXPECT_EQ(g.GetCellGraphic(1, 1)->CellErrLen(), 100);

    // A node keeps its span and sub-node count under a marker.
    g.AddNode(1, 3);
    // The node sits in row 1 with its graphic in column 0, which is where the marker is added
    // next.
    g.UpdateSubNodeCount(1, 2);
    ASSERT_EQ(g.GetSubNodeCount(1), 2);
    g.AddMarker(0, 1, 5, 5);
    EXPECT_EQ(g.GetSubNodeCount(1), 2);
    EXPECT_EQ(g.GetNodeSpan(1), 3);
    g.RemoveMarker(0, 1);
    EXPECT_EQ(g.GetSubNodeCount(1), 2);
    EXPECT_TRUE(g.IsNode(1));

    // On a cell without a graphic the marker brings an empty one, which goes with it.
    g.SetCells(2, 4, "speling");
    g.AddMarker(2, 4, 4, 3);
    EXPECT_EQ(TypeAt(g, 2, 4), ctEmpty);
    g.GetMarker(2, 4, pos, len);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(len, 3);
    // The last cell of the 4 x 6 grid, so RemoveAllMarkers has to run up to both limits.
    g.AddMarker(3, 5, 1, 1);
    g.RemoveAllMarkers();
    EXPECT_EQ(TypeAt(g, 2, 4), ctNone);
    EXPECT_EQ(TypeAt(g, 3, 5), ctNone);
    EXPECT_EQ(g.Cells(2, 4), "speling");
}

TEST(CellObjects, BalloonRidesOnBoxesWithoutTouchingThem)
{
    TObjectsGrid g;
    Sized(g, 4, 4);
    // Three kinds that can carry a balloon: a plain check box, a data check box and a radio
    // button.
    g.AddCheckBox(1, 1, true, false);
    g.AddCheckBox(2, 1, false, true);
    g.AddRadioButton(3, 1, true);
    for (int c = 1; c <= 3; ++c)
        g.AddBalloon(c, 1, "Title", QString("Text %1").arg(c), biWarning);

    const TCellGraphic *box = g.GetCellGraphic(1, 1);
    EXPECT_EQ(box->CellType(), ctCheckBox);
    EXPECT_EQ(box->CellAngle(), 0) << "an angle of 1 would paint the box grayed";
    EXPECT_TRUE(g.IsChecked(1, 1));
    // A data check box keeps its state as cell text, so an unchecked one shows "N" and the balloon
    // must not change that.
    EXPECT_EQ(g.Cells(2, 1), "N");
    EXPECT_TRUE(g.IsRadioButtonChecked(3, 1));
    for (int c = 1; c <= 3; ++c) {
        QString title, text;
        TBalloonIcon icon = biNone;
        EXPECT_TRUE(g.IsBalloon(c, 1, title, text, icon)) << c;
        EXPECT_EQ(title, "Title");
        EXPECT_EQ(text, QString("Text %1").arg(c));
        EXPECT_EQ(icon, biWarning);
        // HasBalloon is true only for a cell whose graphic is itself a balloon, while IsBalloon
        // also finds one carried by a box.
        EXPECT_FALSE(g.HasBalloon(c, 1)) << c;
        EXPECT_EQ(g.GetCellGraphic(c, 1)->CellAngle(), 0) << c;
    }

    // Removing the balloon leaves the box; removing the box takes the balloon along.
    g.RemoveBalloon(3, 1);
    QString title, text;
    TBalloonIcon icon = biNone;
    EXPECT_FALSE(g.IsBalloon(3, 1, title, text, icon));
    EXPECT_TRUE(g.HasRadioButton(3, 1));
    g.RemoveCheckBox(1, 1);
    EXPECT_EQ(g.GetCellGraphic(1, 1), nullptr);
    EXPECT_FALSE(g.IsBalloon(1, 1, title, text, icon));
    // The balloon must not outlast its box, or a later box in the same cell would show an old
    // text.
    g.AddCheckBox(1, 1, false, false);
    EXPECT_FALSE(g.IsBalloon(1, 1, title, text, icon)) << "a new box starts without the old balloon";
}

TEST(CellObjects, BalloonOfItsOwnAndOnOtherGraphics)
{
    TObjectsGrid g;
    Sized(g, 4, 4);
    g.AddBalloon(1, 1, "Sites", "Rows are sites", biInfo);
    EXPECT_TRUE(g.HasBalloon(1, 1));
    EXPECT_EQ(g.GetCellGraphic(1, 1)->CellAngle(), 0);
    QString title, text;
    TBalloonIcon icon = biNone;
    ASSERT_TRUE(g.IsBalloon(1, 1, title, text, icon));
    EXPECT_EQ(title, "Sites");
    EXPECT_EQ(text, "Rows are sites");
    EXPECT_EQ(icon, biInfo);

    g.AddProgress(2, 1, clBlue, clWhite);
    // A progress bar cannot carry a balloon. The call leaves the bar as it was and stores nothing.
    g.AddBalloon(2, 1, "T", "t", biError);
    EXPECT_EQ(TypeAt(g, 2, 1), ctProgress);
    EXPECT_FALSE(g.HasBalloon(2, 1));
    EXPECT_FALSE(g.IsBalloon(2, 1, title, text, icon));
    // Passing a state instead of two bools makes this a tri-state box, which, unlike the plain
    // one, takes no balloon.
    g.AddCheckBox(3, 1, cbChecked);
    g.AddBalloon(3, 1, "T", "t", biError);
    EXPECT_FALSE(g.IsBalloon(3, 1, title, text, icon)) << "a tri-state box carries none";

    // There is no balloon to remove here, and the bar must not be taken in its place.
    g.RemoveBalloon(2, 1);
    EXPECT_EQ(TypeAt(g, 2, 1), ctProgress);
    g.RemoveBalloon(1, 1);
    EXPECT_EQ(TypeAt(g, 1, 1), ctNone);
}

TEST(CellObjects, CopiedGraphicCarriesMarkerAndBalloon)
{
    TCellGraphic src;
    src.SetCheckBox(true, false, true, haBeforeText, vaTop);
    src.SetCellMarkFrom(2);
    src.SetCellMarkLen(6);
    src.SetCellBalloon("T", "body", biError);
    TCellGraphic dst;
    dst.Assign(&src);
    EXPECT_EQ(dst.CellMarkFrom(), 2);
    EXPECT_EQ(dst.CellMarkLen(), 6);
    ASSERT_TRUE(dst.HasCellBalloon());
    EXPECT_EQ(dst.CellBalloonTitle(), "T");
    EXPECT_EQ(dst.CellBalloonText(), "body");
    EXPECT_EQ(dst.CellBalloonIcon(), biError);
    // Cleared only after the copy was made. If both graphics shared one balloon, the copy would
    // lose it here.
    src.ClearCellBalloon();
    EXPECT_TRUE(dst.HasCellBalloon()) << "the copy owns its texts";
}
