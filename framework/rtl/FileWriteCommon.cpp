#include "framework/rtl/FileWriteParts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <pwd.h>
#include <sys/sysmacros.h>

EFileWriteError::EFileWriteError(const QString &AFileName, const QString &AReason)
    : EFCreateError(QStringLiteral("Cannot write file \"%1\": %2.").arg(QDir::toNativeSeparators(AFileName), AReason)),
      fileName_(AFileName), reason_(AReason)
{
}

namespace FileWriteParts {

QString Native(const QString &Path) { return QDir::toNativeSeparators(Path); }

void IgnoreFileSizeSignal()
{
    static const bool once = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)once;
}

bool WriteAll(int Fd, const char *Data, qint64 Size)
{
    while (Size > 0) {
        const ssize_t n = ::write(Fd, Data, static_cast<size_t>(std::min<qint64>(Size, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        Data += n;
        Size -= n;
    }
    return true;
}

bool ReadAll(int Fd, QByteArray &Bytes)
{
    Bytes.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(Fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        Bytes.append(buf, n);
    }
}

QString UserName(uid_t Uid)
{
    const passwd *pw = ::getpwuid(Uid);
    return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString::number(Uid);
}

// Why Entry, another user's, may not be replaced in Folder, when the folder lets only a file's
// owner replace it; empty when it may be.
QString OthersEntryReason(const struct stat &Entry, TFolder &Folder, const QString &Path)
{
    const uid_t me = ::geteuid();
    if (me == 0 || Entry.st_uid == me)
        return {};
    const struct stat *folder = Folder.Stat();
    if (!folder || !(folder->st_mode & S_ISVTX) || folder->st_uid == me)
        return {};
    return QStringLiteral("%1 \"%2\" belongs to the user \"%3\", and the folder \"%4\" lets only a file's owner "
                          "replace it")
        .arg(S_ISLNK(Entry.st_mode) ? QStringLiteral("the link") : QStringLiteral("the file"), Native(Path),
             UserName(Entry.st_uid), Native(QFileInfo(Path).absolutePath()));
}

// A file the drive would not let be replaced although the folder may be written: on a share, the
// common cause is another program that has it open there (a workbook in a spreadsheet, a viewer),
// whoever the file's owner is.
QString HeldFileReason()
{
    return QStringLiteral("the file could not be replaced, as another program may have it open (on a network drive, a "
                          "file open elsewhere cannot be replaced until it is closed there)");
}

// Why the rename over Name failed with Errno. A share answers a file held open elsewhere with
// EEXIST, EBUSY or EACCES alike, and tells nothing of whose it is: only a folder that lets only a
// file's owner replace it makes the owner the cause.
QString RenameFailureReason(int Errno, TFolder &Dir, const QByteArray &Name, const QString &Path)
{
    struct stat st {};
    const bool held = Errno == EEXIST || Errno == EBUSY || Errno == ETXTBSY || Errno == EACCES;
    if ((held || Errno == EPERM) && ::fstatat(Dir.Fd(), Name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (const QString others = OthersEntryReason(st, Dir, Path); !others.isEmpty())
            return others;
        // A share answers a rename over a folder as over a held file.
        if (S_ISDIR(st.st_mode))
            return WriteFailureReason(EISDIR, Path);
        if (held)
            return HeldFileReason();
    }
    return WriteFailureReason(Errno, Path);
}

// Why another user's file, which the user may not write, is not replaced: put in its place by
// a rename, the user's file would take the name from its owner.
QString OthersReadOnlyReason(const struct stat &Entry, const QString &Path)
{
    return QStringLiteral("the file \"%1\" belongs to the user \"%2\", who has not let you write it, and Tarvix did "
                          "not replace it")
        .arg(Native(Path), UserName(Entry.st_uid));
}

QString ReplacedMeanwhileReason(const QString &Path)
{
    return QStringLiteral("the file \"%1\" was replaced by another while Tarvix saved it").arg(Native(Path));
}

bool KnownStat(int Fd, struct stat &St)
{
    // A network file system answers this from what its last reply about the file told, a local
    // one from the file itself.
    struct statx x {};
    constexpr unsigned kWanted = STATX_BASIC_STATS;
    if (::statx(Fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, kWanted, &x) != 0 || (x.stx_mask & kWanted) != kWanted)
        return ::fstat(Fd, &St) == 0;
    St = {};
    St.st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
    St.st_ino = x.stx_ino;
    St.st_mode = x.stx_mode;
    St.st_nlink = x.stx_nlink;
    St.st_uid = x.stx_uid;
    St.st_gid = x.stx_gid;
    St.st_rdev = makedev(x.stx_rdev_major, x.stx_rdev_minor);
    St.st_size = off_t(x.stx_size);
    St.st_blksize = blksize_t(x.stx_blksize);
    St.st_blocks = blkcnt_t(x.stx_blocks);
    St.st_atim = {x.stx_atime.tv_sec, x.stx_atime.tv_nsec};
    St.st_mtim = {x.stx_mtime.tv_sec, x.stx_mtime.tv_nsec};
    St.st_ctim = {x.stx_ctime.tv_sec, x.stx_ctime.tv_nsec};
    return true;
}

bool TLooked::Look(int Dir, const char *Name, struct stat &St)
{
    Close();
    fd_ = ::openat(Dir, Name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ >= 0 && KnownStat(fd_, St))
        return true;
    const int err = errno;
    Close();
    errno = err;
    return false;
}

int TLooked::Open(int Flags) const
{
    if (fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    char path[48];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd_);
    return ::open(path, Flags);
}

void TLooked::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

}  // namespace FileWriteParts

using namespace FileWriteParts;

QString WriteFailureReason(int Errno, const QString &Path)
{
    const QFileInfo info(Path);
    const QString folder = Native(info.absolutePath());
    switch (Errno) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("there is not enough room on the disk");
    case EFBIG:
        return QStringLiteral("the file is larger than the system lets this program write");
    case EACCES:
    case EPERM:
        return QStringLiteral("there is no permission to write in the folder \"%1\"").arg(folder);
    case EROFS:
        return QStringLiteral("the disk is read-only");
    case ENOENT:
        return QStringLiteral("the folder \"%1\" does not exist").arg(folder);
    case ENOTDIR:
        return QStringLiteral("a part of the path \"%1\" is not a folder").arg(folder);
    case EISDIR:
        return QStringLiteral("it is a folder");
    case ENAMETOOLONG:
        return QStringLiteral("the name is too long");
    case EIO:
        return QStringLiteral("the disk reported an error");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("another program has the file open, and its drive lets no open file be replaced");
    default:
        return QString::fromLocal8Bit(std::strerror(Errno));
    }
}

QString WriteFailureMessage(const QString &Fixed, const QString &FileName, const QString &Reason)
{
    return Fixed + QLatin1Char('\n') + QStringLiteral("\"%1\" was not written: %2.")
                                           .arg(Native(QFileInfo(FileName).absoluteFilePath()), Reason);
}

QString WriteFailureMessage(const QString &Fixed, const EFileWriteError &Error)
{
    return WriteFailureMessage(Fixed, Error.FileName(), Error.Reason());
}
