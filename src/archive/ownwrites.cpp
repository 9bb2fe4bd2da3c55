#include "archive/ownwrites.h"

#include <QDir>
#include <QList>

#include <mutex>

namespace orv::archive {

namespace {

struct OwnWrite {
    QString path;
    qint64 index = 0;
    QByteArray record;
    QString by;
};

// The last writes only: a card loaded long before a few dozen other writes of this program
// is asked about as another workstation's change, which is the cautious wording.
constexpr qsizetype kKept = 64;

std::mutex gLock;
QList<OwnWrite>& writes()
{
    static QList<OwnWrite> w;
    return w;
}

QString key(const QString& path) { return QDir::cleanPath(path); }

} // namespace

void noteOwnWrite(const QString& path, qint64 index, const QByteArray& record, const QString& by)
{
    const std::lock_guard guard(gLock);
    QList<OwnWrite>& w = writes();
    const QString k = key(path);
    w.removeIf([&](const OwnWrite& o) { return o.index == index && o.path == k; });
    if (w.size() >= kKept) w.removeFirst();
    w.append({k, index, record, by});
}

std::optional<QString> ownWrite(const QString& path, qint64 index, const QByteArray& record)
{
    const std::lock_guard guard(gLock);
    const QString k = key(path);
    for (const OwnWrite& o : writes())
        if (o.index == index && o.path == k)
            return o.record == record ? std::optional<QString>(o.by) : std::nullopt;
    return std::nullopt;
}

} // namespace orv::archive
