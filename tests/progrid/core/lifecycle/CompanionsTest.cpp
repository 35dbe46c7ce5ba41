// The grid's settings companions: cell-control look, progress bars, grouping, background,
// drag scrolling and filters.
#include "tests/progrid/core/grid/GridFixture.h"
#include "editors/ProDropDownStrips.h"
#include <gtest/gtest.h>

using TCountingGrid = TTestGrid;

TEST(ControlLook, NewLookReadsTheDocumentedColours)
{
    // A grid builds its own control look, so the test reads untouched defaults from both sides:
    // the look's properties here and, at the end, the grid's own gradient fields.
    TCountingGrid g;
    TControlLook *l = g.ControlLook();
    EXPECT_EQ(l->FixedGradientHoverFrom(), clGray);
    EXPECT_EQ(l->FixedGradientHoverTo(), clWhite);
    EXPECT_EQ(l->FixedGradientDownFrom(), clGray);
    EXPECT_EQ(l->FixedGradientDownTo(), clSilver);
    EXPECT_EQ(l->FixedGradientHoverBorder(), clSilver);
    EXPECT_EQ(l->FixedGradientDownBorder(), clGray);
    EXPECT_EQ(l->FixedGradientFrom(), clNone);
    // Colour constants keep red in the low byte, so 0x0000FF is pure red, not blue.
    EXPECT_EQ(l->CommentColor(), TColor(0x0000FF));
    EXPECT_EQ(l->CheckSize(), 15);
    EXPECT_EQ(l->RadioSize(), 10);
    EXPECT_EQ(l->DropDownCount(), 8);
    EXPECT_EQ(l->ControlStyle(), csTheme);
    EXPECT_EQ(g.DUZGradientHoverMirrorFrom(), clNone);
}

TEST(ControlLook, GradientColoursReachTheGridUnlessNone)
{
    TCountingGrid g;
    TControlLook *l = g.ControlLook();
    // The grid's starting end colour is recorded rather than spelled out, because the point is
    // that clNone leaves it alone whatever it was.
    const TColor before = g.DUZGradientTo();
    g.Invalidates = 0;
    // The look stores clNone, but neither forwards it nor asks for a repaint. From here on the
    // look and the grid hold different end colours until a real colour is set.
    l->SetFixedGradientTo(clNone);
    EXPECT_EQ(l->FixedGradientTo(), clNone);
    EXPECT_EQ(g.DUZGradientTo(), before);
    EXPECT_EQ(g.Invalidates, 0);
    l->SetFixedGradientTo(clRed);
    EXPECT_EQ(g.DUZGradientTo(), TColor(0x0000FF));
    EXPECT_EQ(g.Invalidates, 1);
    // A system colour arrives as the RGB value it stands for.
    l->SetFixedGradientFrom(clBtnFace);
    EXPECT_EQ(g.DUZGradientFrom(), TColor(ColorToRGB(clBtnFace)));
    // An unresolved system colour carries a flag in its top byte and reads as a negative number,
    // so this rules out a value passed on unconverted.
    EXPECT_GE(g.DUZGradientFrom(), 0);

    l->SetFixedGradientMirrorFrom(clRed);
    EXPECT_EQ(g.DUZGradientMirrorFrom(), TColor(0x0000FF));
    // The mirror colours follow another rule than the plain end colour above: clNone is passed on
    // to the grid and replaces the red stored just before.
    l->SetFixedGradientMirrorFrom(clNone);
    EXPECT_EQ(g.DUZGradientMirrorFrom(), clNone);

    // Hot and pressed colours are stored without a repaint.
    g.Invalidates = 0;
    l->SetFixedGradientHoverFrom(clYellow);
    l->SetFixedGradientDownBorder(clNone);
    EXPECT_EQ(g.DUZGradientHoverFrom(), clYellow);
    // clNone reaches the grid here too, so it can take back a pressed border colour that was set
    // earlier.
    EXPECT_EQ(g.DUZGradientDownBorder(), clNone);
    l->SetFixedGradientDownBorder(clGreen);
    EXPECT_EQ(g.DUZGradientDownBorder(), clGreen);
    EXPECT_EQ(g.Invalidates, 0);
}

TEST(ControlLook, OtherSettersRepaintAndAssignCopiesQuietly)
{
    TCountingGrid a, b;
    a.Invalidates = 0;
    a.ControlLook()->SetFlatButton(true);
    a.ControlLook()->SetControlStyle(csFlat);
    // Two setters were called and two repaints counted, so each call asks for its own.
    EXPECT_EQ(a.Invalidates, 2);
    a.ControlLook()->SetCheckSize(20);
    a.ControlLook()->SetFixedGradientHoverTo(clRed);
    a.ControlLook()->SetNoDisabledButtonLook(true);
    // Reset just before Assign, so the count covers the copy and not the construction of the grid.
    b.Invalidates = 0;
    const TColor gridHover = b.DUZGradientHoverTo();
    b.ControlLook()->Assign(a.ControlLook());
    EXPECT_EQ(b.Invalidates, 0);
    EXPECT_EQ(b.ControlLook()->CheckSize(), 20);
    EXPECT_EQ(b.ControlLook()->ControlStyle(), csFlat);
    EXPECT_EQ(b.ControlLook()->FixedGradientHoverTo(), clRed);
    // Assign fills the look's own fields without forwarding them. The second look now says red for
    // the hover end while its grid still paints with the colour it had before; code that relies on
    // Assign must not expect the grid's gradient to follow.
    EXPECT_EQ(b.DUZGradientHoverTo(), gridHover);
    // Not copied.
    EXPECT_FALSE(b.ControlLook()->FlatButton());
    EXPECT_FALSE(b.ControlLook()->NoDisabledButtonLook());
}

TEST(ControlLook, TheDropDownHeaderAndFooterAreOwnedCopies)
{
    TCountingGrid a, b;
    THeaderAppearance *header = a.ControlLook()->DropDownHeader();
    TFooterAppearance *footer = a.ControlLook()->DropDownFooter();
    ASSERT_NE(header, nullptr);
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(header->Visible());

    // The sources are ownerless locals that die with this test, while the look lives on in its
    // grid. Keeping their addresses instead of their contents would leave the look with dangling
    // pointers.
    THeaderAppearance h(nullptr);
    h.SetCaption(QStringLiteral("Pick"));
    h.SetColor(clYellow);
    h.Buttons()->Add()->SetCaption(QStringLiteral("All"));
    TFooterAppearance f(nullptr);
    f.SetVisible(false);
    f.SetSizeGrip(false);
    a.Invalidates = 0;
    a.ControlLook()->SetDropDownHeader(&h);
    a.ControlLook()->SetDropDownFooter(&f);
    // Copies, kept by the look, and no repaint.
    EXPECT_EQ(a.ControlLook()->DropDownHeader(), header);
    EXPECT_EQ(header->Caption(), QStringLiteral("Pick"));
    EXPECT_EQ(header->Color(), clYellow);
    ASSERT_EQ(header->Buttons()->Count(), 1);
    // Renaming the source button after the copy shows that the button collection was copied item
    // by item: the look still reads "All".
    h.Buttons()->Items(0)->SetCaption(QStringLiteral("None"));
    EXPECT_EQ(header->Buttons()->Items(0)->Caption(), QStringLiteral("All"));
    EXPECT_FALSE(footer->Visible());
    EXPECT_FALSE(footer->SizeGrip());
    EXPECT_EQ(a.Invalidates, 0);

    b.ControlLook()->Assign(a.ControlLook());
    EXPECT_EQ(b.ControlLook()->DropDownHeader()->Caption(), QStringLiteral("Pick"));
    EXPECT_EQ(b.ControlLook()->DropDownHeader()->Buttons()->Count(), 1);
    EXPECT_FALSE(b.ControlLook()->DropDownFooter()->Visible());
    // Each look keeps its own header object even after Assign. Sharing one would make two owners
    // free it.
    EXPECT_NE(b.ControlLook()->DropDownHeader(), header);
}

TEST(ProgressAppearance, ReportsRealChangesAndOneForAssign)
{
    TGridProgressAppearance a, b;
    EXPECT_EQ(a.Steps(), 11);
    EXPECT_EQ(a.Level1Perc(), 70);
    EXPECT_EQ(a.Level2Perc(), 90);
    EXPECT_EQ(a.Level2Color(), TColor(0x53A9FF));
    int changes = 0;
    // The counter stands in for the grid, which listens to this same event in order to repaint.
    a.OnChange = [&](TObject *) { ++changes; };
    // Eleven is already the value, so the setter leaves without an event. Twelve, below, is a real
    // change and counts one.
    a.SetSteps(11);
    EXPECT_EQ(changes, 0);
    a.SetSteps(12);
    EXPECT_EQ(changes, 1);
    b.SetShowBorder(true);
    b.SetLevel0Color(clBlack);
    b.SetStyle(psClassic);
    // Three settings of the source differ from the defaults, yet the count goes only from 1 to 2:
    // Assign reports once, after or around the whole copy. The steps also fall back from 12 to 11,
    // since the source still holds its default.
    a.Assign(&b);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(a.Steps(), 11);
    EXPECT_TRUE(a.ShowBorder());
    EXPECT_EQ(a.Level0Color(), clBlack);
    EXPECT_EQ(a.Style(), psClassic);
    TGrouping other;
    // A source of another class is ignored: no exception and no event.
    a.Assign(&other);
    EXPECT_EQ(changes, 2);
}

TEST(ProgressAppearance, GridRepaintsOnChange)
{
    TCountingGrid g;
    g.Invalidates = 0;
    g.ProgressAppearance()->SetCompleteColor(clGreen);
    EXPECT_EQ(g.Invalidates, 1);
}

TEST(Grouping, AssignLeavesLinesAndSummary)
{
    // Each setting is given a non-default value on the source, so a field that keeps its default
    // on the target was left out of the copy.
    TGrouping src, dst;
    src.SetSummary(true);
    src.SetHeaderLineColor(clRed);
    src.SetSummaryLineColor(clRed);
    src.SetHeaderLineWidth(5);
    src.SetSummaryLineWidth(6);
    src.SetMergeHeader(true);
    src.SetSummaryLine(true);
    src.SetGroupCountFormat("(%d)");
    src.SetHeaderColor(clYellow);
    dst.Assign(&src);
    EXPECT_FALSE(dst.Summary());
    // With red in the low byte, 0xFF0000 is blue, the default line colour. A copied clRed would
    // read 0x0000FF.
    EXPECT_EQ(dst.HeaderLineColor(), TColor(0xFF0000));
    EXPECT_EQ(dst.SummaryLineColor(), TColor(0xFF0000));
    EXPECT_EQ(dst.HeaderLineWidth(), 2);
    EXPECT_EQ(dst.SummaryLineWidth(), 2);
    EXPECT_TRUE(dst.MergeHeader());
    // The names are close but the rules differ: SummaryLine is copied, while Summary and the width
    // and colour of the summary line are not.
    EXPECT_TRUE(dst.SummaryLine());
    EXPECT_EQ(dst.GroupCountFormat(), "(%d)");
    EXPECT_EQ(dst.HeaderColor(), clYellow);
}

TEST(BackGround, SettersRepaintTheGrid)
{
    TCountingGrid g;
    EXPECT_EQ(g.BackGround()->Display(), bdTile);
    EXPECT_EQ(g.BackGround()->Color(), clWindow);
    EXPECT_EQ(g.BackGround()->ColorTo(), clBtnFace);
    g.Invalidates = 0;
    g.BackGround()->SetDisplay(bdGradientVert);
    EXPECT_EQ(g.Invalidates, 1);
    g.BackGround()->SetCells(bcAll);
    EXPECT_EQ(g.Invalidates, 2);
}

TEST(DragScrollOptions, AssignCopiesDelaysMarginsAndActive)
{
    TDragScrollOptions a, b;
    EXPECT_EQ(a.Delays()->InitialDelay(), 1000);
    EXPECT_EQ(a.Delays()->RepeatDelay(), 250);
    EXPECT_EQ(a.Margins()->LeftMargin(), 50);
    b.SetActive(true);
    b.Delays()->SetRepeatDelay(40);
    b.Margins()->SetBottomMargin(7);
    // The nested delays object is remembered to show that Assign writes into it instead of
    // swapping it, so a pointer taken earlier stays usable.
    TDragScrollDelays *own = a.Delays();
    a.Assign(&b);
    EXPECT_TRUE(a.Active());
    EXPECT_EQ(a.Delays(), own);
    EXPECT_EQ(a.Delays()->RepeatDelay(), 40);
    EXPECT_EQ(a.Margins()->BottomMargin(), 7);
    EXPECT_EQ(a.Margins()->TopMargin(), 50);
}

TEST(Filter, ConditionsJoinAndFindTheirColumn)
{
    TCountingGrid g;
    TFilterData *first = g.Filter()->Add();
    // The first condition has nothing before it to join, so its operation is foNONE.
    EXPECT_EQ(first->Operation(), foNONE);
    EXPECT_TRUE(first->CaseSensitive());
    EXPECT_EQ(first->Data(), fcVirtual);
    // No condition exists for column 3 yet, so the call adds one. As the second in the list it
    // joins the first with foAND. The same call further down finds it and returns the same object.
    TFilterData *c3 = g.Filter()->ColumnFilter(3);
    EXPECT_EQ(c3->Operation(), foAND);
    EXPECT_EQ(c3->Column(), 3);
    EXPECT_EQ(g.Filter()->ColumnFilter(3), c3);
    EXPECT_TRUE(g.Filter()->HasFilter(3));
    g.Filter()->RemoveColumnFilter(3);
    EXPECT_FALSE(g.Filter()->HasFilter(3));
    // Two conditions minus the one for column 3 leaves the first, which removal by column did not
    // touch.
    EXPECT_EQ(g.Filter()->Count(), 1);
}
