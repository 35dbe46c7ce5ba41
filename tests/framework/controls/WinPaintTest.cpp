// Painting part of a window: a marked rectangle waits for the next paint, which UpdateWindow
// runs before it returns.
#include "framework/controls/Forms.h"
#include "framework/controls/WinPaint.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class TCounted : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;
    int paints = 0;

protected:
    void Paint() override { ++paints; }
};

} // namespace

TEST(WinPaint, AMarkedRectangleIsPaintedByUpdateWindowAtOnce)
{
    TForm form(nullptr);
    form.SetBounds(50, 50, 300, 200);
    auto *c = new TCounted(&form);
    c->SetParent(&form);
    c->SetBounds(10, 10, 200, 100);
    form.Show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();

    // Nothing marked: nothing to paint.
    c->paints = 0;
    EXPECT_TRUE(UpdateWindow(c->Handle()));
    EXPECT_EQ(c->paints, 0);

    const TRect part = Rect(20, 20, 60, 40);
    EXPECT_TRUE(InvalidateRect(c->Handle(), &part, true));
    EXPECT_EQ(c->paints, 0);
    EXPECT_TRUE(UpdateWindow(c->Handle()));
    EXPECT_EQ(c->paints, 1);

    EXPECT_TRUE(InvalidateRect(c->Handle(), nullptr, false));
    EXPECT_TRUE(UpdateWindow(c->Handle()));
    EXPECT_EQ(c->paints, 2);

    // A window that does not exist.
    EXPECT_FALSE(InvalidateRect(HWND(0x7fffffff), &part, true));
    EXPECT_FALSE(UpdateWindow(HWND(0x7fffffff)));
}
