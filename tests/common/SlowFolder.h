#pragma once
// A folder served as a network drive for as long as the object lives, for tests and benches:
// tests/common/slowfs.py through FUSE, every call waiting a delay, counted, and failing while the
// drive is dropped; with SmbRule, a file open there can be neither removed nor renamed over, as
// on an SMB server; with SLOWFS_FOLD_CASE=1 in the environment as it starts, names are told
// apart without their case, as on a share. Where FUSE cannot serve it (no /dev/fuse, no fuse3 or python3-fusepy, no
// right to mount), Mounted() is false and WhyNot() says why.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

class TSlowFolder
{
public:
    // The drive's server for a bench: TARVIX_SLOWFS may name another than Default.
    static QString BenchServer(const QString &Default)
    {
        const QString other = qEnvironmentVariable("TARVIX_SLOWFS");
        return other.isEmpty() ? Default : other;
    }
    // Script: the path of slowfs.py; DelayMs: the wait of each call to begin with.
    // AllRoot: mounted for every user of the computer, every file shown as root's, with no links
    // (slowfs.py's --all-root); the folders above it open to every user.
    TSlowFolder(const QString &Script, double DelayMs, bool SmbRule = false, bool AllRoot = false)
    {
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse")) || !QFileInfo::exists(Script)) {
            why_ = QStringLiteral("there is no /dev/fuse, or no %1").arg(Script);
            return;
        }
        QDir(root_.path()).mkdir(QStringLiteral("src"));
        QDir(root_.path()).mkdir(QStringLiteral("mnt"));
        const QString mount = root_.filePath(QStringLiteral("mnt"));
        // Into a file, which no pipe left unread can stop.
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.setStandardOutputFile(root_.filePath(QStringLiteral("server.log")));
        QStringList args{Script, root_.filePath(QStringLiteral("src")), mount, QStringLiteral("--delay-ms"),
                         QString::number(DelayMs)};
        if (SmbRule)
            args << QStringLiteral("--smb");
        if (AllRoot) {
            args << QStringLiteral("--all-root");
            ::chmod(QFile::encodeName(root_.path()).constData(), 0755);
        }
        server_.start(QStringLiteral("/usr/bin/python3"), args);
        // A busy machine may take seconds to start the server.
        QDeadlineTimer deadline(20000);
        if (server_.waitForStarted(20000))
            while (!deadline.hasExpired() && server_.state() == QProcess::Running) {
                if (onOtherDevice(mount)) {
                    mount_ = mount;
                    return;
                }
                QThread::msleep(10);
            }
        server_.waitForFinished(100);
        QFile log(root_.filePath(QStringLiteral("server.log")));
        why_ = QStringLiteral("FUSE could not mount here (fuse3 and python3-fusepy, and the right to mount, are "
                              "needed): ") +
               (log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()).trimmed() : QString());
    }
    ~TSlowFolder()
    {
        // Also a drive that came up too late to be used; one with a file still open there goes
        // once the file closes.
        if (server_.state() != QProcess::NotRunning && !unmount({}) && !unmount(QStringLiteral("-z")))
            server_.kill();
        server_.waitForFinished(20000);
    }
    TSlowFolder(const TSlowFolder &) = delete;
    TSlowFolder &operator=(const TSlowFolder &) = delete;

    bool Mounted() const { return !mount_.isEmpty(); }
    // Empty while the drive is there.
    const QString &WhyNot() const { return why_; }
    const QString &Path() const { return mount_; }
    QString FilePath(const QString &Name) const { return mount_ + QLatin1Char('/') + Name; }

    // Every call but those on the control file fails (EIO) until Restore.
    void Drop() const { control("drop"); }
    // Every call fails as on the folder a mount leaves behind when its client died (ENOENT)
    // until Restore.
    void Vanish() const { control("vanish"); }
    void Restore() const { control("restore"); }
    // As a client that reached its server again: every file and folder reports another inode
    // number, and times to Seconds only (0: as they are), their bytes the same.
    void Renumber() const { control("renumber"); }
    void CoarseTimes(int Seconds) const { control("coarse " + QByteArray::number(Seconds)); }
    // The folder the drive serves, as its server has it: files made here are made there directly
    // (two names differing only in case, on a drive that folds case).
    QString SourcePath() const { return root_.filePath(QStringLiteral("src")); }
    // A file named Name (in any of its folders) held as another client holds one open on a share:
    // a rename over it or of it, and its removal, fail with Error ("EEXIST", "EIO", "EBUSY",
    // "EACCES"), as the share answers; until Unhold.
    void Hold(const QString &Name, const QByteArray &Error) const { control("hold " + QFile::encodeName(Name) + ' ' + Error); }
    // Opening the file named Name for writing fails with Error ("EIO": as a share's client answers
    // for a file another client holds), until Unhold.
    void HoldOpen(const QString &Name, const QByteArray &Error) const
    {
        control("hold-open " + QFile::encodeName(Name) + ' ' + Error);
    }
    void Unhold() const { control("unhold"); }
    // The next Count removals fail with EIO, as from a share whose connection a timed-out request
    // broke (Count < 0: every one until FailUnlinks(0)).
    void FailUnlinks(int Count) const { control("fail-unlink " + QByteArray::number(Count)); }
    // Milliseconds per call from now on.
    void SetDelay(double Ms) const { control("delay " + QByteArray::number(Ms)); }
    // The calls that reached the drive since the last ResetCalls (or the start).
    void ResetCalls() const { control("reset"); }
    qint64 Calls() const
    {
        QFile f(FilePath(QStringLiteral(".slowfs-ctl")));
        return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed().split(' ').value(1).toLongLong() : -1;
    }

    // The calls of one operation since the last ResetCalls ("busy": those the SMB rule refused,
    // "held": those a held file refused).
    qint64 Calls(const QByteArray &Operation) const
    {
        QFile f(FilePath(QStringLiteral(".slowfs-ctl")));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith(Operation + ' '))
                return line.mid(Operation.size() + 1).toLongLong();
        return 0;
    }

private:
    void control(const QByteArray &Word) const
    {
        QFile f(FilePath(QStringLiteral(".slowfs-ctl")));
        if (f.open(QIODevice::WriteOnly))
            f.write(Word);
    }

    bool unmount(const QString &Option)
    {
        QProcess fusermount;
        fusermount.setProcessChannelMode(QProcess::MergedChannels);
        fusermount.setStandardOutputFile(QProcess::nullDevice());
        QStringList args{QStringLiteral("-u")};
        if (!Option.isEmpty())
            args << Option;
        fusermount.start(QStringLiteral("fusermount3"), args << root_.filePath(QStringLiteral("mnt")));
        return fusermount.waitForFinished(20000) && fusermount.exitCode() == 0;
    }

    bool onOtherDevice(const QString &Mount) const
    {
        struct stat a {}, b {};
        return ::stat(QFile::encodeName(Mount).constData(), &a) == 0 &&
               ::stat(QFile::encodeName(root_.path()).constData(), &b) == 0 && a.st_dev != b.st_dev;
    }

    QTemporaryDir root_;
    QString mount_, why_;
    QProcess server_;
};
