#include "framework/rtl/FileWriteParts.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <cstdio>

namespace FileWriteParts {

// ---- Writing into another user's file ----

// Bytes as the whole of the file open as Fd, on the disk.
bool Overwrite(int Fd, const QByteArray &Bytes)
{
    if (::lseek(Fd, 0, SEEK_SET) != 0 || !WriteAll(Fd, Bytes.constData(), Bytes.size()))
        return false;
    SaveStep("written");
    return ::ftruncate(Fd, Bytes.size()) == 0 && ::fsync(Fd) == 0;
}

// Tries for a name of the old content's copy before the folder is taken as holding too many.
constexpr int kKeptTries = 100;

// The names the copy of Name's old content is given, one after another while taken: "<name>~",
// then "<name>.~2~" and on.
QByteArray KeptName(const QByteArray &Name, int Try)
{
    return Try == 0 ? Name + '~' : Name + ".~" + QByteArray::number(Try + 1) + '~';
}

// Whether Kept, in the folder Dir, is a copy the user left there earlier for the file (a save
// cut off by a kill): the user's own plain file of one name, which a new copy replaces.
bool OwnEarlierCopy(int Dir, const QByteArray &Kept)
{
    struct stat st {};
    return ::fstatat(Dir, Kept.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == ::geteuid() && st.st_nlink == 1;
}

// A new file Kept in the folder Dir holding Bytes, made by exclusive creation, with the rights
// of the copy (GiveCopyRights); false and errno when it could not be.
bool CreateCopy(int Dir, const QByteArray &Kept, const QByteArray &Bytes, const struct stat &Old,
                const QByteArray &List)
{
    const int fd = ::openat(Dir, Kept.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    GiveCopyRights(fd, Old, List);
    bool ok = WriteAll(fd, Bytes.constData(), Bytes.size()) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlinkat(Dir, Kept.constData(), 0);
        errno = err;
    }
    return ok;
}

// Gives the temporary Temp, whole and on the disk, a name of its own beside Name that no sweep
// of temporaries takes for a dead writer's and that the user finds by the file's name; never
// the name of another's file already there, and the user's own earlier copy for the file is
// replaced, not added to. Returns that name, or empty and errno (EEXIST: every name tried was
// taken). A drive that cannot rename without replacing makes a link instead, and one without
// links as well a new file by exclusive creation (Before, given Old's rights and List).
QByteArray NameTheKeptCopy(int Dir, const QByteArray &Temp, const QByteArray &Name, const QByteArray &Before,
                           const struct stat &Old, const QByteArray &List)
{
    for (int tries = 0; tries < kKeptTries; ++tries) {
        const QByteArray kept = KeptName(Name, tries);
        if (::renameat2(Dir, Temp.constData(), Dir, kept.constData(), RENAME_NOREPLACE) == 0)
            return kept;
        int err = errno;
        if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
            if (::linkat(Dir, Temp.constData(), Dir, kept.constData(), 0) == 0) {
                ::unlinkat(Dir, Temp.constData(), 0);
                return kept;
            }
            err = errno;
            if (err != EEXIST) {
                if (CreateCopy(Dir, kept, Before, Old, List)) {
                    ::unlinkat(Dir, Temp.constData(), 0);
                    return kept;
                }
                err = errno;
            }
        }
        if (err == EEXIST && OwnEarlierCopy(Dir, kept)) {
            if (::renameat(Dir, Temp.constData(), Dir, kept.constData()) == 0)
                return kept;
            err = errno;
        }
        if (err != EEXIST) {
            errno = err;
            return {};
        }
    }
    errno = EEXIST;
    return {};
}

// The folder Dir's names on the disk, so that a power cut keeps the copy's name as well; a
// folder that may not be read (a hand-in folder) has them go out with the file system's.
void SyncNames(int Dir)
{
    const int listed = ::openat(Dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed >= 0) {
        ::fsync(listed);
        ::close(listed);
    }
}

// Keeps Before, the old content of Name in the folder Dir, beside it under a name of its own
// (NameTheKeptCopy), whole and on the disk before the file is touched: should the writer be
// killed midway, the copy stays for the user, as no sweep removes it; it is for those who may
// read the file, Old, and no one else (GiveCopyRights, from Old and its access list List). Empty when kept, with
// Kept its name and Seen what it is; otherwise why not.
QString KeepOldContent(int Dir, const QByteArray &Name, const QByteArray &Before, const struct stat &Old,
                       const QByteArray &List, const QString &Path, QByteArray &Kept, struct stat &Seen)
{
    std::optional<TTempName> temp;
    const int fd = CreateTemp(Dir, 0600, temp);
    if (fd < 0) {
        const int err = errno;
        return err == EEXIST ? NamesTakenReason(QFileInfo(Path).absolutePath()) : WriteFailureReason(err, Path);
    }
    GiveCopyRights(fd, Old, List);
    bool ok = WriteAll(fd, Before.constData(), Before.size()) && ::fsync(fd) == 0 && ::fstat(fd, &Seen) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) {
        Kept = NameTheKeptCopy(Dir, temp->Name(), Name, Before, Old, List);
        if (!Kept.isEmpty()) {
            SyncNames(Dir);
            return {};
        }
        err = errno;
    }
    ::unlinkat(Dir, temp->Name().constData(), 0);
    if (!ok)
        return WriteFailureReason(err, Path);
    const QString first = Native(Path + QLatin1Char('~'));
    return err == EEXIST ? QStringLiteral("Tarvix keeps the old content of another user's file beside it until the new "
                                          "one is whole, and the names for it from \"%1\" on were all taken")
                               .arg(first)
                         : QStringLiteral("Tarvix keeps the old content of another user's file beside it until the new "
                                          "one is whole, and could not name it \"%1\" (%2)")
                               .arg(first, QString::fromLocal8Bit(std::strerror(err)));
}

// Writes Bytes into Old, another user's file the user may write (Name in the folder Dir): put
// in its place by a rename, the file would be the user's, taken from its owner. Its owner,
// group, mode and list stay. Its old bytes are kept beside it as "<name>~" (KeepOldContent)
// until the new ones are on the disk, and are written back should the write fail; where that
// fails too, or the writer is killed meanwhile, the copy stays.
QString WriteIntoOthersFile(int Dir, const QByteArray &Name, const struct stat &Old, const QByteArray &Bytes,
                            const QString &Path)
{
    const int fd = ::openat(Dir, Name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EPERM))
        return QStringLiteral("the file \"%1\" belongs to the user \"%2\", who has let you write it but not read "
                              "it, and Tarvix keeps a file's old content until the new one is whole: it did not "
                              "write the file")
            .arg(Native(Path), UserName(Old.st_uid));
    // A share's client answers for a file another client holds after retrying some seconds.
    if (fd < 0 && (errno == EIO || errno == EBUSY || errno == ETXTBSY))
        return HeldOpenReason();
    if (fd < 0)
        return WriteFailureReason(errno, Path);
    struct stat st {};
    QByteArray before;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != Old.st_dev || st.st_ino != Old.st_ino) {
        ::close(fd);
        return ReplacedMeanwhileReason(Path);
    }
    if (!ReadAll(fd, before)) {
        const int err = errno;
        ::close(fd);
        return WriteFailureReason(err, Path);
    }
    QByteArray kept;
    struct stat copy {};
    // Its access list, for the copy's: read from the file open, which costs a share no path.
    QByteArray list;
    if (!ReadAccessList(fd, list)) {
        const int err = errno;
        ::close(fd);
        return QStringLiteral("the access list of the file \"%1\" could not be read (%2)")
            .arg(Native(Path), QString::fromLocal8Bit(std::strerror(err)));
    }
    if (const QString why = KeepOldContent(Dir, Name, before, st, list, Path, kept, copy); !why.isEmpty()) {
        ::close(fd);
        return why;
    }
    const bool written = Overwrite(fd, Bytes);
    const int err = errno;
    const bool restored = written || Overwrite(fd, before);
    ::close(fd);
    if (restored) {
        // Only the copy made: another file put at its name meanwhile stays.
        struct stat there {};
        if (::fstatat(Dir, kept.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_dev == copy.st_dev &&
            there.st_ino == copy.st_ino)
            ::unlinkat(Dir, kept.constData(), 0);
        return written ? QString() : WriteFailureReason(err, Path);
    }
    return QStringLiteral("%1, and its old content could not be written back: it is kept in \"%2\"")
        .arg(WriteFailureReason(err, Path), Native(QFileInfo(Path).absolutePath() + QLatin1Char('/') + QFile::decodeName(kept)));
}

}  // namespace FileWriteParts
