// What saving simulated matrices adds to a co-occurrence run started from the Analyze menu
// (20 species x 20 sites, one file per iteration), in a local folder, in a folder served as a
// network share with 2 ms per call that, as an SMB server, lets no open file be removed or renamed
// over (tests/common/slowfs.py, which also counts the calls that reach it), and on a share whose
// calls cost what a real server's do (a look at a name less than making a file; names compared
// without case, as an SMB server compares them), and on a real SMB share: Samba's smbd in a
// network namespace of its own, reached through smbnetfs (tests/common/SambaShare.h), which counts
// the requests it answers; that share is mounted for every user of the computer, as a school lab
// mounts it (smbnetfs run by root with `allow_other`), and is written both as root and, as a lab's
// student runs the program, as an ordinary user, to whom every file there shows as root's. Each
// run is timed by the wall clock, as the user waits for it, beside
// the same run without saving. The baselines write files of the same size and number plainly,
// sharing nothing with the program's writer: open, write, close; and each through a temporary
// renamed over its name, as a careful writer must on a share. On the real share each is done
// twice into the same folder, its files new the first time and replaced the second.
#include "bench/BenchForms.h"
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "framework/controls/UiSeam.h"
#include "framework/rtl/System.h"
#include "models/presence_absence/CoOccurrenceMain.h"
#include "models/presence_absence/CoOccurrenceOpts.h"
#include "models/presence_absence/CoOccurrenceUserDefined.h"
#include "tests/common/SambaShare.h"
#include "tests/common/SlowFolder.h"
#include "tests/common/TwoUsers.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSize = 20;

TSlowFolder *Slow = nullptr;
TSlowFolder *Share = nullptr;
TSambaShare *Real = nullptr;
QTemporaryDir *Local = nullptr;

// Milliseconds a call costs on the share: a look at a name or its attributes is one short round
// trip, making, renaming or removing a file a longer one; a file's handle closes in one (the
// close's flush is the client's own). Calls not named cost 4 ms.
constexpr const char *kShareCosts = "getattr=2,access=2,readlink=2,statfs=2,flush=0,open=6,create=8,write=5,"
                                    "release=4,rename=8,unlink=6,chmod=4,chown=4,utimens=4,fsync=6,readdir=6,mkdir=8";
constexpr const char *kShareOps[] = {"getattr", "access", "create", "open", "write", "flush", "release",
                                     "rename", "unlink", "chmod", "fsync", "readdir", "busy"};

void SetUp()
{
    StartMainWindow();
    CoOccurrenceUserDefined = CreateForm<TCoOccurrenceUserDefined>();
    CoOccurrenceOpts = CreateForm<TCoOccurrenceOpts>();
    CoOccurrence = CreateForm<TCoOccurrence>();
    Tarvix->Analyses[akCoOccurrence] = LinkAnalysis(CoOccurrenceOpts, CoOccurrence);
    TProStringGrid *g = Tarvix->MainGrid;
    g->SetRowCount(kSize + 1);
    g->SetColCount(kSize + 1);
    RandSeed = 12345;
    for (int r = 1; r <= kSize; ++r) {
        g->SetCells(0, r, QStringLiteral("sp%1").arg(r));
        for (int c = 1; c <= kSize; ++c)
            g->SetCells(c, r, Random(2) ? QStringLiteral("1") : QStringLiteral("0"));
    }
    for (int c = 1; c <= kSize; ++c)
        g->SetCells(c, 0, QStringLiteral("s%1").arg(c));
    Local = new QTemporaryDir;
    Slow = new TSlowFolder(QStringLiteral(TARVIX_SOURCE_DIR "/tests/common/slowfs.py"), 2, true);
    // The server inherits them: the other drive has started without.
    qputenv("SLOWFS_COSTS", kShareCosts);
    qputenv("SLOWFS_FOLD_CASE", "1");
    Share = new TSlowFolder(QStringLiteral(TARVIX_SOURCE_DIR "/tests/common/slowfs.py"), 4, true);
    qunsetenv("SLOWFS_COSTS");
    qunsetenv("SLOWFS_FOLD_CASE");
    if (qEnvironmentVariableIsEmpty("TARVIX_BENCH_SHARE"))
        Real = new TSambaShare(QStringLiteral(TARVIX_SOURCE_DIR "/tests/common/smbhold.py"), true);
}

void TearDown()
{
    QDir::setCurrent(QDir::tempPath());
    delete Real;
    delete Share;
    delete Slow;
    delete Local;
}

void WhileShown(TForm *Form, const std::function<void()> &Action, const std::function<void()> &Step)
{
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (Form->Visible())
            Step();
    });
    timer.start();
    Action();
}

// The Analyze command as a user runs it, the results window closed once shown; seconds taken.
double RunFromMenu(int Iterations, bool Save)
{
    const auto start = std::chrono::steady_clock::now();
    WhileShown(CoOccurrence, [&] {
        WhileShown(CoOccurrenceOpts, [] { Tarvix->CoOccurrence1->Click(); }, [&] {
            CoOccurrenceOpts->IterationsEdit->SetText(QString::number(Iterations));
            CoOccurrenceOpts->RandomSeedEdit->SetText(QStringLiteral("7"));
            CoOccurrenceOpts->SaveMatrixCheckBox->SetChecked(Save);
            CoOccurrenceOpts->Run1->Click();
        });
    }, [] { CoOccurrence->Close(); });
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A real SMB share's folder: the one TARVIX_BENCH_SHARE names (a Samba server on this machine or
// another, reached by the kernel's client or by smbnetfs), else the bench's own Samba server's.
// Its runs are skipped where neither is there. The bench's own server counts each request it
// answers (`smbd profiling level = count`, read with `smbstatus --profile`).
QString RealShare()
{
    const QString named = qEnvironmentVariable("TARVIX_BENCH_SHARE");
    return !named.isEmpty() ? named : Real && Real->Started() ? Real->Path() : QString();
}
constexpr const char *kRequests[] = {"create", "close", "read", "write", "getinfo", "setinfo", "find", "flush", "ioctl"};

// The drive of Args' second: 0 local, 1 the 2 ms share, 2 the share of a real server's costs, 3
// the real share, 4 the real share written as an ordinary user (a folder of its own there).
TSlowFolder *DriveOf(int Drive) { return Drive == 1 ? Slow : Drive == 2 ? Share : nullptr; }
QString FolderOf(int Drive)
{
    if (Drive == 4) {
        const QString folder = RealShare() + QStringLiteral("/student");
        QDir().mkpath(folder);
        return folder;
    }
    return Drive == 0 ? Local->path() : Drive == 3 ? RealShare() : DriveOf(Drive)->Path();
}
// The student of a lab, where the bench may act as one (it runs as root).
void ActAsUserOf(int Drive, std::optional<TActAs> &As)
{
    if (Drive == 4)
        As.emplace(kStudent, 022);
}
bool Reachable(benchmark::State &state, int Drive)
{
    if (Drive == 4 && !CanActAsOthers()) {
        state.SkipWithError("acting as an ordinary user needs the bench to run as root");
        return false;
    }
    if (Drive >= 3 && RealShare().isEmpty()) {
        const std::string why = ("no real SMB share: TARVIX_BENCH_SHARE names none, and " +
                                 (Real ? Real->WhyNot() : QStringLiteral("no server was started")))
                                    .toStdString();
        state.SkipWithError(why.c_str());
    } else if (DriveOf(Drive) && !DriveOf(Drive)->Mounted())
        state.SkipWithError("no slow folder could be mounted (FUSE, root)");
    else
        return true;
    return false;
}

// The calls per file that reached Drive since its counters were reset, in all and by operation.
void CountCalls(benchmark::State &state, const TSlowFolder *Drive, const std::string &Key, int Files)
{
    state.counters[Key] = double(Drive->Calls()) / Files;
    for (const char *op : kShareOps)
        state.counters[Key + " " + op] = double(Drive->Calls(op)) / Files;
}

// The requests the bench's own server answered while Work ran, added to Counts; its time.
double CountRequests(const std::function<double()> &Work, QMap<QString, qint64> &Counts)
{
    if (!Real || !Real->Started() || !qEnvironmentVariableIsEmpty("TARVIX_BENCH_SHARE"))
        return Work();
    TSambaShare::Settle();
    const QMap<QString, qint64> before = Real->Requests();
    const double seconds = Work();
    TSambaShare::Settle();
    const QMap<QString, qint64> after = Real->Requests();
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (it.key() != QLatin1String("keepalive"))
            Counts[it.key()] += it.value() - before.value(it.key());
    return seconds;
}

void ReportRequests(benchmark::State &state, const QMap<QString, qint64> &Counts, const std::string &Key, double Files)
{
    if (Counts.isEmpty())
        return;
    qint64 all = 0;
    for (const qint64 n : Counts)
        all += n;
    state.counters[Key] = double(all) / Files;
    for (const char *kind : kRequests)
        state.counters[Key + " " + kind] = double(Counts.value(QString::fromLatin1(kind))) / Files;
}

// Args: iterations, drive (0/1/2/3), saving (0/1).
void BM_Run(benchmark::State &state)
{
    const int iterations = int(state.range(0));
    const int drive = int(state.range(1));
    const bool save = state.range(2) != 0;
    TSlowFolder *slow = DriveOf(drive);
    if (!Reachable(state, drive))
        return;
    QDir::setCurrent(FolderOf(drive));
    QMap<QString, qint64> requests;
    TUiScript said;
    for (auto _ : state) {
        if (slow)
            slow->ResetCalls();
        state.SetIterationTime(CountRequests([&] {
            std::optional<TActAs> as;
            ActAsUserOf(drive, as);
            return RunFromMenu(iterations, save);
        }, requests));
        if (CoOccurrence->SimCount != iterations) {
            const std::string why = ("the run did not finish: " + said.Messages().join(QStringLiteral(" / "))).toStdString();
            state.SkipWithError(why.c_str());
        }
        if (slow && save)
            CountCalls(state, slow, "calls per file" + std::to_string(drive) + "/" + std::to_string(iterations), iterations);
    }
    if (save)
        ReportRequests(state, requests, "requests per file" + std::to_string(drive) + "/" + std::to_string(iterations),
                       double(iterations) * double(state.iterations()));
}
BENCHMARK(BM_Run)
    ->ArgsProduct({{1000, 5000}, {0, 1}, {0, 1}})
    ->ArgsProduct({{1000}, {2}, {0, 1}})
    ->ArgNames({"sims", "drive", "save"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Run)
    ->ArgsProduct({{1000}, {3, 4}, {0, 1}})
    ->ArgNames({"sims", "drive", "save"})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// The same files written plainly, one after the other: open, write, close; or (Args' third, 1)
// each to a temporary, closed and renamed over the file's name.
void BM_PlainFiles(benchmark::State &state)
{
    const int files = int(state.range(0));
    const int drive = int(state.range(1));
    const bool renamed = state.range(2) != 0;
    TSlowFolder *slow = DriveOf(drive);
    if (!Reachable(state, drive))
        return;
    QByteArray bytes;
    for (int r = 0; r <= kSize; ++r)
        bytes += QByteArray(kSize * 2 + 3, '1') + "\r\n";
    const QByteArray folder = QFile::encodeName(FolderOf(drive)) + (renamed ? "/renamed" : "/plain");
    ::mkdir(folder.constData(), 0777);
    QMap<QString, qint64> requests;
    for (auto _ : state) {
        if (slow)
            slow->ResetCalls();
        state.SetIterationTime(CountRequests([&] {
            std::optional<TActAs> as;
            ActAsUserOf(drive, as);
            const auto start = std::chrono::steady_clock::now();
            for (int i = 1; i <= files; ++i) {
                const QByteArray name = folder + "/Sim" + QByteArray::number(i) + ".txt";
                const QByteArray temp = renamed ? folder + "/.Sim" + QByteArray::number(i) + ".tmp" : name;
                const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | (renamed ? O_EXCL : O_TRUNC) | O_CLOEXEC, 0666);
                bool ok = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::close(fd) == 0;
                // A share's client may close the handle a moment late, and the share refuses to
                // rename an open file meanwhile.
                for (int tries = 0; ok && renamed && ::rename(temp.constData(), name.constData()) != 0; ++tries) {
                    ok = tries < 20 && (errno == EBUSY || errno == EACCES || errno == EEXIST);
                    ::usleep(10000);
                }
                if (!ok)
                    state.SkipWithError("a plain write failed");
            }
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }, requests));
        if (slow)
            CountCalls(state, slow,
                       (renamed ? "renamed calls per file" : "plain calls per file") + std::to_string(drive) + "/" +
                           std::to_string(files),
                       files);
    }
    ReportRequests(state, requests,
                   (renamed ? "renamed requests per file" : "plain requests per file") + std::to_string(drive) + "/" +
                       std::to_string(files),
                   double(files) * double(state.iterations()));
}
BENCHMARK(BM_PlainFiles)
    ->ArgsProduct({{1000, 5000}, {0, 1}, {0, 1}})
    ->ArgsProduct({{1000}, {2}, {0, 1}})
    ->ArgNames({"files", "drive", "renamed"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFiles)
    ->ArgsProduct({{1000}, {3, 4}, {0, 1}})
    ->ArgNames({"files", "drive", "renamed"})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

void Print(TTimesReporter::TValues &Times, TTimesReporter::TValues &Counters)
{
    const auto ms = [&](const std::string &Name) { return Times.count(Name) ? Times[Name] : -1.0; };
    const auto calls = [&](const std::string &Name) { return Counters.count(Name) ? Counters[Name] : -1.0; };
    const char *drives[] = {"local", "2 ms share", "share of a real server's costs", "real share",
                            "real share mounted for every user, as an ordinary user"};
    std::printf("\nSaving simulated matrices (%d x %d), time added to the run and calls per file:\n", kSize, kSize);
    for (const int drive : {0, 1, 2, 3, 4}) {
        for (const int n : {1000, 5000}) {
            const std::string args = "sims:" + std::to_string(n) + "/drive:" + std::to_string(drive);
            const double without = ms("BM_Run/" + args + "/save:0"), with = ms("BM_Run/" + args + "/save:1");
            const std::string files = "BM_PlainFiles/files:" + std::to_string(n) + "/drive:" + std::to_string(drive);
            const double plain = ms(files + "/renamed:0"), renamed = ms(files + "/renamed:1");
            if (without < 0 || with < 0)
                continue;
            std::printf("  %s, %d iterations: %.0f ms without saving, %.0f ms saving: %.0f ms added\n"
                        "    plain writes of the same files: %.0f ms (%.2f x); through a temporary and a rename: "
                        "%.0f ms (%.2f x)\n",
                        drives[drive], n, without, with, with - without, plain,
                        plain > 0 ? (with - without) / plain : 0.0, renamed, renamed > 0 ? (with - without) / renamed : 0.0);
            if (drive >= 3 && calls("requests per file" + std::to_string(drive) + "/" + std::to_string(n)) > 0) {
                const std::string k = std::to_string(drive) + "/" + std::to_string(n);
                std::printf("    requests per file the server answered: %.2f (plain: %.2f, temporary and rename: %.2f)\n"
                            "      by kind, the run's (the temporary-and-rename loop's):",
                            calls("requests per file" + k), calls("plain requests per file" + k),
                            calls("renamed requests per file" + k));
                for (const char *kind : kRequests)
                    if (calls("requests per file" + k + " " + kind) > 0 || calls("renamed requests per file" + k + " " + kind) > 0)
                        std::printf(" %s %.2f (%.2f)", kind, calls("requests per file" + k + " " + kind),
                                    calls("renamed requests per file" + k + " " + kind));
                std::printf("\n");
            }
            if (!DriveOf(drive))
                continue;
            const std::string k = std::to_string(drive) + "/" + std::to_string(n);
            std::printf("    calls per file reaching the share: %.2f (plain: %.2f, temporary and rename: %.2f)\n",
                        calls("calls per file" + k), calls("plain calls per file" + k), calls("renamed calls per file" + k));
            std::printf("      by operation, the run's (the temporary-and-rename loop's):");
            for (const char *op : kShareOps)
                if (calls("calls per file" + k + " " + op) > 0 || calls("renamed calls per file" + k + " " + op) > 0)
                    std::printf(" %s %.2f (%.2f)", op, calls("calls per file" + k + " " + op),
                                calls("renamed calls per file" + k + " " + op));
            std::printf("\n");
        }
    }
    std::printf("  As reported with the file-by-file whole write: 18 calls a file (7 for a plain write); 1,000\n"
                "  iterations on a 2 ms drive 34 s saving (9.7 s with plain writes); 5,000 matrices locally 3.2 to 6.1 s\n"
                "  added (0.8 to 1.4 s with plain writes). The aim: at most 8 calls a file, at most 1.5 s added locally;\n"
                "  on the share at most 1.5 x the time of the temporary-and-rename loop, also where a look at a name\n"
                "  costs less than making a file, and on a real Samba share, where it was reported at 1.93 to 2.04 x.\n");
}

}  // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(Print);
    return RunWidgetBenchmarks(argc, argv, SetUp, TearDown, &reporter);
}
