#pragma once
// Two ordinary users of one class's folders, for tests run as root: the student whose files must
// stay theirs, and a classmate who plants things in the shared folder before and during the
// student's work. Each acts for a scope through the effective ids alone: the real id stays
// root's, so a test switches from one to the other and back.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

struct TClassUser
{
    uid_t Uid;
    gid_t Gid;
};

// Both in the group "users", as the members of a class's group folder are.
inline constexpr TClassUser kStudent{65534, 100};
inline constexpr TClassUser kClassmate{1, 100};

inline bool CanActAsOthers() { return ::getuid() == 0; }

inline QString ClassUserName(const TClassUser &User)
{
    const passwd *pw = ::getpwuid(User.Uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(User.Uid);
}

// The scope acts as User with the file-creation mask Mask (the student's keeps new files to
// themselves). Scopes nest: the ids and mask before are put back.
class TActAs
{
public:
    explicit TActAs(const TClassUser &User, mode_t Mask = 077)
        : uid_(::geteuid()), gid_(::getegid()), mask_(::umask(Mask))
    {
        ::seteuid(0);
        acting_ = ::setegid(User.Gid) == 0 && ::seteuid(User.Uid) == 0;
    }
    ~TActAs()
    {
        ::seteuid(0);
        ::setegid(gid_);
        ::seteuid(uid_);
        ::umask(mask_);
    }
    TActAs(const TActAs &) = delete;
    TActAs &operator=(const TActAs &) = delete;
    bool Acting() const { return acting_; }

private:
    uid_t uid_;
    gid_t gid_;
    mode_t mask_;
    bool acting_ = false;
};

// A folder of the class: in the group "users", either one every member writes in and replaces
// any file of (2775), or one everyone writes in where only a file's owner replaces it (1777).
enum class TClassFolder { Group, Sticky };

inline bool MakeClassFolder(const QString &Path, TClassFolder Kind)
{
    const QByteArray name = QFile::encodeName(Path);
    return QDir().mkpath(Path) && ::chown(name.constData(), 0, kStudent.Gid) == 0 &&
           ::chmod(name.constData(), Kind == TClassFolder::Group ? 02775 : 01777) == 0;
}

// A folder of User's alone (a home), with Mode.
inline bool MakeUsersFolder(const QString &Path, const TClassUser &User, mode_t Mode = 0700)
{
    const QByteArray name = QFile::encodeName(Path);
    return QDir().mkpath(Path) && ::chown(name.constData(), User.Uid, User.Gid) == 0 && ::chmod(name.constData(), Mode) == 0;
}

// Writes Bytes as a new file of User's with Mode (the mask set aside).
inline bool MakeUsersFile(const QString &Path, const TClassUser &User, const QByteArray &Bytes, mode_t Mode)
{
    const QByteArray name = QFile::encodeName(Path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, Mode);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, Bytes.constData(), size_t(Bytes.size())) == Bytes.size();
    return ::close(fd) == 0 && written && ::chown(name.constData(), User.Uid, User.Gid) == 0 &&
           ::chmod(name.constData(), Mode) == 0;
}

// What the system says of an entry, a link not followed.
struct TEntry
{
    uid_t Owner = 0;
    mode_t Mode = 0;
    bool Exists = false;
    bool Link = false;
    bool Plain = false;
};

inline TEntry EntryOf(const QString &Path)
{
    struct stat st {};
    TEntry e;
    if (::lstat(QFile::encodeName(Path).constData(), &st) != 0)
        return e;
    return {st.st_uid, mode_t(st.st_mode & 07777), true, S_ISLNK(st.st_mode), S_ISREG(st.st_mode)};
}
