// The open dialog on a network drive's folder of 20,000 files (tests/common/slowfs.py through
// FUSE, every call a round trip to the server; the bench says so and skips where it cannot mount):
// the dialog as the program shows it, from its start until its list holds every file of the
// folder and the rows on view show their details, against a plain listing of the folder's names
// (opendir / readdir), each by the process's CPU time (every thread) and by the wall clock; Qt's
// own dialog as it comes is timed beside them.
// Warm against warm: each is run once before it is timed. The drive's calls per file are printed
// too, as a network drive's cost follows them.
#include "bench/BenchRatio.h"
#include "framework/controls/FileDialog.h"
#include "framework/controls/FolderModel.h"
#include "tests/common/SlowFolder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>

namespace {

constexpr int kFiles = 20000;
TSlowFolder *Drive = nullptr;
std::map<std::string, double> Wall, Cpu, Calls;

double ProcessCpu()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Shows Qt's dialog on the drive's folder and waits until its list has every file of it.
void ShowUntilListed(QFileDialog &Dialog)
{
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto *model = Dialog.findChild<QFileSystemModel *>();
    QEventLoop wait;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &wait, [&](const QString &Path) {
        if (Path == Drive->Path())
            wait.quit();
    });
    QTimer::singleShot(600000, &wait, &QEventLoop::quit);
    Dialog.show();
    wait.exec();
    const QModelIndex folder = model->index(Drive->Path());
    if (model->rowCount(folder) < kFiles)
        std::fprintf(stderr, "the dialog listed %d files of %d\n", model->rowCount(folder), kFiles);
    Dialog.hide();
}

// The program's dialog, from its start until its list has every file of the folder and the rows
// on view show their details.
void ProgramDialog()
{
    TFileDialogRequest request;
    request.Title = QStringLiteral("Select an ASCII file to open.");
    request.Filter = QStringLiteral("Text files(*.txt)|*.txt|All files(*.*)|*.*");
    request.InitialDir = Drive->Path();
    TFileDialog dialog(request, nullptr);
    TFolderModel *model = dialog.Model();
    QEventLoop wait;
    QObject::connect(model, &TFolderModel::Listed, &wait, [&] { model->index(0, TFolderModel::DateColumn).data(); });
    QObject::connect(model, &TFolderModel::dataChanged, &wait, [&] {
        if (!model->index(0, TFolderModel::DateColumn).data().toString().isEmpty())
            wait.quit();
    });
    QTimer::singleShot(600000, &wait, &QEventLoop::quit);
    dialog.show();
    wait.exec();
    if (model->rowCount() < kFiles)
        std::fprintf(stderr, "the dialog listed %d files of %d\n", model->rowCount(), kFiles);
    dialog.hide();
}

void QtDialog()
{
    QFileDialog dialog(nullptr, QStringLiteral("Select an ASCII file to open."), Drive->Path());
    dialog.setNameFilter(QStringLiteral("Text files (*.txt);;All files (*.*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    ShowUntilListed(dialog);
}

// The names of the folder's entries, as the system lists them.
void PlainListing()
{
    int n = 0;
    if (DIR *d = ::opendir(QFile::encodeName(Drive->Path()).constData())) {
        while (const dirent *e = ::readdir(d))
            n += e->d_name[0] != '.';
        ::closedir(d);
    }
    benchmark::DoNotOptimize(n);
}

void Timed(benchmark::State &State, const std::string &Name, void (*Work)())
{
    if (!Drive->Mounted()) {
        State.SkipWithError(qPrintable(Drive->WhyNot()));
        return;
    }
    Work();
    for (auto _ : State) {
        Drive->ResetCalls();
        const double cpu = ProcessCpu();
        QElapsedTimer wall;
        wall.start();
        Work();
        Wall[Name] = double(wall.nsecsElapsed()) * 1e-9;
        Cpu[Name] = ProcessCpu() - cpu;
        Calls[Name] = double(Drive->Calls()) / kFiles;
    }
    State.counters["cpu_s"] = Cpu[Name];
    State.counters["calls_per_file"] = Calls[Name];
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TSlowFolder drive(TSlowFolder::BenchServer(QStringLiteral(TARVIX_SOURCE_DIR "/tests/common/slowfs.py")), 0);
    Drive = &drive;
    if (!drive.Mounted()) {
        std::printf("The benches skip: %s\n", qPrintable(drive.WhyNot()));
    } else {
        // Written into the folder the drive serves, not through the drive.
        const QString source = QFileInfo(drive.Path()).dir().filePath(QStringLiteral("src"));
        for (int i = 1; i <= kFiles; ++i)
            ::close(::open(QFile::encodeName(source + QStringLiteral("/plot%1.txt").arg(i)).constData(),
                           O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    }
    for (const auto &[name, work] : {std::pair{"BM_ProgramDialog", &ProgramDialog}, std::pair{"BM_QtDialog", &QtDialog},
                                     std::pair{"BM_PlainListing", &PlainListing}})
        benchmark::RegisterBenchmark(name, [name = std::string(name), work = work](benchmark::State &s) { Timed(s, name, work); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
    TTimesReporter reporter([](TTimesReporter::TValues &, TTimesReporter::TValues &) {
        const std::string plain = "BM_PlainListing";
        if (Wall[plain] <= 0 || Cpu[plain] <= 0)
            return;
        for (const char *dialog : {"BM_ProgramDialog", "BM_QtDialog"})
            std::printf("%s on %d files of a drive: wall %.2f s, CPU %.2f s, %.4f calls a file; plain listing: wall "
                        "%.3f s, CPU %.3f s, %.4f calls a file; dialog / listing: wall %.0f, CPU %.0f\n",
                        dialog, kFiles, Wall[dialog], Cpu[dialog], Calls[dialog], Wall[plain], Cpu[plain],
                        Calls[plain], Wall[dialog] / Wall[plain], Cpu[dialog] / Cpu[plain]);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Drive = nullptr;
    return 0;
}
