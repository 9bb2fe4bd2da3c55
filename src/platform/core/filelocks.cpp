#include "platform/core/filelocks.h"

#include <QFile>
#include <QStringList>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace orv::platform {

namespace {

constexpr long long kFuseMagic = 0x65735546;
constexpr long long kFatMagic = 0x4d44;
constexpr long long kExFatMagic = 0x2011BAB0;

// FUSE file systems that hand record locks to a server every client asks: a cluster file
// system keeps them for all its clients. Every other FUSE mount keeps them in the kernel
// of the machine that took them.
constexpr const char* kFuseForwarding[] = {"glusterfs", "ceph-fuse", "ceph", "lizardfs", "moosefs", "beegfs"};

bool hasOption(const QString& options, const QString& name)
{
    for (const QString& option : options.split(u',')) {
        if (option == name || option.startsWith(name + u'='))
            return true;
    }
    return false;
}

// The fields of one line of the mount table: mount point escapes ("\040" for a blank)
// are not needed, only device numbers, type and options.
struct MountLine {
    unsigned major = 0, minor = 0;
    QString type, options;
};

std::optional<MountLine> parseMountLine(const QString& line)
{
    const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
    const qsizetype dash = fields.indexOf(QStringLiteral("-"));
    if (dash < 6 || dash + 1 >= fields.size())
        return std::nullopt;
    const QStringList device = fields[2].split(u':');
    if (device.size() != 2)
        return std::nullopt;
    MountLine m;
    m.major = device[0].toUInt();
    m.minor = device[1].toUInt();
    m.type = fields[dash + 1];
    m.options = fields[5];
    if (dash + 3 < fields.size())
        m.options += u',' + fields[dash + 3];
    return m;
}

} // namespace

bool locksReachOtherClients(const MountFacts& mount)
{
    const QString& type = mount.type;
    if (mount.magic == kFuseMagic || type.startsWith(u"fuse")) {
        // A FUSE file system on a disk of this machine: every workstation reaches it
        // through this machine's own kernel, which keeps the locks.
        if (type == u"fuseblk")
            return true;
        const QString sub = type.startsWith(u"fuse.") ? type.mid(5) : QString();
        for (const char* name : kFuseForwarding)
            if (sub == QLatin1String(name))
                return true;
        return false;
    }
    if (type == u"nfs" || type == u"nfs4")
        return !hasOption(mount.options, QStringLiteral("nolock")) && !hasOption(mount.options, QStringLiteral("local_lock=all"))
            && !hasOption(mount.options, QStringLiteral("local_lock=posix"));
    if (type == u"cifs" || type == u"smb3")
        return !hasOption(mount.options, QStringLiteral("nobrl"));
    return true;
}

std::optional<MountFacts> mountOf(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    struct stat st {};
    struct statfs fs {};
    if (::stat(name.constData(), &st) != 0 || ::statfs(name.constData(), &fs) != 0)
        return std::nullopt;
    MountFacts facts;
    facts.magic = static_cast<long long>(fs.f_type);
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (table.open(QIODevice::ReadOnly)) {
        // The last mount of the device is the one that shows at its mount point.
        for (const QByteArray& raw : table.readAll().split('\n')) {
            const auto m = parseMountLine(QString::fromUtf8(raw));
            if (m && m->major == major(st.st_dev) && m->minor == minor(st.st_dev)) {
                facts.type = m->type;
                facts.options = m->options;
            }
        }
    }
    return facts;
}

bool folderSharesLocks(const QString& folder)
{
    const auto facts = mountOf(folder);
    return !facts || locksReachOtherClients(*facts);
}

bool timesShowChanges(long long magic)
{
    return magic != kFuseMagic && magic != kFatMagic && magic != kExFatMagic;
}

} // namespace orv::platform
