#pragma once
// Making a window of the program the active one now, as the platform's SetForegroundWindow does.
#include "framework/controls/Messages.h"

// Makes the window that holds Handle the active one at once, its focused control taking the keys
// from now on (the window system's own activation arrives later); false when Handle names no
// shown window.
bool SetForegroundWindow(HWND Handle);
