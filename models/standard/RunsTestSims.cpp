// The runs test's sequence, null models and statistics.
#include "models/standard/RunsTestSims.h"
#include "framework/rtl/System.h"
#include "workspace/TarvixHelpers.h"

#include <algorithm>
#include <numeric>

namespace {

const QString kRestraints = QStringLiteral("Unable to satisfy restraints. Aborting simulation.");
// Draws one placement search may take before it gives up.
constexpr int32_t kMaxDraws = 199999;

void MeanOrCircular(TRunsDataType DataType, const std::vector<double> &Ones, double &Mean, double &Variance)
{
    const auto count = static_cast<int32_t>(Ones.size());
    if (DataType == rdAngular) CircularMeanVariance(count, Ones, Mean, Variance);
    else MeanVariance(count, Ones, Mean, Variance);
}

// Lets events in, with the generator's state where they may use it: true when they stopped the run.
template <typename Stopped>
bool SliceStops(TEventSlice &Slice, uint32_t &Seed, Stopped &&IsStopped)
{
    RandSeed = Seed;
    Slice.Slice();
    Seed = RandSeed;
    return IsStopped();
}

} // namespace

std::vector<int32_t> RunsSequenceOrder(std::span<const double> X)
{
    std::vector<int32_t> order(X.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return X[a] < X[b]; });
    return order;
}

int64_t CountOnes(std::span<const int32_t> Y, TRunsSampling Sampling)
{
    int64_t n = 0;
    for (int32_t y : Y)
        if (y > 0) n += Sampling == rsWithReplacement ? y : 1;
    return n;
}

void BuildNumberLine(std::span<const double> XSorted, std::vector<double> &NumberLine, double &NumberLineSum)
{
    NumberLineSum = 0;
    for (double x : XSorted) NumberLineSum += x;
    NumberLine.assign(XSorted.size(), 0.0);
    if (NumberLineSum > 0)
        for (size_t i = 0; i < XSorted.size(); ++i) NumberLine[i] = XSorted[i] / NumberLineSum;
}

void ShuffleSequence(std::span<int32_t> Sequence) { RandomSwapShuffle(Sequence); }

void ScatterOnes(std::span<int32_t> Sequence, int32_t OnesCount)
{
    std::fill(Sequence.begin(), Sequence.end(), 0);
    const auto n = static_cast<int32_t>(Sequence.size());
    if (n < 1) return;
    for (int32_t k = 0; k < OnesCount; ++k) ++Sequence[Random(n)];
}

void TWeightedPlacer::SetNumberLine(std::span<const double> NumberLine, double NumberLineSum)
{
    sum_ = NumberLineSum;
    negative_ = false;
    for (double w : NumberLine)
        if (w < 0) negative_ = true;
    prefix_.Assign(NumberLine);
}

bool TWeightedPlacer::refuse()
{
    // Negative weights are no proportions, and a zero total places nothing anywhere.
    if (sum_ > 0 && !negative_ && !prefix_.Empty()) return false;
    if (ctx_.ShowMessage) ctx_.ShowMessage(kRestraints);
    if (ctx_.InterruptFlag) *ctx_.InterruptFlag = true;
    return true;
}

// The draws keep the generator's state in a local (a store into the sequence could be the state's
// for all the compiler knows, and would send it through memory on every draw); it goes back into
// RandSeed before events come in and on every way out.
void TWeightedPlacer::PlaceOnesByWeight(std::span<int32_t> Sequence, int32_t OnesCount)
{
    if (refuse()) return;
    std::fill(Sequence.begin(), Sequence.end(), 0);
    if (stopped()) return;
    const TCumulativeView line = prefix_.View();
    uint32_t seed = RandSeed;
    for (int32_t k = 0; k < OnesCount; ++k) {
        for (int32_t draws = 1;; ++draws) {
            if (slice_.Due() && SliceStops(slice_, seed, [this] { return stopped(); })) return;
            seed = NextRandomState(seed);
            const int32_t l = line.FirstPassing(RandomReal(seed));
            if (Sequence[l] == 0) {
                Sequence[l] = 1;
                break;
            }
            if (draws >= kMaxDraws) {
                RandSeed = seed;
                if (ctx_.ShowMessage) ctx_.ShowMessage(kRestraints);
                if (ctx_.InterruptFlag) *ctx_.InterruptFlag = true;
                return;
            }
        }
    }
    RandSeed = seed;
}

void TWeightedPlacer::ScatterOnesByWeight(std::span<int32_t> Sequence, int32_t OnesCount)
{
    if (refuse()) return;
    std::fill(Sequence.begin(), Sequence.end(), 0);
    if (stopped()) return;
    const TCumulativeView line = prefix_.View();
    uint32_t seed = RandSeed;
    for (int32_t k = 0; k < OnesCount; ++k) {
        if (slice_.Due() && SliceStops(slice_, seed, [this] { return stopped(); })) return;
        seed = NextRandomState(seed);
        ++Sequence[line.FirstPassing(RandomReal(seed))];
    }
    RandSeed = seed;
}

void RunStatistics(std::span<const double> XSorted, std::span<const int32_t> Sequence, TRunsDataType DataType,
                   std::vector<double> &Ones, int32_t &LongestRun, double &Mean, double &Variance)
{
    Ones.clear();
    int32_t run = 0;
    LongestRun = 0;
    for (size_t i = 0; i < Sequence.size(); ++i) {
        if (Sequence[i] >= 1) {
            LongestRun = std::max(LongestRun, ++run);
            Ones.push_back(XSorted[i]);
        } else {
            run = 0;
        }
    }
    MeanOrCircular(DataType, Ones, Mean, Variance);
}

void RunStatisticsCounts(std::span<const double> XSorted, std::span<const int32_t> Sequence, TRunsDataType DataType,
                         std::vector<double> &Ones, int32_t &LongestRun, double &Mean, double &Variance)
{
    Ones.clear();
    int32_t run = 0;
    LongestRun = 0;
    for (size_t i = 0; i < Sequence.size(); ++i) {
        const int32_t c = Sequence[i];
        if (c > 0) {
            run += c;
            LongestRun = std::max(LongestRun, run);
            Ones.insert(Ones.end(), static_cast<size_t>(c), XSorted[i]);
        } else {
            run = 0;
        }
    }
    MeanOrCircular(DataType, Ones, Mean, Variance);
}

TResultBlock AngularResultBlock(std::span<double> Sims, int32_t N, double Observed)
{
    N = std::min(N, static_cast<int32_t>(Sims.size()));
    if (N < 1) return TResultBlock{};
    const std::span<double> sims = Sims.first(static_cast<size_t>(N));
    double mean = 0, circularVariance = 0;
    CircularMeanVariance(N, sims, mean, circularVariance);
    // Both directions lie in [0, 360): one turn at most brings a direction onto the shorter arc
    // from the observed one. Unrolled so, a direction's distance from the observed one is its
    // signed arc, and the plain block of numbers reads the arcs; a direction left where it is keeps
    // its exact value, so far from 0/360 nothing moves.
    for (double &s : sims) {
        const double d = s - Observed;
        if (d > 180)
            s -= 360;
        else if (d <= -180)
            s += 360;
    }
    TResultBlock b = RealResultBlock(sims, N, Observed);
    b.Mean = mean;
    return b;
}
