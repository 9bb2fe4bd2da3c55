#pragma once
#include <sys/fsuid.h>
#include <unistd.h>

namespace orv::test {

// Permission bits bind root too while this lives: the file-system user becomes nobody,
// so tests of read-only folders and files mean the same under CI's root.
class Unprivileged {
public:
    Unprivileged()
    {
        if (geteuid() == 0) {
            setfsgid(65534);
            setfsuid(65534);
        }
    }
    ~Unprivileged()
    {
        if (geteuid() == 0) {
            setfsuid(0);
            setfsgid(0);
        }
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;
};

} // namespace orv::test
