#pragma once
// A folder served as a network drive for as long as the object lives: tests/common/slowfs.py
// through FUSE, every call waiting DelayMs, counted, and failing while the drive is dropped.
// Mounted() is false where FUSE cannot be used (not root, no /dev/fuse, no python3-fusepy).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

class TSlowFolder
{
public:
    TSlowFolder(const QString &Script, double DelayMs)
    {
        QDir(root_.path()).mkdir(QStringLiteral("src"));
        QDir(root_.path()).mkdir(QStringLiteral("mnt"));
        const QString mount = root_.filePath(QStringLiteral("mnt"));
        server_.setProcessChannelMode(QProcess::ForwardedChannels);
        server_.start(QStringLiteral("/usr/bin/python3"), {Script, root_.filePath(QStringLiteral("src")), mount,
                                                           QStringLiteral("--delay-ms"), QString::number(DelayMs)});
        if (!server_.waitForStarted(20000))
            return;
        // A busy machine may take seconds to start the server.
        for (int i = 0; i < 2000 && server_.state() == QProcess::Running; ++i) {
            if (onOtherDevice(mount)) {
                mount_ = mount;
                return;
            }
            QThread::msleep(10);
        }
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
    const QString &Path() const { return mount_; }
    // "drop", "restore", "reset" (the counts), "delay N".
    void Control(const QByteArray &Word) const
    {
        QFile f(mount_ + QStringLiteral("/.slowfs-ctl"));
        if (f.open(QIODevice::WriteOnly))
            f.write(Word);
    }
    // The calls that reached the drive since the last reset.
    qint64 Calls() const
    {
        QFile f(mount_ + QStringLiteral("/.slowfs-ctl"));
        return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed().split(' ').value(1).toLongLong() : -1;
    }

private:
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
    QString mount_;
    QProcess server_;
};
