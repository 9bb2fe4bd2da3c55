// Reasons from the system told in Italian: the common causes by number, by the text the
// system or Qt gave, and by what a file's path shows; any other cause still named.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include "platform/core/systemreason.h"

using namespace orv::platform;

namespace {

// Each cause is checked by errno through systemReason and by the C library's message through
// systemReasonOf, and both must give the same words; several numbers share one phrase, as EACCES
// and EPERM do.
TEST(SystemReason, CommonCausesHaveItalianWordsWhetherToldByNumberOrByText)
{
    struct Case {
        int error;
        const char* italian;
    };
    const Case cases[] = {
        {ENOENT, "il file o la cartella non esiste"},
        {EACCES, "permesso negato"},
        {EPERM, "permesso negato"},
        {ENOSPC, "il disco \u00e8 pieno"},
        {EDQUOT, "il disco \u00e8 pieno"},
        {ETXTBSY, "il file \u00e8 in uso"},
        {EBUSY, "il file \u00e8 in uso"},
        {EAGAIN, "il file \u00e8 in uso"},
        {EISDIR, "con quel nome c'\u00e8 una cartella"},
        {ENOTDIR, "una parte del percorso non \u00e8 una cartella"},
        {EROFS, "il disco \u00e8 in sola lettura"},
    };
    for (const Case& c : cases) {
        // Names the errno value of a failing row.
        SCOPED_TRACE(c.error);
        EXPECT_EQ(systemReason(c.error), QString::fromUtf8(c.italian));
        // The system's own text, as Qt and the C library hand it on.
        EXPECT_EQ(systemReasonOf(QString::fromLocal8Bit(std::strerror(c.error))), QString::fromUtf8(c.italian));
    }
}

// A cause without Italian words: by number it reads "errore di sistema N (text)", by text it comes
// back unchanged, and an empty text gives "errore sconosciuto".
TEST(SystemReason, OtherCausesKeepTheSystemsTextAndNumber)
{
    const QString told = QString::fromLocal8Bit(std::strerror(EXDEV));
    EXPECT_EQ(systemReason(EXDEV), QStringLiteral("errore di sistema %1 (%2)").arg(EXDEV).arg(told));
    EXPECT_EQ(systemReasonOf(QStringLiteral("Protocol error from the device")),
              QStringLiteral("Protocol error from the device"));
    EXPECT_EQ(systemReasonOf(QString()), QStringLiteral("errore sconosciuto"));
}

// Each path fails to open for a reason found on disk: an existing folder, a missing parent folder
// that the reason names, or a plain file standing where a folder should be.
TEST(SystemReason, FileReasonReadsThePathBeforeTheDevicesWords)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir base(dir.path());
    ASSERT_TRUE(base.mkdir(QStringLiteral("cartella")));
    QFile plain(base.filePath(QStringLiteral("semplice")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // Closed empty, "semplice" is a regular file, so it cannot hold DDT.pdf.
    plain.close();

    struct Case {
        QString path, reason;
    };
    const Case cases[] = {
        {base.filePath(QStringLiteral("cartella")), QStringLiteral("con quel nome c'\u00e8 una cartella")},
        {base.filePath(QStringLiteral("manca/DDT.pdf")),
         QStringLiteral("la cartella \"%1\" non esiste").arg(base.filePath(QStringLiteral("manca")))},
        {base.filePath(QStringLiteral("semplice/DDT.pdf")),
         QStringLiteral("una parte del percorso non \u00e8 una cartella")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QFile file(c.path);
        // The case stops here if the open succeeds, since there would be no failure for fileReason
        // to read.
        ASSERT_FALSE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(fileReason(file), c.reason);
    }

    QFile full(QStringLiteral("/dev/full"));
    // Where /dev/full exists, every write to it fails for lack of space; Unbuffered makes write()
    // reach the device at once. Without that device the check is skipped.
    if (full.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        EXPECT_EQ(full.write("x", 1), -1);
        EXPECT_EQ(fileReason(full), QStringLiteral("il disco \u00e8 pieno"));
    }
}

} // namespace
