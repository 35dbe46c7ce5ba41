#pragma once
// The display goes away under the program (the X server ends: a session's end, a remote desktop
// dropped). Qt's X11 connection then ends the process at once (exit), from the event loop's
// thread, between two events; nothing of the program runs after that. So what the program holds
// outside itself (a folder's lock) is let go just before: OnLost runs then, on that thread.
#include <functional>

// Call once, with the application object made; a later call replaces OnLost. OnLost runs at
// most once; it shows nothing (there is nothing to show it on) and the process ends after it.
void WatchDisplayLoss(std::function<void()> OnLost);

// Whether the display went: the process ends as soon as its event loop turns again.
bool DisplayLost();
