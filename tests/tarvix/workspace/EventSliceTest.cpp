// What a run's event slice leaves behind for the run's own code.
#include "workspace/SimContext.h"

#include <gtest/gtest.h>
#include <chrono>
#include <cstdint>
#include <thread>
#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

namespace EventSliceTest {

#if defined(__x86_64__) && defined(__GNUC__)
// Whether the processor tells which register state is in use (XGETBV with ECX = 1), and has AVX.
bool TellsAvxInUse()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __builtin_cpu_supports("avx") && __get_cpuid_count(0xD, 1, &a, &b, &c, &d) && (a & 4) != 0;
}

// Bit 2 of the state in use: the upper halves of the ymm registers.
bool UpperHalvesInUse()
{
    uint32_t lo = 0, hi = 0;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo & 4) != 0;
}
#endif

} // namespace EventSliceTest

// An event handler that leaves the upper halves of the vector registers in use would slow every
// SSE instruction of the run after it: the slice clears them.
TEST(EventSlice, LeavesTheVectorRegistersClearForTheRun)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (!EventSliceTest::TellsAvxInUse()) GTEST_SKIP() << "the processor does not tell the register state in use";
    bool stop = false, handled = false;
    TSimContext ctx;
    ctx.InterruptFlag = &stop;
    ctx.ProcessMessages = [&] {
        asm volatile("vpcmpeqd %%ymm1, %%ymm1, %%ymm1" ::: "xmm1");
        handled = true;
    };
    TEventSlice slice(ctx, 1);
    std::this_thread::sleep_for(TEventSlice::Interval + std::chrono::milliseconds(2));
    EXPECT_FALSE(slice.Stopped());
    const bool inUse = EventSliceTest::UpperHalvesInUse();
    EXPECT_TRUE(handled);
    EXPECT_FALSE(inUse);
#else
    GTEST_SKIP() << "x86-64 only";
#endif
}
