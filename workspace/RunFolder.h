#pragma once
// A run that writes into the working directory on its own (a batch, a run saving its simulated
// matrices) holds that folder while it runs, so that two runs, of this program or of another
// started by someone else over the same shared folder, never mix their files there; and it keeps
// what it wrote there, so that a file changed under it is told rather than passed over.
#include "framework/rtl/FileWrite.h"

#include <QByteArray>
#include <QHash>
#include <QLockFile>
#include <QString>
#include <QStringList>

// The hidden file that marks a folder as held by a run. Not a .txt file: a batch list never
// takes it. A lock whose owner is gone on this computer is taken over; one of another computer
// stays until its owner ends or the user deletes it (the message that refuses the run names it).
inline constexpr const char *kRunLockName = ".tarvix-run.lock";

class TRunFolder
{
public:
    // Takes Folder for the run; Refusal() says why it could not, naming the folder.
    explicit TRunFolder(const QString &Folder);
    ~TRunFolder();
    TRunFolder(const TRunFolder &) = delete;
    TRunFolder &operator=(const TRunFolder &) = delete;

    // Empty when the folder is held; otherwise why the run may not write there, in the user's
    // words, naming the folder. InUse() tells a folder held by another run from one that cannot be
    // written at all.
    const QString &Refusal() const { return refusal_; }
    bool InUse() const { return inUse_; }
    // The files the run wrote in the folder that no longer hold what it last wrote in them (changed
    // or removed since), by name; each is told once.
    QStringList ChangedFiles();

private:
    QString folder_;
    QLockFile lock_;
    QString refusal_;
    bool inUse_ = false;
public:
    struct TFileMark
    {
        bool Exists = false;
        quint64 Device = 0, Node = 0;
        qint64 Size = 0, Seconds = 0, Nanoseconds = 0;
        TFileMark() = default;
        TFileMark(quint64 D, quint64 N, qint64 S, qint64 Sec, qint64 Ns)
            : Exists(true), Device(D), Node(N), Size(S), Seconds(Sec), Nanoseconds(Ns) {}
        bool operator==(const TFileMark &) const = default;
    };

private:
    // A file's full path -> the mark it had when the run last wrote it.
    QHash<QString, TFileMark> written_;
    QStringList told_;
    // A folder's path as the writes give it -> whether it is this folder.
    QHash<QString, bool> here_;
    TFileWrittenHook outer_;
    bool hooked_ = false;
};

// The message naming Changed, the files a run found changed under it in Folder.
QString RunFilesChangedMessage(const QString &Folder, const QStringList &Changed);
