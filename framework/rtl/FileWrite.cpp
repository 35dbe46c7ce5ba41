#include "framework/rtl/FileWriteParts.h"

#include <QCryptographicHash>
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

// The mode the temporary that replaces the user's own file Old is made with: the user's alone,
// unless it may have Old's rights from the start, which then need not be given after. Meanwhile
// it may carry another group (the folder's), so the group's rights may be no wider than those of
// everyone else; and a drive that keeps access lists may add a folder's default one to them, so
// only on a drive seen to keep none.
mode_t OwnTempMode(const struct stat &Old)
{
    const mode_t group = (Old.st_mode >> 3) & 7, others = Old.st_mode & 7;
    return KeepsNoAttributes(Old.st_dev) && (group & ~others) == 0 ? (Old.st_mode & 0777) : 0600;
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
    // The name a save check (TSaveCheck) knows the file by.
    const QString asked = target;
    // The entry named, when a link there is followed: a link that leads nowhere is replaced.
    QString named;
    bool follow = Target == TWriteTarget::UserFile;
    std::optional<TFolder> dir;
    QByteArray name;
    struct stat st {};
    bool exists = false;
    TLooked looked;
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
        exists = looked.Look(dir->Fd(), name.constData(), st);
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
    if (exists && S_ISDIR(st.st_mode))
        return WriteFailureReason(EISDIR, target);
    // Saves of one file take turns: a user's file is locked from the change check through the
    // rename or the write in place, and what is looked at under the lock is what is written. The
    // program's own output is never written in place nor checked: its rename needs no turn.
    TFileLock lock;
    if (exists && S_ISREG(st.st_mode) && Target == TWriteTarget::UserFile)
        if (const QString why = lock.Take(dir->Fd(), name, st, exists, target, &looked); !why.isEmpty())
            return why;
    looked.Close();
    // A save the user asked for over a file Tarvix saw holding other bytes is asked about first.
    TSaveCheck *const check = TSaveCheck::For(asked);
    if (check && check->Expected() && lock.Held()) {
        bool same = true;
        if (const QString why = CompareHash(lock.Fd(), st.st_size, *check->Expected(), same, target); !why.isEmpty())
            return why;
        if (!same) {
            check->NoteChanged();
            return ChangedReason(target);
        }
    }
    // Whose it is matters only for an entry there.
    const uid_t me = exists ? ::geteuid() : 0;
    const bool ownFile = exists && S_ISREG(st.st_mode) && st.st_uid == me;
    const bool writable = exists && S_ISREG(st.st_mode) &&
                          (me == 0 || (ownFile ? (st.st_mode & S_IWUSR) != 0
                                               : (st.st_mode & S_IWOTH) != 0 ||
                                                     ::faccessat(dir->Fd(), name.constData(), W_OK, AT_EACCESS) == 0));
    // Another user's file the user may write and names is written into where a replace would
    // give it another owner (below); one linked there from elsewhere as well is replaced, its
    // other names keeping it. The program's own output never goes into another user's file: it
    // replaces it where the folder lets the user.
    const bool othersWritable = Target == TWriteTarget::UserFile && writable && !ownFile && st.st_nlink == 1;
    // Another user's entry in a folder that lets only its owner replace it: said so, not tried.
    if (exists && st.st_uid != me && !othersWritable)
        if (const QString others = OthersEntryReason(st, *dir, target); !others.isEmpty())
            return others;
    if (exists && S_ISREG(st.st_mode) && !writable)
        return ownFile ? QStringLiteral("the file \"%1\" is read-only").arg(Native(target))
                       : OthersReadOnlyReason(st, target);
    const bool deferred = run.Deferring;
    // A run cleaned its folder as it began; a single save cleans the folder it saves in.
    if (!deferred)
        RemoveStaleTemps(dir->Fd());
    // A new file gets what any program's new file gets in the folder: the system applies the
    // user's mask, or the folder's default access list in its place. The user's own file (any
    // other entry, a link, a pipe, another's file linked there from elsewhere, gives nothing)
    // keeps what it carries, below; its new file is the user's alone meanwhile.
    std::optional<TTempName> temp;
    const int fd = CreateTemp(dir->Fd(), ownFile ? OwnTempMode(st) : othersWritable ? 0600 : 0666, temp);
    if (fd < 0) {
        const int err = errno;
        return err == EEXIST ? NamesTakenReason(QFileInfo(target).absolutePath()) : WriteFailureReason(err, target);
    }
    const QByteArray folderPath = QFile::encodeName(QFileInfo(target).absolutePath());
    // What the drive gave the new file, told by its answer to the creation.
    struct stat made {};
    const bool madeKnown = (ownFile || othersWritable) && KnownStat(fd, made);
    const bool regrouped = (ownFile || othersWritable) && GiveTheOldGroup(st, fd, madeKnown ? &made : nullptr);
    // What the drive gives the new file decides, not the owner shown alone: one that shows the old
    // file's owner and group (a share mounted once for every user shows every file as one user's)
    // loses nothing by a replace, which then keeps what the file carries as the user's own does.
    bool inPlace = false;
    if (othersWritable) {
        struct stat made {};
        inPlace = ::fstat(fd, &made) != 0 || made.st_uid != st.st_uid || made.st_gid != st.st_gid;
    }
    if (inPlace) {
        ::close(fd);
        DropTemp(dir->Fd(), folderPath, temp->Name());
        SaveStep("checked");
        const QString reason = WriteIntoOthersFile(dir->Fd(), name, st, Bytes, target);
        if (reason.isEmpty()) {
            if (check)
                check->NoteWritten(QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256));
            TellWritten(target, Bytes, deferred);
        }
        return reason;
    }
    const bool carries = ownFile || othersWritable;
    QString lost;
    bool ok = WriteAll(fd, Bytes.constData(), Bytes.size()) &&
              (!carries || (lost = KeepWhatTheFileCarries(*dir, name, st, fd, madeKnown && !regrouped ? &made : nullptr, target))
                             .isEmpty()) &&
              (deferred || ::fsync(fd) == 0);
    int err = errno;
    // Some network file systems tell of a write that failed (a full disk) only at the close.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    bool renamed = false;
    if (ok) {
        SaveStep("checked");
        // A drive that lets no open file be replaced refuses while the lock's own handle is open:
        // there the turn ends just before the rename, which is then tried again a few times. Once
        // a drive was seen to refuse, its turns end there at once, the refusal not asked for again.
        if (lock.Held() && RefusesReplacingOpenFiles(st.st_dev))
            lock.Release();
        renamed = ::renameat(dir->Fd(), temp->Name().constData(), dir->Fd(), name.constData()) == 0;
        if (!renamed && (HeldErrno(errno) || errno == EPERM)) {
            const bool held = lock.Held();
            lock.Release();
            renamed = RenameOver(dir->Fd(), temp->Name(), name);
            if (renamed && held)
                NoteRefusesReplacingOpenFiles(st.st_dev);
        }
        if (!renamed)
            err = errno;
    }
    if (!ok || !renamed) {
        const QString left = DropTemp(dir->Fd(), folderPath, temp->Name());
        const QString reason =
            !lost.isEmpty() ? lost : ok ? RenameFailureReason(err, *dir, name, target) : WriteFailureReason(err, target);
        return left.isEmpty() ? reason : reason + QStringLiteral("; ") + left;
    }
    if (check)
        check->NoteWritten(QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256));
    TellWritten(target, Bytes, deferred);
    return QString();
}

void WriteFileWholeOrThrow(const QString &FileName, const QByteArray &Bytes, TWriteTarget Target)
{
    const QString reason = WriteFileWhole(FileName, Bytes, Target);
    if (!reason.isEmpty())
        throw EFileWriteError(FileName, reason);
}

