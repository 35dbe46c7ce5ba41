#include "fuzz/FuzzCommon.h"
#include "grid/core/base/ProGrid.h"
#include "grid/interaction/input/GridReset.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {
// Never destroyed: the process ends inside libFuzzer, and Qt's objects must not be torn down by
// static destructors after it.
QApplication *app = nullptr;
QTemporaryDir *scratch = nullptr;
// The scratch folder's path with its separator, worked out once: runs ask for it several times.
QString scratchPrefix;
QString startDir;
// The same in the system's encoding, for the plain calls that every run makes.
QByteArray startDirBytes;
} // namespace

void FuzzSetUp()
{
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
    startDir = QDir::currentPath();
    startDirBytes = QFile::encodeName(startDir);
    // Every run writes its files here: memory where the system has it, not a disk.
    const QString shm = QStringLiteral("/dev/shm");
    scratch = QDir(shm).exists() ? new QTemporaryDir(shm + QStringLiteral("/fuzz-XXXXXX")) : new QTemporaryDir();
    if (!scratch->isValid()) {
        delete scratch;
        scratch = new QTemporaryDir();
    }
    scratchPrefix = QDir(scratch->path()).absolutePath() + QLatin1Char('/');
}

QString FuzzPath(const QString &Name) { return scratchPrefix + Name; }

// Plain system calls: a file object's engine and buffers cost a fast run more than the write.
void FuzzWriteFile(const QString &Name, const uint8_t *Data, size_t Size)
{
    const int fd = ::open(QFile::encodeName(FuzzPath(Name)).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    for (size_t done = 0; ok && done < Size;) {
        const ssize_t n = ::write(fd, Data + done, Size - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? size_t(n) : 0;
    }
    if (fd >= 0 && ::close(fd) != 0)
        ok = false;
    if (!ok)
        FuzzFail("the scratch file could not be written", Name);
}

QByteArray FuzzReadFile(const QString &Name)
{
    QFile f(FuzzPath(Name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}


namespace {
TProStringGrid *grids[4] = {};
// A grid emptied at the end of a run and not handed out since: it is empty still.
bool emptied[4] = {};

// What the program's event loop would handle between two commands, deferred deletions too.
void HandlePostedEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

TProStringGrid &FuzzGrid(int Slot)
{
    TProStringGrid *&g = grids[Slot];
    if (!g)
        g = new TProStringGrid(nullptr);
    if (!emptied[Slot])
        ResetGridTo(*g, 5, 5, 1, 1);
    emptied[Slot] = false;
    return *g;
}

FuzzRun::~FuzzRun()
{
    // The run's own events first, so that nothing of it reaches a grid after it is emptied.
    HandlePostedEvents();
    for (int i = 0; i < 4; ++i)
        if (grids[i] && !emptied[i]) {
            ResetGridTo(*grids[i], 5, 5, 1, 1);
            emptied[i] = true;
        }
    HandlePostedEvents();
    // The program's file dialogs move the working directory to the chosen file's folder; the
    // fuzzer writes its corpus by names relative to the one it started in.
    // Asked of the system without a string made: every run of every harness asks.
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd) || startDirBytes != cwd)
        QDir::setCurrent(startDir);
}

void FuzzFail(const char *What, const QString &Detail)
{
    std::fprintf(stderr, "\n*** property broken: %s\n%s\n", What, Detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

std::vector<QStringList> FuzzCells(const uint8_t *Data, size_t Size, int MaxRows, int MaxCols, int MinRows, int MinCols)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    std::vector<QStringList> rows;
    qsizetype width = MinCols;
    for (const QString &line : text.split(QChar(0x1E))) {
        if (int(rows.size()) == MaxRows)
            break;
        QStringList cells = line.split(QChar(0x1F)).mid(0, MaxCols);
        width = std::max(width, cells.size());
        rows.push_back(cells);
    }
    while (int(rows.size()) < MinRows)
        rows.push_back(QStringList());
    for (QStringList &r : rows)
        while (r.size() < width)
            r << QString();
    return rows;
}

QString FuzzShow(const std::vector<QStringList> &Cells)
{
    QString out;
    for (const QStringList &r : Cells) {
        QStringList shown;
        for (const QString &c : r) {
            QString s;
            for (QChar ch : c)
                s += ch.unicode() < 0x20 || ch.unicode() > 0x7E ? QStringLiteral("\\u%1").arg(int(ch.unicode()), 4, 16, QChar('0')) : QString(ch);
            shown << s;
        }
        out += QLatin1Char('[') + shown.join(QStringLiteral("] [")) + QStringLiteral("]\n");
    }
    return out;
}
