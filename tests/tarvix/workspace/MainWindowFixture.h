#pragma once
// The main window and its dialogs, created as the program block creates them, in a fresh
// working directory.
#include "tests/common/TestSupport.h"
#include "tests/common/WindowClicks.h"
#include "workspace/AboutTarvix.h"
#include "workspace/ProgressSims.h"
#include "workspace/ResultsForms.h"
#include "workspace/TarvixMain.h"
#include "workspace/TarvixRestructureMatrix.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

// Records the names of the dialogs that show while it lives and closes each one at once.
class DialogWatch
{
public:
    explicit DialogWatch(std::vector<TForm *> Forms) : forms_(std::move(Forms))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (TForm *f : forms_)
                if (f->Visible()) {
                    Shown << f->Name();
                    f->Close();
                }
        });
        timer_.start(2);
    }
    QStringList Shown;

private:
    std::vector<TForm *> forms_;
    QTimer timer_;
};

class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        oldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        Tarvix = create<TTarvix>();
        Progress = create<TProgress>();
        TarvixAbout = create<TTarvixAbout>();
        TarvixRedoMatrix = create<TTarvixRedoMatrix>();
    }

    void TearDown() override
    {
        destroy(TarvixRedoMatrix);
        destroy(TarvixAbout);
        destroy(Progress);
        destroy(Tarvix);
        QDir::setCurrent(oldDir);
    }

    // The grid's cells, rows joined by "/" and cells by "|".
    static QString Shape(TStringGrid *g)
    {
        QStringList rows;
        for (int r = 0; r < g->RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->ColCount(); ++c)
                cells << g->Cells(c, r);
            rows << cells.join('|');
        }
        return rows.join('/');
    }

    template <typename T>
    static T *create()
    {
        T *form = new T(nullptr);
        form->AfterConstruction();
        return form;
    }

    template <typename T>
    static void destroy(T *&form)
    {
        if (!form)
            return;
        form->BeforeDestruction();
        delete form;
        form = nullptr;
    }

    // Runs Action; whenever Form is up, runs Step once and then closes Form if it is still up.
    static void WhileShown(TForm *Form, const std::function<void()> &Action, const std::function<void()> &Step = {})
    {
        QTimer timer;
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!Form->Visible()) return;
            timer.stop();
            if (Step) Step();
            if (Form->Visible()) Form->Close();
            timer.start();
        });
        timer.start();
        Action();
    }

    // Runs Step once the simulation loop has begun. It is queued like a user's input, and queued
    // again until then, so it happens inside the loop however fast the loop runs.
    static void OnceTheLoopRuns(const std::function<void()> &Step, int Tries = 100000)
    {
        QMetaObject::invokeMethod(
            qApp,
            [Step, Tries] {
                if (Progress->Visible() && Progress->IterationsDone() > 0)
                    Step();
                else if (Tries > 0)
                    OnceTheLoopRuns(Step, Tries - 1);
            },
            Qt::QueuedConnection);
    }

    // Clicks the progress window's abort button once the simulation loop has begun.
    static void AbortOnceTheLoopRuns() { OnceTheLoopRuns([] { Progress->InterruptButton->Click(); }); }

    // The end of a run after its last iteration as the progress window tells of it (a stage under
    // its bar): Step runs at the N-th time the run lets events through meanwhile (never when 0),
    // and Seen counts those times up to the end's close.
    struct TEndWatch
    {
        int N = 0;
        std::function<void()> Step;
        int Seen = 0;
        int Tries = 100000;
    };
    static std::shared_ptr<TEndWatch> AtTheEnd(int N, std::function<void()> Step = {})
    {
        auto watch = std::make_shared<TEndWatch>();
        watch->N = N;
        watch->Step = std::move(Step);
        watchTheEnd(watch);
        return watch;
    }

    // Runs the analysis once to count the times its end lets events through, and then again with
    // Abort clicked on the progress window at the first, a middle and the last of them: each run so
    // stopped ends without results (no Results window, no batch row), the end told under the bar.
    // At the last time the run's tables are built (the last pair's row of the pair column table,
    // which each run writes anew), as what follows them (their columns fitted to their texts)
    // answers too.
    static void ExpectAbortAnywhereInTheEndToStop(TPairwiseResults *Results, const std::function<void()> &Run)
    {
        const int species = Tarvix->MainGrid->RowCount() - 1, last = species * (species - 1) / 2 - 1;
        TProStringGrid *column = Results->ProStringGrid1;
        const auto built = [column, last] { return column->RowCount() > last && !column->Cells(2, last).isEmpty(); };
        int answers = 0;
        {
            const auto watch = AtTheEnd(0);
            DialogWatch shown({Results});
            Run();
            EXPECT_EQ(shown.Shown, QStringList{Results->Name()});
            answers = watch->Seen;
        }
        // The tables' rows and columns, at the least.
        ASSERT_GT(answers, 30);
        for (const int at : {1, answers / 2, answers}) {
            SCOPED_TRACE(at);
            const int batchRows = Tarvix->BatchGrid->RowCount();
            QString said;
            bool builtThen = false;
            column->SetCells(2, last, QString());
            AtTheEnd(at, [&] {
                said = Progress->StageLabel->Caption();
                builtThen = built();
                QWidget *b = Progress->InterruptButton->Widget();
                windowClick(b, b->rect().center());
            });
            DialogWatch shown({Results});
            Run();
            EXPECT_EQ(said, "Building the result tables...");
            EXPECT_TRUE(Tarvix->InterruptFlag);
            EXPECT_FALSE(Progress->Visible());
            EXPECT_TRUE(shown.Shown.isEmpty());
            EXPECT_EQ(Tarvix->BatchGrid->RowCount(), batchRows);
            if (at == answers)
                EXPECT_TRUE(builtThen);
        }
    }

private:
    // Queued like a user's input and again each time it is let through, as long as the end lasts.
    static void watchTheEnd(const std::shared_ptr<TEndWatch> &Watch)
    {
        QMetaObject::invokeMethod(
            qApp,
            [Watch] {
                if (Progress->Visible() && !Progress->StageLabel->Caption().isEmpty()) {
                    if (++Watch->Seen == Watch->N && Watch->Step)
                        Watch->Step();
                } else if (Watch->Seen > 0 || --Watch->Tries <= 0) {
                    return;
                }
                watchTheEnd(Watch);
            },
            Qt::QueuedConnection);
    }

protected:
    QString Path(const QString &Name) const { return QDir(dir.path()).absoluteFilePath(Name); }

    // Writes a file in the working directory and gives its full path.
    QString Write(const QString &Name, const QByteArray &Bytes) const
    {
        QFile f(Path(Name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << Name.toStdString();
        f.write(Bytes);
        return Path(Name);
    }

    QByteArray Read(const QString &Name) const
    {
        QFile f(Path(Name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    QString oldDir;
};

