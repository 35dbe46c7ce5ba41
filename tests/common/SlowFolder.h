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
        for (int i = 0; i < 500 && server_.waitForStarted(0) && server_.state() != QProcess::NotRunning; ++i) {
            if (onOtherDevice(mount)) {
                mount_ = mount;
                return;
            }
            QThread::msleep(10);
        }
    }
    ~TSlowFolder()
    {
        if (!mount_.isEmpty())
            QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), mount_});
        if (!server_.waitForFinished(5000))
            server_.kill();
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
