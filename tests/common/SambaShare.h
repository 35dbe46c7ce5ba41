#pragma once
// A real SMB share for tests and benches, for as long as the object lives: Debian's Samba server
// (smbd) in a network namespace of its own, where it listens on that namespace's loopback only,
// and the share mounted through FUSE by smbnetfs, an SMB client that runs inside that network
// namespace (this kernel may have no SMB client of its own). A second client (smbhold.py) holds a
// file open there as a Windows program does. The server counts the requests it answers
// (`smbd profiling level = count`). Where it cannot be started (not root, no /dev/fuse, samba,
// smbnetfs, python3-samba or iproute2 missing), Started() is false and WhyNot() says why.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

class TSambaShare
{
public:
    // Script: the path of smbhold.py. ForEveryUser: mounted once for every user of the computer, as
    // a lab mounts its share (smbnetfs run by root with allow_other: every file shows as root's).
    explicit TSambaShare(const QString &HoldScript, bool ForEveryUser = false) : holdScript_(HoldScript)
    {
        if (::geteuid() != 0) {
            why_ = QStringLiteral("a network namespace of its own needs the test to run as root");
            return;
        }
        for (const char *tool : {"/dev/fuse", "/usr/sbin/smbd", "/usr/bin/smbnetfs", "/usr/bin/smbstatus",
                                 "/usr/bin/unshare", "/usr/bin/nsenter", "/usr/bin/fusermount3"})
            if (!QFileInfo::exists(QString::fromLatin1(tool))) {
                why_ = QStringLiteral("there is no %1 (samba, smbnetfs, fuse3 and util-linux are needed)").arg(tool);
                return;
            }
        const QString ip = QFileInfo::exists(QStringLiteral("/usr/sbin/ip")) ? QStringLiteral("/usr/sbin/ip")
                                                                                : QStringLiteral("/bin/ip");
        if (!QFileInfo::exists(ip)) {
            why_ = QStringLiteral("there is no ip (iproute2) to bring up the loopback of the server's namespace");
            return;
        }
        const QDir root(root_.path());
        for (const char *sub : {"share", "private", "lock", "state", "cache", "pid", "ncalrpc", "home/.smb", "mnt"})
            root.mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(root.filePath(QStringLiteral("share")), QFileDevice::Permissions(0x7777));
        const QByteArray r = QFile::encodeName(root_.path());
        write(QStringLiteral("smb.conf"),
              "[global]\n"
              "  server role = standalone server\n  workgroup = TARVIX\n  disable netbios = yes\n"
              "  smb ports = 445\n  interfaces = lo\n  bind interfaces only = yes\n"
              "  private dir = " + r + "/private\n  lock directory = " + r + "/lock\n"
              "  state directory = " + r + "/state\n  cache directory = " + r + "/cache\n"
              "  pid directory = " + r + "/pid\n  ncalrpc dir = " + r + "/ncalrpc\n"
              "  passdb backend = smbpasswd:" + r + "/private/smbpasswd\n"
              "  log file = " + r + "/smbd.log\n  max log size = 0\n"
              "  load printers = no\n  printing = bsd\n  printcap name = /dev/null\n  disable spoolss = yes\n"
              "  map to guest = Bad User\n  server min protocol = SMB2\n  smbd profiling level = count\n"
              "[share]\n  path = " + r + "/share\n  read only = no\n  guest ok = yes\n  force user = root\n");
        // The client's own configuration, in the home it is given.
        write(QStringLiteral("home/.smb/smb.conf"),
              "[global]\n  client min protocol = SMB2\n  workgroup = TARVIX\n  disable netbios = yes\n");
        write(QStringLiteral("home/.smb/smbnetfs.conf"), "smb_query_browsers false\nshow_hidden_hosts true\n");

        // smbd makes a session of its own, as it ends its process group when it stops.
        client_.setChildProcessModifier([] { ::setsid(); });
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.setStandardOutputFile(root.filePath(QStringLiteral("server.out")));
        server_.start(QStringLiteral("/usr/bin/unshare"),
                      {QStringLiteral("-n"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                       ip + QStringLiteral(" link set lo up && exec /usr/sbin/smbd --foreground -s ") +
                           root.filePath(QStringLiteral("smb.conf"))});
        QDeadlineTimer deadline(20000);
        if (!server_.waitForStarted(20000)) {
            why_ = QStringLiteral("smbd did not start");
            return;
        }
        // Listening on port 445 (hex 01BD) in its namespace, which its /proc tells.
        const QString tcp = QStringLiteral("/proc/%1/net/tcp").arg(server_.processId());
        while (!deadline.hasExpired() && server_.state() == QProcess::Running && !listening(tcp))
            QThread::msleep(20);
        if (!listening(tcp)) {
            why_ = QStringLiteral("smbd did not listen: ") + log(QStringLiteral("server.out")) + QLatin1Char(' ') +
                   log(QStringLiteral("smbd.log"));
            return;
        }
        netns_ = QStringLiteral("--net=/proc/%1/ns/net").arg(server_.processId());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        client_.setProcessEnvironment(env);
        client_.setProcessChannelMode(QProcess::MergedChannels);
        client_.setStandardOutputFile(root.filePath(QStringLiteral("client.out")));
        QStringList mount{netns_, QStringLiteral("/usr/bin/smbnetfs"), root.filePath(QStringLiteral("mnt")),
                          QStringLiteral("-f")};
        if (ForEveryUser) {
            mount << QStringLiteral("-o") << QStringLiteral("allow_other");
            ::chmod(QFile::encodeName(root_.path()).constData(), 0755);
        }
        client_.start(QStringLiteral("/usr/bin/nsenter"), mount);
        const QString share = root.filePath(QStringLiteral("mnt/127.0.0.1/share"));
        while (!deadline.hasExpired() && client_.state() != QProcess::NotRunning) {
            struct stat st {};
            if (::stat(QFile::encodeName(share).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
                path_ = share;
                return;
            }
            QThread::msleep(20);
        }
        why_ = QStringLiteral("smbnetfs did not mount the share: ") + log(QStringLiteral("client.out"));
    }
    ~TSambaShare()
    {
        holders_.clear();
        if (client_.state() != QProcess::NotRunning) {
            for (const char *option : {"-u", "-uz"}) {
                QProcess fusermount;
                fusermount.start(QStringLiteral("/usr/bin/fusermount3"),
                                 {QString::fromLatin1(option), QDir(root_.path()).filePath(QStringLiteral("mnt"))});
                if (fusermount.waitForFinished(20000) && fusermount.exitCode() == 0)
                    break;
            }
            if (!client_.waitForFinished(10000))
                client_.kill();
            client_.waitForFinished(5000);
        }
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(10000))
                server_.kill();
            server_.waitForFinished(5000);
        }
    }
    TSambaShare(const TSambaShare &) = delete;
    TSambaShare &operator=(const TSambaShare &) = delete;

    bool Started() const { return !path_.isEmpty(); }
    const QString &WhyNot() const { return why_; }
    // The share as the client mounts it.
    const QString &Path() const { return path_; }
    QString FilePath(const QString &Name) const { return path_ + QLatin1Char('/') + Name; }
    // The folder the server shares.
    QString SourcePath() const { return QDir(root_.path()).filePath(QStringLiteral("share")); }

    // Another client opens Name (a path in the share) with a share mode that lets others only read
    // it (DenyAll: not even that), as a spreadsheet holds a workbook; false when it could not.
    // Held until Release.
    bool Hold(const QString &Name, bool DenyAll = false)
    {
        auto holder = std::make_unique<QProcess>();
        holder->setChildProcessModifier([] { ::setsid(); });
        holder->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holder->start(QStringLiteral("/usr/bin/nsenter"),
                      {netns_, QStringLiteral("/usr/bin/python3"), holdScript_,
                       QDir(root_.path()).filePath(QStringLiteral("home/.smb/smb.conf")), QStringLiteral("127.0.0.1"),
                       QStringLiteral("share"), Name, DenyAll ? QStringLiteral("deny-all") : QStringLiteral("deny-write")});
        QDeadlineTimer deadline(20000);
        QByteArray said;
        while (!deadline.hasExpired() && !said.contains("held") && holder->state() != QProcess::NotRunning) {
            holder->waitForReadyRead(100);
            said += holder->readAllStandardOutput();
        }
        if (!said.contains("held"))
            return false;
        holders_.push_back(std::move(holder));
        return true;
    }
    // Every file held is closed by its client.
    void Release()
    {
        for (const auto &holder : holders_) {
            holder->closeWriteChannel();
            if (!holder->waitForFinished(10000))
                holder->kill();
        }
        holders_.clear();
    }

    // The requests the server has answered, by kind ("create", "write", "close", "getinfo",
    // "setinfo", ...). The server publishes its counts a moment late: read after Settle.
    QMap<QString, qint64> Requests() const
    {
        QProcess status;
        status.start(QStringLiteral("/usr/bin/smbstatus"),
                     {QStringLiteral("-s"), QDir(root_.path()).filePath(QStringLiteral("smb.conf")), QStringLiteral("--profile")});
        status.waitForFinished(20000);
        QMap<QString, qint64> counts;
        for (const QByteArray &line : status.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(':');
            const QByteArray key = parts.value(0).trimmed();
            if (parts.size() == 2 && key.startsWith("smb2_") && key.endsWith("_count"))
                counts.insert(QString::fromLatin1(key.mid(5, key.size() - 11)), parts[1].trimmed().toLongLong());
        }
        return counts;
    }
    static void Settle() { QThread::msleep(3000); }

private:
    void write(const QString &Name, const QByteArray &Text) const
    {
        QFile f(QDir(root_.path()).filePath(Name));
        if (f.open(QIODevice::WriteOnly))
            f.write(Text);
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QString log(const QString &Name) const
    {
        QFile f(QDir(root_.path()).filePath(Name));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed().right(2000) : QString();
    }
    static bool listening(const QString &Tcp)
    {
        QFile f(Tcp);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 3 && fields[1].endsWith(":01BD") && fields[3] == "0A")
                return true;
        }
        return false;
    }

    QTemporaryDir root_;
    QString holdScript_;
    QString path_, why_, netns_;
    QProcess server_, client_;
    std::vector<std::unique_ptr<QProcess>> holders_;
};
