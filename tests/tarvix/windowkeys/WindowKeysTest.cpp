// Keys a user presses in the analyses' windows: Ctrl+Tab through a results window's pages, and
// the options menu's Run letter on every page of every options window.
#include "tests/tarvix/windowkeys/Fixture.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace windowkeystest {

class WindowKeys : public AllFormsFixture
{
protected:
    // Runs an Analyze command: its options dialog answers Run, and Step runs once the results
    // window shows, which then closes.
    static void RunFromMenu(TMenuItem *Command, TForm *Opts, TForm *Results, const std::function<void()> &Step)
    {
        bool stepped = false;
        QTimer timer;
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (Opts->Visible()) {
                Tarvix->RunSim = true;
                Opts->Close();
            } else if (Results->Visible() && !stepped) {
                stepped = true;
                Step();
                Results->Close();
            }
        });
        timer.start();
        Command->Click();
        EXPECT_TRUE(stepped) << Results->Name().toStdString();
    }

    // The captions of the pages a key walks to, one per press.
    static QStringList PagesWalked(TPageControl *Pages, bool Back, int Presses)
    {
        QStringList walked;
        for (int i = 0; i < Presses; ++i) {
            if (Back)
                UserKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            else
                UserKey(Qt::Key_Tab, Qt::ControlModifier);
            TTabSheet *page = Pages->ActivePage();
            // The page shown is the tab selected, and the tab can be seen.
            QString shown = page ? page->Caption() : QStringLiteral("<none>");
            if (!page || !page->TabVisible() || Pages->Tabs()->tabBar()->currentIndex() != page->PageIndex())
                shown += QStringLiteral(" (no tab)");
            walked << shown;
        }
        return walked;
    }

    static QStringList VisiblePages(TPageControl *Pages)
    {
        QStringList captions;
        for (int i = 0; i < Pages->PageCount(); ++i)
            if (Pages->Pages(i)->TabVisible())
                captions << Pages->Pages(i)->Caption();
        return captions;
    }
};

}  // namespace windowkeystest

using namespace windowkeystest;

// Ctrl+Tab and Ctrl+Shift+Tab walk round the tabs the window shows, past its last one to its first
// and back; a hidden page never shows.
TEST_F(WindowKeys, CtrlTabWalksTheVisiblePagesOfEveryResultsWindow)
{
    const struct
    {
        const char *Window;
        TMenuItem *Command;
        TForm *Opts, *Results;
        bool Guilds;
    } windows[] = {
        {"co-occurrence", Tarvix->CoOccurrence1, CoOccurrenceOpts, CoOccurrence, false},
        {"range overlap", Tarvix->N5RangeOverlap1, CoOccurrenceOpts, CoOccurrence, false},
        {"guild structure", Tarvix->N7GuildStructure1, GuildStructureOpts, GuildStructure, true},
        {"species overlap", Tarvix->SpeciesOverlap1, SpeciesOverlapOpts, SpeciesOverlap, true},
        {"species diversity", Tarvix->SpeciesDiversity1, SpeciesDiversityOpts, SpeciesDiversity, false},
    };
    for (const auto &w : windows) {
        SetMatrix(w.Guilds);
        TPageControl *pages = PagesOf(w.Results);
        ASSERT_NE(pages, nullptr) << w.Window;
        RunFromMenu(w.Command, w.Opts, w.Results, [&] {
            const QStringList visible = VisiblePages(pages);
            ASSERT_LT(visible.size(), pages->PageCount()) << w.Window << ": no hidden page to pass";
            Activate(w.Results);
            // Past the last tab to the first, and back past the first to the last.
            QStringList forward = visible.mid(1), back;
            forward << visible[0];
            for (qsizetype i = visible.size() - 1; i >= 0; --i)
                back << visible[i];
            // From the tab bar, and from a table of the first page clicked into.
            for (const bool inTable : {false, true}) {
                pages->SetActivePage(pages->Pages(0));
                if (inTable) {
                    TStringGrid *table = nullptr;
                    for (int i = 0; i < w.Results->ComponentCount() && !table; ++i)
                        if (auto *g = dynamic_cast<TStringGrid *>(w.Results->Components(i)); g && g->Parent() == pages->Pages(0))
                            table = g;
                    ASSERT_NE(table, nullptr) << w.Window;
                    const TRect cell = table->CellRect(1, 1);
                    UserClick(table->ClientWidget(), QPoint(cell.Left + 5, cell.Top + 5));
                    ASSERT_EQ(QApplication::focusWidget(), table->Widget()) << w.Window;
                }
                const std::string start = std::string(w.Window) + (inTable ? ", from a table" : ", from the tabs");
                EXPECT_EQ(PagesWalked(pages, false, int(visible.size())), forward) << start;
                EXPECT_EQ(PagesWalked(pages, true, int(visible.size())), back) << start;
            }
        });
    }
}

// Alt+R runs from every options window whichever page shows, though a group on the page marks
// the same letter: the menu bar takes its letters first.
TEST_F(WindowKeys, AltRRunsFromEveryPageOfEveryOptionsWindow)
{
    const std::vector<TOptionsWindow> windows = OptionsWindows();
    SetMatrix(false);
    for (const auto &w : windows) {
        TPageControl *pages = PagesOf(w.Opts);
        ASSERT_NE(pages, nullptr) << w.Window;
        for (const QString &caption : VisiblePages(pages)) {
            Tarvix->RunSim = false;
            bool ran = false;
            QString focus;
            WhileShown(w.Opts, [&] { w.Opts->ShowModal(); }, [&] {
                Activate(w.Opts);
                TTabSheet *page = nullptr;
                for (int i = 0; i < pages->PageCount(); ++i)
                    if (pages->Pages(i)->Caption() == caption)
                        page = pages->Pages(i);
                QTabBar *bar = pages->Tabs()->tabBar();
                UserClick(bar, bar->tabRect(page->PageIndex()).center());
                ASSERT_EQ(pages->ActivePage(), page) << w.Window << ", " << caption.toStdString();
                UserKey(Qt::Key_R, Qt::AltModifier);
                // Run closes the window as the modal loop ends.
                ran = Tarvix->RunSim;
                if (QWidget *f = QApplication::focusWidget())
                    focus = f->objectName() + QLatin1Char(' ') + QLatin1String(f->metaObject()->className());
            });
            EXPECT_TRUE(ran) << w.Window << ", page " << caption.toStdString() << ": the focus went to "
                             << focus.toStdString();
        }
    }
}
