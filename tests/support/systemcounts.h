#pragma once
// Work the system counts for the process, for tests that bound work by counting it rather
// than by the clock.
#include <QFile>

#include <sys/resource.h>

namespace orv::test {

// Whether the process's memory comes from an allocator that holds freed memory back by its
// own rules (a sanitizer's, which keeps it aside to catch a use after it is freed): pages
// entered then say nothing of what the program reuses.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAllocatorOfItsOwn = true;
#elif defined(__has_feature)
inline constexpr bool kAllocatorOfItsOwn = __has_feature(address_sanitizer);
#else
inline constexpr bool kAllocatorOfItsOwn = false;
#endif

// Read calls the process has made so far (read, pread and the like); -1 where the system
// does not say.
inline qint64 readCalls()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("syscr:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Pages the process has entered for the first time so far (minor faults).
inline qint64 pagesEntered()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

} // namespace orv::test
