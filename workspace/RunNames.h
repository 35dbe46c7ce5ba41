#pragma once
// The names a run writes in its folder, compared as that folder compares them (FolderNameCase,
// learnt from the run's own mark there).
#include "framework/rtl/NameCase.h"

#include <QHash>
#include <QHashFunctions>
#include <QString>

#include <optional>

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
