// The grid's hooks: the built-in rule first, then the event, with the parameter orders of the events.
#include "GridFixture.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// Opens the hooks to the tests, which can then ask them directly, without painting the grid or
// sending it mouse and key input.
class THookGrid : public TTestGrid
{
public:
    using TProStringGrid::CanAddRow;
    using TProStringGrid::ExpandClick;
    using TProStringGrid::GetCellBorder;
    using TProStringGrid::GetCellCanEdit;
    using TProStringGrid::GetCellColor;
    using TProStringGrid::GetCellCursor;
    using TProStringGrid::GetColumnFilter;
    using TProStringGrid::ColumnOffersFilter;
    using TProStringGrid::GetCheckFalse;
    using TProStringGrid::GetCheckTrue;
    using TProStringGrid::DoGridHint;
    using TProStringGrid::HasComboBox;
    using TProStringGrid::HasNoEditor;
    using TProStringGrid::HasSpinEdit;
    using TProStringGrid::IsFixed;
    using TProStringGrid::IsFixedCell;
    using TProStringGrid::RatingChange;
    using TProStringGrid::CreateCellGraphic;
};

using Cell = std::pair<int, int>;

} // namespace

// The hooks take column then row, while these three events get row then column. Column 2 and row 5
// differ, so a swapped pair shows up as {2, 5}.
TEST(HooksTest, EventsPassTheRowFirstWhereTheirTypesSaySo)
{
    THookGrid g;
    std::vector<Cell> color, canEdit, fixed;
    g.OnGetCellColor = [&](TObject *, int a, int b, TGridDrawState, TBrush *, TFont *) { color.push_back({a, b}); };
    g.OnCanEditCell = [&](TObject *, int a, int b, bool &) { canEdit.push_back({a, b}); };
    g.OnIsFixedCell = [&](TObject *, int a, int b, bool &) { fixed.push_back({a, b}); };
    TBrush brush;
    TFont font;
    g.GetCellColor(2, 5, TGridDrawState{}, &brush, &font);
    // The flag goes in and comes out by reference. The handler above records its arguments and
    // leaves the flag alone, so true here is the hook's own answer.
    bool can = true;
    g.GetCellCanEdit(2, 5, can);
    bool isFixed = false;
    g.IsFixedCell(2, 5, isFixed);
    EXPECT_EQ(color, (std::vector<Cell>{{5, 2}}));
    EXPECT_EQ(canEdit, (std::vector<Cell>{{5, 2}}));
    EXPECT_EQ(fixed, (std::vector<Cell>{{5, 2}}));
    EXPECT_TRUE(can) << "a cell without properties stays editable";
}

TEST(HooksTest, IsFixedCellRules)
{
    THookGrid g;
    int fired = 0;
    g.OnIsFixedCell = [&](TObject *, int, int, bool &f) {
        ++fired;
        f = true;
    };
    // The flag carries a verdict in as well as out: true on entry ends the question before the
    // event is reached.
    bool f = true;
    g.IsFixedCell(3, 3, f);
    EXPECT_TRUE(f);
    EXPECT_EQ(fired, 0) << "a cell arriving fixed never asks the event";
    f = false;
    g.IsFixedCell(0, 3, f);
    EXPECT_TRUE(f);
    EXPECT_EQ(fired, 0) << "a fixed column is fixed by the rule";
    f = false;
    // Neither on entry nor by the rule is this cell fixed, so the event is asked and its true is
    // what comes back.
    g.IsFixedCell(3, 3, f);
    EXPECT_TRUE(f);
    EXPECT_EQ(fired, 1);

    THookGrid one;
    // No fixed columns, so the answer for cell (1, 0) rests on the row rule alone. The single row
    // is itself the fixed one, with no normal row below it.
    one.SetFixedCols(0);
    one.SetFixedRowAlways(true);
    one.SetFixedRows(1);
    one.SetRowCount(1);
    f = false;
    one.IsFixedCell(1, 0, f);
    EXPECT_TRUE(f) << "a grid kept at its minimum keeps row 0 fixed";
}

TEST(HooksTest, FooterRowsAndRightFixedColumnsAreFixedWithoutAsking)
{
    THookGrid g;
    g.SetFixedFooters(1);
    g.SetFixedRightCols(1);
    int fired = 0;
    // The handler counts and never writes the flag, so a fixed answer can come from the rule
    // alone, and a plain cell stays unfixed after being asked about once.
    g.OnIsFixedCell = [&](TObject *, int, int, bool &) { ++fired; };
    EXPECT_TRUE(g.IsFixed(2, g.RowCount() - 1));
    EXPECT_TRUE(g.IsFixed(g.ColCount() - 1, 3));
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(g.IsFixed(2, 3));
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(g.IsFixed(0, 3));
}

TEST(HooksTest, EditAndSpinAndComboQuestions)
{
    THookGrid g;
    g.GetCellProperties(2, 2)->SetReadOnly(true);
    // Called for its side effect: asking for the properties creates them. This cell then differs
    // from an untouched one, which stays editable without goEditing.
    g.GetCellProperties(3, 2);
    bool can = true;
    g.GetCellCanEdit(2, 2, can);
    EXPECT_FALSE(can) << "read-only";
    can = true;
    g.GetCellCanEdit(3, 2, can);
    EXPECT_FALSE(can) << "a cell with properties in a grid without goEditing";
    g.SetOptions(g.Options() + goEditing);
    // Set back to true before each question, since the hook also takes the flag as input.
    can = true;
    g.GetCellCanEdit(3, 2, can);
    EXPECT_TRUE(can);

    // The handler says yes to every cell, so the two refusals that follow come from the fixed
    // column and the fixed row, ahead of its answer.
    g.OnHasSpinEdit = [](TObject *, int, int, bool &h) { h = true; };
    EXPECT_FALSE(g.HasSpinEdit(0, 2)) << "never in a fixed cell";
    EXPECT_FALSE(g.HasSpinEdit(2, 0));
    EXPECT_TRUE(g.HasSpinEdit(2, 2));
    g.OnHasSpinEdit = nullptr;
    EXPECT_FALSE(g.HasSpinEdit(2, 2));
    // Without a handler a spin edit needs the always-visible setting and a spin editor type. Cell
    // (2, 2) is still read-only, which does not enter into it.
    g.ControlLook()->SetSpinButtonsAlwaysVisible(true);
    g.SetDefaultEditor(edFloatSpinEdit);
    EXPECT_TRUE(g.HasSpinEdit(2, 2));

    EXPECT_FALSE(g.HasComboBox(2, 2));
    g.ControlLook()->SetDropDownAlwaysVisible(true);
    // The setting alone is not enough, because the default editor is still the spin edit. The type
    // given per cell by the event below turns column 2 into a combo and column 3 into a cell
    // without an editor.
    EXPECT_FALSE(g.HasComboBox(2, 2));
    g.OnGetEditorType = [](TObject *, int c, int, TEditorType &e) { e = c == 2 ? edComboList : edNone; };
    EXPECT_TRUE(g.HasComboBox(2, 2));
    EXPECT_FALSE(g.HasNoEditor(2, 2));
    EXPECT_TRUE(g.HasNoEditor(3, 2));
    // The empty handler leaves the flag as it was given, false, and the combo type of column 2 is
    // no longer consulted.
    g.OnHasComboBox = [](TObject *, int, int, bool &) {};
    EXPECT_FALSE(g.HasComboBox(2, 2)) << "the event alone decides when assigned";
}

TEST(HooksTest, CheckTextsRatingsAndRows)
{
    THookGrid g;
    QString v;
    g.GetCheckTrue(1, 1, v);
    EXPECT_EQ(v, "Y");
    g.GetCheckFalse(1, 1, v);
    EXPECT_EQ(v, "N");
    // The handler receives the default text and may extend it: "N" plus column 1 and row 2 gives
    // "N12".
    g.OnGetCheckFalse = [](TObject *, int c, int r, QString &s) { s += QString::number(c) + QString::number(r); };
    g.GetCheckFalse(1, 2, v);
    EXPECT_EQ(v, "N12");

    double rate = 3;
    EXPECT_TRUE(g.RatingChange(1, 1, rate));
    // The rate is passed by reference, so the handler's 4.5 reaches the caller even though it
    // refuses the change. Without a handler the change is allowed.
    g.OnRatingChange = [](TObject *, int, int, double &r, bool &allow) {
        r = 4.5;
        allow = false;
    };
    EXPECT_FALSE(g.RatingChange(1, 1, rate));
    EXPECT_EQ(rate, 4.5);

    bool canAdd = true;
    g.OnCanAddRow = [](TObject *, bool &c) { c = false; };
    g.CanAddRow(canAdd);
    EXPECT_FALSE(canAdd);
}

TEST(HooksTest, ColumnFilterValues)
{
    THookGrid g;
    g.SetRowCount(5);
    // These go to rows 1 to 4, below the fixed row. The first two differ in case and outer spaces
    // alone and become one entry.
    const char *texts[] = {"a b", " A B ", "c", "d e"};
    for (int r = 1; r <= 4; ++r)
        g.SetCells(1, r, texts[r - 1]);
    g.SetFilterDropDownAuto(true);
    g.HideRow(4);
    g.SetFilterDropDownClear("");
    EXPECT_TRUE(g.GetColumnFilter(1));
    // An entry whose text holds a space is listed as a name with its quoted text as the value, a
    // b="a b", while c stands alone.
    EXPECT_EQ(g.FilterList()->Text(), "a b=\"a b\"\r\nc\r\nd e=\"d e\"\r\n") << "hidden rows count too";
    // Incremental filtering offers the shown rows' values, so the "d e" of hidden row 4 drops out.
    g.SetFilterIncremental(true);
    g.GetColumnFilter(1);
    EXPECT_EQ(g.FilterList()->Text(), "a b=\"a b\"\r\nc\r\n");
    EXPECT_FALSE(g.FilterList()->Sorted());
    g.SetFilterDropDownClear("(All)");
    g.GetColumnFilter(1);
    // The clear entry leads the list, followed by "a b" and c, which makes three. The list is not
    // kept sorted, so the entry stays on top.
    EXPECT_EQ(g.FilterList()->Strings(0), "(All)");
    EXPECT_EQ(g.FilterList()->Count(), 3);

    g.SetFilterDropDownClear("");
    EXPECT_FALSE(g.GetColumnFilter(0)) << "a fixed column offers nothing of its cells";
    std::vector<int> asked;
    g.OnGetColumnFilter = [&](TObject *, int c, TStrings *l) {
        asked.push_back(c);
        l->Add("z");
    };
    // The handler adds to what was gathered. Column 0 gathers nothing, so its "z" is the whole
    // list and enough to offer a filter.
    EXPECT_TRUE(g.GetColumnFilter(0));
    EXPECT_EQ(g.FilterList()->Text(), "z\r\n");
    // With automatic values off, column 1 gives nothing of its cells either, but the event is
    // still asked, as the list of asked columns shows.
    g.SetFilterDropDownAuto(false);
    g.GetColumnFilter(1);
    EXPECT_EQ(g.FilterList()->Text(), "z\r\n");
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));
}

// Painting asks whether a column offers a filter without gathering its values: the answer must
// be the one the filled list gives, whatever rows, footers, hidden rows and settings there are.
TEST(HooksTest, ColumnOffersFilterAnswersAsTheFilledList)
{
    for (int rows : {1, 2, 4})
        for (int footers : {0, 1})
            for (bool hide : {false, true})
                for (bool incremental : {false, true})
                    for (bool clear : {false, true})
                        for (bool autoList : {false, true}) {
                            // A new grid for each combination, so no setting or hidden row is
                            // carried over from the last one.
                            THookGrid g;
                            g.SetColCount(3);
                            g.SetRowCount(rows);
                            // A single-row grid gets neither a fixed row nor a footer, so its one
                            // row is a normal one.
                            g.SetFixedRows(rows > 1 ? 1 : 0);
                            if (rows > 1)
                                g.SetFixedFooters(footers);
                            // The sole text sits in the last row, the very row that becomes the
                            // footer or is hidden. Whether it counts therefore depends on those
                            // settings.
                            g.SetCells(2, rows - 1, "v");
                            if (hide && rows > 2)
                                g.HideRow(rows - 1);
                            g.SetFilterIncremental(incremental);
                            g.SetFilterDropDownClear(clear ? "(All)" : "");
                            g.SetFilterDropDownAuto(autoList);
                            for (int c = 0; c < g.ColCount(); ++c)
                                EXPECT_EQ(g.ColumnOffersFilter(c), g.GetColumnFilter(c))
                                    << "rows " << rows << " footers " << footers << " hide " << hide << " incremental "
                                    << incremental << " clear " << clear << " auto " << autoList << " column " << c;
                        }
    THookGrid g;
    g.SetRowCount(4);
    g.SetFilterDropDownAuto(true);
    g.OnGetColumnFilter = [](TObject *, int, TStrings *l) { l->Clear(); };
    EXPECT_FALSE(g.ColumnOffersFilter(1)) << "a handler that takes every entry away offers nothing";
}

TEST(HooksTest, GroupingBordersOnNodeAndSummaryRows)
{
    THookGrid g;
    // The graphic in column 0 decides what the whole row is: row 2 becomes a node row and row 4 a
    // summary row. The borders are then asked for in column 1.
    g.CreateCellGraphic(0, 2)->SetCellType(ctNode);
    g.CreateCellGraphic(0, 4)->SetCellType(ctSummary);
    g.Grouping()->SetHeaderUnderline(true);
    g.Grouping()->SetHeaderLineColor(0x112233);
    g.Grouping()->SetHeaderLineWidth(3);
    g.Grouping()->SetSummaryLine(true);
    TPen pen;
    TCellBorders borders;
    g.GetCellBorder(1, 2, &pen, borders);
    EXPECT_EQ(borders, TCellBorders{cbBottom});
    EXPECT_EQ(pen.Color(), TColor(0x112233));
    EXPECT_EQ(pen.Width(), 3);
    g.GetCellBorder(1, 4, &pen, borders);
    // The set went in holding cbBottom from the node row and comes out as cbTop alone, so the hook
    // replaces it. The summary line also has its own colour and width and ignores the header's.
    EXPECT_EQ(borders, TCellBorders{cbTop});
    EXPECT_EQ(pen.Color(), clBlue);
    EXPECT_EQ(pen.Width(), 2);
    // Emptied first, because the next two calls are expected to leave it untouched and an old
    // cbTop would hide that.
    borders = TCellBorders{};
    g.GetCellBorder(0, 2, &pen, borders);
    g.GetCellBorder(1, 3, &pen, borders);
    EXPECT_TRUE(borders.Empty()) << "column 0 and plain rows keep their borders";
    EXPECT_TRUE(g.IsNode(2));
    EXPECT_FALSE(g.IsNode(-1));
    EXPECT_TRUE(g.IsSummary(4));
    EXPECT_FALSE(g.IsSummary(2));
}

TEST(HooksTest, HintsCursorAndExpandHeight)
{
    THookGrid g;
    QString hint = "h", wide;
    g.OnGridHint = [](TObject *, int r, int c, QString &s) { s = QString("r%1c%2").arg(r).arg(c); };
    // The hook takes column 1, row 2, but the handler gets the row first, hence "r2c1".
    g.DoGridHint(1, 2, wide, hint);
    EXPECT_EQ(hint, "r2c1");
    g.OnGridWideHint = [](TObject *, int, int, QString &s) { s = QString(QChar(0x0416)); };
    g.DoGridHint(1, 2, wide, hint);
    // A wide hint takes the place of the plain one. It is packed as the mark "|\" and then the
    // high and low byte of each character, so U+0416 becomes 0x04, 0x16.
    EXPECT_EQ(hint, QString("|\\") + QChar(0x04) + QChar(0x16));

    g.SetCursor(crCross);
    g.GetCellCursor(1, 1, 5, 5);
    EXPECT_EQ(g.ShownCursor(), crDefault) << "nothing happens without a handler";
    TCursor offered = crDefault;
    g.OnGetCellCursor = [&](TObject *, int, int, int, int, TCursor &c) {
        // The handler is offered the grid's own cursor, crCross. Its choice changes the cursor
        // shown, while the Cursor property keeps its value.
        offered = c;
        c = crHandPoint;
    };
    g.GetCellCursor(1, 1, 5, 5);
    EXPECT_EQ(offered, crCross);
    EXPECT_EQ(g.ShownCursor(), crHandPoint);
    EXPECT_EQ(g.Cursor(), crCross);

    TCellGraphic *e = g.CreateCellGraphic(1, 3);
    e->SetCellType(ctExpand);
    // For an expand graphic the angle holds the row height when open and the index the height when
    // closed, so the row goes to 80 and then to 20.
    e->SetCellAngle(80);
    e->SetCellIndex(20);
    bool seen = false;
    g.OnExpandClick = [&](TObject *, int c, int r, bool x) { seen = c == 1 && r == 3 && x; };
    g.ExpandClick(1, 3, true);
    EXPECT_TRUE(seen);
    EXPECT_EQ(g.RowHeights(3), 80);
    g.ExpandClick(1, 3, false);
    EXPECT_EQ(g.RowHeights(3), 20);
    // Cell (2, 3) has no graphic to take a height from, so the row goes from 20 to the default
    // height.
    g.ExpandClick(2, 3, true);
    EXPECT_EQ(g.RowHeights(3), g.DefaultRowHeight());
    g.AddCheckBox(3, 4, cbChecked);
    g.ExpandClick(3, 4, true);
    EXPECT_EQ(g.RowHeights(4), g.DefaultRowHeight()) << "a cell of another graphic keeps a usable row";
}

TEST(HooksTest, CellFontAndDefaultProps)
{
    THookGrid g;
    // Pointers are compared: a cell without properties gets the grid's font object itself, not a
    // copy, so changing it would change the grid's font.
    EXPECT_EQ(g.GetCellFont(1, 1), g.Font());
    TCellProperties *p = g.GetCellProperties(1, 1);
    EXPECT_EQ(p->BrushColor(), g.Color()) << "a new normal cell takes the grid's colour";
    EXPECT_EQ(g.GetCellProperties(1, 0)->BrushColor(), clNone) << "a fixed cell freezes no colour";
    // Bands are switched on before the properties of (2, 2) exist, because the colour is settled
    // when they are created.
    g.Bands()->SetActive(true);
    EXPECT_EQ(g.GetCellProperties(2, 2)->BrushColor(), clNone) << "nor does a banded one";
    p->SetFontName("Courier");
    p->SetFontSize(14);
    p->SetFontColor(0x0000FF);
    TFont *f = g.GetCellFont(1, 1);
    EXPECT_EQ(f->Name(), "Courier");
    EXPECT_EQ(f->Size(), 14);
    EXPECT_EQ(f->Color(), TColor(0x0000FF));
    // The same object is handed out for another cell, so read what you need from it before asking
    // for the next cell's font.
    EXPECT_EQ(g.GetCellFont(2, 2), f) << "one font serves every cell with properties";
}
