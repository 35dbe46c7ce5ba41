// A working folder that runs saving their simulated matrices filled with Sim files (1,000, 10,000
// and 100,000 of them, empty) beside an empty one:
// - the program's start there (cold: the program block run in a fresh process until its main
//   window shows, by that process's CPU time), each against the start in the empty folder, whose
//   ratio at 100,000 files should stay within 2;
// - the batch list that batch mode fills from the folder, against a plain loop that reads the
//   folder's names, keeps the .txt ones and puts them into a text box at once;
// - the Change Directory dialog shown on the folder, against a plain loop that reads its names,
//   sorts the .txt ones and its folders and puts them into two list boxes at once.
#include "app/ProgramForms.h"
#include "bench/BenchCold.h"
#include "bench/BenchRatio.h"
#include "framework/controls/Forms.h"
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

void PrintRatios(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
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
    return 0;
}
