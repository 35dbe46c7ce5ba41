// Cell checkers, the formatted cell text and the grid settings of this group.
#include "../grid/GridFixture.h"
#include "editors/psgcheck.h"
#include "uikit/PsgHTMLE.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Corrects "teh" to "the", marks "bad", and records where the grid stood for each cell.
class TSpellCheck : public TProStringGridCheck
{
public:
    // Keeps a plain pointer to the grid, which must outlive the checks because MarkError reads the
    // current cell through it.
    explicit TSpellCheck(TProStringGrid *AGrid) : Grid(AGrid) {}
    // Giving the text back unchanged means there is nothing to correct, and the cell passes.
    QString Correct(int, int, const QString &s) override { return s == "teh" ? QString("the") : s; }
    QString MarkError(int c, int r, const QString &s) override
    {
        // The position is noted for every cell, marked or not, so the list shows the whole path of
        // the check.
        Visited.emplace_back(Grid->Col(), Grid->Row());
        return s == "bad" ? QString("<e>bad</e>") : s;
    }
    // Start and stop are only counted, to show that they come once for a whole row and not once
    // per cell.
    void StartCheck() override { ++Starts; }
    void StopCheck() override { ++Stops; }
    TProStringGrid *Grid;
    int Starts = 0, Stops = 0;
    std::vector<std::pair<int, int>> Visited;
};
} // namespace

TEST(CellCheck, WithoutCheckerOrWithTheBaseNothingChanges)
{
    TTestGrid g;
    g.SetCells(1, 1, "teh");
    EXPECT_TRUE(g.CheckCells(0, 0, 4, 9));
    TProStringGridCheck base;
    // All the switches are on, so any change would have to come from the base class methods
    // themselves.
    base.SetGotoCell(true);
    base.SetUseCorrect(true);
    base.SetUseMarkError(true);
    base.SetAutoCorrect(true);
    base.SetAutoMarkError(true);
    g.SetCellChecker(&base);
    // The current cell is moved off its starting place, because SetGotoCell makes the check travel
    // and only a distinct position shows that it comes back.
    g.SetCol(2);
    g.SetRow(3);
    EXPECT_TRUE(g.CheckGrid(true));
    EXPECT_EQ(g.Cells(1, 1), "teh");
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.Row(), 3);
}

TEST(CellCheck, CorrectionsAndMarksAreWrittenAndFailTheCheck)
{
    TTestGrid g;
    TSpellCheck check(&g);
    // Only correction is on. "bad" is a matter for MarkError, so it stays as it is in this first
    // pass.
    check.SetUseCorrect(true);
    g.SetCellChecker(&check);
    g.SetCells(1, 1, "teh");
    g.SetCells(2, 1, "bad");
    // One changed cell is enough to fail the row, even though the correction has already been
    // written.
    EXPECT_FALSE(g.CheckRow(false, 1));
    EXPECT_EQ(g.Cells(1, 1), "the");
    EXPECT_EQ(g.Cells(2, 1), "bad");
    EXPECT_EQ(check.Starts, 1);
    EXPECT_EQ(check.Stops, 1);
    EXPECT_TRUE(g.CheckRow(false, 1)) << "corrected cells pass";

    // With both operations on, each sees the original text and the marking wins.
    check.SetUseMarkError(true);
    check.SetGotoCell(true);
    g.SetCells(1, 2, "teh");
    g.SetCells(3, 2, "bad");
    // A cell outside the checked column, so that its return after the check can be seen.
    g.SetCol(4);
    g.SetRow(8);
    EXPECT_FALSE(g.CheckCol(false, 3));
    EXPECT_EQ(g.Cells(3, 2), "<e>bad</e>");
    // Every cell of the column was made current in turn, then the old cell came back.
    ASSERT_GE(check.Visited.size(), 9u);
    for (int r = 1; r <= 9; ++r)
        EXPECT_EQ(check.Visited[size_t(r - 1)], std::make_pair(3, r));
    EXPECT_EQ(g.Col(), 4);
    EXPECT_EQ(g.Row(), 8);
    // Correct turns "teh" into "the", but MarkError also gets "teh" and returns it, and its answer
    // is the one kept. The text ends as it began, so the cell passes.
    EXPECT_TRUE(g.CheckCell(1, 2)) << "MarkError gives the original back, so the correction is lost";
    EXPECT_EQ(g.Cells(1, 2), "teh");
}

TEST(CellCheck, AFreedCheckerIsForgotten)
{
    TTestGrid g;
    {
        // The inner block destroys the checker while the grid lives on, and the grid must then
        // hold null and not the old pointer.
        TSpellCheck check(&g);
        g.SetCellChecker(&check);
        EXPECT_EQ(g.CellChecker(), &check);
    }
    EXPECT_EQ(g.CellChecker(), nullptr);
    EXPECT_TRUE(g.CheckGrid(false));
}

TEST(FormattedCell, FloatFormatEventFormatsNumbersOnly)
{
    TTestGrid g;
    g.SetCells(1, 1, "2.5");
    g.SetCells(1, 2, "abc");
    g.SetCells(1, 3, "42");
    EXPECT_EQ(g.GetFormattedCell(1, 1), "2.5");
    int calls = 0;
    // The handler captures this string by reference, so each later assignment changes the format
    // without a new handler.
    QString fmt = "%.3f";
    g.OnGetFloatFormat = [&](TObject *, int, int, bool &IsFloat, QString &F) {
        ++calls;
        // On entry the event finds "%.2f" and true as defaults, so a handler may leave either one
        // alone.
        EXPECT_EQ(F, "%.2f");
        EXPECT_TRUE(IsFloat);
        F = fmt;
    };
    EXPECT_EQ(g.GetFormattedCell(1, 1), "2.500");
    EXPECT_EQ(g.GetFormattedCell(1, 2), "abc");
    EXPECT_EQ(calls, 1) << "letters never reach the event";
    fmt = "%5d";
    // An integer format works for a text that is a whole number: 42 is padded on the left to five
    // places.
    EXPECT_EQ(g.GetFormattedCell(1, 3), "   42");
    EXPECT_EQ(g.GetFormattedCell(1, 1), "2.5") << "no integer: left as it is";
    fmt = "";
    EXPECT_EQ(g.GetFormattedCell(1, 1), "2.5");
    // With IsFloat set to false the format is ignored and the stored text is shown.
    g.OnGetFloatFormat = [](TObject *, int, int, bool &IsFloat, QString &) { IsFloat = false; };
    EXPECT_EQ(g.GetFormattedCell(1, 1), "2.5");
}

TEST(GridSettings, RepaintOnlyOnChangeAndListsAndListener)
{
    TTestGrid g;
    // Repaints from building the grid must not count, so the counter starts again here.
    g.Invalidates = 0;
    // Setting a property to the value it already has must not cause a repaint.
    g.SetHighlightColor(g.HighlightColor());
    g.SetShowDesignHelper(g.ShowDesignHelper());
    EXPECT_EQ(g.Invalidates, 0);
    g.SetHighlightColor(0x00FF00);
    EXPECT_EQ(g.Invalidates, 1);
    EXPECT_EQ(HTMLHighlightColor(), TColor(0x00FF00));
    // HTMLHighlightColor() takes no grid, so the colour is shared. It is put back to keep the
    // green out of later tests.
    g.SetHighlightColor(clHighlight);

    g.IgnoreColumns()->Add(3);
    EXPECT_TRUE(g.IsIgnoredColumn(3));
    EXPECT_FALSE(g.IsIgnoredColumn(2));
    TStringList items;
    items.Add("x");
    g.SetLookupItems(&items);
    // Null is ignored: the list given before still has its one entry.
    g.SetLookupItems(nullptr);
    EXPECT_EQ(g.LookupItems()->Count(), 1);

    struct TListener : ITProStringGridSelect
    {
    } a, b;
    g.RegisterSelListener(&a);
    g.RegisterSelListener(&b);
    // There is room for one listener, and the later registration replaces the earlier one.
    EXPECT_EQ(g.SelListener(), &b);
    g.UnRegisterSelListener(&a);
    EXPECT_EQ(g.SelListener(), nullptr);

    g.SetWordWrap(false);
    EXPECT_FALSE(g.WordWrap());
    g.WriteEditorValue(2, 2, "typed");
    EXPECT_EQ(g.Cells(2, 2), "typed");
    int width = 10;
    g.OnUpdateColumnSize = [](TObject *, int c, int &w) { w += c; };
    // Both methods end in the same event and pass the width on: 10 + 5 = 15, then 15 + 2 = 17.
    g.UpdateColumnSize(5, width);
    g.UpdateAutoColumnSize(2, width);
    EXPECT_EQ(width, 17);
}

TEST(FormattedCell, SavedTextsTakeTheFormatWithVirtualCells)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("f.csv");
    TTestGrid g;
    g.SetColCount(2);
    g.SetRowCount(2);
    g.SetCells(0, 0, "n");
    g.SetCells(1, 0, "v");
    g.SetCells(0, 1, "a");
    g.SetCells(1, 1, "2.5");
    g.OnGetFloatFormat = [](TObject *, int, int, bool &, QString &F) { F = "%.3f"; };
    g.SaveToCSV(file, false);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("2.500"));
    f.close();
    // With virtual cells off the file gets the stored text, although the format event is still
    // attached.
    g.SetSaveVirtCells(false);
    g.SaveToCSV(file, false);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    EXPECT_TRUE(raw.contains("2.5"));
    // "2.500" contains "2.5" too, so only this second check proves that the format was left out.
    EXPECT_FALSE(raw.contains("2.50"));
}

namespace {
class TFixedGrid : public TTestGrid
{
public:
    using TProStringGrid::IsFixed;
};
} // namespace

TEST(CellTests, FixedEditableAndPassword)
{
    TFixedGrid g;
    int asked = 0;
    // The event passes the row before the column, while IsFixed takes the column first. Using cell
    // (3, 3) makes the order irrelevant for the answer.
    g.OnIsFixedCell = [&](TObject *, int ARow, int ACol, bool &IsFixed) {
        ++asked;
        IsFixed = ACol == 3 && ARow == 3;
    };
    g.SetFixedFooters(1);
    g.SetFixedRightCols(1);
    EXPECT_TRUE(g.IsFixed(2, g.RowCount() - 1));
    EXPECT_TRUE(g.IsFixed(g.ColCount() - 1, 3));
    EXPECT_EQ(asked, 0) << "footer rows and right fixed columns are fixed without asking";
    EXPECT_FALSE(g.IsFixed(2, 3));
    EXPECT_TRUE(g.IsFixed(3, 3));

    EXPECT_FALSE(g.IsEditable(2, 2)) << "editing is off";
    // Options are read as a copy, so the change takes effect only through SetOptions.
    TGridOptions o = g.Options();
    o.Include(goEditing);
    g.SetOptions(o);
    EXPECT_TRUE(g.IsEditable(2, 2));
    EXPECT_FALSE(g.IsEditable(0, 2));
    // A cell fixed by the event alone can't be edited either, just like column 0 above.
    EXPECT_FALSE(g.IsEditable(3, 3));
    g.GetCellProperties(2, 2)->SetReadOnly(true);
    EXPECT_FALSE(g.IsEditable(2, 2));

    TFixedGrid r;
    // This second grid never gets goEditing: range select with edit is enough to make its cells
    // editable.
    r.MouseActions()->SetRangeSelectAndEdit(true);
    EXPECT_TRUE(r.IsEditable(2, 2));

    EXPECT_FALSE(g.IsPassword(2, 2));
    // The answer depends on the column only, so every row of column 2 is a password cell.
    g.OnIsPasswordCell = [](TObject *, int, int ACol, bool &p) { p = ACol == 2; };
    EXPECT_TRUE(g.IsPassword(2, 5));
    EXPECT_FALSE(g.IsPassword(1, 5));
}
