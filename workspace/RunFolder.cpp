#include "workspace/RunFolder.h"
#include "workspace/RunNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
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
#include <optional>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString Native(const QString &Path) { return QDir::toNativeSeparators(Path); }

// A hash of a file's bytes: a file of the same size holding other bytes has another one.
quint64 BytesHash(const char *Data, size_t Size) { return qHashBits(Data, Size, size_t(0x9e3779b97f4a7c15ULL)); }

// The mark of the file at Path just written with Bytes: what the file system tells of it without
// reading it, where it tells anything (another program's write changes its size or time, a file
// put in its place is another node, and a removed one has none).
TRunFolder::TFileMark MarkOf(const QString &Path, const QByteArray &Bytes)
{
    TRunFolder::TFileMark mark;
    mark.Path = Path;
    mark.Size = Bytes.size();
    mark.Hash = BytesHash(Bytes.constData(), static_cast<size_t>(Bytes.size()));
    struct stat st {};
    if (::stat(QFile::encodeName(Path).constData(), &st) == 0 && st.st_size == mark.Size) {
        mark.Seen = true;
        mark.Device = st.st_dev;
        mark.Node = st.st_ino;
        mark.Seconds = st.st_mtim.tv_sec;
        mark.Nanoseconds = st.st_mtim.tv_nsec;
    }
    return mark;
}

// What a look at a file the run wrote found.
enum class TLook { Same, Changed, Gone, Unreached };

// Looks at the file at Path: still as the run wrote it, by what the system tells of it while that
// is as it was, else by its bytes. Error: the system's error when it could not be looked at.
TLook LookAt(const QByteArray &Path, const TRunFolder::TFileMark &Mark, int &Error)
{
    Error = 0;
    struct stat st {};
    if (::stat(Path.constData(), &st) != 0) {
        Error = errno;
        return Error == ENOENT ? TLook::Gone : TLook::Unreached;
    }
    if (!S_ISREG(st.st_mode) || st.st_size != Mark.Size)
        return TLook::Changed;
    if (Mark.Seen && st.st_dev == Mark.Device && st.st_ino == Mark.Node && st.st_mtim.tv_sec == Mark.Seconds &&
        st.st_mtim.tv_nsec == Mark.Nanoseconds)
        return TLook::Same;
    const int fd = ::open(Path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        Error = errno;
        return Error == ENOENT ? TLook::Gone : TLook::Unreached;
    }
    // One byte past the size tells a file that grew meanwhile.
    QByteArray bytes(static_cast<qsizetype>(Mark.Size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Error = errno;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    if (Error != 0)
        return TLook::Unreached;
    return got == Mark.Size && BytesHash(bytes.constData(), static_cast<size_t>(got)) == Mark.Hash ? TLook::Same
                                                                                                  : TLook::Changed;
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

// The two lists below are kept by the windows' thread and by the making of a mark, which is done
// away from it while a drive answers (a timer may then try the marks left).
std::recursive_mutex &LockListsMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// The marks of this process: a mark naming this process is its own only while it is here.
QSet<QString> &HeldLocks()
{
    static QSet<QString> held;
    return held;
}

// This process's marks that the drive did not let it remove, with the folder each is in.
QList<std::pair<QString, QString>> &LeftLocks()
{
    static QList<std::pair<QString, QString>> left;
    return left;
}

QString LocalHost() { return QSysInfo::machineHostName(); }

QByteArray OwnMark()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + QCoreApplication::applicationName().toUtf8() +
           '\n' + LocalHost().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n' +
           ProcessStart(QCoreApplication::applicationPid()) + '\n';
}

// What a mark in a folder tells of its writer.
struct TMark
{
    enum TKind {
        Free,      // no mark there
        Live,      // its writer, a Tarvix, runs on this computer
        Unknown,   // nothing tells whether its writer runs: another computer's, or a process this user may not look at
        Ended,     // its writer has ended, or it is this process's own left behind
        NotAMark,  // no whole mark of a Tarvix that runs: a pipe, a link, a part, a mark naming another program
        Unreadable // the file could not be read
    } Kind = Free;
    QByteArray Bytes;
    qint64 Pid = 0;
    QString Host;
    uid_t Owner = 0;
    int Error = 0;
};

// A small file of /proc, or nothing.
QByteArray ProcFile(const QByteArray &Path)
{
    const int fd = ::open(Path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    return n > 0 ? QByteArray(buf, n).trimmed() : QByteArray();
}

// The name the system gives this program's processes.
const QByteArray &OwnCommand()
{
    static const QByteArray command = ProcFile("/proc/self/comm");
    return command;
}

// Judges a whole mark of this computer by its writer: the process must still run, be the one
// that started then (an id given again is another process), be this program, and be the user's
// who made the file; anything else is no mark of a run, whatever it says.
TMark::TKind JudgeLocal(const TMark &Mark, const QByteArray &Boot, const QByteArray &Start, const QString &Path)
{
    if (!Boot.isEmpty() && Boot != QSysInfo::bootUniqueId())
        return TMark::Ended;
    if (Mark.Pid == QCoreApplication::applicationPid()) {
        const std::lock_guard lock(LockListsMutex());
        return HeldLocks().contains(Path) ? TMark::Live : TMark::Ended;
    }
    if (::kill(static_cast<pid_t>(Mark.Pid), 0) != 0 && errno == ESRCH)
        return TMark::Ended;
    const QByteArray proc = "/proc/" + QByteArray::number(Mark.Pid);
    const QByteArray now = ProcessStart(Mark.Pid);
    struct stat st {};
    // A process this user may not look at (a system that hides others' processes) tells nothing.
    if (now.isEmpty() || ::stat(proc.constData(), &st) != 0)
        return TMark::Unknown;
    if (now != Start)
        return TMark::Ended;
    if (ProcFile(proc + "/comm") != OwnCommand())
        return TMark::NotAMark;
    // A running Tarvix of another user than the mark's owner: planted, or a share that shows
    // every file as one user's. Either way nothing here tells, and two runs must never mix.
    if (st.st_uid != Mark.Owner)
        return TMark::Unknown;
    return TMark::Live;
}

// Reads the mark at Path, the handle closed at once (a share keeps an open file from its owner's
// removal), and judges its writer. Only a plain file is read: a link is not followed, and a pipe
// is opened without waiting for a writer and not read.
TMark ReadMark(const QString &Path)
{
    TMark mark;
    const QByteArray name = QFile::encodeName(Path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        mark.Error = errno;
        struct stat st {};
        if (mark.Error == ENOENT)
            return mark;
        if (::lstat(name.constData(), &st) == 0)
            mark.Owner = st.st_uid;
        // A link, or a file this user may not read: a run's mark is a plain file every user reads.
        mark.Kind = mark.Error == ELOOP || mark.Error == EACCES || mark.Error == EPERM || mark.Error == ENXIO
                        ? TMark::NotAMark
                        : TMark::Unreadable;
        return mark;
    }
    struct stat st {};
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    mark.Owner = st.st_uid;
    char buf[4096];
    ssize_t n = 0;
    while (plain && (n = ::read(fd, buf, sizeof buf)) < 0 && errno == EINTR) {
    }
    const int readError = n < 0 ? errno : 0;
    ::close(fd);
    if (!plain) {
        mark.Kind = TMark::NotAMark;
        return mark;
    }
    if (readError != 0) {
        mark.Kind = TMark::Unreadable;
        mark.Error = readError;
        return mark;
    }
    mark.Bytes = QByteArray(buf, n);
    // Whole: its six lines, each ended, naming a process, this program and a computer.
    const QList<QByteArray> lines = mark.Bytes.split('\n');
    bool number = false;
    mark.Pid = lines.value(0).toLongLong(&number);
    mark.Host = QString::fromUtf8(lines.value(2));
    if (lines.size() != 7 || !lines[6].isEmpty() || !number || mark.Pid <= 0 || mark.Pid > INT_MAX ||
        lines[1] != QCoreApplication::applicationName().toUtf8() || mark.Host.isEmpty()) {
        mark.Kind = TMark::NotAMark;
        return mark;
    }
    mark.Kind = mark.Host != LocalHost() ? TMark::Unknown : JudgeLocal(mark, lines[4], lines[5], Path);
    return mark;
}

// The same, given a moment when the mark is not yet whole: another run starting meanwhile has
// made it and is writing it.
TMark ReadSettledMark(const QString &Path)
{
    TMark mark = ReadMark(Path);
    for (int tries = 0; tries < 5 && mark.Kind == TMark::NotAMark && mark.Error == 0 && !mark.Bytes.endsWith('\n');
         ++tries) {
        ::usleep(20000);
        mark = ReadMark(Path);
    }
    return mark;
}

QString UserName(uid_t Uid)
{
    const passwd *pw = ::getpwuid(Uid);
    return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString::number(Uid);
}

// Whether Folder is there to be looked in: a mount whose client died leaves no folder, and a
// file's "no such file" there tells nothing of the file.
bool FolderThere(const QString &Folder)
{
    struct stat st {};
    return ::stat(QFile::encodeName(Folder).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Removes this process's mark at Path; false while the drive keeps it.
bool RemoveOwnMark(const QString &Path, const QString &Folder)
{
    if (::unlink(QFile::encodeName(Path).constData()) == 0)
        return true;
    return errno == ENOENT && FolderThere(Folder);
}

// Removes what it can of the marks left behind, and tries again a little later while any stays.
void RemoveLeftLocks()
{
    const std::lock_guard lock(LockListsMutex());
    auto &left = LeftLocks();
    for (qsizetype i = left.size() - 1; i >= 0; --i) {
        const auto &[path, folder] = left[i];
        bool gone = HeldLocks().contains(path);
        if (!gone) {
            const TMark mark = ReadMark(path);
            if (mark.Kind == TMark::Free)
                gone = FolderThere(folder);
            else if (mark.Kind != TMark::Unreadable && mark.Kind != TMark::Ended)
                gone = true;  // another run's now
            else if (mark.Kind == TMark::Ended && mark.Pid == QCoreApplication::applicationPid())
                gone = RemoveOwnMark(path, folder);
        }
        if (gone)
            left.removeAt(i);
    }
    static bool again = false;
    if (left.isEmpty() || again || !QCoreApplication::instance())
        return;
    again = true;
    // Started on the windows' thread, whichever thread left the mark.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            QTimer::singleShot(1000, QCoreApplication::instance(), [] {
                {
                    const std::lock_guard lock(LockListsMutex());
                    again = false;
                }
                RemoveLeftLocks();
            });
        },
        Qt::QueuedConnection);
}

void LeaveOwnMark(const QString &Path, const QString &Folder)
{
    const std::lock_guard lock(LockListsMutex());
    HeldLocks().remove(Path);
    if (RemoveOwnMark(Path, Folder))
        return;
    if (!LeftLocks().contains(std::pair(Path, Folder)))
        LeftLocks().append(std::pair(Path, Folder));
    RemoveLeftLocks();
}

// Makes this process's mark at Path, whole, readable by every user of the folder, and closed.
// 0 when made, else the system's error (EEXIST: a mark is there).
int MakeMark(const QString &Path)
{
    const QByteArray name = QFile::encodeName(Path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0)
        return errno;
    const QByteArray bytes = OwnMark();
    int error = 0;
    if (::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size())
        error = errno ? errno : ENOSPC;
    else if (::fchmod(fd, 0644) != 0 && errno != EPERM)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(name.constData());
    return error;
}

}  // namespace

QString RunLockName(int Slot)
{
    return Slot == 0 ? QString::fromLatin1(kRunLockName) : QStringLiteral(".tarvix-run-%1.lock").arg(Slot + 1);
}

TRunFolder::TRunFolder(const QString &Folder)
    : path_(QFileInfo(Folder).absoluteFilePath()), folder_(QFileInfo(Folder).canonicalFilePath())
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
    const auto slot = [this](int I) { return QDir(path_).filePath(RunLockName(I)); };
    // Why a mark that is not this run's refuses the run.
    const auto refuse = [&](int I, const TMark &Mark) {
        const QString lockFile = Native(slot(I));
        if (Mark.Kind == TMark::Unreadable) {
            refusal_ = QStringLiteral("Tarvix cannot write in the folder \"%1\": the file \"%2\", which marks the folder "
                                      "as in use while a run writes there, could not be read (%3).")
                           .arg(shown, lockFile, ReachReason(Mark.Error));
            return;
        }
        inUse_ = true;
        const QString who = Mark.Pid <= 0 ? QString()
                            : Mark.Host.isEmpty() || Mark.Host == LocalHost()
                                ? QStringLiteral(" (process %1 on this computer)").arg(Mark.Pid)
                                : QStringLiteral(" (process %1 on the computer \"%2\")").arg(Mark.Pid).arg(Mark.Host);
        // Here a mark whose writer has ended holds nothing; of another computer nothing can be
        // known, so the user decides, told only what the mark says and whose it is.
        if (Mark.Kind == TMark::Unknown)
            refusal_ = QStringLiteral("Another Tarvix run%1 may be writing its files in the folder \"%2\": the file \"%3\" "
                                      "of the user \"%4\" marks the folder as in use, and nothing here tells whether "
                                      "that run has ended. If no Tarvix runs there any longer, delete the file \"%3\".")
                           .arg(who, shown, lockFile, UserName(Mark.Owner));
        else
            refusal_ = QStringLiteral("Another Tarvix run%1 is writing its files in the folder \"%2\".").arg(who, shown);
    };
    // A mark of an ended writer, and a file at a mark's name that is no mark of a running Tarvix,
    // hold nothing: the run takes the next place beside it.
    const auto holdsNothing = [](const TMark &Mark) {
        return Mark.Kind == TMark::Free || Mark.Kind == TMark::Ended || Mark.Kind == TMark::NotAMark;
    };
    std::vector<TMark> marks(kRunLockSlots);
    int mine = -1;
    for (int i = 0, tries = 0; i < kRunLockSlots && mine < 0; ++i) {
        const int error = MakeMark(slot(i));
        if (error == 0) {
            mine = i;
            break;
        }
        if (error != EEXIST) {
            refusal_ = QStringLiteral("Tarvix cannot write in the folder \"%1\": the file \"%2\", which marks the folder "
                                      "as in use while a run writes there, could not be made: %3.")
                           .arg(shown, Native(slot(i)), WriteFailureReason(error, slot(i)));
            return;
        }
        marks[i] = ReadSettledMark(slot(i));
        // Gone meanwhile: its place is free again.
        if (marks[i].Kind == TMark::Free && ++tries < 3)
            --i;
        else if (!holdsNothing(marks[i])) {
            refuse(i, marks[i]);
            return;
        }
    }
    if (mine < 0) {
        // Every place holds the mark of an ended writer that this user may not remove, or a file
        // that is no mark at all.
        const TMark &first = marks[0];
        if (first.Kind == TMark::NotAMark)
            refusal_ = QStringLiteral("Tarvix cannot write in the folder \"%1\": the file \"%2\" and the %3 files beside it "
                                      "named like it, where a run marks the folder as in use, are not marks of a "
                                      "Tarvix run, and the first belongs to the user \"%4\". Ask that user or the "
                                      "folder's owner to delete them.")
                           .arg(shown, Native(slot(0)))
                           .arg(kRunLockSlots - 1)
                           .arg(UserName(first.Owner));
        else
            refusal_ = QStringLiteral("Tarvix cannot write in the folder \"%1\": the file \"%2\", which marks the folder as "
                                      "in use, was left there by a program of the user \"%3\" that has ended, and Tarvix "
                                      "may not delete it (nor the %4 files beside it named like it). Ask that user or the "
                                      "folder's owner to delete them.")
                           .arg(shown, Native(slot(0)), UserName(first.Owner))
                           .arg(kRunLockSlots - 1);
        return;
    }
    // Made first, then every other mark read: a run that started meanwhile sees this one.
    for (int i = 0; i < kRunLockSlots; ++i) {
        if (i == mine)
            continue;
        marks[i] = ReadSettledMark(slot(i));
        if (!holdsNothing(marks[i])) {
            LeaveOwnMark(slot(mine), path_);
            refuse(i, marks[i]);
            return;
        }
    }
    lock_ = slot(mine);
    held_ = true;
    nameCase_ = FolderNameCase(path_, RunLockName(mine));
    {
        const std::lock_guard lock(LockListsMutex());
        HeldLocks().insert(lock_);
        LeftLocks().removeIf([&](const auto &Left) { return Left.first == lock_; });
    }
    // Holding the folder, the run alone clears the marks of ended writers, each only while it
    // is still the mark judged ended (never one made since). Another user's, in a folder with
    // the sticky bit, stays.
    for (int i = 0; i < kRunLockSlots; ++i) {
        if (i == mine || marks[i].Kind != TMark::Ended)
            continue;
        const TMark again = ReadMark(slot(i));
        if (again.Kind == TMark::Ended && again.Bytes == marks[i].Bytes)
            ::unlink(QFile::encodeName(slot(i)).constData());
    }
    // Marked as written: the check at the end reads a file again only when the system tells of
    // it otherwise than just after the write. A name in other letters where the folder ignores
    // them is the same file, and its last write the one to look for.
    outer_ = SetFileWrittenHook([this](const QString &Path, const QByteArray &Bytes) {
        if (outer_)
            outer_(Path, Bytes);
        const QFileInfo file(Path);
        const QString dir = file.absolutePath();
        auto at = here_.find(dir);
        if (at == here_.end())
            at = here_.insert(dir, QFileInfo(dir).canonicalFilePath() == folder_);
        if (at.value())
            written_.insert(NameKey(file.fileName(), nameCase_), MarkOf(Path, Bytes));
    });
    hooked_ = true;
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
    // Where the drive does not let it go, the mark waits for the drive.
    LeaveOwnMark(std::exchange(lock_, QString()), path_);
}

TRunFolder::TCheck TRunFolder::Check(const TCheckTick &Tick)
{
    TCheck check;
    std::vector<TFileMark> files;
    files.reserve(static_cast<size_t>(written_.size()));
    for (auto it = written_.cbegin(); it != written_.cend(); ++it)
        files.push_back(it.value());
    written_.clear();
    if (files.empty())
        return check;
    std::sort(files.begin(), files.end(), [](const auto &A, const auto &B) { return A.Path < B.Path; });
    const auto nameOf = [](const QString &Path) { return QFileInfo(Path).fileName(); };

    // A folder that cannot be reached tells nothing of the files: each would fail alike. One
    // that is another node now may be the same folder reached again, or another in its place (a
    // drive that went leaves its empty mount point): a file there as the run wrote it is, and of
    // one that is not, nothing is known.
    struct stat st {};
    if (::stat(QFile::encodeName(path_).constData(), &st) != 0) {
        check.FolderLost = true;
        check.Reason = ReachReason(errno);
        for (const auto &file : files)
            check.Unreachable << nameOf(file.Path);
        return check;
    }
    const bool sameFolder = st.st_dev == folderDevice_ && st.st_ino == folderNode_;

    const size_t total = files.size();
    std::vector<QByteArray> paths(total);
    for (size_t i = 0; i < total; ++i)
        paths[i] = QFile::encodeName(files[i].Path);
    std::vector<int> errors(total, 0);
    std::vector<std::optional<TLook>> looks(total);
    std::atomic<size_t> next{0}, done{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    const auto work = [&] {
        for (size_t i; !stop && (i = next++) < total;) {
            looks[i] = LookAt(paths[i], files[i], errors[i]);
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
    const QString elsewhere = QStringLiteral("its drive was disconnected while the run went on");
    for (size_t i = 0; i < total; ++i) {
        if (!looks[i]) {
            check.Stopped = true;
            continue;
        }
        const TLook look = *looks[i];
        if (look == TLook::Same)
            continue;
        if (sameFolder && look != TLook::Unreached) {
            check.Changed << nameOf(files[i].Path);
            continue;
        }
        if (check.Unreachable.isEmpty())
            check.Reason = look == TLook::Unreached ? ReachReason(errors[i]) : elsewhere;
        check.Unreachable << nameOf(files[i].Path);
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
