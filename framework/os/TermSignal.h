#pragma once
// The system asks the program to end (SIGTERM: a logout, a shutdown, `kill`): the request comes
// to the event loop like any other event, so that the program ends its work as its own close
// would. The signal handler only writes a byte to a pipe; all the rest happens outside it.
#include <functional>

// OnEnd runs on the event loop's thread, once per signal, while the loop runs (a nested one
// too). Call once, with the application object made; a later call replaces OnEnd.
void WatchTerminateSignal(std::function<void()> OnEnd);
