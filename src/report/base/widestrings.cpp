/*
 * Implements TfrxWideStrings, a line list stored as a QStringList of texts with a parallel object
 * list. The object list stays empty until some line is given a non-null object, and from then on
 * has one entry per line. A bitmask of what the lines hold is computed lazily by kinds() and kept
 * in step, reset, carried over or swapped, by each member that changes the texts. Text and SetText
 * join and split lines on CR LF, and streams are UTF-16LE, with Windows-1252 as the fallback on
 * load. Files go through saveFile and loadFile, and Assign and AssignTo copy to and from
 * StringList.
 */
#include "report/base/widestrings.h"

#include "platform/core/cp1252.h"
#include "report/base/errors.h"
#include "report/base/utils.h"
#include "report/base/stringlist.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <utility>

namespace orv::report {

using namespace orv::report;

ORV_RTTI_DEFINE(TfrxWideStrings, orv::platform::Persistent) {}

QString TfrxWideStrings::Get(int Index) const
{
    if (Index < 0 || Index >= Count())
        return {};
    return m_texts.at(Index);
}

// An empty object list means that no line has an object.
orv::platform::rtti::Object* TfrxWideStrings::GetObject(int Index) const
{
    if (Index < 0 || Index >= Count() || m_objects.isEmpty())
        return nullptr;
    return m_objects.at(Index);
}

// Fills in one null per existing line the first time an object is needed; later calls change
// nothing.
void TfrxWideStrings::growObjects()
{
    if (m_objects.isEmpty())
        m_objects.resize(m_texts.size(), nullptr);
}

void TfrxWideStrings::PutObject(int Index, orv::platform::rtti::Object* Value)
{
    // A null object for a list without objects stores nothing, so the list stays object-free.
    if (Index < 0 || Index >= Count() || (!Value && m_objects.isEmpty()))
        return;
    growObjects();
    m_objects[Index] = Value;
}

int TfrxWideStrings::Add(const QString& S)
{
    m_texts.append(S);
    // Once the object list exists it gets a null for the new line, so both lists keep one entry
    // per line.
    if (!m_objects.isEmpty())
        m_objects.append(nullptr);
    m_kinds = kUnknown;
    return Count() - 1;
}

int TfrxWideStrings::AddObject(const QString& S, orv::platform::rtti::Object* AObject)
{
    const int i = Add(S);
    PutObject(i, AObject);
    return i;
}

void TfrxWideStrings::AddStrings(const TfrxWideStrings& Strings)
{
    // An empty list takes over Strings' texts, objects and cached kinds as they are.
    if (m_texts.isEmpty()) {
        m_texts = Strings.m_texts;
        m_objects = Strings.m_objects;
        m_kinds = Strings.m_kinds;
        return;
    }
    // Copies first: the lists may be this one's own.
    const QStringList texts = Strings.m_texts;
    const QList<orv::platform::rtti::Object*> objects = Strings.m_objects;
    // When either side has objects the two object lists are joined, with nulls for the new lines
    // when Strings has none: two lines with objects plus three plain lines give five entries, the
    // last three null.
    if (!objects.isEmpty() || !m_objects.isEmpty()) {
        growObjects();
        if (objects.isEmpty())
            m_objects.resize(m_objects.size() + texts.size(), nullptr);
        else
            m_objects.append(objects);
    }
    m_texts.append(texts);
    m_kinds = kUnknown;
}

void TfrxWideStrings::AssignRange(const TfrxWideStrings& Source, int From, int To)
{
    // From is clamped to 0..Count and To to From..Count. From a five-line Source, -2 to 9 takes
    // all five lines and 3 to 1 takes none.
    From = std::clamp(From, 0, Source.Count());
    To = std::clamp(To, From, Source.Count());
    m_texts = Source.m_texts.mid(From, To - From);
    m_objects = Source.m_objects.isEmpty() ? QList<orv::platform::rtti::Object*>()
                                           : Source.m_objects.mid(From, To - From);
    // Lines taken from lines that hold nothing to look out for hold nothing either: the
    // parts of a list are not read through again.
    m_kinds = Source.m_kinds == 0 ? 0 : kUnknown;
}

void TfrxWideStrings::Insert(int Index, const QString& S)
{
    if (Index >= 0 && Index < Count()) {
        m_texts[Index] = S;
        m_kinds = kUnknown;
    } else if (Index == Count()) {
        Add(S);
    } else {
        throw Error(QStringLiteral("Wide String Out of Bounds"));
    }
}

void TfrxWideStrings::InsertObject(int Index, const QString& S, orv::platform::rtti::Object* AObject)
{
    Insert(Index, S);
    PutObject(Index, AObject);
}

void TfrxWideStrings::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        throw ListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    m_texts.remove(Index);
    // The object entry goes with its text so the two lists stay aligned.
    if (!m_objects.isEmpty())
        m_objects.remove(Index);
    m_kinds = kUnknown;
}

bool TfrxWideStrings::PlainLines() const
{
    // Also true when there is no object list, since all_of over nothing is true.
    return std::all_of(m_objects.cbegin(), m_objects.cend(), [](const auto* o) { return o == nullptr; });
}

int TfrxWideStrings::kinds() const
{
    // Scans every code unit once and caches the result. NUL, LF, CR and U+2028 set kBreaks, and an
    // ampersand or any surrogate unit (D800 to DFFF, by the mask) sets kEntitiesOrSurrogates.
    // "a&b" gives 2, "x\ny" gives 1, and an empty list gives 0.
    if (m_kinds != kUnknown)
        return m_kinds;
    int found = 0;
    for (const QString& l : m_texts) {
        const char16_t* p = reinterpret_cast<const char16_t*>(l.constData());
        const qsizetype n = l.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = p[i];
            if (u == 0 || u == 10 || u == 13 || u == 0x2028)
                found |= kBreaks;
            else if (u == u'&' || (u & 0xF800) == 0xD800)
                found |= kEntitiesOrSurrogates;
        }
    }
    m_kinds = found;
    return found;
}

int TfrxWideStrings::IndexOf(const QString& S) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_texts.at(i) == S)
            return i;
    return -1;
}

QString TfrxWideStrings::Text() const
{
    // Reserves the exact size, two extra units per line for CR LF. An empty list gives an empty
    // text, and the lines a and b give "a\r\nb\r\n".
    qsizetype size = 0;
    for (const QString& l : m_texts)
        size += l.size() + 2;
    QString out;
    out.reserve(size);
    for (const QString& l : m_texts) {
        out += l;
        out += u"\r\n";
    }
    return out;
}

void TfrxWideStrings::SetText(const QString& Value)
{
    // A character 0, or the end of Value, ends the whole text, so characters after an embedded NUL
    // are dropped. Break characters are skipped in the order CR, LF, U+2028, so an LF after CR LF
    // starts an empty line: "a\r\n\nb" gives a, an empty line and b.
    Clear();
    const QChar* p = Value.constData();
    const QChar* end = p + Value.size();
    auto at = [&](const QChar* q) { return q < end ? q->unicode() : char16_t(0); };
    while (at(p) != 0) {
        const QChar* start = p;
        while (at(p) != 0 && at(p) != 13 && at(p) != 10 && at(p) != 0x2028)
            ++p;
        // A text of one line is kept as it is, shared rather than copied (unless it only
        // borrows its characters: capacity 0).
        const bool whole = start == Value.constData() && p == end && Value.capacity() != 0;
        Add(whole ? Value : QString(start, p - start));
        if (at(p) == 13)
            ++p;
        if (at(p) == 10)
            ++p;
        if (at(p) == 0x2028)
            ++p;
    }
}

namespace {

QString fromUtf16le(const QByteArray& bytes)
{
    // A trailing odd byte is ignored, so five bytes give two characters.
    const qsizetype n = bytes.size() / 2;
    QString out(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        out[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return out;
}

} // namespace

void TfrxWideStrings::LoadFromStream(QIODevice& Stream)
{
    // Reads from the current position. The mark is looked for only when more than two bytes
    // remain, so a stream holding just FF FE is read as Windows-1252, while FF FE 41 00 gives "A".
    // Without the mark, the position steps back over the two bytes read.
    const qint64 remaining = Stream.size() - Stream.pos();
    if (remaining > 2) {
        const QByteArray mark = Stream.read(2);
        if (mark.size() == 2 && quint8(mark[0]) == 0xFF && quint8(mark[1]) == 0xFE) {
            SetText(fromUtf16le(Stream.read(remaining - 2)));
            return;
        }
        Stream.seek(Stream.pos() - mark.size());
    }
    SetText(orv::platform::cp1252::decode(Stream.read(std::max<qint64>(remaining, 0))));
}

// A leading FF FE is not skipped and becomes U+FEFF at the start of the first line.
void TfrxWideStrings::LoadFromWStream(QIODevice& Stream) { SetText(fromUtf16le(Stream.readAll())); }

void TfrxWideStrings::SaveToStream(QIODevice& Stream) const
{
    // Text() adds CR LF after each line, so a single line "A" is written as 41 00 0D 00 0A 00.
    const QString text = Text();
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
    Stream.write(bytes);
}

void TfrxWideStrings::LoadFromFile(const QString& FileName)
{
    loadFile(FileName, [this](QIODevice& f) { LoadFromStream(f); });
}

void TfrxWideStrings::SaveToFile(const QString& FileName) const
{
    saveFile(FileName, [this](QIODevice& f) { SaveToStream(f); });
}

void TfrxWideStrings::Assign(const orv::platform::Persistent* Source)
{
    if (const auto* w = dynamic_cast<const TfrxWideStrings*>(Source)) {
        // Assigning a list to itself returns at once; otherwise Clear would empty the source
        // before the copy.
        if (w == this)
            return;
        Clear();
        AddStrings(*w);
        return;
    }
    if (const auto* s = dynamic_cast<const StringList*>(Source)) {
        // Each StringList line is added with its object, and null objects create no object list.
        Clear();
        for (int i = 0; i < s->Count(); ++i)
            AddObject(s->Get(i), s->Objects(i));
        return;
    }
    orv::platform::Persistent::Assign(Source);
}

void TfrxWideStrings::AssignTo(orv::platform::Persistent* Dest) const
{
    // Every line goes over with its object, or with null where the list has none.
    if (auto* s = dynamic_cast<StringList*>(Dest)) {
        s->Clear();
        for (int i = 0; i < Count(); ++i)
            s->AddObject(m_texts.at(i), GetObject(i));
        return;
    }
    orv::platform::Persistent::AssignTo(Dest);
}

void TfrxWideStrings::DefineProperties(Filer& filer)
{
    // Each property read clears the list first, so when several are stored the last one read wins.
    // For UTF8 each string is taken as Windows-1252 bytes and decoded as UTF-8, so Ã© gives é.
    auto readList = [this](PropertyReader& r, bool utf8Bytes) {
        Clear();
        r.readListBegin();
        while (!r.endOfList()) {
            QString s = r.readString();
            if (utf8Bytes)
                s = QString::fromUtf8(orv::platform::cp1252::encode(s));
            Add(s);
        }
    };
    const bool hasData = Count() > 0;
    filer.defineProperty(QStringLiteral("Strings"), [&](PropertyReader& r) { readList(r, false); }, nullptr,
                         hasData);
    filer.defineProperty(QStringLiteral("UTF8"), [&](PropertyReader& r) { readList(r, true); }, nullptr, hasData);
    // The writer stores one string per line; objects are not written.
    filer.defineProperty(
        QStringLiteral("UTF8W"), [&](PropertyReader& r) { readList(r, false); },
        [this](PropertyWriter& w) {
            w.writeListBegin();
            for (const QString& l : std::as_const(m_texts))
                w.writeString(l);
            w.writeListEnd();
        },
        hasData);
}

} // namespace orv::report
