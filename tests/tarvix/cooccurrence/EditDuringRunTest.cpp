// The matrix while an analysis runs: what the user does to the main grid meanwhile changes no
// cell of it, and the grid takes edits again, as it did before, however the run ends.
#include "tests/tarvix/cooccurrence/Fixture.h"

#include "tests/common/WindowClicks.h"

#include <QApplication>
#include <QClipboard>
#include <stdexcept>

namespace EditDuringRunTest {

// A click on a cell of the main grid, given to the main window at the cell's point.
void ClickCell(int ACol, int ARow)
{
    TProStringGrid *g = Tarvix->MainGrid;
    const TRect r = g->CellRect(ACol, ARow);
    windowClick(g->ClientWidget(), QPoint(r.Left + 5, r.Top + 5));
}

// Click, "1", Enter: the plain way to change a cell.
void TypeOne(int ACol, int ARow)
{
    ClickCell(ACol, ARow);
    userKey(Qt::Key_1);
    userKey(Qt::Key_Return);
}

}  // namespace EditDuringRunTest

using namespace EditDuringRunTest;

class EditDuringRun : public CoOccurrenceFixture
{
protected:
    void SetUp() override
    {
        CoOccurrenceFixture::SetUp();
        Tarvix->Show();
        Tarvix->Widget()->activateWindow();
        QCoreApplication::processEvents();
        SetTestMatrix();
    }

    static void SetTestMatrix() { SetMatrix({{1, 0, 1, 0, 1}, {0, 1, 1, 0, 0}, {1, 1, 0, 1, 0}, {0, 0, 1, 1, 1}}); }

    // Co-occurrence from the Analyze menu with these options; the results window is closed.
    static void Analyze(const QString &Iterations)
    {
        WhileShown(CoOccurrence, [&] {
            WhileShown(CoOccurrenceOpts, [] { Tarvix->CoOccurrence1->Click(); }, [&] {
                SetOptions(Iterations, "5");
                CoOccurrenceOpts->Run1->Click();
            });
        });
    }

    // The summary of a run on the matrix as it stands, left alone.
    static QStringList UndisturbedSummary(const QString &Iterations)
    {
        Analyze(Iterations);
        return Lines(CoOccurrence->Memo1);
    }
};

TEST_F(EditDuringRun, EditsTriedDuringTheLoopLeaveTheAnalysedMatrix)
{
    TProStringGrid *g = Tarvix->MainGrid;
    const QString matrix = Shape(g);
    const QStringList expected = UndisturbedSummary("200");
    ASSERT_TRUE(expected.contains("INPUT MATRIX:"));

    QApplication::clipboard()->setText("7");
    bool tried = false;
    OnceTheLoopRuns([&] {
        tried = true;
        TypeOne(4, 2);
        userKey(Qt::Key_Delete);
        userKey(Qt::Key_V, Qt::ControlModifier);
        userKey(Qt::Key_Return);
        userKey(Qt::Key_X, Qt::ControlModifier);
        userKey(Qt::Key_Z, Qt::ControlModifier);
        userKey(Qt::Key_Backspace);
        userKey(Qt::Key_Return);
        ClickCell(3, 1);
        userKey(Qt::Key_F2);
        userKey(Qt::Key_9);
        userKey(Qt::Key_Return);
    });
    Analyze("200");
    ASSERT_TRUE(tried);
    EXPECT_FALSE(Tarvix->InterruptFlag);
    EXPECT_EQ(Lines(CoOccurrence->Memo1), expected);
    EXPECT_EQ(Shape(g), matrix);
    // Moving about the grid went on meanwhile.
    EXPECT_EQ(g->Col(), 3);
    EXPECT_EQ(g->Row(), 1);
}

TEST_F(EditDuringRun, GridTakesEditsAsBeforeHoweverTheRunEnds)
{
    struct Case
    {
        const char *Name;
        std::function<void()> Run;
    };
    const Case cases[] = {
        {"normal end",
         [] {
             OnceTheLoopRuns([] { TypeOne(4, 2); });
             Analyze("50");
             EXPECT_FALSE(Tarvix->InterruptFlag);
         }},
        {"abort",
         [] {
             OnceTheLoopRuns([] {
                 TypeOne(4, 2);
                 Progress->InterruptButton->Click();
             });
             Analyze("100000");
             EXPECT_TRUE(Tarvix->InterruptFlag);
         }},
        {"error",
         [] {
             const QString kept = Tarvix->MainGrid->Cells(1, 1);
             Tarvix->MainGrid->SetCells(1, 1, "x");
             TUiScript ui;
             Analyze("50");
             EXPECT_TRUE(Tarvix->InterruptFlag);
             EXPECT_EQ(ui.Messages().size(), 1);
             Tarvix->MainGrid->SetCells(1, 1, kept);
         }},
        {"exception",
         [] {
             const TAnalysisLink link = Tarvix->Analyses[akCoOccurrence];
             Tarvix->Analyses[akCoOccurrence].Run = [] {
                 TypeOne(4, 2);
                 throw std::runtime_error("run failed");
             };
             EXPECT_THROW(Analyze("50"), std::runtime_error);
             Tarvix->Analyses[akCoOccurrence] = link;
         }},
        {"batch of two files",
         [] {
             const QByteArray file = "species s1 s2 s3\r\nsp1 1 0 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n";
             for (const char *name : {"a.txt", "b.txt"}) {
                 QFile f(name);
                 ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                 f.write(file);
             }
             Tarvix->Batch1->Click();
             Tarvix->Memo1->Lines()->Clear();
             Tarvix->Memo1->Lines()->Add("a.txt");
             Tarvix->Memo1->Lines()->Add("b.txt");
             Analyze("50");
             EXPECT_EQ(Tarvix->BatchGrid->Cells(0, 2), "b.txt");
             // Off again: the default matrix replaces the last file; the test's comes back.
             Tarvix->Batch1->Click();
             SetTestMatrix();
         }},
    };
    TProStringGrid *g = Tarvix->MainGrid;
    for (const bool editing : {true, false}) {
        for (const Case &c : cases) {
            SetTestMatrix();
            const std::string where = std::string(c.Name) + (editing ? ", editing on" : ", editing off");
            TGridOptions before = g->Options();
            if (editing)
                before.Include(goEditing);
            else
                before.Exclude(goEditing);
            g->SetOptions(before);
            const QString matrix = Shape(g);
            c.Run();
            EXPECT_EQ(Shape(g), matrix) << where;
            EXPECT_TRUE(g->Options() == before) << where;
            EXPECT_FALSE(g->EditorMode()) << where;
            // After the run the user's edit goes in, or stays out, as it did before.
            ClickCell(1, 4);
            TypeOne(3, 3);
            EXPECT_EQ(g->Cells(3, 3), editing ? "1" : "0") << where;
            g->SetCells(3, 3, "0");
        }
    }
}
