#pragma once
// Work the system counts for the process, for tests that bound work by counting it rather
// than by the clock.
#include <QFile>

#include <sys/resource.h>

namespace orv::test {

// A count of the process's reading so far, by its name in the system's table ("syscr",
// "rchar"); -1 where the system does not say.
inline qint64 ioCount(const QByteArray& name)
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().toLongLong();
    return -1;
}

// Read calls the process has made so far (read, pread and the like).
inline qint64 readCalls() { return ioCount("syscr"); }
// Bytes the process has read so far, by any call.
inline qint64 bytesRead() { return ioCount("rchar"); }

// Pages the process has entered for the first time so far (minor faults).
inline qint64 pagesEntered()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

} // namespace orv::test
