// Windows on small screens with large text: each opens within the screen's available area, its
// menu on screen, and whatever of it the screen cannot hold scrolls into view.
//
// The screen is fixed when the platform starts, so each screen is a run of this program of its
// own: the test ScreenFit starts it once per screen, with the offscreen platform set to that
// screen, to run the OnScaledScreen tests there.
#include "models/overlap_diversity/SizeOverlapHistogram.h"
#include "tests/common/RerunSelf.h"
#include "tests/tarvix/size/Fixture.h"

#include "framework/controls/FileDialog.h"
#include "framework/controls/UiSeam.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

const char kScreenVariable[] = "TARVIX_TEST_SCREEN";

struct TScreenCase
{
    const char *Name;
    int Width, Height;  // the screen's pixels
    int Dpi;            // the text's size: 96 is 1, 192 is 2
};

const TScreenCase kScreens[] = {
    {"1024x768 at 2", 1024, 768, 192},
    {"1366x768 at 1.5", 1366, 768, 144},
};

// The platform's description of one screen, with window frames.
QByteArray ScreenConfig(const TScreenCase &C)
{
    return QStringLiteral(R"({"windowFrameMargins": true, "screens": [{"name": "small", "x": 0, "y": 0,
        "width": %1, "height": %2, "logicalDpi": %3, "logicalBaseDpi": 96}]})")
        .arg(C.Width)
        .arg(C.Height)
        .arg(C.Dpi)
        .toUtf8();
}

const TScreenCase *ScreenOfThisRun()
{
    const QByteArray name = qgetenv(kScreenVariable);
    for (const TScreenCase &c : kScreens)
        if (name == c.Name)
            return &c;
    return nullptr;
}

// The rectangle of W on the screen, with the window's frame when W is a window.
QRect OnScreen(QWidget *W) { return W->isWindow() ? W->frameGeometry() : QRect(W->mapToGlobal(QPoint(0, 0)), W->size()); }

std::string Describe(const QRect &R)
{
    return QStringLiteral("(%1, %2) %3 x %4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height()).toStdString();
}

// Clicks the bar's trough just short of its far end until the bar stands at its end.
void ScrollToEnd(QScrollBar *Bar)
{
    const bool vert = Bar->orientation() == Qt::Vertical;
    const int extent = vert ? Bar->height() : Bar->width(), arrow = vert ? Bar->width() : Bar->height();
    for (int i = 0; i < 100 && Bar->value() < Bar->maximum(); ++i) {
        const int at = extent - arrow - 3;
        windowClick(Bar, vert ? QPoint(Bar->width() / 2, at) : QPoint(at, Bar->height() / 2));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(Bar->value(), Bar->maximum());
}

// Every control lies whole within what holds it: nothing of a window is cut off. Each page of a
// page control is brought to view, as only the page on view has its size.
void ExpectNothingCut(TWinControl *Parent, const QString &Path)
{
    if (auto *pages = dynamic_cast<TPageControl *>(Parent)) {
        TTabSheet *was = pages->ActivePage();
        for (int i = 0; i < pages->PageCount(); ++i) {
            pages->SetActivePage(pages->Pages(i));
            QCoreApplication::processEvents();
            ExpectNothingCut(pages->Pages(i), Path + '/' + pages->Pages(i)->Caption());
        }
        pages->SetActivePage(was);
        return;
    }
    const QRect room = dynamic_cast<TTabSheet *>(Parent) ? Parent->Widget()->rect()
                                                         : QRect(0, 0, Parent->ClientWidth(), Parent->ClientHeight());
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        TControl *c = Parent->Controls(i);
        if (!c->Visible())
            continue;
        const QString path = Path + '/' + (c->Name().isEmpty() ? QStringLiteral("#%1").arg(i) : c->Name());
        const QRect r(c->Left(), c->Top(), c->Width(), c->Height());
        EXPECT_TRUE(room.contains(r)) << path.toStdString() << " at " << Describe(r) << " is cut off by "
                                      << Describe(room);
        auto *w = dynamic_cast<TWinControl *>(c);
        if (w && !qobject_cast<QAbstractScrollArea *>(w->Widget()))
            ExpectNothingCut(w, path);
    }
}

class OnScaledScreen : public SizeFixture
{
protected:
    void SetUp() override
    {
        screen = ScreenOfThisRun();
        if (!screen)
            GTEST_SKIP() << "run by ScreenFit on each screen";
        SizeFixture::SetUp();
    }

    // The form as it opens: within the available area with its frame, its menu bar whole on
    // screen, nothing of it cut off, and the far corner of its content reached by scrolling.
    void ExpectFits(TForm *Form)
    {
        SCOPED_TRACE(Form->Name().toStdString());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        ASSERT_TRUE(Form->Widget()->isVisible());
        EXPECT_TRUE(area.contains(OnScreen(Form->Widget()))) << Describe(OnScreen(Form->Widget())) << " on "
                                                             << Describe(area);
        if (Form->Menu())
            EXPECT_TRUE(area.contains(OnScreen(Form->Menu()->MenuBar())));
        ExpectNothingCut(Form, Form->Name());
        QWidget *content = Form->ClientWidget();
        for (QScrollBar *bar : Form->Widget()->findChildren<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly))
            if (bar->isVisible())
                ScrollToEnd(bar);
        const QPoint far = content->mapToGlobal(QPoint(content->width() - 1, content->height() - 1));
        EXPECT_TRUE(area.contains(far)) << "the content's far corner stays out of view";
        QWidget *at = QApplication::widgetAt(far);
        EXPECT_TRUE(at && (at == content || content->isAncestorOf(at))) << "the content's far corner is covered";
    }

    const TScreenCase *screen = nullptr;
};

}  // namespace

TEST(ScreenFit, EveryWindowOpensWithinSmallScreensWithLargeText)
{
    for (const TScreenCase &c : kScreens) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QFile config(dir.filePath(QStringLiteral("screen.json")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(ScreenConfig(c));
        config.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
        env.insert(QString::fromLatin1(kScreenVariable), QString::fromLatin1(c.Name));
        ExpectRerunPasses(env, QStringLiteral("OnScaledScreen.*"), 300000);
    }
}

TEST_F(OnScaledScreen, TheScreenIsTheOneAskedFor)
{
    // Qt's coordinates are the screen's pixels divided by the text's scale.
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(g.width(), qRound(screen->Width * 96.0 / screen->Dpi));
    EXPECT_EQ(g.height(), qRound(screen->Height * 96.0 / screen->Dpi));
}

TEST_F(OnScaledScreen, MainWindowOptionsResultsAndHistogramEditorOpenWithinTheScreen)
{
    Tarvix->Show();
    QCoreApplication::processEvents();
    ExpectFits(Tarvix);
    // The first rows of the matrix are on screen.
    const QRect grid = OnScreen(Tarvix->MainGrid->Widget());
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(grid.topLeft()));

    bool shown = false;
    ShowOptions([&] {
        shown = true;
        ExpectFits(SizeOverlapOpts);
        // The General page too, whose controls lie lower.
        SizeOverlapOpts->PageControl1->SetActivePage(SizeOverlapOpts->GeneralSheet);
        QCoreApplication::processEvents();
        ExpectFits(SizeOverlapOpts);
    });
    EXPECT_TRUE(shown);

    shown = false;
    WhileShown(SizeOverLapUD3, [] { SizeOverLapUD3->ShowModal(); }, [&] {
        shown = true;
        ExpectFits(SizeOverLapUD3);
    });
    EXPECT_TRUE(shown);

    SizeOverlap->Show();
    QCoreApplication::processEvents();
    ExpectFits(SizeOverlap);
    SizeOverlap->Close();
}

TEST_F(OnScaledScreen, TheFileDialogOpensOverTheMainWindowWithinTheScreen)
{
    Tarvix->Show();
    QCoreApplication::processEvents();
    TFileDialogRequest request;
    request.Title = QStringLiteral("Open");
    request.Filter = QStringLiteral("Text files|*.txt");
    request.InitialDir = dir.path();
    TFileDialog dialog(request, Tarvix->Widget());
    PlaceDialog(&dialog);
    dialog.show();
    QCoreApplication::processEvents();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(dialog.frameGeometry())) << Describe(dialog.frameGeometry()) << " on " << Describe(area);
    EXPECT_TRUE(dialog.frameGeometry().intersects(Tarvix->Widget()->frameGeometry()));
    dialog.hide();
}
