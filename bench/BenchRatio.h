#pragma once
// A console reporter that keeps each benchmark's adjusted CPU time (and counters), so a bench can
// print its ratios against plain loops once every run is done. On a shared machine the CPU time
// is what the code costs; the real time adds whatever else ran. A run on manual time (the
// children's CPU times of a cold run) keeps that time, under its name without the
// "/iterations:.../manual_time" tail.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TTimesReporter : public benchmark::ConsoleReporter
{
public:
    using TValues = std::map<std::string, double>;
    // Print gets the times by benchmark name and the counters by counter name.
    explicit TTimesReporter(std::function<void(TValues &Times, TValues &Counters)> Print) : FPrint(std::move(Print)) {}

    void ReportRuns(const std::vector<Run> &Reports) override
    {
        ConsoleReporter::ReportRuns(Reports);
        for (const Run &r : Reports) {
            const std::string n = r.benchmark_name();
            if (n.find("manual_time") != std::string::npos)
                FTimes[n.substr(0, n.find("/iterations"))] = r.GetAdjustedRealTime();
            else
                FTimes[n] = r.GetAdjustedCPUTime();
            for (const auto &[name, counter] : r.counters)
                FCounters[name] = counter.value;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (FPrint)
            FPrint(FTimes, FCounters);
    }

private:
    std::function<void(TValues &, TValues &)> FPrint;
    TValues FTimes, FCounters;
};
