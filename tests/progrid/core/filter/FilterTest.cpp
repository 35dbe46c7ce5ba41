// Filtering rows: conditions per item, filter levels, narrowing while typing, the column filter
// drop-down and its check list, and the footer row under a filter.
#include "../grid/GridFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Makes the inner steps of filtering public, so that the tests can ask about one row or choose a
// drop-down entry without opening a control.
class TFilterGrid : public TTestGrid
{
public:
    using TProStringGrid::CreateCellGraphic;
    using TProStringGrid::FFilterCol;
    using TProStringGrid::FilterCheckList;
    using TProStringGrid::FilterCheckListApply;
    using TProStringGrid::FilterDropDownSelect;
    using TProStringGrid::FilterDropList;
    using TProStringGrid::GetColumnFilter;
    using TProStringGrid::RowMatchesFilter;
};

// One fixed row, then the texts in column 1.
void Rows(TProStringGrid &g, const QStringList &col1)
{
    // Text i goes to row i + 1, below the fixed row. Columns 0 and 2 stay empty for tests that
    // need a second text in a row.
    g.SetColCount(3);
    g.SetRowCount(col1.size() + 1);
    for (int i = 0; i < col1.size(); ++i)
        g.SetCells(1, i + 1, col1[i]);
}

QStringList Shown(TProStringGrid &g, int col = 1)
{
    QStringList out;
    // Cells and RowCount work on the rows that are shown, so a hidden row is missing from this
    // list without any further check.
    for (int r = g.FixedRows(); r < g.RowCount(); ++r)
        out << g.Cells(col, r);
    return out;
}

// Adds to the list of conditions. The tests then apply the list with ApplyFilter or
// SetFilterActive, or ask RowMatchesFilter about a single row.
TFilterData *AddItem(TProStringGrid &g, int col, const QString &cond, TFilterOperation op)
{
    TFilterData *item = g.Filter()->Add();
    item->SetColumn(int16_t(col));
    item->SetCondition(cond);
    item->SetOperation(op);
    return item;
}

} // namespace

TEST(Filter, ItemsJoinAndMatchTheTextTheyName)
{
    TFilterGrid g;
    // A condition of 300 unclosed brackets must come back as no match for any row. The array has
    // to outlive the cases, since they hold a bare pointer to its characters.
    const QByteArray deep(300, '(');
    Rows(g, {"$12", "7", "<b>Bold</b>", "apple", ""});
    g.SetCells(2, 4, "Pear");
    // In the first case the prefix is taken off "$12", and 12 is above 10. "7" fails because two
    // numbers compare by value, though as text it would sort after "10". "<b>Bold</b>" and "apple"
    // are compared as text and match, since < and a both come after 1.
    struct
    {
        TFilterCells Data;
        int Col;
        const char *Condition, *Prefix;
        bool CaseSensitive;
        std::vector<bool> Expected;  // rows 1 .. 5
    } cases[] = {
        // "$12" is 12; texts compare by character code with "10".
        {fcNormal, 1, ">10", "$", true, {true, false, true, true, false}},
        {fcStripHTML, 1, "Bold", "", true, {false, false, true, false, false}},
        {fcNormal, 1, "APPLE", "", false, {false, false, false, true, false}},
        {fcNormal, 1, "APPLE", "", true, {false, false, false, false, false}},
        {fcRow, -1, "pear", "", true, {false, false, false, true, false}},  // anywhere in the row, any case
        {fcNormal, 1, "", "", true, {true, true, true, true, true}},        // no condition
        {fcNormal, 1, deep.constData(), "", true, {false, false, false, false, false}},
    };
    for (const auto &c : cases) {
        g.Filter()->Clear();
        TFilterData *item = AddItem(g, c.Col, c.Condition, foNONE);
        item->SetData(c.Data);
        item->SetPrefix(c.Prefix);
        item->SetCaseSensitive(c.CaseSensitive);
        for (int r = 1; r <= 5; ++r)
            EXPECT_EQ(g.RowMatchesFilter(r), c.Expected[size_t(r - 1)]) << c.Condition << " row " << r;
    }
    // The display text by default, the stored one with fcNormal; a suffix only at the end.
    g.OnGetDisplText = [](TObject *, int c, int, QString &v) {
        if (c == 1 && v == "7")
            v = "7 kg";
    };
    g.Filter()->Clear();
    TFilterData *item = AddItem(g, 1, "7", foNONE);
    // Row 2 now displays "7 kg", which is not equal to "7". It matches once the suffix is taken
    // off, and again without a suffix when fcNormal reads the stored "7".
    EXPECT_FALSE(g.RowMatchesFilter(2));
    item->SetSuffix(" kg");
    EXPECT_TRUE(g.RowMatchesFilter(2));
    item->SetData(fcNormal);
    item->SetSuffix("");
    EXPECT_TRUE(g.RowMatchesFilter(2));
}

TEST(Filter, OperationsShortCutsAndTheCustomEvent)
{
    TFilterGrid g;
    Rows(g, {"a", "b", "c"});
    AddItem(g, 1, "a", foNONE);
    AddItem(g, 1, "b", foOR);
    EXPECT_TRUE(g.RowMatchesFilter(1));
    EXPECT_TRUE(g.RowMatchesFilter(2));
    EXPECT_FALSE(g.RowMatchesFilter(3));
    // Items are joined from first to last. For row 2 that is false, OR true, AND true, which gives
    // true. The XOR item added next also matches that row and turns the result to false, while row
    // 1 does not match it and stays true.
    AddItem(g, 1, "*", foAND);
    EXPECT_TRUE(g.RowMatchesFilter(2));
    AddItem(g, 1, "b", foXOR);
    EXPECT_TRUE(g.RowMatchesFilter(1));
    EXPECT_FALSE(g.RowMatchesFilter(2));

    // A failing short item rejects the row whatever follows.
    g.Filter()->Clear();
    // Row 2 fails the first item, and with foSHORT that decides it: the "*" joined with OR would
    // accept any text but no longer counts.
    AddItem(g, 1, "a", foSHORT);
    AddItem(g, 1, "*", foOR);
    EXPECT_TRUE(g.RowMatchesFilter(1));
    EXPECT_FALSE(g.RowMatchesFilter(2));

    std::vector<int> asked;
    // The handler receives the result of the items in accept and may overrule it. Row 3 is
    // rejected by the short item and still accepted here. Every question about a row calls the
    // handler once.
    g.OnCustomFilter = [&](TObject *, int r, bool &accept) {
        asked.push_back(r);
        accept = accept || r == 3;
    };
    EXPECT_TRUE(g.RowMatchesFilter(3));
    EXPECT_FALSE(g.RowMatchesFilter(2));
    EXPECT_EQ(asked, (std::vector<int>{3, 2}));
}

TEST(Filter, ActiveFilterHidesAndRestoresRows)
{
    TFilterGrid g;
    Rows(g, {"1", "20", "3", "40"});
    g.Filter()->Add()->SetColumn(1);
    g.Filter()->Items(0)->SetCondition(">10");
    std::vector<int> progress;
    g.OnFilterProgress = [&](TObject *, int16_t p) { progress.push_back(p); };
    // The selected row is the last one. The filter cuts the row count from 5 to 3, so the old row
    // number no longer exists when the rows are hidden.
    g.SetRow(4);
    g.SetFilterActive(true);
    EXPECT_EQ(Shown(g), QStringList({"20", "40"}));
    EXPECT_EQ(g.FilterLevel(), 1);
    // One report for each of the four rows tested, followed by a closing 100.
    EXPECT_EQ(progress, (std::vector<int>{25, 50, 75, 100, 100}));
    g.SetFilterActive(false);
    EXPECT_EQ(Shown(g), QStringList({"1", "20", "3", "40"}));
    EXPECT_EQ(g.FilterLevel(), 0);
    EXPECT_EQ(g.Filter()->Count(), 1) << "the conditions stay";
    // FilterRow hides one row on its own.
    g.FilterRow(1);
    EXPECT_EQ(Shown(g), QStringList({"20", "3", "40"}));
    // IsHiddenRow takes the real row number. Among the shown rows, row 1 is now the one with "20".
    EXPECT_TRUE(g.IsHiddenRow(1));
}

TEST(Filter, NodeRowsStayWithFilterNormalCellsOnly)
{
    TFilterGrid g;
    Rows(g, {"group", "a", "b"});
    // The node sits in column 0, while the condition looks at column 1. "group" does not match
    // "a", so the row stays only because node rows are exempt by default.
    g.CreateCellGraphic(0, 1)->SetCellType(ctNode);
    AddItem(g, 1, "a", foNONE);
    g.ApplyFilter();
    EXPECT_EQ(Shown(g), QStringList({"group", "a"}));
    // The level has to be taken off before the second try, as a new filter would work on the rows
    // left by the first. The condition itself stays in the list and is used again.
    g.RemoveLastFilter();
    g.SetFilterNormalCellsOnly(false);
    g.ApplyFilter();
    EXPECT_EQ(Shown(g), QStringList({"a"}));
}

TEST(Filter, RemoveLastFilterCountsTheLevelsLeft)
{
    TFilterGrid g;
    Rows(g, {"1", "2", "3", "4"});
    // Clear drops the conditions but not the levels already applied, so each pass filters what the
    // one before left: three rows, then two, then one.
    for (const char *cond : {"<4", "<3", "<2"}) {
        g.Filter()->Clear();
        AddItem(g, 1, cond, foNONE);
        g.ApplyFilter();
    }
    EXPECT_EQ(Shown(g), QStringList({"1"}));
    // The result is true while more than one level is left. After the second call one level
    // remains and the result is already false, so false does not mean that all rows are back.
    EXPECT_TRUE(g.RemoveLastFilter());
    EXPECT_EQ(Shown(g), QStringList({"1", "2"}));
    EXPECT_FALSE(g.RemoveLastFilter());
    EXPECT_EQ(Shown(g), QStringList({"1", "2", "3"}));
    EXPECT_FALSE(g.RemoveLastFilter());
    EXPECT_EQ(Shown(g), QStringList({"1", "2", "3", "4"}));
    EXPECT_FALSE(g.RemoveLastFilter());
    EXPECT_EQ(Shown(g), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(g.FilterLevel(), 0);
    // A filter that hides every row keeps the header row.
    g.Filter()->Clear();
    AddItem(g, 1, "none", foNONE);
    g.ApplyFilter();
    EXPECT_EQ(g.RowCount(), 1);
    g.RemoveAllFilters();
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.Filter()->Count(), 1);
    g.RemoveAllFilters();
    EXPECT_EQ(g.Filter()->Count(), 0) << "without levels the conditions go";
}

TEST(Filter, NarrowDownAddsAndPeelsOffOneLevelPerCharacter)
{
    TFilterGrid g;
    Rows(g, {"apple", "banana", "cherry"});
    const struct
    {
        const char *Typed;
        int Level;
        QStringList Shown;
    } steps[] = {
        {"a", 1, {"apple", "banana"}}, {"an", 2, {"banana"}},           {"ana", 3, {"banana"}},
        {"an", 2, {"banana"}},         {"a", 1, {"apple", "banana"}},   {"", 0, {"apple", "banana", "cherry"}},
    };
    // The steps depend on each other: a longer text adds a level and a shorter one takes levels
    // off. "ana" hides no more than "an" did but is still a level of its own, so that deleting one
    // character removes exactly one.
    for (const auto &s : steps) {
        g.NarrowDown(s.Typed, 1);
        EXPECT_EQ(g.FilterLevel(), s.Level) << s.Typed;
        EXPECT_EQ(Shown(g), s.Shown) << s.Typed;
    }
    // Column -1: anywhere in the row, whatever the case.
    g.SetCells(2, 3, "Xylophone");
    // The x is found in "Xylophone" in column 2, and the row is recognised by its text in column
    // 1.
    g.NarrowDown("x", -1);
    EXPECT_EQ(Shown(g), QStringList({"cherry"}));
    g.NarrowDown("", -1);
    EXPECT_EQ(Shown(g).size(), 3);
}

TEST(Filter, NarrowDownMatchesTheTypedTextLiterally)
{
    TFilterGrid g;
    Rows(g, {"a b", "ab", "x<5y", "3", "a*b"});
    // The text is typed one character at a time. "a" leaves three rows, and the space in "a " must
    // count as typed, which drops "ab" and "a*b".
    for (const char *typed : {"a", "a ", "a b"})
        g.NarrowDown(typed, 1);
    EXPECT_EQ(Shown(g), QStringList({"a b"}));
    g.NarrowDown("", 1);
    // As a condition, "<5" would mean less than 5 and show the row with "3". Typed text is
    // searched for as it stands, so the row that contains it is shown instead.
    g.NarrowDown("<5", 1);
    EXPECT_EQ(Shown(g), QStringList({"x<5y"}));
    g.NarrowDown("", 1);
    // Read as a wildcard, this would also show "a b" and "ab".
    g.NarrowDown("a*b", 1);
    EXPECT_EQ(Shown(g), QStringList({"a*b"}));
    g.NarrowDown("", 1);
    g.NarrowDown("A*", 1);
    EXPECT_EQ(Shown(g), QStringList({"a*b"})) << "case is ignored";
}

TEST(FilterDropDown, AValueFiltersExactlyTheRowsHoldingIt)
{
    TFilterGrid g;
    Rows(g, {"x*y", "xzy", "a=b", "a", "b c", "b c"});
    g.SetFilterDropDownAuto(true);
    std::vector<QString> names;
    g.OnFilterSelect = [&](TObject *, int col, int, const QString &name, QString &) {
        EXPECT_EQ(col, 1);
        names.push_back(name);
    };
    int done = 0;
    g.OnFilterDone = [&](TObject *) { ++done; };
    // Follows the path of a choice in the drop-down: build the list for the column, copy it to the
    // control, then select by index. FFilterCol has to be set before the call, because it names
    // the column to filter, and it is back at -1 afterwards.
    auto choose = [&](const QString &entry) {
        g.GetColumnFilter(1);
        g.FilterDropList()->Items()->Assign(g.FilterList());
        const int index = g.FilterList()->IndexOf(entry);
        EXPECT_GE(index, 0) << entry.toStdString();
        g.FFilterCol = 1;
        g.FilterDropDownSelect(index);
        EXPECT_EQ(g.FFilterCol, -1);
    };
    // As a wildcard "x*y" would also take "xzy". A listed value has to match as plain text.
    choose("x*y");
    EXPECT_EQ(Shown(g), QStringList({"x*y"}));
    // The row with "a=b" is hidden by the first choice, yet its value is still listed and choosing
    // it shows the row. A new choice in the same column replaces the old one instead of narrowing
    // it.
    choose("a=b");
    EXPECT_EQ(Shown(g), QStringList({"a=b"}));
    EXPECT_EQ(names.back(), "a=b");
    // A value with a space is listed as its name, an equals sign and the quoted condition, and the
    // handler receives just the name. "a=b" also holds an equals sign but is a value as a whole
    // and is reported unsplit.
    choose("b c=\"b c\"");
    EXPECT_EQ(Shown(g), QStringList({"b c", "b c"}));
    EXPECT_EQ(names.back(), "b c");
    // Choosing all rows removes the column's condition and puts the selection on row 1. It counts
    // as a finished choice too, which makes four calls of OnFilterDone.
    choose("(All)");
    EXPECT_EQ(Shown(g).size(), 6);
    EXPECT_FALSE(g.Filter()->HasFilter(1));
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(done, 4);

    // An entry of the program's own is a friendly name and a condition.
    g.OnGetColumnFilter = [](TObject *, int, TStrings *list) { list->Add("Starts with x=x*"); };
    g.OnFilterSelect = [&](TObject *, int, int, const QString &name, QString &) { names.push_back(name); };
    choose("Starts with x=x*");
    EXPECT_EQ(names.back(), "Starts with x");
    EXPECT_EQ(Shown(g), QStringList({"x*y", "xzy"}));
    // A handler that rewrites a value's condition gives an expression.
    g.OnFilterSelect = [](TObject *, int, int, const QString &, QString &cond) { cond = "a*"; };
    choose("a");
    EXPECT_EQ(Shown(g), QStringList({"a=b", "a"}));

    // An index or column out of range does nothing.
    const int level = g.FilterLevel();
    g.FFilterCol = 1;
    g.FilterDropDownSelect(99);
    g.FFilterCol = 50;
    g.FilterDropDownSelect(0);
    EXPECT_EQ(g.FilterLevel(), level);
    EXPECT_EQ(g.FFilterCol, -1);
}

TEST(FilterDropDown, TheCheckedValuesJoinWithOr)
{
    TFilterGrid g;
    Rows(g, {"x*y", "xzy", "a", "b"});
    g.SetFilterDropDownAuto(true);
    g.GetColumnFilter(1);
    TDropCheckList *list = g.FilterCheckList();
    list->Items()->Assign(g.FilterList());
    // Positions are looked up in FilterList, which works because the control's items were copied
    // from it just before.
    list->SetChecked(g.FilterList()->IndexOf("x*y"), true);
    list->SetChecked(g.FilterList()->IndexOf("b"), true);
    g.FFilterCol = 1;
    g.FilterCheckListApply();
    EXPECT_EQ(Shown(g), QStringList({"x*y", "b"}));
    // Each checked value becomes an item of its own. The first has no operation to join with, and
    // the second is joined with OR, so a row needs to hold just one of the values.
    ASSERT_EQ(g.Filter()->Count(), 2);
    EXPECT_EQ(g.Filter()->Items(0)->Operation(), foNONE);
    EXPECT_EQ(g.Filter()->Items(1)->Operation(), foOR);
    EXPECT_TRUE(g.FilterActive());
}

TEST(Filter, TheFooterRowStaysLastUnderAFilter)
{
    TFilterGrid g;
    Rows(g, {"1", "20", "30", "40", "5", ""});
    // The floating footer uses the grid's last row, here row 6, which was given an empty text for
    // it.
    g.FloatingFooter()->SetVisible(true);
    g.SetCells(1, 6, "Total");
    g.SetCells(2, 6, "footer");
    AddItem(g, 1, ">10", foNONE);
    g.ApplyFilter();
    EXPECT_EQ(Shown(g), QStringList({"20", "30", "40", "Total"}));
    g.RemoveLastFilter();
    EXPECT_EQ(Shown(g), QStringList({"1", "20", "30", "40", "5", "Total"}));
    EXPECT_EQ(g.Cells(2, 6), "footer");
    // A footer calculation follows the rows that are shown.
    g.FloatingFooter()->SetCalculateHiddenRows(false);
    g.FloatingFooter()->SetColumnCalc(1, acSUM);
    EXPECT_EQ(g.Cells(1, 6), "96.00");
    g.SetFilterActive(true);
    EXPECT_EQ(Shown(g), QStringList({"20", "30", "40", "90.00"}));
    g.SetFilterActive(false);
    EXPECT_EQ(Shown(g), QStringList({"1", "20", "30", "40", "5", "96.00"}));
    EXPECT_EQ(g.Cells(2, 6), "footer");
}
