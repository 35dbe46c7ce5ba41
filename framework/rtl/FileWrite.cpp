#include "framework/rtl/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

EFileWriteError::EFileWriteError(const QString &AFileName, const QString &AReason)
    : EFCreateError(QStringLiteral("Cannot write file \"%1\": %2.").arg(QDir::toNativeSeparators(AFileName), AReason)),
      fileName_(AFileName), reason_(AReason)
{
}

namespace {

QString Native(const QString &Path) { return QDir::toNativeSeparators(Path); }

// A file-size limit must fail the write, not end the program with the user's work in it.
void IgnoreFileSizeSignal()
{
    static const bool once = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)once;
}

// The mode a new file gets: the old file's, or what the user's mask leaves of rw-rw-rw-.
mode_t NewFileMode(const QByteArray &Target)
{
    struct stat st {};
    if (::stat(Target.constData(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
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

TFileWrittenHook &WrittenHook()
{
    static TFileWrittenHook hook;
    return hook;
}

}  // namespace

TFileWrittenHook SetFileWrittenHook(TFileWrittenHook Hook) { return std::exchange(WrittenHook(), std::move(Hook)); }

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
    default:
        return QString::fromLocal8Bit(std::strerror(Errno));
    }
}

QString WriteFileWhole(const QString &FileName, const QByteArray &Bytes)
{
    IgnoreFileSizeSignal();
    if (FileName.isEmpty())
        return WriteFailureReason(ENOENT, FileName);
    QFileInfo info(FileName);
    // A link keeps pointing where it did: the file it names is the one replaced.
    const QString target = info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath()
                                                                                   : info.absoluteFilePath();
    if (QFileInfo(target).isDir())
        return WriteFailureReason(EISDIR, target);
    const QByteArray targetName = QFile::encodeName(target);
    if (::access(targetName.constData(), F_OK) == 0 && ::access(targetName.constData(), W_OK) != 0)
        return QStringLiteral("the file \"%1\" is read-only").arg(Native(target));
    const QFileInfo targetInfo(target);
    QByteArray temp = QFile::encodeName(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() +
                                        QStringLiteral(".XXXXXX"));
    const mode_t mode = NewFileMode(targetName);
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return WriteFailureReason(errno, target);
    bool ok = WriteAll(fd, Bytes.constData(), Bytes.size()) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.constData(), targetName.constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return WriteFailureReason(err, target);
    }
    if (WrittenHook())
        WrittenHook()(target, Bytes);
    return QString();
}

void WriteFileWholeOrThrow(const QString &FileName, const QByteArray &Bytes)
{
    const QString reason = WriteFileWhole(FileName, Bytes);
    if (!reason.isEmpty())
        throw EFileWriteError(FileName, reason);
}

QString FolderWriteProblem(const QString &Folder)
{
    IgnoreFileSizeSignal();
    const QString dir = QFileInfo(Folder.isEmpty() ? QStringLiteral(".") : Folder).absoluteFilePath();
    QByteArray probe = QFile::encodeName(dir + QStringLiteral("/.tarvix-write-check.XXXXXX"));
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return WriteFailureReason(errno, probe);
    ::close(fd);
    ::unlink(probe.constData());
    return QString();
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
