#pragma once
// Whether the record locks that archives and settings files rely on reach every
// workstation that uses a folder. On a local disk, on SMB and on NFS with locking they do;
// on a FUSE mount that keeps its locks on the machine that took them (sshfs, bindfs, many
// NAS front ends), on NFS mounted without locking and on SMB mounted without byte-range
// locks they do not, and two workstations saving at once lose each other's work with
// nothing to tell them.
#include <QString>

#include <optional>

namespace orv::platform {

// The file system a folder lies on, as the system describes its mount.
struct MountFacts {
    long long magic = 0;  // statfs f_type
    QString type;         // "ext4", "nfs4", "cifs", "fuse.sshfs", ...
    QString options;      // the mount's and the file system's options, comma-separated
};

// Whether locks taken on a mount of this kind reach the other clients of the folder.
bool locksReachOtherClients(const MountFacts& mount);

// The facts of the mount that holds `folder`; nothing when they cannot be learnt.
std::optional<MountFacts> mountOf(const QString& folder);

// False only when the folder is known to lie where locks do not reach other clients.
bool folderSharesLocks(const QString& folder);

// Whether the size and times of a file on a file system of this kind (statfs f_type)
// change with every change of its bytes. FAT keeps no change time and its modification
// time in steps of two seconds, and a FUSE file system shows whatever times its program
// gives (a FAT disk through FUSE keeps them unchanged by a write of the same size).
bool timesShowChanges(long long magic);

} // namespace orv::platform
