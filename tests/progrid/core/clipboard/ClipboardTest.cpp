// Copying, cutting and pasting cells: the text form, the grid's own form between grids, the smart
// paste, and clipboard data the grid cannot read.
#include "../grid/GridFixture.h"
#include "tests/progrid/core/grid/ShownGridFixture.h"
#include "framework/os/Clipbrd.h"
#include "framework/rtl/SysUtils.h"
#include "grid/core/base/ProGridUndo.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Moves blocks of cells between grids through the system clipboard, either as tab-separated text
// or in the grid's own format, which also carries merges, colours and boxes. This grid notes the
// source cell and target area that a paste reports and then passes the call on. The source starts
// at (-2, -2), so a paste that never reported can be told from (-1, -1), which stands for a block
// from elsewhere. The clipboard is shared by all tests, so each one fills it before it pastes from
// it. Pasting needs an editable grid or the option that always allows it.
class TClipGrid : public TTestGrid
{
public:
    TPoint PastedFrom{-2, -2};
    TRect PastedTo;
    void CellsPasted(const TPoint &FromCell, const TRect &ToRect, TClipOperation Operation) override
    {
        PastedFrom = FromCell;
        PastedTo = ToRect;
        TTestGrid::CellsPasted(FromCell, ToRect, Operation);
    }
};

// An editable grid without fixed cells.
void Plain(TProStringGrid &g, int cols, int rows)
{
    g.SetOptions(g.Options() + goEditing);
    // Without fixed cells even a grid of one column and one row keeps a normal cell to paste into.
    g.SetFixedRows(0);
    g.SetFixedCols(0);
    g.SetColCount(cols);
    g.SetRowCount(rows);
}

void SetClipText(const QString &t) { Clipboard()->SetAsText(t); }

} // namespace

TEST(ClipboardCopy, RowsEndInCrLfOnlyWhenSeveralAreCopied)
{
    TClipGrid g;
    Plain(g, 2, 2);
    g.SetCells(0, 0, "a");
    g.SetCells(1, 0, "b");
    g.SetCells(0, 1, "c");
    g.SetCells(1, 1, "d");
    g.CopyToClipBoard();
    // With several rows the last one ends in CR LF as well; the single row copied below has no
    // line end at all.
    EXPECT_EQ(Clipboard()->AsText(), QString("a\tb\r\nc\td\r\n"));
    g.SetSelection(GridRect(0, 0, 1, 0));
    g.CopySelectionToClipboard();
    EXPECT_EQ(Clipboard()->AsText(), QString("a\tb"));
    EXPECT_EQ(g.ClipTopLeft(), TPoint(0, 0));
}

TEST(ClipboardCopy, MultiLineCellsTravelQuotedAndPasteBackWhole)
{
    TClipGrid g;
    Plain(g, 2, 1);
    g.SetCells(0, 0, "say \"hi\"\r\nsecond");
    g.SetCells(1, 0, "tab\there");
    g.CopyToClipBoard();
    // A cell with a tab or line break is put in quotes and its own quotes are doubled. Its CR LF
    // travels as a bare LF and comes back as CR LF on pasting.
    EXPECT_EQ(Clipboard()->AsText(), QString("\"say \"\"hi\"\"\nsecond\"\t\"tab\there\""));
    TClipGrid h;
    Plain(h, 1, 1);
    int cols = 0, rows = 0;
    EXPECT_EQ(h.PasteAt(0, 0, cols, rows), 2);
    EXPECT_EQ(h.Cells(0, 0), QString("say \"hi\"\r\nsecond"));
    EXPECT_EQ(h.Cells(1, 0), QString("tab\there"));
    // The quoted line break belongs to the cell, so the grid grows by a column but not by a row.
    EXPECT_EQ(h.RowCount(), 1);
}

TEST(ClipboardPaste, TextGrowsTheGridAndFillsFromTheCell)
{
    struct Case
    {
        const char *text;
    } cases[] = {{"a\tb\r\nc\td"}, {"a\tb\nc\td\n"}, {"a\tb\rc\td\r\n"}};
    // CR LF, LF and CR all end a row, and a final line end adds no empty row, so each text is a
    // block of 2 by 2.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        TClipGrid g;
        g.SetOptions(g.Options() + goEditing);
        g.SetColCount(2);
        g.SetRowCount(2);
        SetClipText(k.text);
        int cols = 0, rows = 0;
        // The result counts pasted cells. Starting at (1, 1) the block needs column 2 and row 2,
        // so the 2 by 2 grid grows to 3 by 3.
        EXPECT_EQ(g.PasteAt(1, 1, cols, rows), 4);
        EXPECT_EQ(g.ColCount(), 3);
        EXPECT_EQ(g.RowCount(), 3);
        EXPECT_EQ(QStringList({g.Cells(1, 1), g.Cells(2, 1), g.Cells(1, 2), g.Cells(2, 2)}),
                  QStringList({"a", "b", "c", "d"}));
        EXPECT_EQ(cols, 2);
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(g.PastedFrom, TPoint(-1, -1));
        // The target area includes its right and bottom cells.
        EXPECT_EQ(g.PastedTo, TRect(1, 1, 2, 2));
    }
}

TEST(ClipboardPaste, CountsCellsAndRefusesGridsThatCannotBeEdited)
{
    TPoint size;
    TProStringGrid::CountClipboardCells("a\tb\r\nc", size);
    // X is the field count of the widest row, but Y is the index of the last row, one less than
    // the number of rows. Trailing line ends are not counted.
    EXPECT_EQ(size, TPoint(2, 1));
    TProStringGrid::CountClipboardCells("a\tb\tc\nd\n\n", size);
    EXPECT_EQ(size, TPoint(3, 1));

    TClipGrid g;
    Plain(g, 2, 2);
    g.SetOptions(g.Options() - goEditing);
    int lines = 0, fields = 0;
    EXPECT_EQ(g.PasteTextAt(0, 0, lines, fields, "x"), 0);
    EXPECT_EQ(g.Cells(0, 0), QString());
    // This option lets a paste through although goEditing is off.
    g.Navigation()->SetAllowClipboardAlways(true);
    EXPECT_EQ(g.PasteTextAt(0, 0, lines, fields, "x"), 1);
    EXPECT_EQ(g.Cells(0, 0), QString("x"));
    // Without growth the block is cut at the grid's edge.
    g.Navigation()->SetAllowClipboardRowGrow(false);
    g.Navigation()->SetAllowClipboardColGrow(false);
    // All four fields are counted although only "1" has a cell to go to; the rest falls outside
    // the grid.
    EXPECT_EQ(g.PasteTextAt(1, 1, lines, fields, "1\t2\n3\t4"), 4);
    EXPECT_EQ(g.ColCount(), 2);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Cells(1, 1), QString("1"));
}

TEST(ClipboardPaste, BeforeEventChangesOrRefusesCellsAndInsertModeAddsRows)
{
    TClipGrid g;
    Plain(g, 2, 2);
    g.SetCells(0, 0, "old");
    // The value and the permission are references: column 1 is refused, and the other texts are
    // changed before they are stored.
    g.OnClipboardBeforePasteCell = [](TObject *, int c, int r, QString &v, bool &allow) {
        if (c == 1)
            allow = false;
        v = v.toUpper();
    };
    std::vector<QString> after;
    g.OnClipboardAfterPasteCell = [&](TObject *, int, int, const QString &v) { after.push_back(v); };
    g.Navigation()->SetClipboardPasteAction(paInsert);
    int lines = 0, fields = 0;
    g.PasteTextAt(0, 0, lines, fields, "x\ty\r\nz\tw\r\n");
    // Two rows are inserted at row 0, which pushes "old" down to row 2 and makes four rows.
    EXPECT_EQ(ReadColumn(g, 0), QStringList({"X", "Z", "old", ""}));
    EXPECT_EQ(ReadColumn(g, 1), QStringList({"", "", "", ""}));
    // The after event fires only for cells that were written, so the refused "Y" and "W" are
    // missing.
    EXPECT_EQ(after, (std::vector<QString>{"X", "Z"}));
}

TEST(ClipboardSmartPaste, RepeatsAndSeries)
{
    // The dates go through DateToStr so that the texts match the date format in use.
    const QString nov = DateToStr(EncodeDate(2025, 11, 15)), dec = DateToStr(EncodeDate(2025, 12, 15));
    // A single value fills the selection and two numbers continue by their difference: 1 and 3
    // give 5, 7, 9. Fractions are written with two decimals, dates a month apart go on by months
    // across the year end, and other texts repeat in turn.
    struct Case
    {
        TGridRect sel;
        QString text;
        QStringList want;
    } cases[] = {
        {GridRect(0, 0, 4, 0), "7", {"7", "7", "7", "7", "7"}},
        {GridRect(0, 0, 0, 4), "1\r\n3", {"1", "3", "5", "7", "9"}},
        {GridRect(0, 0, 0, 4), "1.5\r\n2", {"1.50", "2.00", "2.50", "3.00", "3.50"}},
        {GridRect(0, 0, 0, 3), "x\ny", {"x", "y", "x", "y"}},
        {GridRect(0, 0, 0, 4), nov + "\r\n" + dec,
         {nov, dec, DateToStr(EncodeDate(2026, 1, 15)), DateToStr(EncodeDate(2026, 2, 15)),
          DateToStr(EncodeDate(2026, 3, 15))}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text.toStdString());
        TClipGrid g;
        Plain(g, 5, 5);
        g.Navigation()->SetAllowSmartClipboard(true);
        g.SetSelection(k.sel);
        SetClipText(k.text);
        g.PasteSelectionFromClipboard();
        QStringList got;
        // A selection one column wide is read downwards, any other along the first row.
        for (int i = 0; i < k.want.size(); ++i)
            got << (k.sel.Left == k.sel.Right ? g.Cells(0, i) : g.Cells(i, 0));
        EXPECT_EQ(got, k.want);
    }
}

TEST(ClipboardSmartPaste, WithoutTheOptionOnlyTheTextIsPasted)
{
    TClipGrid g;
    Plain(g, 1, 5);
    g.SetSelection(GridRect(0, 0, 0, 4));
    SetClipText("1\r\n3");
    // The selection has five rows, but without the option the two values are neither repeated nor
    // continued.
    g.PasteSelectionFromClipboard();
    EXPECT_EQ(ReadColumn(g, 0), QStringList({"1", "3", "", "", ""}));
}

TEST(ClipboardGridFormat, TheBlockNamesItsGridAndCarriesMergesColoursAndBoxes)
{
    TClipGrid src;
    Plain(src, 4, 4);
    // The option has to be on before copying, or the check for the grid format below would have
    // nothing to find.
    src.Navigation()->SetAllowFmtClipboard(true);
    src.SetCells(1, 1, "m");
    src.MergeCells(1, 1, 2, 1);
    src.SetColors(1, 2, 0x00FF00);
    src.AddCheckBox(2, 2, true, false);
    src.SetSelection(GridRect(1, 1, 2, 2));
    src.CopySelectionToClipboard();
    EXPECT_TRUE(Clipboard()->HasFormat(CF_GRIDCELLS));

    TClipGrid dst;
    Plain(dst, 2, 2);
    dst.Navigation()->SetAllowFmtClipboard(true);
    dst.SetCells(0, 0, "stays");
    int cols = 0, rows = 0;
    // The block moves from (1, 1) to (1, 0), so the colour of (1, 2) lands on (1, 1) and the box
    // of (2, 2) on (2, 1). Column 2 has to be added for it.
    EXPECT_EQ(dst.PasteAt(1, 0, cols, rows), 4);
    EXPECT_EQ(dst.PastedFrom, TPoint(-1, -1));
    EXPECT_EQ(dst.Cells(0, 0), QString("stays"));
    EXPECT_EQ(dst.Cells(1, 0), QString("m"));
    // The span counts the cells beyond the base cell: a merge two columns wide and one row high
    // gives (1, 0).
    EXPECT_EQ(dst.CellSpan(1, 0), TPoint(1, 0));
    EXPECT_EQ(dst.GetColors(1, 1), TColor(0x00FF00));
    EXPECT_TRUE(dst.IsChecked(2, 1));

    // Back in the grid it was copied from, the block is recognised and reports its real source
    // cell instead of (-1, -1).
    src.PasteAt(0, 0, cols, rows);
    EXPECT_EQ(src.PastedFrom, TPoint(1, 1));
}

TEST(ClipboardGridFormat, AWholeGridCopyPastedElsewhereLeavesTheRestOfTheGrid)
{
    TClipGrid src;
    Plain(src, 2, 1);
    src.Navigation()->SetAllowFmtClipboard(true);
    src.SetCells(0, 0, "p");
    src.SetCells(1, 0, "q");
    src.CopyToClipBoard();
    TClipGrid dst;
    Plain(dst, 3, 3);
    dst.Navigation()->SetAllowFmtClipboard(true);
    dst.SetCells(0, 0, "keep");
    int cols = 0, rows = 0;
    // The paste starts at (1, 2) even though the whole grid was copied, so cell (0, 0) must
    // survive.
    dst.PasteAt(1, 2, cols, rows);
    EXPECT_EQ(dst.Cells(0, 0), QString("keep"));
    EXPECT_EQ(dst.Cells(1, 2), QString("p"));
    EXPECT_EQ(dst.Cells(2, 2), QString("q"));
}

TEST(ClipboardGridFormat, UnreadableBlocksLeaveTheGridAlone)
{
    TClipGrid src;
    Plain(src, 3, 3);
    src.Navigation()->SetAllowFmtClipboard(true);
    for (int c = 0; c < 3; ++c)
        src.SetCells(c, 0, QString("v%1").arg(c));
    src.CopyToClipBoard();
    const QByteArray good = Clipboard()->GetAsHandle(CF_GRIDCELLS);
    // The damaged blocks are foreign bytes, a block cut in half, an empty one, and a good start
    // followed by bytes of 0xFF, which lets reading begin before it fails.
    const QByteArray blocks[] = {QByteArray("not a grid"), good.left(good.size() / 2), QByteArray(),
                                 good.left(40) + QByteArray(200, '\xFF')};
    for (const QByteArray &b : blocks) {
        TClipGrid g;
        Plain(g, 2, 2);
        g.Navigation()->SetAllowFmtClipboard(true);
        g.SetCells(0, 0, "mine");
        Clipboard()->SetAsHandle(CF_GRIDCELLS, b);
        int cols = 0, rows = 0;
        // Nothing may be pasted, and the grid must not have grown or lost text before the block
        // proved unreadable.
        EXPECT_EQ(g.PasteAt(0, 0, cols, rows), 0);
        EXPECT_EQ(g.Cells(0, 0), QString("mine"));
        EXPECT_EQ(g.ColCount(), 2);
        EXPECT_EQ(g.RowCount(), 2);
    }
}

TEST(ClipboardCut, CutSelectionEmptiesEditableCellsAndUndoesInOneStep)
{
    TClipGrid g;
    Plain(g, 3, 2);
    TProGridUndoRedo undo;
    g.SetUndoRedo(&undo);
    // Cells set from code are not recorded, so the history holds only the cut and one Undo brings
    // it back to level 0.
    for (int c = 0; c < 3; ++c)
        g.SetCells(c, 0, QString("c%1").arg(c));
    g.SetSelection(GridRect(0, 0, 1, 0));
    g.CutSelectionToClipboard();
    EXPECT_EQ(Clipboard()->AsText(), QString("c0\tc1"));
    EXPECT_EQ(g.Cells(0, 0), QString());
    EXPECT_EQ(g.Cells(1, 0), QString());
    EXPECT_EQ(g.Cells(2, 0), QString("c2"));
    EXPECT_EQ(g.ClipLastOp(), coCut);
    undo.Undo();
    EXPECT_EQ(g.Cells(0, 0), QString("c0"));
    EXPECT_EQ(g.Cells(1, 0), QString("c1"));
    EXPECT_EQ(undo.Level(), 0);
}

TEST(ClipboardPaste, ATextPasteUndoesAndRedoesAsOneStep)
{
    TClipGrid g;
    Plain(g, 2, 2);
    TProGridUndoRedo undo;
    g.SetUndoRedo(&undo);
    g.SetCells(0, 0, "a0");
    int lines = 0, fields = 0;
    g.PasteTextAt(0, 0, lines, fields, "x\ty\r\nz");
    undo.Undo();
    EXPECT_EQ(QStringList({g.Cells(0, 0), g.Cells(1, 0), g.Cells(0, 1)}), QStringList({"a0", "", ""}));
    undo.Redo();
    EXPECT_EQ(QStringList({g.Cells(0, 0), g.Cells(1, 0), g.Cells(0, 1)}), QStringList({"x", "y", "z"}));
    // The level counts the entries done so far, sequence markers included, so after a full redo it
    // equals the number of items.
    EXPECT_EQ(undo.Level(), undo.Items()->Count());
}

namespace {
// Key presses need a grid that is shown and has the focus, which the base fixture provides.
class ClipboardKeysTest : public ShownGridTest<TTestGrid>
{
};
} // namespace

// Ctrl+V on a grid nobody has clicked yet pastes the block at the current cell, whole.
TEST_F(ClipboardKeysTest, CtrlVBeforeAnyClickFillsTheBlockFromTheCurrentCell)
{
    MakeGrid(400, 200, 4, 4);
    grid->SetOptions(grid->Options() + goEditing);
    grid->Navigation()->SetAllowClipboardShortCuts(true);
    ShowAndFocus();
    // The first normal cell must be current without a click. These checks are fatal because the
    // expected positions below build on it.
    ASSERT_EQ(grid->Col(), 1);
    ASSERT_EQ(grid->Row(), 1);
    const TGridRect sel = grid->Selection();
    EXPECT_EQ(sel.Left, 1);
    EXPECT_EQ(sel.Top, 1);
    SetClipText("a\tb\r\nc\td");
    sendKey(keys(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->Cells(1, 1), QString("a"));
    EXPECT_EQ(grid->Cells(2, 1), QString("b"));
    EXPECT_EQ(grid->Cells(1, 2), QString("c"));
    EXPECT_EQ(grid->Cells(2, 2), QString("d"));
    EXPECT_EQ(grid->Cells(3, 3), QString());
    // From (1, 1) the block ends at (2, 2), inside the 4 by 4 grid, so nothing may be added.
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->ColCount(), 4);
}
