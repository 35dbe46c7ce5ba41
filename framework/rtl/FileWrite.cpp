#include "framework/rtl/FileWriteParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

using namespace FileWriteParts;

namespace {

// Whether a link met in the folder Dir may be followed for a user's save: one the user made (or
// the system's, in a folder of the system's that no one else may change). The link's text is
// read only while it is still the link judged: one put in its place meanwhile is not followed.
bool ReadTrustedLink(int Dir, const QByteArray &Name, const struct stat &Link, QByteArray &Text)
{
    const uid_t me = ::geteuid();
    if (Link.st_uid != me) {
        struct stat folder {};
        if (Link.st_uid != 0 || ::fstat(Dir, &folder) != 0 || folder.st_uid != 0 || (folder.st_mode & 022) != 0)
            return false;
    }
    char buf[PATH_MAX];
    const ssize_t n = ::readlinkat(Dir, Name.constData(), buf, sizeof buf);
    struct stat again {};
    if (n <= 0 || n >= ssize_t(sizeof buf) || ::fstatat(Dir, Name.constData(), &again, AT_SYMLINK_NOFOLLOW) != 0 ||
        again.st_ino != Link.st_ino || again.st_dev != Link.st_dev || again.st_uid != Link.st_uid)
        return false;
    Text = QByteArray(buf, n);
    return true;
}

// Puts Temp in place of Name, both in the folder Dir. A share that lets no open file be replaced
// refuses while another program (or its own client, closing a handle late) still has the file
// open: a moment later it mostly lets it go.
bool RenameOver(int Dir, const QByteArray &Temp, const QByteArray &Name)
{
    for (int wait = 10;; wait *= 2) {
        if (::renameat(Dir, Temp.constData(), Dir, Name.constData()) == 0)
            return true;
        if (errno != EBUSY || wait > 640)
            return false;
        ::usleep(static_cast<useconds_t>(wait) * 1000);
    }
}

}  // namespace

QString FileWriteParts::WriteFileWholeHere(const QString &FileName, const QByteArray &Bytes, TWriteTarget Target)
{
    IgnoreFileSizeSignal();
    if (FileName.isEmpty())
        return WriteFailureReason(ENOENT, FileName);
    // Every call here counts on a network drive: one look at the target tells whether it is there,
    // a link, a folder, whose and what it may be, and a run's files take no more than that, the
    // temporary's creation, one write, its close and the rename, all in a folder opened once.
    RetryLeftTemps();
    const TRunState run = CurrentRun();
    // A run names its files in its folder: no call is spent asking the system where that is.
    QString target = run.Deferring && QDir::isRelativePath(FileName)
                         ? QDir::cleanPath(run.Folder + QLatin1Char('/') + FileName)
                         : QFileInfo(FileName).absoluteFilePath();
    // The entry named, when a link there is followed: a link that leads nowhere is replaced.
    QString named;
    bool follow = Target == TWriteTarget::UserFile;
    std::optional<TFolder> dir;
    QByteArray name;
    struct stat st {};
    bool exists = false;
    for (int hops = 0;;) {
        const QByteArray path = QFile::encodeName(target);
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray folder = path.left(slash);
        name = path.mid(slash + 1);
        dir.reset();
        const bool runs = run.FolderFd >= 0 && folder == run.FolderName;
        dir.emplace(folder, runs ? run.FolderFd : -1, runs ? &run.FolderStat : nullptr);
        if (dir->Fd() < 0)
            return WriteFailureReason(errno, target);
        // A run's own file whose name was not in its folder as it began is new, or another's put
        // there since, which gives it nothing: the rename never goes through it, and tells if the
        // folder keeps it.
        if (runs && Target == TWriteTarget::OwnOutput && run.Listed && !run.Seen.contains(name.toLower())) {
            exists = false;
            break;
        }
        exists = ::fstatat(dir->Fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && errno != ENOENT)
            return WriteFailureReason(errno, target);
        // The program's own files never go through a link; a user's file goes through one the
        // user made, and a link someone else put in its place is replaced by the user's file.
        QByteArray text;
        const bool through = follow && exists && S_ISLNK(st.st_mode) && ++hops <= 40 &&
                             ReadTrustedLink(dir->Fd(), name, st, text);
        if (hops > 0 && !exists) {
            target = named;
            follow = false;
            hops = 0;
            continue;
        }
        if (!through)
            break;
        if (named.isEmpty())
            named = target;
        const QString linked = QFile::decodeName(text);
        const QFileInfo next(QDir::isRelativePath(linked) ? QFile::decodeName(folder) + QLatin1Char('/') + linked : linked);
        char real[PATH_MAX];
        if (next.fileName().isEmpty() || !::realpath(QFile::encodeName(next.path()).constData(), real)) {
            target = named;
            follow = false;
            hops = 0;
            continue;
        }
        target = QFile::decodeName(real) + QLatin1Char('/') + next.fileName();
    }
    // Whose it is matters only for an entry there.
    const uid_t me = exists ? ::geteuid() : 0;
    if (exists && S_ISDIR(st.st_mode))
        return WriteFailureReason(EISDIR, target);
    const bool ownFile = exists && S_ISREG(st.st_mode) && st.st_uid == me;
    const bool writable = exists && S_ISREG(st.st_mode) &&
                          (me == 0 || (ownFile ? (st.st_mode & S_IWUSR) != 0
                                               : (st.st_mode & S_IWOTH) != 0 ||
                                                     ::faccessat(dir->Fd(), name.constData(), W_OK, AT_EACCESS) == 0));
    // Another user's file the user may write is written into, so that it stays its owner's; one
    // linked there from elsewhere as well is replaced, its other names keeping it.
    const bool inPlace = writable && !ownFile && st.st_nlink == 1;
    // Another user's entry in a folder that lets only its owner replace it: said so, not tried.
    if (exists && st.st_uid != me && !inPlace)
        if (const QString others = OthersEntryReason(st, *dir, target); !others.isEmpty())
            return others;
    if (exists && S_ISREG(st.st_mode) && !writable)
        return ownFile ? QStringLiteral("the file \"%1\" is read-only").arg(Native(target))
                       : OthersReadOnlyReason(st, target);
    const bool deferred = run.Deferring;
    // A run cleaned its folder as it began; a single save cleans the folder it saves in.
    if (!deferred)
        RemoveStaleTemps(dir->Fd());
    if (inPlace) {
        const QString reason = WriteIntoOthersFile(dir->Fd(), name, st, Bytes, target);
        if (reason.isEmpty())
            TellWritten(target, Bytes, deferred);
        return reason;
    }
    // A new file gets what any program's new file gets in the folder: the system applies the
    // user's mask, or the folder's default access list in its place. The user's own file (any
    // other entry, a link, a pipe, another's file linked there from elsewhere, gives nothing)
    // keeps what it carries, below; its new file is the user's alone meanwhile.
    const mode_t mode = ownFile ? 0600 : 0666;
    std::optional<TTempName> temp;
    const int fd = CreateTemp(dir->Fd(), mode, temp);
    if (fd < 0) {
        const int err = errno;
        return err == EEXIST ? NamesTakenReason(QFileInfo(target).absolutePath()) : WriteFailureReason(err, target);
    }
    QString lost;
    bool ok = WriteAll(fd, Bytes.constData(), Bytes.size()) &&
              (!ownFile || (lost = KeepWhatTheFileCarries(*dir, name, st, fd, target)).isEmpty()) &&
              (deferred || ::fsync(fd) == 0);
    int err = errno;
    // Some network file systems tell of a write that failed (a full disk) only at the close.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    bool renamed = false;
    if (ok && !(renamed = RenameOver(dir->Fd(), temp->Name(), name)))
        err = errno;
    if (!ok || !renamed) {
        const QByteArray path = QFile::encodeName(target);
        const QString left = DropTemp(dir->Fd(), path.left(path.lastIndexOf('/')), temp->Name());
        const QString reason =
            !lost.isEmpty() ? lost : ok ? RenameFailureReason(err, *dir, name, target) : WriteFailureReason(err, target);
        return left.isEmpty() ? reason : reason + QStringLiteral("; ") + left;
    }
    TellWritten(target, Bytes, deferred);
    return QString();
}

void WriteFileWholeOrThrow(const QString &FileName, const QByteArray &Bytes, TWriteTarget Target)
{
    const QString reason = WriteFileWhole(FileName, Bytes, Target);
    if (!reason.isEmpty())
        throw EFileWriteError(FileName, reason);
}

