#pragma once
// The main window with a small analysis of our own behind an Analyze item: an options dialog
// that answers Run or Cancel as soon as it is shown, and a results form whose Run ends the way
// every analysis ends (a summary row, and in batch mode the summary files).
#include "framework/controls/Dialogs.h"
#include "framework/controls/Mask.h"
#include "framework/controls/UiSeam.h"
#include "framework/rtl/CodePage.h"
#include "framework/rtl/SysUtils.h"
#include "models/presence_absence/CoOccurrenceMain.h"
#include "models/presence_absence/CoOccurrenceOpts.h"
#include "models/presence_absence/CoOccurrenceUserDefined.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"
#include "workspace/ChangeDirectory.h"

#include <QCoreApplication>
#include <QString>
#include <QTimer>
#include <functional>

class TTestOpts : public TForm
{
public:
    explicit TTestOpts(TComponent *AOwner) : TForm(AOwner)
    {
        IterationsEdit = new TMaskEdit(this);
        IterationsEdit->SetParent(this);
        IterationsEdit->SetText(QStringLiteral("1000"));
        RandomSeedEdit = new TEdit(this);
        RandomSeedEdit->SetParent(this);
        RandomSeedEdit->SetText(QStringLiteral("0"));
        SaveMatrixCheckBox = new TCheckBox(this);
        SaveMatrixCheckBox->SetParent(this);
        OnShow = [this](TObject *) {
            ++Shown;
            QTimer::singleShot(0, [this] { Answer ? Run1Click(this) : Cancel1Click(this); });
        };
    }

    void Run1Click(TObject *)
    {
        Tarvix->RunSim = true;
        Close();
    }
    void Cancel1Click(TObject *)
    {
        Tarvix->RunSim = false;
        Close();
    }

    TMaskEdit *IterationsEdit;
    TEdit *RandomSeedEdit;
    TCheckBox *SaveMatrixCheckBox;
    bool Answer = true;
    int Shown = 0;
};

// The chi-square dialog's extra: an expected matrix that the test fills.
class TTestChiOpts : public TTestOpts
{
public:
    explicit TTestChiOpts(TComponent *AOwner) : TTestOpts(AOwner)
    {
        ExpectedGrid = new TStringGrid(this);
        ExpectedGrid->SetColCount(2);
        ExpectedGrid->SetRowCount(2);
        ExpectedGrid->SetCells(1, 1, QStringLiteral("1"));
    }
    bool CalculateExpectedMatrix()
    {
        Calculated << ExtractFileName(Tarvix->FileName);
        return OnCalculate ? OnCalculate() : Calculates;
    }

    TStringGrid *ExpectedGrid;
    bool Calculates = true;
    // When set, decides in place of Calculates.
    std::function<bool()> OnCalculate;
    QStringList Calculated;
};

class TTestResults : public TForm
{
public:
    explicit TTestResults(TComponent *AOwner) : TForm(AOwner)
    {
        Summary = new TMemo(this);
        Summary->SetParent(this);
    }

    void Run()
    {
        Files << ExtractFileName(Tarvix->FileName);
        Summary->Lines()->SetText(QStringLiteral("summary of ") + ExtractFileName(Tarvix->FileName));
        if (OnRun)
            OnRun();
        Tarvix->BuildBatchSummaryFirstRow();
        Tarvix->BuildBatchSummaryFile(Tarvix->FileName, Stats[0], Stats[1], Stats[2]);
        if (Tarvix->BatchSwitch && Tarvix->Flag && !Tarvix->SaveBatchSummary(Summary)) {
            ShowMessage(QStringLiteral("Batch processing error."));
            Tarvix->InterruptFlag = true;
        }
    }

    TMemo *Summary;
    // What the summary row gives under Standard-Effect, LowerTailP and UpperTailP.
    QStringList Stats{QStringLiteral("1.50000"), QStringLiteral("0.25000"), QStringLiteral("0.75000")};
    QStringList Files;
    std::function<void()> OnRun;
};

// The server of a network drive in a test (TSlowFolder).
inline const QString kSlowFs = QStringLiteral(TARVIX_TEST_DATA "/../common/slowfs.py");

// Runs Step inside the simulation loop once Done iterations are behind it.
inline void OnceIterationsDone(int Done, const std::function<void()> &Step, int Tries = 1000000)
{
    QMetaObject::invokeMethod(
        qApp,
        [=] {
            if (Progress->Visible() && Progress->IterationsDone() >= Done)
                Step();
            else if (Tries > 0)
                OnceIterationsDone(Done, Step, Tries - 1);
        },
        Qt::QueuedConnection);
}

inline TTestOpts *TestOpts = nullptr;
inline TTestChiOpts *TestChiOpts = nullptr;
inline TTestResults *TestResults = nullptr;

class BatchFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ChangeDirectory = create<TChangeDirectory>();
        TestOpts = create<TTestOpts>();
        TestChiOpts = create<TTestChiOpts>();
        TestResults = create<TTestResults>();
        Tarvix->Analyses[akGuildStructure] = LinkAnalysis(TestOpts, TestResults);
        Tarvix->Analyses[akChiSquare] = LinkAnalysis(TestChiOpts, TestResults);
    }

    void TearDown() override
    {
        destroy(TestResults);
        destroy(TestChiOpts);
        destroy(TestOpts);
        destroy(ChangeDirectory);
        MainWindowFixture::TearDown();
    }

    // A small matrix file the batch reader accepts.
    void WriteMatrix(const QString &Name, const QByteArray &Cell = "1") const
    {
        Write(Name, "species site1 site2\r\nsp1 " + Cell + " 1\r\nsp2 1 " + Cell + "\r\n");
    }

    // One species present at each of Sites sites, a matrix past species diversity's 100 sites.
    static QByteArray WideMatrix(int Sites)
    {
        QByteArray titles = "species", cells = "sp1";
        for (int c = 1; c <= Sites; ++c) {
            titles += " s" + QByteArray::number(c);
            cells += " 1";
        }
        return titles + "\r\n" + cells + "\r\n";
    }

    void SetBatchList(const QStringList &Lines) { Tarvix->Memo1->Lines()->SetText(Lines.join(QStringLiteral("\r\n"))); }

    QStringList SummaryRows() const
    {
        QStringList rows;
        for (int r = 0; r < Tarvix->BatchGrid->RowCount(); ++r)
            rows << Tarvix->BatchGrid->Rows(r)->ToStringList().join(QLatin1Char(' '));
        return rows;
    }
};

// The batch fixture with co-occurrence, a real analysis, behind its Analyze item.
class CoOccurrenceBatchFixture : public BatchFixture
{
protected:
    void SetUp() override
    {
        BatchFixture::SetUp();
        CoOccurrenceUserDefined = create<TCoOccurrenceUserDefined>();
        CoOccurrenceOpts = create<TCoOccurrenceOpts>();
        CoOccurrence = create<TCoOccurrence>();
        Tarvix->Analyses[akCoOccurrence] = LinkAnalysis(CoOccurrenceOpts, CoOccurrence);
    }

    void TearDown() override
    {
        destroy(CoOccurrence);
        destroy(CoOccurrenceOpts);
        destroy(CoOccurrenceUserDefined);
        BatchFixture::TearDown();
    }

    // Co-occurrence from the Analyze menu as the user runs it: its dialog given the iterations,
    // the seed (nullptr: the dialog's own) and "Save simulated matrices", then Run. A results
    // window that shows runs WhileResultsShow and is closed.
    static void RunCoOccurrence(int Iterations, const char *Seed, bool SaveSims,
                                const std::function<void()> &WhileResultsShow = {})
    {
        WhileShown(CoOccurrence, [&] {
            WhileShown(CoOccurrenceOpts, [] { Tarvix->CoOccurrence1->Click(); }, [&] {
                CoOccurrenceOpts->IterationsEdit->SetText(QString::number(Iterations));
                if (Seed)
                    CoOccurrenceOpts->RandomSeedEdit->SetText(QString::fromLatin1(Seed));
                CoOccurrenceOpts->SaveMatrixCheckBox->SetChecked(SaveSims);
                CoOccurrenceOpts->Run1->Click();
            });
        }, WhileResultsShow);
    }
};
