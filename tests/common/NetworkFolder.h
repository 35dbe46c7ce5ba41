#pragma once
// A folder on a network drive for a test or a bench: tests/common/slowfs.py serves a folder of its
// own through FUSE, every call a few milliseconds away, and drops and restores the drive on request.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <sys/mount.h>
#include <sys/stat.h>

class TNetworkFolder
{
public:
    // Server: the path of slowfs.py.
    TNetworkFolder(int DelayMs, const QString &Server)
    {
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse")) || !QFileInfo::exists(Server)) {
            why_ = QStringLiteral("there is no /dev/fuse, or no %1").arg(Server);
            return;
        }
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start(QStringLiteral("/usr/bin/python3"), {Server, source_.path(), mount_.path(), QStringLiteral("--delay-ms"),
                                                           QString::number(DelayMs)});
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && server_.state() != QProcess::NotRunning && !mounted())
            QThread::msleep(10);
        mounted_ = mounted();
        if (!mounted_) {
            server_.waitForFinished(100);
            why_ = QStringLiteral("FUSE could not mount here (fuse3 and python3-fusepy, and the right to mount, are "
                                  "needed): ") +
                   QString::fromLocal8Bit(server_.readAll()).trimmed();
        }
    }
    ~TNetworkFolder()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(mount_.path()).constData(), MNT_DETACH);
        server_.terminate();
        if (!server_.waitForFinished(3000))
            server_.kill();
        server_.waitForFinished(1000);
    }
    TNetworkFolder(const TNetworkFolder &) = delete;
    TNetworkFolder &operator=(const TNetworkFolder &) = delete;

    // Empty when the drive is there; otherwise why not.
    const QString &WhyNot() const { return why_; }
    QString Path() const { return mount_.path(); }
    QString FilePath(const QString &Name) const { return mount_.filePath(Name); }

    // Every call but those on the control file fails (EIO) until Restore.
    void Drop() { control("drop"); }
    void Restore() { control("restore"); }
    // Milliseconds per call from now on.
    void SetDelay(int Ms) { control("delay " + QByteArray::number(Ms)); }

private:
    bool mounted() const
    {
        struct stat at {}, above {};
        return ::stat(QFile::encodeName(mount_.path()).constData(), &at) == 0 &&
               ::stat(QFile::encodeName(mount_.path() + QStringLiteral("/..")).constData(), &above) == 0 &&
               at.st_dev != above.st_dev;
    }
    void control(const QByteArray &Word)
    {
        QFile f(mount_.filePath(QStringLiteral(".slowfs-ctl")));
        if (f.open(QIODevice::WriteOnly))
            f.write(Word);
    }

    QTemporaryDir source_, mount_;
    QProcess server_;
    QString why_;
    bool mounted_ = false;
};
