// The page tabs of every results and options window, by keys alone: the arrows, Home, End,
// Ctrl+Tab and Ctrl+Shift+Tab reach only the pages on view, and a screen reader is told each page
// reached by the tab list's new name.
#include "tests/common/ScreenReader.h"
#include "tests/tarvix/windowkeys/Fixture.h"

#include <QAccessible>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pagekeystest {

class PageKeys : public AllFormsFixture
{
};

}  // namespace pagekeystest

using namespace pagekeystest;

// For each window the test works out from TabVisible which pages the keys may reach, sends every
// key in turn, and compares the captions reached with the places it calculated.
TEST_F(PageKeys, EveryWindowsTabsReachOnlyItsPagesOnViewAndEachIsTold)
{
    std::vector<std::pair<std::string, TForm *>> windows = {
        {"co-occurrence", CoOccurrence}, {"guild structure", GuildStructure}, {"species overlap", SpeciesOverlap},
        {"niche overlap", NicheOverlap}, {"size overlap", SizeOverlap}, {"species diversity", SpeciesDiversity},
        {"macroecology", MacroEcology}, {"regression", RegressionShell}, {"anova", AnovaShell},
        {"chi-square", ChiSquareShell}, {"runs test", RunsTestShell}};
    // The suffix keeps an options window's name apart from its analysis's results window in
    // failure traces and in withHiddenPages.
    for (const TOptionsWindow &o : OptionsWindows())
        windows.emplace_back(std::string(o.Window) + " options", o.Opts);
    QStringList withHiddenPages;
    for (const auto &[window, form] : windows) {
        SCOPED_TRACE(window);
        TPageControl *pages = PagesOf(form);
        ASSERT_NE(pages, nullptr);
        // Both lists keep page order, so an index into onView is a place among the pages on view,
        // not a page index.
        QStringList onView, hidden;
        for (int i = 0; i < pages->PageCount(); ++i)
            (pages->Pages(i)->TabVisible() ? onView : hidden) << pages->Pages(i)->Caption();
        if (!hidden.isEmpty())
            withHiddenPages << QString::fromStdString(window);
        form->Show();
        Activate(form);
        pages->SetFocus();
        QTabBar *tabs = pages->Tabs()->tabBar();
        ASSERT_EQ(QApplication::focusWidget(), tabs);
        TScreenReader reader;
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(tabs);
        reader.Say(bar);
        // Each key with the place among the pages on view it moves to from place At.
        const int n = int(onView.size());
        // The rows run in this order, each starting where the one before ended. With n = 3, Home
        // gives 0, Right 1, 2, 2, End 2, Left 1, 0, 0, Ctrl+Tab 1, 2, 0, 1 and Ctrl+Shift+Tab 0,
        // 2, 1, 0: the arrows stop at the ends, while Ctrl+Tab wraps round.
        const struct
        {
            Qt::Key Key;
            Qt::KeyboardModifiers Mods;
            int Times;
            std::function<int(int At)> To;
        } keys[] = {{Qt::Key_Home, Qt::NoModifier, 1, [](int) { return 0; }},
                    {Qt::Key_Right, Qt::NoModifier, n, [n](int At) { return std::min(At + 1, n - 1); }},
                    {Qt::Key_End, Qt::NoModifier, 1, [n](int) { return n - 1; }},
                    {Qt::Key_Left, Qt::NoModifier, n, [](int At) { return std::max(At - 1, 0); }},
                    {Qt::Key_Tab, Qt::ControlModifier, n + 1, [n](int At) { return (At + 1) % n; }},
                    {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, n + 1,
                     [n](int At) { return (At + n - 1) % n; }}};
        QStringList reached, expected;
        // The page a window opens on does not matter, since Home comes first and its rule ignores
        // At.
        int at = 0;
        for (const auto &k : keys)
            for (int i = 0; i < k.Times; ++i) {
                userKey(k.Key, k.Mods);
                reached << pages->ActivePage()->Caption();
                // The assignment inside the index carries the new place over to the next press and
                // the next key.
                expected << onView[at = k.To(at)];
                EXPECT_EQ(reader.Say(bar), bar->text(QAccessible::Name)) << "a page change the reader was not told";
            }
        EXPECT_EQ(reached, expected);
        // A hidden page's caption must be missing from every name change reported for the bar,
        // even one passed through on the way.
        for (const QString &page : hidden)
            EXPECT_FALSE(reader.Told(QAccessible::NameChanged, bar).contains(page)) << page.toStdString();
        form->Hide();
    }
    // An exact list, in the order of windows: without windows that hide pages, the check on hidden
    // captions would loop over nothing and pass.
    EXPECT_EQ(withHiddenPages, QStringList({"co-occurrence", "guild structure", "species overlap", "species diversity"}));
}
