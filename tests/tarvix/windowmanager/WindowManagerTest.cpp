// The windows under a real window manager (openbox on its own Xvfb display), where the frame is
// the manager's, a click raises the window under it and the focus moves as the manager says:
// the framed main window fits the screen, the progress window stays above the main window and
// closing it by its frame stops the run, and the keys reach the grid again after a status or
// progress window closes.
//
// The test WindowManager starts the display and the manager once and runs this program on it
// once per text size (QT_SCALE_FACTOR), to run the UnderOpenbox tests there. Positions are read
// from the X server itself, in its pixels.
#include "tests/common/RerunSelf.h"
#include "tests/common/WindowClicks.h"
#include "tests/tarvix/windowmanager/XView.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"

#include "framework/controls/Menus.h"
#include "framework/controls/UiSeam.h"
#include "workspace/ExcelExport.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/progressexcel.h"

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

const char kScaleVariable[] = "TARVIX_TEST_WM_SCALE";
const char *const kScales[] = {"1", "1.25", "1.5"};

bool WaitFor(const std::function<bool()> &Done, int Ms)
{
    QDeadlineTimer deadline(Ms);
    while (!Done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Xvfb with openbox on a display of their own, for as long as the object lives.
class TDesktop
{
public:
    ~TDesktop()
    {
        for (QProcess *p : {&wm_, &server_})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(3000);
            }
    }

    // Empty when started; otherwise why not.
    QString Start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty())
            return QStringLiteral("Xvfb or openbox is not installed (scripts/deps.sh installs them)");
        for (int n = 140; n < 240 && display_.isEmpty(); ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            server_.setProgram(xvfb);
            server_.setArguments({QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                  QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            server_.start();
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            if (WaitFor([&] { return QFile::exists(socket) || server_.state() == QProcess::NotRunning; }, 5000) &&
                server_.state() == QProcess::Running)
                display_ = QStringLiteral(":%1").arg(n);
            else if (server_.state() != QProcess::NotRunning) {
                server_.kill();
                server_.waitForFinished(3000);
            }
        }
        if (display_.isEmpty())
            return QStringLiteral("Xvfb did not start on any free display");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        wm_.setProcessEnvironment(env);
        wm_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wm_.start(openbox, {QStringLiteral("--sm-disable")});
        TXView x(display_);
        if (!x.Open())
            return QStringLiteral("cannot open the display ") + display_;
        const bool up = WaitFor([&] { return x.ManagerRuns() || wm_.state() == QProcess::NotRunning; }, 5000);
        if (!up || wm_.state() != QProcess::Running)
            return QStringLiteral("openbox did not start on ") + display_;
        return QString();
    }

    QString DisplayName() const { return display_; }

private:
    QProcess server_, wm_;
    QString display_;
};

XWin XOf(TForm *Form) { return XWin(Form->Widget()->winId()); }

std::string Describe(const QRect &R)
{
    return QStringLiteral("(%1, %2) %3 x %4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height()).toStdString();
}

class UnderOpenbox : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kScaleVariable))
            GTEST_SKIP() << "run by WindowManager under openbox";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(x.Open());
        MainWindowFixture::SetUp();
        // The main window as the program block makes it: the application's main form.
        destroy(Tarvix);
        Application->CreateForm(Tarvix);
        Excelstatus = create<TExcelstatus>();
        ExportExcel = create<TExportExcel>();
    }

    void TearDown() override
    {
        if (!qEnvironmentVariableIsSet(kScaleVariable))
            return;
        destroy(ExportExcel);
        destroy(Excelstatus);
        MainWindowFixture::TearDown();
    }

    // Shown, framed by the manager and settled where it ends up.
    void ShowFramed(TForm *Form)
    {
        Form->Show();
        ASSERT_TRUE(WaitFor([&] { return x.Viewable(XOf(Form)) && x.Frame(XOf(Form)).has_value(); }, 5000))
            << Form->Name().toStdString() << " was not framed";
        Settle();
    }

    // Lets the manager and the program answer each other until nothing moves for a while.
    void Settle()
    {
        QElapsedTimer quiet;
        quiet.start();
        QRect last;
        QDeadlineTimer deadline(3000);
        while (quiet.elapsed() < 150 && !deadline.hasExpired()) {
            x.Sync();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
            const QRect now = x.Client(XOf(Tarvix));
            if (now != last) {
                last = now;
                quiet.restart();
            }
        }
    }

    void ExpectWithinScreen(TForm *Form)
    {
        const std::optional<QRect> framed = x.Framed(XOf(Form));
        ASSERT_TRUE(framed.has_value());
        const QRect area = x.WorkArea();
        EXPECT_TRUE(area.contains(*framed))
            << Form->Name().toStdString() << " with its frame " << Describe(*framed) << " on " << Describe(area);
    }

    // The keys reach the grid: the window manager's active window is the main window, Qt's focus
    // is the grid, Down moves in it and Alt+A opens the Analyze menu.
    void ExpectKeysReachTheGrid(const char *After)
    {
        SCOPED_TRACE(After);
        QWidget *grid = Tarvix->MainGrid->Widget();
        EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == grid; }, 2000))
            << "the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        EXPECT_EQ(QGuiApplication::focusWindow(), Tarvix->Widget()->windowHandle());
        EXPECT_EQ(x.ActiveWindow(), XOf(Tarvix));
        if (QApplication::focusWidget() != grid)
            return;
        const int row = Tarvix->MainGrid->Row();
        userKey(Qt::Key_Down);
        EXPECT_EQ(Tarvix->MainGrid->Row(), row + 1);
        userKey(Qt::Key_Up);
        userKey(Qt::Key_A, Qt::AltModifier);
        QWidget *menu = QApplication::activePopupWidget();
        EXPECT_TRUE(menu && qobject_cast<QMenu *>(menu) && qobject_cast<QMenu *>(menu)->title().contains(QStringLiteral("Analyze")));
        if (menu)
            menu->close();
        QCoreApplication::processEvents();
    }

    TXView x;
};

}  // namespace

TEST(WindowManager, WindowsBehaveUnderOpenboxAtEveryTextSize)
{
    TDesktop desktop;
    const QString why = desktop.Start();
    if (!why.isEmpty())
        GTEST_SKIP() << "no window manager to test under: " << why.toStdString();
    for (const char *scale : kScales) {
        SCOPED_TRACE(scale);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), desktop.DisplayName());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
        env.insert(QString::fromLatin1(kScaleVariable), QString::fromLatin1(scale));
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
        ExpectRerunPasses(env, QStringLiteral("UnderOpenbox.*"), 120000);
    }
}

TEST_F(UnderOpenbox, TheFramedMainWindowAndProgressWindowLieWithinTheScreen)
{
    ShowFramed(Tarvix);
    ExpectWithinScreen(Tarvix);
    Tarvix->Iterations = 10;
    StartProgress(QStringLiteral("Co-occurrence"));
    ASSERT_TRUE(WaitFor([&] { return x.Frame(XOf(Progress)).has_value() && x.Viewable(XOf(Progress)); }, 5000));
    Settle();
    ExpectWithinScreen(Progress);
    Progress->Close();
}

TEST_F(UnderOpenbox, AClickOnTheMainWindowLeavesTheProgressWindowAboveAndItsCloseStopsTheRun)
{
    ShowFramed(Tarvix);
    Tarvix->Iterations = 100000000;
    Tarvix->InterruptFlag = false;
    StartProgress(QStringLiteral("Co-occurrence"));
    enum { Showing, Clicked, Closing } phase = Showing;
    QElapsedTimer clock, closing;
    clock.start();
    int k = 0;
    for (; k < Tarvix->Iterations; ++k) {
        if (SimulationInterrupted())
            break;
        if (clock.elapsed() > 10000)
            break;
        QThread::usleep(200);  // the work of one iteration
        Progress->StepIteration();
        if (phase == Showing && x.Viewable(XOf(Progress)) && x.Frame(XOf(Progress))) {
            // A click on the main window away from the progress window.
            const QRect main = x.Client(XOf(Tarvix)), progress = *x.Framed(XOf(Progress));
            const QPoint at(main.left() + 20, main.top() + main.height() / 3);
            ASSERT_FALSE(progress.contains(at));
            x.Click(at);
            phase = Clicked;
            clock.restart();
        } else if (phase == Clicked && clock.elapsed() > 400) {
            EXPECT_EQ(x.TransientFor(XOf(Progress)), XOf(Tarvix));
            const std::vector<XWin> stack = x.Stacking();
            const auto at = [&](XWin W) { return std::find(stack.begin(), stack.end(), W) - stack.begin(); };
            EXPECT_GT(at(XOf(Progress)), at(XOf(Tarvix))) << "the progress window lies below the main window";
            EXPECT_TRUE(Progress->Visible());
            x.CloseByManager(XOf(Progress));
            phase = Closing;
            closing.start();
        }
    }
    ASSERT_EQ(phase, Closing);
    EXPECT_TRUE(Tarvix->InterruptFlag) << "the run went on after its window was closed";
    EXPECT_LT(closing.elapsed(), 2000);
    EXPECT_FALSE(Progress->Visible());
    Progress->Close();
}

TEST_F(UnderOpenbox, TheKeysReachTheGridAfterAStatusOrProgressWindowCloses)
{
    ShowFramed(Tarvix);
    Tarvix->MainGrid->SetFocus();
    ExpectKeysReachTheGrid("start");
    const QString book = Path(QStringLiteral("matrix.xls"));
    const struct
    {
        const char *Name;
        std::function<void()> Do;
    } cases[] = {
        {"File > Save As > Excel",
         [&] {
             TUiScript script;
             script.FileNameNext(book);
             Tarvix->Excelxls3Click(nullptr);
         }},
        {"File > Open > Excel",
         [&] {
             TUiScript script;
             script.FileNameNext(book);
             Tarvix->eXcelxls1Click(nullptr);
         }},
        {"a run",
         [&] {
             Tarvix->Iterations = 200;
             Tarvix->InterruptFlag = false;
             StartProgress(QStringLiteral("Co-occurrence"));
             for (int k = 0; k < Tarvix->Iterations && !SimulationInterrupted(); ++k) {
                 QThread::usleep(500);
                 Progress->StepIteration();
             }
             Progress->Close();
         }},
    };
    for (const auto &c : cases) {
        c.Do();
        Settle();
        ExpectKeysReachTheGrid(c.Name);
    }
    EXPECT_TRUE(QFile::exists(book));
}

// File > Open through the file dialog as a user goes through it (the name typed, its list of
// completions open, Return), again and again: each time the main window is the active one again, the
// grid takes the keys and its table's focused cell, the one a screen reader is told of, is the cell
// each arrow moves to.
TEST_F(UnderOpenbox, AfterFileOpenTheGridTakesTheKeysAndTellsTheReader)
{
    const QString file = Write(QStringLiteral("meadow.txt"),
                               "species site1 site2 site3\r\nAgrostol 1 0 3\r\nPoa 0 1 2\r\nCarex 4 0 1\r\n");
    ShowFramed(Tarvix);
    Tarvix->MainGrid->SetFocus();
    Settle();
    QTimer typist;
    typist.setInterval(20);
    QObject::connect(&typist, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || QApplication::activeWindow() != dialog || !QApplication::focusWidget())
            return;
        typist.stop();
        userTypes(file);
        WaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 1000);
        userKey(Qt::Key_Return);
    });
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        typist.start();
        Tarvix->Spacedelimitedtext1Click(nullptr);
        Settle();
        EXPECT_EQ(Tarvix->FileName, file);
        ExpectKeysReachTheGrid("File > Open");
        TProStringGrid *g = Tarvix->MainGrid;
        userKey(Qt::Key_Right);
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(g->Widget());
        QAccessibleInterface *cell = table ? table->focusChild() : nullptr;
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->state().focused);
        EXPECT_EQ(cell->text(QAccessible::Name), g->Cells(g->Col(), g->Row()));
    }
}
