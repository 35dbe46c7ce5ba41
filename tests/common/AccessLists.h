#pragma once
// Access lists of files and folders, set and read through their extended attributes as the
// system keeps them, and written as getfacl's short form: "u::rw-,u:1:rw-,g::---,m::rw-,o::---"
// (users and groups by number). A file without a list reads as the list its mode makes.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <utility>
#include <vector>

namespace AccessListsDetail {

// The system's form: a version, then entries sorted by kind and id.
constexpr uint32_t kVersion = 2;
constexpr uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08, kMask = 0x10, kOther = 0x20;
constexpr uint32_t kNoId = 0xffffffffu;

struct TEntry
{
    uint16_t Tag;
    uint16_t Perm;
    uint32_t Id;
};

inline QString Perms(uint16_t Perm)
{
    return QString(Perm & 4 ? 'r' : '-') + QString(Perm & 2 ? 'w' : '-') + QString(Perm & 1 ? 'x' : '-');
}

inline const char *Name(bool Default) { return Default ? "system.posix_acl_default" : "system.posix_acl_access"; }

}  // namespace AccessListsDetail

// Sets the list Text ("u::rw-,u:1:rw-,g::---,m::rw-,o::---") on Path, or its default list for new
// files when Path is a folder and Default is set.
inline bool SetAccessList(const QString &Path, const QString &Text, bool Default = false)
{
    using namespace AccessListsDetail;
    std::vector<TEntry> entries;
    for (const QString &item : Text.split(',')) {
        const QStringList f = item.split(':');
        if (f.size() != 3)
            return false;
        const uint16_t perm = uint16_t((f[2].contains('r') ? 4 : 0) | (f[2].contains('w') ? 2 : 0) | (f[2].contains('x') ? 1 : 0));
        const bool named = !f[1].isEmpty();
        const uint16_t tag = f[0] == "u" ? (named ? kUser : kUserObj)
                             : f[0] == "g" ? (named ? kGroup : kGroupObj)
                             : f[0] == "m" ? kMask
                                           : kOther;
        entries.push_back({tag, perm, named ? f[1].toUInt() : kNoId});
    }
    std::sort(entries.begin(), entries.end(),
              [](const TEntry &a, const TEntry &b) { return a.Tag != b.Tag ? a.Tag < b.Tag : a.Id < b.Id; });
    QByteArray bytes(reinterpret_cast<const char *>(&kVersion), 4);
    for (const TEntry &e : entries)
        bytes.append(reinterpret_cast<const char *>(&e), sizeof e);
    return ::setxattr(QFile::encodeName(Path).constData(), Name(Default), bytes.constData(), size_t(bytes.size()), 0) == 0;
}

// Path's list as getfacl shows it ("+" marks one that is more than its mode, as ls does), or
// empty when Path is not there.
inline QString AccessListOf(const QString &Path)
{
    using namespace AccessListsDetail;
    const QByteArray name = QFile::encodeName(Path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return {};
    char buf[1024];
    const ssize_t n = ::lgetxattr(name.constData(), Name(false), buf, sizeof buf);
    QStringList items;
    if (n < 4) {
        const mode_t m = st.st_mode;
        return QStringLiteral("u::%1,g::%2,o::%3").arg(Perms(uint16_t((m >> 6) & 7)), Perms(uint16_t((m >> 3) & 7)), Perms(uint16_t(m & 7)));
    }
    for (ssize_t at = 4; at + ssize_t(sizeof(TEntry)) <= n; at += sizeof(TEntry)) {
        TEntry e;
        std::memcpy(&e, buf + at, sizeof e);
        const QString who = e.Tag == kUser || e.Tag == kGroup ? QString::number(e.Id) : QString();
        const char *kind = e.Tag == kUserObj || e.Tag == kUser ? "u" : e.Tag == kGroupObj || e.Tag == kGroup ? "g" : e.Tag == kMask ? "m" : "o";
        items << QStringLiteral("%1:%2:%3").arg(QLatin1String(kind), who, Perms(e.Perm));
    }
    return items.join(',') + '+';
}
