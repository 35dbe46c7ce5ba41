// The thread's window-procedure hooks: their chain, and the window-position messages a form's
// move sends through them.
#include "framework/controls/Forms.h"
#include "framework/controls/WinHooks.h"
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Two recording hook procedures note their calls in shared lists, so a test can read afterwards
// which ran and in what order. Each passes the message on with its own handle from FirstHook or
// SecondHook, so a test stores the handle before it sends anything. The lists and handles outlive
// a single test, so each test clears the list it reads and unhooks what it installed.
std::vector<int> HookCalls;
std::vector<CWPSTRUCT> HookMessages;
HHOOK FirstHook = 0, SecondHook = 0;

LRESULT FirstHookProc(int Code, WPARAM WParam, LPARAM LParam)
{
    HookCalls.push_back(1);
    // Stored by value, so the list does not depend on the sender's structure still existing when
    // the test reads it.
    HookMessages.push_back(*reinterpret_cast<const CWPSTRUCT *>(LParam));
    return CallNextHookEx(FirstHook, Code, WParam, LParam);
}

LRESULT SecondHookProc(int Code, WPARAM WParam, LPARAM LParam)
{
    HookCalls.push_back(2);
    return CallNextHookEx(SecondHook, Code, WParam, LParam);
}

} // namespace

TEST(WindowHooks, TheNewestHookRunsFirstAndPassesTheMessageOn)
{
    // A refused type gives a zero handle and adds nothing to the chain; otherwise the {2, 1} below
    // would hold a further 1.
    EXPECT_EQ(SetWindowsHookEx(WH_CALLWNDPROC + 1, FirstHookProc, nullptr, 0), HHOOK(0));
    FirstHook = SetWindowsHookEx(WH_CALLWNDPROC, FirstHookProc, nullptr, 0);
    SecondHook = SetWindowsHookEx(WH_CALLWNDPROC, SecondHookProc, nullptr, 0);
    HookCalls.clear();
    CallWndProcHooks(7, WM_WINDOWPOSCHANGED, 0, 0);
    EXPECT_EQ(HookCalls, (std::vector<int>{2, 1}));
    EXPECT_TRUE(UnhookWindowsHookEx(SecondHook));
    // A handle can be removed once; the second try reports false and leaves FirstHook working.
    EXPECT_FALSE(UnhookWindowsHookEx(SecondHook));
    HookCalls.clear();
    CallWndProcHooks(7, WM_WINDOWPOSCHANGED, 0, 0);
    EXPECT_EQ(HookCalls, (std::vector<int>{1}));
    EXPECT_TRUE(UnhookWindowsHookEx(FirstHook));
}

TEST(WindowHooks, AMovedFormSendsItsNewPlaceThroughTheHooks)
{
    TForm form(nullptr);
    form.SetBounds(10, 10, 300, 200);
    form.Show();
    QCoreApplication::processEvents();
    FirstHook = SetWindowsHookEx(WH_CALLWNDPROC, FirstHookProc, nullptr, 0);
    // Showing the form is already over, so what follows comes from the move.
    HookMessages.clear();
    form.Widget()->move(60, 40);
    QCoreApplication::processEvents();
    EXPECT_TRUE(UnhookWindowsHookEx(FirstHook));
    bool seen = false;
    for (const CWPSTRUCT &m : HookMessages)
        seen = seen || (m.hwnd == form.Handle() && m.message == WM_WINDOWPOSCHANGED);
    EXPECT_TRUE(seen);
    HookMessages.clear();
    form.Widget()->move(80, 50);
    QCoreApplication::processEvents();
    EXPECT_TRUE(HookMessages.empty()) << "an unhooked routine hears nothing";
}
