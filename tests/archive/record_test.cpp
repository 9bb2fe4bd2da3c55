#include <gtest/gtest.h>

#include "archive/record.h"
#include "platform/core/cp1252.h"

using namespace orv::archive;

namespace {
const RecordLayout& smallLayout()
{
    static const RecordLayout l{{u"Nome"_qs, 5, u"txtNome"_qs}, {u"Flag"_qs, 2, u"chkFlag"_qs, FieldKind::Flag},
                                {u"Note"_qs, 3, u"txtNote"_qs}};
    return l;
}
} // namespace

TEST(RecordCodec, OffsetsAreWidthPlusLengthByte)
{
    const RecordLayout& l = smallLayout();
    EXPECT_EQ(l.size(), 6 + 3 + 4);
    EXPECT_EQ(l.offset(0), 0);
    EXPECT_EQ(l.offset(1), 6);
    EXPECT_EQ(l.offset(2), 9);
    EXPECT_EQ(l.indexOf(u"Note"_qs), 2);
    EXPECT_EQ(l.indexOf(u"Nessuno"_qs), -1);
}

TEST(RecordCodec, StoreTrimsConvertsAndCuts)
{
    const QByteArray r = smallLayout().encode({u"  \tRossi Mario "_qs, u"Sì"_qs, u"€uro"_qs});
    ASSERT_EQ(r.size(), 13);
    // Trimmed first, then cut to the width: the first five bytes remain.
    EXPECT_EQ(r.mid(0, 6), QByteArray("\x05Rossi", 6));
    EXPECT_EQ(r.mid(6, 3), QByteArray("\x02S\xEC", 3));
    // The euro sign is one Windows-1252 byte, so three characters fit.
    EXPECT_EQ(r.mid(9, 4), QByteArray("\x03\x80ur", 4));
    // A character the code page lacks is stored as '?'.
    EXPECT_EQ(smallLayout().encode({u"a\u4e2db"_qs}).mid(0, 4), QByteArray("\x03" "a?b", 4));
}

TEST(RecordCodec, LoadConvertsTrimsAndClampsTheLengthByte)
{
    QByteArray r(13, '\0');
    r.replace(0, 6, QByteArray("\x04 ab \xE8", 6)); // bytes behind the length are ignored
    r.replace(6, 3, QByteArray("\x02N\x6F", 3));
    r.replace(9, 4, QByteArray("\xFFxyz", 4)); // a damaged length byte reads the width only
    const QStringList v = smallLayout().decode(r);
    EXPECT_EQ(v, (QStringList{u"ab"_qs, u"No"_qs, u"xyz"_qs}));
    EXPECT_EQ(smallLayout().fieldText(r, 2), u"xyz"_qs);
}

TEST(RecordCodec, MissingValuesAreStoredEmptyAndRoundTrip)
{
    const QByteArray r = smallLayout().encode({u"Ugo"_qs});
    EXPECT_EQ(r, QByteArray("\x03Ugo\0\0" "\0\0\0" "\0\0\0\0", 13));
    EXPECT_EQ(smallLayout().decode(r), (QStringList{u"Ugo"_qs, QString(), QString()}));
    EXPECT_EQ(smallLayout().encode(smallLayout().decode(r)), r);
}

// Every character of the first plane, and one pair, in a value: found exactly when the
// code page has no byte for it, in the first field holding one, looked at as it is
// stored (trimmed); a value read back from a record never holds one.
TEST(RecordCodec, ACharacterTheCodePageLacksIsFoundInAnyField)
{
    const RecordLayout l{{u"Nome"_qs, 10, u"txtNome"_qs},
                         {u"Prezzo"_qs, 5, u"txtPrezzo"_qs, FieldKind::Number},
                         {u"Note"_qs, 20, u"txtNote"_qs}};
    for (char32_t u = 1; u <= 0xFFFF; ++u) {
        const QChar c{char16_t(u)};
        // Marks and the characters that have another composed form are stored composed:
        // the cases below.
        if (c.isSurrogate() || c.isMark() || QString(c).normalized(QString::NormalizationForm_C) != QString(c)) continue;
        const bool lacks = orv::platform::cp1252::fromUnicode(char16_t(u)) < 0;
        const LostCharacter lost = l.firstLostCharacter({u"Rossi"_qs, u"1,00"_qs, u"a"_qs + c + u"b"_qs});
        ASSERT_EQ(lost.field, lacks ? 2 : -1) << std::hex << unsigned(u);
        if (lacks) {
            ASSERT_EQ(lost.character, QString(c)) << std::hex << unsigned(u);
        }
    }
    const LostCharacter pair = l.firstLostCharacter({u"Ros\U0001F600si \u03a9"_qs, u"1,00"_qs, u"\u0151"_qs});
    EXPECT_EQ(pair.field, 0);
    EXPECT_EQ(pair.character, u"\U0001F600"_qs);
    // Blanks and controls around a value are not stored.
    EXPECT_EQ(l.firstLostCharacter({u"\u0001Rossi\t"_qs}).field, -1);
    // A letter and its combining mark are stored as the one character they make; a mark
    // that makes none is named on its letter, as it is seen.
    const struct {
        QString value;
        QString lost;  // empty: stored whole
    } composed[] = {
        {u"perche\u0301"_qs, QString()},
        {u"E\u0300 \u0131\u0308"_qs, u"\u0131\u0308"_qs},
        {u"a\u0304"_qs, u"\u0101"_qs},
        {u"q\u0301\u0323x"_qs, u"q\u0323\u0301"_qs},
        {u"\u0301x"_qs, u"\u0301"_qs},
        {u"\u212b"_qs, QString()},  // the Angstrom sign is the letter A with a ring
        {u"\u2126"_qs, u"\u03a9"_qs},
    };
    for (const auto& c : composed) {
        const LostCharacter lost = l.firstLostCharacter({c.value});
        EXPECT_EQ(lost.field, c.lost.isEmpty() ? -1 : 0) << c.value.toStdString();
        EXPECT_EQ(lost.character, c.lost) << c.value.toStdString();
        if (c.lost.isEmpty()) {
            EXPECT_EQ(l.decode(l.encode({c.value})).front(), c.value.normalized(QString::NormalizationForm_C));
        }
    }
    for (int from = 0; from < 256; from += 20) {
        QByteArray record(l.size(), 0);
        record[l.offset(2)] = 20;
        for (int i = 0; i < 20; ++i) record[l.offset(2) + 1 + i] = char((from + i) % 256);
        EXPECT_EQ(l.firstLostCharacter(l.decode(record)).field, -1) << from;
    }
}
