#pragma once
// The names a run writes in its folder, compared as that folder compares them. A share, a
// Windows or macOS disk, or a Linux folder with case folding takes "Plot1.txt" and "plot1.txt"
// for one file, and a folder on Linux usually does not: which rule holds is learnt from the
// folder itself, since neither the system's name nor the path tells it.
#include <QHash>
#include <QHashFunctions>
#include <QString>

#include <optional>

// How Folder tells names apart, learnt from Present, the name of a file that is there (the run's
// own mark): looked at under the same name in other letters, the same file means the folder
// ignores case. Where the look tells nothing clear, names are taken as one file when they differ
// only in case, so that no check passes over a file the run might write over.
Qt::CaseSensitivity FolderNameCase(const QString &Folder, const QString &Present);

// Name as a folder of that rule compares it: two names are one file there when their keys are
// equal.
QString NameKey(const QString &Name, Qt::CaseSensitivity Case);

// The file a path leads to, links followed: its device and node.
struct TFilePlace
{
    quint64 Device = 0, Node = 0;
    bool operator==(const TFilePlace &) const = default;
};
inline size_t qHash(const TFilePlace &P, size_t Seed = 0) noexcept { return qHashMulti(Seed, P.Device, P.Node); }
// None when nothing is there (or it cannot be looked at).
std::optional<TFilePlace> PlaceOf(const QString &Path);

// A run's folder and its rule for names.
class TFolderNames
{
public:
    TFolderNames(const QString &Folder, Qt::CaseSensitivity Case);
    Qt::CaseSensitivity Case() const { return case_; }
    const QString &Path() const { return path_; }
    QString Key(const QString &Name) const { return NameKey(Name, case_); }
    // Whether Path names a file directly in the folder. Folders are compared by place, so that
    // the folder's path in other letters, or through a link, is the folder too; by their full
    // paths where one cannot be looked at.
    bool Holds(const QString &Path);

private:
    QString path_;
    Qt::CaseSensitivity case_;
    std::optional<TFilePlace> place_;
    // A folder's path -> whether it is this folder.
    QHash<QString, bool> folders_;
};
