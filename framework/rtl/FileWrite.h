#pragma once
// Writing a whole file so that a reader never sees it half-written and a failure never costs the
// file that was there: the bytes go to a new file beside it, reach the disk, and only then take
// its name in one step.
#include "framework/rtl/Exceptions.h"

#include <QByteArray>
#include <QString>

#include <functional>

// A write that failed, naming the file and the reason in plain words.
class EFileWriteError : public EFCreateError
{
public:
    EFileWriteError(const QString &AFileName, const QString &AReason);
    const QString &FileName() const { return fileName_; }
    const QString &Reason() const { return reason_; }

private:
    QString fileName_;
    QString reason_;
};

// Whose file a write puts in place. A file the user named follows a link the user made (or the
// system's, in a folder of the system's no one else may change) to the file it names; the
// program's own output (a run's simulated matrices and summaries) never goes through a link. A
// link not followed is replaced by the new file.
enum class TWriteTarget { UserFile, OwnOutput };

// Writes Bytes as FileName whole, or not at all. The user's own file keeps its group, access
// list, attributes and mode; a new file, or one put in place of a link or a pipe, gets what any
// program's new file gets in the folder (the user's mask, or the folder's default list).
// Another user's file the user may write is written into, staying its owner's, its old bytes
// kept beside it as "<name>~" (or "<name>.~2~" and on, never over another file) until the new
// ones are on the disk; a write cut off there, by a failure or a kill, leaves that copy for the
// user, and no later save removes it. Returns an empty string when written, otherwise why not;
// the old file then stays as it was and nothing is left beside it. The bytes reach the disk before the call
// returns, unless a TFileWriteRun is under way. It first removes the temporaries that writers of
// this program killed meanwhile left in the folder (the user's own, and no other file).
QString WriteFileWhole(const QString &FileName, const QByteArray &Bytes, TWriteTarget Target = TWriteTarget::UserFile);
// The same, throwing EFileWriteError on failure.
void WriteFileWholeOrThrow(const QString &FileName, const QByteArray &Bytes,
                           TWriteTarget Target = TWriteTarget::UserFile);

// A save the user asked for over a file Tarvix last saw holding the bytes whose hash (SHA-256)
// is Expected. While one lives, WriteFileWhole, writing Path, takes the file's lock, looks under
// it whether the file still holds those bytes, and where it does not writes nothing and reports
// Changed (the window then asks). Saves of one file by Tarvix take turns on that lock (held from
// the look through the write or rename), so a save that meets another's is told, not lost.
// Without Expected it only takes its turn. Written() gives the hash of the bytes it put there.
class TSaveCheck
{
public:
    TSaveCheck(const QString &Path, const QByteArray *Expected);
    ~TSaveCheck();
    TSaveCheck(const TSaveCheck &) = delete;
    TSaveCheck &operator=(const TSaveCheck &) = delete;
    bool Changed() const { return changed_; }
    // The hash of the bytes written, empty when nothing was.
    const QByteArray &Written() const { return written_; }

    // The check for a write of Path (absolute) now under way, or null.
    static TSaveCheck *For(const QString &Path);
    const QByteArray *Expected() const { return expected_ ? &expectedHash_ : nullptr; }
    void NoteChanged() { changed_ = true; }
    void NoteWritten(const QByteArray &Hash) { written_ = Hash; }

private:
    QString path_;
    bool expected_;
    QByteArray expectedHash_;
    bool changed_ = false;
    QByteArray written_;
    TSaveCheck *outer_;
};

// Whether the save under way in this thread (a TSaveCheck's) found its file changed: the writer
// then shows no failure of its own, as the window asks.
bool SaveFoundChanged();

// For tests: told at the moments a save waits for nothing ("checked": after its change check,
// before its rename or its write in place; "written": an in-place write's bytes written, its
// length not yet set), where saves of one file meet. Returns the hook replaced.
using TSaveStepHook = std::function<void(const char *Step)>;
TSaveStepHook SetSaveStepHook(TSaveStepHook Hook);

// Told of every file WriteFileWhole put in place, with its full path and its bytes, for a run that
// must know at its end whether the files it wrote still hold what it wrote. Returns the hook
// replaced, which the new one's owner puts back.
using TFileWrittenHook = std::function<void(const QString &Path, const QByteArray &Bytes)>;
TFileWrittenHook SetFileWrittenHook(TFileWrittenHook Hook);

// A command that writes many files (a batch, a run saving its simulated matrices): while one
// lives, WriteFileWhole still puts every file in place whole, but leaves its way to the disk to
// the system, and Finish makes all of them durable at once, before the command reports success.
// A file-by-file flush would cost a run many times what writing its files costs.
class TFileWriteRun
{
public:
    // Removes the temporaries that killed writers left in Folder, the one the run writes in (and
    // the one a name without a folder is taken in while the run goes on).
    explicit TFileWriteRun(const QString &Folder);
    // Finishes a run stopped on its way, telling no one.
    ~TFileWriteRun();
    TFileWriteRun(const TFileWriteRun &) = delete;
    TFileWriteRun &operator=(const TFileWriteRun &) = delete;
    // Everything written so far reaches the disk, and the writes from now on do so one by one
    // again (a results window's saves are the user's own). Empty when it did; otherwise why not,
    // and FailedFolder() names the folder.
    QString Finish();
    const QString &FailedFolder() const { return failedFolder_; }

private:
    QString folder_;
    bool open_ = true;
    QString failedFolder_;
};

// A temporary WriteFileWhole or FolderWriteProblem makes: hidden, of a fixed short length
// whatever the name it stands for, and naming the process that writes it (computer, process id
// and its start), so that a later writer knows one whose writer is gone.
bool IsWriteTemporaryName(const QString &Name);
// When the process Pid started, in the system's ticks since boot (a process id given again to a
// later process comes with another start); empty where the system does not tell.
QByteArray ProcessStart(qint64 Pid);
// Removes Folder's temporaries whose writers are gone: the user's own, on this computer, of an
// ended process, and this process's own that no write is using. A temporary of another computer
// is left alone (nothing tells whether its writer lives), and so is every other user's.
void RemoveStaleWriteTemporaries(const QString &Folder);

// Why a call on Path failed with the system error Errno, in the user's words ("there is not
// enough room on the disk").
QString WriteFailureReason(int Errno, const QString &Path);

// Whether a new file can be made in Folder: makes and removes one. Empty when it can, else why not.
QString FolderWriteProblem(const QString &Folder);

// A fixed message (such as "Error writing file.") followed by the file and why it was not written.
QString WriteFailureMessage(const QString &Fixed, const QString &FileName, const QString &Reason);
QString WriteFailureMessage(const QString &Fixed, const EFileWriteError &Error);
