// What a paste brings into a one-line field: a text on one line without the blanks around
// it, and a number only in the program's own form, whatever else the clipboard holds.
#include <gtest/gtest.h>

#include "platform/ui/pasting.h"

#include "qstring_printer.h"

using namespace orv::platform::ui;

TEST(Pasting, ATextComesOnOneLineWithoutTheBlanksAroundIt)
{
    const struct {
        QString pasted;
        QString line;
    } cases[] = {
        {u"riga uno\r\nriga due"_qs, u"riga uno riga due"_qs},
        {u"uno\rdue\ntre\u2028quattro\u2029cinque\tsei"_qs, u"uno due tre quattro cinque sei"_qs},
        {u"\r\n\r\nmi\r\n"_qs, u"mi"_qs},
        {u" rm"_qs, u"rm"_qs},
        {u"\t RSSMRA80A01H501U \r"_qs, u"RSSMRA80A01H501U"_qs},
        {QStringLiteral("a") + QChar(0) + u"b\x7f"_qs + u"c"_qs, u"abc"_qs}, // no key types them
        {u"\r"_qs, QString()},
        {u"riga\n\nvuota"_qs, u"riga  vuota"_qs}, // blanks inside stay
        // A web page's non-breaking blanks around a code would take a place of the code.
        {u"\u00a0RSSMRA80A01H501U\u00a0"_qs, u"RSSMRA80A01H501U"_qs},
        {u"\u202f\u2007 12\u00a034 \u3000"_qs, u"12\u00a034"_qs},
    };
    for (const auto& c : cases) EXPECT_EQ(pastedLine(c.pasted), c.line) << c.pasted.toStdString();
}

TEST(Pasting, ANumberIsTakenInTheProgramsOwnFormOnly)
{
    const struct {
        QString pasted;
        const char* number; // nullptr: no number
    } cases[] = {
        {u"150"_qs, "150"},
        {u"  7 "_qs, "7"},
        {u"7,"_qs, "7,"},
        {u",5"_qs, ",5"},
        {u"007"_qs, "007"},
        {u"\r\n12,50\r\n"_qs, "12,50"},
        {u"\u20287\t"_qs, "7"},
        {u"1.234,56"_qs, "1234,56"},
        {u"1.234.567"_qs, "1234567"},
        {u"\u20ac 12,50"_qs, "12,50"},
        {u"12,50 \u20ac"_qs, "12,50"},
        {u"12,50\u00a0\u20ac"_qs, "12,50"}, // the non-breaking blank of copied amounts
        {u"\u20ac12"_qs, "12"},
        // What a text paste leaves out around a text, a number paste leaves out too.
        {u"\u00857\u0085"_qs, "7"},
        {u"\u202f12,50\u202f\u20ac"_qs, "12,50"},
        {u"\ufeff150\u200e"_qs, "150"},
        {u"\u3000\u20ac\u2009" "1.234\u2060"_qs, "1234"},
        {u"12.500,00"_qs, "12500,00"},
        {u"999.999"_qs, "999999"},
        // Another form, or not a number at all.
        {u"12.50"_qs, nullptr},
        // An Italian grouping never starts with a lone zero or a leading zero.
        {u"0.125"_qs, nullptr},
        {u"0.500"_qs, nullptr},
        {u"0.250,00"_qs, nullptr},
        {u"0.5"_qs, nullptr},
        {u"01.234"_qs, nullptr},
        {u"00.125"_qs, nullptr},
        {u"1\u200b2"_qs, nullptr},  // what shows nothing between digits is no part of a number
        {u"1\u00a0234"_qs, nullptr},
        {u"1,234.56"_qs, nullptr},
        {u"1.23"_qs, nullptr},
        {u"12.345.6"_qs, nullptr},
        {u"1234.567"_qs, nullptr},
        {u".500"_qs, nullptr},
        {u"1."_qs, nullptr},
        {u"1.234,5.6"_qs, nullptr},
        {u"1 234"_qs, nullptr},
        {u"1\r\n2"_qs, nullptr},
        {QStringLiteral("1") + QChar(0) + u"2"_qs, nullptr},
        {u"-5"_qs, nullptr},
        {u"+5"_qs, nullptr},
        {u"1/2"_qs, nullptr},
        {u"1E16"_qs, nullptr},
        {u"9,5E-1"_qs, nullptr},
        {u"12abc"_qs, nullptr},
        {u"1,2,3"_qs, nullptr},
        {u","_qs, nullptr},
        {u"\u20ac"_qs, nullptr},
        {u"\u20ac 12 \u20ac"_qs, nullptr},
        {QString(), nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<QString> n = pastedNumber(c.pasted);
        EXPECT_EQ(n.value_or(u"<none>"_qs), QString::fromLatin1(c.number ? c.number : "<none>")) << c.pasted.toStdString();
    }
}

// Copied texts carry line breaks other than CR and LF (a word processor's line break inside
// a paragraph is VT) and characters that show nothing and that no key types: a byte-order
// mark, the direction marks around a phone number copied from a contact card, a lone half
// of a pair. A break must not join two words, and an invisible character must not reach a
// field, where it would be stored as a character nobody sees or wrote.
TEST(Pasting, ALineBreakOfAnyKindIsABlankAndWhatShowsNothingGoes)
{
    const struct {
        QString pasted;
        QString line;
    } cases[] = {
        {u"riga uno\u000Briga due"_qs, u"riga uno riga due"_qs},
        {u"uno\u000Cdue\u0085tre"_qs, u"uno due tre"_qs},
        {u"\uFEFFRossi Mario"_qs, u"Rossi Mario"_qs},
        {u"\u202A+39 333 1234567\u202C"_qs, u"+39 333 1234567"_qs},
        {u"Ros\u200Bsi\u200E"_qs, u"Rossi"_qs},
        {u"a\u0081b\u009Fc"_qs, u"abc"_qs},
        {u"x\U0001F600y"_qs, u"x\U0001F600y"_qs},  // a whole pair is a character
        {u"x"_qs + QChar(0xD83D) + u"y"_qs + QChar(0xDE00), u"xy"_qs},
        {u"\u2060\u000B"_qs, QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(pastedLine(c.pasted), c.line) << c.pasted.toStdString();

    // Every character of the first plane between two letters.
    const auto isBreak = [](char16_t u) {
        return u == u'\t' || u == u'\n' || u == 0x0B || u == 0x0C || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029;
    };
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        const QChar c{char16_t(u)};
        const QString between = u"a"_qs + c + u"b"_qs;
        const QChar::Category k = c.category();
        const QString expected = isBreak(char16_t(u)) ? u"a b"_qs
                                 : k == QChar::Other_Control || k == QChar::Other_Format || k == QChar::Other_Surrogate
                                     ? u"ab"_qs
                                     : between;
        ASSERT_EQ(oneLine(between), expected) << std::hex << unsigned(u);
    }
}
