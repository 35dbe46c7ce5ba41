#pragma once
// Benches with cold runs: each cold iteration starts this bench's own binary again as
// "--child What" and takes the CPU seconds the child prints as the iteration's (manual) time, so
// a first call is measured in a fresh process every time.
#include "bench/BenchRatio.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

inline void RunColdChildren(benchmark::State &state, const char *What)
{
    const QString self = QCoreApplication::applicationFilePath();
    for (auto _ : state) {
        QProcess p;
        p.start(self, {QStringLiteral("--child"), QString::fromLatin1(What)});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            state.SkipWithError("the child run failed");
            return;
        }
        state.SetIterationTime(QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble());
    }
}

// One printed ratio: "Label: Quotient = t(Own) / t(Plain)".
struct TColdWarmRatio
{
    const char *Label;
    std::string Own, Plain;
};

// main() of such a bench: "--child What" runs Child(What); otherwise the benchmarks run and the
// ratios are printed, warm runs by their CPU time, cold ones by the children's CPU times.
inline int RunColdWarmBenchmarks(int argc, char **argv, int (*Child)(const char *What), const char *Quotient,
                                 const std::vector<TColdWarmRatio> &Ratios)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return Child(argv[2]);
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter([&](TTimesReporter::TValues &Times, TTimesReporter::TValues &) {
        for (const TColdWarmRatio &r : Ratios)
            if (Times[r.Own] > 0 && Times[r.Plain] > 0)
                std::printf("%s: %s = %.2f\n", r.Label, Quotient, Times[r.Own] / Times[r.Plain]);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
