#pragma once
// What a file has beside its bytes, for tests of writers that replace a file: its access
// ACL as the system keeps it (the extended attribute "system.posix_acl_access"), its group
// and its permissions.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace orv::test {

// One entry of an ACL: its kind (the system's tags: 0x01 the owner, 0x02 a named user,
// 0x04 the owning group, 0x08 a named group, 0x10 the mask, 0x20 the others), its
// permissions (4 read, 2 write, 1 execute) and the user or group it names.
struct AclEntry {
    quint16 tag, perm;
    quint32 id = 0xFFFFFFFFu;
};
enum : quint16 { kAclUserObj = 0x01, kAclUser = 0x02, kAclGroupObj = 0x04, kAclMask = 0x10, kAclOther = 0x20 };

inline constexpr char kAccessAcl[] = "system.posix_acl_access";

// The attribute's bytes for an ACL of these entries, given in the system's order (by
// tag, then by id).
inline QByteArray aclBytes(std::initializer_list<AclEntry> entries)
{
    QByteArray out;
    const auto put = [&out](quint64 v, int size) {
        for (int i = 0; i < size; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    put(2, 4); // the version of the format
    for (const AclEntry& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return out;
}

// Gives the file the ACL; the system's reason when it cannot (a file system without ACLs).
inline QString setAcl(const QString& path, const QByteArray& acl)
{
    if (::setxattr(QFile::encodeName(path).constData(), kAccessAcl, acl.constData(), size_t(acl.size()), 0) == 0)
        return QString();
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The file's ACL attribute; empty when it has none.
inline QByteArray aclOf(const QString& path)
{
    char buffer[1024];
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), kAccessAcl, buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
}

// The file's status; all zero when it cannot be read.
inline struct stat statusOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        st = {};
    return st;
}

// A group to give a test's file: one the process does not run with where it may give any
// (as root), its own otherwise.
inline gid_t otherGroup() { return ::geteuid() == 0 ? gid_t(4321) : ::getegid(); }

} // namespace orv::test
