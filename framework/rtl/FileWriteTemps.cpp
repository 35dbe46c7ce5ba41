#include "framework/rtl/FileWriteParts.h"
#include "framework/rtl/DriveWait.h"
#include "framework/rtl/WriteJournal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <mutex>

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

namespace FileWriteParts {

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
TTempName::TTempName()
{
    const TSelf &self = Self();
    TLiveTemps &live = LiveTemps();
    std::lock_guard lock(live.Mutex);
    name_ = kTempPrefix + self.Host + '-' + self.Pid + '-' + self.Start + '-' + QByteArray::number(live.Next++, 36) +
            kTempSuffix;
    live.Names.insert(name_);
}

TTempName::~TTempName()
{
    TLiveTemps &live = LiveTemps();
    std::lock_guard lock(live.Mutex);
    live.Names.remove(name_);
}

void TTempName::SkipAhead()
{
    TLiveTemps &live = LiveTemps();
    std::lock_guard lock(live.Mutex);
    live.Next += 1 + QRandomGenerator::system()->generate();
}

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

bool ListAndRemoveStaleTemps(int Dir, QSet<QByteArray> *Seen);

// This process as a writer that notes where it makes temporaries: "<host>-<pid>-<start>".
QByteArray WriterTag()
{
    const TSelf &self = Self();
    return self.Host + '-' + self.Pid + '-' + self.Start;
}

// Whether the writer named by a note has ended, so that its temporaries are left ones.
bool WriterEnded(const QByteArray &Writer)
{
    const QList<QByteArray> f = Writer.split('-');
    if (f.size() != 3)
        return false;
    const TTempParts parts{f[0], f[1], f[2]};
    const TSelf &self = Self();
    if (parts.Pid == self.Pid && parts.Start == self.Start && parts.Host == self.Host)
        return false;
    return !TempWriterAlive({}, parts);
}

// The path the folder open as Dir was opened by, as the system keeps it (no call to its drive).
QByteArray FolderPathOf(int Dir)
{
    char link[48];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", Dir);
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(link, buf, sizeof buf);
    return n > 0 && n < ssize_t(sizeof buf) && buf[0] == '/' ? QByteArray(buf, n) : QByteArray();
}

// Removes Folder's temporaries whose writers are gone. Only files this program names as its
// temporaries, and only the user's own: a name alone proves nothing in a folder others write in.
// Seen, when given, gets every name there, its letters in one case; false when the folder could
// not be listed. Without Seen (a single save) the folder is listed only where an ended writer's
// note says it made temporaries there: a big folder on a share costs a save no listing.
bool RemoveStaleTemps(int Dir, QSet<QByteArray> *Seen)
{
    const QByteArray path = FolderPathOf(Dir);
    if (!Seen && !path.isEmpty() && !FolderMayHoldLeftTemporaries(path, WriterEnded))
        return true;
    const bool listed = ListAndRemoveStaleTemps(Dir, Seen);
    if (listed && !path.isEmpty())
        FolderLookedThrough(path, WriterEnded);
    return listed;
}

bool ListAndRemoveStaleTemps(int Dir, QSet<QByteArray> *Seen)
{
    const int listed = ::openat(Dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return false;
    }
    const uid_t me = ::geteuid();
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (Seen)
            Seen->insert(name.toLower());
        TTempParts parts;
        if (!ParseTempName(name, parts) || TempWriterAlive(name, parts))
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == me)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
    return true;
}

// Puts Temp in place of Name, both in the folder Dir. A share that lets no open file be replaced
// refuses while another program (or its own client, closing a handle late) still has the file
// Tries for a temporary's name before the folder is taken as full of others' files.
constexpr int kTempTries = 100;

// Makes a new temporary in the folder Dir with Mode; -1 and errno when it cannot (EEXIST: every
// name tried was taken). A name taken is one someone else may have taken on purpose, knowing
// the next: the next try jumps far past it.
int CreateTemp(int Dir, mode_t Mode, std::optional<TTempName> &Name)
{
    // Noted before it is made: a writer killed at any moment after leaves the note behind.
    if (const QByteArray folder = FolderPathOf(Dir); !folder.isEmpty())
        NoteTemporariesIn(WriterTag(), folder);
    for (int tries = 0; tries < kTempTries; ++tries) {
        Name.emplace();
        const int fd = ::openat(Dir, Name->Name().constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
        TTempName::SkipAhead();
    }
    errno = EEXIST;
    return -1;
}

QString NamesTakenReason(const QString &Folder)
{
    return QStringLiteral("the %1 names Tarvix tried for a new file in the folder \"%2\" were all taken by other files")
        .arg(kTempTries)
        .arg(Native(Folder));
}

// ---- Temporaries a failed write could not remove ----
// The drive that failed a write (a share whose request timed out) may fail the removal of its
// temporary as well, for a moment or while it stays out of reach. Such a temporary is tried again
// within the write, then at every later write, at a run's end, every second while the program
// lives, and once more as it ends.

struct TLeftTemp
{
    QByteArray Path, Folder;
};

struct TLeftTemps
{
    std::mutex Mutex;
    QList<TLeftTemp> Left;
    bool Scheduled = false;
    ~TLeftTemps()
    {
        bool kept = false;
        for (const TLeftTemp &t : Left)
            kept |= ::unlink(t.Path.constData()) != 0 && errno != ENOENT;
        // A temporary the drive still keeps is left to a later writer, whom the note sends there.
        if (!kept)
            EndOwnTemporaryNotes();
    }
};

TLeftTemps &LeftTemps()
{
    static TLeftTemps left;
    return left;
}

// Whether a removal that failed with Errno found the file gone: a "no such file" counts only from
// a folder that is there, as a mount whose client died answers so for every name while the file
// may still be on the server.
bool RemovedAlready(int Errno, int Dir)
{
    struct stat st {};
    return Errno == ENOENT && ::fstat(Dir, &st) == 0 && S_ISDIR(st.st_mode);
}

// Removes the temporary Temp of the folder Dir, trying again a few times within a moment; false
// with errno when the drive keeps it.
bool RemoveTemp(int Dir, const QByteArray &Temp)
{
    QElapsedTimer waited;
    waited.start();
    for (int wait = 10;; wait *= 2) {
        if (::unlinkat(Dir, Temp.constData(), 0) == 0)
            return true;
        const int err = errno;
        if (RemovedAlready(err, Dir))
            return true;
        // Each try may itself wait for the drive: a drive that takes long to answer is not
        // waited for many times.
        if (wait > 640 || waited.elapsed() > 2000) {
            errno = err;
            return false;
        }
        ::usleep(static_cast<useconds_t>(wait) * 1000);
    }
}

bool RetryLeftTemps();

// Tries the temporaries left again in a second, on the program's event loop, while any stays.
void ScheduleLeftTemps()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    {
        TLeftTemps &left = LeftTemps();
        std::lock_guard lock(left.Mutex);
        if (left.Scheduled || left.Left.isEmpty())
            return;
        left.Scheduled = true;
    }
    QMetaObject::invokeMethod(
        app,
        [] {
            QTimer::singleShot(1000, QCoreApplication::instance(), [] {
                {
                    TLeftTemps &left = LeftTemps();
                    std::lock_guard lock(left.Mutex);
                    left.Scheduled = false;
                }
                if (!RetryLeftTemps())
                    ScheduleLeftTemps();
            });
        },
        Qt::QueuedConnection);
}

// Removes what it can of the temporaries left; true when none stays.
bool RetryLeftTemps()
{
    TLeftTemps &left = LeftTemps();
    QList<TLeftTemp> tries;
    {
        std::lock_guard lock(left.Mutex);
        if (left.Left.isEmpty())
            return true;
        tries.swap(left.Left);
    }
    QList<TLeftTemp> kept;
    for (const TLeftTemp &t : tries) {
        if (::unlink(t.Path.constData()) == 0)
            continue;
        const int err = errno;
        const int dir = ::open(t.Folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0 || !RemovedAlready(err, dir))
            kept << t;
        if (dir >= 0)
            ::close(dir);
    }
    std::lock_guard lock(left.Mutex);
    left.Left += kept;
    return left.Left.isEmpty();
}

// Removes the temporary Temp of the folder Folder (opened as Dir); empty when it went, otherwise
// what a failure's reason adds, naming it: it is tried again until the drive lets it go.
QString DropTemp(int Dir, const QByteArray &Folder, const QByteArray &Temp)
{
    if (RemoveTemp(Dir, Temp))
        return {};
    const int err = errno;
    const QByteArray path = Folder + '/' + Temp;
    {
        TLeftTemps &left = LeftTemps();
        std::lock_guard lock(left.Mutex);
        left.Left << TLeftTemp{path, Folder.isEmpty() ? QByteArray("/") : Folder};
    }
    ScheduleLeftTemps();
    const QString name = QFile::decodeName(path);
    return QStringLiteral("the temporary file \"%1\" could not be removed (%2), and Tarvix removes it as soon as the "
                          "drive lets it")
        .arg(Native(name), WriteFailureReason(err, name));
}

}  // namespace FileWriteParts

using namespace FileWriteParts;

bool IsWriteTemporaryName(const QString &Name)
{
    TTempParts parts;
    return ParseTempName(QFile::encodeName(Name), parts);
}

void RemoveStaleWriteTemporaries(const QString &Folder)
{
    const TFolder dir(QFile::encodeName(QFileInfo(Folder.isEmpty() ? QStringLiteral(".") : Folder).absoluteFilePath()), -1,
                      nullptr);
    if (dir.Fd() >= 0 && ListAndRemoveStaleTemps(dir.Fd(), nullptr))
        if (const QByteArray path = FolderPathOf(dir.Fd()); !path.isEmpty())
            FolderLookedThrough(path, WriterEnded);
}

namespace {

QString FolderWriteProblemHere(const QString &Folder)
{
    IgnoreFileSizeSignal();
    const QString path = QFileInfo(Folder.isEmpty() ? QStringLiteral(".") : Folder).absoluteFilePath();
    const TFolder dir(QFile::encodeName(path), -1, nullptr);
    std::optional<TTempName> name;
    const int fd = dir.Fd() < 0 ? -1 : CreateTemp(dir.Fd(), 0600, name);
    if (fd < 0) {
        const int err = errno;
        return err == EEXIST ? NamesTakenReason(path) : WriteFailureReason(err, path + QStringLiteral("/file"));
    }
    ::close(fd);
    // A file made can be written there: one the drive keeps a moment goes later.
    DropTemp(dir.Fd(), QFile::encodeName(path), name->Name());
    return QString();
}

}  // namespace

QString FolderWriteProblem(const QString &Folder)
{
    QString why;
    WhileTheDriveWorks([&] { why = FolderWriteProblemHere(Folder); });
    return why;
}

