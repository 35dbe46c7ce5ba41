#include "workspace/RunFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <sys/stat.h>

namespace {

QString Native(const QString &Path) { return QDir::toNativeSeparators(Path); }

// What the file system tells of a file without reading it: another program's write changes its
// size or time, a file put in its place is another file, and a removed one has none.
TRunFolder::TFileMark MarkOf(const QString &Path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(Path).constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

}  // namespace

TRunFolder::TRunFolder(const QString &Folder)
    : folder_(QFileInfo(Folder).canonicalFilePath()), lock_(QDir(Folder).absoluteFilePath(QLatin1String(kRunLockName)))
{
    const QString shown = Native(QFileInfo(Folder).absoluteFilePath());
    const QString problem = FolderWriteProblem(Folder);
    if (!problem.isEmpty()) {
        refusal_ = QStringLiteral("Tarvix cannot write in the folder \"%1\": %2.").arg(shown, problem);
        return;
    }
    // A run lasts as long as it lasts: only an owner known to be gone makes the lock stale.
    lock_.setStaleLockTime(0);
    if (lock_.tryLock(0)) {
        // Marked as written rather than hashed: the check at the end then reads no file again.
        outer_ = SetFileWrittenHook([this](const QString &Path, const QByteArray &Bytes) {
            if (outer_)
                outer_(Path, Bytes);
            const QString dir = QFileInfo(Path).absolutePath();
            auto at = here_.find(dir);
            if (at == here_.end())
                at = here_.insert(dir, QFileInfo(dir).canonicalFilePath() == folder_);
            if (at.value())
                written_.insert(Path, MarkOf(Path));
        });
        hooked_ = true;
        return;
    }
    const QString lockFile = Native(lock_.fileName());
    if (lock_.error() != QLockFile::LockFailedError) {
        refusal_ = QStringLiteral("Tarvix cannot write in the folder \"%1\": the file \"%2\", which marks the folder as "
                                  "in use while a run writes there, could not be made (the disk may be full).")
                       .arg(shown, lockFile);
        return;
    }
    inUse_ = true;
    // Read here rather than through the lock, which tells nothing of a lock of another computer.
    QFile owner(lock_.fileName());
    const QList<QByteArray> lines = owner.open(QIODevice::ReadOnly) ? owner.read(4096).split('\n') : QList<QByteArray>();
    const qint64 pid = lines.value(0).toLongLong();
    const QString host = QString::fromUtf8(lines.value(2));
    const bool known = pid > 0;
    const QString local = QSysInfo::machineHostName();
    const QString who = !known ? QString()
                        : host.isEmpty() || host == local
                            ? QStringLiteral(" (process %1 on this computer)").arg(pid)
                            : QStringLiteral(" (process %1 on the computer \"%2\")").arg(pid).arg(host);
    refusal_ = QStringLiteral("Another Tarvix run%1 is writing its files in the folder \"%2\".").arg(who, shown);
    // Here a lock whose owner has ended is taken over at once; of another computer nothing can
    // be known, so the user decides.
    if (!known || (!host.isEmpty() && host != local))
        refusal_ += QStringLiteral(" If no Tarvix runs there any longer, delete the file \"%1\".").arg(lockFile);
}

TRunFolder::~TRunFolder()
{
    if (hooked_)
        SetFileWrittenHook(std::move(outer_));
}

QStringList TRunFolder::ChangedFiles()
{
    QStringList changed;
    for (auto it = written_.cbegin(); it != written_.cend(); ++it) {
        if (told_.contains(it.key()))
            continue;
        if (it.value().Exists && MarkOf(it.key()) == it.value())
            continue;
        changed << it.key();
    }
    told_ << changed;
    changed.sort();
    QStringList names;
    for (const QString &path : changed)
        names << QFileInfo(path).fileName();
    return names;
}

QString RunFilesChangedMessage(const QString &Folder, const QStringList &Changed)
{
    constexpr qsizetype kNamed = 10;
    QString names = Changed.mid(0, kNamed).join(QStringLiteral(", "));
    if (Changed.size() > kNamed)
        names += QStringLiteral(" and %1 more").arg(Changed.size() - kNamed);
    return QStringLiteral("Files this run wrote in the folder \"%1\" no longer hold what it wrote: %2. Another program "
                          "changed or removed them while the run went on, so they are not this run's results; "
                          "the results Tarvix shows are.")
        .arg(Native(QFileInfo(Folder).absoluteFilePath()), names);
}
