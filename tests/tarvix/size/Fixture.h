#pragma once
// The main window's forms and the size overlap forms, created in the program block's order in a
// fresh working directory, with helpers to fill the main grid and to drive the modal forms.
#include "app/AnalysisLinks.h"
#include "framework/controls/UiSeam.h"
#include "models/overlap_diversity/SizeOverlapHistogram.h"
#include "models/overlap_diversity/SizeOverlapMain.h"
#include "models/overlap_diversity/SizeOverlapOpts.h"
#include "models/overlap_diversity/SizeOverlapUserDefined.h"
#include "tests/common/WindowClicks.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"

#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class SizeFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        SizeOverlap = create<TSizeOverlap>();
        SizeOverlapOpts = create<TSizeOverlapOpts>();
        SizeOverLapUD1 = create<TSizeOverLapUD1>();
        SizeOverLapUD2 = create<TSizeOverLapUD2>();
        SizeOverLapUD3 = create<TSizeOverLapUD3>();
        SizeOverLapUD4 = create<TSizeOverLapUD4>();
        SizeOverLapUD5 = create<TSizeOverLapUD5>();
        SizeOverLapUD6 = create<TSizeOverLapUD6>();
        LinkAnalyses();
    }

    void TearDown() override
    {
        destroy(SizeOverLapUD6);
        destroy(SizeOverLapUD5);
        destroy(SizeOverLapUD4);
        destroy(SizeOverLapUD3);
        destroy(SizeOverLapUD2);
        destroy(SizeOverLapUD1);
        destroy(SizeOverlapOpts);
        destroy(SizeOverlap);
        MainWindowFixture::TearDown();
    }

    // Species "sp1".. with one column of cell texts per entry of Columns (titles "c1"..).
    static void SetColumns(const std::vector<std::vector<QString>> &Columns)
    {
        TProStringGrid *g = Tarvix->MainGrid;
        const int rows = Columns.empty() ? 0 : static_cast<int>(Columns[0].size());
        g->SetRowCount(rows + 1);
        g->SetColCount(static_cast<int>(Columns.size()) + 1);
        g->SetCells(0, 0, QStringLiteral("species"));
        for (int r = 1; r <= rows; ++r) g->SetCells(0, r, QStringLiteral("sp%1").arg(r));
        for (size_t c = 0; c < Columns.size(); ++c) {
            g->SetCells(static_cast<int>(c) + 1, 0, QStringLiteral("c%1").arg(c + 1));
            for (int r = 1; r <= rows; ++r) g->SetCells(static_cast<int>(c) + 1, r, Columns[c][size_t(r - 1)]);
        }
    }

    static void SetColumn(const std::vector<QString> &Cells) { SetColumns({Cells}); }

    // The options dialog as the Analyze command shows it, with Step run while it is up.
    static void ShowOptions(const std::function<void()> &Step)
    {
        WhileShown(SizeOverlapOpts, [] { SizeOverlapOpts->ShowModal(); }, Step);
    }

    static void SetOptions(const QString &Iterations, const QString &Seed)
    {
        SizeOverlapOpts->IterationsEdit->SetText(Iterations);
        SizeOverlapOpts->RandomSeedEdit->SetText(Seed);
    }

    // The results window's Run, closing the window when it shows.
    static void RunAnalysis()
    {
        WhileShown(SizeOverlap, [] { SizeOverlap->Run(); });
    }

    static QStringList Lines(TMemo *M) { return M->Lines()->ToStringList(); }

    // A user's click on item Index of a radio group, on its round button.
    static void ClickItem(TRadioGroup *Group, int Index)
    {
        QRadioButton *b = Group->Buttons(Index);
        windowClick(b, QPoint(7, b->height() / 2));
    }

    // A user's click in the middle of a control.
    static void ClickControl(TControl *Control)
    {
        windowClick(Control->Widget(), Control->Widget()->rect().center());
    }

    // A user's typing over the whole text of an edit.
    static void TypeInto(TEdit *Edit, const QString &Text) { userTypeOver(Edit->Widget(), Text); }

    // The first edit of a parameter dialog: Minimum or Mean.
    static TEdit *FirstField(TSizeOverLapParameters *d)
    {
        if (auto *ends = dynamic_cast<TSizeEndPoints *>(d)) return ends->MinimumEdit;
        return static_cast<TSizeNormalLaw *>(d)->MeanEdit;
    }

    // The two edits of a parameter dialog as it shows them.
    static QStringList Fields(TSizeOverLapParameters *d)
    {
        if (auto *ends = dynamic_cast<TSizeEndPoints *>(d)) return {ends->MinimumEdit->Text(), ends->MaximumEdit->Text()};
        if (auto *law = dynamic_cast<TSizeNormalLaw *>(d)) return {law->MeanEdit->Text(), law->SDEdit->Text()};
        return {};
    }

    // Runs Action, which must open Dialog, and gives the dialog's fields as it shows them; then
    // runs Step, when there is one, and closes the dialog unless Step did.
    static QStringList Opened(TSizeOverLapParameters *Dialog, const std::function<void()> &Action,
                              const std::function<void()> &Step = {})
    {
        QStringList fields;
        bool shown = false;
        WhileShown(Dialog, Action, [&] {
            shown = true;
            fields = Fields(Dialog);
            if (Step) Step();
        });
        EXPECT_TRUE(shown) << Dialog->Name().toStdString() << " did not show";
        return fields;
    }

    static QString Value(const QStringList &S, const QString &Prefix)
    {
        for (const QString &l : S)
            if (l.startsWith(Prefix)) return l.mid(Prefix.size());
        return QStringLiteral("<missing>");
    }

    static QStringList Column(TStringGrid *g, int c)
    {
        QStringList out;
        for (int r = 0; r < g->RowCount(); ++r) out << g->Cells(c, r);
        return out;
    }
};


inline std::vector<TForm *> SizeDialogs()
{
    return {SizeOverLapUD1, SizeOverLapUD2, SizeOverLapUD3, SizeOverLapUD4, SizeOverLapUD5, SizeOverLapUD6};
}
