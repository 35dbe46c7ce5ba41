#pragma once
// The parts of WriteFileWhole shared between its files: the folder a write works in, the
// temporaries, what a file carries, the write into another user's file, a run's deferred writes,
// and the words for what went wrong. Not for use outside FileWrite*.cpp.
#include "framework/rtl/FileWrite.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace FileWriteParts {

// ---- Common (FileWriteCommon.cpp) ----
QString Native(const QString &Path);
// A file-size limit must fail the write, not end the program with the user's work in it.
void IgnoreFileSizeSignal();
bool WriteAll(int Fd, const char *Data, qint64 Size);
bool ReadAll(int Fd, QByteArray &Bytes);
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

// ---- What a file carries (FileWriteCarried.cpp) ----
QString KeepWhatTheFileCarries(TFolder &Dir, const QByteArray &Name, const struct stat &Old, int Temp, const QString &Path);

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
// Target holds Bytes now: a run flushes its folder at its end, and the hook hears of it.
void TellWritten(const QString &Target, const QByteArray &Bytes, bool Deferred);

}  // namespace FileWriteParts
