// The look at the files a run wrote, at the run's end, on a network drive 10 ms away per call
// (tests/common/slowfs.py through FUSE; the bench says so and skips where it cannot mount): 1,000
// simulated matrices looked at by the run's folder, against a plain look at each file in turn; and
// after a reconnection that numbers the files anew, when the run's folder reads each file, against
// a plain look and read of each in turn.
// Wall-clock times, since the cost is waiting for the drive. TARVIX_SLOWFS may name another
// slowfs.py.
#include "bench/BenchRatio.h"
#include "framework/rtl/FileWrite.h"
#include "tests/common/SlowFolder.h"
#include "workspace/RunFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <optional>

#include <sys/stat.h>

namespace {

constexpr int kDelayMs = 10;

TSlowFolder *Drive = nullptr;

QString SimName(int I) { return QStringLiteral("Sim%1.txt").arg(I); }

// The run's files, written through the whole-file write with the drive at full speed.
void WriteFiles(int Files)
{
    Drive->SetDelay(0);
    const QByteArray bytes = "species s1 s2 s3\r\nsp1 1 0 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n";
    for (int i = 1; i <= Files; ++i)
        WriteFileWhole(QDir(Drive->Path()).filePath(SimName(i)), bytes);
}

void RunFolderCheck(benchmark::State &State, bool Reconnected)
{
    if (!Drive->Mounted()) {
        State.SkipWithError("no FUSE mount here");
        return;
    }
    const int files = static_cast<int>(State.range(0));
    for (auto _ : State) {
        std::optional<TRunFolder> folder(std::in_place, Drive->Path());
        WriteFiles(files);
        // Reached again: every file another node, so that each is read to be judged.
        if (Reconnected)
            Drive->Renumber();
        Drive->SetDelay(kDelayMs);
        const auto start = std::chrono::steady_clock::now();
        const TRunFolder::TCheck check = folder->Check();
        State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!check.Changed.isEmpty() || !check.Unreachable.isEmpty())
            State.SkipWithError("the look found files changed");
        Drive->SetDelay(0);
    }
}

void BM_RunFolderCheck(benchmark::State &State) { RunFolderCheck(State, false); }
void BM_RunFolderCheckReconnected(benchmark::State &State) { RunFolderCheck(State, true); }

// The plain look: each file's status asked in turn, as a loop over the names would; after a
// reconnection, each file read whole as well.
void PlainLook(benchmark::State &State, bool Read)
{
    if (!Drive->Mounted()) {
        State.SkipWithError("no FUSE mount here");
        return;
    }
    const int files = static_cast<int>(State.range(0));
    WriteFiles(files);
    for (auto _ : State) {
        Drive->SetDelay(kDelayMs);
        const auto start = std::chrono::steady_clock::now();
        int found = 0;
        for (int i = 1; i <= files; ++i) {
            struct stat st {};
            const QString path = QDir(Drive->Path()).filePath(SimName(i));
            found += ::stat(QFile::encodeName(path).constData(), &st) == 0;
            if (QFile f(path); Read && f.open(QIODevice::ReadOnly))
                found += int(f.readAll().size());
        }
        State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(found);
        Drive->SetDelay(0);
    }
}

void BM_PlainLook(benchmark::State &State) { PlainLook(State, false); }
void BM_PlainRead(benchmark::State &State) { PlainLook(State, true); }

BENCHMARK(BM_RunFolderCheck)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLook)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunFolderCheckReconnected)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TSlowFolder drive(TSlowFolder::BenchServer(QStringLiteral(TARVIX_SOURCE_DIR "/tests/common/slowfs.py")), 0);
    Drive = &drive;
    if (!drive.Mounted())
        std::printf("The benches skip: %s\n", qPrintable(drive.WhyNot()));
    TTimesReporter reporter([](TTimesReporter::TValues &Times, TTimesReporter::TValues &) {
        const double own = Times["BM_RunFolderCheck/1000"], plain = Times["BM_PlainLook/1000"];
        if (own > 0 && plain > 0)
            std::printf("Look at 1,000 files %d ms away: run folder %.0f ms, plain %.0f ms; run folder / plain = %.2f\n",
                        kDelayMs, own, plain, own / plain);
        const double again = Times["BM_RunFolderCheckReconnected/1000"], read = Times["BM_PlainRead/1000"];
        if (again > 0 && read > 0)
            std::printf("The same after a reconnection, each file read: run folder %.0f ms, plain look and read %.0f ms; "
                        "run folder / plain = %.2f\n",
                        again, read, again / read);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Drive = nullptr;
    return 0;
}
