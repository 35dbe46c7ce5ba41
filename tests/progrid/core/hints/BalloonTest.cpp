// Balloon tooltips of the grid: the settings' change notification, setting the tooltip window up
// once and taking it away, its delays, icon and transparency, and the cell text it shows for the
// mouse.
#include "framework/controls/ToolTips.h"
#include "grid/core/base/ProGridCompanions.h"
#include "tests/progrid/core/grid/ShownGridFixture.h"
#include <QCursor>
#include <QFontMetrics>
#include <QImage>
#include <vector>
#include <gtest/gtest.h>

namespace {

// Opens AddBalloonTool to the tests and lets them put the grid into the loading state without
// reading a form.
class TBalloonGrid : public TTestGrid
{
public:
    using TTestGrid::TTestGrid;
    using TProStringGrid::AddBalloonTool;
    void setLoading(bool on) { SetComponentStateItem(csLoading, on); }
};

class BalloonTest : public ShownGridTest<TBalloonGrid>
{
protected:
    void SetUp() override
    {
        MakeGrid(400, 250, 4, 5);
        ShowAndFocus();
    }
    // Looks the window up by its handle on each call. Switching the balloon off takes the window
    // away, so a pointer kept from before must not be used again.
    TToolTipWindow *tip() const { return FindToolTip(grid->BalloonWindow()); }
    // The tooltip windows the grid owns.
    int tipWindows() const
    {
        // Counts by type among the components the grid owns, because the grid's handle names one
        // window and would not reveal a second.
        int n = 0;
        for (int i = 0; i < grid->ComponentCount(); ++i)
            n += dynamic_cast<TToolTipWindow *>(grid->Components(i)) != nullptr;
        return n;
    }
    // The mouse rests on a cell until the initial delay has passed.
    void restOn(int ACol, int ARow)
    {
        const QPoint p = centreOf(ACol, ARow);
        // The real cursor is moved as well as the event sent, so that code asking for the cursor
        // position gets the same cell.
        QCursor::setPos(grid->ClientWidget()->mapToGlobal(p));
        mouseMove(grid->ClientWidget(), p);
        settle();
        // Sends the timer message by hand instead of waiting for the delay. The tooltip window
        // must exist by then, as the result of tip() is used unchecked.
        tip()->Perform(WM_TIMER, TToolTipWindow::InitialTimer);
    }
};

TEST(BalloonSettingsTest, EnableReportsEveryWrite)
{
    TBalloonSettings b;
    int changes = 0;
    b.OnEnableChange = [&](TObject *Sender) {
        EXPECT_EQ(Sender, &b);
        ++changes;
    };
    b.SetEnable(true);
    b.SetEnable(true);
    b.SetEnable(false);
    // Three writes give three reports although the second changed nothing. The grid's handler
    // therefore has to cope with being told "on" twice.
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(b.Enable());

    // A copy takes the values without reporting; the transparency stays.
    TBalloonSettings src;
    src.SetTransparency(40);
    src.SetInitialDelay(250);
    src.SetEnable(true);
    b.Assign(&src);
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(b.Enable());
    EXPECT_EQ(b.InitialDelay(), 250);
    EXPECT_EQ(b.Transparency(), 0);
}

TEST_F(BalloonTest, InitSetsUpOneTooltipForTheGrid)
{
    EXPECT_EQ(grid->BalloonWindow(), 0u);
    grid->BalloonInit();
    const HWND h = grid->BalloonWindow();
    ASSERT_NE(tip(), nullptr);
    grid->BalloonInit();
    EXPECT_EQ(grid->BalloonWindow(), h);
    EXPECT_EQ(tipWindows(), 1);

    TToolTipWindow *t = tip();
    EXPECT_EQ(t->Style(), TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON);
    EXPECT_TRUE(t->TopMost());
    EXPECT_FALSE(t->Visible());
    ASSERT_EQ(t->ToolCount(), 1);
    const TOOLINFOW &tool = t->Tool(0);
    // With these flags the id of the tool is the window handle itself, and the tooltip listens to
    // that window's mouse messages on its own.
    EXPECT_EQ(tool.uFlags, TTF_IDISHWND | TTF_SUBCLASS);
    EXPECT_EQ(tool.hwnd, grid->Handle());
    EXPECT_EQ(tool.uId, uintptr_t(grid->Handle()));
    EXPECT_EQ(tool.rect, grid->ClientRect());
    // The text is asked for at the moment of showing. That is how a single tool over the whole
    // client area can have a different text for each cell.
    EXPECT_EQ(tool.lpszText, LPSTR_TEXTCALLBACKW);
    EXPECT_EQ(t->Title(), QStringLiteral("ToolTipText"));
    EXPECT_EQ(t->Icon(), 3);
}

TEST_F(BalloonTest, SwitchingOffTakesTheWindowAway)
{
    grid->Balloon()->SetEnable(true);
    ASSERT_NE(tip(), nullptr);
    grid->Balloon()->SetEnable(false);
    EXPECT_EQ(grid->BalloonWindow(), 0u);
    EXPECT_EQ(tipWindows(), 0);
    // On again, and again: still one window.
    grid->Balloon()->SetEnable(true);
    // The repeated write is reported again and must find the existing window instead of adding
    // another.
    grid->Balloon()->SetEnable(true);
    EXPECT_NE(tip(), nullptr);
    EXPECT_EQ(tipWindows(), 1);
}

TEST_F(BalloonTest, EnableWhileLoadingWaitsForTheLoad)
{
    grid->setLoading(true);
    grid->Balloon()->SetEnable(true);
    EXPECT_EQ(grid->BalloonWindow(), 0u);
    // Enable was written during loading without effect on the window; Loaded catches up and sets
    // up exactly one.
    grid->Loaded();
    EXPECT_NE(tip(), nullptr);
    EXPECT_EQ(tipWindows(), 1);
}

TEST_F(BalloonTest, DelaysAndTransparencyComeFromTheSettings)
{
    struct Case
    {
        int initial, reshow, autoHide;
        uint8_t transparency;
        // Transparency counts the other way from opacity: 55 of 255 leaves (255 - 55) / 255, about
        // 0.78, and 0 is fully opaque.
        double opacity;
    };
    const Case cases[] = {
        {200, -1, 3000, 55, 200 / 255.0},
        {-1, 40, -1, 0, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.transparency);
        // Switching off first drops the window of the case before, so the new values are taken up
        // by a window set up afresh.
        grid->Balloon()->SetEnable(false);
        grid->Balloon()->SetInitialDelay(c.initial);
        grid->Balloon()->SetReshowDelay(c.reshow);
        grid->Balloon()->SetAutoHideDelay(c.autoHide);
        grid->Balloon()->SetTransparency(c.transparency);
        grid->Balloon()->SetEnable(true);
        ASSERT_NE(tip(), nullptr);
        // -1 leaves the system's delays: 500, 100 and 5000 ms.
        EXPECT_EQ(tip()->DelayTime(TTDT_INITIAL), c.initial < 0 ? 500 : c.initial);
        EXPECT_EQ(tip()->DelayTime(TTDT_RESHOW), c.reshow < 0 ? 100 : c.reshow);
        EXPECT_EQ(tip()->DelayTime(TTDT_AUTOPOP), c.autoHide < 0 ? 5000 : c.autoHide);
        // The tolerance is about half an 8-bit step of 1/255, so a transparency wrong by one is
        // still noticed.
        EXPECT_NEAR(tip()->Widget()->windowOpacity(), c.opacity, 1.0 / 512);
    }
}

TEST_F(BalloonTest, IconOutsideZeroToThreeShowsNone)
{
    grid->BalloonInit();
    ASSERT_NE(tip(), nullptr);
    struct Case
    {
        int icon, shown;
    };
    for (const Case c : {Case{7, 0}, Case{-1, 0}, Case{2, 2}, Case{0, 0}}) {
        grid->AddBalloonTool(c.icon, QString(), QStringLiteral("title"));
        EXPECT_EQ(tip()->Icon(), c.shown) << c.icon;
    }
    // A title is cut to what its buffer holds.
    grid->AddBalloonTool(1, QString(), QString(300, QLatin1Char('t')));
    EXPECT_EQ(tip()->Title().size(), 255);
}

TEST_F(BalloonTest, RestingOnACellShowsItsText)
{
    // The balloon shows plain text: the tags are removed and the tab becomes a space, which gives
    // "Quercus robur".
    grid->SetCells(2, 3, QStringLiteral("<b>Quercus</b>\trobur"));
    grid->Balloon()->SetTextColor(clRed);
    grid->Balloon()->SetEnable(true);
    ASSERT_NE(tip(), nullptr);
    std::vector<TPoint> asked;
    // The handler may replace title, text and icon through its references. It leaves the text
    // alone here, so the cell's own text is shown.
    grid->OnCellBalloon = [&](TObject *, int ACol, int ARow, QString &Title, QString &, int &Icon) {
        asked.push_back(Point(ACol, ARow));
        Title = QStringLiteral("Species");
        Icon = 2;
    };

    restOn(2, 3);
    ASSERT_TRUE(tip()->Showing());
    EXPECT_EQ(asked, std::vector<TPoint>{Point(2, 3)});
    EXPECT_TRUE(tip()->Visible());
    EXPECT_TRUE(tip()->Widget()->isVisible()) << "the window is on the screen";
    EXPECT_EQ(tip()->TipText(), QStringLiteral("Quercus robur"));
    EXPECT_EQ(tip()->Title(), QStringLiteral("Species"));
    EXPECT_EQ(tip()->Icon(), 2);
    EXPECT_EQ(tip()->MaxTipWidth(), 300);
    EXPECT_EQ(tip()->TipTextColor(), int32_t(ColorToRGB(clRed)));
    EXPECT_EQ(tip()->TipBkColor(), -1) << "no background colour leaves the system's";
    EXPECT_EQ(grid->LastBalloonPos(), Point(2, 3));
    // The text is drawn in the balloon's text colour.
    const QImage face = tip()->Widget()->grab().toImage();
    bool red = false;
    for (int y = 0; y < face.height() && !red; ++y)
        for (int x = 0; x < face.width() && !red; ++x) {
            const QColor c = face.pixelColor(x, y);
            // The limits are loose because smoothed letter edges mix with the background; one
            // clearly red pixel is enough.
            red = c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    EXPECT_TRUE(red);

    // A long text wraps within the width limit.
    grid->SetCells(1, 1, QStringLiteral("wide words ").repeated(30));
    restOn(1, 1);
    // The limit of 300 holds for the text, and 8 pixels of margin on either side come on top. The
    // 330 characters must then take more than three lines.
    EXPECT_LE(tip()->Width(), 300 + 2 * 8);
    EXPECT_GT(tip()->Height(), 3 * QFontMetrics(tip()->Font()->ToQFont()).height());

    // Moving on to another cell pops the balloon of the one it was shown for.
    restOn(2, 3);
    ASSERT_TRUE(tip()->Showing());
    // A plain move with no timer message: the old balloon must go at once, and the remembered cell
    // is reset to -1, -1.
    mouseMove(grid->ClientWidget(), centreOf(3, 3));
    EXPECT_FALSE(tip()->Showing());
    EXPECT_EQ(grid->LastBalloonPos(), Point(-1, -1));

    // Leaving the grid takes the balloon away; an empty cell shows none.
    mouseLeave(grid->ClientWidget());
    EXPECT_FALSE(tip()->Showing());
    EXPECT_FALSE(tip()->Visible());
    EXPECT_FALSE(tip()->Widget()->isVisible());
    restOn(3, 4);
    EXPECT_FALSE(tip()->Showing());
}

TEST_F(BalloonTest, NothingShowsWhileSwitchedOffOrAfterTheAutoPop)
{
    grid->SetCells(1, 2, QStringLiteral("text"));
    // Sets up the window without switching the balloon on, so the tooltip asks for a text and gets
    // none.
    grid->BalloonInit();
    ASSERT_NE(tip(), nullptr);
    restOn(1, 2);
    EXPECT_FALSE(tip()->Showing()) << "Enable is off: the grid gives no text";

    grid->Balloon()->SetEnable(true);
    restOn(1, 2);
    ASSERT_TRUE(tip()->Showing());
    // The auto-pop timer is sent by hand too. The mouse has not moved and the cell still has its
    // text, so the timer alone ends the balloon.
    tip()->Perform(WM_TIMER, TToolTipWindow::AutoPopTimer);
    EXPECT_FALSE(tip()->Showing());
}

} // namespace
