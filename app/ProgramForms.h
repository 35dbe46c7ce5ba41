#pragma once
// The program block's steps, shared with the tests and benchmarks that start the program as it
// starts.

// Creates every form once, in start-up order (the main window first), and links the analyses to
// the Analyze menu.
void CreateProgramForms();
// The session ends under the program (a logout's SIGTERM, its display gone): a run stops as Abort
// stops it and lets its folder go, and the program ends.
void WatchSessionEnd();
