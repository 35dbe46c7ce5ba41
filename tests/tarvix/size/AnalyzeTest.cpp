// Size Overlap started from the Analyze menu, once and over a batch list, and its summary saved.
#include "tests/tarvix/size/Fixture.h"

class Analyze : public SizeFixture
{
protected:
    // Clicks "&6 Size Overlap", presses "&Run" after Step, closes the results window after Then.
    static void Start(const std::function<void()> &Step = {}, const std::function<void()> &Then = {})
    {
        WhileShown(
            SizeOverlap,
            [&] {
                WhileShown(SizeOverlapOpts, [] { Tarvix->SizeOverlap1->Click(); }, [&] {
                    if (Step) Step();
                    SizeOverlapOpts->Run1->Click();
                });
            },
            Then);
    }
};

TEST_F(Analyze, MenuRunsTheAnalysisAndSavesItsSummary)
{
    SetColumn({"2", "5", "9", "14"});
    TUiScript ui;
    ui.FileNameNext(Path("summary.txt"));
    Start([&] { SetOptions("40", "5"); }, [] { SizeOverlap->SuMmary1->Click(); });
    EXPECT_EQ(Tarvix->Iterations, 40);
    EXPECT_TRUE(ui.Messages().isEmpty());
    const std::vector<TUiRecord> saves = ui.RecordsOf(TUiKind::SaveFile);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].Text, "Select a file name.");
    const QByteArray summary = Read("summary.txt");
    EXPECT_TRUE(summary.startsWith("Input file = " + Tarvix->FileName.toUtf8() + "\r\nIterations = 40\r\n"));
    EXPECT_TRUE(summary.contains("\r\nMetric = Variance in segment length.\r\nLog (size ratios)\r\n"));
    EXPECT_FALSE(Progress->Visible());
}

// The pool of the histogram editor, loaded from a file or built in the editor, stays as the user left
// it, rows and size, through runs and new showings of Size Overlap on the same data file, until the
// editor's "Reset &Defaults" builds it from the data again.
class Pool : public Analyze
{
protected:
    static TStringGrid *table() { return SizeOverLapUD3->SpeciesHistogramGrid; }
    // The editor opened by a click in the options window, Step run while it is up.
    static void Edit(const std::function<void()> &Open, const std::function<void()> &Step)
    {
        WhileShown(SizeOverLapUD3, Open, Step);
    }
    static void ClickHistogram() { ClickItem(SizeOverlapOpts->BodySizeDistributionGroup, ssHistogram); }
    static void ClickEdit() { ClickControl(SizeOverlapOpts->EditUserDefinedButton); }
    // A user's typing into a cell of the table: a click on it, the keys, then Enter.
    static void TypeCell(int ACol, int ARow, const QString &Text)
    {
        const TRect r = table()->CellRect(ACol, ARow);
        activateWindowOf(table()->Widget());
        windowClick(table()->ClientWidget(), QPoint(r.Left + 5, r.Top + 5));
        userTypes(Text);
        userKey(Qt::Key_Return);
    }
};

// 14 species and a pool of 20 loaded from a file: after a run the editor shows the 20 rows and
// pool 20, and the next run with the same seed draws from the same pool.
TEST_F(Pool, ALoadedPoolStaysAsLoaded)
{
    std::vector<QString> sizes;
    for (int k = 1; k <= 14; ++k) sizes.push_back(QString::number(k * 3 + 1));
    SetColumn(sizes);
    QByteArray file = "Species Size Colonization Weight\r\n";
    for (int k = 1; k <= 20; ++k) file += "p" + QByteArray::number(k) + " " + QByteArray::number(k * k) + " 1\r\n";
    TUiScript ui;
    ui.FileNameNext(Write("pool.txt", file));
    Start([] {
        SetOptions("30", "3");
        Edit(ClickHistogram, [] {
            SizeOverLapUD3->Open1->Click();
            SizeOverLapUD3->Usehistogram1->Click();
        });
    });
    EXPECT_TRUE(ui.Messages().isEmpty());
    const double mean = SizeOverlap->Mean, variance = SizeOverlap->Variance;
    std::pair<int, QString> shown;
    Start([&] {
        Edit(ClickEdit, [&] { shown = {table()->RowCount(), SizeOverLapUD3->SpeciesPoolLabel->Caption()}; });
    });
    EXPECT_EQ(shown, std::make_pair(21, QString("20")));
    EXPECT_EQ(table()->Cells(1, 20), "400");
    EXPECT_EQ(SizeOverlap->Mean, mean);
    EXPECT_EQ(SizeOverlap->Variance, variance);
    EXPECT_TRUE(ui.Messages().isEmpty());
}

// 8 species, the pool changed to 9 in the editor and its ninth row typed in: reopening Size Overlap
// on the same file, before and after a run, shows the 9 rows and pool 9.
TEST_F(Pool, APoolBuiltInTheEditorStays)
{
    SetColumn({"3", "8", "15", "21", "30", "42", "55", "70"});
    TUiScript ui;
    ShowOptions([] {
        Edit(ClickHistogram, [] {
            WhileShown(SizeOverLapUD4, [] { ClickControl(SizeOverLapUD3->Button1); }, [] {
                TypeInto(SizeOverLapUD4->SpeciesEdit, "9");
                ClickControl(SizeOverLapUD4->OKButton);
            });
            TypeCell(0, 9, "extra");
            TypeCell(1, 9, "88");
            TypeCell(2, 9, "2");
            ASSERT_EQ(table()->Cells(1, 9), "88");
            SizeOverLapUD3->Usehistogram1->Click();
        });
        SizeOverlapOpts->Cancel1->Click();
    });
    const auto ninthRow = [] { return QStringList({table()->Cells(0, 9), table()->Cells(1, 9), table()->Cells(2, 9)}); };
    // Size Overlap again from the menu, cancelled.
    std::pair<int, QString> shown;
    WhileShown(SizeOverlapOpts, [] { Tarvix->SizeOverlap1->Click(); }, [&] {
        Edit(ClickEdit, [&] { shown = {table()->RowCount(), SizeOverLapUD3->SpeciesPoolLabel->Caption()}; });
        SizeOverlapOpts->Cancel1->Click();
    });
    EXPECT_EQ(shown, std::make_pair(10, QString("9")));
    EXPECT_EQ(ninthRow(), QStringList({"extra", "88", "2"}));
    // A run, then Size Overlap again.
    Start([] { SetOptions("20", "4"); });
    Start([&] {
        Edit(ClickEdit, [&] { shown = {table()->RowCount(), SizeOverLapUD3->SpeciesPoolLabel->Caption()}; });
    });
    EXPECT_EQ(shown, std::make_pair(10, QString("9")));
    EXPECT_EQ(ninthRow(), QStringList({"extra", "88", "2"}));
    EXPECT_TRUE(ui.Messages().isEmpty());
    // The editor's "Reset &Defaults" builds the pool from the data again.
    ShowOptions([] { Edit(ClickEdit, [] { SizeOverLapUD3->ResetDefaults1->Click(); }); });
    EXPECT_EQ(table()->RowCount(), 9);
    EXPECT_EQ(SizeOverLapUD3->SpeciesPoolLabel->Caption(), "8");
    EXPECT_EQ(Tarvix->SpeciesPool, "8");
}

TEST_F(Analyze, BatchAddsARowPerFileAndLeavesNoProgressWindow)
{
    // Each file's column has its own title, none the one the dialog lists.
    Write("a.txt", "species billdepth\r\nsp1 2\r\nsp2 5\r\nsp3 9\r\n");
    Write("b.txt", "species length\r\nsp1 3\r\nsp2 4\r\nsp3 8\r\nsp4 1\r\n");
    SetColumn({"2", "5", "9"});
    Tarvix->Batch1->Click();
    ASSERT_TRUE(Tarvix->BatchSwitch);
    Start([] { SetOptions("10", "2"); });
    EXPECT_FALSE(Tarvix->InterruptFlag);
    TStringGrid *b = Tarvix->BatchGrid;
    ASSERT_EQ(b->RowCount(), 3);
    QStringList names{b->Cells(0, 1), b->Cells(0, 2)};
    names.sort();
    EXPECT_EQ(names, QStringList({"a.txt", "b.txt"}));
    for (int r = 1; r <= 2; ++r) {
        EXPECT_FALSE(b->Cells(1, r).isEmpty());
        EXPECT_EQ(b->Cells(2, r).size(), 7) << b->Cells(2, r).toStdString();  // "0.70000"
    }
    for (const char *name : {"Summarya.txt", "Summaryb.txt"}) EXPECT_TRUE(Read(name).startsWith("Input file = ")) << name;
    EXPECT_TRUE(Read("Summarya.txt").contains("\r\nColumn analyzed:  billdepth\r\n"));
    EXPECT_TRUE(Read("Summaryb.txt").contains("\r\nColumn analyzed:  length\r\n"));
    EXPECT_TRUE(Read("BatchSummary.txt").startsWith("FileName Standard-Effect LowerTailP UpperTailP\r\n"));
    EXPECT_FALSE(Progress->Visible());
}

// A file the run refuses stops the batch in one message, which names the file; the row of the
// file before it stays, and no file after it is read.
TEST_F(Analyze, ARefusedFileStopsTheBatchWithOneMessage)
{
    const QByteArray good = "species length\r\nsp1 2\r\nsp2 5\r\nsp3 9\r\n";
    Write("good.txt", good);
    Write("bad.txt", "species length\r\nsp1 2\r\n");
    Write("after.txt", good);
    SetColumn({"2", "5", "9"});
    Tarvix->Batch1->Click();
    ASSERT_TRUE(Tarvix->BatchSwitch);
    Tarvix->Memo1->Lines()->SetText("good.txt\r\nbad.txt\r\nafter.txt");
    TUiScript ui;
    Start([] { SetOptions("10", "2"); });
    EXPECT_EQ(ui.Messages(), QStringList(Path("bad.txt") + ": At least 3 rows of data required for size overlap."));
    EXPECT_TRUE(Tarvix->InterruptFlag);
    ASSERT_EQ(Tarvix->BatchGrid->RowCount(), 2);
    EXPECT_EQ(Tarvix->BatchGrid->Cells(0, 1), "good.txt");
    const QList<QByteArray> summary = Read("BatchSummary.txt").split('\n');
    ASSERT_EQ(summary.size(), 3);  // two lines and the end
    EXPECT_TRUE(summary[1].startsWith("good.txt ")) << summary[1].toStdString();
    EXPECT_TRUE(QFile::exists(Path("Summarygood.txt")));
    EXPECT_FALSE(QFile::exists(Path("Summarybad.txt")));
    EXPECT_FALSE(QFile::exists(Path("Summaryafter.txt")));
    EXPECT_FALSE(Progress->Visible());
}
