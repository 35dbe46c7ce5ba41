#pragma once
// Every form of the program, created as the program block creates them, in a fresh working
// directory; keys and clicks reach them as the window system delivers a user's.
#include "app/AnalysisLinks.h"
#include "models/macroecology/MacroecologyMain.h"
#include "models/macroecology/MacroecologyOpts.h"
#include "models/macroecology/MacroecologyUserDefined.h"
#include "models/overlap_diversity/NicheOverlapMain.h"
#include "models/overlap_diversity/NicheOverlapOpts.h"
#include "models/overlap_diversity/NicheOverlapUserDefined.h"
#include "models/overlap_diversity/SizeOverlapHistogram.h"
#include "models/overlap_diversity/SizeOverlapMain.h"
#include "models/overlap_diversity/SizeOverlapOpts.h"
#include "models/overlap_diversity/SizeOverlapUserDefined.h"
#include "models/overlap_diversity/SpeciesDiversityLevels.h"
#include "models/overlap_diversity/SpeciesDiversityMain.h"
#include "models/overlap_diversity/SpeciesDiversityOpts.h"
#include "models/presence_absence/CoOccurrenceMain.h"
#include "models/presence_absence/CoOccurrenceOpts.h"
#include "models/presence_absence/CoOccurrenceUserDefined.h"
#include "models/presence_absence/GuildStructureMain.h"
#include "models/presence_absence/GuildStructureOpts.h"
#include "models/presence_absence/SpeciesOverlapMain.h"
#include "models/presence_absence/SpeciesOverlapOpts.h"
#include "models/standard/AnovaMain.h"
#include "models/standard/AnovaOpts.h"
#include "models/standard/ChiSquareMain.h"
#include "models/standard/ChiSquareOpts.h"
#include "models/standard/RegressionMain.h"
#include "models/standard/RegressionOpts.h"
#include "models/standard/RunsTestMain.h"
#include "models/standard/RunsTestOpts.h"
#include "tests/common/WindowClicks.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"
#include "workspace/ChangeDirectory.h"
#include "workspace/ExcelExport.h"
#include "workspace/progressexcel.h"

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <functional>
#include <vector>

class AllFormsFixture : public MainWindowFixture
{
protected:
    struct TOptionsWindow
    {
        const char *Window;
        TOptionsForm *Opts;
    };
    // Every analysis's options window, named for the failure messages.
    static std::vector<TOptionsWindow> OptionsWindows()
    {
        return {{"co-occurrence", CoOccurrenceOpts}, {"guild structure", GuildStructureOpts},
                {"species overlap", SpeciesOverlapOpts}, {"niche overlap", NicheOverlapOpts},
                {"size overlap", SizeOverlapOpts}, {"species diversity", SpeciesDiversityOpts},
                {"macroecology", MacroecologyOpts}, {"chi-square", ChiSquareOpts},
                {"anova", AnovaOpts}, {"regression", RegressionOpts}, {"runs test", RunsTestOpts}};
    }

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        LinkAnalyses();
        make(NicheOverlapUserDefined);
        make(SizeOverlap);
        make(SizeOverlapOpts);
        make(SizeOverLapUD1);
        make(SizeOverLapUD2);
        make(SizeOverLapUD3);
        make(SizeOverLapUD4);
        make(SizeOverLapUD5);
        make(SizeOverLapUD6);
        make(MacroecologyOpts);
        make(NicheOverlap);
        make(NicheOverlapOpts);
        make(MacroEcology);
        make(CoOccurrenceUserDefined);
        make(MacroEcologyUD1);
        make(MacroEcologyUD2);
        make(RegressionOpts);
        make(RegressionShell);
        make(AnovaShell);
        make(ChiSquareShell);
        make(AnovaOpts);
        make(RunsTestShell);
        make(ChangeDirectory);
        make(CoOccurrenceOpts);
        make(GuildStructureOpts);
        make(CoOccurrence);
        make(ChiSquareOpts);
        make(GuildStructure);
        make(SpeciesDiversityOpts);
        make(SpeciesDiversity);
        make(RunsTestOpts);
        make(AbundanceLevelsOpts);
        make(Excelstatus);
        make(ExportExcel);
        make(SpeciesOverlapOpts);
        make(SpeciesOverlap);
    }

    void TearDown() override
    {
        for (auto it = freeForms.rbegin(); it != freeForms.rend(); ++it)
            (*it)();
        freeForms.clear();
        MainWindowFixture::TearDown();
    }

    // A key pressed and released as the user types it: to the widget with the focus, through
    // the shortcuts of its window first.
    static void UserKey(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) { userKey(Key, Modifiers); }

    // The window as the window system makes it the active one when it shows.
    static void Activate(TForm *Form)
    {
        Form->Widget()->activateWindow();
        QCoreApplication::processEvents();
        // The offscreen platform keeps a window shown again as its focus window, and so never
        // tells the application that it became active once more.
        if (QApplication::activeWindow() != Form->Widget())
            QApplication::setActiveWindow(Form->Widget());
    }

    // A left click at a point of a widget, given to its window there.
    static void UserClick(QWidget *Widget, QPoint Point)
    {
        QWidget *top = Widget->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, Widget->mapTo(top, Point));
        QCoreApplication::processEvents();
    }

    // The first page control of a form.
    static TPageControl *PagesOf(TForm *Form)
    {
        for (int i = 0; i < Form->ComponentCount(); ++i)
            if (auto *pages = dynamic_cast<TPageControl *>(Form->Components(i)))
                return pages;
        return nullptr;
    }

    // Species sp1..sp6 over six sites in two guilds, with counts (presence-absence analyses
    // read them as presences).
    static void SetMatrix(bool Guilds)
    {
        const int rows[6][6] = {{1, 0, 2, 0, 1, 1}, {0, 3, 1, 1, 0, 1}, {2, 1, 0, 1, 1, 0},
                                {1, 1, 1, 0, 0, 4}, {0, 1, 0, 2, 1, 1}, {1, 0, 1, 1, 2, 0}};
        TProStringGrid *g = Tarvix->MainGrid;
        const int first = Guilds ? 2 : 1;
        g->SetRowCount(7);
        g->SetColCount(first + 6);
        g->SetCells(0, 0, QStringLiteral("species"));
        if (Guilds)
            g->SetCells(1, 0, QStringLiteral("guild"));
        for (int c = 0; c < 6; ++c)
            g->SetCells(first + c, 0, QStringLiteral("s%1").arg(c + 1));
        for (int r = 0; r < 6; ++r) {
            g->SetCells(0, r + 1, QStringLiteral("sp%1").arg(r + 1));
            if (Guilds)
                g->SetCells(1, r + 1, r < 3 ? QStringLiteral("a") : QStringLiteral("b"));
            for (int c = 0; c < 6; ++c)
                g->SetCells(first + c, r + 1, QString::number(rows[r][c]));
        }
    }

    // Two species over two sites with counts, as chi-square's observed table.
    static void SetTwoByTwo()
    {
        TProStringGrid *m = Tarvix->MainGrid;
        m->SetRowCount(3);
        m->SetColCount(3);
        const char *cells[3][3] = {{"species", "s1", "s2"}, {"sp1", "10", "20"}, {"sp2", "30", "40"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m->SetCells(c, r, QLatin1String(cells[r][c]));
    }

private:
    template <typename T>
    void make(T *&Form)
    {
        Form = create<T>();
        freeForms.push_back([&Form] { destroy(Form); });
    }

    std::vector<std::function<void()>> freeForms;
};
