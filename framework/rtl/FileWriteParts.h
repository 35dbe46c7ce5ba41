#pragma once
// The parts of WriteFileWhole shared between its files: the folder a write works in, the
// temporaries, what a file carries, the write into another user's file, a run's deferred writes,
// and the words for what went wrong. Not for use outside FileWrite*.cpp.
#include "framework/rtl/FileWrite.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace FileWriteParts {

// Drives (by device) seen to behave some way, learnt once a session so that a later write asks
// the drive nothing more; any thread may ask or note.
class TDriveSet
{
public:
    bool Has(dev_t Device) const
    {
        std::lock_guard lock(mutex_);
        return devices_.contains(Device);
    }
    void Note(dev_t Device)
    {
        std::lock_guard lock(mutex_);
        devices_.insert(Device);
    }

private:
    mutable std::mutex mutex_;
    QSet<dev_t> devices_;
};

// ---- Common (FileWriteCommon.cpp) ----
QString Native(const QString &Path);
// A file-size limit must fail the write, not end the program with the user's work in it.
void IgnoreFileSizeSignal();
bool WriteAll(int Fd, const char *Data, qint64 Size);
bool ReadAll(int Fd, QByteArray &Bytes);
// What the system already holds of the file open as Fd, as the drive last told it (when it was
// made or its name looked up just now): no call reaches a network drive. Its device, node and
// kind never change; its owner, group and mode are as the drive gave them then. False where it
// cannot tell.
bool KnownStat(int Fd, struct stat &St);
// A handle on an entry looked at (O_PATH): it names the very node seen, which can be opened
// again without looking its name up.
class TLooked
{
public:
    TLooked() = default;
    ~TLooked() { Close(); }
    TLooked(const TLooked &) = delete;
    TLooked &operator=(const TLooked &) = delete;
    // Looks at the entry Name of the folder Dir, not following a link, as fstatat does: on a
    // network drive the look-up of the name tells all, where a stat would ask the drive again.
    // False and errno when there is none.
    bool Look(int Dir, const char *Name, struct stat &St);
    // Opens the node looked at with Flags; -1 and errno where it cannot be (no /proc).
    int Open(int Flags) const;
    void Close();

private:
    int fd_ = -1;
};
QString UserName(uid_t Uid);

// A folder opened for the calls made in it: one renamed, or replaced by a link, meanwhile does
// not send the write elsewhere. A run's folder is opened, and looked at, once for all its files.
class TFolder
{
public:
    TFolder(const QByteArray &Path, int Open, const struct stat *Known)
        : fd_(Open >= 0 ? Open : ::open(Path.isEmpty() ? "/" : Path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
          owned_(Open < 0)
    {
        if (Open >= 0 && Known) {
            stat_ = *Known;
            looked_ = known_ = true;
        }
    }
    ~TFolder()
    {
        if (owned_ && fd_ >= 0)
            ::close(fd_);
    }
    TFolder(const TFolder &) = delete;
    TFolder &operator=(const TFolder &) = delete;
    int Fd() const { return fd_; }
    // Its owner and mode, looked at when first asked; null when it could not be.
    const struct stat *Stat()
    {
        if (!looked_) {
            looked_ = true;
            known_ = ::fstat(fd_, &stat_) == 0;
        }
        return known_ ? &stat_ : nullptr;
    }

private:
    int fd_;
    bool owned_;
    struct stat stat_ {};
    bool looked_ = false, known_ = false;
};

QString OthersEntryReason(const struct stat &Entry, TFolder &Folder, const QString &Path);
QString RenameFailureReason(int Errno, TFolder &Dir, const QByteArray &Name, const QString &Path);
// A file another program may hold open (on a share, one open elsewhere cannot be replaced).
QString HeldFileReason();
QString OthersReadOnlyReason(const struct stat &Entry, const QString &Path);
QString ReplacedMeanwhileReason(const QString &Path);

// ---- Temporaries and their sweep (FileWriteTemps.cpp) ----

// A new temporary's name, held as live until ~TTempName.
class TTempName
{
public:
    TTempName();
    ~TTempName();
    TTempName(const TTempName &) = delete;
    TTempName &operator=(const TTempName &) = delete;
    const QByteArray &Name() const { return name_; }
    // The next names are far from those tried.
    static void SkipAhead();

private:
    QByteArray name_;
};

// Makes a new temporary in the folder Dir with Mode; -1 and errno when it cannot (EEXIST: every
// name tried was taken).
int CreateTemp(int Dir, mode_t Mode, std::optional<TTempName> &Name);
QString NamesTakenReason(const QString &Folder);
// Removes the folder Dir's temporaries whose writers are gone; Seen, when given, gets every name
// there, its letters in one case. False when the folder could not be listed. Without Seen, the
// folder is listed only where a killed writer's note says it left temporaries there.
bool RemoveStaleTemps(int Dir, QSet<QByteArray> *Seen = nullptr);
// Removes the temporary Temp of the folder Folder (opened as Dir); empty when it went, otherwise
// what a failure's reason adds, naming it: it is tried again until the drive lets it go.
QString DropTemp(int Dir, const QByteArray &Folder, const QByteArray &Temp);
// Removes what it can of the temporaries failed writes left; true when none stays.
bool RetryLeftTemps();

// ---- The file's lock and the change check under it (FileWriteLock.cpp) ----

// The lock a save holds on the file it replaces or writes into (flock, which the local and FUSE
// drives keep for their users), from its change check through its rename or write: saves of one
// file by Tarvix take turns, and Tarvix's reads, which take it shared, never see a write half done.
class TFileLock
{
public:
    TFileLock() = default;
    ~TFileLock() { Release(); }
    TFileLock(const TFileLock &) = delete;
    TFileLock &operator=(const TFileLock &) = delete;
    // Opens the entry Name of the folder Dir, looked at as St, and waits its turn on it. A file
    // another save put at the name meanwhile is the one locked then: St and Exists tell what the
    // name holds now. A file that cannot be opened is written without a turn, as is one whose
    // drive keeps no locks (its change still looked at through Fd). Empty, or why the save does
    // not go ahead.
    // Seen, where given, is the entry as looked at: the file opened first is that very one.
    QString Take(int Dir, const QByteArray &Name, struct stat &St, bool &Exists, const QString &Path,
                 const TLooked *Seen = nullptr);
    // The file is open (and locked where its drive keeps locks).
    bool Held() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    void Release();

private:
    int fd_ = -1;
};

// Whether the file open as Fd, Size bytes long when looked at under its lock, still holds the
// bytes hashed Expected: empty and Same set, or why it could not be read. A file open for writing
// only cannot be looked at, and counts as the same.
QString CompareHash(int Fd, off_t Size, const QByteArray &Expected, bool &Same, const QString &Path);
// Whether the drive of device Device was seen to refuse a rename over a file open there (a share):
// a save there ends its turn just before its rename instead of trying it first.
bool RefusesReplacingOpenFiles(dev_t Device);
void NoteRefusesReplacingOpenFiles(dev_t Device);
QString ChangedReason(const QString &Path);
// A file another client holds open on a share: opening it for writing waits, then fails (EIO).
QString HeldOpenReason();
bool HeldErrno(int Errno);
// Tells the test hook, if any, that a save reached Step.
void SaveStep(const char *Step);

// ---- What a file carries (FileWriteCarried.cpp) ----
// Whether the drive of device Device was seen to keep no attributes at all (no access lists).
bool KeepsNoAttributes(dev_t Device);
// Gives Temp the group of Old, the file it takes the place of, where it differs from the one the
// drive gave Temp (Made, as it was made; null where not known) and the user may. True when it
// asked for the change.
bool GiveTheOldGroup(const struct stat &Old, int Temp, const struct stat *Made);
// The access list of the file open as Fd (empty where it has none, or its drive keeps none);
// false and errno when it could not be read.
bool ReadAccessList(int Fd, QByteArray &List);
// Gives the copy open as Fd of Old's content (whose access list is List, or empty) the rights of
// those who may read Old and no one else's: Old's group and mode where the user may give them,
// otherwise group rights no wider than others'; Old's list, with a line for Old's owner, whose
// bytes they are. What the drive does not keep is left as the user's alone.
void GiveCopyRights(int Fd, const struct stat &Old, const QByteArray &List);
// Made: Temp as the drive made it, its mode unchanged since (null where not known, or its group
// changed): a mode that already matches is not set again.
QString KeepWhatTheFileCarries(TFolder &Dir, const QByteArray &Name, const struct stat &Old, int Temp,
                               const struct stat *Made, const QString &Path);

// ---- Writing into another user's file (FileWriteInPlace.cpp) ----
QString WriteIntoOthersFile(int Dir, const QByteArray &Name, const struct stat &Old, const QByteArray &Bytes,
                            const QString &Path);

// ---- A run's deferred writes (FileWriteRun.cpp) ----
// The outermost run's folder: a name without a folder is one of its files. Opened, looked at
// and listed once for all of them.
struct TRunState
{
    bool Deferring = false;
    QString Folder;
    QByteArray FolderName;
    int FolderFd = -1;
    struct stat FolderStat {};
    // The names in it as the run began, when it could be listed: a file of the run's own whose
    // name was not there needs no look before it is put in place.
    QSet<QByteArray> Seen;
    bool Listed = false;
};

TRunState CurrentRun();
// WriteFileWhole on the thread it is called on (the drive's part of it, WriteFileWhole making it
// away from the windows' thread).
QString WriteFileWholeHere(const QString &FileName, const QByteArray &Bytes, TWriteTarget Target);
// The save checks under way in this thread (the innermost; a write made on another thread for
// this one takes them there).
TSaveCheck *CurrentSaveCheck();
void SetCurrentSaveCheck(TSaveCheck *Check);
// Target holds Bytes now: a run flushes its folder at its end, and the hook hears of it.
void TellWritten(const QString &Target, const QByteArray &Bytes, bool Deferred);

}  // namespace FileWriteParts
