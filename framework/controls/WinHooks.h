#pragma once
// The thread's window-procedure hooks: routines that see a message sent to any window of the
// thread before the window itself does. The control layer sends the window-position messages
// through them when a window moves or changes size.
#include "framework/controls/Messages.h"

constexpr int WH_CALLWNDPROC = 4;
constexpr int HC_ACTION = 0;

// What a window-procedure hook receives in its LParam.
struct CWPSTRUCT
{
    LPARAM lParam = 0;
    WPARAM wParam = 0;
    UINT message = 0;
    HWND hwnd = 0;
};

// The LParam of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED: the window's new place.
struct WINDOWPOS
{
    HWND hwnd = 0;
    HWND hwndInsertAfter = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
};

using HHOOK = uintptr_t;
using HOOKPROC = LRESULT (*)(int nCode, WPARAM wParam, LPARAM lParam);

// Installs Proc at the head of the chain; only WH_CALLWNDPROC hooks are kept (0 otherwise).
HHOOK SetWindowsHookEx(int IdHook, HOOKPROC Proc, void *Module, uint32_t ThreadId);
bool UnhookWindowsHookEx(HHOOK Hook);
// Passes the message on to the hook after Hook in the chain; 0 at its end.
LRESULT CallNextHookEx(HHOOK Hook, int Code, WPARAM WParam, LPARAM LParam);
bool AnyWindowsHook();
// Runs the chain for a message sent to Wnd.
void CallWndProcHooks(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
