// A settings file in a folder where its writer cannot make a file (the folder belongs to
// another user, the file is shared with everyone): the writer rewrites the file in place,
// and readers in other processes still see each write whole or not at all.
#include "platform/core/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using orv::platform::IniFile;

namespace inplace_writes {

struct Counters {
    std::atomic<int> writerDone {0};
    std::atomic<long> writes {0};
    std::atomic<long> reads {0};
    std::atomic<long> mixed {0};
    std::atomic<long> inPlace {0};
};

const QString kIssuer = QStringLiteral("Ditta Emittente");
const QString kTail = QStringLiteral("Coda");
constexpr int kKeys = 13;
constexpr int kTailKeys = 2000;
constexpr int kWrites = 1000;

// The value every key of the issuer gets in write `round`: lengths vary, so the bytes
// after the section move with every write.
QString valueOf(int round) { return QString(1 + round % 23, QChar(u'a' + round % 26)) + QString::number(round); }

QStringList issuerKeys()
{
    QStringList keys;
    for (int i = 0; i < kKeys; ++i)
        keys << QStringLiteral("Campo%1").arg(i);
    return keys;
}

QStringList tailLines()
{
    QStringList lines;
    for (int i = 0; i < kTailKeys; ++i)
        lines << QStringLiteral("Chiave%1=valore della chiave numero %1").arg(i);
    return lines;
}


TEST(IniFileInPlace, ReadersNeverSeeHalfOfAWriteInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Orvanta.ini"));
    {
        QStringList lines {QStringLiteral("[") + kIssuer + QStringLiteral("]")};
        for (const QString& key : issuerKeys())
            lines << key + QLatin1Char('=') + valueOf(0);
        lines << QStringLiteral("[") + kTail + QStringLiteral("]") << tailLines();
        IniFile(path).setLines(lines);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    // As root the writer runs as another user in a folder of root's; otherwise the folder
    // is made read-only for everyone.
    const bool root = ::geteuid() == 0;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), root ? 0755 : 0555), 0);

    void* block = ::mmap(nullptr, sizeof(Counters), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    auto* shared = new (block) Counters;

    const pid_t writer = ::fork();
    if (writer == 0) {
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        IniFile ini(path);
        // Enough writes that the readers meet every stage of one many times over.
        for (int round = 1; round <= kWrites; ++round) {
            QList<std::pair<QString, QString>> values;
            for (const QString& key : issuerKeys())
                values.append({key, valueOf(round)});
            try {
                ini.writeStrings(kIssuer, values);
            } catch (...) {
                ::_exit(3);
            }
            shared->writes.fetch_add(1);
        }
        // The folder stayed untouched: every write went in place.
        shared->inPlace.store(::access(QFile::encodeName(dir.path()).constData(), W_OK) != 0 ? 1 : 0);
        shared->writerDone.store(1);
        ::_exit(0);
    }
    ASSERT_GT(writer, 0);
    QList<pid_t> readers;
    for (int r = 0; r < 3; ++r) {
        const pid_t reader = ::fork();
        if (reader == 0) {
            const QStringList tail = tailLines();
            const QStringList keys = issuerKeys();
            IniFile ini(path);
            while (!shared->writerDone.load()) {
                const QStringList values = ini.readStrings(kIssuer, keys, QStringLiteral("?"));
                const bool oneWrite = values.count(values.first()) == values.size() && values.first() != u"?";
                const bool tailWhole = ini.sectionValues(kTail) == tail;
                shared->reads.fetch_add(1);
                if (!oneWrite || !tailWhole)
                    shared->mixed.fetch_add(1);
            }
            ::_exit(0);
        }
        readers.append(reader);
    }
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
    shared->writerDone.store(1);
    for (const pid_t reader : readers) {
        ::waitpid(reader, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    EXPECT_EQ(shared->writes.load(), kWrites);
    EXPECT_EQ(shared->inPlace.load(), 1) << "the writer could write the folder: nothing was tried in place";
    EXPECT_GT(shared->reads.load(), 0);
    EXPECT_EQ(shared->mixed.load(), 0) << "of " << shared->reads.load() << " reads";
    EXPECT_EQ(IniFile(path).readString(kIssuer, QStringLiteral("Campo12"), QString()), valueOf(kWrites));
    EXPECT_EQ(IniFile(path).sectionValues(kTail), tailLines());
    ::munmap(block, sizeof(Counters));
}

} // namespace inplace_writes
