// What a screen reader hears, read through Qt's accessible interfaces (no bus needed): windows and
// dialogs by their roles, menus by their names, and every control that takes the focus named by its
// label or its text.
#include "framework/controls/FileCtrl.h"
#include "tests/common/AccessibleGrid.h"
#include "tests/tarvix/windowkeys/Fixture.h"
#include "workspace/OptionsForms.h"

#include <QAccessible>
#include <QMenuBar>
#include <QSet>
#include <QStringList>

namespace accessiblenamestest {

QAccessibleInterface *Of(QWidget *W) { return QAccessible::queryAccessibleInterface(W); }
QAccessibleInterface *Of(TControl *C) { return Of(C->Widget()); }
QString NameOf(TControl *C) { return Of(C)->text(QAccessible::Name); }

class AccessibleNames : public AllFormsFixture
{
protected:
    // Shown as the user sees it, for the time of Check.
    static void WhileOnView(TForm *Form, const std::function<void()> &Check)
    {
        Form->Show();
        Activate(Form);
        Check();
        Form->Hide();
    }

    // Each control of the window that can take the focus, shown on its page, has a name.
    static void ExpectEveryFocusableNamed(TForm *Form, const std::string &Where)
    {
        std::vector<TWinControl *> list;
        Form->GetTabOrderList(list);
        for (TWinControl *c : list) {
            // The widget that takes the focus for the control (a page control's tab bar).
            QWidget *w = c->Widget()->focusProxy() ? c->Widget()->focusProxy() : c->Widget();
            if (!c->TabStop() || w->focusPolicy() == Qt::NoFocus || !c->Showing())
                continue;
            EXPECT_FALSE(Of(w)->text(QAccessible::Name).isEmpty()) << Where << ": " << c->Name().toStdString() << " ("
                                              << w->metaObject()->className() << ") has no name";
        }
    }
    // The names of the controls on the page on view that take the focus, in tab order (the tabs,
    // named by the page, are not on it).
    static QStringList FocusableNames(TForm *Form)
    {
        std::vector<TWinControl *> list;
        Form->GetTabOrderList(list);
        QStringList names;
        for (TWinControl *c : list) {
            QWidget *w = c->Widget()->focusProxy() ? c->Widget()->focusProxy() : c->Widget();
            if (c->TabStop() && w->focusPolicy() != Qt::NoFocus && c->Showing() &&
                Of(w)->role() != QAccessible::PageTabList)
                names << Of(w)->text(QAccessible::Name);
        }
        return names;
    }
};

}  // namespace accessiblenamestest

using namespace accessiblenamestest;

// Each options window is a dialog (or a frame where it can be sized); its General page's fields are named by their labels, the menu
// bar is named, and each control that takes the focus on either page has a name.
TEST_F(AccessibleNames, OptionsWindowsAreNamedDialogs)
{
    for (const auto &[name, form] : OptionsWindows()) {
        WhileOnView(form, [&, name = name, form = form] {
            // A dialog, or a frame where the user can size it (chi-square's, with its table).
            EXPECT_EQ(Of(form)->role(), form->BorderStyle() == bsSizeable ? QAccessible::Window : QAccessible::Dialog)
                << name;
            EXPECT_EQ(NameOf(form), form->Caption()) << name;
            EXPECT_EQ(NameOf(form->FileEdit), QStringLiteral("Data file:")) << name;
            EXPECT_EQ(NameOf(form->IterationsEdit), form->IterationsLabel->Caption()) << name;
            EXPECT_EQ(NameOf(form->RandomSeedEdit), QStringLiteral("Random number seed:")) << name;
            EXPECT_EQ(Of(form->MainMenu1->MenuBar())->role(), QAccessible::MenuBar) << name;
            EXPECT_FALSE(Of(form->MainMenu1->MenuBar())->text(QAccessible::Name).isEmpty()) << name;
            for (TTabSheet *page : {form->PreferencesSheet, form->GeneralSheet}) {
                form->PageControl1->SetActivePage(page);
                ExpectEveryFocusableNamed(form, std::string(name) + ", " + page->Caption().toStdString());
            }
            form->PageControl1->SetActivePage(form->PreferencesSheet);
        });
    }
    EXPECT_EQ(NameOf(CoOccurrenceOpts->IterationsEdit), QStringLiteral("Number of iterations:"));
}

// Size overlap's groups without a caption are named by what they choose among.
TEST_F(AccessibleNames, GroupsWithoutACaptionAreNamedByTheirChoices)
{
    WhileOnView(SizeOverlapOpts, [] {
        EXPECT_EQ(NameOf(SizeOverlapOpts->BodySizeDistributionGroupMain),
                  QStringLiteral("Uniform, Normal, Log uniform, Log normal"));
        EXPECT_EQ(NameOf(SizeOverlapOpts->BodySizeDistributionGroupC), QStringLiteral("Data defined, User defined"));
        EXPECT_EQ(Of(SizeOverlapOpts->BodySizeDistributionGroupC)->role(), QAccessible::Grouping);
        EXPECT_EQ(NameOf(SizeOverlapOpts->MetricGroup), QStringLiteral("Metric"));
    });
}

// The main window is a window (a frame to the reader) with a named menu bar whose menus are named
// by their items.
TEST_F(AccessibleNames, MainWindowAndMenusAreNamed)
{
    WhileOnView(Tarvix, [] {
        EXPECT_EQ(Of(Tarvix)->role(), QAccessible::Window);
        EXPECT_EQ(NameOf(Tarvix), Tarvix->Caption());
        QAccessibleInterface *bar = Of(Tarvix->MainMenu1->MenuBar());
        EXPECT_EQ(bar->role(), QAccessible::MenuBar);
        EXPECT_FALSE(bar->text(QAccessible::Name).isEmpty());
        QStringList menus;
        for (QAction *a : Tarvix->MainMenu1->MenuBar()->actions())
            if (a->menu())
                menus << Of(a->menu())->text(QAccessible::Name);
        EXPECT_EQ(menus, (QStringList{"File", "Edit", "Analyze", "Help"}));
    });
}

// The progress window is a dialog whose bar is named by its label; the directory dialog's lists
// and OK are named; a results window's summary is named by its page.
TEST_F(AccessibleNames, ProgressDirectoryAndResultsControlsAreNamed)
{
    WhileOnView(Progress, [] {
        EXPECT_EQ(Of(Progress)->role(), QAccessible::Dialog);
        EXPECT_EQ(Of(Progress->ProgressBar1)->role(), QAccessible::ProgressBar);
        EXPECT_EQ(NameOf(Progress->ProgressBar1), QStringLiteral("Progress"));
        ExpectEveryFocusableNamed(Progress, "progress");
    });
    WhileOnView(ChangeDirectory, [] {
        EXPECT_EQ(Of(ChangeDirectory)->role(), QAccessible::Dialog);
        EXPECT_EQ(NameOf(ChangeDirectory->Button1), QStringLiteral("OK"));
        EXPECT_FALSE(NameOf(ChangeDirectory->DirectoryListBox1).isEmpty());
        ExpectEveryFocusableNamed(ChangeDirectory, "change directory");
    });
    WhileOnView(GuildStructure, [] {
        EXPECT_FALSE(NameOf(GuildStructure->Memo1).isEmpty());
        EXPECT_EQ(Of(GuildStructure->Memo1)->role(), QAccessible::EditableText);
    });
}

// A field is named by its label once, without the label's accelerator mark (the label itself shows
// what it showed, and is read as shown); a box without a label is named by what it holds.
TEST_F(AccessibleNames, FieldsAreNamedByTheirLabelsWithoutTheMark)
{
    for (const bool about : {false, true}) {
        if (about)
            TarvixRedoMatrix->About();
        WhileOnView(TarvixRedoMatrix, [about] {
            EXPECT_EQ(NameOf(TarvixRedoMatrix->Edit1), QStringLiteral("Number of Rows:")) << about;
            EXPECT_EQ(NameOf(TarvixRedoMatrix->Edit2), QStringLiteral("Number of Columns")) << about;
            EXPECT_EQ(TarvixRedoMatrix->Label3->Caption(), QStringLiteral("Number of Columns&"));
            // A reader reads the field by the label that names it: the label reads as shown.
            EXPECT_EQ(NameOf(TarvixRedoMatrix->Label3), QStringLiteral("Number of Columns")) << about;
            EXPECT_EQ(NameOf(TarvixRedoMatrix->Label2), QStringLiteral("Number of Rows:")) << about;
        });
    }
    WhileOnView(AbundanceLevelsOpts, [] {
        EXPECT_EQ(NameOf(AbundanceLevelsOpts->Memo1), QStringLiteral("Levels, one per line"));
        ExpectEveryFocusableNamed(AbundanceLevelsOpts, "abundance levels");
    });
}

// On every page of every results window, each control that takes the focus has a name of its own
// without an accelerator mark: the histogram's columns and the two charts are told apart.
TEST_F(AccessibleNames, EveryResultsPageNamesItsControlsApart)
{
    const std::vector<std::pair<const char *, TForm *>> windows = {
        {"co-occurrence", CoOccurrence}, {"guild structure", GuildStructure}, {"species overlap", SpeciesOverlap},
        {"niche overlap", NicheOverlap}, {"size overlap", SizeOverlap}, {"species diversity", SpeciesDiversity},
        {"macroecology", MacroEcology}, {"regression", RegressionShell}, {"anova", AnovaShell},
        {"chi-square", ChiSquareShell}, {"runs test", RunsTestShell}};
    for (const auto &[window, form] : windows) {
        WhileOnView(form, [window = window, form = form] {
            TPageControl *pages = PagesOf(form);
            ASSERT_NE(pages, nullptr) << window;
            for (int i = 0; i < pages->PageCount(); ++i) {
                if (!pages->Pages(i)->TabVisible())
                    continue;
                pages->SetActivePage(pages->Pages(i));
                const QStringList names = FocusableNames(form);
                const std::string where = std::string(window) + ", " + pages->Pages(i)->Caption().toStdString();
                EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size())
                    << where << ": " << names.join(" | ").toStdString();
                for (const QString &name : names) {
                    EXPECT_FALSE(name.isEmpty()) << where;
                    EXPECT_FALSE(name.contains('&')) << where << ": " << name.toStdString();
                }
            }
            pages->SetActivePage(pages->Pages(0));
        });
    }
    EXPECT_EQ(NameOf(CoOccurrence->MeanHistogramMemoLow), QStringLiteral("Histogram, low edges"));
    EXPECT_EQ(NameOf(CoOccurrence->MeanHistogramMemoHigh), QStringLiteral("Histogram, high edges"));
    EXPECT_EQ(NameOf(CoOccurrence->MeanHistogramMemo2), QStringLiteral("Histogram, # simulations"));
    EXPECT_EQ(NameOf(RegressionShell->Chart3), QStringLiteral("Observed"));
    EXPECT_EQ(NameOf(RegressionShell->Chart4), QStringLiteral("Simulated"));
}

// The weights and histogram editors read each cell with its species or site and its column's
// title, though their names are not fixed.
TEST_F(AccessibleNames, EditorTablesReadACellWithItsTitles)
{
    SetMatrix(false);
    CoOccurrenceUserDefined->SetDefaults();
    CoOccurrenceUserDefined->SetColumns();
    NicheOverlapUserDefined->SetColumns();
    SizeOverLapUD3->SetDefaults();
    const struct
    {
        TStringGrid *Grid;
        int Row, Col;
        const char *Heard;
    } cases[] = {
        {CoOccurrenceUserDefined->SpeciesWeightsGrid, 2, 1, "sp2 / Weights"},
        {CoOccurrenceUserDefined->SitesWeightsGrid, 3, 1, "s3 / Weights"},
        {NicheOverlapUserDefined->SitesWeightsGrid, 4, 1, "s4 / Weights"},
        {SizeOverLapUD3->SpeciesHistogramGrid, 5, 2, "sp5 / Colonization Weight"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AccessibleCellTitles(c.Grid->Widget(), c.Row, c.Col), QString::fromUtf8(c.Heard))
            << c.Grid->Owner()->Name().toStdString() << "." << c.Grid->Name().toStdString();
}
