#pragma once
// Pausing the thread, replaceable in tests so that nothing waits on the clock.
#include <cstdint>
#include <functional>

// Suspends the thread for Milliseconds.
void Sleep(uint32_t Milliseconds);
// What Sleep does instead of waiting; an empty function brings back the real wait. For tests.
void SetSleepHandler(std::function<void(uint32_t)> Handler);
