#include "framework/rtl/FileWriteParts.h"
#include "framework/rtl/DriveWait.h"
#include "framework/rtl/OnExit.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>

#include <cerrno>
#include <mutex>
#include <utility>

namespace FileWriteParts {

// ---- Writes left to the system until a run's end ----

TFileWrittenHook &WrittenHook()
{
    static TFileWrittenHook hook;
    return hook;
}

struct TDeferred
{
    std::mutex Mutex;
    int Runs = 0;
    TRunState Run;
    // The folders written in meanwhile, each with the last file written there.
    QHash<QByteArray, QByteArray> Folders;
};

TDeferred &Deferred()
{
    static TDeferred deferred;
    return deferred;
}

TRunState CurrentRun()
{
    TDeferred &d = Deferred();
    std::lock_guard lock(d.Mutex);
    TRunState run = d.Run;
    run.Deferring = d.Runs > 0;
    return run;
}

void NoteWrittenFile(const QByteArray &Folder, const QByteArray &File)
{
    TDeferred &d = Deferred();
    std::lock_guard lock(d.Mutex);
    d.Folders.insert(Folder, File);
}

// Target holds Bytes now: a run flushes its folder at its end, and the hook hears of it.
// The files a write made away from the caller's thread put in place: the hook hears of them on
// the caller's thread once the write is done, as the run it tells belongs to that thread.
thread_local QList<std::pair<QString, QByteArray>> *g_heardLater = nullptr;

void TellWritten(const QString &Target, const QByteArray &Bytes, bool Deferred)
{
    if (Deferred)
        NoteWrittenFile(QFile::encodeName(QFileInfo(Target).absolutePath()), QFile::encodeName(Target));
    if (g_heardLater)
        g_heardLater->append({Target, Bytes});
    else if (WrittenHook())
        WrittenHook()(Target, Bytes);
}

// Why the flush of Folder failed with Errno, in the user's words.
QString FlushFailureReason(int Errno, const QString &Folder)
{
    if (Errno == EACCES || Errno == EPERM)
        return QStringLiteral("Tarvix may open neither the folder \"%1\" nor the files it wrote there").arg(Native(Folder));
    return WriteFailureReason(Errno, Folder + QStringLiteral("/file"));
}

// One flush of each file system written in: its data and the names put in place. The file
// system is reached through a file the run wrote there, opened for writing: a hand-in folder
// lets its users write but not list it, and opening a folder is reading it.
QString FlushFolders(QString &Failed)
{
    QHash<QByteArray, QByteArray> folders;
    {
        TDeferred &d = Deferred();
        std::lock_guard lock(d.Mutex);
        folders.swap(d.Folders);
    }
    QString reason;
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        const QByteArray &folder = it.key();
        int fd = -1;
        for (const int flags : {O_WRONLY, O_RDONLY})
            if (fd < 0 && !it.value().isEmpty())
                fd = ::open(it.value().constData(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
        // The file gone meanwhile: the folder itself, where it may be read.
        if (fd < 0)
            fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int err = fd < 0 ? errno : 0;
        if (fd >= 0) {
            if (::syncfs(fd) != 0)
                err = errno;
            ::close(fd);
        }
        // Where the file system has no flush of its own, the folder's names still go out; a
        // folder that may not be read has them go out with the file system's.
        if (err == 0) {
            const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir < 0 && errno != EACCES && errno != EPERM)
                err = errno;
            if (dir >= 0) {
                if (::fsync(dir) != 0 && errno != EINVAL && errno != EROFS)
                    err = errno;
                ::close(dir);
            }
        }
        if (err != 0 && reason.isEmpty()) {
            Failed = QFile::decodeName(folder);
            reason = FlushFailureReason(err, Failed);
        }
    }
    return reason;
}

}  // namespace FileWriteParts

using namespace FileWriteParts;

TFileWriteRun::TFileWriteRun(const QString &Folder)
    : folder_(QFileInfo(Folder.isEmpty() ? QStringLiteral(".") : Folder).absoluteFilePath())
{
    IgnoreFileSizeSignal();
    const QByteArray name = QFile::encodeName(folder_);
    int fd = -1;
    struct stat st {};
    QSet<QByteArray> seen;
    bool listed = false;
    WhileTheDriveWorks([&] {
        fd = ::open(name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0 && ::fstat(fd, &st) != 0) {
            ::close(fd);
            fd = -1;
        }
        listed = fd >= 0 && RemoveStaleTemps(fd, &seen);
    });
    TDeferred &d = Deferred();
    std::lock_guard lock(d.Mutex);
    if (d.Runs++ == 0) {
        d.Run = {true, folder_, name, fd, st, std::move(seen), listed};
    } else if (fd >= 0) {
        ::close(fd);
    }
}

TFileWriteRun::~TFileWriteRun()
{
    if (open_)
        Finish();
}

QString TFileWriteRun::Finish()
{
    if (open_) {
        open_ = false;
        TDeferred &d = Deferred();
        std::lock_guard lock(d.Mutex);
        if (--d.Runs == 0) {
            if (d.Run.FolderFd >= 0)
                ::close(d.Run.FolderFd);
            d.Run = {};
        }
    }
    failedFolder_.clear();
    QString reason;
    WhileTheDriveWorks([&] {
        // A run reports only after its failed writes' temporaries are tried once more.
        RetryLeftTemps();
        reason = FlushFolders(failedFolder_);
    });
    return reason;
}

QString WriteFileWhole(const QString &FileName, const QByteArray &Bytes, TWriteTarget Target)
{
    QString reason;
    QList<std::pair<QString, QByteArray>> written;
    TSaveCheck *const check = CurrentSaveCheck();
    WhileTheDriveWorks([&] {
        g_heardLater = &written;
        TSaveCheck *const before = CurrentSaveCheck();
        SetCurrentSaveCheck(check);
        const TOnExit back([before] {
            g_heardLater = nullptr;
            SetCurrentSaveCheck(before);
        });
        reason = WriteFileWholeHere(FileName, Bytes, Target);
    });
    if (WrittenHook())
        for (const auto &[path, bytes] : written)
            WrittenHook()(path, bytes);
    return reason;
}

TFileWrittenHook SetFileWrittenHook(TFileWrittenHook Hook) { return std::exchange(WrittenHook(), std::move(Hook)); }

