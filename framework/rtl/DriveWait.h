#pragma once
// A call that may wait on a drive (a network share that is slow, or whose server is gone) would
// freeze every window while it waits, if made on the thread that runs them.
#include <functional>

// Runs Call and returns once it is done, passing on what it throws. On the thread that set the
// runner (the program's windows' thread) it goes through that runner, which keeps the windows
// answering meanwhile; elsewhere, or with no runner set, it is made at once. Call must touch
// nothing that only that thread may touch.
void WhileTheDriveWorks(const std::function<void()> &Call);

// The runner: makes Call somewhere else and waits for it, painting and answering the window
// system meanwhile. Returns the runner replaced.
using TDriveWaitRunner = std::function<void(const std::function<void()> &Call)>;
TDriveWaitRunner SetDriveWaitRunner(TDriveWaitRunner Runner);
