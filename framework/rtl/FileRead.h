#pragma once
// Reading a whole file that a user names, whatever the name stands for: a pipe, a device, a
// folder or a dangling link is told apart from a file at once, without a read that could wait for
// another program or never end.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

// A look at a file's first Size bytes (all of a shorter file) before the rest is read: a reason
// it gives refuses the file there, so that a large file of the wrong kind is never read whole.
struct TFileHeadCheck
{
    qsizetype Size = 0;
    std::function<QString(const QByteArray &Head)> Check;
};

// Reads the regular file Path into Bytes, at most Limit bytes. Returns an empty string when read,
// otherwise why not in plain words ("it is a folder", "it is a named pipe (FIFO), not a file"), a
// sentence to follow the file's name, or what Head's check said; Bytes is then empty. The file is
// opened without waiting and only what the opened file is counts, so a name swapped meanwhile for
// a pipe cannot block.
QString ReadRegularFile(const QString &Path, int64_t Limit, QByteArray &Bytes, const TFileHeadCheck &Head = {});

// Why Path is no regular file that can be opened (as ReadRegularFile says it), or empty; looks at
// it without opening it.
QString RegularFileProblem(const QString &Path);

// Why the folder Path cannot be entered to work in (no such folder, no permission to open it), in
// plain words as a sentence to follow its name, or empty. A folder that may be entered but not
// read (a hand-in folder) can be worked in.
QString FolderEntryProblem(const QString &Path);
// "Cannot change to the folder "<Folder>": <Reason>."
QString FolderEntryMessage(const QString &Folder, const QString &Reason);

// The working folder's full path, or, when the system cannot give it (a path longer than it
// allows, a folder deleted), an empty string with Start holding the beginning of its path as far
// as it can be found (cut to a length a message shows) and Reason why, in plain words.
QString WorkingFolder(QString *Start = nullptr, QString *Reason = nullptr);
// The working folder's full path, also where the system can no longer give it because its drive
// went away (its connection dropped, its server stopped) or it was deleted: the path it was
// reached by, as the system still names it. Empty where nothing names it.
QString WorkingFolderAsReached();

// "<FileName>: <Fixed>" (such as "Error opening file."), and on a line of its own the reason as a
// sentence.
QString ReadFailureMessage(const QString &Fixed, const QString &FileName, const QString &Reason);
