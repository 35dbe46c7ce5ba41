/*
 * Resolves paths to device and node through stat, and remembers for each parent folder whether it
 * is the run's own.
 */
#include "workspace/RunNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

QByteArray Native(const QString &Path) { return QFile::encodeName(Path); }

}  // namespace

std::optional<TFilePlace> PlaceOf(const QString &Path)
{
    struct stat st {};
    // A link whose target is gone fails here too, so it has no place.
    if (::stat(Native(Path).constData(), &st) != 0)
        return std::nullopt;
    return TFilePlace{st.st_dev, st.st_ino};
}

TFolderNames::TFolderNames(const QString &Folder, Qt::CaseSensitivity Case)
    : path_(QDir::cleanPath(QFileInfo(Folder).absoluteFilePath())), case_(Case), place_(PlaceOf(path_))
{
}

bool TFolderNames::Holds(const QString &Path)
{
    const QString folder = QDir::cleanPath(QFileInfo(Path).absolutePath());
    auto at = folders_.find(folder);
    if (at == folders_.end()) {
        // Two empty optionals compare equal: without the test of place_, two folders that stat
        // cannot reach would pass for one.
        at = folders_.insert(folder, folder == path_ || (place_ && PlaceOf(folder) == place_));
    }
    return at.value();
}
