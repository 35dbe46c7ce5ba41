// Tree rows: node levels and parents, contracting and expanding nested nodes, rows inserted and
// removed under nodes, the glyph's hit area, and nodes together with filters, Clear and freeing.
#include "../grid/GridFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Makes two lookups public for the checks below: HasCellProperties is asked about displayed rows,
// GetGridObjectsEx about real rows, hidden ones included.
class TTreeGrid : public TTestGrid
{
public:
    using TBaseGrid::HasCellProperties;
    using TProStringGrid::GetGridObjectsEx;
};

// One fixed row, rows 0 .. rows - 1 with "r<n>" in column 1.
void Fill(TTreeGrid &g, int rows)
{
    // Column 0 takes the node glyphs, column 1 the row's own text, and column 2 is free for
    // colours and filter texts.
    g.SetColCount(3);
    g.SetRowCount(rows);
    for (int r = 0; r < rows; ++r)
        g.SetCells(1, r, QString("r%1").arg(r));
}

// The real rows shown, read back from their texts.
std::vector<int> Shown(TTreeGrid &g)
{
    // "r12" loses its first letter and becomes 12. An empty cell converts to 0, so a freshly
    // inserted row appears as a second 0 in the list. The numbers are those the rows were filled
    // with, not their present positions.
    std::vector<int> out;
    for (int r = 0; r < g.RowCount(); ++r)
        out.push_back(g.Cells(1, r).mid(1).toInt());
    return out;
}

// The level stored in column 0 of any row, child rows included, and 0 for a row without
// properties. GetNodeLevel differs: it answers -1 for a row that is no node.
int Level(TTreeGrid &g, int ARow)
{
    return g.HasCellProperties(0, ARow) ? g.GetCellProperties(0, ARow)->NodeLevel() : 0;
}

// Null when the row has no graphic or one of another class, so a caller has to check it before
// use.
TCellGraphic *Graphic(TTreeGrid &g, int ARow) { return dynamic_cast<TCellGraphic *>(g.GetGraphicObjectEx(0, ARow)); }

// The state of a node on a hidden row, read from the row's stored properties.
bool HiddenNodeContracted(TTreeGrid &g, int ARealRow)
{
    // Each cast may give null, and the answer is then false, as it is for an expanded node.
    // CellBoolean is true while the node is contracted.
    auto *props = dynamic_cast<TCellProperties *>(g.GetGridObjectsEx(0, ARealRow));
    auto *node = props ? dynamic_cast<TCellGraphic *>(props->GraphicObject()) : nullptr;
    return node && node->CellType() == ctNode && node->CellBoolean();
}

// Rows 0 .. 5 (or more); node 1 spans 3 rows and node 2 inside it 2 rows.
void Nested(TTreeGrid &g, int rows = 6)
{
    // The outer node comes first and the inner one raises the level of its own rows again: rows 1,
    // 2 and 3 end at levels 1, 2 and 2.
    Fill(g, rows);
    g.AddNode(1, 3);
    g.AddNode(2, 2);
}

} // namespace

TEST(TreeRows, AddNodeRaisesLevelsOfItsSpanAndParentsFollowThem)
{
    TTreeGrid g;
    Fill(g, 6);
    EXPECT_EQ(g.GetParentRow(3), -1) << "no node in the grid";
    // Puts the current cell in the glyph column, so that AddNode has something to move away.
    g.SetCol(0);
    g.AddNode(1, 3);
    EXPECT_EQ(g.Col(), 1) << "the current column leaves the glyph column";
    // A span counts the node's own row: span 3 from row 1 covers rows 1 to 3 and leaves row 4 at
    // level 0.
    EXPECT_EQ((std::vector<int>{Level(g, 1), Level(g, 2), Level(g, 3), Level(g, 4)}), (std::vector<int>{1, 1, 1, 0}));
    g.AddNode(2, 2);
    EXPECT_EQ((std::vector<int>{Level(g, 1), Level(g, 2), Level(g, 3), Level(g, 4)}), (std::vector<int>{1, 2, 2, 0}));
    EXPECT_EQ(g.NumNodes(), 2);

    const TCellGraphic *node = Graphic(g, 2);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->CellType(), ctNode);
    EXPECT_EQ(node->CellAngle(), 2);
    EXPECT_EQ(node->CellHAlign(), haBeforeText);
    EXPECT_EQ(node->CellVAlign(), vaCenter);
    EXPECT_EQ(node->CellVar().AsInteger(), -1);
    EXPECT_EQ(g.Cells(1, 2), "r2") << "the row keeps its text";

    // Level and Span are answered for nodes only. Row 3 gives -1 for both although its own
    // properties carry level 2, while its parent is still found.
    struct
    {
        int Row, Parent, Level, Span, SubNodes;
    } cases[] = {
        {1, 1, 1, 3, 0},    // a top-level node is its own parent
        {2, 1, 2, 2, 0},    // a nested node answers its outer node
        {3, 2, -1, -1, 0},  // a child row answers the node it sits in
        {4, -1, -1, -1, 0}, // outside every node
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Row);
        EXPECT_EQ(g.GetParentRow(c.Row), c.Parent);
        EXPECT_EQ(g.GetNodeLevel(c.Row), c.Level);
        EXPECT_EQ(g.GetNodeSpan(c.Row), c.Span);
        EXPECT_EQ(g.GetSubNodeCount(c.Row), c.SubNodes);
    }
    // The span and state setters leave rows that are no node alone.
    g.SetNodeSpan(4, 9);
    g.UpdateSubNodeCount(4, 2);
    g.SetNodeState(4, true);
    EXPECT_EQ(g.GetNodeSpan(4), -1);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // The Update calls add to what is stored, 2 + 3 = 5 for the span and 0 + 1 = 1 for the count,
    // whereas SetNodeSpan replaces the value.
    g.UpdateNodeSpan(2, 3);
    g.UpdateSubNodeCount(2, 1);
    EXPECT_EQ(g.GetNodeSpan(2), 5);
    EXPECT_EQ(g.GetSubNodeCount(2), 1);
}

TEST(TreeRows, ContractingAnOuterNodeHidesEachRowOnceAndExpandingBringsThemBack)
{
    TTreeGrid g;
    Nested(g);
    // Row 3 is about to be hidden; the colour shows whether its properties return with it.
    g.SetColors(2, 3, clRed);
    // Hides rows 2 and 3, the span of 3 less the node's own row. Row 3 lies in both nodes but must
    // be hidden, and counted, only once.
    g.ContractNode(1);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 4, 5}));
    EXPECT_TRUE(g.GetNodeState(1));
    EXPECT_EQ(g.NumHiddenRows(), 2);
    g.ExpandNode(1);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(g.GetNodeState(1));
    EXPECT_EQ(g.GetColors(2, 3), clRed) << "hidden rows keep their cell properties";

    // The inner node first: contracting the outer one around it hides row 2 and only row 2.
    g.ContractNode(2);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 2, 4, 5}));
    // True contracts and false expands. Row 3 is hidden already, so the count of hidden rows goes
    // from 1 to 2, not to 3.
    g.SetNodeState(1, true);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 4, 5}));
    EXPECT_EQ(g.NumHiddenRows(), 2);
    // Row 2 is not displayed now and GetNodeState goes by displayed rows, where row 2 is the one
    // with text r4, so the state has to come from the stored properties.
    EXPECT_FALSE(HiddenNodeContracted(g, 2)) << "the inner node is marked expanded";
    g.SetNodeState(1, false);
    // Row 3 returns along with row 2 because contracting the outer node marked the inner one
    // expanded; a mark left at contracted would disagree with the rows shown.
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(g.GetNodeState(2));
    EXPECT_EQ(g.GetNodeLevel(2), 2);
    EXPECT_EQ(g.GetParentRow(3), 2);

    // A contracted node below another contracted one still finds its parent.
    g.ContractNode(2);
    // With row 3 hidden, displayed row 4 is the one with text r5, outside both nodes.
    EXPECT_EQ(g.GetParentRow(4), -1);
    EXPECT_EQ(g.GetParentRow(2), 1);
}

TEST(TreeRows, ExpandOneContractsTheNodeOpenBeforeButNotTheOnesAround)
{
    TTreeGrid g;
    Fill(g, 8);
    g.AddNode(1, 3); // rows 1 .. 3
    g.AddNode(4, 4); // rows 4 .. 7
    g.AddNode(5, 2); // rows 5 .. 6
    g.CellNode()->SetExpandOne(true);
    // Hides row 6; contracting node 4 next hides rows 5 and 7 too and marks node 5 expanded, so
    // opening node 4 later shows all three.
    g.ContractNode(5);
    g.ContractNode(4);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 2, 3, 4}));
    g.ExpandNode(4);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 4, 5, 6, 7})) << "node 1 was open and is contracted";
    EXPECT_TRUE(g.GetNodeState(1));
    // The rule works the other way as well: opening node 1 shuts node 4, whose rows 5 to 7
    // disappear.
    g.ExpandNode(1);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 2, 3, 4}));
    // The nested node opens inside its open parent.
    g.ExpandNode(4);
    // ContractNode and ExpandNode take real rows. Node 1 is shut at this point, so node 5 stands
    // at displayed row 3, yet 5 still names it. Opening it leaves node 4 open, since that one
    // encloses it.
    g.ContractNode(5);
    g.ExpandNode(5);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 4, 5, 6, 7}));
}

TEST(TreeRows, SpanZeroReachesTheNextNodeRowOrTheEnd)
{
    TTreeGrid g;
    Fill(g, 7);
    // A span of 0 has no fixed end. Node 1 reaches down to the row before node 4, so contracting
    // it hides rows 2 and 3 only.
    g.AddNode(1, 0);
    g.AddNode(4, 2);
    g.ContractNode(1);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 4, 5, 6}));
    g.ExpandNode(1);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    // Without node 4 nothing stops the open span any more, and contracting node 1 now hides
    // everything down to the last row.
    g.RemoveNode(4);
    g.ContractNode(1);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1}));
    EXPECT_EQ(g.GetParentRow(1), 1);
    g.ExpandNode(1);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(TreeRows, ExpandAllAndContractAll)
{
    TTreeGrid g;
    Fill(g, 9);
    g.AddNode(1, 4); // rows 1 .. 4
    g.AddNode(2, 2); // rows 2 .. 3
    g.AddNode(5, 3); // rows 5 .. 7
    g.ContractAll();
    // Rows 2 to 4 go under node 1 and rows 6 and 7 under node 5; rows 0 and 8 lie outside every
    // node and stay.
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 5, 8}));
    EXPECT_TRUE(g.GetNodeState(1));
    EXPECT_TRUE(g.GetNodeState(2)) << "display row 2 is node 5";
    EXPECT_EQ(g.FilterLevel(), 0) << "contracted rows are no filter level";
    g.ExpandNode(1);
    // Only node 1 opens; rows 6 and 7 remain hidden under node 5.
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 2, 3, 4, 5, 8}));
    EXPECT_FALSE(g.GetNodeState(2)) << "the nested node stays marked expanded";
    g.ContractNode(2);
    // Has to open a nested node and a separate top-level one in the same call: node 2 hides row 3
    // and node 5 hides rows 6 and 7.
    g.ExpandAll();
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Every row is visible again, so displayed and real row numbers agree and these name the three
    // nodes.
    for (int r : {1, 2, 5})
        EXPECT_FALSE(g.GetNodeState(r)) << r;
}

TEST(TreeRows, ContractedRowsSurviveFiltersAndComeBackOnlyByExpanding)
{
    TTreeGrid g;
    Fill(g, 9);
    // Marks the row the filter is to hide. The condition "!drop" keeps the rows whose cell is
    // empty.
    g.SetCells(2, 8, "drop");
    g.AddNode(1, 3); // rows 1 .. 3
    g.AddNode(4, 3); // rows 4 .. 6
    TFilterData *item = g.Filter()->Add();
    item->SetColumn(2);
    item->SetCondition("!drop");
    // A filter first, then every node contracted, then the filter taken off.
    g.ApplyFilter();
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Rows 2, 3, 5 and 6 are hidden by nodes and row 8 by the filter. The two kinds are kept
    // apart, so FilterLevel stays at 1.
    g.ContractAll();
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 4, 7}));
    EXPECT_EQ(g.FilterLevel(), 1);
    g.RemoveAllFilters();
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 4, 7, 8})) << "the filtered row comes back in place, nodes stay shut";
    // Displayed row 4 is real row 8, which shows that the right row came back and not just any
    // row.
    EXPECT_EQ(g.Cells(2, 4), "drop");
    g.ExpandNode(4);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 4, 5, 6, 7, 8}));
    g.ExpandNode(1);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    // A node contracted over a filtered row: expanding shows the node's rows, never that one.
    g.SetCells(2, 8, "");
    g.SetCells(2, 3, "drop");
    g.ApplyFilter();
    g.ContractNode(1);
    // Row 3 is already gone through the filter, so contracting hides row 2 alone. Expanding
    // returns row 2 alone, and row 3 waits until the filter is removed.
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 4, 5, 6, 7, 8}));
    g.ExpandNode(1);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8}));
    g.RemoveAllFilters();
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(TreeRows, RemovingNodesLowersLevelsAndReachesRowsAFilterHides)
{
    TTreeGrid g;
    Nested(g, 8);
    g.AddNode(5, 2);
    g.ContractNode(5);
    // Rows 2 and 3 drop from level 2 to level 1, as they still lie inside node 1.
    g.RemoveNode(2);
    EXPECT_EQ((std::vector<int>{Level(g, 1), Level(g, 2), Level(g, 3)}), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(g.GetNodeLevel(2), -1);
    // Nodes 1 and 5 remain; a contracted node counts like an open one.
    EXPECT_EQ(g.NumNodes(), 2);
    g.RemoveNode(3); // no node: nothing changes
    EXPECT_EQ(g.NumNodes(), 2);

    // Node 1 hidden by a filter is removed as well; contracted node 5's rows come back.
    g.SetCells(2, 1, "drop");
    TFilterData *item = g.Filter()->Add();
    item->SetColumn(2);
    item->SetCondition("!drop");
    // Lets the filter judge the node row as well; the case needs node 1 itself to be hidden.
    g.SetFilterNormalCellsOnly(false);
    g.ApplyFilter();
    g.RemoveAllNodes();
    EXPECT_EQ(g.NumNodes(), 0);
    // Removing the nodes brings row 6 back but does not lift the filter, so row 1 is still
    // missing. It returns with the filter gone and must then have neither glyph nor level.
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 2, 3, 4, 5, 6, 7}));
    g.RemoveAllFilters();
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (int r = 0; r < 8; ++r) {
        EXPECT_FALSE(g.IsNode(r)) << r;
        EXPECT_EQ(Level(g, r), 0) << r;
    }
}

TEST(TreeRows, InsertChildRowOnANodeRowMovesItsContentsIntoTheNewRow)
{
    TTreeGrid g;
    Fill(g, 5);
    // The node row gets a text in each column and a colour, all of which have to move.
    g.SetCells(0, 1, "n");
    g.SetCells(2, 1, "x");
    g.SetColors(2, 1, clRed);
    g.AddNode(1, 2);
    // With 0 as second argument the insertion falls on the node row itself. The node stays on row
    // 1 with only its glyph, its texts and colour go to row 2, and r2 moves on to row 3.
    g.InsertChildRow(1, 0);
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_TRUE(g.IsNode(1));
    EXPECT_EQ((QStringList{g.Cells(0, 1), g.Cells(1, 1), g.Cells(2, 1)}), (QStringList{"", "", ""}));
    EXPECT_FALSE(g.HasCellProperties(2, 1)) << "the header keeps only its glyph";
    EXPECT_EQ((QStringList{g.Cells(0, 2), g.Cells(1, 2), g.Cells(2, 2)}), (QStringList{"n", "r1", "x"}));
    EXPECT_EQ(g.GetColors(2, 2), clRed);
    EXPECT_EQ(g.Cells(1, 3), "r2");
    EXPECT_EQ(g.GetNodeSpan(1), 3);
    EXPECT_EQ(g.GetSubNodeCount(1), 1);
    EXPECT_EQ(Level(g, 2), 1);
    g.ContractNode(1);
    // Six rows less the two under the node: the span grew from 2 to 3 and takes in the new row.
    EXPECT_EQ(g.RowCount(), 4) << "the new row belongs to the node";
}

TEST(TreeRows, ChildRowsUnderANestedNodeKeepTheDataCountOfEveryAncestor)
{
    TTreeGrid g;
    Fill(g, 7);
    g.AddNode(1, 4); // rows 1 .. 4, level 1
    g.AddNode(2, 3); // rows 2 .. 4, level 2
    // Rows under the node that are not counted as sub nodes: the span less the sub node count less
    // the node's own row. An insertion raises span and count together, so for node 1 it stays at 4
    // - 0 - 1 = 5 - 1 - 1 = 3.
    auto dataRows = [&](int r) { return g.GetNodeSpan(r) - g.GetSubNodeCount(r) - 1; };
    // The new row becomes row 4, below row 3. Both nodes around it have to grow, or contracting
    // the outer one would leave a row behind.
    g.InsertChildRow(3, 1);
    EXPECT_EQ(g.Cells(1, 4), "");
    EXPECT_EQ(g.Cells(1, 5), "r4");
    EXPECT_EQ(Level(g, 4), 2);
    EXPECT_EQ((std::vector<int>{g.GetNodeSpan(1), g.GetSubNodeCount(1), dataRows(1)}), (std::vector<int>{5, 1, 3}));
    EXPECT_EQ((std::vector<int>{g.GetNodeSpan(2), g.GetSubNodeCount(2), dataRows(2)}), (std::vector<int>{4, 1, 2}));
    g.ContractNode(1);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 5, 6}));
    g.ExpandNode(1);

    const int maxRows = g.FMaxRowCount;
    // Removal undoes the insertion in both nodes and lowers FMaxRowCount by one too.
    g.RemoveChildRow(4);
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(g.FMaxRowCount, maxRows - 1);
    EXPECT_EQ((std::vector<int>{g.GetNodeSpan(1), g.GetSubNodeCount(1)}), (std::vector<int>{4, 0}));
    EXPECT_EQ((std::vector<int>{g.GetNodeSpan(2), g.GetSubNodeCount(2)}), (std::vector<int>{3, 0}));

    // Insertion under a contracted parent opens it; rows hidden further down move with their rows.
    g.ContractNode(1);
    g.HideRow(6);
    // The new row enters at row 2, so the row hidden as 6 becomes real row 7. Its hidden mark has
    // to shift with it, or showing row 7 again would not bring back r6.
    g.InsertChildRow(1, 1);
    EXPECT_FALSE(g.GetNodeState(1));
    EXPECT_EQ(Shown(g), (std::vector<int>{0, 1, 0, 2, 3, 4, 5}));
    EXPECT_TRUE(g.IsHiddenRow(7));
    g.UnHideRow(7);
    EXPECT_EQ(g.Cells(1, g.RowCount() - 1), "r6");
}

TEST(TreeRows, AncestorWalksEndAtANodeThatIsItsOwnParent)
{
    // Spans shrunk below a deeper node: the outer node no longer holds it.
    TTreeGrid g;
    Fill(g, 8);
    g.AddNode(1, 6); // level 1
    g.AddNode(2, 5); // level 2
    g.AddNode(3, 3); // level 3
    // Leaves node 1 spanning only its own row. Node 2 keeps level 2 but has no outer node left, so
    // it answers itself as parent.
    g.SetNodeSpan(1, 1);
    EXPECT_EQ(g.GetParentRow(2), 2);
    EXPECT_EQ(g.GetParentRow(3), 2);
    auto spans = [&] { return std::vector<int>{g.GetNodeSpan(1), g.GetNodeSpan(2), g.GetNodeSpan(3)}; };
    // From row 4 the walk goes to node 3, then node 2, and must stop there because node 2 names
    // itself; waiting for -1 would never end. Spans 3 and 5 grow to 4 and 6, and node 1 stays at
    // 1.
    g.InsertChildRow(4, 1);
    EXPECT_EQ(spans(), (std::vector<int>{1, 6, 4}));
    EXPECT_EQ(g.RowCount(), 9);
    g.RemoveChildRow(5);
    EXPECT_EQ(spans(), (std::vector<int>{1, 5, 3}));
    EXPECT_EQ(g.RowCount(), 8);
}

TEST(TreeRows, NormalRowsAndSummaryRows)
{
    TTreeGrid g;
    Nested(g, 7);
    g.ContractNode(2);
    // The 5 is a real row. Row 3 is hidden, so the new empty row is displayed as row 4. The count
    // is 7 less the hidden row plus the new one.
    g.InsertNormalRow(5);
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.Cells(1, 4), "");
    EXPECT_EQ(g.Cells(1, 5), "r5");
    g.ExpandNode(2);
    EXPECT_EQ(g.Cells(1, 3), "r3") << "the hidden row kept its place above the new one";
    const int maxRows = g.FMaxRowCount;
    // All rows are visible again, so 5 is the inserted row and r5 moves back up to its old place.
    g.RemoveNormalRow(5);
    EXPECT_EQ(g.Cells(1, 5), "r5");
    EXPECT_EQ(g.FMaxRowCount, maxRows - 1);
    g.MarkSummaryRow(4);
    EXPECT_TRUE(g.IsSummary(4));
    EXPECT_FALSE(g.IsNode(4));
}

TEST(TreeRows, NodeGlyphHitAreaByNodeType)
{
    TTreeGrid g;
    Fill(g, 4);
    // The width matters for the right to left checks, which measure from the edge at 300.
    g.SetBounds(0, 0, 300, 200);
    g.AddNode(1, 3);
    g.AddNode(2, 2);
    TBitmap glyph(10, 10);
    struct
    {
        // The last entry repeats cnFlat on the nested row: one level deeper moves the area 12
        // pixels, 5 + 12 = 17 to 15 + 12 = 27.
        TNodeType Type;
        bool Glyph;
        int Row, Lo, Hi; // the X values inside, Lo .. Hi
    } cases[] = {
        {cnFlat, false, 1, 5, 15},  {cnXP, false, 1, 5, 15},   {cn3D, false, 1, 1, 17},
        {cnLeaf, false, 1, 3, 19},  {cnGlyph, true, 1, 3, 16}, {cnGlyph, false, 1, 1, 11},
        {cnFlat, false, 2, 17, 27},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Type << " row " << c.Row);
        g.CellNode()->SetNodeType(c.Type);
        // An empty bitmap means no expand glyph. It is set on every pass, or the glyph of an
        // earlier case would stay in force.
        TBitmap empty;
        g.CellNode()->SetExpandGlyph(c.Glyph ? &glyph : &empty);
        // Tries the first and last X inside and the one next to each, so an area one pixel too
        // wide or too narrow fails.
        EXPECT_FALSE(g.IsInNodeGlyph(c.Row, c.Lo - 1));
        EXPECT_TRUE(g.IsInNodeGlyph(c.Row, c.Lo));
        EXPECT_TRUE(g.IsInNodeGlyph(c.Row, c.Hi));
        EXPECT_FALSE(g.IsInNodeGlyph(c.Row, c.Hi + 1));
    }
    g.CellNode()->SetNodeType(cnFlat);
    // Right to left the glyph sits at the right edge: 300 - 2 - 12 - 4 = 282 up to 299.
    g.SetBiDiMode(bdRightToLeft);
    EXPECT_FALSE(g.IsInNodeGlyph(1, 281));
    EXPECT_TRUE(g.IsInNodeGlyph(1, 282));
    EXPECT_TRUE(g.IsInNodeGlyph(1, 299));
    EXPECT_FALSE(g.IsInNodeGlyph(1, 300));
    g.SetBiDiMode(bdLeftToRight);
    // Anywhere in the column without the precise click.
    g.MouseActions()->SetPreciseNodeClick(false);
    EXPECT_TRUE(g.IsInNodeGlyph(1, 200));
}

TEST(TreeRows, ClearRemovesEveryNodeAndFreeingLeavesNothingBehind)
{
    int freed = 0;
    {
        TTreeGrid g;
        Nested(g, 8);
        g.AddNode(5, 2);
        // Rows 2 to 6 get properties that report when they are freed. Contracting then hides rows
        // 2, 3 and 6, so some belong to hidden rows and some to shown ones.
        for (int r = 2; r <= 6; ++r)
            g.SetCellProperties(2, r, new TCountedProps(&g, 2, r, freed));
        g.ContractNode(2);
        g.ContractNode(1);
        g.ContractNode(5);
    }
    // The block has ended and the grid with it. Fewer than five means properties of a row were
    // missed, more means some were freed twice.
    EXPECT_EQ(freed, 5);

    TTreeGrid g;
    Nested(g, 8);
    g.ContractNode(2);
    g.ContractNode(1);
    // Rows 2 and 3 are hidden at this moment. Clear has to bring them back as well as empty them,
    // or the grid would be left with six rows.
    g.Clear();
    EXPECT_EQ(g.NumNodes(), 0);
    EXPECT_EQ(g.RowCount(), 8) << "the rows come back, empty";
    for (int r = 0; r < g.RowCount(); ++r) {
        EXPECT_FALSE(g.IsNode(r)) << r;
        EXPECT_EQ(g.Cells(1, r), "") << r;
    }
    EXPECT_EQ(g.NumHiddenRows(), 0);
}
