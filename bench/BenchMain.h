#pragma once
// main() of the benchmarks that need widgets: an offscreen QApplication around the runs.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <functional>

// Reporter, when given, takes the results (a ratio printer, say).
inline int RunWidgetBenchmarks(int argc, char **argv, const std::function<void()> &setUp = {},
                               const std::function<void()> &tearDown = {},
                               benchmark::BenchmarkReporter *Reporter = nullptr)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (setUp)
        setUp();
    if (Reporter)
        benchmark::RunSpecifiedBenchmarks(Reporter);
    else
        benchmark::RunSpecifiedBenchmarks();
    if (tearDown)
        tearDown();
    benchmark::Shutdown();
    return 0;
}
