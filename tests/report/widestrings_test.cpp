// The line list of report texts.
#include "report/base/errors.h"
#include "report/base/widestrings.h"

#include <QBuffer>

#include <algorithm>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace orv::report;

namespace {

// Copies every line by index into a `QStringList`, so that lists can be compared with `EXPECT_EQ`
// and printed on failure.
QStringList lines(const TfrxWideStrings& w)
{
    QStringList out;
    for (int i = 0; i < w.Count(); ++i)
        out << w.Get(i);
    return out;
}

} // namespace

TEST(WideStringsTest, TextSplitsAtEveryKindOfBreak)
{
    struct Case {
        const char16_t* text;
        QStringList expected;
    } cases[] = {
        {u"a\r\nb", {"a", "b"}},
        {u"a\r\nb\r\n", {"a", "b"}},
        {u"a\n\rb", {"a", "", "b"}},
        {u"a\u2028b", {"a", "b"}},
        {u"a\r\u2028b", {"a", "b"}},
        {u"a\r\n\u2028b", {"a", "b"}},
        {u"a\rb\nc", {"a", "b", "c"}},
        {u"\r\n", {""}},
        {u"", {}},
    };
    // The cases show the splitting rules. CRLF, a lone CR, a lone LF and U+2028 each end a line,
    // and a CR or CRLF followed by U+2028 counts as one break. LF followed by CR is two breaks
    // with an empty line between. A final break adds no empty line: empty text gives no lines,
    // while "\r\n" gives one empty line.
    for (const Case& c : cases) {
        TfrxWideStrings w;
        w.SetText(QString::fromUtf16(c.text));
        EXPECT_EQ(lines(w), c.expected) << QString::fromUtf16(c.text).toStdString();
    }
    TfrxWideStrings nul;
    nul.SetText(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    EXPECT_EQ(lines(nul), QStringList{"a"}) << "a NUL ends the text";
}

TEST(WideStringsTest, TextEndsEveryLineWithCrLf)
{
    TfrxWideStrings w;
    // A list with no lines has empty text.
    EXPECT_EQ(w.Text(), QString());
    w.Add(QStringLiteral("a"));
    w.Add(QStringLiteral("b"));
    // `Text` ends every line with CRLF, the last one included, unlike `SetText`, which ignores a
    // final break.
    EXPECT_EQ(w.Text(), QStringLiteral("a\r\nb\r\n"));
}

TEST(WideStringsTest, InsertReplacesInsideAndAppendsAtTheEnd)
{
    orv::platform::Persistent tag;
    TfrxWideStrings w;
    w.Add(QStringLiteral("a"));
    w.AddObject(QStringLiteral("b"), &tag);
    // `Insert` at an existing index overwrites that line's text rather than shifting lines down,
    // so "b" becomes "x".
    w.Insert(1, QStringLiteral("x"));
    EXPECT_EQ(lines(w), (QStringList{"a", "x"}));
    EXPECT_EQ(w.GetObject(1), &tag) << "the line keeps its object";
    // Inserting at exactly `Count()` appends a new line.
    w.Insert(2, QStringLiteral("y"));
    EXPECT_EQ(lines(w), (QStringList{"a", "x", "y"}));
    // With three lines, index 4 lies past the append position and -1 lies before the start; both
    // must throw.
    for (int bad : {4, -1}) {
        try {
            w.Insert(bad, QStringLiteral("z"));
            ADD_FAILURE() << bad;
        } catch (const orv::report::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Wide String Out of Bounds"));
        }
    }
    // The failed inserts left the list unchanged.
    EXPECT_EQ(w.Count(), 3);
}

TEST(WideStringsTest, BadIndexes)
{
    TfrxWideStrings w;
    w.SetText(QStringLiteral("a\r\nA"));
    // Reads out of range are lenient: `Get` returns an empty string, `GetObject` returns null, and
    // `PutObject` does not throw. `Delete` alone throws, with a `ListError` that names the index.
    EXPECT_EQ(w.Get(5), QString());
    EXPECT_EQ(w.GetObject(5), nullptr);
    w.PutObject(5, nullptr);
    try {
        w.Delete(5);
        ADD_FAILURE();
    } catch (const orv::report::ListError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("List index out of bounds (5)"));
    }
    EXPECT_EQ(w.IndexOf(QStringLiteral("A")), 1) << "case-sensitive";
    EXPECT_EQ(w.IndexOf(QStringLiteral("b")), -1);
}

TEST(WideStringsTest, Streams)
{
    // `LoadFromStream` works out the encoding from the bytes, while `LoadFromWStream` always reads
    // 16-bit units.
    auto load = [](const QByteArray& bytes, bool wide) {
        QBuffer b;
        b.setData(bytes);
        b.open(QIODevice::ReadOnly);
        TfrxWideStrings w;
        if (wide)
            w.LoadFromWStream(b);
        else
            w.LoadFromStream(b);
        return lines(w);
    };
    // A UTF-16 little-endian byte order mark followed by data is read as UTF-16. Without a mark,
    // or with only the two mark bytes, the data is read as 8-bit text.
    EXPECT_EQ(load(QByteArray("\xFF\xFEh\0i\0", 6), false), QStringList{"hi"});
    EXPECT_EQ(load("hij", false), QStringList{"hij"});
    EXPECT_EQ(load("\xE0", false), QStringList{QStringLiteral("à")}) << "8-bit text in Windows-1252";
    EXPECT_EQ(load(QByteArray("\xFF\xFE", 2), false), QStringList{QStringLiteral("ÿþ")}) << "two bytes: 8-bit text";
    EXPECT_EQ(load(QByteArray("o\0k\0!", 5), true), QStringList{"ok"}) << "an odd last byte is dropped";

    TfrxWideStrings w;
    w.SetText(QStringLiteral("a\r\nb"));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    w.SaveToStream(out);
    // Saving writes UTF-16 little-endian without a byte order mark and ends each line with CRLF,
    // so "a\r\nb" becomes 12 bytes.
    EXPECT_EQ(out.data(), QByteArray("a\0\r\0\n\0b\0\r\0\n\0", 12));
}

TEST(WideStringsTest, StoredLineListsInExtraData)
{
    // A "UTF8W" list with the one item "Riepilogo".
    QByteArray data;
    // Builds the stored form by hand: a name, then a list holding the single string.
    orv::report::PropertyWriter writer(data);
    writer.writeName(QStringLiteral("UTF8W"));
    writer.writeListBegin();
    writer.writeString(QStringLiteral("Riepilogo"));
    writer.writeListEnd();
    TfrxWideStrings w;
    w.SetText(QStringLiteral("old"));
    // Reading the stored list replaces the existing "old" line. Writing the list back gives the
    // very same bytes.
    EXPECT_TRUE(orv::report::readExtraData(w, data));
    EXPECT_EQ(lines(w), QStringList{"Riepilogo"});
    EXPECT_EQ(orv::report::writeExtraData(w), data);

    TfrxWideStrings empty;
    EXPECT_TRUE(orv::report::writeExtraData(empty).isEmpty()) << "an empty list stores nothing";
}

TEST(WideStringsTest, ACopyAndItsSourceChangeApart)
{
    // A copy shares its lines with the list it was made from: whatever either of them
    // then does leaves the other as it was.
    int tag = 0;
    // The address of a local int serves only as a marker, compared as a pointer to check which
    // line holds an object.
    auto* object = reinterpret_cast<orv::platform::rtti::Object*>(&tag);
    const struct {
        const char* what;
        std::function<void(TfrxWideStrings&)> change;
    } changes[] = {
        {"Add", [](TfrxWideStrings& w) { w.Add(QStringLiteral("nuova")); }},
        {"Insert inside", [](TfrxWideStrings& w) { w.Insert(1, QStringLiteral("sostituita")); }},
        {"Delete", [](TfrxWideStrings& w) { w.Delete(0); }},
        {"PutObject", [object](TfrxWideStrings& w) { w.PutObject(2, object); }},
        {"SetText", [](TfrxWideStrings& w) { w.SetText(QStringLiteral("x\r\ny")); }},
        {"Clear", [](TfrxWideStrings& w) { w.Clear(); }},
        {"AddStrings of itself", [](TfrxWideStrings& w) { w.AddStrings(w); }},
    };
    const QStringList original{QStringLiteral("uno"), QStringLiteral("due"), QStringLiteral("tre")};
    for (const auto& c : changes)
        for (const bool changeTheCopy : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (changeTheCopy ? " on the copy" : " on the source"));
            TfrxWideStrings source;
            for (const QString& line : original)
                source.Add(line);
            TfrxWideStrings copy;
            copy.Assign(&source);
            ASSERT_EQ(lines(copy), original);
            TfrxWideStrings& changed = changeTheCopy ? copy : source;
            const TfrxWideStrings& kept = changeTheCopy ? source : copy;
            c.change(changed);
            EXPECT_EQ(lines(kept), original);
            EXPECT_EQ(kept.GetObject(2), nullptr);
            EXPECT_TRUE(lines(changed) != original || changed.GetObject(2) == object) << "the change was made";
        }
}

TEST(WideStringsTest, WhatTheLinesHoldFollowsEveryChange)
{
    // The answers are kept between questions: each change of the lines is seen.
    TfrxWideStrings w, other;
    // The two answers are kept between calls. Lines holding a CR, LF, NUL or U+2028 make
    // `SplitAlike` false. An '&' or a lone surrogate makes `WithoutEntitiesOrSurrogates` false.
    auto holds = [](const TfrxWideStrings& l) {
        return QString::fromLatin1(l.SplitAlike() ? "split alike" : "breaks") + u'/' +
               QString::fromLatin1(l.WithoutEntitiesOrSurrogates() ? "plain" : "entities");
    };
    const struct {
        const char* step;
        std::function<void()> change;
        const char* expected;
    } steps[] = {
        {"empty", [] {}, "split alike/plain"},
        {"Add", [&] { w.Add(QStringLiteral("uno")); }, "split alike/plain"},
        {"Add with a line feed", [&] { w.Add(QStringLiteral("a\nb")); }, "breaks/plain"},
        {"Delete it", [&] { w.Delete(1); }, "split alike/plain"},
        {"Insert a NUL inside", [&] { w.Insert(0, QStringLiteral("x") + QChar(0)); }, "breaks/plain"},
        {"Insert over it", [&] { w.Insert(0, QStringLiteral("A & B")); }, "split alike/entities"},
        {"Clear", [&] { w.Clear(); }, "split alike/plain"},
        {"SetText", [&] { w.SetText(QStringLiteral("x\r\n") + QChar(0xD83D) + QStringLiteral("y")); },
         "split alike/entities"},
        {"Swap with a list holding a U+2028", [&] {
             other.Add(QStringLiteral("p\u2028q"));
             // `Swap` exchanges contents. `w` takes the U+2028 line, and `other` takes `w`'s
             // previous lines with the lone surrogate, which the next step assigns back.
             w.Swap(other);
         }, "breaks/plain"},
        {"Assign of the other", [&] { w.Assign(&other); }, "split alike/entities"},
        {"SetLines holding a CR", [&] { w.SetLines({QStringLiteral("a"), QStringLiteral("b\rc")}); },
         "breaks/plain"},
        {"Assign of a changed copy", [&] {
             TfrxWideStrings copy;
             copy.Assign(&w);
             copy.Delete(1);
             // Deleting "b\rc" from the copy must not leave `w` holding the copy's earlier
             // "breaks" answer.
             w.Assign(&copy);
         }, "split alike/plain"},
    };
    // The steps run in order on the same `w`, each building on the lines the previous step left.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.change();
        EXPECT_EQ(holds(w), QString::fromLatin1(s.expected));
    }
}

TEST(WideStringsTest, ObjectsStayWithTheirLinesThroughEveryChange)
{
    // Lines without objects keep none beside them, so every change that moves lines must
    // move the objects of lines that have one alike: random changes against a plain list
    // of pairs, lists with and without objects mixed.
    int tags[3] = {};
    using Model = std::vector<std::pair<QString, orv::platform::rtti::Object*>>;
    // -1 maps to a null object. Indexes 0 to 2 map to the addresses of the three tags, used only
    // as markers.
    auto object = [&](int i) { return i < 0 ? nullptr : reinterpret_cast<orv::platform::rtti::Object*>(&tags[i]); };
    // A match requires every text and object to agree line by line, and `PlainLines` to be true
    // exactly when no line holds an object.
    auto same = [](const TfrxWideStrings& w, const Model& m) {
        if (w.Count() != int(m.size()))
            return false;
        for (int i = 0; i < w.Count(); ++i)
            if (w.Get(i) != m[size_t(i)].first || w.GetObject(i) != m[size_t(i)].second)
                return false;
        return w.PlainLines() == std::all_of(m.begin(), m.end(), [](const auto& p) { return !p.second; });
    };
    // The fixed seed makes the 3000-step sequence the same on every run, so a failing step can be
    // replayed.
    std::mt19937 random(5);
    TfrxWideStrings w;
    Model m;
    for (int step = 0; step < 3000; ++step) {
        const int kind = int(random() % 8);
        const QString text = QString::number(step);
        const int at = m.empty() ? 0 : int(random() % m.size());
        SCOPED_TRACE(testing::Message() << "step " << step << ", change " << kind);
        switch (kind) {
        case 0:
            w.Add(text);
            m.emplace_back(text, nullptr);
            break;
        case 1: {
            // The range is -1 to 2, so `AddObject` is sometimes called with a null object, which
            // must count as no object.
            const int tag = int(random() % 4) - 1;
            w.AddObject(text, object(tag));
            m.emplace_back(text, object(tag));
            break;
        }
        case 2:
            if (!m.empty()) {
                const int tag = int(random() % 4) - 1;
                w.PutObject(at, object(tag));
                m[size_t(at)].second = object(tag);
            }
            break;
        case 3:
            if (!m.empty()) {
                w.Delete(at);
                m.erase(m.begin() + at);
            }
            break;
        case 4:
            if (!m.empty()) {
                w.Insert(at, text);
                // `Insert` at an existing index only overwrites the text, so the model keeps that
                // line's object.
                m[size_t(at)].first = text;
            }
            break;
        case 5: {
            // Another list, with or without objects, added behind.
            TfrxWideStrings other;
            Model added;
            for (int i = int(random() % 3); i > 0; --i) {
                // About half of the added lines carry no object, mixing plain and object-holding
                // lists.
                const int tag = random() % 2 ? -1 : int(random() % 3);
                other.AddObject(text + u'-' + QString::number(i), object(tag));
                added.emplace_back(text + u'-' + QString::number(i), object(tag));
            }
            w.AddStrings(other);
            m.insert(m.end(), added.begin(), added.end());
            break;
        }
        case 6: {
            // A part of it, as a list's page takes its lines.
            const int from = m.empty() ? 0 : int(random() % m.size());
            // `to` may run past the end. The model clamps it to the list size, taking lines from
            // `from` up to but not including `to`.
            const int to = from + int(random() % 40);
            TfrxWideStrings part;
            part.AssignRange(w, from, to);
            w.Swap(part);
            m = Model(m.begin() + from, m.begin() + std::min(to, int(m.size())));
            break;
        }
        case 7:
            // Self-appending doubles the list, so it is reset to one plain line once it grows
            // beyond 60, or on one step in ten.
            if (m.size() > 60 || random() % 10 == 0) {
                w.SetLines({text});
                m = {{text, nullptr}};
            } else {
                w.AddStrings(w);
                const Model copy = m;
                m.insert(m.end(), copy.begin(), copy.end());
            }
            break;
        }
        // `ASSERT` stops at the first step where the list and the model differ, so the trace names
        // the change that broke it.
        ASSERT_TRUE(same(w, m));
    }
}
