// The screen's cursor table (program-defined cursor shapes by id) and the WM_SETCURSOR message
// that each mouse move sends.
#include "framework/controls/Controls.h"
#include "framework/controls/Forms.h"
#include "tests/common/InputEvents.h"
#include "tests/common/TestSupport.h"
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// Records the WM_SETCURSOR messages with the pointer position each one finds.
class TCursorProbe : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;
    QStringList log;
    void WndProc(TMessage &Message) override
    {
        if (Message.Msg == WM_MOUSEMOVE)
            log << "move";
        if (Message.Msg == WM_SETCURSOR) {
            const TPoint p = ScreenToClient(GetCursorPos());
            log << QStringLiteral("setcursor %1 %2,%3").arg(Message.LParam & 0xFFFF).arg(p.X).arg(p.Y);
            EXPECT_EQ(HWND(Message.WParam), Handle());
        }
        TCustomControl::WndProc(Message);
    }
};

} // namespace

TEST(CursorTable, ARegisteredShapeShowsWhereverItsIdIsUsed)
{
    // A 16 x 16 black square with a fuchsia (clear) corner quarter.
    TBitmap shape;
    shape.SetSize(16, 16);
    shape.Canvas()->Brush()->SetColor(clBlack);
    shape.Canvas()->FillRect(TRect(0, 0, 16, 16));
    shape.Canvas()->Brush()->SetColor(clFuchsia);
    shape.Canvas()->FillRect(TRect(8, 8, 16, 16));
    shape.SetTransparentColor(clFuchsia);
    shape.SetTransparent(true);
    const TCursor id = 9100;
    EXPECT_FALSE(Screen->HasCursor(id));
    // Unknown ids show the arrow, the standard ones their own shape.
    EXPECT_EQ(Screen->Cursors(id).shape(), Qt::ArrowCursor);
    EXPECT_EQ(Screen->Cursors(crHSplit).shape(), Qt::SplitHCursor);

    Screen->SetCursors(id, &shape, 3, 4);
    ASSERT_TRUE(Screen->HasCursor(id));
    const QCursor c = Screen->Cursors(id);
    EXPECT_EQ(c.shape(), Qt::BitmapCursor);
    EXPECT_EQ(c.hotSpot(), QPoint(3, 4));
    const QImage img = c.pixmap().toImage();
    ASSERT_EQ(img.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(img.pixel(2, 2)), 255);
    EXPECT_EQ(qGray(img.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(img.pixel(12, 12)), 0);

    // A control and the screen show it by id.
    TForm form(nullptr);
    auto *probe = new TCursorProbe(&form);
    probe->SetParent(&form);
    probe->SetCursor(id);
    EXPECT_EQ(probe->ClientWidget()->cursor().pixmap().toImage(), img);
    Screen->SetCursor(id);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->pixmap().toImage(), img);
    Screen->SetCursor(crDefault);
}

TEST(CursorTable, EachMouseMoveAsksForTheCursorAfterTheMove)
{
    TForm form(nullptr);
    form.SetBounds(10, 10, 200, 120);
    auto *probe = new TCursorProbe(&form);
    probe->SetParent(&form);
    probe->SetBounds(0, 0, 150, 100);
    form.Show();
    QCoreApplication::processEvents();
    mouseMove(probe->ClientWidget(), QPoint(20, 30));
    mouseMove(probe->ClientWidget(), QPoint(25, 35), Qt::LeftButton);
    // Presses do not ask.
    mouseClick(probe->ClientWidget(), QPoint(25, 35));
    EXPECT_EQ(probe->log, (QStringList{"move", "setcursor 1 20,30", "move", "setcursor 1 25,35"}));
}
