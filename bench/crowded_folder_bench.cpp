// A working folder that runs saving their simulated matrices filled with Sim files (1,000, 10,000
// and 100,000 of them, empty) beside an empty one:
// - the program's start there (cold: the program block run in a fresh process until its main
//   window shows, by that process's CPU time), each against the start in the empty folder, whose
//   ratio at 100,000 files should stay within 2;
// - the batch list that batch mode fills from the folder, against a plain loop that reads the
//   folder's names, keeps the .txt ones and puts them into a text box at once;
// - the Change Directory dialog shown on the folder, against a plain loop that reads its names,
//   sorts the .txt ones and its folders and puts them into two list boxes at once;
// - File > Save of the open matrix in such a folder of 100,000 files (and of 3) on a network
//   drive (tests/common/slowfs.py: every call waits 5 ms, as a share's round trip, and is
//   counted), against a plain save of the same bytes there: a temporary made, written, closed and
//   renamed over the file. Ratio within 1.5 wanted; the calls each made are printed beside it.
#include "app/ProgramForms.h"
#include "bench/BenchCold.h"
#include "bench/BenchRatio.h"
#include "framework/controls/Forms.h"
#include "tests/common/SlowFolder.h"
#include "workspace/ChangeDirectory.h"
#include "workspace/TarvixMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kSizes[] = {0, 1000, 10000, 100000};

std::map<int, std::unique_ptr<QTemporaryDir>> &Folders()
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    return folders;
}

QString FolderOf(int Files)
{
    auto &dir = Folders()[Files];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        for (int i = 1; i <= Files; ++i) {
            const QByteArray name = QFile::encodeName(dir->filePath(QStringLiteral("Sim%1.txt").arg(i)));
            ::close(::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        }
    }
    return dir->path();
}

double CpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The program block in Folder up to its main window shown; prints the process's CPU seconds.
int StartChild(const char *Folder)
{
    QDir::setCurrent(QString::fromLocal8Bit(Folder));
    Application->Initialize();
    Application->SetTitle(QStringLiteral("Tarvix"));
    CreateProgramForms();
    QTimer::singleShot(0, [] { Application->Terminate(); });
    Application->Run();
    if (!Tarvix->Widget()->isVisible())
        return 1;
    std::printf("%.6f\n", CpuSeconds());
    return 0;
}

void BM_Start(benchmark::State &State)
{
    const std::string folder = FolderOf(static_cast<int>(State.range(0))).toStdString();
    RunColdChildren(State, folder.c_str());
}
BENCHMARK(BM_Start)->Arg(0)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The main window in batch mode, on view, in Folder.
void EnterBatchMode(const QString &Folder)
{
    QDir::setCurrent(Folder);
    if (!Tarvix->Visible())
        Tarvix->Show();
    if (!Tarvix->BatchSwitch)
        Tarvix->Batch1Click(nullptr);
    QCoreApplication::processEvents();
}

void BM_BatchList(benchmark::State &State)
{
    EnterBatchMode(FolderOf(static_cast<int>(State.range(0))));
    for (auto _ : State) {
        Tarvix->SetUpBatch();
        benchmark::DoNotOptimize(Tarvix->Memo1->Lines()->Count());
    }
}
BENCHMARK(BM_BatchList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The .txt names of Folder, in the order the folder gives them.
QStringList PlainTxtNames(const QByteArray &Folder)
{
    QStringList names;
    DIR *d = ::opendir(Folder.constData());
    while (const dirent *e = d ? ::readdir(d) : nullptr)
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 &&
            ::fnmatch("*.txt", e->d_name, FNM_CASEFOLD) == 0)
            names << QFile::decodeName(e->d_name);
    if (d)
        ::closedir(d);
    return names;
}

void BM_PlainBatchList(benchmark::State &State)
{
    const QByteArray folder = QFile::encodeName(FolderOf(static_cast<int>(State.range(0))));
    QPlainTextEdit box;
    box.show();
    for (auto _ : State) {
        box.setPlainText(PlainTxtNames(folder).join(QLatin1Char('\n')));
        benchmark::DoNotOptimize(box.document()->blockCount());
    }
}
BENCHMARK(BM_PlainBatchList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ChangeDirectory(benchmark::State &State)
{
    EnterBatchMode(FolderOf(static_cast<int>(State.range(0))));
    for (auto _ : State) {
        ChangeDirectory->Show();
        benchmark::DoNotOptimize(ChangeDirectory->FileListBox1->Items()->Count());
        ChangeDirectory->Close();
    }
}
BENCHMARK(BM_ChangeDirectory)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PlainChangeDirectory(benchmark::State &State)
{
    const QString folder = FolderOf(static_cast<int>(State.range(0)));
    const QByteArray name = QFile::encodeName(folder);
    QWidget window;
    auto *folders = new QListWidget(&window);
    auto *files = new QListWidget(&window);
    window.show();
    const auto caseless = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    for (auto _ : State) {
        window.show();
        QStringList txt = PlainTxtNames(name), subs;
        DIR *d = ::opendir(name.constData());
        while (const dirent *e = d ? ::readdir(d) : nullptr)
            if (e->d_type == DT_DIR && std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                subs << QFile::decodeName(e->d_name);
        if (d)
            ::closedir(d);
        std::sort(txt.begin(), txt.end(), caseless);
        std::sort(subs.begin(), subs.end(), caseless);
        files->clear();
        files->addItems(txt);
        folders->clear();
        folders->addItems(folder.split(QLatin1Char('/'), Qt::SkipEmptyParts) + subs);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(files->count());
        window.hide();
    }
}
BENCHMARK(BM_PlainChangeDirectory)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- A save in a crowded folder on a network drive ----

constexpr double kShareDelayMs = 5;
constexpr int kShareSizes[] = {3, 100000};

// One drive a folder size, its files made where the drive's server keeps them (no call of the
// drive spent on them); null where FUSE cannot mount, and Why says why.
std::map<int, std::unique_ptr<TSlowFolder>> &Shares()
{
    static std::map<int, std::unique_ptr<TSlowFolder>> drives;
    return drives;
}

TSlowFolder *ShareOf(int Files, std::string &Why)
{
    auto &drive = Shares()[Files];
    if (!drive) {
        drive = std::make_unique<TSlowFolder>(
            TSlowFolder::BenchServer(QStringLiteral(TARVIX_SOURCE_DIR "/tests/common/slowfs.py")), kShareDelayMs, true);
        if (drive->Mounted())
            for (int i = 1; i < Files; ++i) {
                const QByteArray name = QFile::encodeName(drive->SourcePath() + QStringLiteral("/Sim%1.txt").arg(i));
                ::close(::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            }
    }
    if (!drive->Mounted()) {
        Why = drive->WhyNot().toStdString();
        return nullptr;
    }
    return drive.get();
}

// The matrix the saves write: 20 species at 20 sites.
QByteArray MatrixBytes()
{
    QByteArray bytes = "species";
    for (int c = 1; c <= 20; ++c)
        bytes += " s" + QByteArray::number(c);
    bytes += "\r\n";
    for (int r = 1; r <= 20; ++r) {
        bytes += "sp" + QByteArray::number(r);
        for (int c = 1; c <= 20; ++c)
            bytes += (r + c) % 3 ? " 1" : " 0";
        bytes += "\r\n";
    }
    return bytes;
}

constexpr const char *kSaveOps[] = {"getattr", "access", "open", "create", "read", "write", "flush", "release",
                                    "fsync", "rename", "chmod", "getxattr", "removexattr", "readdir"};

void CountSaveCalls(benchmark::State &State, const TSlowFolder &Drive, const char *Key, qint64 Saves)
{
    State.counters[Key + std::to_string(State.range(0))] = double(Drive.Calls()) / double(Saves);
    for (const char *op : kSaveOps)
        State.counters[Key + std::to_string(State.range(0)) + " " + op] = double(Drive.Calls(op)) / double(Saves);
}

double SecondsOf(const std::function<void()> &Work)
{
    const auto start = std::chrono::steady_clock::now();
    Work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// File > Save > Space delimited of the matrix open from plot.txt in the drive's folder.
void BM_SaveOnShare(benchmark::State &State)
{
    std::string why;
    TSlowFolder *drive = ShareOf(static_cast<int>(State.range(0)), why);
    if (!drive) {
        State.SkipWithError(why.c_str());
        return;
    }
    const QString plot = drive->FilePath(QStringLiteral("plot.txt"));
    {
        QFile f(drive->SourcePath() + QStringLiteral("/plot.txt"));
        f.open(QIODevice::WriteOnly);
        f.write(MatrixBytes());
    }
    QDir::setCurrent(drive->Path());
    Tarvix->FileName = plot;
    Tarvix->OpenBatchFile();
    // As File > Open leaves it: the file's stamp taken, so that a save asks only if it changed.
    Tarvix->noteMatrixFile(plot);
    drive->ResetCalls();
    qint64 saves = 0, firstCalls = 0;
    for (auto _ : State) {
        State.SetIterationTime(SecondsOf([] { Tarvix->Spacedelimitedtxt1Click(nullptr); }));
        if (++saves == 1)
            firstCalls = drive->Calls();
    }
    CountSaveCalls(State, *drive, "save calls ", saves);
    // The first save on a drive learns what it keeps; the later ones cost what every save will.
    if (saves > 1)
        State.counters["later save calls " + std::to_string(State.range(0))] =
            double(drive->Calls() - firstCalls) / double(saves - 1);
    QDir::setCurrent(QDir::tempPath());
}
BENCHMARK(BM_SaveOnShare)->Arg(3)->Arg(100000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The same bytes saved plainly: a temporary made, written, closed and renamed over the file.
void BM_PlainSaveOnShare(benchmark::State &State)
{
    std::string why;
    TSlowFolder *drive = ShareOf(static_cast<int>(State.range(0)), why);
    if (!drive) {
        State.SkipWithError(why.c_str());
        return;
    }
    const QByteArray bytes = MatrixBytes();
    const QByteArray name = QFile::encodeName(drive->FilePath(QStringLiteral("plain.txt")));
    const QByteArray temp = QFile::encodeName(drive->FilePath(QStringLiteral(".plain.txt.tmp")));
    drive->ResetCalls();
    qint64 saves = 0;
    for (auto _ : State) {
        State.SetIterationTime(SecondsOf([&] {
            const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::close(fd) != 0 ||
                ::rename(temp.constData(), name.constData()) != 0)
                State.SkipWithError("a plain save failed");
        }));
        ++saves;
    }
    CountSaveCalls(State, *drive, "plain calls ", saves);
}
BENCHMARK(BM_PlainSaveOnShare)->Arg(3)->Arg(100000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void PrintRatios(TTimesReporter::TValues &Times, TTimesReporter::TValues &Counters)
{
    const auto ratio = [&](const char *Label, const std::string &Own, const std::string &Base) {
        if (Times[Own] > 0 && Times[Base] > 0)
            std::printf("%s: %.2f\n", Label, Times[Own] / Times[Base]);
    };
    for (const char *n : {"1000", "10000", "100000"}) {
        const std::string files = n;
        ratio(("start in " + files + " files / in an empty folder").c_str(), "BM_Start/" + files, "BM_Start/0");
        ratio(("batch list of " + files + " files / plain").c_str(), "BM_BatchList/" + files,
              "BM_PlainBatchList/" + files);
        ratio(("Change Directory on " + files + " files / plain").c_str(), "BM_ChangeDirectory/" + files,
              "BM_PlainChangeDirectory/" + files);
    }
    for (const int n : kShareSizes) {
        const std::string files = std::to_string(n);
        const std::string own = "BM_SaveOnShare/" + files, plain = "BM_PlainSaveOnShare/" + files;
        if (Times[own] > 0 && Times[plain] > 0)
            std::printf("File > Save in a folder of %s files on a %.0f ms drive / a plain temporary and rename: %.2f "
                        "(%.0f ms against %.0f ms; calls %.1f against %.1f)\n",
                        files.c_str(), kShareDelayMs, Times[own] / Times[plain], Times[own], Times[plain],
                        Counters["save calls " + files], Counters["plain calls " + files]);
        if (Counters["later save calls " + files] > 0)
            std::printf("  the calls of a save after the first on the drive: %.1f (%.2f x the plain one's)\n",
                        Counters["later save calls " + files],
                        Counters["later save calls " + files] / Counters["plain calls " + files]);
        std::printf("  calls by operation, the save's (the plain one's):");
        for (const char *op : kSaveOps)
            if (Counters["save calls " + files + " " + op] > 0 || Counters["plain calls " + files + " " + op] > 0)
                std::printf(" %s %.1f (%.1f)", op, Counters["save calls " + files + " " + op],
                            Counters["plain calls " + files + " " + op]);
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return StartChild(argv[2]);
    benchmark::Initialize(&argc, argv);
    Application->Initialize();
    CreateProgramForms();
    TTimesReporter reporter(PrintRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Folders().clear();
    Shares().clear();
    return 0;
}
