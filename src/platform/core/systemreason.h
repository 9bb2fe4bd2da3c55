#pragma once
// Why the system refused something, in the program's language. The system and Qt tell
// their reasons in English (or in whatever language their own translations have); a
// sentence of ours that carries such a reason would read half in one language, half in
// another. The common causes get words of their own; any other keeps the system's text
// and its number, so that it can still be looked up.
#include <QString>

class QFileDevice;

namespace orv::platform {

// The reason for a system error number (errno), lower-case, to follow a colon.
QString systemReason(int Error);

// The reason a system or Qt text tells, when it is one of the common causes; otherwise
// the text itself (an empty text gives "errore sconosciuto").
QString systemReasonOf(const QString& Told);

// What the path of a file shows of why it cannot be made there (a folder in the way, a
// folder that does not exist, a file where a folder should be); empty when it shows nothing.
QString pathReason(const QString& FileName);

// The reason a file could not be opened, written or completed: what its path shows, or
// else what the device told.
QString fileReason(const QFileDevice& File);

// The program's sentences for a file that cannot be made, written or read, each ending
// with its reason.
QString cannotCreateFile(const QString& FileName, const QString& Reason);
QString cannotWriteFile(const QString& FileName, const QString& Reason);
QString cannotOpenFile(const QString& FileName, const QString& Reason);
QString cannotReadFile(const QString& FileName, const QString& Reason);

} // namespace orv::platform
