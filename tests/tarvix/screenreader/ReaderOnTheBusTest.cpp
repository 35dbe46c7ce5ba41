// What a screen reader hears over the accessibility bus (AT-SPI), by keys alone: the program runs
// with accessibility on, on a session bus and an X display of its own under openbox, its keys
// pressed through the X server, and a listener registered on the bus as Orca registers
// (tests/common/busreader.py) reports each event as it reaches a reader, with what the reader
// reads of the object then. Where Orca itself is installed, a run under Orca reads what it would
// have said from its debug log.
//
// The tests ScreenReader.* start the display, the manager and the bus and run this program there
// (OnTheBus.*, UnderOrca.*); each skips saying why where a part cannot be had.
#include "tests/common/RerunSelf.h"
#include "tests/common/WindowClicks.h"
#include "tests/tarvix/cooccurrence/Fixture.h"
#include "tests/tarvix/windowmanager/XDesktop.h"

#include "framework/controls/FileDialog.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/UiSeam.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <unistd.h>
#include <vector>

namespace readeronthebustest {

const char kBusVariable[] = "TARVIX_TEST_READER_BUS";
const char kOrcaVariable[] = "TARVIX_TEST_READER_ORCA";

QString ListenerScript() { return QStringLiteral(TARVIX_TEST_DATA "/../common/busreader.py"); }

// Why the listener cannot run here; empty when it can.
QString WhyNoListener()
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("python3 is not installed");
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
        return QStringLiteral("python3-pyatspi (the accessibility bus's Python client, as Orca uses) is not installed");
    return QString();
}

// Runs the tests Filter on a desktop of their own with a session bus, accessibility on.
void RunOnTheBus(const QString &Filter, const char *Variable)
{
    TDesktop desktop;
    const QString why = desktop.Start(260);
    if (!why.isEmpty())
        GTEST_SKIP() << "no display to test on: " << why.toStdString();
    if (const QString no = WhyNoListener(); !no.isEmpty())
        GTEST_SKIP() << "no listener on the accessibility bus: " << no.toStdString();
    const QString bus = desktop.StartSessionBus();
    if (bus.isEmpty())
        GTEST_SKIP() << "no session bus (dbus-daemon) to start the accessibility bus on";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), desktop.DisplayName());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    env.insert(QString::fromLatin1(Variable), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
    ExpectRerunPasses(env, Filter, 300000);
}

TEST(ScreenReader, EachKeyIsHeardOverTheAccessibilityBus)
{
    RunOnTheBus(QStringLiteral("OnTheBus.*"), kBusVariable);
}

TEST(ScreenReader, OrcaSaysWhereTheKeysLand)
{
    if (QStandardPaths::findExecutable(QStringLiteral("orca")).isEmpty())
        GTEST_SKIP() << "Orca is not installed (Debian's orca); the listener's tests stand for it";
    // Orca will not start beside another Orca of the same user.
    QProcess others;
    others.start(QStringLiteral("pgrep"), {QStringLiteral("-u"), QString::number(::getuid()), QStringLiteral("-x"), QStringLiteral("orca")});
    if (others.waitForFinished(5000) && others.exitCode() == 0)
        GTEST_SKIP() << "another Orca of this user runs, beside which Orca will not start";
    RunOnTheBus(QStringLiteral("UnderOrca.*"), kOrcaVariable);
}

// One event as a reader got it.
struct THeard
{
    QString Kind, Role, Name, Label, Value, RowHeader, ColumnHeader;
    bool Focused = false;

    // What Orca says first of an object the focus lands on: its label, else its name, then a
    // combo box's value.
    QString Said() const { return ((Label.isEmpty() ? Name : Label) + QLatin1Char(' ') + Value).trimmed(); }
    bool Cell() const { return Role == QLatin1String("table cell"); }
    QString Headers() const { return RowHeader + " / " + ColumnHeader; }
};

// The listener on the bus, for as long as the object lives.
class TBusListener
{
public:
    ~TBusListener()
    {
        if (run_.state() != QProcess::NotRunning) {
            run_.kill();
            run_.waitForFinished(3000);
        }
    }
    bool Start()
    {
        run_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run_.start(QStringLiteral("/usr/bin/python3"), {ListenerScript()});
        return WaitFor([&] {
            pump();
            return ready_ || run_.state() == QProcess::NotRunning;
        }, 20000) && ready_;
    }
    // The events heard since the last Forget.
    const QList<THeard> &Heard()
    {
        pump();
        return heard_;
    }
    void Forget()
    {
        Settle();
        heard_.clear();
    }
    // Waits until the program and the bus are quiet: nothing new heard for a while.
    void Settle(int QuietMs = 400)
    {
        QElapsedTimer quiet;
        quiet.start();
        QElapsedTimer all;
        all.start();
        qsizetype last = -1;
        while (quiet.elapsed() < QuietMs && all.elapsed() < 8000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
            pump();
            if (heard_.size() != last) {
                last = heard_.size();
                quiet.restart();
            }
        }
    }
    // The focus landings heard since the last Forget.
    QList<THeard> Focus()
    {
        QList<THeard> out;
        for (const THeard &h : Heard())
            if (h.Kind == QLatin1String("focus"))
                out << h;
        return out;
    }
    QString Describe()
    {
        QStringList lines;
        for (const THeard &h : Heard())
            lines << QStringList{h.Kind, h.Role, h.Name, h.Label, h.Value, h.RowHeader, h.ColumnHeader}.join(QLatin1Char('|'));
        return lines.join(QLatin1Char('\n'));
    }

private:
    void pump()
    {
        while (run_.canReadLine()) {
            const QStringList f = QString::fromUtf8(run_.readLine()).chopped(1).split(QLatin1Char('\t'));
            if (f.value(0) == QLatin1String("ready")) {
                ready_ = true;
                continue;
            }
            THeard h;
            h.Kind = f.value(0);
            h.Role = f.value(1);
            h.Name = f.value(2);
            if (h.Kind == QLatin1String("focus")) {
                h.Label = f.value(3);
                h.Value = f.value(4);
                h.RowHeader = f.value(5);
                h.ColumnHeader = f.value(6);
            } else if (h.Kind == QLatin1String("name")) {
                h.Focused = f.value(3) == QLatin1String("1");
            }
            heard_ << h;
        }
    }

    QProcess run_;
    bool ready_ = false;
    QList<THeard> heard_;
};

// Keys pressed through the X server, as a user presses them: {"Control_L", "a"} holds Ctrl and
// presses A. Text is typed key by key.
void Press(std::initializer_list<const char *> Keys)
{
    TXView x;
    x.Keys(Keys);
    x.Sync();
}

void Type(const QString &Text)
{
    for (const QChar ch : Text) {
        const QByteArray name = ch == QLatin1Char('.') ? QByteArray("period")
                              : ch == QLatin1Char(' ') ? QByteArray("space")
                                                       : QString(ch).toLatin1();
        Press({name.constData()});
    }
}

// Runs Step once Ready holds, from the event loop, so that it runs inside a modal window's loop;
// Done() tells once it ran.
class TWhen
{
public:
    TWhen(std::function<bool()> Ready, std::function<void()> Step) : ready_(std::move(Ready)), step_(std::move(Step))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (!ready_())
                return;
            timer_.stop();
            step_();
            done_ = true;
        });
        timer_.start();
    }
    bool Done() const { return done_; }

private:
    std::function<bool()> ready_;
    std::function<void()> step_;
    QTimer timer_;
    bool done_ = false;
};

const QByteArray kMeadow = "species s1 s2 s3\r\nAchimill 1 0 3\r\nAgrostol 0 1 2\r\nPoatriv 1 1 0\r\n";

class OnTheBus : public CoOccurrenceFixture
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kBusVariable) && !qEnvironmentVariableIsSet(kOrcaVariable))
            GTEST_SKIP() << "run by ScreenReader on a bus of its own";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        CoOccurrenceFixture::SetUp();
        // The main window as the program block makes it: the application's main form.
        destroy(Tarvix);
        Application->CreateForm(Tarvix);
        LinkAnalyses();
        ASSERT_TRUE(listener.Start()) << "the listener did not register on the bus";
    }

    void TearDown() override
    {
        if (!qEnvironmentVariableIsSet(kBusVariable) && !qEnvironmentVariableIsSet(kOrcaVariable))
            return;
        for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i)
            QApplication::activeModalWidget()->close();
        CoOccurrenceFixture::TearDown();
    }

    // The matrix of a file opened (without its dialog), the main window shown with the keys, the
    // grid's first data cell current.
    TProStringGrid *OpenMeadow()
    {
        const QString file = Write(QStringLiteral("meadow.txt"), kMeadow);
        {
            TUiScript script;
            script.FileNameNext(file);
            Tarvix->Spacedelimitedtext1->Click();
        }
        TProStringGrid *g = Tarvix->MainGrid;
        Tarvix->Show();
        EXPECT_TRUE(WaitFor([] { return Tarvix->Widget()->isVisible() && QGuiApplication::focusWindow() == Tarvix->Widget()->windowHandle(); }, 5000));
        EXPECT_TRUE(WaitFor([] { return QAccessible::isActive(); }, 10000)) << "Qt's bridge to the accessibility bus is off";
        g->SetFocus();
        g->SetCol(1);
        g->SetRow(1);
        listener.Settle();
        return g;
    }

    TBusListener listener;
};

// Ctrl+A selects every cell but leaves the current cell where it was and opens no edit: what is
// typed next goes to the cell the reader last heard.
TEST_F(OnTheBus, CtrlAKeepsTheCellTheReaderLastHeard)
{
    TProStringGrid *g = OpenMeadow();
    Press({"Right"});
    Press({"Left"});
    listener.Settle();
    ASSERT_FALSE(listener.Focus().isEmpty()) << listener.Describe().toStdString();
    ASSERT_EQ(listener.Focus().last().Headers(), "Achimill / s1") << listener.Describe().toStdString();
    listener.Forget();

    Press({"Control_L", "a"});
    listener.Settle();
    EXPECT_EQ(g->Col(), 1);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_FALSE(g->EditorMode());
    const TGridRect all = g->Selection();
    EXPECT_EQ(QList<int>({all.Left, all.Top, all.Right, all.Bottom}), QList<int>({1, 1, 3, 3}));
    for (const THeard &h : listener.Focus())
        EXPECT_EQ(h.Headers(), "Achimill / s1") << "the reader was told of another cell: " << listener.Describe().toStdString();

    Type(QStringLiteral("1000"));
    Press({"Return"});
    listener.Settle();
    EXPECT_EQ(g->Cells(1, 1), "1000");
    EXPECT_EQ(g->Cells(3, 3), "0");
}

// Tab and Shift+Tab land on the next cell, the last one wrapping to the first, and the reader
// hears each cell reached with its row and column titles, as the arrows give them.
TEST_F(OnTheBus, TabTellsTheCellItReachesWithItsTitles)
{
    TProStringGrid *g = OpenMeadow();
    listener.Forget();
    struct TStep
    {
        std::initializer_list<const char *> Keys;
        int Col, Row;
        const char *Headers;
    };
    const std::vector<TStep> steps = {
        {{"Tab"}, 2, 1, "Achimill / s2"},
        {{"Tab"}, 3, 1, "Achimill / s3"},
        {{"Tab"}, 1, 2, "Agrostol / s1"},
        {{"Shift_L", "Tab"}, 3, 1, "Achimill / s3"},
    };
    for (const TStep &step : steps) {
        SCOPED_TRACE(step.Headers);
        listener.Forget();
        Press(step.Keys);
        listener.Settle();
        EXPECT_EQ(g->Col(), step.Col);
        EXPECT_EQ(g->Row(), step.Row);
        const QList<THeard> focus = listener.Focus();
        ASSERT_FALSE(focus.isEmpty()) << "nothing heard";
        QStringList cells;
        for (const THeard &h : focus)
            if (h.Cell())
                cells << h.Headers();
        EXPECT_TRUE(cells.contains(step.Headers)) << listener.Describe().toStdString();
        // Whatever the focus ends on names the cell reached.
        const THeard &last = focus.last();
        if (!last.Cell())
            EXPECT_EQ(last.Name, QString(step.Headers).replace(" / ", ", ")) << listener.Describe().toStdString();
    }
    // The last cell wraps to the first.
    g->SetCol(3);
    g->SetRow(3);
    listener.Forget();
    Press({"Tab"});
    listener.Settle();
    EXPECT_EQ(g->Col(), 1);
    EXPECT_EQ(g->Row(), 1);
    QStringList cells;
    for (const THeard &h : listener.Focus())
        if (h.Cell())
            cells << h.Headers();
    EXPECT_TRUE(cells.contains("Achimill / s1")) << listener.Describe().toStdString();
}

// A file dialog with a few files in a folder, shown over the main window with the keys.
class TDialogOnView
{
public:
    explicit TDialogOnView(const QString &Folder)
    {
        TFileDialogRequest request;
        request.Title = QStringLiteral("Select an ASCII file to open.");
        request.Filter = QStringLiteral("Text files(*.txt)|*.txt|All files(*.*)|*.*");
        request.FilterIndex = 1;
        request.InitialDir = Folder;
        dialog = std::make_unique<TFileDialog>(request, Tarvix->Widget());
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        WaitFor([&] { return QGuiApplication::focusWindow() == dialog->windowHandle(); }, 5000);
    }
    std::unique_ptr<TFileDialog> dialog;
};

// Each combo box of the file dialog tells its value as the focus lands on it: the folder listed
// and the type of file listed.
TEST_F(OnTheBus, TheFileDialogsCombosTellTheirValues)
{
    OpenMeadow();
    Write(QStringLiteral("dunepa.txt"), kMeadow);
    TDialogOnView open(QDir::currentPath());
    listener.Forget();
    QStringList combos;
    for (int i = 0; i < 14 && combos.size() < 2; ++i) {
        Press({"Tab"});
        listener.Settle(250);
        for (const THeard &h : listener.Focus())
            if (h.Role == QLatin1String("combo box") && !combos.contains(h.Said()))
                combos << h.Said();
        listener.Forget();
    }
    combos.sort();
    EXPECT_EQ(combos, QStringList({"Files of type: Text files(*.txt)", "Look in: " + QDir::toNativeSeparators(QDir::currentPath())}));
}

// Typed letters, Down to a completion the reader hears, one Return: the file is chosen.
TEST_F(OnTheBus, OneReturnOpensTheCompletionChosen)
{
    OpenMeadow();
    Write(QStringLiteral("dunepa.txt"), kMeadow);
    Write(QStringLiteral("meadows.txt"), kMeadow);
    TDialogOnView open(QDir::currentPath());
    auto *name = open.dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    ASSERT_EQ(QApplication::focusWidget(), name);
    Type(QStringLiteral("du"));
    listener.Settle();
    listener.Forget();
    Press({"Down"});
    listener.Settle();
    bool heard = false;
    for (const THeard &h : listener.Focus())
        heard = heard || h.Name == QLatin1String("dunepa.txt");
    EXPECT_TRUE(heard) << listener.Describe().toStdString();
    Press({"Return"});
    listener.Settle();
    EXPECT_FALSE(open.dialog->isVisible()) << "one Return left the dialog open";
    EXPECT_EQ(open.dialog->result(), QDialog::Accepted);
    EXPECT_EQ(open.dialog->Chosen(), QStringList{QDir::current().absoluteFilePath(QStringLiteral("dunepa.txt"))});
}

// A field's label is read as shown: the resize dialog's "Number of Columns" without the "&" its
// caption carries.
TEST_F(OnTheBus, ALabelIsReadAsShown)
{
    OpenMeadow();
    QString said;
    TWhen inside([] { return TarvixRedoMatrix->Visible() && QGuiApplication::focusWindow() == TarvixRedoMatrix->Widget()->windowHandle(); },
                 [&] {
                     listener.Forget();
                     Press({"Tab"});
                     listener.Settle();
                     const QList<THeard> focus = listener.Focus();
                     said = focus.isEmpty() ? QString() : focus.last().Said();
                     Press({"Escape"});
                 });
    Press({"Control_L", "m"});
    ASSERT_TRUE(WaitFor([&] { return inside.Done() && !TarvixRedoMatrix->Visible(); }, 10000));
    EXPECT_EQ(said, "Number of Columns");
}

// In the weights window, whose one control is the table, Tab moves from cell to cell, each heard.
TEST_F(OnTheBus, TheWeightsTableIsNoKeyTrap)
{
    OpenMeadow();
    CoOccurrenceOpts->DefineWeights = 0;
    QStringList heard;
    TWhen inside([] { return CoOccurrenceUserDefined->Visible() && QGuiApplication::focusWindow() == CoOccurrenceUserDefined->Widget()->windowHandle(); },
                 [&] {
                     listener.Forget();
                     for (int i = 0; i < 4; ++i) {
                         Press({"Tab"});
                         listener.Settle();
                         const QList<THeard> focus = listener.Focus();
                         heard << (focus.isEmpty() ? QStringLiteral("<nothing>") : focus.last().Headers() + " " + focus.last().Name);
                         listener.Forget();
                     }
                     CoOccurrenceUserDefined->Close();
                 });
    QTimer::singleShot(0, [] { CoOccurrenceUserDefined->ShowModal(); });
    ASSERT_TRUE(WaitFor([&] { return inside.Done() && !CoOccurrenceUserDefined->Visible(); }, 20000));
    // From the first weight on.
    EXPECT_EQ(heard, QStringList({"Agrostol / Species Agrostol", "Agrostol / Weights 1.0", "Poatriv / Species Poatriv",
                                  "Poatriv / Weights 1.0"}));
}

// File > Open of another file through the dialog: the main window's new title is told before the
// window manager activates the window again and before the focus lands in it.
TEST_F(OnTheBus, ANewFilesNameIsToldBeforeTheWindowIsActivated)
{
    OpenMeadow();
    Write(QStringLiteral("dunepa.txt"), "species a b\r\nCladstel 1 0\r\nPleuschr 0 1\r\n");
    TWhen inside([] { return dynamic_cast<TFileDialog *>(QApplication::activeModalWidget()) &&
                             QGuiApplication::focusWindow() == QApplication::activeModalWidget()->windowHandle(); },
                 [&] {
                     Type(QStringLiteral("dunepa.txt"));
                     listener.Settle();
                     listener.Forget();
                     Press({"Return"});
                 });
    QTimer::singleShot(0, [] { Tarvix->Spacedelimitedtext1->Click(); });
    ASSERT_TRUE(WaitFor([&] { return inside.Done() && !QApplication::activeModalWidget(); }, 20000));
    listener.Settle(800);
    ASSERT_TRUE(Tarvix->Caption().endsWith("dunepa.txt"));
    const QList<THeard> heard = listener.Heard();
    qsizetype renamed = -1, activated = -1, landed = -1;
    for (qsizetype i = 0; i < heard.size(); ++i) {
        const THeard &h = heard[i];
        if (renamed < 0 && h.Kind == QLatin1String("name") && h.Role == QLatin1String("frame") && h.Name.endsWith("dunepa.txt"))
            renamed = i;
        if (activated < 0 && h.Kind == QLatin1String("activate") && h.Name.startsWith("Tarvix Professional"))
            activated = i;
        if (landed < 0 && h.Kind == QLatin1String("focus") && (h.Cell() || h.Role == QLatin1String("table")))
            landed = i;
    }
    ASSERT_GE(renamed, 0) << listener.Describe().toStdString();
    if (activated >= 0)
        EXPECT_LT(renamed, activated) << listener.Describe().toStdString();
    ASSERT_GE(landed, 0) << listener.Describe().toStdString();
    EXPECT_LT(renamed, landed) << listener.Describe().toStdString();
}

// Ctrl+Tab in a results window: the page tab list is told the new page's name before the focus
// lands on it.
TEST_F(OnTheBus, APageReachedByCtrlTabIsNamedBeforeTheFocusLands)
{
    OpenMeadow();
    TPageControl *pages = CoOccurrence->PageControl1;
    QStringList order;
    TWhen inside([] { return CoOccurrence->Visible() && QGuiApplication::focusWindow() == CoOccurrence->Widget()->windowHandle(); },
                 [&] {
                     pages->SetActivePage(CoOccurrence->TimeSheet);
                     CoOccurrence->TimeMemo->SetFocus();
                     listener.Settle();
                     for (int i = 0; i < 3; ++i) {
                         listener.Forget();
                         Press({"Control_L", "Tab"});
                         listener.Settle();
                         const QString page = StripHotkey(pages->ActivePage()->Caption());
                         for (const THeard &h : listener.Heard())
                             if (h.Role == QLatin1String("page tab list"))
                                 order << h.Kind + " " + (h.Kind == QLatin1String("name") ? h.Name : QString());
                         order << "| " + page;
                     }
                     CoOccurrence->Close();
                 });
    QTimer::singleShot(0, [] { CoOccurrence->ShowModal(); });
    ASSERT_TRUE(WaitFor([&] { return inside.Done() && !CoOccurrence->Visible(); }, 20000));
    // Before each landing on the list, its new name.
    QString expected;
    QStringList pagesReached;
    for (const QString &o : order)
        if (o.startsWith("| "))
            pagesReached << o.mid(2);
    ASSERT_EQ(pagesReached.size(), 3);
    qsizetype k = 0;
    QString name;
    for (const QString &o : order) {
        if (o.startsWith("| ")) {
            ++k;
            continue;
        }
        if (o.startsWith("name ")) {
            name = o.mid(5);
        } else if (o.startsWith("focus ")) {
            EXPECT_EQ(name, pagesReached.value(k)) << order.join(" ; ").toStdString();
        }
    }
}

}  // namespace readeronthebustest

namespace readeronthebustest {

// Orca on the bus, its speech read from its debug log ("SPEECH OUTPUT: '...'"), whether or not a
// speech server speaks it; started once for the tests that run under it.
class TOrca
{
public:
    ~TOrca()
    {
        if (run_.state() != QProcess::NotRunning) {
            run_.terminate();
            if (!run_.waitForFinished(5000))
                run_.kill();
            run_.waitForFinished(3000);
        }
    }
    // Empty when Orca listens; otherwise why not.
    QString Start()
    {
        if (!dir_.isValid())
            return QStringLiteral("no folder for Orca's settings");
        log_ = dir_.filePath(QStringLiteral("orca.log"));
        // Orca writes its log through a buffer: its settings reopen it a line at a time.
        const QString prefs = dir_.filePath(QStringLiteral("prefs"));
        QDir().mkpath(prefs);
        QFile custom(prefs + QStringLiteral("/orca-customizations.py"));
        if (!custom.open(QIODevice::WriteOnly) ||
            custom.write("import orca.debug\n"
                         "if orca.debug.debugFile:\n"
                         "    orca.debug.debugFile.flush()\n"
                         "    orca.debug.debugFile = open(orca.debug.debugFile.name, 'a', buffering=1)\n") < 0)
            return QStringLiteral("cannot write Orca's settings");
        custom.close();
        run_.setProcessChannelMode(QProcess::MergedChannels);
        // Speech and braille off: what Orca would say is logged all the same.
        run_.start(QStandardPaths::findExecutable(QStringLiteral("orca")),
                   {QStringLiteral("-u"), prefs, QStringLiteral("-d"), QStringLiteral("speech"), QStringLiteral("-d"),
                    QStringLiteral("braille"), QStringLiteral("--debug-file"), log_});
        const bool up = WaitFor([&] { return log().contains("ORCA: Starting registry") || run_.state() == QProcess::NotRunning; }, 60000);
        if (!up || run_.state() != QProcess::Running)
            return QStringLiteral("Orca did not start: ") + QString::fromLocal8Bit(run_.readAll());
        // Orca looks the program over as it starts.
        WaitFor([] { return false; }, 1500);
        return QString();
    }
    // From now on what Orca says is heard afresh, once it has said what it had to say before.
    void Mark()
    {
        Quiet(1500);
        mark_ = log().size();
    }
    // What Orca said since the last Mark: as soon as it holds Needle (Orca on a busy machine may take
    // seconds), else once it has been quiet for a while.
    QStringList Said(const QString &Needle = QString())
    {
        QElapsedTimer all;
        all.start();
        while (all.elapsed() < 20000) {
            const QStringList said = spoken();
            if (!Needle.isEmpty() && said.join(QLatin1Char(' ')).contains(Needle))
                return said;
            if (Needle.isEmpty() && all.elapsed() > 1000) {
                Quiet(1500);
                return spoken();
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
        }
        return spoken();
    }

private:
    // Waits until Orca's log stops growing for Ms.
    void Quiet(int Ms)
    {
        QElapsedTimer quiet, all;
        quiet.start();
        all.start();
        qsizetype last = -1;
        while (quiet.elapsed() < Ms && all.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
            if (const qsizetype now = log().size(); now != last) {
                last = now;
                quiet.restart();
            }
        }
    }
    QStringList spoken() const
    {
        // SPEECH OUTPUT: 'text' {voice}
        QStringList said;
        const QByteArray lead = "SPEECH OUTPUT: '";
        for (const QByteArray &line : log().mid(mark_).split('\n')) {
            const qsizetype at = line.indexOf(lead);
            if (at < 0)
                continue;
            QByteArray text = line.mid(at + lead.size());
            const qsizetype voice = text.lastIndexOf('{');
            if (voice > 0)
                text.truncate(voice);
            text = text.trimmed();
            if (text.endsWith('\''))
                text.chop(1);
            said << QString::fromUtf8(text).trimmed();
        }
        return said;
    }
    QByteArray log() const
    {
        QFile f(log_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    QProcess run_;
    QString log_;
    qsizetype mark_ = 0;
};

class UnderOrca : public OnTheBus
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kOrcaVariable))
            GTEST_SKIP() << "run by ScreenReader under Orca";
        OnTheBus::SetUp();
        if (HasFatalFailure())
            return;
        const QString why = orca.Start();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }

    TOrca orca;
};

std::string Join(const QStringList &Said) { return Said.join(QStringLiteral(" / ")).toStdString(); }

// Tab in the grid, Ctrl+A, the file dialog's combos and a completion's Return, as Orca says them.
TEST_F(UnderOrca, TheGridsKeysTheDialogsCombosAndACompletionAreSpoken)
{
    TProStringGrid *g = OpenMeadow();
    // Tab: the cell reached with its column title; Shift+Tab back.
    orca.Mark();
    Press({"Tab"});
    QStringList said = orca.Said("s2");
    EXPECT_TRUE(said.join(' ').contains("s2 column header 0")) << Join(said);
    orca.Mark();
    Press({"Shift_L", "Tab"});
    said = orca.Said("s1");
    EXPECT_TRUE(said.join(' ').contains("s1 column header 1")) << Join(said);
    EXPECT_EQ(g->Col(), 1);

    // Ctrl+A: no other cell is spoken, and the typing goes to the cell spoken last.
    orca.Mark();
    Press({"Control_L", "a"});
    said = orca.Said();
    EXPECT_FALSE(said.join(' ').contains("Poatriv")) << Join(said);
    EXPECT_FALSE(said.join(' ').contains("s3")) << Join(said);
    Type(QStringLiteral("7"));
    Press({"Return"});
    orca.Said();
    EXPECT_EQ(g->Cells(1, 1), "7");

    // The file dialog's combos, by Tab, each spoken with its value.
    Write(QStringLiteral("dunepa.txt"), kMeadow);
    const QString lookIn = "Look in: " + QDir::toNativeSeparators(QDir::currentPath()) + " combo box";
    const QString types = QStringLiteral("Files of type: Text files(*.txt) combo box");
    {
        TDialogOnView open(QDir::currentPath());
        QStringList all;
        for (int i = 0; i < 12 && !(all.join(' ').contains(lookIn) && all.join(' ').contains(types)); ++i) {
            orca.Mark();
            Press({"Tab"});
            all << orca.Said(QStringLiteral("."));
        }
        EXPECT_TRUE(all.join(' ').contains(lookIn)) << Join(all);
        EXPECT_TRUE(all.join(' ').contains(types)) << Join(all);
        open.dialog->reject();
    }

    // A completion moved to opens with one Return.
    {
        TDialogOnView open(QDir::currentPath());
        orca.Mark();
        Type(QStringLiteral("du"));
        orca.Said();
        orca.Mark();
        Press({"Down"});
        said = orca.Said("dunepa.txt");
        EXPECT_TRUE(said.join(' ').contains("dunepa.txt")) << Join(said);
        Press({"Return"});
        orca.Said();
        EXPECT_FALSE(open.dialog->isVisible()) << "one Return left the dialog open";
        EXPECT_EQ(open.dialog->Chosen(), QStringList{QDir::current().absoluteFilePath(QStringLiteral("dunepa.txt"))});
    }
}

}  // namespace readeronthebustest
