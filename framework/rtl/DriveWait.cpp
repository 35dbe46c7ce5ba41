/*
 * Keeps one runner and the thread that set it in a mutex-guarded slot, and sends a call through
 * the runner only from that thread.
 */
#include "framework/rtl/DriveWait.h"

#include <mutex>
#include <thread>
#include <utility>

namespace {

struct TRunnerSlot
{
    std::mutex Mutex;
    TDriveWaitRunner Runner;
    std::thread::id Thread;
};

TRunnerSlot &Slot()
{
    static TRunnerSlot slot;
    return slot;
}

}  // namespace

TDriveWaitRunner SetDriveWaitRunner(TDriveWaitRunner Runner)
{
    TRunnerSlot &slot = Slot();
    std::lock_guard lock(slot.Mutex);
    slot.Thread = std::this_thread::get_id();
    return std::exchange(slot.Runner, std::move(Runner));
}

void WhileTheDriveWorks(const std::function<void()> &Call)
{
    // The runner is copied under the lock and called after its release, so a call that comes back
    // here cannot deadlock.
    TDriveWaitRunner runner;
    {
        TRunnerSlot &slot = Slot();
        std::lock_guard lock(slot.Mutex);
        if (slot.Thread == std::this_thread::get_id())
            runner = slot.Runner;
    }
    if (runner)
        runner(Call);
    else
        Call();
}
