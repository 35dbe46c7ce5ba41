#pragma once
// How the program's windows keep answering while a call waits on a drive (WhileTheDriveWorks,
// framework/rtl/DriveWait.h): the call is made on a thread of its own while this one paints and
// answers the window system, the user's keys and clicks held back until it is done, so that
// nothing the user does acts on a half-done command; a wait longer than a moment shows the busy
// cursor.
#include <functional>

void WaitKeepingWindowsAnswering(const std::function<void()> &Call);

// How long a call runs before the busy cursor shows.
inline constexpr int kBusySignAfterMs = 250;
