#pragma once
// Names compared as a folder compares them. A share, a Windows or macOS disk, or a Linux folder
// with case folding takes "Plot1.txt" and "plot1.txt" for one file, and a folder on Linux usually
// does not: which rule holds is learnt from the folder itself, since neither the system's name nor
// the path tells it.
#include <QString>

// How Folder tells names apart, learnt from Present, the name of a file that is there: looked at
// under the same name in other letters, the same file means the folder ignores case. Where the
// look tells nothing clear, names are taken as one file when they differ only in case, so that no
// check passes over a file that might be written over. Two calls to the drive.
Qt::CaseSensitivity FolderNameCase(const QString &Folder, const QString &Present);

// Name as a folder of that rule compares it: two names are one file there when their keys are
// equal.
QString NameKey(const QString &Name, Qt::CaseSensitivity Case);
