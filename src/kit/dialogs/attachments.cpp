/*
 * Manages the attachment folder inside the program folder: it checks names, copies the chosen
 * files into the folder and builds the command that opens a stored file. Every folder path is made
 * by joining the folder text to a name, so each function that builds one first requires a bare
 * name. Copies go through ReplacingFile: a target is written in blocks and only a successful
 * commit counts as Copied.
 */
#include "kit/dialogs/attachments.h"

#include "platform/core/cp1252.h"
#include "platform/core/replacefile.h"
#include "platform/core/services.h"
#include "platform/core/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace orv::kit {
using namespace orv::platform;
} // namespace orv::kit

namespace orv::kit {

namespace {

constexpr int kStoredNameLength = 250;  // the record fields File01 to File03

bool bareName(const QString& name)
{
    // A bare name is not empty, is neither "." nor "..", and contains no '/' and no NUL character.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(QLatin1Char('/')) &&
           !name.contains(QChar(0));
}

// QFile::encodeName gives the local 8-bit file name, which std::filesystem can then compare.
std::filesystem::path fsPath(const QString& p) { return std::filesystem::path(QFile::encodeName(p).toStdString()); }

} // namespace

QString attachmentFolder() { return programFile(QStringLiteral("Documenti_Allegati/")); }

QString attachmentName(const QString& chosenPath) { return QFileInfo(chosenPath).fileName(); }

bool storableAttachmentName(const QString& name)
{
    // A name is storable only if it is bare, at most kStoredNameLength characters long, unchanged
    // by trimming (so it has no leading or trailing spaces) and fully encodable in cp1252.
    return bareName(name) && name.size() <= kStoredNameLength && trimmed(name) == name && platform::cp1252::canEncode(name);
}

bool attachmentExists(const QString& name) { return bareName(name) && QFileInfo::exists(attachmentFolder() + name); }

bool isStoredCopy(const QString& chosenPath, const QString& name)
{
    std::error_code ec;
    // The error_code overload returns false instead of throwing when either path cannot be
    // checked. The check runs only when the stored name exists.
    return attachmentExists(name) && std::filesystem::equivalent(fsPath(chosenPath), fsPath(attachmentFolder() + name), ec);
}

CopyResult copyAttachment(const QString& chosenPath, const QString& name)
{
    if (!bareName(name)) return CopyResult::Failed;
    // Copying a file onto itself would empty it: the copy is already where it belongs.
    if (isStoredCopy(chosenPath, name)) return CopyResult::AlreadyThere;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(attachmentFolder())) return CopyResult::Failed;
    QFile source(chosenPath);
    if (!source.open(QIODevice::ReadOnly)) return CopyResult::Failed;
    platform::ReplacingFile target(attachmentFolder() + name);
    if (!target.begin()) return CopyResult::Failed;
    QByteArray block;
    // Reads in blocks of 1 << 20 bytes. A read error also ends the loop with an empty block, so
    // source.error() is what tells a read failure apart from the end of the file.
    while (!(block = source.read(1 << 20)).isEmpty())
        if (target.write(block) != block.size()) return CopyResult::Failed;
    if (source.error() != QFileDevice::NoError) return CopyResult::Failed;
    // If any step before this one fails, commit is never reached.
    return target.commit() ? CopyResult::Copied : CopyResult::Failed;
}

QString attachmentOpenCommand(const QString& name)
{
    const QString n = trimmed(name);
    if (!bareName(n)) return {};
    // The full path is wrapped in double quotes so that spaces in it do not split the command.
    return QLatin1Char('"') + attachmentFolder() + n + QLatin1Char('"');
}

} // namespace orv::kit
