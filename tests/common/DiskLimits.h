#pragma once
// Disks that fill up and folders that cannot be written, for the tests of the program's writers.
// Tests run as root in CI, where permissions stop nothing: a read-only folder is then written as
// the user "nobody" for the scope.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Every file written in the scope stops at Bytes, as on a disk with that much room left.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t Bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit l = old_;
        l.rlim_cur = Bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~TFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    rlimit old_{};
};

// Every file written in the scope stops at Bytes, and a write past it runs Then, in the signal
// the system sends for it (only calls safe in a signal handler): a writer killed there, or a
// disk that fails its writer from then on. The program's writers ignore that signal from their
// first write on: make one before the scope begins.
class TFileSizeLimitThen
{
public:
    TFileSizeLimitThen(rlim_t Bytes, void (*Then)())
    {
        then_ = Then;
        struct sigaction act {};
        act.sa_handler = [](int) { then_(); };
        ::sigemptyset(&act.sa_mask);
        ::sigaction(SIGXFSZ, &act, &oldAction_);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit l = old_;
        l.rlim_cur = Bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~TFileSizeLimitThen()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        ::sigaction(SIGXFSZ, &oldAction_, nullptr);
    }
    TFileSizeLimitThen(const TFileSizeLimitThen &) = delete;
    TFileSizeLimitThen &operator=(const TFileSizeLimitThen &) = delete;

    // For a Then: every file stops at Bytes from now on.
    static void LowerTo(rlim_t Bytes)
    {
        rlimit l{};
        getrlimit(RLIMIT_FSIZE, &l);
        l.rlim_cur = Bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }

private:
    static inline void (*then_)() = nullptr;
    struct sigaction oldAction_ {};
    rlimit old_{};
};

// A disk of its own with KiB of room (a tmpfs mounted on a new folder) where the test may mount
// one; Mounted() says whether it is there.
class TSmallDisk
{
public:
    explicit TSmallDisk(int KiB)
    {
        const QByteArray where = QFile::encodeName(dir_.path());
        const QByteArray size = "size=" + QByteArray::number(KiB) + "k";
        mounted_ = dir_.isValid() && ::mount("tarvixtest", where.constData(), "tmpfs", 0, size.constData()) == 0;
    }
    ~TSmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    TSmallDisk(const TSmallDisk &) = delete;
    TSmallDisk &operator=(const TSmallDisk &) = delete;
    bool Mounted() const { return mounted_; }
    QString Path() const { return dir_.path(); }
    QString FilePath(const QString &Name) const { return dir_.filePath(Name); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

// A folder whose disk fills up on request: a small disk of its own where the test may mount one,
// otherwise an ordinary folder under a file-size limit (Reason() says which failure a write then
// meets). Fill(Room) leaves Room bytes (whole pages) for new files; Free() gives the room back.
class TFullDisk
{
public:
    explicit TFullDisk(int KiB = 1024) : disk_(KiB) {}
    ~TFullDisk() { Free(); }
    TFullDisk(const TFullDisk &) = delete;
    TFullDisk &operator=(const TFullDisk &) = delete;

    bool SmallDisk() const { return disk_.Mounted(); }
    QString Path() const { return disk_.Mounted() ? disk_.Path() : other_.path(); }
    QString FilePath(const QString &Name) const { return QDir(Path()).filePath(Name); }
    // The reason a write that does not fit is refused with.
    QString Reason() const
    {
        return disk_.Mounted() ? QStringLiteral("there is not enough room on the disk")
                               : QStringLiteral("the file is larger than the system lets this program write");
    }
    // The folder's files, the filler left out.
    QStringList Entries() const
    {
        QStringList e = QDir(Path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        e.removeAll(QString::fromLatin1(kFiller));
        return e;
    }

    void Fill(qint64 Room)
    {
        Free();
        if (!disk_.Mounted()) {
            limit_.emplace(static_cast<rlim_t>(Room));
            return;
        }
        const QByteArray name = QFile::encodeName(FilePath(QString::fromLatin1(kFiller)));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const QByteArray chunk(64 * 1024, 'f');
        qint64 size = 0;
        for (;;) {
            const ssize_t n = ::write(fd, chunk.constData(), static_cast<size_t>(chunk.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            size += n;
        }
        ::ftruncate(fd, std::max<qint64>(0, size - Room));
        ::close(fd);
        filled_ = true;
    }
    void Free()
    {
        limit_.reset();
        if (filled_)
            QFile::remove(FilePath(QString::fromLatin1(kFiller)));
        filled_ = false;
    }

private:
    static constexpr const char *kFiller = ".filler";
    TSmallDisk disk_;
    QTemporaryDir other_;
    std::optional<TFileSizeLimit> limit_;
    bool filled_ = false;
};

// The scope acts as the ordinary user "nobody" where the tests run as root, whom no permission
// stops.
class TOrdinaryUser
{
public:
    TOrdinaryUser()
    {
        if (::geteuid() == 0)
            dropped_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~TOrdinaryUser()
    {
        if (dropped_) {
            ::seteuid(0);
            ::setegid(0);
        }
    }
    TOrdinaryUser(const TOrdinaryUser &) = delete;
    TOrdinaryUser &operator=(const TOrdinaryUser &) = delete;

private:
    bool dropped_ = false;
};

// Folder cannot be written in the scope: its permission bits say read-only, and a root test
// acts as "nobody" (its folders' parents must let others in: see OpenToOthers).
class TReadOnlyFolder
{
public:
    explicit TReadOnlyFolder(const QString &Folder) : folder_(QFile::encodeName(Folder)), mode_(ModeOf(folder_))
    {
        ::chmod(folder_.constData(), 0555);
        user_.emplace();
    }
    ~TReadOnlyFolder()
    {
        user_.reset();
        ::chmod(folder_.constData(), mode_);
    }
    TReadOnlyFolder(const TReadOnlyFolder &) = delete;
    TReadOnlyFolder &operator=(const TReadOnlyFolder &) = delete;

private:
    static mode_t ModeOf(const QByteArray &Folder)
    {
        struct stat st {};
        return ::stat(Folder.constData(), &st) == 0 ? st.st_mode & 07777 : 0755;
    }
    QByteArray folder_;
    mode_t mode_;
    std::optional<TOrdinaryUser> user_;
};

// A QTemporaryDir is made for its owner alone; the user of TReadOnlyFolder must reach into it.
inline void OpenToOthers(const QString &Folder) { ::chmod(QFile::encodeName(Folder).constData(), 0755); }
