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

// Writes Bytes as FileName whole, or not at all; a link is followed to the file it names, and a
// file that was there keeps its permissions. Returns an empty string when written, otherwise
// why not; the old file then stays as it was and nothing is left beside it.
QString WriteFileWhole(const QString &FileName, const QByteArray &Bytes);
// The same, throwing EFileWriteError on failure.
void WriteFileWholeOrThrow(const QString &FileName, const QByteArray &Bytes);

// Told of every file WriteFileWhole put in place, with its full path and its bytes, for a run that
// must know at its end whether the files it wrote still hold what it wrote. Returns the hook
// replaced, which the new one's owner puts back.
using TFileWrittenHook = std::function<void(const QString &Path, const QByteArray &Bytes)>;
TFileWrittenHook SetFileWrittenHook(TFileWrittenHook Hook);

// Why a call on Path failed with the system error Errno, in the user's words ("there is not
// enough room on the disk").
QString WriteFailureReason(int Errno, const QString &Path);

// Whether a new file can be made in Folder: makes and removes one. Empty when it can, else why not.
QString FolderWriteProblem(const QString &Folder);

// A fixed message (such as "Error writing file.") followed by the file and why it was not written.
QString WriteFailureMessage(const QString &Fixed, const QString &FileName, const QString &Reason);
QString WriteFailureMessage(const QString &Fixed, const EFileWriteError &Error);
