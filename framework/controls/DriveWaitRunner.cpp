#include "framework/controls/DriveWaitRunner.h"
#include "framework/controls/Controls.h"
#include "framework/controls/Forms.h"
#include "framework/os/DisplayLoss.h"
#include "framework/rtl/OnExit.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// A call done on most drives at once is waited for without a turn of the event loop: a run
// writing thousands of files locally pays no more than a hand-over each.
constexpr int kQuickMs = 15;

struct TCallState
{
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false;
    std::exception_ptr Error;
    QAbstractEventDispatcher *Waiting = nullptr;
};

QThreadPool &DrivePool()
{
    // Its own threads: a call made while another waits (a timer's, meanwhile) never queues
    // behind work the program gave the common pool.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(16);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

// The calls the windows' thread waits for now, the innermost last.
std::vector<std::shared_ptr<TCallState>> &Waited()
{
    static std::vector<std::shared_ptr<TCallState>> waited;
    return waited;
}

}  // namespace

void WaitKeepingWindowsAnswering(const std::function<void()> &Call)
{
    QCoreApplication *app = QCoreApplication::instance();
    // With its display gone the program ends at the event loop's next turn: what it does before
    // (letting its run's folder go) is done here, at once.
    if (!app || QThread::currentThread() != app->thread() || DisplayLost()) {
        Call();
        return;
    }
    // One made by what ran meanwhile (a timer; the end of a program whose display went, which
    // lets its run's files go and ends at once): the call waited for goes first, then this one
    // here, so that the two never cross and nothing is left half done.
    if (!Waited().empty()) {
        for (const auto &waited : Waited()) {
            std::unique_lock lock(waited->Mutex);
            waited->Done.wait(lock, [&] { return waited->Finished; });
        }
        Call();
        return;
    }
    auto state = std::make_shared<TCallState>();
    DrivePool().start([state, &Call] {
        std::exception_ptr error;
        try {
            Call();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(state->Mutex);
        state->Error = error;
        state->Finished = true;
        state->Done.notify_all();
        if (state->Waiting)
            state->Waiting->wakeUp();
    });
    {
        std::unique_lock lock(state->Mutex);
        if (!state->Done.wait_for(lock, std::chrono::milliseconds(kQuickMs), [&] { return state->Finished; }))
            state->Waiting = QAbstractEventDispatcher::instance();
    }
    Waited().push_back(state);
    const TOnExit waited([] { Waited().pop_back(); });
    bool busy = false;
    TCursor before = crDefault;
    QObject context;
    QTimer::singleShot(kBusySignAfterMs - kQuickMs, &context, [&] {
        busy = true;
        before = Screen->Cursor();
        Screen->SetCursor(crHourGlass);
    });
    for (;;) {
        {
            std::lock_guard lock(state->Mutex);
            if (state->Finished)
                break;
        }
        // Painting, timers and the window system's questions go on; keys and clicks wait.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    if (busy)
        Screen->SetCursor(before);
    if (state->Error)
        std::rethrow_exception(state->Error);
}
