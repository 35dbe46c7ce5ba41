#include "framework/rtl/FileWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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
    // The next names are far from those tried.
    static void SkipAhead()
    {
        TLiveTemps &live = LiveTemps();
        std::lock_guard lock(live.Mutex);
        live.Next += 1 + QRandomGenerator::system()->generate();
    }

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

// Removes Folder's temporaries whose writers are gone. Only files this program names as its
// temporaries, and only the user's own: a name alone proves nothing in a folder others write in.
// Seen, when given, gets every name there, its letters in one case; false when the folder could
// not be listed.
bool RemoveStaleTemps(int Dir, QSet<QByteArray> *Seen = nullptr)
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
// open: a moment later it mostly lets it go.
bool RenameOver(int Dir, const QByteArray &Temp, const QByteArray &Name)
{
    for (int wait = 10;; wait *= 2) {
        if (::renameat(Dir, Temp.constData(), Dir, Name.constData()) == 0)
            return true;
        if (errno != EBUSY || wait > 640)
            return false;
        ::usleep(static_cast<useconds_t>(wait) * 1000);
    }
}

// Tries for a temporary's name before the folder is taken as full of others' files.
constexpr int kTempTries = 100;

// Makes a new temporary in the folder Dir with Mode; -1 and errno when it cannot (EEXIST: every
// name tried was taken). A name taken is one someone else may have taken on purpose, knowing
// the next: the next try jumps far past it.
int CreateTemp(int Dir, mode_t Mode, std::optional<TTempName> &Name)
{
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

// A folder opened for the calls made in it: one renamed, or replaced by a link, meanwhile does
// not send the write elsewhere. A run's folder is opened, and looked at, once for all its files.
class TFolder
{
public:
    TFolder(const QByteArray &Path, int Open, const struct stat *Known)
        : fd_(Open >= 0 ? Open : ::open(Path.isEmpty() ? "/" : Path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
          owned_(Open < 0)
    {
        if (Open >= 0 && Known) {
            stat_ = *Known;
            looked_ = known_ = true;
        }
    }
    ~TFolder()
    {
        if (owned_ && fd_ >= 0)
            ::close(fd_);
    }
    TFolder(const TFolder &) = delete;
    TFolder &operator=(const TFolder &) = delete;
    int Fd() const { return fd_; }
    // Its owner and mode, looked at when first asked; null when it could not be.
    const struct stat *Stat()
    {
        if (!looked_) {
            looked_ = true;
            known_ = ::fstat(fd_, &stat_) == 0;
        }
        return known_ ? &stat_ : nullptr;
    }

private:
    int fd_;
    bool owned_;
    struct stat stat_ {};
    bool looked_ = false, known_ = false;
};

QString UserName(uid_t Uid)
{
    const passwd *pw = ::getpwuid(Uid);
    return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString::number(Uid);
}

// Whether a link met in the folder Dir may be followed for a user's save: one the user made (or
// the system's, in a folder of the system's that no one else may change). The link's text is
// read only while it is still the link judged: one put in its place meanwhile is not followed.
bool ReadTrustedLink(int Dir, const QByteArray &Name, const struct stat &Link, QByteArray &Text)
{
    const uid_t me = ::geteuid();
    if (Link.st_uid != me) {
        struct stat folder {};
        if (Link.st_uid != 0 || ::fstat(Dir, &folder) != 0 || folder.st_uid != 0 || (folder.st_mode & 022) != 0)
            return false;
    }
    char buf[PATH_MAX];
    const ssize_t n = ::readlinkat(Dir, Name.constData(), buf, sizeof buf);
    struct stat again {};
    if (n <= 0 || n >= ssize_t(sizeof buf) || ::fstatat(Dir, Name.constData(), &again, AT_SYMLINK_NOFOLLOW) != 0 ||
        again.st_ino != Link.st_ino || again.st_dev != Link.st_dev || again.st_uid != Link.st_uid)
        return false;
    Text = QByteArray(buf, n);
    return true;
}

// Why Entry, another user's, may not be replaced in Folder, when the folder lets only a file's
// owner replace it; empty when it may be.
QString OthersEntryReason(const struct stat &Entry, TFolder &Folder, const QString &Path)
{
    const uid_t me = ::geteuid();
    if (me == 0 || Entry.st_uid == me)
        return {};
    const struct stat *folder = Folder.Stat();
    if (!folder || !(folder->st_mode & S_ISVTX) || folder->st_uid == me)
        return {};
    return QStringLiteral("%1 \"%2\" belongs to the user \"%3\", and the folder \"%4\" lets only a file's owner "
                          "replace it")
        .arg(S_ISLNK(Entry.st_mode) ? QStringLiteral("the link") : QStringLiteral("the file"), Native(Path),
             UserName(Entry.st_uid), Native(QFileInfo(Path).absolutePath()));
}

// A file the drive would not let be replaced although the folder may be written: on a share, the
// common cause is another program that has it open there (a workbook in a spreadsheet, a viewer),
// whoever the file's owner is.
QString HeldFileReason()
{
    return QStringLiteral("the file could not be replaced, as another program may have it open (on a network drive, a "
                          "file open elsewhere cannot be replaced until it is closed there)");
}

// Why the rename over Name failed with Errno. A share answers a file held open elsewhere with
// EEXIST, EBUSY or EACCES alike, and tells nothing of whose it is: only a folder that lets only a
// file's owner replace it makes the owner the cause.
QString RenameFailureReason(int Errno, TFolder &Dir, const QByteArray &Name, const QString &Path)
{
    struct stat st {};
    const bool held = Errno == EEXIST || Errno == EBUSY || Errno == ETXTBSY || Errno == EACCES;
    if ((held || Errno == EPERM) && ::fstatat(Dir.Fd(), Name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (const QString others = OthersEntryReason(st, Dir, Path); !others.isEmpty())
            return others;
        // A share answers a rename over a folder as over a held file.
        if (S_ISDIR(st.st_mode))
            return WriteFailureReason(EISDIR, Path);
        if (held)
            return HeldFileReason();
    }
    return WriteFailureReason(Errno, Path);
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
        for (const TLeftTemp &t : Left)
            ::unlink(t.Path.constData());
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

// Why another user's file, which the user may not write, is not replaced: put in its place by
// a rename, the user's file would take the name from its owner.
QString OthersReadOnlyReason(const struct stat &Entry, const QString &Path)
{
    return QStringLiteral("the file \"%1\" belongs to the user \"%2\", who has not let you write it, and Tarvix did "
                          "not replace it")
        .arg(Native(Path), UserName(Entry.st_uid));
}

QString ReplacedMeanwhileReason(const QString &Path)
{
    return QStringLiteral("the file \"%1\" was replaced by another while Tarvix saved it").arg(Native(Path));
}

// ---- What a file carries besides its bytes ----

constexpr char kAccessList[] = "system.posix_acl_access";

// The attributes that go with a file's content to the file put in its place: its access list
// and the user's own (a tag, a note). The system's and the security modules' are not the
// user's to set.
bool CarriedAttribute(const QByteArray &Name) { return Name == kAccessList || Name.startsWith("user."); }

// Reads a list or a value whose size may change between the question and the reading.
bool ReadSized(const std::function<ssize_t(char *, size_t)> &Read, QByteArray &Into)
{
    for (int tries = 0; tries < 8; ++tries) {
        const ssize_t size = Read(nullptr, 0);
        if (size < 0)
            return false;
        Into.resize(size);
        const ssize_t n = size == 0 ? 0 : Read(Into.data(), size_t(size));
        if (n >= 0) {
            Into.truncate(n);
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

using TAttributes = QList<std::pair<QByteArray, QByteArray>>;

// The carried attributes of the entry named Named, not followed should it be a link; false and
// errno when they could not be read. A file system that keeps none has none.
bool ReadCarriedAttributes(const char *Named, TAttributes &Attributes)
{
    // Where the file system keeps none of the user's attributes, the access list alone is asked
    // for, by its name: the listing is not, which a share's FUSE client (smbnetfs) answers with an
    // I/O error, dropping its connection for a while.
    if (::lgetxattr(Named, "user.tarvix", nullptr, 0) < 0 && (errno == ENOTSUP || errno == ENOSYS)) {
        QByteArray value;
        if (ReadSized([&](char *Buf, size_t Size) { return ::lgetxattr(Named, kAccessList, Buf, Size); }, value)) {
            Attributes.append({kAccessList, value});
            return true;
        }
        return errno == ENOTSUP || errno == ENOSYS || errno == ENODATA;
    }
    QByteArray names;
    if (!ReadSized([&](char *Buf, size_t Size) { return ::llistxattr(Named, Buf, Size); }, names))
        return errno == ENOTSUP || errno == ENOSYS;
    for (const QByteArray &name : names.split('\0')) {
        if (!CarriedAttribute(name))
            continue;
        QByteArray value;
        // The user's attributes of a file the user may not read cannot be read, nor kept.
        if (ReadSized([&](char *Buf, size_t Size) { return ::lgetxattr(Named, name.constData(), Buf, Size); }, value))
            Attributes.append({name, value});
        else if (errno != ENODATA && (name == kAccessList || (errno != EACCES && errno != EPERM)))
            return false;
    }
    return true;
}

// Gives Temp, about to take the place of the user's own file Old (Name in the folder Dir), what
// Old carries besides its bytes, so that no one gains or loses the file by a save: its group
// where the user is in it, its access list and the user's attributes, and its mode. Empty when
// kept, otherwise why not: the save then does not go ahead.
QString KeepWhatTheFileCarries(TFolder &Dir, const QByteArray &Name, const struct stat &Old, int Temp, const QString &Path)
{
    // A new file takes the folder's group (a setgid folder's) or the user's; the old one's comes
    // back where the user is in it, and stays the folder's where not, as on any new file. The
    // change of group takes a setgid bit, which the mode gives back last.
    const struct stat *folder = Dir.Stat();
    if (!folder || Old.st_gid != ((folder->st_mode & S_ISGID) ? folder->st_gid : ::getegid())) {
        [[maybe_unused]] const int grouped = ::fchown(Temp, static_cast<uid_t>(-1), Old.st_gid);
    }
    // Read by its name, which costs a share no call where its files carry none; where it carries
    // some, the entry there is looked at again after, so that another put at its name meanwhile
    // gives nothing.
    const QByteArray named = QFile::encodeName(Path);
    TAttributes attributes;
    const bool read = ReadCarriedAttributes(named.constData(), attributes);
    const int err = errno;
    struct stat seen {};
    if (!attributes.isEmpty() &&
        (::fstatat(Dir.Fd(), Name.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || seen.st_dev != Old.st_dev ||
         seen.st_ino != Old.st_ino))
        return ReplacedMeanwhileReason(Path);
    if (!read)
        return QStringLiteral("the access list of the file \"%1\" could not be read (%2)")
            .arg(Native(Path), QString::fromLocal8Bit(std::strerror(err)));
    bool listed = false;
    for (const auto &[name, value] : attributes) {
        listed |= name == kAccessList;
        if (::fsetxattr(Temp, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return QStringLiteral("the new file could not be given the %1 of \"%2\" (%3)")
                .arg(name == kAccessList ? QStringLiteral("access list")
                                         : QStringLiteral("attribute \"%1\"").arg(QString::fromUtf8(name)),
                     Native(Path), QString::fromLocal8Bit(std::strerror(errno)));
    }
    // A folder's default list gave the new file one: a file that had none keeps none.
    if (!listed && ::fremovexattr(Temp, kAccessList) != 0 && errno != ENODATA && errno != ENOTSUP && errno != ENOSYS)
        return QStringLiteral("the new file could not be given the access list of \"%1\" (%2)")
            .arg(Native(Path), QString::fromLocal8Bit(std::strerror(errno)));
    if (::fchmod(Temp, Old.st_mode & 07777) != 0)
        return WriteFailureReason(errno, Path);
    return {};
}

// ---- Writing into another user's file ----

bool ReadAll(int Fd, QByteArray &Bytes)
{
    Bytes.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(Fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        Bytes.append(buf, n);
    }
}

// Bytes as the whole of the file open as Fd, on the disk.
bool Overwrite(int Fd, const QByteArray &Bytes)
{
    return ::lseek(Fd, 0, SEEK_SET) == 0 && WriteAll(Fd, Bytes.constData(), Bytes.size()) &&
           ::ftruncate(Fd, Bytes.size()) == 0 && ::fsync(Fd) == 0;
}

// Tries for a name of the old content's copy before the folder is taken as holding too many.
constexpr int kKeptTries = 100;

// The names the copy of Name's old content is given, one after another while taken: "<name>~",
// then "<name>.~2~" and on.
QByteArray KeptName(const QByteArray &Name, int Try)
{
    return Try == 0 ? Name + '~' : Name + ".~" + QByteArray::number(Try + 1) + '~';
}

// Gives the temporary Temp, whole and on the disk, a name of its own beside Name that no sweep
// of temporaries takes for a dead writer's and that the user finds by the file's name; never
// the name of a file already there. Returns that name, or empty and errno (EEXIST: every name
// tried was taken). A drive that cannot rename without replacing makes a link instead.
QByteArray NameTheKeptCopy(int Dir, const QByteArray &Temp, const QByteArray &Name)
{
    for (int tries = 0; tries < kKeptTries; ++tries) {
        const QByteArray kept = KeptName(Name, tries);
        if (::renameat2(Dir, Temp.constData(), Dir, kept.constData(), RENAME_NOREPLACE) == 0)
            return kept;
        if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
            if (::linkat(Dir, Temp.constData(), Dir, kept.constData(), 0) == 0) {
                ::unlinkat(Dir, Temp.constData(), 0);
                return kept;
            }
        }
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

// The folder Dir's names on the disk, so that a power cut keeps the copy's name as well; a
// folder that may not be read (a hand-in folder) has them go out with the file system's.
void SyncNames(int Dir)
{
    const int listed = ::openat(Dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed >= 0) {
        ::fsync(listed);
        ::close(listed);
    }
}

// Keeps Before, the old content of Name in the folder Dir, beside it under a name of its own
// (NameTheKeptCopy), whole and on the disk before the file is touched: should the writer be
// killed midway, the copy stays for the user, as no sweep removes it. Empty when kept, with
// Kept its name and Seen what it is; otherwise why not.
QString KeepOldContent(int Dir, const QByteArray &Name, const QByteArray &Before, const QString &Path, QByteArray &Kept,
                       struct stat &Seen)
{
    std::optional<TTempName> temp;
    const int fd = CreateTemp(Dir, 0600, temp);
    if (fd < 0) {
        const int err = errno;
        return err == EEXIST ? NamesTakenReason(QFileInfo(Path).absolutePath()) : WriteFailureReason(err, Path);
    }
    bool ok = WriteAll(fd, Before.constData(), Before.size()) && ::fsync(fd) == 0 && ::fstat(fd, &Seen) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) {
        Kept = NameTheKeptCopy(Dir, temp->Name(), Name);
        if (!Kept.isEmpty()) {
            SyncNames(Dir);
            return {};
        }
        err = errno;
    }
    ::unlinkat(Dir, temp->Name().constData(), 0);
    if (!ok)
        return WriteFailureReason(err, Path);
    const QString first = Native(Path + QLatin1Char('~'));
    return err == EEXIST ? QStringLiteral("Tarvix keeps the old content of another user's file beside it until the new "
                                          "one is whole, and the names for it from \"%1\" on were all taken")
                               .arg(first)
                         : QStringLiteral("Tarvix keeps the old content of another user's file beside it until the new "
                                          "one is whole, and could not name it \"%1\" (%2)")
                               .arg(first, QString::fromLocal8Bit(std::strerror(err)));
}

// Writes Bytes into Old, another user's file the user may write (Name in the folder Dir): put
// in its place by a rename, the file would be the user's, taken from its owner. Its owner,
// group, mode and list stay. Its old bytes are kept beside it as "<name>~" (KeepOldContent)
// until the new ones are on the disk, and are written back should the write fail; where that
// fails too, or the writer is killed meanwhile, the copy stays.
QString WriteIntoOthersFile(int Dir, const QByteArray &Name, const struct stat &Old, const QByteArray &Bytes,
                            const QString &Path)
{
    const int fd = ::openat(Dir, Name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EPERM))
        return QStringLiteral("the file \"%1\" belongs to the user \"%2\", who has let you write it but not read "
                              "it, and Tarvix keeps a file's old content until the new one is whole: it did not "
                              "write the file")
            .arg(Native(Path), UserName(Old.st_uid));
    if (fd < 0)
        return WriteFailureReason(errno, Path);
    struct stat st {};
    QByteArray before;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != Old.st_dev || st.st_ino != Old.st_ino) {
        ::close(fd);
        return ReplacedMeanwhileReason(Path);
    }
    if (!ReadAll(fd, before)) {
        const int err = errno;
        ::close(fd);
        return WriteFailureReason(err, Path);
    }
    QByteArray kept;
    struct stat copy {};
    if (const QString why = KeepOldContent(Dir, Name, before, Path, kept, copy); !why.isEmpty()) {
        ::close(fd);
        return why;
    }
    const bool written = Overwrite(fd, Bytes);
    const int err = errno;
    const bool restored = written || Overwrite(fd, before);
    ::close(fd);
    if (restored) {
        // Only the copy made: another file put at its name meanwhile stays.
        struct stat there {};
        if (::fstatat(Dir, kept.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_dev == copy.st_dev &&
            there.st_ino == copy.st_ino)
            ::unlinkat(Dir, kept.constData(), 0);
        return written ? QString() : WriteFailureReason(err, Path);
    }
    return QStringLiteral("%1, and its old content could not be written back: it is kept in \"%2\"")
        .arg(WriteFailureReason(err, Path), Native(QFileInfo(Path).absolutePath() + QLatin1Char('/') + QFile::decodeName(kept)));
}

// ---- Writes left to the system until a run's end ----

// The outermost run's folder: a name without a folder is one of its files. Opened, looked at
// and listed once for all of them.
struct TRunState
{
    bool Deferring = false;
    QString Folder;
    QByteArray FolderName;
    int FolderFd = -1;
    struct stat FolderStat {};
    // The names in it as the run began, when it could be listed: a file of the run's own whose
    // name was not there needs no look before it is put in place.
    QSet<QByteArray> Seen;
    bool Listed = false;
};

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
void TellWritten(const QString &Target, const QByteArray &Bytes, bool Deferred)
{
    if (Deferred)
        NoteWrittenFile(QFile::encodeName(QFileInfo(Target).absolutePath()), QFile::encodeName(Target));
    if (WrittenHook())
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

}  // namespace

TFileWriteRun::TFileWriteRun(const QString &Folder)
    : folder_(QFileInfo(Folder.isEmpty() ? QStringLiteral(".") : Folder).absoluteFilePath())
{
    IgnoreFileSizeSignal();
    const QByteArray name = QFile::encodeName(folder_);
    int fd = ::open(name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) != 0) {
        ::close(fd);
        fd = -1;
    }
    QSet<QByteArray> seen;
    const bool listed = fd >= 0 && RemoveStaleTemps(fd, &seen);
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
    // A run reports only after its failed writes' temporaries are tried once more.
    RetryLeftTemps();
    return FlushFolders(failedFolder_);
}

bool IsWriteTemporaryName(const QString &Name)
{
    TTempParts parts;
    return ParseTempName(QFile::encodeName(Name), parts);
}

void RemoveStaleWriteTemporaries(const QString &Folder)
{
    const TFolder dir(QFile::encodeName(QFileInfo(Folder.isEmpty() ? QStringLiteral(".") : Folder).absoluteFilePath()), -1,
                      nullptr);
    if (dir.Fd() >= 0)
        RemoveStaleTemps(dir.Fd());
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

QString WriteFileWhole(const QString &FileName, const QByteArray &Bytes, TWriteTarget Target)
{
    IgnoreFileSizeSignal();
    if (FileName.isEmpty())
        return WriteFailureReason(ENOENT, FileName);
    // Every call here counts on a network drive: one look at the target tells whether it is there,
    // a link, a folder, whose and what it may be, and a run's files take no more than that, the
    // temporary's creation, one write, its close and the rename, all in a folder opened once.
    RetryLeftTemps();
    const TRunState run = CurrentRun();
    // A run names its files in its folder: no call is spent asking the system where that is.
    QString target = run.Deferring && QDir::isRelativePath(FileName)
                         ? QDir::cleanPath(run.Folder + QLatin1Char('/') + FileName)
                         : QFileInfo(FileName).absoluteFilePath();
    // The entry named, when a link there is followed: a link that leads nowhere is replaced.
    QString named;
    bool follow = Target == TWriteTarget::UserFile;
    std::optional<TFolder> dir;
    QByteArray name;
    struct stat st {};
    bool exists = false;
    for (int hops = 0;;) {
        const QByteArray path = QFile::encodeName(target);
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray folder = path.left(slash);
        name = path.mid(slash + 1);
        dir.reset();
        const bool runs = run.FolderFd >= 0 && folder == run.FolderName;
        dir.emplace(folder, runs ? run.FolderFd : -1, runs ? &run.FolderStat : nullptr);
        if (dir->Fd() < 0)
            return WriteFailureReason(errno, target);
        // A run's own file whose name was not in its folder as it began is new, or another's put
        // there since, which gives it nothing: the rename never goes through it, and tells if the
        // folder keeps it.
        if (runs && Target == TWriteTarget::OwnOutput && run.Listed && !run.Seen.contains(name.toLower())) {
            exists = false;
            break;
        }
        exists = ::fstatat(dir->Fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && errno != ENOENT)
            return WriteFailureReason(errno, target);
        // The program's own files never go through a link; a user's file goes through one the
        // user made, and a link someone else put in its place is replaced by the user's file.
        QByteArray text;
        const bool through = follow && exists && S_ISLNK(st.st_mode) && ++hops <= 40 &&
                             ReadTrustedLink(dir->Fd(), name, st, text);
        if (hops > 0 && !exists) {
            target = named;
            follow = false;
            hops = 0;
            continue;
        }
        if (!through)
            break;
        if (named.isEmpty())
            named = target;
        const QString linked = QFile::decodeName(text);
        const QFileInfo next(QDir::isRelativePath(linked) ? QFile::decodeName(folder) + QLatin1Char('/') + linked : linked);
        char real[PATH_MAX];
        if (next.fileName().isEmpty() || !::realpath(QFile::encodeName(next.path()).constData(), real)) {
            target = named;
            follow = false;
            hops = 0;
            continue;
        }
        target = QFile::decodeName(real) + QLatin1Char('/') + next.fileName();
    }
    // Whose it is matters only for an entry there.
    const uid_t me = exists ? ::geteuid() : 0;
    if (exists && S_ISDIR(st.st_mode))
        return WriteFailureReason(EISDIR, target);
    const bool ownFile = exists && S_ISREG(st.st_mode) && st.st_uid == me;
    const bool writable = exists && S_ISREG(st.st_mode) &&
                          (me == 0 || (ownFile ? (st.st_mode & S_IWUSR) != 0
                                               : (st.st_mode & S_IWOTH) != 0 ||
                                                     ::faccessat(dir->Fd(), name.constData(), W_OK, AT_EACCESS) == 0));
    // Another user's file the user may write is written into, so that it stays its owner's; one
    // linked there from elsewhere as well is replaced, its other names keeping it.
    const bool inPlace = writable && !ownFile && st.st_nlink == 1;
    // Another user's entry in a folder that lets only its owner replace it: said so, not tried.
    if (exists && st.st_uid != me && !inPlace)
        if (const QString others = OthersEntryReason(st, *dir, target); !others.isEmpty())
            return others;
    if (exists && S_ISREG(st.st_mode) && !writable)
        return ownFile ? QStringLiteral("the file \"%1\" is read-only").arg(Native(target))
                       : OthersReadOnlyReason(st, target);
    const bool deferred = run.Deferring;
    // A run cleaned its folder as it began; a single save cleans the folder it saves in.
    if (!deferred)
        RemoveStaleTemps(dir->Fd());
    if (inPlace) {
        const QString reason = WriteIntoOthersFile(dir->Fd(), name, st, Bytes, target);
        if (reason.isEmpty())
            TellWritten(target, Bytes, deferred);
        return reason;
    }
    // A new file gets what any program's new file gets in the folder: the system applies the
    // user's mask, or the folder's default access list in its place. The user's own file (any
    // other entry, a link, a pipe, another's file linked there from elsewhere, gives nothing)
    // keeps what it carries, below; its new file is the user's alone meanwhile.
    const mode_t mode = ownFile ? 0600 : 0666;
    std::optional<TTempName> temp;
    const int fd = CreateTemp(dir->Fd(), mode, temp);
    if (fd < 0) {
        const int err = errno;
        return err == EEXIST ? NamesTakenReason(QFileInfo(target).absolutePath()) : WriteFailureReason(err, target);
    }
    QString lost;
    bool ok = WriteAll(fd, Bytes.constData(), Bytes.size()) &&
              (!ownFile || (lost = KeepWhatTheFileCarries(*dir, name, st, fd, target)).isEmpty()) &&
              (deferred || ::fsync(fd) == 0);
    int err = errno;
    // Some network file systems tell of a write that failed (a full disk) only at the close.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    bool renamed = false;
    if (ok && !(renamed = RenameOver(dir->Fd(), temp->Name(), name)))
        err = errno;
    if (!ok || !renamed) {
        const QByteArray path = QFile::encodeName(target);
        const QString left = DropTemp(dir->Fd(), path.left(path.lastIndexOf('/')), temp->Name());
        const QString reason =
            !lost.isEmpty() ? lost : ok ? RenameFailureReason(err, *dir, name, target) : WriteFailureReason(err, target);
        return left.isEmpty() ? reason : reason + QStringLiteral("; ") + left;
    }
    TellWritten(target, Bytes, deferred);
    return QString();
}

void WriteFileWholeOrThrow(const QString &FileName, const QByteArray &Bytes, TWriteTarget Target)
{
    const QString reason = WriteFileWhole(FileName, Bytes, Target);
    if (!reason.isEmpty())
        throw EFileWriteError(FileName, reason);
}

QString FolderWriteProblem(const QString &Folder)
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

QString WriteFailureMessage(const QString &Fixed, const QString &FileName, const QString &Reason)
{
    return Fixed + QLatin1Char('\n') + QStringLiteral("\"%1\" was not written: %2.")
                                           .arg(Native(QFileInfo(FileName).absoluteFilePath()), Reason);
}

QString WriteFailureMessage(const QString &Fixed, const EFileWriteError &Error)
{
    return WriteFailureMessage(Fixed, Error.FileName(), Error.Reason());
}
