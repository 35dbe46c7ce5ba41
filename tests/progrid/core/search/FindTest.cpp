// Finding cells: scan order, the match flags, the restrictions, replacing and the prefix search.
#include "tests/progrid/core/grid/GridFixture.h"
#include <gtest/gtest.h>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Records the rows the search reports while it walks the cells.
class TFindGrid : public TTestGrid
{
public:
    using TTestGrid::TTestGrid;
    std::vector<std::pair<TGridExportState, int>> Notes;
    int Visited() const
    {
        int n = 0;
        for (const auto &[s, r] : Notes)
            n += s == esExportNewRow;
        return n;
    }

protected:
    void ExportNotification(TGridExportState AState, int ARow) override { Notes.emplace_back(AState, ARow); }
};

// One fixed row and column around Cols x Rows normal cells.
void Area(TProStringGrid &g, int Cols, int Rows)
{
    g.SetColCount(Cols + 1);
    g.SetRowCount(Rows + 1);
    g.SetFixedCols(1);
    g.SetFixedRows(1);
}

} // namespace

TEST(Find, ScansColumnByColumnUnlessAskedForRows)
{
    TFindGrid g;
    Area(g, 3, 3);
    g.SetCells(1, 1, "b");
    g.SetCells(2, 1, "b");

    EXPECT_EQ(g.FindFirst("b", {}), TPoint(1, 1));
    EXPECT_TRUE(g.FindBusy());
    g.Notes.clear();
    EXPECT_EQ(g.FindNext(), TPoint(2, 1));
    // Rows 2 and 3 of column 1 come first.
    EXPECT_EQ(g.Visited(), 3);
    EXPECT_EQ(g.Notes.front(), std::make_pair(esExportStart, -1));
    EXPECT_EQ(g.Notes.back(), std::make_pair(esExportFail, -1));

    g.FindFirst("b", {fnDirectionLeftRight});
    g.Notes.clear();
    EXPECT_EQ(g.FindNext(), TPoint(2, 1));
    EXPECT_EQ(g.Visited(), 1);

    // No wrap-around: from the last hit nothing more is found.
    g.Notes.clear();
    EXPECT_EQ(g.FindNext(), TPoint(-1, -1));
    EXPECT_FALSE(g.FindBusy());
    EXPECT_EQ(g.Notes.back(), std::make_pair(esExportDone, -1));
    EXPECT_EQ(g.SearchCell(), TPoint(-1, -1));
}

TEST(Find, BackwardsStartsAtTheBottomRight)
{
    TFindGrid g;
    Area(g, 3, 3);
    g.SetCells(1, 1, "b");
    g.SetCells(3, 3, "b");
    EXPECT_EQ(g.Find(TPoint(-1, -1), "b", {fnBackward}), TPoint(3, 3));
    EXPECT_EQ(g.Visited(), 1);
    EXPECT_EQ(g.Find(TPoint(3, 3), "b", {fnBackward}), TPoint(1, 1));
    EXPECT_EQ(g.Find(TPoint(1, 1), "b", {fnBackward}), TPoint(-1, -1));
}

TEST(Find, MatchFlagsDecideWhatACellTextMatches)
{
    struct TCase
    {
        const char *Cell, *Search;
        TFindParams Params;
        bool Found;
    };
    const TCase cases[] = {
        {"abcd", "abc", {}, true},
        {"abcd", "abc", {fnMatchFull}, false},
        {"abc", "ABC", {fnMatchFull}, true},
        {"abcd", "abc", {fnMatchStart}, true},
        {"xabc", "abc", {fnMatchStart}, false},
        {"xabc", "abc", {}, true},
        {"ABC", "abc", {fnMatchCase}, false},
        {"abc", "abc", {fnMatchCase}, true},
        // A word half inside a bold tag.
        {"<b>ca</b>t", "cat", {fnIgnoreHTMLTags}, true},
        {"<b>ca</b>t", "cat", {}, false},
        {"12", ">10", {fnMatchRegular}, true},
        {"9", ">10", {fnMatchRegular}, false},
        {"Apple", "a*", {fnMatchRegular}, true},
        {"Apple", "a*", {fnMatchRegular, fnMatchCase}, false},
        // Without MatchCase both sides are compared upper-cased, whatever the characters.
        {"a_[z]~", "_[Z]~", {}, true},
        {"a@b", "A`B", {}, false},
        {"xyz", "xyzw", {}, false},
        {"", "", {fnMatchFull}, true},
        {"ab", "", {fnMatchStart}, true},
        {"stra\u00dfe", "STRASSE", {fnMatchFull}, true},
        {"\u00e9mile", "\u00c9MILE", {fnMatchStart}, true},
        {"na\u00efve", "\u00cfV", {}, true},
        {"\u00b5m", "\u039cM", {fnMatchFull}, true},
        {"\u00b5m", "\u00b5M", {fnMatchFull}, true},
        {"\u00e9t\u00e9", "ETE", {}, false},
    };
    for (const TCase &t : cases) {
        TTestGrid g;
        Area(g, 1, 1);
        g.SetCells(1, 1, QString::fromUtf8(t.Cell));
        const TPoint hit = g.Find(TPoint(-1, -1), QString::fromUtf8(t.Search), t.Params);
        EXPECT_EQ(hit.X >= 0, t.Found) << t.Cell << " / " << t.Search;
        // The wide search reads the text as it stands, tags included.
        if (!t.Params.Contains(fnIgnoreHTMLTags) && *t.Search)
            EXPECT_EQ(g.FindWide(TPoint(-1, -1), QString::fromUtf8(t.Search), t.Params).X >= 0, t.Found) << "wide " << t.Cell;
    }
}

TEST(Find, TwoDoubleQuotesFindTheFirstEmptyCell)
{
    TTestGrid g;
    Area(g, 2, 2);
    g.SetCells(1, 1, "x");
    g.SetCells(2, 1, "y");
    g.SetCells(2, 2, "z");
    EXPECT_EQ(g.Find(TPoint(-1, -1), "\"\"", {}), TPoint(1, 2));
    EXPECT_EQ(g.Find(TPoint(-1, -1), "\"\"", {fnDirectionLeftRight}), TPoint(1, 2));
}

TEST(Find, AreaAndLineRestrictions)
{
    TTestGrid g;
    Area(g, 3, 3);
    g.SetCells(0, 2, "k"); // fixed column
    g.SetCells(3, 1, "k");
    g.SetCells(2, 3, "k");
    EXPECT_EQ(g.Find(TPoint(-1, -1), "k", {fnDirectionLeftRight}), TPoint(3, 1));
    EXPECT_EQ(g.Find(TPoint(-1, -1), "k", {fnIncludeFixed}), TPoint(0, 2));

    g.FocusCell(2, 2);
    EXPECT_EQ(g.Find(TPoint(-1, -1), "k", {fnFindInCurrentCol}), TPoint(2, 3));
    EXPECT_EQ(g.Find(TPoint(-1, -1), "k", {fnFindInCurrentRow}), TPoint(-1, -1));
    // A step past the only row's end does not start the row over.
    g.FocusCell(1, 1);
    EXPECT_EQ(g.Find(TPoint(3, 1), "k", {fnFindInCurrentRow, fnDirectionLeftRight}), TPoint(-1, -1));

    g.SetFindRow(3);
    EXPECT_EQ(g.Find(TPoint(-1, -1), "k", {fnFindInPresetRow}), TPoint(2, 3));
    g.SetFindCol(3);
    EXPECT_EQ(g.Find(TPoint(-1, -1), "k", {fnFindInPresetCol}), TPoint(3, 1));

    g.SelectCells(2, 2, 3, 3);
    EXPECT_EQ(g.Find(TPoint(-1, -1), "k", {fnSelectedCells}), TPoint(2, 3));

    g.IgnoreColumns()->Add(3);
    EXPECT_EQ(g.Find(TPoint(-1, -1), "k", {fnDirectionLeftRight}), TPoint(2, 3));
}

TEST(Find, HiddenRowsAreSearchedOnlyWhenAsked)
{
    TTestGrid g;
    Area(g, 2, 4);
    g.SetCells(1, 3, "deep");
    g.HideRow(3);
    EXPECT_EQ(g.Find(TPoint(-1, -1), "deep", {}), TPoint(-1, -1));
    EXPECT_EQ(g.Find(TPoint(-1, -1), "deep", {fnIncludeHiddenRows}), TPoint(1, 3));
}

TEST(Find, AutoGotoMakesTheHitCurrent)
{
    TTestGrid g;
    Area(g, 3, 3);
    g.SetCells(2, 3, "q");
    g.Find(TPoint(-1, -1), "q", {});
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 1);
    g.Find(TPoint(-1, -1), "q", {fnAutoGoto});
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.Row(), 3);
}

TEST(Find, EmptyAreasFindNothing)
{
    TTestGrid g;
    g.SetColCount(2);
    g.SetRowCount(2);
    g.SetFixedCols(1);
    g.SetFixedRows(1);
    g.SetFixedFooters(1);
    // Row 1 is the footer: no normal row is left.
    EXPECT_EQ(g.Find(TPoint(-1, -1), "\"\"", {}), TPoint(-1, -1));
    EXPECT_FALSE(g.FindBusy());
    EXPECT_EQ(g.Find(TPoint(-1, -1), "\"\"", {fnIncludeFixed}), TPoint(0, 0));
}

TEST(Replace, ReplacesEveryOccurrenceInTheStoredText)
{
    TTestGrid g;
    Area(g, 2, 2);
    g.SetCells(1, 1, "Cat and cat");
    g.SetCells(2, 2, "dog");
    EXPECT_EQ(g.Replace("cat", "dog", {}), 1);
    EXPECT_EQ(g.Cells(1, 1), "dog and dog");

    g.SetCells(1, 1, "Cat and cat");
    EXPECT_EQ(g.Replace("cat", "dog", {fnMatchCase}), 1);
    EXPECT_EQ(g.Cells(1, 1), "Cat and dog");

    // A replacement that still holds the text is not replaced again.
    g.SetCells(1, 2, "a");
    EXPECT_EQ(g.Replace("a", "aa", {fnMatchCase}), 2);
    EXPECT_EQ(g.Cells(1, 2), "aa");
    EXPECT_EQ(g.Cells(1, 1), "Caat aand dog");
}

TEST(Replace, KeepsWhatTheDisplayHookAddsOutOfTheCell)
{
    TTestGrid g;
    Area(g, 1, 2);
    g.SetCells(1, 1, "5");
    g.OnGetDisplText = [](TObject *, int, int, QString &Value) { Value += " kg"; };
    EXPECT_EQ(g.Replace("5", "6", {}), 1);
    EXPECT_EQ(g.GetGridCell(1, 1), "6");
    EXPECT_EQ(g.Cells(1, 1), "6 kg");
    // " kg" is found in every cell but stands in none.
    EXPECT_EQ(g.Replace("kg", "g", {}), 0);
    EXPECT_EQ(g.GetGridCell(1, 2), "");
}

TEST(Replace, MarksChangedRowsModified)
{
    TTestGrid g;
    Area(g, 1, 3);
    g.ShowModified()->SetEnabled(true);
    g.SetCells(1, 2, "old");
    g.ClearModifiedRows();
    g.Replace("old", "new", {});
    EXPECT_TRUE(g.RowModified(2));
    EXPECT_FALSE(g.RowModified(1));
}

TEST(Search, PrefixOfTheSortedColumnInUpperCase)
{
    TTestGrid g;
    Area(g, 2, 2);
    g.SetCells(1, 1, "Apple");
    g.SetCells(1, 2, "<b>Ban</b>ana");
    g.SetCells(2, 1, "Banjo");
    EXPECT_EQ(g.Search("BAN"), 2);
    EXPECT_EQ(g.Search("ban"), -1);
    g.SortSettings()->SetShow(true);
    g.SortSettings()->SetColumn(2);
    EXPECT_EQ(g.Search("BAN"), 1);
    g.SortSettings()->SetColumn(-1);
    EXPECT_EQ(g.Search("BAN"), -1);
    g.SetRowCount(1);
    EXPECT_EQ(g.Search("A"), -1);
}

namespace {

// Every cell of (Cols + 1) x (Rows + 1) holds one of the texts, picked by a fixed sequence from
// State on, or nothing when the pick (below Spread) lies beyond them.
template <class TGrid, size_t N>
void FillPicked(TGrid &g, int Cols, int Rows, const char *const (&Texts)[N], uint32_t State, uint32_t Spread)
{
    g.SetColCount(Cols + 1);
    g.SetRowCount(Rows + 1);
    for (int r = 0; r <= Rows; ++r)
        for (int c = 0; c <= Cols; ++c) {
            State = State * 134775813u + 1u;
            const uint32_t pick = (State >> 16) % Spread;
            if (pick < N)
                g.SetCells(c, r, QString::fromUtf8(Texts[pick]));
        }
}

// A grid wider than a band of columns that a search reads at once, with texts of every kind:
// the search text in either case, 7-bit and accented texts, texts whose upper case is longer,
// tags, empty cells, merged cells, a hidden column and an ignored one.
template <class TGrid> void FillMixed(TGrid &g)
{
    const char *const texts[] = {"x",        "Cat",     "cat and CAT", "",          "\u00e9cat",   "stra\u00dfe",
                                 "STRASSE",  "<b>c</b>at", "dog",       "scat",      "ca",          "\u00b5cat",
                                 "catalogue", "\"\"",     "\u00c9CAT",  "\u0131cat", "ca\u00dft"};
    FillPicked(g, 150, 9, texts, 99, 40);
    g.MergeCells(70, 3, 3, 2);
    g.HideColumn(90);
    g.IgnoreColumns()->Add(5);
}

std::vector<TPoint> AllHits(TProStringGrid &g, const QString &Text, TFindParams P)
{
    std::vector<TPoint> hits;
    for (TPoint p = g.FindFirst(Text, P); p.X >= 0; p = g.FindNext())
        hits.push_back(p);
    return hits;
}

} // namespace

// A plain grid reads its stored texts a band of columns at a time; a derived one that hears of
// every cell visited walks cell by cell. Both find the same cells in the same order.
TEST(Find, StoredTextsGiveTheHitsOfTheCellByCellWalk)
{
    TProStringGrid plain(nullptr);
    TFindGrid walked;
    FillMixed(plain);
    FillMixed(walked);
    const char *const searches[] = {"cat", "CAT", "\u00e9", "SS", "strasse", "\"\"", "c", "cat and cat", "zzz", ""};
    const TFindParams params[] = {{},
                                  {fnDirectionLeftRight},
                                  {fnBackward},
                                  {fnBackward, fnDirectionLeftRight},
                                  {fnMatchCase},
                                  {fnMatchStart},
                                  {fnMatchFull},
                                  {fnIgnoreHTMLTags},
                                  {fnIncludeFixed},
                                  {fnIncludeHiddenColumns},
                                  {fnIncludeFixed, fnBackward, fnMatchStart}};
    for (const char *s : searches)
        for (size_t i = 0; i < std::size(params); ++i) {
            const QString text = QString::fromUtf8(s);
            EXPECT_EQ(AllHits(plain, text, params[i]), AllHits(walked, text, params[i])) << s << " / params " << i;
            EXPECT_FALSE(plain.FindBusy());
        }
    // Some of them are found at all.
    EXPECT_GT(AllHits(plain, "cat", {}).size(), 100u);
}

TEST(Replace, StoredTextsGiveTheReplacementsOfTheCellByCellWalk)
{
    const std::pair<const char *, TFindParams> cases[] = {
        {"cat", {}}, {"CAT", {fnMatchCase}}, {"ss", {fnBackward}}, {"\u00e9", {fnDirectionLeftRight}}, {"a", {fnIncludeFixed}}};
    for (const auto &[s, p] : cases) {
        TProStringGrid plain(nullptr);
        TFindGrid walked;
        FillMixed(plain);
        FillMixed(walked);
        const QString text = QString::fromUtf8(s);
        const int n = plain.Replace(text, "d\u00f6g", p);
        EXPECT_EQ(n, walked.Replace(text, "d\u00f6g", p)) << s;
        EXPECT_GT(n, 0) << s;
        EXPECT_EQ(plain.SearchCell(), walked.SearchCell()) << s;
        EXPECT_FALSE(plain.FindBusy());
        for (int r = 0; r < plain.RowCount(); ++r)
            for (int c = 0; c < plain.ColCount() + 1; ++c)
                ASSERT_EQ(plain.GetGridCell(c, r), walked.GetGridCell(c, r)) << s << " at " << c << ", " << r;
    }
}

namespace {

// Wider than the first two bands of columns a search reads at once, with a row hidden (and a
// column, when asked), ignored columns beside hits, and texts whose upper case is not their 7-bit upper case: a
// ligature, a dotless i, a long s and a sharp s upper-case to 7-bit letters, some of them longer.
template <class TGrid> void FillWide(TGrid &g, bool HideColumn)
{
    const char *const texts[] = {"\uFB01le",  "FILE",     "f\u0131le", "\u017Fite", "site",  "SITE16",
                                 "stra\u00dfe", "Cat",     "\u00e9cat", "\u00c9CAT", "",     "tile fi",
                                 "mi\u017F\u017F", "MISS", "x"};
    FillPicked(g, 600, 6, texts, 7, 100);
    g.IgnoreColumns()->Add(3);
    g.IgnoreColumns()->Add(300);
    if (HideColumn)
        g.HideColumn(200);
    g.HideRow(4);
}

} // namespace

// The stretches of rows a plain grid reads, and the cells it tests in place, give the hits and the
// replacements of the cell-by-cell walk, however the texts fold.
TEST(Find, WideAreasGiveTheHitsAndReplacementsOfTheCellByCellWalk)
{
    for (const bool hideColumn : {false, true}) {
        TProStringGrid plain(nullptr);
        TFindGrid walked;
        FillWide(plain, hideColumn);
        FillWide(walked, hideColumn);
        const char *const searches[] = {"fi", "i", "ss", "site", "\u00e9", "\"\"", "tile fi"};
        const TFindParams params[] = {{},
                                      {fnDirectionLeftRight},
                                      {fnBackward},
                                      {fnBackward, fnDirectionLeftRight},
                                      {fnMatchStart},
                                      {fnMatchFull, fnDirectionLeftRight},
                                      {fnIncludeHiddenColumns, fnBackward},
                                      {fnIncludeFixed, fnMatchStart, fnDirectionLeftRight}};
        size_t found = 0;
        for (const char *s : searches)
            for (size_t i = 0; i < std::size(params); ++i) {
                const QString text = QString::fromUtf8(s);
                const std::vector<TPoint> hits = AllHits(plain, text, params[i]);
                EXPECT_EQ(hits, AllHits(walked, text, params[i])) << s << " / params " << i << " / " << hideColumn;
                found += hits.size();
            }
        EXPECT_GT(found, 500u) << found;

        const std::pair<const char *, TFindParams> replacements[] = {
            {"fi", {}}, {"SS", {fnBackward}}, {"s", {fnDirectionLeftRight}}, {"cat", {fnMatchCase}}, {"i", {fnIncludeFixed}}};
        for (const auto &[s, p] : replacements) {
            const QString text = QString::fromUtf8(s);
            const int n = plain.Replace(text, "\u00e5", p);
            EXPECT_EQ(n, walked.Replace(text, "\u00e5", p)) << s;
            EXPECT_GT(n, 0) << s;
            EXPECT_EQ(plain.SearchCell(), walked.SearchCell()) << s;
            for (int r = 0; r < plain.RowCount() + plain.NumHiddenRows(); ++r)
                for (int c = 0; c < plain.ColCount() + plain.NumHiddenColumns(); ++c)
                    ASSERT_EQ(plain.GetGridCellsEx(c, r), walked.GetGridCellsEx(c, r)) << s << " at " << c << ", " << r;
        }
    }
}
