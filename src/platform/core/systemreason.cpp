#include "platform/core/systemreason.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace orv::platform {

namespace {

struct Cause {
    int error;
    const char* english; // the C library's own text, which Qt repeats
    const char* italian;
};

// The causes a user meets and can act on; several numbers share one cause.
constexpr Cause kCauses[] = {
    {ENOENT, "No such file or directory", "il file o la cartella non esiste"},
    {EACCES, "Permission denied", "permesso negato"},
    {EPERM, "Operation not permitted", "permesso negato"},
    {ENOSPC, "No space left on device", "il disco \u00e8 pieno"},
    {EDQUOT, "Disk quota exceeded", "il disco \u00e8 pieno"},
    {EBUSY, "Device or resource busy", "il file \u00e8 in uso"},
    {ETXTBSY, "Text file busy", "il file \u00e8 in uso"},
    {EAGAIN, "Resource temporarily unavailable", "il file \u00e8 in uso"},
    {EISDIR, "Is a directory", "con quel nome c'\u00e8 una cartella"},
    {ENOTDIR, "Not a directory", "una parte del percorso non \u00e8 una cartella"},
    {EROFS, "Read-only file system", "il disco \u00e8 in sola lettura"},
    {ENAMETOOLONG, "File name too long", "il nome \u00e8 troppo lungo"},
    {EMFILE, "Too many open files", "troppi file aperti"},
    {ENFILE, "Too many open files in system", "troppi file aperti"},
    {EIO, "Input/output error", "errore di lettura o scrittura sul disco"},
    {EFBIG, "File too large", "il file supera la dimensione massima consentita"},
    {ELOOP, "Too many levels of symbolic links", "i collegamenti formano un ciclo o sono troppi"},
};

const Cause* causeOf(int Error)
{
    for (const Cause& c : kCauses)
        if (c.error == Error)
            return &c;
    return nullptr;
}

bool sameText(const QString& Told, const QString& Known) { return Told.compare(Known, Qt::CaseInsensitive) == 0; }

} // namespace

QString systemReason(int Error)
{
    if (const Cause* c = causeOf(Error))
        return QString::fromUtf8(c->italian);
    const QString told = QString::fromLocal8Bit(std::strerror(Error)).trimmed();
    return QStringLiteral("errore di sistema %1 (%2)").arg(Error).arg(told);
}

QString systemReasonOf(const QString& Told)
{
    const QString told = Told.trimmed();
    if (told.isEmpty())
        return QStringLiteral("errore sconosciuto");
    for (const Cause& c : kCauses) {
        const QString english = QString::fromLatin1(c.english);
        // Qt tells a system error in its own words, translated when it has translations;
        // the C library in the language of the process's locale.
        if (sameText(told, english) || sameText(told, QCoreApplication::translate("QIODevice", c.english))
            || sameText(told, QString::fromLocal8Bit(std::strerror(c.error))))
            return QString::fromUtf8(c.italian);
    }
    return told;
}

QString pathReason(const QString& FileName)
{
    if (FileName.isEmpty())
        return QString();
    const QFileInfo info(FileName);
    if (info.isDir())
        return systemReason(EISDIR);
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        return QStringLiteral("la cartella \"%1\" non esiste").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isDir())
        return systemReason(ENOTDIR);
    return QString();
}

QString fileReason(const QFileDevice& File)
{
    const QString reason = pathReason(File.fileName());
    return reason.isEmpty() ? systemReasonOf(File.errorString()) : reason;
}

QString cannotCreateFile(const QString& FileName, const QString& Reason)
{
    return QStringLiteral("Impossibile creare il file \"%1\": %2.").arg(FileName, Reason);
}

QString cannotWriteFile(const QString& FileName, const QString& Reason)
{
    return QStringLiteral("Impossibile scrivere il file \"%1\": %2.").arg(FileName, Reason);
}

QString cannotOpenFile(const QString& FileName, const QString& Reason)
{
    return QStringLiteral("Impossibile aprire il file \"%1\": %2.").arg(FileName, Reason);
}

QString cannotReadFile(const QString& FileName, const QString& Reason)
{
    return QStringLiteral("Impossibile leggere il file \"%1\": %2.").arg(FileName, Reason);
}

} // namespace orv::platform
