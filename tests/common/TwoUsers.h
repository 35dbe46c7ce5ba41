#pragma once
// Ordinary users of one class's folders, for tests run as root: the student whose files must
// stay theirs, a classmate who shares files with the student or plants things in the shared
// folder before and during the student's work, and a third member of the class. Each acts for a
// scope through the effective ids and the groups alone: the real id stays root's, so a test
// switches from one to another and back.
#include "tests/common/AccessLists.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

struct TClassUser
{
    uid_t Uid;
    gid_t Gid;
};

// Each with a group of their own, and all in the class's group "users", as the members of a
// class's group folder are.
inline constexpr gid_t kClassGroup = 100;
inline constexpr TClassUser kStudent{65534, 65534};
inline constexpr TClassUser kClassmate{1, 1};
inline constexpr TClassUser kThirdClassmate{2, 2};

inline bool CanActAsOthers() { return ::getuid() == 0; }

inline QString ClassUserName(const TClassUser &User)
{
    const passwd *pw = ::getpwuid(User.Uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(User.Uid);
}

// The scope acts as User, in their own group and the class's, with the file-creation mask Mask
// (the student's keeps new files to themselves). Scopes nest: the ids, groups and mask before
// are put back.
class TActAs
{
public:
    explicit TActAs(const TClassUser &User, mode_t Mask = 077)
        : uid_(::geteuid()), gid_(::getegid()), mask_(::umask(Mask)), groups_(size_t(std::max(::getgroups(0, nullptr), 0)))
    {
        ::seteuid(0);
        groups_.resize(size_t(std::max(::getgroups(int(groups_.size()), groups_.data()), 0)));
        const gid_t groups[] = {User.Gid, kClassGroup};
        acting_ = ::setgroups(2, groups) == 0 && ::setegid(User.Gid) == 0 && ::seteuid(User.Uid) == 0;
    }
    ~TActAs()
    {
        ::seteuid(0);
        ::setgroups(groups_.size(), groups_.data());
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
    std::vector<gid_t> groups_;
    bool acting_ = false;
};

// A folder of the class, in the group "users": one every member writes in and replaces any file
// of (2775), one everyone writes in where only a file's owner replaces it (1777), or one of the
// class's alone whose default access list gives the group what the owner has (2770 with
// "default:group:users:rwx", set through AccessLists.h).
enum class TClassFolder { Group, Sticky, GroupListed };

inline bool MakeClassFolder(const QString &Path, TClassFolder Kind)
{
    const QByteArray name = QFile::encodeName(Path);
    return QDir().mkpath(Path) && ::chown(name.constData(), 0, kClassGroup) == 0 &&
           ::chmod(name.constData(), Kind == TClassFolder::Group ? 02775 : Kind == TClassFolder::Sticky ? 01777 : 02770) == 0 &&
           (Kind != TClassFolder::GroupListed ||
            SetAccessList(Path, QStringLiteral("u::rwx,g::rwx,g:%1:rwx,m::rwx,o::---").arg(kClassGroup), true));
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
