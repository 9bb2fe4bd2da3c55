#include "platform/core/vectorstate.h"

#include "vectorregisters.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

using orv::test::upperHalvesInUse;

TEST(VectorState, SettlingClearsTheUpperHalvesOfTheVectorRegisters)
{
    if (!orv::test::canReadVectorState())
        GTEST_SKIP() << "this processor does not tell which registers are in use";
    orv::test::spoilUpperHalves();
    ASSERT_TRUE(upperHalvesInUse());
    orv::platform::settleVectorRegisters();
    EXPECT_FALSE(upperHalvesInUse());
}

TEST(VectorState, HashingATextLeavesTheUpperHalvesClear)
{
    if (!orv::test::canReadVectorState())
        GTEST_SKIP() << "this processor does not tell which registers are in use";
    // Qt's hash takes paths by length (a masked load under 32 bytes, whole 32-byte blocks
    // above): every length up to several blocks, through a table and a set as the program
    // uses them.
    QHash<QString, int> table;
    QSet<QString> names;
    QString key;
    for (int length = 0; length <= 100; ++length) {
        orv::platform::settleVectorRegisters();
        table.insert(key, length);
        EXPECT_FALSE(upperHalvesInUse()) << "insert of a key of " << length << " characters";
        orv::platform::settleVectorRegisters();
        EXPECT_EQ(table.value(key, -1), length);
        EXPECT_FALSE(upperHalvesInUse()) << "look-up of a key of " << length << " characters";
        orv::platform::settleVectorRegisters();
        names.insert(key.toUpper());
        EXPECT_FALSE(upperHalvesInUse()) << "set of a key of " << length << " characters";
        key += QChar(u'a' + length % 26);
    }
}

TEST(VectorState, TheHashOfATextIsTheLibrarysOwn)
{
    // A key hashed through the program's templates must land where Qt's own code for the
    // same table looks.
    using Hash = size_t (*)(QStringView, size_t) noexcept;
    const auto library = reinterpret_cast<Hash>(::dlsym(RTLD_NEXT, "_Z5qHash11QStringViewm"));
    ASSERT_NE(library, nullptr);
    const QString key = QStringLiteral("Via Roma 12, interno 3 \u00e8 \u20ac");
    for (const QString& text : {QString(), key.left(1), key.left(15), key.left(16), key, key.repeated(3)})
        for (size_t seed : {size_t(0), size_t(7), size_t(QHashSeed::globalSeed())})
            EXPECT_EQ(qHash(QStringView(text), seed), library(text, seed)) << text.size() << " characters";
}

} // namespace
