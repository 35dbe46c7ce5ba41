// The windows under a real window manager (openbox on its own Xvfb display), where the frame is
// the manager's, a click raises the window under it and the focus moves as the manager says:
// the framed main window fits the screen, the progress window stays above the main window and
// closing it by its frame stops the run, and the keys reach the grid again after a status or
// progress window closes. Every dialog, box and results window belongs to the window it is shown
// over, and as one closes the window under it takes the keys with no other program's window
// given the focus in between (a second program, this one again, shows a window beside them).
//
// The test WindowManager starts the display and the manager once and runs this program on it
// once per text size (QT_SCALE_FACTOR), to run the UnderOpenbox tests there. Positions are read
// from the X server itself, in its pixels.
#include "tests/common/RerunSelf.h"
#include "tests/common/WindowClicks.h"
#include "tests/tarvix/windowmanager/XDesktop.h"
#include "tests/tarvix/windowmanager/XView.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"

#include "app/AnalysisLinks.h"
#include "framework/controls/FileDialog.h"
#include "framework/controls/Menus.h"
#include "framework/controls/UiSeam.h"
#include "gridio/ProGridExcelIO.h"
#include "models/macroecology/MacroecologyMain.h"
#include "models/macroecology/MacroecologyOpts.h"
#include "models/macroecology/MacroecologyUserDefined.h"
#include "models/presence_absence/CoOccurrenceOpts.h"
#include "models/presence_absence/CoOccurrenceUserDefined.h"
#include "models/standard/ChiSquareOpts.h"
#include "workspace/ExcelExport.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/progressexcel.h"

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

namespace {

const char kScaleVariable[] = "TARVIX_TEST_WM_SCALE";
const char kOtherVariable[] = "TARVIX_TEST_WM_OTHER";
const char *const kScales[] = {"1", "1.25", "1.5"};

XWin XOf(TForm *Form) { return XWin(Form->Widget()->winId()); }
XWin XOf(QWidget *Window) { return Window ? XWin(Window->winId()) : 0; }

// Another program on the display, for as long as the object lives: this test program run again,
// showing a window with a field that takes the keys (OtherProgram below).
class TOtherProgram
{
public:
    ~TOtherProgram()
    {
        if (run_.state() != QProcess::NotRunning) {
            run_.kill();
            run_.waitForFinished(3000);
        }
    }

    // Its window, shown; 0 when it did not show.
    XWin Start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kOtherVariable), QStringLiteral("1"));
        env.remove(QString::fromLatin1(kScaleVariable));
        run_.setProcessEnvironment(env);
        run_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OtherProgram.*")});
        XWin window = 0;
        WaitFor([&] {
            const QByteArray line = run_.canReadLine() ? run_.readLine() : QByteArray();
            if (line.startsWith("window "))
                window = line.mid(7).trimmed().toULong();
            return window != 0 || run_.state() == QProcess::NotRunning;
        }, 10000);
        return window;
    }

private:
    QProcess run_;
};

// Steps run in turn from the event loop, each as soon as what it waits for is so: they reach
// into the modal windows, whose ShowModal returns only as they close. A step that opens one lets
// the next steps run inside it. A step that waits too long, or a modal window left open long after
// the last step, gives way: every modal window is closed, so that the command in hand ends.
class TSteps
{
public:
    TSteps()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (next_ < steps_.size() && steps_[next_].first()) {
                // Its own timer: a step that opens a modal window runs inside it till it closes.
                QTimer::singleShot(0, qApp, steps_[next_++].second);
                waiting_.restart();
            } else if (waiting_.elapsed() > 10000) {
                if (QWidget *modal = QApplication::activeModalWidget())
                    modal->close();
            }
        });
        waiting_.start();
        timer_.start(10);
    }
    void When(std::function<bool()> Ready, std::function<void()> Do)
    {
        steps_.emplace_back(std::move(Ready), std::move(Do));
    }
    // The steps that ran: all of them when nothing kept one waiting.
    size_t Done() const { return next_; }
    size_t Count() const { return steps_.size(); }

private:
    QTimer timer_;
    QElapsedTimer waiting_;
    std::vector<std::pair<std::function<bool()>, std::function<void()>>> steps_;
    size_t next_ = 0;
};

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
        destroy(CoOccurrenceUserDefined);
        destroy(CoOccurrenceOpts);
        destroy(ChiSquareOpts);
        destroy(MacroEcologyUD2);
        destroy(MacroEcologyUD1);
        destroy(MacroEcology);
        destroy(MacroecologyOpts);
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
        // The manager tells its active window once it has taken the focus change in.
        EXPECT_TRUE(WaitFor([&] { return x.ActiveWindow() == XOf(Tarvix); }, 2000))
            << "the window manager's active window is " << x.ActiveWindow() << ", not the main window " << XOf(Tarvix);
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

    // Macroecology's forms over a matrix whose columns x and y hold a cloud of points.
    void MakeMacroecology()
    {
        MacroecologyOpts = create<TMacroecologyOpts>();
        MacroEcology = create<TMacroEcology>();
        MacroEcologyUD1 = create<TMacroEcologyUD1>();
        MacroEcologyUD2 = create<TMacroEcologyUD2>();
        LinkAnalyses();
        TProStringGrid *g = Tarvix->MainGrid;
        const char *const points[][2] = {{"2", "1"}, {"6", "3"}, {"4", "8"}, {"10", "5"}, {"7", "2"}, {"3", "6"}};
        g->SetRowCount(7);
        g->SetColCount(3);
        g->SetCells(0, 0, QStringLiteral("species"));
        g->SetCells(1, 0, QStringLiteral("x"));
        g->SetCells(2, 0, QStringLiteral("y"));
        for (int r = 1; r <= 6; ++r) {
            g->SetCells(0, r, QStringLiteral("sp%1").arg(r));
            g->SetCells(1, r, QString::fromLatin1(points[r - 1][0]));
            g->SetCells(2, r, QString::fromLatin1(points[r - 1][1]));
        }
    }

    // Analyze > 3 Macroecology as a user opens it, by keys to the window manager's active window,
    // then the steps run until the last window they close has gone.
    void MacroecologyByKeys(const TSteps &Steps)
    {
        x.Keys({"Alt_L", "a"});
        ASSERT_TRUE(WaitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }, 5000))
            << "Alt+A opened no menu";
        x.Keys({"3"});
        EXPECT_TRUE(WaitFor([&] { return Steps.Done() == Steps.Count() && !QApplication::activeModalWidget(); }, 60000))
            << "a step waited in vain for the window that should take the keys";
    }

    // The program's window that the keys go to, for the program and for the window manager alike.
    bool Active(QWidget *Window)
    {
        x.Sync();
        return Window && Window->isVisible() && QApplication::activeWindow() == Window &&
               x.ActiveWindow() == XOf(Window);
    }
    bool Active(TForm *Form) { return Active(Form->Widget()); }

    // The main window shown with Macroecology's forms and another program open, which the user
    // was at a moment ago and left by Alt+Tab; from then on each time that program's window is
    // given the focus is recorded.
    void BesideAnotherProgram(TOtherProgram &Other, XWin &Window)
    {
        Window = Other.Start();
        ASSERT_NE(Window, 0u) << "the other program did not show";
        ASSERT_TRUE(WaitFor([&] { return x.Viewable(Window) && x.Frame(Window).has_value(); }, 5000));
        // The user was at it: a click into it.
        x.Click(x.Client(Window).center());
        ASSERT_TRUE(WaitFor([&] { return x.ActiveWindow() == Window; }, 5000)) << "the other program took no focus";
        MakeMacroecology();
        ShowFramed(Tarvix);
        Tarvix->MainGrid->SetFocus();
        ASSERT_TRUE(WaitFor([&] { return Active(Tarvix); }, 5000)) << "the main window took no focus";
        x.SwitchWindow();
        ASSERT_TRUE(WaitFor([&] { return x.ActiveWindow() == Window; }, 5000)) << "Alt+Tab did not reach the other program";
        x.SwitchWindow();
        ASSERT_TRUE(WaitFor([&] { return Active(Tarvix); }, 5000)) << "Alt+Tab did not come back";
        Settle();
        x.WatchFocus(Window);
        x.FocusGiven();
    }

    TXView x;
};

// The message boxes that show while it lives, by their texts.
class TBoxWatch : public QObject
{
public:
    TBoxWatch() { qApp->installEventFilter(this); }
    ~TBoxWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *Object, QEvent *Event) override
    {
        if (Event->type() == QEvent::Show)
            if (auto *box = qobject_cast<QMessageBox *>(Object))
                Texts << box->text().remove(QChar(0x200B));
        return false;
    }
    QStringList Texts;
};

QMessageBox *BoxUp() { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }

}  // namespace

// The other program of the tests under openbox: a window with a field that takes the keys, until
// the test that started it ends it. It tells its window on its output.
TEST(OtherProgram, ShowsAWindowUntilEnded)
{
    if (!qEnvironmentVariableIsSet(kOtherVariable))
        GTEST_SKIP() << "started by the tests under openbox";
    QWidget window;
    window.setWindowTitle(QStringLiteral("Another program"));
    auto *field = new QLineEdit(QStringLiteral("species1 site1 0"), &window);
    field->setGeometry(10, 10, 300, 30);
    window.resize(320, 50);
    window.show();
    std::printf("window %lu\n", static_cast<unsigned long>(window.winId()));
    std::fflush(stdout);
    QEventLoop loop;
    loop.exec();
}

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

// File > Open of a text matrix and of a workbook through the file dialog as a user goes through it
// (the name typed, its list of completions open, Return), again and again, each time another file:
// each time the main window is the active one again, the grid takes the keys and its table's focused
// cell, the one a screen reader is told of, is the cell each arrow moves to. The focus comes back to
// the grid only once the window, and the table named by it, bear the new file's name, so that a
// reader hears the window by it, even where the window answers during the import (a status window
// whose bar follows the rows read).
TEST_F(UnderOpenbox, AfterFileOpenTheGridTakesTheKeysAndTellsTheReader)
{
    TProStringGrid *g = Tarvix->MainGrid;
    const auto book = [&](const char *Name, const QStringList &Rows) {
        g->SetRowCount(Rows.size());
        g->SetColCount(4);
        for (int r = 0; r < Rows.size(); ++r)
            for (int c = 0; c < 4; ++c)
                g->SetCells(c, r, Rows[r].split(QLatin1Char(' '))[c]);
        EXPECT_TRUE(WriteWorkbook(Tarvix->ProGridExcelIO1, Path(QString::fromLatin1(Name))));
        return Path(QString::fromLatin1(Name));
    };
    const struct
    {
        const char *Name;
        TMenuItem *Open;
        QString Files[2];
    } commands[] = {
        {"Space delimited",
         Tarvix->Spacedelimitedtext1,
         {Write(QStringLiteral("meadow.txt"), "species site1 site2 site3\r\nAgrostol 1 0 3\r\nPoa 0 1 2\r\nCarex 4 0 1\r\n"),
          Write(QStringLiteral("dune.txt"), "species a b c\r\nCladstel 1 0 1\r\nPleuschr 0 1 1\r\nCarex 2 0 1\r\n")}},
        {"Excel",
         Tarvix->eXcelxls1,
         {book("fen.xls", {"species s1 s2 s3", "Sphagnum 1 0 2", "Carex 0 3 1"}),
          book("heath.xls", {"species h1 h2 h3", "Calluna 2 1 0", "Erica 0 1 1", "Empetrum 1 1 0"})}},
    };
    Tarvix->ProGridExcelIO1->OnProgress = [](TObject *, int, int, int Row, int Rows) {
        Excelstatus->ProgressBar1->SetMax(Rows);
        Excelstatus->ProgressBar1->SetPosition(Row);
        Application->ProcessMessages();
    };
    ShowFramed(Tarvix);
    g->SetFocus();
    Settle();
    // The window's caption and the table's name each time the grid took the focus.
    struct TFocusNames : QObject
    {
        QStringList Names;
        bool eventFilter(QObject *Object, QEvent *Event) override
        {
            if (Event->type() == QEvent::FocusIn) {
                Names << Tarvix->Caption();
                if (QAccessibleInterface *table = QAccessible::queryAccessibleInterface(Object))
                    Names << table->text(QAccessible::Name);
            }
            return false;
        }
    } focusNames;
    g->Widget()->installEventFilter(&focusNames);
    QString file;
    QTimer typist;
    typist.setInterval(20);
    QObject::connect(&typist, &QTimer::timeout, [&] {
        auto *dialog = dynamic_cast<TFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || QApplication::activeWindow() != dialog || !QApplication::focusWidget())
            return;
        typist.stop();
        userTypes(file);
        WaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 1000);
        userKey(Qt::Key_Return);
    });
    for (const auto &command : commands)
        for (int round = 1; round <= 4; ++round) {
            SCOPED_TRACE(testing::Message() << command.Name << ", " << round);
            file = command.Files[round % 2];
            focusNames.Names.clear();
            typist.start();
            command.Open->Click();
            Settle();
            EXPECT_EQ(Tarvix->FileName, file);
            ExpectKeysReachTheGrid("File > Open");
            EXPECT_FALSE(focusNames.Names.isEmpty());
            for (const QString &name : focusNames.Names)
                EXPECT_TRUE(name.endsWith(QFileInfo(file).fileName()))
                    << "the grid took the focus back under " << name.toStdString();
            userKey(Qt::Key_Right);
            QAccessibleInterface *table = QAccessible::queryAccessibleInterface(g->Widget());
            QAccessibleInterface *cell = table ? table->focusChild() : nullptr;
            ASSERT_NE(cell, nullptr);
            EXPECT_TRUE(cell->state().focused);
            EXPECT_EQ(cell->text(QAccessible::Name), g->Cells(g->Col(), g->Row()));
        }
    g->Widget()->removeEventFilter(&focusNames);
    Tarvix->ProGridExcelIO1->OnProgress = nullptr;
}

// Each kind of window shown modally belongs to the window it shows over: a dialog, a sizeable
// options window, and a weights editor shown from its options window. Only the sizeable one takes
// a new size from the user.
TEST_F(UnderOpenbox, EveryModalWindowBelongsToTheWindowItShowsOver)
{
    ChiSquareOpts = create<TChiSquareOpts>();
    CoOccurrenceOpts = create<TCoOccurrenceOpts>();
    CoOccurrenceUserDefined = create<TCoOccurrenceUserDefined>();
    ShowFramed(Tarvix);
    // Each window with whether the user may give it a size (only the options window and the
    // weights editor lay out anew).
    using TChain = std::vector<std::pair<TForm *, bool>>;
    const TChain chains[] = {{{TarvixAbout, false}},
                             {{ChiSquareOpts, true}},
                             {{CoOccurrenceOpts, false}, {CoOccurrenceUserDefined, true}}};
    for (const TChain &chain : chains) {
        TSteps steps;
        TForm *over = Tarvix;
        for (size_t k = 0; k < chain.size(); ++k) {
            TForm *const window = chain[k].first, *const owner = over,
                         *const next = k + 1 < chain.size() ? chain[k + 1].first : nullptr;
            const bool sizeable = chain[k].second;
            steps.When([&, window] { return Active(window); }, [&, window, owner, next, sizeable] {
                EXPECT_EQ(x.TransientFor(XOf(window)), XOf(owner))
                    << window->Name().toStdString() << " does not belong to " << owner->Name().toStdString();
                // A dialog of fixed frame cannot be resized or maximized; a sizeable one can.
                const QStringList actions = x.AllowedActions(XOf(window));
                EXPECT_EQ(actions.contains(QStringLiteral("RESIZE")), sizeable) << window->Name().toStdString() << ": " << actions.join(QLatin1Char(' ')).toStdString();
                EXPECT_EQ(actions.contains(QStringLiteral("MAXIMIZE_VERT")), sizeable) << window->Name().toStdString();
                if (next)
                    next->ShowModal();
                window->Close();
            });
            over = window;
        }
        chain.front().first->ShowModal();
        EXPECT_EQ(steps.Done(), steps.Count()) << chain.back().first->Name().toStdString() << " did not take the keys";
        Settle();
    }
}

// Macroecology's end-points dialog by keys alone, with another program open: a field's bad value
// refused by the use button's box, then the close box (Alt+F4) with its two boxes, then the dialog
// opened again and left by Esc, which cancels at once. Every dialog and box belongs to the window
// it shows over, and each time one closes the window under it takes the keys with the other
// program's window never given the focus.
TEST_F(UnderOpenbox, TheEndPointsDialogAndItsBoxesGiveTheKeysBackToTheWindowUnderThem)
{
    TOtherProgram other;
    XWin otherWindow = 0;
    ASSERT_NO_FATAL_FAILURE(BesideAnotherProgram(other, otherWindow));
    TForm *const opts = MacroecologyOpts, *const ud1 = MacroEcologyUD1;
    const auto ownerIs = [&](QWidget *Window, QWidget *Owner, const char *What) {
        EXPECT_EQ(x.TransientFor(XOf(Window)), XOf(Owner)) << What << " does not belong to the window it shows over";
    };
    const auto noOtherFocus = [&](const char *After) {
        Settle();
        EXPECT_TRUE(x.FocusGiven().empty()) << "the other program's window was given the focus " << After;
    };
    const auto toMinimumY = [&] {
        QWidget *const field = MacroEcologyUD1->MinimumYEdit->Widget();
        for (int tabs = 0; tabs < 6 && QApplication::focusWidget() != field; ++tabs)
            userKey(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), field);
        userKey(Qt::Key_A, Qt::ControlModifier);
        userTypes(QStringLiteral("1e5x"));
    };
    const auto answerBox = [&](QWidget *Over) {
        ownerIs(BoxUp(), Over, "a message box");
        userKey(Qt::Key_Return);
    };
    const QString refused = QStringLiteral("Minimum Y is not a number: \"1e5x\"");
    TBoxWatch boxes;
    QString opened;
    TSteps steps;
    steps.When([&] { return Active(opts); }, [&] {
        ownerIs(opts->Widget(), Tarvix->Widget(), "the options dialog");
        // Constraints: user-defined (uniform), which opens the end-points dialog.
        userKey(Qt::Key_N, Qt::AltModifier);
        userKey(Qt::Key_Down);
    });
    steps.When([&] { return Active(ud1); }, [&] {
        ownerIs(ud1->Widget(), opts->Widget(), "the end-points dialog");
        opened = MacroEcologyUD1->MinimumYEdit->Text();
        toMinimumY();
        userKey(Qt::Key_U, Qt::AltModifier);
    });
    steps.When([&] { return Active(BoxUp()); }, [&] { answerBox(ud1->Widget()); });
    steps.When([&] { return Active(ud1); }, [&] {
        noOtherFocus("after the use button's box");
        x.Keys({"Alt_L", "F4"});
    });
    steps.When([&] { return Active(BoxUp()); }, [&] { answerBox(ud1->Widget()); });
    steps.When([&] { return Active(BoxUp()); }, [&] { answerBox(ud1->Widget()); });
    steps.When([&] { return Active(opts); }, [&] {
        noOtherFocus("after the close box's two boxes");
        EXPECT_EQ(boxes.Texts, QStringList({refused, refused, QStringLiteral("Restoring previous values!")}));
        EXPECT_EQ(MacroEcologyUD1->MinimumYEdit->Text(), opened);
        userKey(Qt::Key_E, Qt::AltModifier);
    });
    steps.When([&] { return Active(ud1); }, [&] {
        boxes.Texts.clear();
        toMinimumY();
        userKey(Qt::Key_Escape);
    });
    steps.When([&] { return Active(opts); }, [&] {
        EXPECT_EQ(boxes.Texts, QStringList()) << "Esc checked the values instead of cancelling";
        noOtherFocus("after Esc");
        EXPECT_EQ(MacroEcologyUD1->MinimumYEdit->Text(), opened);
        userKey(Qt::Key_Escape);
    });
    MacroecologyByKeys(steps);
    noOtherFocus("after the options dialog");
    ExpectKeysReachTheGrid("after the options dialog");
}

// A results window belongs to the main window: one Alt+Tab from it reaches the other program and
// the next comes back to it (never to the main window it blocks), and as it closes the main
// window takes the keys with the other program's window never given the focus.
TEST_F(UnderOpenbox, AResultsWindowBelongsToTheMainWindowAndAltTabGoesOutAndBack)
{
    TOtherProgram other;
    XWin otherWindow = 0;
    ASSERT_NO_FATAL_FAILURE(BesideAnotherProgram(other, otherWindow));
    TSteps steps;
    steps.When([&] { return Active(MacroecologyOpts); }, [&] { userKey(Qt::Key_R, Qt::AltModifier); });
    steps.When([&] { return Active(MacroEcology); }, [&] {
        EXPECT_EQ(x.TransientFor(XOf(MacroEcology)), XOf(Tarvix)) << "the results window belongs to no window";
        Settle();
        EXPECT_TRUE(x.FocusGiven().empty())
            << "the other program's window was given the focus between the options window and the results";
        x.SwitchWindow();
        EXPECT_TRUE(WaitFor([&] { return x.ActiveWindow() == otherWindow; }, 3000))
            << "one Alt+Tab from the results window did not reach the other program";
        x.SwitchWindow();
        EXPECT_TRUE(WaitFor([&] { return Active(MacroEcology); }, 3000))
            << "the next Alt+Tab did not come back to the results window";
        Settle();
        x.FocusGiven();
        userKey(Qt::Key_Escape);
    });
    MacroecologyByKeys(steps);
    Settle();
    EXPECT_TRUE(x.FocusGiven().empty()) << "the other program's window was given the focus as the results window closed";
    ExpectKeysReachTheGrid("after the results window");
}
