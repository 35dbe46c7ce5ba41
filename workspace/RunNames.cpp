#include "workspace/RunNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace {

QByteArray Native(const QString &Path) { return QFile::encodeName(Path); }

}  // namespace

Qt::CaseSensitivity FolderNameCase(const QString &Folder, const QString &Present)
{
    const QString upper = Present.toUpper();
    const QString other = upper != Present ? upper : Present.toLower();
    // A name without letters tells nothing.
    if (other == Present)
        return Qt::CaseInsensitive;
    const QDir dir(Folder);
    struct stat present {}, found {};
    if (::lstat(Native(dir.filePath(Present)).constData(), &present) != 0)
        return Qt::CaseInsensitive;
    if (::lstat(Native(dir.filePath(other)).constData(), &found) != 0)
        return errno == ENOENT ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Another file of that name, told by its size, is there beside it; the same file, or one that
    // cannot be told from it (a client that numbers each name's file on its own), is not.
    const bool same = present.st_dev == found.st_dev && present.st_ino == found.st_ino;
    return !same && present.st_size != found.st_size ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

QString NameKey(const QString &Name, Qt::CaseSensitivity Case)
{
    return Case == Qt::CaseSensitive ? Name : Name.toCaseFolded();
}

std::optional<TFilePlace> PlaceOf(const QString &Path)
{
    struct stat st {};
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
        at = folders_.insert(folder, folder == path_ || (place_ && PlaceOf(folder) == place_));
    }
    return at.value();
}
