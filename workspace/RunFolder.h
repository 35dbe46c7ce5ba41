#pragma once
// A run that writes into the working directory on its own (a batch, a run saving its simulated
// matrices) holds that folder while it writes there, so that two runs, of this program or of
// another started by someone else over the same shared folder, never mix their files there; and
// it keeps what it wrote there, so that a file changed under it is told rather than passed over.
#include "framework/rtl/FileWrite.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// The hidden file that marks a folder as held by a run. Not a .txt file: a batch list never
// takes it. It names its writer (process, program, computer, boot, the process's start) and is
// made whole and closed at once: no handle stays open while the run holds the folder, so that a
// share that refuses to remove an open file lets it go. A mark whose writer has ended on this
// computer, or one naming this very program while it holds nothing there (its own, left behind
// when the drive would not let it be removed), holds nothing; one of another computer stays until
// its owner ends or the user deletes it (the message that refuses the run names it).
inline constexpr const char *kRunLockName = ".tarvix-run.lock";
// A mark of an ended writer that this user may not remove (another user's, in a folder with the
// sticky bit) does not block the folder: the run takes the next of these names beside it
// (".tarvix-run-2.lock" and on). A run makes its mark and only then reads all the others, so
// that of two runs starting together at least one sees the other; only a run that holds the
// folder removes marks of ended writers.
inline constexpr int kRunLockSlots = 8;
QString RunLockName(int Slot);

class TRunFolder
{
public:
    // Takes Folder for the run; Refusal() says why it could not, naming the folder.
    explicit TRunFolder(const QString &Folder);
    // Releases the folder if Release has not.
    ~TRunFolder();
    TRunFolder(const TRunFolder &) = delete;
    TRunFolder &operator=(const TRunFolder &) = delete;

    // Empty when the folder is held; otherwise why the run may not write there, in the user's
    // words, naming the folder. InUse() tells a folder held by another run from one that cannot be
    // written at all.
    const QString &Refusal() const { return refusal_; }
    bool InUse() const { return inUse_; }
    // The folder as it was given, made absolute: what every message names, and where the run's
    // files go even once the system has lost the path of its working directory.
    const QString &Path() const { return path_; }
    QString FilePath(const QString &Name) const;

    // What a look at the files the run wrote in the folder found.
    struct TCheck
    {
        // Files that no longer hold what the run last wrote in them (changed or removed), by name.
        QStringList Changed;
        // Files that could not be looked at, by name, and why (the first reason met). When the
        // folder itself could not be reached, every file is here and FolderLost is set.
        QStringList Unreachable;
        QString Reason;
        bool FolderLost = false;
        // Stopped by the user before every file was looked at.
        bool Stopped = false;
    };
    // Called now and then, on the thread that called Check, while the look goes on: files looked
    // at so far and in all.
    // False stops the look.
    using TCheckTick = std::function<bool(qsizetype Done, qsizetype Total)>;
    // Looks at every file the run wrote there, several at a time, so that a drive far away costs
    // the time of a few calls rather than one per file; each file is told once.
    TCheck Check(const TCheckTick &Tick = {});
    // Ends the hold: nothing written from now on is kept, and the lock goes. Where the drive does
    // not let the lock be removed, this program takes it back at its next run there and removes
    // it as soon as the drive lets it.
    void Release();
    // Ends the hold alone, keeping what the run wrote for Check: the run writes no more there.
    void Unlock();

    // How the folder tells names apart, learnt from the run's mark there as the hold began.
    Qt::CaseSensitivity NameCase() const { return nameCase_; }

    // What the run wrote in a file: its size and a hash of its bytes, which no reconnection of
    // the drive changes; and what the system told of the file just after, which while it stays
    // the same spares reading the file again. A drive mounted or reached again may give the same
    // file another node number, or its time to the second only: the bytes then tell.
    struct TFileMark
    {
        QString Path;
        qint64 Size = 0;
        quint64 Hash = 0;
        bool Seen = false;
        quint64 Device = 0, Node = 0;
        qint64 Seconds = 0, Nanoseconds = 0;
    };

private:
    QString path_;
    QString folder_;
    quint64 folderDevice_ = 0, folderNode_ = 0;
    // The mark this run made, while it holds the folder.
    QString lock_;
    QString refusal_;
    bool inUse_ = false;
    bool held_ = false;
    Qt::CaseSensitivity nameCase_ = Qt::CaseInsensitive;
    // A file's name as the folder compares it -> its mark when the run last wrote it.
    QHash<QString, TFileMark> written_;
    // A folder's path as the writes give it -> whether it is this folder.
    QHash<QString, bool> here_;
    TFileWrittenHook outer_;
    bool hooked_ = false;
};

// The messages on what Check found in Folder: the files changed under the run, and those that
// could not be reached, with the reason; none when it found nothing to tell.
QStringList RunFilesCheckMessages(const QString &Folder, const TRunFolder::TCheck &Check);
