#include "framework/rtl/FileRead.h"
#include "framework/rtl/DriveWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString Native(const QString &Path) { return QDir::toNativeSeparators(Path); }

// What a directory entry that is no regular file is, for a user.
QString KindOf(mode_t Mode)
{
    if (S_ISDIR(Mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(Mode))
        return QStringLiteral("a named pipe (FIFO)");
    if (S_ISCHR(Mode))
        return QStringLiteral("a device");
    if (S_ISBLK(Mode))
        return QStringLiteral("a disk device");
    if (S_ISSOCK(Mode))
        return QStringLiteral("a socket");
    return QStringLiteral("no plain file");
}

// Where the link Name points, as it is written in the link.
QString LinkTarget(const QByteArray &Name)
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink(Name.constData(), target.data(), static_cast<size_t>(target.size()));
    return n < 0 ? QString() : QFile::decodeName(target.left(n));
}

bool IsLink(const QByteArray &Name)
{
    struct stat st {};
    return ::lstat(Name.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The reason for an entry of Mode that is no regular file; a link names where it leads.
QString NotRegular(const QString &Path, const QByteArray &Name, mode_t Mode)
{
    if (IsLink(Name)) {
        const QString to = QFileInfo(Path).canonicalFilePath();
        return QStringLiteral("it is a link to \"%1\", which is %2, not a file")
            .arg(Native(to.isEmpty() ? LinkTarget(Name) : to), KindOf(Mode));
    }
    return QStringLiteral("it is %1, not a file").arg(KindOf(Mode));
}

QString OpenFailure(int Errno, const QByteArray &Name)
{
    switch (Errno) {
    case ENOENT:
        if (IsLink(Name))
            return QStringLiteral("it is a link to \"%1\", which does not exist").arg(Native(LinkTarget(Name)));
        return QStringLiteral("it does not exist");
    case ENOTDIR:
        return QStringLiteral("a part of its path is not a folder");
    case EACCES:
    case EPERM:
        return QStringLiteral("there is no permission to read it");
    case ELOOP:
        return QStringLiteral("it is a link that leads round in a circle of links");
    case ENAMETOOLONG:
        return QStringLiteral("its name is longer than the system allows");
    case ENXIO:
        return QStringLiteral("it is a device or a socket that nothing answers, not a file");
    case EIO:
        return QStringLiteral("the disk reported an error");
    default:
        return QString::fromLocal8Bit(std::strerror(Errno));
    }
}

QString TooLarge(int64_t Limit)
{
    return QStringLiteral("it is larger than %1 MB, the most that is read from one file").arg(Limit >> 20);
}

class TFd
{
public:
    explicit TFd(int Fd) : fd_(Fd) {}
    ~TFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

QString FolderEntryProblemNow(const QString &Path)
{
    if (Path.isEmpty())
        return QStringLiteral("it has no name");
    const QByteArray name = QFile::encodeName(Path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return errno == EACCES || errno == EPERM ? QStringLiteral("there is no permission to reach it")
                                                 : OpenFailure(errno, name);
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("it is not a folder");
    // As the program acts (its effective user), which is what opening the folder meets.
    if (::faccessat(AT_FDCWD, name.constData(), X_OK, AT_EACCESS) != 0)
        return errno == EACCES || errno == EPERM ? QStringLiteral("there is no permission to open it")
                                                 : OpenFailure(errno, name);
    return QString();
}

}  // namespace

QString FolderEntryProblem(const QString &Path)
{
    QString why;
    WhileTheDriveWorks([&] { why = FolderEntryProblemNow(Path); });
    return why;
}

QString FolderEntryMessage(const QString &Folder, const QString &Reason)
{
    return QStringLiteral("Cannot change to the folder \"%1\": %2.").arg(Native(Folder), Reason);
}

namespace {

QString RegularFileProblemNow(const QString &Path)
{
    if (Path.isEmpty())
        return QStringLiteral("it has no name");
    const QByteArray name = QFile::encodeName(Path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return OpenFailure(errno, name);
    if (!S_ISREG(st.st_mode))
        return NotRegular(Path, name, st.st_mode);
    if (::access(name.constData(), R_OK) != 0)
        return OpenFailure(errno, name);
    return QString();
}

QString ReadRegularFileNow(const QString &Path, int64_t Limit, QByteArray &Bytes, const TFileHeadCheck &Head)
{
    Bytes.clear();
    // Looked at before it is opened: opening a device can do things of its own.
    if (QString why = RegularFileProblemNow(Path); !why.isEmpty())
        return why;
    const QByteArray name = QFile::encodeName(Path);
    struct stat st {};
    // Never waits: a pipe put in the file's place meanwhile opens at once, and is told by what
    // the opened descriptor is.
    const TFd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0)
        return OpenFailure(errno, name);
    if (::fstat(fd.Get(), &st) != 0)
        return OpenFailure(errno, name);
    if (!S_ISREG(st.st_mode))
        return NotRegular(Path, name, st.st_mode);
    if (st.st_size > Limit)
        return TooLarge(Limit);
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    // A save of Tarvix's writing into the file holds its lock: the read waits for its end, so it
    // sees the old content or the new, never the one over the other. A lock held longer by
    // another program is waited for a while only.
    QElapsedTimer waited;
    waited.start();
    for (int wait = 1; ::flock(fd.Get(), LOCK_SH | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR) &&
                       waited.elapsed() < 20000;
         wait = std::min(wait * 2, 20))
        ::usleep(static_cast<useconds_t>(wait) * 1000);
    try {
        // A file another program still writes may have grown since: read to its end, up to the
        // bound and one byte past it. The head is read first and on its own, so that a file it
        // refuses costs no more than its head.
        QByteArray read(static_cast<qsizetype>(std::min<int64_t>(st.st_size, Limit) + 1), Qt::Uninitialized);
        qsizetype have = 0;
        bool headSeen = !Head.Check;
        for (;;) {
            if (have == read.size()) {
                if (have > Limit)
                    return TooLarge(Limit);
                read.resize(static_cast<qsizetype>(std::min<int64_t>(Limit + 1, int64_t(have) * 2 + 4096)));
            }
            qsizetype want = read.size() - have;
            if (!headSeen)
                want = std::min(want, std::max<qsizetype>(Head.Size - have, 1));
            const ssize_t n = ::read(fd.Get(), read.data() + have, static_cast<size_t>(want));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return OpenFailure(errno, name);
            }
            have += n;
            if (!headSeen && (n == 0 || have >= Head.Size)) {
                headSeen = true;
                if (QString why = Head.Check(read.left(std::min(have, Head.Size))); !why.isEmpty())
                    return why;
            }
            if (n == 0)
                break;
        }
        if (have > Limit)
            return TooLarge(Limit);
        read.truncate(have);
        Bytes = std::move(read);
    } catch (const std::bad_alloc &) {
        Bytes.clear();
        return QStringLiteral("there is not enough memory to read it");
    }
    return QString();
}

}  // namespace

// A file on a drive that takes long to answer is looked at and read while the windows answer.
QString RegularFileProblem(const QString &Path)
{
    QString why;
    WhileTheDriveWorks([&] { why = RegularFileProblemNow(Path); });
    return why;
}

QString ReadRegularFile(const QString &Path, int64_t Limit, QByteArray &Bytes, const TFileHeadCheck &Head)
{
    QString why;
    WhileTheDriveWorks([&] { why = ReadRegularFileNow(Path, Limit, Bytes, Head); });
    return why;
}

namespace {

// The path of the folder open as Fd, found by walking up through ".." and looking for each
// folder among its parent's entries; empty when a step fails.
QString PathByWalkingUp(int Fd)
{
    QStringList parts;
    struct stat here {};
    if (::fstat(Fd, &here) != 0)
        return QString();
    int current = ::dup(Fd);
    while (current >= 0) {
        const int parent = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(current);
        current = -1;
        struct stat up {};
        if (parent < 0 || ::fstat(parent, &up) != 0) {
            if (parent >= 0)
                ::close(parent);
            return QString();
        }
        if (up.st_dev == here.st_dev && up.st_ino == here.st_ino) {
            ::close(parent);
            return QLatin1Char('/') + parts.join(QLatin1Char('/'));
        }
        DIR *dir = ::fdopendir(::dup(parent));
        QString found;
        if (dir) {
            while (const dirent *e = ::readdir(dir)) {
                if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                    continue;
                struct stat st {};
                if (::fstatat(parent, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == here.st_dev &&
                    st.st_ino == here.st_ino) {
                    found = QFile::decodeName(QByteArray(e->d_name));
                    break;
                }
            }
            ::closedir(dir);
        }
        if (found.isEmpty()) {
            ::close(parent);
            return QString();
        }
        parts.prepend(found);
        here = up;
        current = parent;
    }
    return QString();
}

}  // namespace

QString WorkingFolder(QString *Start, QString *Reason)
{
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    if (::getcwd(buffer.data(), static_cast<size_t>(buffer.size())))
        return QFile::decodeName(QByteArray(buffer.constData()));
    const int err = errno;
    if (Reason)
        *Reason = err == ENAMETOOLONG || err == ERANGE
                      ? QStringLiteral("its path is longer than the %1 bytes the system allows in a path").arg(PATH_MAX)
                  : err == ENOENT ? QStringLiteral("it has been deleted")
                                  : QString::fromLocal8Bit(std::strerror(err));
    if (Start) {
        constexpr int kStartShown = 120;
        QString start;
        if (const TFd here(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); here.Get() >= 0)
            start = Native(PathByWalkingUp(here.Get()));
        if (start.size() > kStartShown)
            start = start.left(start[kStartShown - 1].isHighSurrogate() ? kStartShown - 1 : kStartShown) + QChar(0x2026);
        *Start = start;
    }
    return QString();
}

QString WorkingFolderAsReached()
{
    if (QString here = WorkingFolder(); !here.isEmpty())
        return here;
    // The system keeps the path a working folder was reached by, marked as deleted once a look at
    // it failed (which a drive gone away gives too).
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const ssize_t size = ::readlink("/proc/self/cwd", path.data(), size_t(path.size()));
    if (size <= 0 || size >= path.size())
        return QString();
    path.truncate(size);
    const QByteArray deleted(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path.startsWith('/') ? QFile::decodeName(path) : QString();
}

QString ReadFailureMessage(const QString &Fixed, const QString &FileName, const QString &Reason)
{
    QString why = Reason;
    if (!why.isEmpty())
        why[0] = why[0].toUpper();
    return Native(FileName) + QStringLiteral(": ") + Fixed + QLatin1Char('\n') + why + QLatin1Char('.');
}
