/*
 * These functions read and write the program's settings file and build the messages shown when a
 * write fails. Start numbers go through a fixed table that links each caller tag to a settings
 * section and a window caption. Reading and writing both look up the tag first, so an unknown tag
 * reads as empty and writes nothing. Each call opens the settings file afresh through
 * settingsFile. writeSettingsWhole checks every value against Windows-1252 before writing, so a
 * section's keys are written all together or not at all.
 */
#include "kit/dialogs/settings.h"

#include "archive/helpers.h"
#include "platform/core/cp1252.h"
#include "platform/core/formats.h"
#include "platform/core/services.h"
#include "platform/core/text.h"

namespace orv::kit {
using namespace orv::archive;
using namespace orv::platform;
} // namespace orv::kit

namespace orv::kit {

namespace {

// The same key holds the start number in every kind's section.
const QString kStartKey = QStringLiteral("Inizio");

// A tag is matched only after trimming, and only exactly, so " ddt " finds the last entry and
// "DDT" finds nothing.
const StartNumberKind kKinds[] = {
    {QStringLiteral("contratti"), QStringLiteral("Numerazione Contratti"),
     QStringLiteral(" Impostazione inizio numerazione contratti")},
    {QStringLiteral("lavoro"), QStringLiteral("Numerazione Schede Lavoro"),
     QStringLiteral(" Impostazione inizio numerazione Schede di Lavoro")},
    {QStringLiteral("preventivi"), QStringLiteral("Numerazione Preventivi"),
     QStringLiteral("Impostazione inizio numerazione preventivi")},
    {QStringLiteral("ddt"), QStringLiteral("Numerazione Documenti di Trasporto"),
     QStringLiteral("Impostazione inizio numerazione Documenti di Trasporto")},
};

} // namespace

IniFile settingsFile() { return IniFile(programFile(QStringLiteral("Orvanta.ini"))); }

const StartNumberKind* startNumberKind(const QString& tag)
{
    const QString t = trimmed(tag);
    for (const StartNumberKind& k : kKinds) {
        if (k.tag == t) return &k;
    }
    return nullptr;
}

QString readStartNumber(const QString& tag)
{
    const StartNumberKind* kind = startNumberKind(tag);
    // A missing file or key gives the empty text, which is the default passed here.
    return kind ? settingsFile().readString(kind->section, kStartKey, QString()) : QString();
}

void writeStartNumber(const QString& tag, const QString& value)
{
    if (const StartNumberKind* kind = startNumberKind(tag)) settingsFile().writeString(kind->section, kStartKey, value);
}

QString settingsWriteFailure(const QString& what, const IniFileError& error)
{
    QString cause;
    // Each cause adds its own second paragraph to the caller's first sentence.
    switch (error.cause()) {
    case IniFileError::Cause::DiskFull:
        cause = u"Il disco che contiene la cartella di installazione del programma \u00e8 pieno: liberare spazio sul "
                u"disco e riprovare."_qs;
        break;
    case IniFileError::Cause::InUse:
        cause = u"Il file delle impostazioni \u00e8 in uso da un'altra postazione e non \u00e8 stato modificato. "
                u"Riprovare tra qualche istante."_qs;
        break;
    case IniFileError::Cause::Other:
        cause = u"Accertarsi di possedere i privilegi di scrittura nella cartella di installazione del programma."_qs;
        break;
    case IniFileError::Cause::NotAFile:
        // The file's name and why, in the program's words.
        cause = QString::fromUtf8(error.what());
        break;
    }
    // The message reads: the caller's sentence, a blank line (two CR LF pairs), then the cause.
    return what + u"\r\n\r\n"_qs + cause;
}

QString writeSettingsWhole(IniFile& file, const QString& section, const QList<std::pair<QString, QString>>& values)
{
    for (const auto& [key, value] : values)
        if (QString c = platform::cp1252::firstMissing(value); !c.isEmpty()) return c;
    // Only when every value passes is the whole list written, in a single call.
    file.writeStrings(section, values);
    return {};
}

QString settingsLostCharacter(const QString& what, const QString& character)
{
    return what + u"\r\n\r\nIl carattere \"%1\" non pu\u00f2 essere salvato nel file delle impostazioni, che conserva i "
                  u"dati salvati in precedenza."_qs.arg(platform::namedCharacter(character));
}

QString normalisedStartNumber(const QString& text)
{
    const QString t = trimmed(text);
    long double v = 0;
    // A text that is empty after trimming, or that does not parse, gives "1".
    if (t.isEmpty() || !tryStrToFloat(t, v)) return QStringLiteral("1");
    // The value is narrowed to double and rounded to 0 decimals by Arrotonda, so "007" parses as 7
    // and is kept as "7".
    return floatToStr(Arrotonda(double(v), 0));
}

} // namespace orv::kit
