#pragma once
// The main window's forms with the guild structure and species overlap forms in a fresh working
// directory, and helpers to fill the main grid with labelled rows and to drive the modal forms.
#include "app/AnalysisLinks.h"
#include "framework/controls/UiSeam.h"
#include "models/presence_absence/GuildStructureMain.h"
#include "models/presence_absence/GuildStructureOpts.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"

#include <QFile>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

class GroupFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        GuildStructureOpts = create<TGuildStructureOpts>();
        GuildStructure = create<TGuildStructure>();
        LinkAnalyses();
    }

    void TearDown() override
    {
        destroy(GuildStructure);
        destroy(GuildStructureOpts);
        MainWindowFixture::TearDown();
    }

    // One row per entry: its label, then one character per site ("1100"); species "sp1"..,
    // sites "s1".., the label column titled "guild".
    static void SetGroups(const QStringList &Labels, const QStringList &Rows)
    {
        TProStringGrid *g = Tarvix->MainGrid;
        const int sites = Rows.isEmpty() ? 0 : static_cast<int>(Rows[0].size());
        g->SetRowCount(static_cast<int>(Rows.size()) + 1);
        g->SetColCount(sites + 2);
        g->SetCells(0, 0, QStringLiteral("species"));
        g->SetCells(1, 0, QStringLiteral("guild"));
        for (int c = 1; c <= sites; ++c) g->SetCells(c + 1, 0, QStringLiteral("s%1").arg(c));
        for (int r = 1; r <= static_cast<int>(Rows.size()); ++r) {
            g->SetCells(0, r, QStringLiteral("sp%1").arg(r));
            g->SetCells(1, r, Labels[r - 1]);
            for (int c = 1; c <= sites; ++c) g->SetCells(c + 1, r, QString(Rows[r - 1][c - 1]));
        }
    }

    // The fixture of the guild table: a 1100, a 0011, b 1100, b 1100, b 0011.
    static void SetGuilds() { SetGroups({"a", "a", "b", "b", "b"}, {"1100", "0011", "1100", "1100", "0011"}); }

    // vegan's dune data, species by sites (cover classes 0..9, one character per site), in three
    // guilds of ten species in the data's order (Achimill..Juncarti g1, Juncbufo..Trifprat g2,
    // Trifrepe..Callcusp g3). Presence writes each presence as that text and leaves 0 alone; an
    // empty Presence keeps the cover classes.
    static void SetDune(const QString &Presence = QString())
    {
        QStringList rows{"13002220040000002000", "00480004300454470005", "00000000000000002030",
                         "02720005300850040000", "00004320040000004040", "03222000020000000200",
                         "04032020040000000000", "00000000000010000000", "00020000000000000000",
                         "00000000000002200000", "00000004000004580004", "44444000600000000000",
                         "00000000000000000020", "00000000002000002050", "00000004400000330004",
                         "00000020400430000000", "75652664267000000200", "00005550033000002300",
                         "44542344444020001300", "27656454540490020000", "00000002000022220004",
                         "00005630200200000000", "00050002202420000030", "00000000000000000335",
                         "05223333235222202562", "00002520000000000000", "05212522363326100220",
                         "00000000012000000100", "00222622224400440634", "00000000000004030003"};
        QStringList labels;
        for (int i = 0; i < 30; ++i) labels << QStringLiteral("g%1").arg(i / 10 + 1);
        SetGroups(labels, rows);
        if (Presence.isEmpty()) return;
        TProStringGrid *g = Tarvix->MainGrid;
        for (int r = 1; r < g->RowCount(); ++r)
            for (int c = 2; c < g->ColCount(); ++c)
                if (g->Cells(c, r) != QLatin1String("0")) g->SetCells(c, r, Presence);
    }

    static void SetOptions(TGroupOpts *Opts, const QString &Iterations, const QString &Seed)
    {
        Opts->IterationsEdit->SetText(Iterations);
        Opts->RandomSeedEdit->SetText(Seed);
    }

    // A results window's Run, closing the window when it shows.
    static void RunAnalysis(TGroupResults *Window)
    {
        WhileShown(Window, [Window] { Window->Run(); });
    }

    static QByteArray FileBytes(const QString &Name)
    {
        QFile f(Name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QStringList Lines(TMemo *M) { return M->Lines()->ToStringList(); }

    // The text after Prefix on the first line that starts with it, from line From on.
    static QString Value(const QStringList &S, const QString &Prefix, int From = 0)
    {
        for (int i = From; i < S.size(); ++i)
            if (S[i].startsWith(Prefix)) return S[i].mid(Prefix.size());
        return QStringLiteral("<missing>");
    }

    static QStringList TableRow(TStringGrid *Grid, int Row)
    {
        QStringList cells;
        for (int c = 0; c < Grid->ColCount(); ++c) cells << Grid->Cells(c, Row);
        return cells;
    }
};
