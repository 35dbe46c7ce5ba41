#include "framework/rtl/FileWriteParts.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/xattr.h>
#include <utility>

namespace FileWriteParts {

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

// The drives seen to keep no attributes at all, neither the user's nor an access list (a share's
// FUSE client): their files carry none, and each question would be a call to the drive.
TDriveSet &BareDrives()
{
    static TDriveSet bare;
    return bare;
}

bool KeepsNoAttributes(dev_t Device) { return BareDrives().Has(Device); }

void NoteKeepsNoAttributes(dev_t Device) { BareDrives().Note(Device); }

// The carried attributes of the entry named Named, not followed should it be a link; false and
// errno when they could not be read. A file system that keeps none has none, and says so in
// KeepsNone.
bool ReadCarriedAttributes(const char *Named, TAttributes &Attributes, bool &KeepsNone)
{
    KeepsNone = false;
    // Where the file system keeps none of the user's attributes, the access list alone is asked
    // for, by its name: the listing is not, which a share's FUSE client (smbnetfs) answers with an
    // I/O error, dropping its connection for a while.
    if (::lgetxattr(Named, "user.tarvix", nullptr, 0) < 0 && (errno == ENOTSUP || errno == ENOSYS)) {
        QByteArray value;
        if (ReadSized([&](char *Buf, size_t Size) { return ::lgetxattr(Named, kAccessList, Buf, Size); }, value)) {
            Attributes.append({kAccessList, value});
            return true;
        }
        KeepsNone = errno == ENOTSUP || errno == ENOSYS;
        return KeepsNone || errno == ENODATA;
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

bool GiveTheOldGroup(const struct stat &Old, int Temp, const struct stat *Made)
{
    // A new file takes the folder's group (a setgid folder's) or the user's; the old one's comes
    // back where the user is in it, and stays the folder's where not, as on any new file. The
    // change of group takes a setgid bit, which the mode gives back last.
    if (Made && Made->st_gid == Old.st_gid)
        return false;
    [[maybe_unused]] const int grouped = ::fchown(Temp, static_cast<uid_t>(-1), Old.st_gid);
    return true;
}

// Gives Temp, about to take the place of the user's own file Old (Name in the folder Dir), what
// Old carries besides its bytes, so that no one gains or loses the file by a save: its group
// its access list and the user's attributes, and its mode (its group: GiveTheOldGroup, first). Empty when
// kept, otherwise why not: the save then does not go ahead.
QString KeepWhatTheFileCarries(TFolder &Dir, const QByteArray &Name, const struct stat &Old, int Temp,
                               const struct stat *Made, const QString &Path)
{
    // Read by its name, which costs a share no call where its files carry none; where it carries
    // some, the entry there is looked at again after, so that another put at its name meanwhile
    // gives nothing.
    const QByteArray named = QFile::encodeName(Path);
    TAttributes attributes;
    bool keepsNone = KeepsNoAttributes(Old.st_dev);
    const bool read = keepsNone || ReadCarriedAttributes(named.constData(), attributes, keepsNone);
    const int err = errno;
    if (keepsNone)
        NoteKeepsNoAttributes(Old.st_dev);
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
    // A drive that may refuse the removal (it shows the file as another's) is asked whether there
    // is a list at all.
    const auto noList = [Temp] {
        return errno == ENODATA || errno == ENOTSUP || errno == ENOSYS ||
               (errno == EPERM && ::fgetxattr(Temp, kAccessList, nullptr, 0) < 0 &&
                (errno == ENODATA || errno == ENOTSUP || errno == ENOSYS));
    };
    const bool removed = !listed && !keepsNone && ::fremovexattr(Temp, kAccessList) == 0;
    if (!listed && !keepsNone && !removed && !noList())
        return QStringLiteral("the new file could not be given the access list of \"%1\" (%2)")
            .arg(Native(Path), QString::fromLocal8Bit(std::strerror(errno)));
    // A drive that shows every file with one owner and mode (a share mounted for every user)
    // gives the new file the old one's mode already, and may refuse to be asked. A mode already
    // the old one's is not set again where nothing since could have changed it (an access list
    // set or removed changes the group's rights).
    const bool untouched = Made && attributes.isEmpty() && !removed;
    if (untouched && (Made->st_mode & 07777) == (Old.st_mode & 07777))
        return {};
    if (::fchmod(Temp, Old.st_mode & 07777) != 0) {
        const int err = errno;
        struct stat made {};
        if (err != EPERM || ::fstat(Temp, &made) != 0 || (made.st_mode & 07777) != (Old.st_mode & 07777))
            return WriteFailureReason(err, Path);
    }
    return {};
}

bool ReadAccessList(int Fd, QByteArray &List)
{
    List.clear();
    if (ReadSized([&](char *Buf, size_t Size) { return ::fgetxattr(Fd, kAccessList, Buf, Size); }, List))
        return true;
    List.clear();
    return errno == ENODATA || errno == ENOTSUP || errno == ENOSYS;
}

namespace {

// An access list as the system keeps it in its attribute: a version, then entries of a tag,
// the rights and the user's or group's number.
struct TAclEntry
{
    quint16 Tag;
    quint16 Perm;
    quint32 Id;
};
enum : quint16 { kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08, kMask = 0x10, kOther = 0x20 };
constexpr quint32 kAclVersion = 2;
constexpr quint32 kNoId = 0xffffffffu;

QList<TAclEntry> ParseAcl(const QByteArray &List, mode_t Mode)
{
    QList<TAclEntry> entries;
    quint32 version = 0;
    if (List.size() >= 4)
        std::memcpy(&version, List.constData(), 4);
    if (List.size() >= 4 && (List.size() - 4) % 8 == 0 && version == kAclVersion) {
        for (qsizetype at = 4; at < List.size(); at += 8) {
            TAclEntry e {};
            std::memcpy(&e.Tag, List.constData() + at, 2);
            std::memcpy(&e.Perm, List.constData() + at + 2, 2);
            std::memcpy(&e.Id, List.constData() + at + 4, 4);
            entries << e;
        }
        return entries;
    }
    return {{kUserObj, quint16((Mode >> 6) & 7), kNoId},
            {kGroupObj, quint16((Mode >> 3) & 7), kNoId},
            {kOther, quint16(Mode & 7), kNoId}};
}

}  // namespace

void GiveCopyRights(int Fd, const struct stat &Old, const QByteArray &List)
{
    const bool grouped = ::fchown(Fd, static_cast<uid_t>(-1), Old.st_gid) == 0;
    // Read and write at most: the copy is no program to run.
    QList<TAclEntry> entries = ParseAcl(List, Old.st_mode);
    quint16 mask = 7, other = 0;
    for (const TAclEntry &e : entries) {
        if (e.Tag == kMask)
            mask = e.Perm;
        if (e.Tag == kOther)
            other = e.Perm & 6;
    }
    QList<TAclEntry> rights;
    quint16 owners = 0, newMask = 0;
    for (TAclEntry e : entries) {
        if (e.Tag == kMask)
            continue;
        e.Perm &= 6;
        if (e.Tag == kUser || e.Tag == kGroup || e.Tag == kGroupObj)
            e.Perm &= mask;
        // A group the copy could not be given reads it no more than others do.
        if (e.Tag == kGroupObj && !grouped)
            e.Perm &= other;
        if (e.Tag == kUserObj)
            owners = e.Perm;
        if (e.Tag == kUser && e.Id == Old.st_uid)
            continue;
        rights << e;
    }
    rights << TAclEntry{kUser, owners, Old.st_uid};
    for (const TAclEntry &e : rights)
        if (e.Tag == kUser || e.Tag == kGroup || e.Tag == kGroupObj)
            newMask |= e.Perm;
    rights << TAclEntry{kMask, newMask, kNoId};
    std::sort(rights.begin(), rights.end(),
              [](const TAclEntry &A, const TAclEntry &B) { return A.Tag != B.Tag ? A.Tag < B.Tag : A.Id < B.Id; });
    mode_t mode = 0;
    for (const TAclEntry &e : rights) {
        if (e.Tag == kUserObj)
            mode |= mode_t(e.Perm) << 6;
        if (e.Tag == kGroupObj)
            mode |= mode_t(e.Perm) << 3;
        if (e.Tag == kOther)
            mode |= e.Perm;
    }
    // The mode first: where the drive keeps no lists, it is what the copy has.
    [[maybe_unused]] const int moded = ::fchmod(Fd, mode);
    QByteArray acl;
    acl.append(reinterpret_cast<const char *>(&kAclVersion), 4);
    for (const TAclEntry &e : rights) {
        acl.append(reinterpret_cast<const char *>(&e.Tag), 2);
        acl.append(reinterpret_cast<const char *>(&e.Perm), 2);
        acl.append(reinterpret_cast<const char *>(&e.Id), 4);
    }
    [[maybe_unused]] const int listed = ::fsetxattr(Fd, kAccessList, acl.constData(), size_t(acl.size()), 0);
}

}  // namespace FileWriteParts
