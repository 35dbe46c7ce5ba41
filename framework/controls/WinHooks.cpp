/*
 * Keeps one list of hook procedures for the whole process and offers each message to the newest.
 * CallWndProcHooks calls only the head of the list; an older hook runs only if the one before it
 * passes the message on with CallNextHookEx. The list and the handle counter are shared without a
 * lock.
 */
#include "framework/controls/WinHooks.h"
#include <algorithm>
#include <vector>

namespace {

struct THookEntry
{
    HHOOK Handle;
    HOOKPROC Proc;
};

// The chain, newest first.
std::vector<THookEntry> &Chain()
{
    static std::vector<THookEntry> chain;
    return chain;
}

// Incremented before use, so the first handle is 1 and 0 stays free to mean failure.
HHOOK NextHandle = 0;

LRESULT CallFrom(size_t Index, int Code, WPARAM WParam, LPARAM LParam)
{
    const std::vector<THookEntry> &chain = Chain();
    // An index past the oldest hook ends the chain with 0.
    return Index < chain.size() ? chain[Index].Proc(Code, WParam, LParam) : 0;
}

} // namespace

HHOOK SetWindowsHookEx(int IdHook, HOOKPROC Proc, void *, uint32_t)
{
    if (IdHook != WH_CALLWNDPROC || !Proc)
        return 0;
    const HHOOK h = ++NextHandle;
    Chain().insert(Chain().begin(), THookEntry{h, Proc});
    return h;
}

bool UnhookWindowsHookEx(HHOOK Hook)
{
    std::vector<THookEntry> &chain = Chain();
    const auto it = std::find_if(chain.begin(), chain.end(), [Hook](const THookEntry &e) { return e.Handle == Hook; });
    if (it == chain.end())
        return false;
    chain.erase(it);
    return true;
}

LRESULT CallNextHookEx(HHOOK Hook, int Code, WPARAM WParam, LPARAM LParam)
{
    const std::vector<THookEntry> &chain = Chain();
    const auto it = std::find_if(chain.begin(), chain.end(), [Hook](const THookEntry &e) { return e.Handle == Hook; });
    return it == chain.end() ? 0 : CallFrom(size_t(it - chain.begin()) + 1, Code, WParam, LParam);
}

bool AnyWindowsHook() { return !Chain().empty(); }

void CallWndProcHooks(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Chain().empty())
        return;
    // Lives on the stack, so a hook may use the pointer only during the call.
    CWPSTRUCT msg;
    msg.hwnd = Wnd;
    msg.message = Msg;
    msg.wParam = WParam;
    msg.lParam = LParam;
    // WParam 1: the message comes from this thread.
    CallFrom(0, HC_ACTION, 1, LPARAM(&msg));
}
