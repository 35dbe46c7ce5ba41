#include "framework/rtl/NameCase.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>

Qt::CaseSensitivity FolderNameCase(const QString &Folder, const QString &Present)
{
    const QString upper = Present.toUpper();
    const QString other = upper != Present ? upper : Present.toLower();
    // A name without letters tells nothing.
    if (other == Present)
        return Qt::CaseInsensitive;
    const QDir dir(Folder);
    struct stat present {}, found {};
    if (::lstat(QFile::encodeName(dir.filePath(Present)).constData(), &present) != 0)
        return Qt::CaseInsensitive;
    if (::lstat(QFile::encodeName(dir.filePath(other)).constData(), &found) != 0)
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
