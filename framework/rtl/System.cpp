/*
 * Holds the random generator's state, its seeding and the rounding and scaling helpers. Randomize
 * takes ticks from a replaceable clock and stores a seed in RandSeed, which the draws inside RandG
 * then advance. The numeric helpers leave that state alone.
 */
#include "framework/rtl/System.h"
#include "framework/rtl/Exceptions.h"
#include <chrono>
#include <cmath>

uint32_t RandSeed = 0;

namespace {

std::function<uint64_t()> &RandomizeClock()
{
    // Being local to the function, the clock is constructed on first use, so static initialisers
    // elsewhere can already set it.
    static std::function<uint64_t()> clock;
    return clock;
}

}  // namespace

void SetRandomizeClock(std::function<uint64_t()> Clock) { RandomizeClock() = std::move(Clock); }

double RandG(double Mean, double StdDev)
{
    double d, c;
    do {
        d = 2 * Random() - 1;
        const double e = 2 * Random() - 1;
        c = d * d + e * e;
    } while (c >= 1 || c == 0); // c = 0 would divide by zero
    // Here 0 < c < 1, so the logarithm is negative and the root is real.
    return Mean + StdDev * d * std::sqrt(-2 * std::log(c) / c);
}

void Randomize()
{
    const uint64_t ticks = RandomizeClock()
                               ? RandomizeClock()()
                               : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Ticks of 0x80000000 mask to 0, which then becomes seed 1.
    const uint32_t seed = static_cast<uint32_t>(ticks) & 0x7FFFFFFFu;
    RandSeed = seed != 0 ? seed : 1u;
}

int64_t Round(double x)
{
    // The limit is 2^63; testing the magnitude refuses -2^63 too.
    if (std::isnan(x) || std::isinf(x) || std::fabs(x) >= 9.2233720368547758e18)
        throw EInvalidOperation(QStringLiteral("Invalid floating point operation"));
    return static_cast<int64_t>(std::nearbyint(x)); // default rounding mode: halves to even
}

int64_t Trunc(double x)
{
    if (std::isnan(x) || std::isinf(x) || std::fabs(x) >= 9.2233720368547758e18)
        throw EInvalidOperation(QStringLiteral("Invalid floating point operation"));
    return static_cast<int64_t>(x);
}

double Frac(double x) { return x - std::trunc(x); }

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long n = static_cast<long long>(a) * b;
    const long long d = c < 0 ? -static_cast<long long>(c) : c;
    const long long m = n < 0 ? -n : n;
    // Rounding works on magnitudes: -7 * 1 / 2 gives (7 + 1) / 2 = 4, then -4.
    const long long q = (m + d / 2) / d;
    return static_cast<int>((n < 0) != (c < 0) ? -q : q);
}
