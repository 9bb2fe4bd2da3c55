#pragma once
// The records this program itself wrote last, and by which command. A record found changed
// since a card was loaded was changed either by another workstation or by another window
// of this one (the article import unloading an article that the warehouse editor shows):
// the question before overwriting it says which.
#include <QByteArray>
#include <QString>

#include <optional>

namespace orv::archive {

// Notes that this program wrote `record` as record `index` of the archive at `path`; `by`
// names the command for the questions ("" when there is nothing more to say).
void noteOwnWrite(const QString& path, qint64 index, const QByteArray& record, const QString& by);

// What noteOwnWrite() was told of the last write of record `index` when the record still
// holds exactly those bytes; nothing when this program did not write what it holds now.
std::optional<QString> ownWrite(const QString& path, qint64 index, const QByteArray& record);

} // namespace orv::archive
