#include "framework/rtl/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSysInfo>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

EFileWriteError::EFileWriteError(const QString &AFileName, const QString &AReason)
    : EFCreateError(QStringLiteral("Cannot write file \"%1\": %2.").arg(QDir::toNativeSeparators(AFileName), AReason)),
      fileName_(AFileName), reason_(AReason)
{
}

QByteArray ProcessStart(qint64 Pid)
{
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(Pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buf[1024];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0)
        return {};
    // The name in parentheses may hold blanks: fields are counted after its closing one.
    const QByteArray line(buf, n);
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Field 22 of the line, the 20th after the name.
    return fields.size() > 19 ? QByteArray::number(fields[19].toULongLong(), 36) : QByteArray();
}

namespace {

QString Native(const QString &Path) { return QDir::toNativeSeparators(Path); }

// A file-size limit must fail the write, not end the program with the user's work in it.
void IgnoreFileSizeSignal()
{
    static const bool once = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)once;
}

// Read once: asking for the mask means setting it, and every new file pays two calls for it.
mode_t UserMask()
{
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

bool WriteAll(int Fd, const char *Data, qint64 Size)
{
    while (Size > 0) {
        const ssize_t n = ::write(Fd, Data, static_cast<size_t>(std::min<qint64>(Size, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        Data += n;
        Size -= n;
    }
    return true;
}

TFileWrittenHook &WrittenHook()
{
    static TFileWrittenHook hook;
    return hook;
}

// ---- Temporaries ----
// ".tarvix-<computer>-<process id>-<its start>-<number>.tmp": at most 55 bytes, so that it fits
// beside any name the system takes, and telling a later writer whether its own is still alive.

constexpr char kTempPrefix[] = ".tarvix-";
constexpr char kTempSuffix[] = ".tmp";

// A name's tag that stays the same from one run of the program to the next (qHash's does not).
QByteArray HostTag(const QByteArray &Host)
{
    quint32 h = 2166136261u;
    for (const char c : Host)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return QByteArray::number(h, 16).rightJustified(8, '0');
}

struct TSelf
{
    QByteArray Host;
    QByteArray Pid;
    QByteArray Start;
};

const TSelf &Self()
{
    // A child made by fork gets its own process id: the name then follows it.
    static qint64 seenPid = 0;
    static TSelf self;
    static std::mutex mutex;
    const qint64 pid = ::getpid();
    std::lock_guard lock(mutex);
    if (seenPid != pid) {
        seenPid = pid;
        self = {HostTag(QSysInfo::machineHostName().toUtf8()), QByteArray::number(pid), ProcessStart(pid)};
        if (self.Start.isEmpty())
            self.Start = "0";
    }
    return self;
}

// The temporaries this process is writing now, by name: a scan of their folder leaves them be.
struct TLiveTemps
{
    std::mutex Mutex;
    QSet<QByteArray> Names;
    quint64 Next = 0;
};

TLiveTemps &LiveTemps()
{
    static TLiveTemps live;
    return live;
}

// A new temporary's name, held as live until ~TTempName.
class TTempName
{
public:
    TTempName()
    {
        const TSelf &self = Self();
        TLiveTemps &live = LiveTemps();
        std::lock_guard lock(live.Mutex);
        name_ = kTempPrefix + self.Host + '-' + self.Pid + '-' + self.Start + '-' + QByteArray::number(live.Next++, 36) +
                kTempSuffix;
        live.Names.insert(name_);
    }
    ~TTempName()
    {
        TLiveTemps &live = LiveTemps();
        std::lock_guard lock(live.Mutex);
        live.Names.remove(name_);
    }
    TTempName(const TTempName &) = delete;
    TTempName &operator=(const TTempName &) = delete;
    const QByteArray &Name() const { return name_; }

private:
    QByteArray name_;
};

struct TTempParts
{
    QByteArray Host, Pid, Start;
};

bool ParseTempName(const QByteArray &Name, TTempParts &Parts)
{
    if (!Name.startsWith(kTempPrefix) || !Name.endsWith(kTempSuffix) || Name.size() > 64)
        return false;
    const QList<QByteArray> f =
        Name.mid(qsizetype(sizeof kTempPrefix - 1), Name.size() - qsizetype(sizeof kTempPrefix + sizeof kTempSuffix - 2))
            .split('-');
    const auto digits = [](const QByteArray &Part, const char *Allowed) {
        return !Part.isEmpty() && std::all_of(Part.begin(), Part.end(), [&](char c) { return std::strchr(Allowed, c) && c; });
    };
    if (f.size() != 4 || f[0].size() != 8 || !digits(f[0], "0123456789abcdef") || !digits(f[1], "0123456789") ||
        !digits(f[2], "0123456789abcdefghijklmnopqrstuvwxyz") || !digits(f[3], "0123456789abcdefghijklmnopqrstuvwxyz"))
        return false;
    Parts = {f[0], f[1], f[2]};
    return true;
}

// Whether the writer of a temporary named Name may still be writing it.
bool TempWriterAlive(const QByteArray &Name, const TTempParts &Parts)
{
    const TSelf &self = Self();
    if (Parts.Host != self.Host)
        return true;
    if (Parts.Pid == self.Pid && Parts.Start == self.Start) {
        TLiveTemps &live = LiveTemps();
        std::lock_guard lock(live.Mutex);
        return live.Names.contains(Name);
    }
    const qint64 pid = Parts.Pid.toLongLong();
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
        return false;
    const QByteArray start = ProcessStart(pid);
    // A process that lives under that id but started at another time is not the writer.
    return start.isEmpty() || start == Parts.Start;
}

// A temporary of the writer before this one: "." + the file's name + "." + six letters or digits.
bool IsOldTempOf(const QByteArray &Name, const QByteArray &Target)
{
    if (Name.size() != Target.size() + 8 || !Name.startsWith('.') || Name.mid(1, Target.size()) != Target ||
        Name.at(Target.size() + 1) != '.')
        return false;
    return std::all_of(Name.end() - 6, Name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Old temporaries carry no writer: one untouched for an hour is taken as left by a killed one.
constexpr time_t kOldTempAge = 60 * 60;

// The stale temporaries of Folder (and the old writer's of the file Target, when given) go.
int RemoveStaleTemps(const QByteArray &Folder, const QByteArray &Target)
{
    DIR *dir = ::opendir(Folder.isEmpty() ? "." : Folder.constData());
    if (!dir)
        return 0;
    int removed = 0;
    const time_t now = ::time(nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        TTempParts parts;
        bool stale = false;
        if (ParseTempName(name, parts)) {
            stale = !TempWriterAlive(name, parts);
        } else if (!Target.isEmpty() && IsOldTempOf(name, Target)) {
            struct stat st {};
            stale = ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
                    now - st.st_mtim.tv_sec > kOldTempAge;
        }
        if (stale && ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

// Puts Temp in place of Target. A share that lets no open file be replaced refuses while another
// program (or its own client, closing a handle late) still has the file open: a moment later it
// mostly lets it go.
bool RenameOver(const QByteArray &Temp, const QByteArray &Target)
{
    for (int wait = 10;; wait *= 2) {
        if (::rename(Temp.constData(), Target.constData()) == 0)
            return true;
        if (errno != EBUSY || wait > 640)
            return false;
        ::usleep(static_cast<useconds_t>(wait) * 1000);
    }
}

// Makes a new temporary in Folder with Mode; -1 and errno when it cannot.
int CreateTemp(const QByteArray &Folder, mode_t Mode, std::optional<TTempName> &Name, QByteArray &Path)
{
    for (int tries = 0; tries < 100; ++tries) {
        Name.emplace();
        Path = Folder + '/' + Name->Name();
        const int fd = ::open(Path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// ---- Writes left to the system until a run's end ----

struct TDeferred
{
    std::mutex Mutex;
    int Runs = 0;
    // The folder of the outermost run: a name without a folder is one of its files.
    QString Folder;
    // The folders written in meanwhile, each with the last file written there.
    QHash<QByteArray, QByteArray> Folders;
};

TDeferred &Deferred()
{
    static TDeferred deferred;
    return deferred;
}

struct TRunState
{
    bool Deferring = false;
    QString Folder;
};

TRunState CurrentRun()
{
    TDeferred &d = Deferred();
    std::lock_guard lock(d.Mutex);
    return {d.Runs > 0, d.Folder};
}

void NoteWrittenFile(const QByteArray &Folder, const QByteArray &File)
{
    TDeferred &d = Deferred();
    std::lock_guard lock(d.Mutex);
    d.Folders.insert(Folder, File);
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
                fd = ::open(it.value().constData(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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

}  // namespace

TFileWriteRun::TFileWriteRun(const QString &Folder)
    : folder_(QFileInfo(Folder.isEmpty() ? QStringLiteral(".") : Folder).absoluteFilePath())
{
    IgnoreFileSizeSignal();
    RemoveStaleTemps(QFile::encodeName(folder_), {});
    TDeferred &d = Deferred();
    std::lock_guard lock(d.Mutex);
    if (d.Runs++ == 0)
        d.Folder = folder_;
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
        if (--d.Runs == 0)
            d.Folder.clear();
    }
    failedFolder_.clear();
    return FlushFolders(failedFolder_);
}

bool IsWriteTemporaryName(const QString &Name)
{
    TTempParts parts;
    return ParseTempName(QFile::encodeName(Name), parts);
}

int RemoveStaleWriteTemporaries(const QString &Folder)
{
    return RemoveStaleTemps(QFile::encodeName(QFileInfo(Folder.isEmpty() ? QStringLiteral(".") : Folder).absoluteFilePath()), {});
}

TFileWrittenHook SetFileWrittenHook(TFileWrittenHook Hook) { return std::exchange(WrittenHook(), std::move(Hook)); }

QString WriteFailureReason(int Errno, const QString &Path)
{
    const QFileInfo info(Path);
    const QString folder = Native(info.absolutePath());
    switch (Errno) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("there is not enough room on the disk");
    case EFBIG:
        return QStringLiteral("the file is larger than the system lets this program write");
    case EACCES:
    case EPERM:
        return QStringLiteral("there is no permission to write in the folder \"%1\"").arg(folder);
    case EROFS:
        return QStringLiteral("the disk is read-only");
    case ENOENT:
        return QStringLiteral("the folder \"%1\" does not exist").arg(folder);
    case ENOTDIR:
        return QStringLiteral("a part of the path \"%1\" is not a folder").arg(folder);
    case EISDIR:
        return QStringLiteral("it is a folder");
    case ENAMETOOLONG:
        return QStringLiteral("the name is too long");
    case EIO:
        return QStringLiteral("the disk reported an error");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("another program has the file open, and its drive lets no open file be replaced");
    default:
        return QString::fromLocal8Bit(std::strerror(Errno));
    }
}

QString WriteFileWhole(const QString &FileName, const QByteArray &Bytes)
{
    IgnoreFileSizeSignal();
    if (FileName.isEmpty())
        return WriteFailureReason(ENOENT, FileName);
    // Every call here counts on a network drive: one look at the target tells whether it is there,
    // a link, a folder and what it may be, and a run's files take no more than that, the
    // temporary's creation, one write, its close and the rename.
    const TRunState run = CurrentRun();
    // A run names its files in its folder: no call is spent asking the system where that is.
    QString target = run.Deferring && QDir::isRelativePath(FileName)
                         ? QDir::cleanPath(run.Folder + QLatin1Char('/') + FileName)
                         : QFileInfo(FileName).absoluteFilePath();
    QByteArray targetName = QFile::encodeName(target);
    struct stat st {};
    bool exists = ::lstat(targetName.constData(), &st) == 0;
    if (!exists && errno != ENOENT)
        return WriteFailureReason(errno, target);
    if (exists && S_ISLNK(st.st_mode)) {
        // A link keeps pointing where it did: the file it names is the one replaced.
        const QString linked = QFileInfo(target).canonicalFilePath();
        if (!linked.isEmpty()) {
            target = linked;
            targetName = QFile::encodeName(target);
            exists = ::stat(targetName.constData(), &st) == 0;
        }
    }
    if (exists && S_ISDIR(st.st_mode))
        return WriteFailureReason(EISDIR, target);
    if (exists && !S_ISLNK(st.st_mode)) {
        const uid_t me = ::geteuid();
        const bool writable = me == 0 || (st.st_uid == me ? (st.st_mode & S_IWUSR) != 0
                                                           : ::access(targetName.constData(), W_OK) == 0);
        if (!writable)
            return QStringLiteral("the file \"%1\" is read-only").arg(Native(target));
    }
    // The mode a new file gets: the old file's, or what the user's mask leaves of rw-rw-rw-.
    const mode_t mode = exists && !S_ISLNK(st.st_mode) ? (st.st_mode & 07777) : (0666 & ~UserMask());
    const qsizetype slash = targetName.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? targetName.left(slash) : QByteArray("/");
    const bool deferred = run.Deferring;
    // A run cleaned its folder as it began; a single save cleans the folder it saves in.
    if (!deferred)
        RemoveStaleTemps(folder, targetName.mid(slash + 1));
    std::optional<TTempName> name;
    QByteArray temp;
    const int fd = CreateTemp(folder, mode, name, temp);
    if (fd < 0)
        return WriteFailureReason(errno, target);
    bool ok = WriteAll(fd, Bytes.constData(), Bytes.size()) &&
              ((mode & ~UserMask()) == mode || ::fchmod(fd, mode) == 0) && (deferred || ::fsync(fd) == 0);
    int err = errno;
    // Some network file systems tell of a write that failed (a full disk) only at the close.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && !RenameOver(temp, targetName)) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return WriteFailureReason(err, target);
    }
    if (deferred)
        NoteWrittenFile(folder, targetName);
    if (WrittenHook())
        WrittenHook()(target, Bytes);
    return QString();
}

void WriteFileWholeOrThrow(const QString &FileName, const QByteArray &Bytes)
{
    const QString reason = WriteFileWhole(FileName, Bytes);
    if (!reason.isEmpty())
        throw EFileWriteError(FileName, reason);
}

QString FolderWriteProblem(const QString &Folder)
{
    IgnoreFileSizeSignal();
    const QByteArray dir = QFile::encodeName(QFileInfo(Folder.isEmpty() ? QStringLiteral(".") : Folder).absoluteFilePath());
    std::optional<TTempName> name;
    QByteArray probe;
    const int fd = CreateTemp(dir, 0600, name, probe);
    if (fd < 0)
        return WriteFailureReason(errno, QFile::decodeName(probe));
    ::close(fd);
    ::unlink(probe.constData());
    return QString();
}

QString WriteFailureMessage(const QString &Fixed, const QString &FileName, const QString &Reason)
{
    return Fixed + QLatin1Char('\n') + QStringLiteral("\"%1\" was not written: %2.")
                                           .arg(Native(QFileInfo(FileName).absoluteFilePath()), Reason);
}

QString WriteFailureMessage(const QString &Fixed, const EFileWriteError &Error)
{
    return WriteFailureMessage(Fixed, Error.FileName(), Error.Reason());
}
