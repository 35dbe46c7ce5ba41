#include "workspace/RunFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSysInfo>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Native(const QString &Path) { return QDir::toNativeSeparators(Path); }

// What the file system tells of a file without reading it: another program's write changes its
// size or time, a file put in its place is another file, and a removed one has none. Error is
// the system's error when it could not be looked at (ENOENT: not there).
TRunFolder::TFileMark MarkOf(const QByteArray &Path, int &Error)
{
    struct stat st {};
    if (::stat(Path.constData(), &st) != 0) {
        Error = errno;
        return {};
    }
    Error = 0;
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// Why a file or folder could not be looked at, in the user's words.
QString ReachReason(int Errno)
{
    switch (Errno) {
    case ENOENT:
        return QStringLiteral("it is no longer there; its drive may have been disconnected");
    case ENOTCONN:
    case ESTALE:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ETIMEDOUT:
        return QStringLiteral("its drive is not connected");
    case EIO:
        return QStringLiteral("the disk reported an error");
    case EACCES:
    case EPERM:
        return QStringLiteral("there is no permission to look at it");
    default:
        return QString::fromLocal8Bit(std::strerror(Errno));
    }
}

// The locks of this process: a lock file naming this process is its own only while it is here.
QSet<QString> &HeldLocks()
{
    static QSet<QString> held;
    return held;
}

// This process's locks that the drive did not let it remove.
QStringList &LeftLocks()
{
    static QStringList left;
    return left;
}

// Whether the lock file at Path names this very process on this computer.
bool NamesThisProcess(const QString &Path)
{
    QLockFile lock(Path);
    qint64 pid = 0;
    QString host, app;
    if (!lock.getLockInfo(&pid, &host, &app))
        return false;
    return pid == QCoreApplication::applicationPid() && (host.isEmpty() || host == QSysInfo::machineHostName());
}

// Removes what it can of the locks left behind, and tries again a little later while any stays.
void RemoveLeftLocks()
{
    QStringList &left = LeftLocks();
    for (qsizetype i = left.size() - 1; i >= 0; --i) {
        const QByteArray name = QFile::encodeName(left[i]);
        if (HeldLocks().contains(left[i])) {
            left.removeAt(i);
            continue;
        }
        if (NamesThisProcess(left[i]) && ::unlink(name.constData()) != 0 && errno != ENOENT)
            continue;
        if (::access(name.constData(), F_OK) != 0 && errno != ENOENT)
            continue;
        left.removeAt(i);
    }
    static bool again = false;
    if (left.isEmpty() || again || !QCoreApplication::instance())
        return;
    again = true;
    QTimer::singleShot(1000, QCoreApplication::instance(), [] {
        again = false;
        RemoveLeftLocks();
    });
}

}  // namespace

TRunFolder::TRunFolder(const QString &Folder)
    : path_(QFileInfo(Folder).absoluteFilePath()), folder_(QFileInfo(Folder).canonicalFilePath()),
      lock_(QDir(Folder).absoluteFilePath(QLatin1String(kRunLockName)))
{
    RemoveLeftLocks();
    const QString shown = Native(path_);
    const QString problem = FolderWriteProblem(Folder);
    if (!problem.isEmpty()) {
        refusal_ = QStringLiteral("Tarvix cannot write in the folder \"%1\": %2.").arg(shown, problem);
        return;
    }
    struct stat st {};
    if (::stat(QFile::encodeName(path_).constData(), &st) == 0) {
        folderDevice_ = st.st_dev;
        folderNode_ = st.st_ino;
    }
    // A run lasts as long as it lasts: only an owner known to be gone makes the lock stale.
    lock_.setStaleLockTime(0);
    bool locked = lock_.tryLock(0);
    // A lock naming this program, which holds nothing here, was left by one of its own runs that
    // could not remove it (the drive had gone): no run of it writes here, so it is taken.
    if (!locked && lock_.error() == QLockFile::LockFailedError && !HeldLocks().contains(lock_.fileName()) &&
        NamesThisProcess(lock_.fileName()) && lock_.removeStaleLockFile())
        locked = lock_.tryLock(0);
    if (locked) {
        held_ = true;
        HeldLocks().insert(lock_.fileName());
        LeftLocks().removeAll(lock_.fileName());
        // Marked as written rather than hashed: the check at the end then reads no file again.
        outer_ = SetFileWrittenHook([this](const QString &Path, const QByteArray &Bytes) {
            if (outer_)
                outer_(Path, Bytes);
            const QString dir = QFileInfo(Path).absolutePath();
            auto at = here_.find(dir);
            if (at == here_.end())
                at = here_.insert(dir, QFileInfo(dir).canonicalFilePath() == folder_);
            int error = 0;
            if (at.value())
                written_.insert(Path, MarkOf(QFile::encodeName(Path), error));
        });
        hooked_ = true;
        return;
    }
    const QString lockFile = Native(lock_.fileName());
    if (lock_.error() != QLockFile::LockFailedError) {
        refusal_ = QStringLiteral("Tarvix cannot write in the folder \"%1\": the file \"%2\", which marks the folder as "
                                  "in use while a run writes there, could not be made (the disk may be full).")
                       .arg(shown, lockFile);
        return;
    }
    inUse_ = true;
    // Read here rather than through the lock, which tells nothing of a lock of another computer.
    QFile owner(lock_.fileName());
    const QList<QByteArray> lines = owner.open(QIODevice::ReadOnly) ? owner.read(4096).split('\n') : QList<QByteArray>();
    const qint64 pid = lines.value(0).toLongLong();
    const QString host = QString::fromUtf8(lines.value(2));
    const bool known = pid > 0;
    const QString local = QSysInfo::machineHostName();
    const QString who = !known ? QString()
                        : host.isEmpty() || host == local
                            ? QStringLiteral(" (process %1 on this computer)").arg(pid)
                            : QStringLiteral(" (process %1 on the computer \"%2\")").arg(pid).arg(host);
    refusal_ = QStringLiteral("Another Tarvix run%1 is writing its files in the folder \"%2\".").arg(who, shown);
    // Here a lock whose owner has ended is taken over at once; of another computer nothing can
    // be known, so the user decides.
    if (!known || (!host.isEmpty() && host != local))
        refusal_ += QStringLiteral(" If no Tarvix runs there any longer, delete the file \"%1\".").arg(lockFile);
}

TRunFolder::~TRunFolder() { Release(); }

QString TRunFolder::FilePath(const QString &Name) const { return QDir(path_).filePath(Name); }

void TRunFolder::Release()
{
    if (hooked_) {
        SetFileWrittenHook(std::move(outer_));
        hooked_ = false;
    }
    written_.clear();
    Unlock();
}

void TRunFolder::Unlock()
{
    if (!held_)
        return;
    held_ = false;
    const QString name = lock_.fileName();
    lock_.unlock();
    HeldLocks().remove(name);
    // The lock's removal fails where the drive has gone; it then waits for the drive.
    if (::access(QFile::encodeName(name).constData(), F_OK) == 0 || errno != ENOENT) {
        if (!LeftLocks().contains(name))
            LeftLocks() << name;
        RemoveLeftLocks();
    }
}

TRunFolder::TCheck TRunFolder::Check(const TCheckTick &Tick)
{
    TCheck check;
    std::vector<std::pair<QString, TFileMark>> files;
    files.reserve(static_cast<size_t>(written_.size()));
    for (auto it = written_.cbegin(); it != written_.cend(); ++it)
        files.emplace_back(it.key(), it.value());
    written_.clear();
    if (files.empty())
        return check;
    std::sort(files.begin(), files.end(), [](const auto &A, const auto &B) { return A.first < B.first; });
    const auto nameOf = [](const QString &Path) { return QFileInfo(Path).fileName(); };

    // A folder that cannot be reached, or another in its place (a drive that went and came back
    // is another mount), tells nothing of the files: each would fail alike.
    struct stat st {};
    const bool reached = ::stat(QFile::encodeName(path_).constData(), &st) == 0;
    if (!reached || st.st_dev != folderDevice_ || st.st_ino != folderNode_) {
        check.FolderLost = true;
        check.Reason = reached ? QStringLiteral("its drive was disconnected while the run went on") : ReachReason(errno);
        for (const auto &file : files)
            check.Unreachable << nameOf(file.first);
        return check;
    }

    const size_t total = files.size();
    std::vector<QByteArray> paths(total);
    for (size_t i = 0; i < total; ++i)
        paths[i] = QFile::encodeName(files[i].first);
    std::vector<int> errors(total, -1);
    std::vector<TFileMark> marks(total);
    std::atomic<size_t> next{0}, done{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    const auto work = [&] {
        for (size_t i; !stop && (i = next++) < total;) {
            marks[i] = MarkOf(paths[i], errors[i]);
            if (++done == total) {
                const std::lock_guard<std::mutex> guard(mutex);
                finished.notify_all();
            }
        }
    };
    // A local disk answers a look in microseconds, a network drive in milliseconds: looks made
    // side by side overlap their waits.
    const size_t workers = total < 32 ? 0 : std::min<size_t>(32, total / 8);
    if (workers == 0) {
        work();
    } else {
        std::vector<std::thread> threads;
        threads.reserve(workers);
        for (size_t i = 0; i < workers; ++i)
            threads.emplace_back(work);
        std::unique_lock<std::mutex> lock(mutex);
        while (done < total) {
            finished.wait_for(lock, std::chrono::milliseconds(20), [&] { return done >= total; });
            if (done >= total || !Tick)
                continue;
            lock.unlock();
            const bool goOn = Tick(static_cast<qsizetype>(done.load()), static_cast<qsizetype>(total));
            lock.lock();
            if (!goOn) {
                stop = true;
                break;
            }
        }
        lock.unlock();
        for (std::thread &t : threads)
            t.join();
    }
    for (size_t i = 0; i < total; ++i) {
        if (errors[i] < 0) {
            check.Stopped = true;
            continue;
        }
        if (errors[i] == 0 || errors[i] == ENOENT) {
            if (errors[i] != 0 || !(marks[i] == files[i].second))
                check.Changed << nameOf(files[i].first);
            continue;
        }
        if (check.Unreachable.isEmpty())
            check.Reason = ReachReason(errors[i]);
        check.Unreachable << nameOf(files[i].first);
    }
    return check;
}

namespace {

QString NameList(const QStringList &Names)
{
    constexpr qsizetype kNamed = 10;
    QString names = Names.mid(0, kNamed).join(QStringLiteral(", "));
    if (Names.size() > kNamed)
        names += QStringLiteral(" and %1 more").arg(Names.size() - kNamed);
    return names;
}

}  // namespace

QStringList RunFilesCheckMessages(const QString &Folder, const TRunFolder::TCheck &Check)
{
    const QString folder = Native(QFileInfo(Folder).absoluteFilePath());
    QStringList messages;
    if (Check.FolderLost) {
        messages << QStringLiteral("The folder \"%1\" could not be reached at the run's end (%2), so Tarvix could not "
                                   "look at the files it wrote there: %3. Whether they still hold what it wrote is not "
                                   "known.")
                        .arg(folder, Check.Reason, NameList(Check.Unreachable));
        return messages;
    }
    if (!Check.Changed.isEmpty())
        messages << QStringLiteral("Files this run wrote in the folder \"%1\" no longer hold what it wrote: %2. Another "
                                   "program changed or removed them while the run went on, so they are not this run's "
                                   "results; the results Tarvix shows are.")
                        .arg(folder, NameList(Check.Changed));
    if (!Check.Unreachable.isEmpty())
        messages << QStringLiteral("Files this run wrote in the folder \"%1\" could not be reached at the run's end (%2): "
                                   "%3. Whether they still hold what it wrote is not known.")
                        .arg(folder, Check.Reason, NameList(Check.Unreachable));
    return messages;
}
