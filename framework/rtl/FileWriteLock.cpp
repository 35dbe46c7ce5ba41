#include "framework/rtl/FileWriteParts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <sys/file.h>
#include <utility>

namespace {

thread_local TSaveCheck *currentCheck = nullptr;

TSaveStepHook &StepHook()
{
    static TSaveStepHook hook;
    return hook;
}

// How long a save waits for another's turn before it says so: a save in place of a large file on
// a slow share takes some seconds.
constexpr int kTurnWaitMs = 20000;

}  // namespace

TSaveCheck::TSaveCheck(const QString &Path, const QByteArray *Expected)
    : path_(QFileInfo(Path).absoluteFilePath()), expected_(Expected != nullptr),
      expectedHash_(Expected ? *Expected : QByteArray()), outer_(std::exchange(currentCheck, this))
{
}

TSaveCheck::~TSaveCheck() { currentCheck = outer_; }

TSaveCheck *TSaveCheck::For(const QString &Path)
{
    for (TSaveCheck *c = currentCheck; c; c = c->outer_)
        if (c->path_ == Path)
            return c;
    return nullptr;
}

bool SaveFoundChanged() { return currentCheck && currentCheck->Changed(); }

TSaveStepHook SetSaveStepHook(TSaveStepHook Hook) { return std::exchange(StepHook(), std::move(Hook)); }

namespace FileWriteParts {

TSaveCheck *CurrentSaveCheck() { return currentCheck; }
void SetCurrentSaveCheck(TSaveCheck *Check) { currentCheck = Check; }

void SaveStep(const char *Step)
{
    if (StepHook())
        StepHook()(Step);
}

bool HeldErrno(int Errno) { return Errno == EEXIST || Errno == EBUSY || Errno == ETXTBSY || Errno == EACCES; }

QString HeldOpenReason()
{
    return QStringLiteral("the file could not be opened for writing, as another program may have it open (on a "
                          "network drive, a file open elsewhere cannot be written until it is closed there)");
}

QString ChangedReason(const QString &Path)
{
    return QStringLiteral("the file \"%1\" has changed since it was opened or last saved in Tarvix").arg(Native(Path));
}

void TFileLock::Release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

QString TFileLock::Take(int Dir, const QByteArray &Name, struct stat &St, bool &Exists, const QString &Path,
                        const TLooked *Seen)
{
    Release();
    // Each try follows a save that took its turn first and put another file at the name.
    for (int tries = 0; tries < 16; ++tries) {
        // The file looked at is opened as it is, its name not looked up again.
        const auto open = [&](int Mode) {
            const int flags = Mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
            if (tries == 0 && Seen)
                if (const int fd = Seen->Open(flags); fd >= 0 || (errno != ENOENT && errno != EBADF))
                    return fd;
            return ::openat(Dir, Name.constData(), flags | O_NOFOLLOW);
        };
        int fd = open(O_RDONLY);
        if (fd < 0 && (errno == EACCES || errno == EPERM))
            fd = open(O_WRONLY);
        if (fd < 0) {
            // A share's client answers for a file another client holds only after retrying a while.
            if (errno == EIO || errno == EBUSY || errno == ETXTBSY)
                return HeldFileReason();
            return {};
        }
        QElapsedTimer waited;
        waited.start();
        // A drive that keeps no locks (another error than "held") lets the save go on without
        // its turn, its change still looked at through the file open.
        for (int wait = 1; ::flock(fd, LOCK_EX | LOCK_NB) != 0;) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                break;
            if (waited.elapsed() > kTurnWaitMs) {
                ::close(fd);
                return QStringLiteral("another program kept the file locked for %1 seconds (another Tarvix saving "
                                      "it, or a program writing it): try again once it is done")
                    .arg(kTurnWaitMs / 1000);
            }
            ::usleep(static_cast<useconds_t>(wait) * 1000);
            wait = std::min(wait * 2, 20);
        }
        // The file held is known by its node without asking the drive; the look at the name,
        // made under the lock, tells both whether it is still the file there and what it is now.
        struct stat held {}, named {};
        if (!KnownStat(fd, held)) {
            ::close(fd);
            return {};
        }
        TLooked now;
        const bool there = now.Look(Dir, Name.constData(), named);
        const int err = errno;
        if (there && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            fd_ = fd;
            St = named;
            Exists = true;
            return {};
        }
        ::close(fd);
        if (!there) {
            if (err == ENOENT)
                Exists = false;
            return {};
        }
        St = named;
        if (!S_ISREG(named.st_mode))
            return {};
    }
    return QStringLiteral("the file \"%1\" kept being replaced by other saves while Tarvix waited its turn").arg(Native(Path));
}

QString CompareHash(int Fd, off_t Size, const QByteArray &Expected, bool &Same, const QString &Path)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buf[65536];
    for (off_t at = 0;;) {
        // A read past the length seen under the lock that comes back short has met the end: on
        // a network drive, asking once more only to be told so costs a call.
        const ssize_t n = ::pread(Fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EBADF) {
            Same = true;
            return {};
        }
        if (n < 0)
            return WriteFailureReason(errno, Path);
        if (n == 0)
            break;
        hash.addData(QByteArrayView(buf, n));
        at += n;
        if (size_t(n) < sizeof buf && at >= Size)
            break;
    }
    Same = hash.result() == Expected;
    return {};
}

// The drives seen to refuse a rename over a file open there.
TDriveSet &RefusingDrives()
{
    static TDriveSet drives;
    return drives;
}

bool RefusesReplacingOpenFiles(dev_t Device) { return RefusingDrives().Has(Device); }

void NoteRefusesReplacingOpenFiles(dev_t Device) { RefusingDrives().Note(Device); }

}  // namespace FileWriteParts
