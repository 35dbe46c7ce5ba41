#include "workspace/SimContext.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

namespace {

__attribute__((target("avx"))) void ClearUpperHalves() { _mm256_zeroupper(); }

} // namespace
#endif

void TEventSlice::Slice()
{
    ticks_ = 0;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < Interval) return;
    last_ = now;
    if (OnSlice) OnSlice();
    if (ctx_.ProcessMessages) ctx_.ProcessMessages();
#if defined(__x86_64__) && defined(__GNUC__)
    // Event handlers (the window system's libraries among them) may leave the upper halves of
    // the vector registers in use, and until something clears them every SSE instruction of the
    // run waits on them: a third of a run's time where the run has no vector code of its own.
    if (__builtin_cpu_supports("avx")) ClearUpperHalves();
#endif
}
