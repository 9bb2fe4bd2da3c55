/*
 * Builds a script-facing class library of lists, string lists, streams, collections, XML items and
 * visual objects, plus small geometry value wrappers. The native classes here hold the state: List
 * and Collection keep item vectors, Strings keeps its lines with an optional parallel list of
 * object slots, and the streams keep a byte buffer or an open file. TFunctions registers the
 * constants, enums, classes and member signatures with the script. Its InvokeMethod, ReadProperty
 * and WriteProperty then serve calls by choosing a branch from the class a member was registered
 * on and from the member's name. Failures surface as thrown exceptions. Objects flagged as lent
 * stay alive when scripts free them.
 */
#include "script/bridges/classlib.h"

#include "platform/core/cp1252.h"
#include "platform/core/exceptions.h"
#include "platform/core/replacefile.h"
#include "platform/core/text.h"
#include "script/bridges/forms.h"
#include "script/bridges/register.h"
#include "script/bridges/xmlobjects.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace orv::script {
using namespace orv::platform;
} // namespace orv::script

namespace orv::script {

using orv::script::Value;

// ------------------------------------------------------------------ value wrappers

ORV_RTTI_DEFINE(TfsRectF, orv::platform::Persistent)
{
    // Each prop line binds a script property name to a getter and setter pair, so reading Left in
    // a script calls TfsRectF::Left and assigning it calls SetLeft.
    c.prop("Left", &TfsRectF::Left, &TfsRectF::SetLeft);
    c.prop("Top", &TfsRectF::Top, &TfsRectF::SetTop);
    c.prop("Right", &TfsRectF::Right, &TfsRectF::SetRight);
    c.prop("Bottom", &TfsRectF::Bottom, &TfsRectF::SetBottom);
}

// The point wrapper is exposed with its two coordinates under the script names pX and pY, both
// readable and writable.
ORV_RTTI_DEFINE(TfsPointF, orv::platform::Persistent)
{
    c.prop("pX", &TfsPointF::pX, &TfsPointF::SetpX);
    c.prop("pY", &TfsPointF::pY, &TfsPointF::SetpY);
}

// Like the point, with a third component pW, each readable and writable from scripts.
ORV_RTTI_DEFINE(TfsVector, orv::platform::Persistent)
{
    c.prop("pX", &TfsVector::pX, &TfsVector::SetpX);
    c.prop("pY", &TfsVector::pY, &TfsVector::SetpY);
    c.prop("pW", &TfsVector::pW, &TfsVector::SetpW);
}

// Nine entries, one per cell of a 3 by 3 matrix, named row then column, so m23 is row 2, column 3.
ORV_RTTI_DEFINE(TfsMatrix, orv::platform::Persistent)
{
    c.prop("m11", &TfsMatrix::m11, &TfsMatrix::Setm11);
    c.prop("m12", &TfsMatrix::m12, &TfsMatrix::Setm12);
    c.prop("m13", &TfsMatrix::m13, &TfsMatrix::Setm13);
    c.prop("m21", &TfsMatrix::m21, &TfsMatrix::Setm21);
    c.prop("m22", &TfsMatrix::m22, &TfsMatrix::Setm22);
    c.prop("m23", &TfsMatrix::m23, &TfsMatrix::Setm23);
    c.prop("m31", &TfsMatrix::m31, &TfsMatrix::Setm31);
    c.prop("m32", &TfsMatrix::m32, &TfsMatrix::Setm32);
    c.prop("m33", &TfsMatrix::m33, &TfsMatrix::Setm33);
}

namespace {

// Shared Assign body for the four value wrappers. A source of the wrapper's own type, or a
// subclass, is copied by value. Anything else, null included, goes to the base Persistent::Assign,
// which decides what to do with it.
template <class W>
void assignWrapper(W& dest, const orv::platform::Persistent* source)
{
    // dynamic_cast yields null both for a null source and for a different type, so either case
    // reaches the base class.
    if (auto* s = dynamic_cast<const W*>(source))
        dest = *s;
    else
        dest.orv::platform::Persistent::Assign(source);
}

} // namespace

// Each override only forwards to assignWrapper, which deduces W from *this.
void TfsRectF::Assign(const orv::platform::Persistent* Source) { assignWrapper(*this, Source); }
void TfsPointF::Assign(const orv::platform::Persistent* Source) { assignWrapper(*this, Source); }
void TfsVector::Assign(const orv::platform::Persistent* Source) { assignWrapper(*this, Source); }
void TfsMatrix::Assign(const orv::platform::Persistent* Source) { assignWrapper(*this, Source); }

} // namespace orv::script

namespace orv::script::bridges {

// Registers each native class under its script name and parent. The empty bodies add no RTTI
// properties because members are declared to the script in the TFunctions constructor.
ORV_RTTI_DEFINE_NAMED(List, platform::rtti::Object, "TList") {}
ORV_RTTI_DEFINE_NAMED(Strings, Persistent, "TStrings") {}
ORV_RTTI_DEFINE_NAMED(StringList, Strings, "TStringList") {}
ORV_RTTI_DEFINE_NAMED(Stream, platform::rtti::Object, "TStream") {}
ORV_RTTI_DEFINE_NAMED(MemoryStream, Stream, "TMemoryStream") {}
ORV_RTTI_DEFINE_NAMED(FileStream, Stream, "TFileStream") {}
ORV_RTTI_DEFINE_NAMED(CollectionItem, Persistent, "TCollectionItem") {}
ORV_RTTI_DEFINE_NAMED(Collection, Persistent, "TCollection") {}

// The common out-of-range error for indexed access here is an ERangeError carrying the offending
// index; index 5 gives "List index out of bounds (5)".
void raiseListIndex(qint64 index)
{
    throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

namespace {

// Identity test for list items and attached objects: two values count as the same when their
// 64-bit integer forms match, so lookups compare that number and not any contents.
bool sameObject(const Value& a, const Value& b)
{
    return a.toInt64() == b.toInt64();
}

} // namespace

// Sets the lent flag. Free and DeleteChildren in InvokeMethod leave lent objects alive, and
// adoptable refuses to move one. A null object is ignored.
void lendToScripts(const platform::rtti::Object* object)
{
    if (object)
        object->setLentToScripts(true);
}
// Clears the lent flag again, after which a script Free may delete the object. A null object is
// ignored.
void takeBackFromScripts(const platform::rtti::Object* object)
{
    if (object)
        object->setLentToScripts(false);
}
// Returns false for null, so callers may pass an unchecked pointer.
bool isLent(const platform::rtti::Object* object) { return object && object->lentToScripts(); }

// ------------------------------------------------------------------ List

int List::Add(const Value& item)
{
    // Appends at the end and returns the new last position, so the first item added returns 0.
    m_items.push_back(item);
    return Count() - 1;
}

void List::Delete(int index)
{
    if (index < 0 || index >= Count())
        raiseListIndex(index);
    m_items.erase(m_items.begin() + index);
}

// Linear scan that returns the first position holding the same object by sameObject, or -1. When
// duplicates are present only the earliest is found.
int List::IndexOf(const Value& item) const
{
    for (int i = 0; i < Count(); ++i)
        if (sameObject(m_items[size_t(i)], item))
            return i;
    return -1;
}

// Unlike Delete and Item, index may equal Count(), which appends; Insert(3, x) on a 3-item list
// puts x last.
void List::Insert(int index, const Value& item)
{
    if (index < 0 || index > Count())
        raiseListIndex(index);
    m_items.insert(m_items.begin() + index, item);
}

// Removes only the first match and returns the index it had, or -1 when nothing matched and
// nothing changed.
int List::Remove(const Value& item)
{
    const int i = IndexOf(item);
    if (i >= 0)
        Delete(i);
    return i;
}

Value List::Item(int index) const
{
    if (index < 0 || index >= Count())
        raiseListIndex(index);
    return m_items[size_t(index)];
}

// Replaces in place with the same range rule as Item, so SetItem can never grow the list.
void List::SetItem(int index, const Value& item)
{
    if (index < 0 || index >= Count())
        raiseListIndex(index);
    m_items[size_t(index)] = item;
}

// ------------------------------------------------------------------ Strings

int Strings::compare(const QString& a, const QString& b)
{
    // Lookups, Find and Sort all use this comparison, so "ABC" and "abc" count as equal lines.
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// Range guard for the members that read or change an existing line: valid indices run from 0 to
// Count()-1.
void Strings::check(int index) const
{
    if (index < 0 || index >= Count())
        raiseListIndex(index);
}

QStringList Strings::lines() const
{
    QStringList out;
    out.reserve(Count());
    for (const QString& l : m_lines)
        out << l;
    return out;
}

// Replaces the contents by Clear and then Add for each line, so every line goes through whatever
// rules Add applies.
void Strings::setLines(const QStringList& lines)
{
    Clear();
    for (const QString& l : lines)
        Add(l);
}

// Picks the insertion point, then inserts the line and, when slots are kept, its object at the
// same index. On an unsorted list the index is Count(), which appends. On a sorted list Find gives
// the sorted place, and an equal line already there is handled by m_duplicates. dupIgnore returns
// the existing index without adding, dupError throws, and dupAccept inserts beside it.
int Strings::AddObject(const QString& s, const Value& object)
{
    int index = Count();
    if (m_sorted) {
        // For example, with sorted lines "a" and "c", adding "b" makes Find set index 1 and return
        // false, so "b" goes between them.
        if (Find(s, index)) {
            if (m_duplicates == Duplicates::dupIgnore)
                return index;
            if (m_duplicates == Duplicates::dupError)
                throw orv::platform::Exception(QStringLiteral("String list does not allow duplicates"));
        }
    }
    // holdsObjects must run before the line is inserted, because it may size the slots to the old
    // Count(); the insert below then keeps both lists the same length.
    if (holdsObjects(object))
        m_objects.insert(size_t(index), object);
    m_lines.insert(size_t(index), s);
    added(index);
    return index;
}

// Empties both lists. Afterwards lines carry no object slots again until a non-zero object is put
// in.
void Strings::Clear()
{
    m_lines.clear();
    m_objects.clear();
    changed();
}

// The object list is either empty or parallel to the lines, so a slot is erased only when slots
// exist.
void Strings::Delete(int index)
{
    check(index);
    m_lines.erase(size_t(index));
    if (!m_objects.empty())
        m_objects.erase(size_t(index));
    removed(index);
}

int Strings::IndexOf(const QString& s) const
{
    for (int i = 0; i < Count(); ++i)
        if (compare(line(i), s) == 0)
            return i;
    return -1;
}

// A line matches when the text before its first '=' equals name, ignoring case. Lines without '='
// never match, so "Port" does not find a line that reads just "Port".
int Strings::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const qsizetype eq = line(i).indexOf(u'=');
        if (eq >= 0 && compare(line(i).left(eq), name) == 0)
            return i;
    }
    return -1;
}

int Strings::IndexOfObject(const Value& object) const
{
    for (int i = 0; i < Count(); ++i)
        if (sameObject(objectAt(i), object))
            return i;
    return -1;
}

// Refused on sorted lists, where an arbitrary index could break the order. Index may equal Count()
// to append, and the object is stored exactly as in AddObject.
void Strings::InsertObject(int index, const QString& s, const Value& object)
{
    if (m_sorted)
        throw orv::platform::Exception(QStringLiteral("Operation not allowed on sorted list"));
    if (index < 0 || index > Count())
        raiseListIndex(index);
    if (holdsObjects(object))
        m_objects.insert(size_t(index), object);
    m_lines.insert(size_t(index), s);
    added(index);
}

// Equal indices return before the range check, so Move(7, 7) on a three-line list does nothing
// instead of raising. Otherwise both indices must be existing positions, and any object slot moves
// with its line.
void Strings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    check(curIndex);
    check(newIndex);
    m_lines.move(size_t(curIndex), size_t(newIndex));
    if (!m_objects.empty())
        m_objects.move(size_t(curIndex), size_t(newIndex));
    changed();
}

QString Strings::Get(int index) const
{
    check(index);
    return line(index);
}

// Changing a line's text could break the order of a sorted list, so it is refused there. Only the
// text changes; any attached object stays.
void Strings::Put(int index, const QString& s)
{
    if (m_sorted)
        throw orv::platform::Exception(QStringLiteral("Operation not allowed on sorted list"));
    check(index);
    m_lines[size_t(index)] = s;
    replaced(index);
}

Value Strings::Object(int index) const
{
    check(index);
    return objectAt(index);
}

// When the list has no slots and the object is integer 0, holdsObjects returns false and nothing
// is stored, so the list stays without slots.
void Strings::PutObject(int index, const Value& object)
{
    check(index);
    if (holdsObjects(object))
        m_objects[size_t(index)] = object;
}

// Most lists hold no object: until one is put in, no line has a place for its object,
// and moving lines moves nothing else.
bool Strings::holdsObjects(const Value& object)
{
    // Once slots exist, every later object is stored, zero included.
    if (!m_objects.empty())
        return true;
    // Integer zero is treated as "no object", so storing it in a list without slots needs no
    // slots.
    if (object.type() == orv::script::varInteger && object.asInt() == 0)
        return false;
    // The first real object creates one zero slot per existing line; a 4-line list gets 4 zero
    // slots. The caller then inserts or overwrites at its index.
    m_objects = platform::GapList<Value>(std::vector<Value>(size_t(Count()), Value(0)));
    return true;
}

// Returns the text before the first '=', or empty when there is none; "Host=a=b" yields "Host".
// Get does the range check.
QString Strings::Name(int index) const
{
    const QString line = Get(index);
    const qsizetype eq = line.indexOf(u'=');
    return eq >= 0 ? line.left(eq) : QString();
}

// Returns what follows the first '=' of the first line whose name matches. "Host=a=b" gives "a=b",
// while a missing name and "Host=" both give empty text.
QString Strings::ValueOf(const QString& name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? QString() : line(i).mid(line(i).indexOf(u'=') + 1);
}

// An empty value deletes the named line if there is one, so assigning "" removes a key. Otherwise
// the line is rebuilt as name=value, appended when the name is new or replaced in place when it
// exists.
void Strings::SetValueOf(const QString& name, const QString& value)
{
    const int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
    } else if (i < 0) {
        Add(name + u'=' + value);
    } else {
        m_lines[size_t(i)] = name + u'=' + value;
    }
}

// Ends every line with CRLF, the last one included. For lines "ab" and "c" the result is
// "ab\r\nc\r\n", and the length is 2+2+1+2 = 7.
QString Strings::Text() const
{
    // Lines may share one long text: the whole is measured before it is made.
    qint64 length = 0;
    for (const QString& l : m_lines)
        length += l.size() + 2;
    // The total goes to checkTextLength before any text is built, and the same figure sizes the
    // reservation.
    orv::script::checkTextLength(length);
    QString text;
    text.reserve(length);
    for (const QString& l : m_lines)
        text += l + QLatin1String("\r\n");
    return text;
}

// Splits on CR, LF or CRLF, each break ending one line, and a final break adds no empty line.
// "a\r\n\r\nb\n" gives "a", "", "b", and empty text gives no lines.
void Strings::SetText(const QString& text)
{
    Clear();
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        Add(text.mid(start, end - start));
        // CR then LF are skipped in that order, so CRLF counts as one break. LF followed by CR
        // counts as two, which yields an empty line between them.
        if (end < n && text[end] == u'\r')
            ++end;
        if (end < n && text[end] == u'\n')
            ++end;
        start = end;
    }
}

// A line is quoted when it holds a character of code 32 or below, a comma or a double quote, or
// when it is empty and the list has more than one line; inside quotes each " is doubled. Lines "a
// b" and "x" give "a b" in quotes followed by ,x, and a single empty line gives empty text.
QString Strings::CommaText() const
{
    QStringList parts;
    qint64 length = 0;
    for (const QString& l : m_lines) {
        bool quote = l.isEmpty() && Count() > 1;
        qint64 quotes = 0;
        for (QChar ch : l) {
            if (ch.unicode() <= 32 || ch == u',' || ch == u'"')
                quote = true;
            quotes += ch == u'"';
        }
        // Lines may share one long text: the whole is measured before it is made.
        length += (quote ? l.size() + quotes + 2 : l.size()) + 1;
        // Passes length - 1 because the last item has no comma after it. The single item "a b"
        // counts 3 + 0 + 2 + 1 = 6 and is checked as 5, which is the length of its quoted form.
        orv::script::checkTextLength(length - 1);
        if (quote) {
            QString q = l;
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            parts << u'"' + q + u'"';
        } else {
            parts << l;
        }
    }
    return parts.join(u',');
}

// Parses CommaText form into fresh lines. Leading blanks are skipped, and a quoted item runs to
// its closing quote, with two quotes meaning one. An unquoted item ends at a comma or any
// character of code 32 or below, so a b unquoted gives the two lines "a" and "b".
void Strings::SetCommaText(const QString& text)
{
    Clear();
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text[i].unicode() <= 32 && text[i] != u',')
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Text right after a closing quote, up to a comma or blank, is joined onto the item,
            // so a quoted x followed directly by y gives "xy".
            while (i < n && text[i] != u',' && text[i].unicode() > 32)
                item += text[i++];
        } else {
            while (i < n && text[i] != u',' && text[i].unicode() > 32)
                item += text[i++];
        }
        // Trace of x, "y""z" , : "x" is added, the comma and blank are skipped, and the quoted
        // item gives y"z. The final comma, with nothing after it, then adds one empty line, three
        // lines in all.
        Add(item);
        skipBlanks();
        // Two commas in a row leave an empty unquoted item, so "a,,b" gives "a", "", "b".
        if (i < n && text[i] == u',') {
            ++i;
            skipBlanks();
            if (i >= n)
                Add(QString());
        }
    }
}

namespace {

// Text files: UTF-8 or UTF-16 when they carry a byte-order mark, Windows-1252 otherwise.
QString decodeTextFile(const QByteArray& bytes)
{
    // Each mark is dropped before decoding, so it never shows up as text at the start of the first
    // line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    // Without a mark, the bytes are read as Windows-1252, one character per byte.
    return platform::cp1252::decode(bytes);
}

// Windows-1252 when every character has a byte there; UTF-8 with its mark otherwise, so
// that no character is lost.
QByteArray encodeTextFile(const QString& text)
{
    // The text is encoded once as Windows-1252, and the flag reports whether any character had no
    // byte there. Such text is saved as UTF-8 with its mark, and reading it back finds the mark
    // and decodes it as UTF-8.
    bool lossless = true;
    QByteArray bytes = platform::cp1252::encode(text, &lossless);
    return lossless ? bytes : QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// Shared failure for opening a file to read, raised as an EFileError that names the file.
[[noreturn]] void raiseOpen(const QString& fileName)
{
    throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, QStringLiteral("No such file or directory")));
}

} // namespace

// Reads the whole file at once, decodes it by its mark and replaces all lines through SetText. An
// open failure raises before the list is touched.
void Strings::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        raiseOpen(fileName);
    SetText(decodeTextFile(f.readAll()));
}

// Builds the Text form, encodes it and writes it through a ReplacingFile. A failed begin, a short
// write and a failed commit all raise the same EFileError.
void Strings::SaveToFile(const QString& fileName) const
{
    platform::ReplacingFile f(fileName);
    const QByteArray bytes = encodeTextFile(Text());
    if (!f.begin() || f.write(bytes) != bytes.size() || !f.commit())
        throw EFileError(QStringLiteral("Cannot create file \"%1\"").arg(fileName));
}

// Reads from the stream's current position to its end, not from its start, and replaces all lines.
void Strings::LoadFromStream(Stream& stream)
{
    SetText(decodeTextFile(stream.ReadRest()));
}

// Writes at the stream's current position without moving it first.
void Strings::SaveToStream(Stream& stream) const
{
    const QByteArray bytes = encodeTextFile(Text());
    stream.Write(bytes.constData(), bytes.size());
}

// Binary search using compare, which expects the lines to be in that order already. On return,
// index is the first position whose line is not less than s, and the result says whether an equal
// line was met. For lines "a", "b", "c" and s = "b", mid 1 matches, hi becomes 0 and lo is set to
// 1, giving index 1 and true. For "bb", lo moves to 2 and then hi to 1, giving index 2 and false.
bool Strings::Find(const QString& s, int& index) const
{
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = compare(line(mid), s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // Without dupAccept, setting lo to mid ends the loop at the match. With dupAccept
                // the search keeps going left, so index ends at the first of several equal lines.
                if (m_duplicates != Duplicates::dupAccept)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

// Sorts a vector of indices, not the lines, so the same order can be applied to the object slots.
// stable_sort keeps lines that are equal ignoring case in their old order, so "b", "A", "a"
// becomes "A", "a", "b".
void Strings::Sort()
{
    std::vector<int> order(static_cast<size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return compare(line(a), line(b)) < 0; });
    Lines lines;
    platform::GapList<Value> objects;
    for (int i : order) {
        lines.push_back(line(i));
        if (!m_objects.empty())
            objects.push_back(m_objects[size_t(i)]);
    }
    // Both lists are replaced together so lines and slots stay aligned. With no slots, objects
    // stays empty.
    m_lines = std::move(lines);
    m_objects = std::move(objects);
    changed();
}

// Only switching sorting on sorts. Switching it off keeps the current order, and setting true
// twice sorts only once.
void Strings::SetSorted(bool sorted)
{
    if (sorted && !m_sorted)
        Sort();
    m_sorted = sorted;
}

// Copying from another string list takes its lines and object slots, and a sorted target then
// re-sorts what it received. Self-assignment returns early, and any other source goes to
// Persistent::Assign.
void Strings::Assign(const Persistent* Source)
{
    if (auto* s = dynamic_cast<const Strings*>(Source)) {
        if (s == this)
            return;
        m_lines = s->m_lines;
        m_objects = s->m_objects;
        if (m_sorted)
            Sort();
        changed();
        return;
    }
    Persistent::Assign(Source);
}

// ------------------------------------------------------------------ streams

qint64 Stream::CopyFrom(Stream& source, qint64 count)
{
    // A count of zero means the whole source: it is rewound to 0 and its Size is copied. A
    // 100000-byte source is copied in two passes, 65536 bytes and then 34464.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    QByteArray buffer;
    qint64 copied = 0;
    // A negative count skips the loop and copies nothing.
    while (copied < count) {
        buffer.resize(qsizetype(std::min<qint64>(count - copied, 65536)));
        const qint64 n = source.Read(buffer.data(), buffer.size());
        // A read that returns nothing before count is reached raises instead of looping forever,
        // and a short write raises too.
        if (n <= 0)
            throw orv::platform::Exception(QStringLiteral("Stream read error"));
        if (Write(buffer.constData(), n) != n)
            throw orv::platform::Exception(QStringLiteral("Stream write error"));
        copied += n;
    }
    return copied;
}

// Sizes the buffer for everything between Position and Size, reads once, then shrinks it to what
// Read returned. A position at or past the end gives an empty array.
QByteArray Stream::ReadRest()
{
    QByteArray bytes(qsizetype(std::max<qint64>(0, Size() - Position())), '\0');
    bytes.resize(qsizetype(std::max<qint64>(0, Read(bytes.data(), bytes.size()))));
    return bytes;
}

qint64 MemoryStream::Read(char* buffer, qint64 count)
{
    // Bytes available from the position, capped by count. A position past the end or a negative
    // count gives 0; with 10 bytes, position 8 and count 5, it reads 2.
    const qint64 n = std::clamp<qint64>(m_data.size() - m_pos, 0, std::max<qint64>(count, 0));
    if (n > 0)
        std::memcpy(buffer, m_data.constData() + m_pos, size_t(n));
    m_pos += n;
    return n;
}

qint64 MemoryStream::Write(const char* buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    // Writing past the end grows the buffer and zero-fills any gap. With size 4 and position 10,
    // writing 2 bytes gives size 12 with bytes 4 to 9 zero.
    if (m_pos + count > m_data.size())
        m_data.resize(qsizetype(m_pos + count), '\0');
    std::memcpy(m_data.data() + m_pos, buffer, size_t(count));
    m_pos += count;
    return count;
}

qint64 MemoryStream::Seek(qint64 offset, int origin)
{
    // Origin 1 counts from the position, 2 from the end and any other value from the start,
    // matching the soFrom constants registered below. A result below zero is held at 0, and a
    // position past the end is allowed.
    const qint64 base = origin == 1 ? m_pos : origin == 2 ? m_data.size() : 0;
    m_pos = std::max<qint64>(0, base + offset);
    return m_pos;
}

void MemoryStream::Clear()
{
    m_data.clear();
    m_pos = 0;
}

// Unlike Strings::LoadFromStream, the source is rewound first so all of it is taken, and this
// buffer's position returns to 0.
void MemoryStream::LoadFromStream(Stream& s)
{
    s.SetPosition(0);
    m_data = s.ReadRest();
    m_pos = 0;
}

void MemoryStream::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        raiseOpen(fileName);
    m_data = f.readAll();
    m_pos = 0;
}

// Writes the whole buffer, whatever this stream's position, at the target's current position.
void MemoryStream::SaveToStream(Stream& s) const
{
    s.Write(m_data.constData(), m_data.size());
}

void MemoryStream::SaveToFile(const QString& fileName) const
{
    platform::ReplacingFile f(fileName);
    if (!f.begin() || f.write(m_data) != m_data.size() || !f.commit())
        throw EFileError(QStringLiteral("Cannot create file \"%1\"").arg(fileName));
}

// The mode follows the fm constants registered below. A high byte of 0xFF (fmCreate) creates or
// truncates the file for reading and writing. Otherwise the low two bits pick read (0), write (1)
// or read/write (2), each only for an existing file. Share bits 16, 32 and 64 are not looked at,
// so fmOpenReadWrite or fmShareDenyNone, which is 66, opens read/write.
void FileStream::Open(const QString& fileName, int mode)
{
    // Closing first lets one stream object be opened again on another file.
    m_file.close();
    m_file.setFileName(fileName);
    QIODevice::OpenMode how;
    if ((mode & 0xFF00) == 0xFF00)
        how = QIODevice::ReadWrite | QIODevice::Truncate;
    else if ((mode & 3) == 1)
        how = QIODevice::WriteOnly | QIODevice::ExistingOnly;
    else if ((mode & 3) == 2)
        how = QIODevice::ReadWrite | QIODevice::ExistingOnly;
    else
        how = QIODevice::ReadOnly;
    // Unbuffered: Write then returns what the file took, a full disk included, rather than
    // what a buffer took and a later close may lose.
    if (!m_file.open(how | QIODevice::Unbuffered)) {
        // A failed fmCreate reports that the file could not be created; other modes report that it
        // could not be opened.
        if ((mode & 0xFF00) == 0xFF00)
            throw EFileError(QStringLiteral("Cannot create file \"%1\"").arg(fileName));
        raiseOpen(fileName);
    }
}

// Every file operation calls this first, so a stream whose open failed raises a file error instead
// of acting on a closed file.
void FileStream::check() const
{
    if (!m_file.isOpen())
        throw EFileError(QStringLiteral("File not open"));
}

qint64 FileStream::Read(char* buffer, qint64 count)
{
    check();
    // A QFile result of -1 becomes 0, which CopyFrom treats as a read error.
    return std::max<qint64>(0, m_file.read(buffer, count));
}

qint64 FileStream::Write(const char* buffer, qint64 count)
{
    check();
    return std::max<qint64>(0, m_file.write(buffer, count));
}

qint64 FileStream::Seek(qint64 offset, int origin)
{
    check();
    const qint64 base = origin == 1 ? m_file.pos() : origin == 2 ? m_file.size() : 0;
    // Targets below zero are held at 0, and returning pos() reports where the file actually is.
    m_file.seek(std::max<qint64>(0, base + offset));
    return m_file.pos();
}

qint64 FileStream::Size() const
{
    check();
    return m_file.size();
}

// ------------------------------------------------------------------ collections

Collection::~Collection() { Clear(); }

// Returns the raw pointer; the collection keeps ownership and deletes the item on Clear or on
// destruction.
CollectionItem* Collection::Item(int index) const
{
    if (index < 0 || index >= Count())
        raiseListIndex(index);
    return m_items[size_t(index)];
}

// The collection creates and owns each item, so a pointer from Add or Item is dead after Clear.
CollectionItem* Collection::Add()
{
    m_items.push_back(new CollectionItem);
    return m_items.back();
}

void Collection::Clear()
{
    for (CollectionItem* i : m_items)
        delete i;
    m_items.clear();
}

// ------------------------------------------------------------------ the module

namespace classlib {

namespace {

// Turns a native object into a script value.
Value obj(const platform::rtti::Object* o) { return objectValue(o); }

// Read(var Buffer: string; Count): the bytes land in a text of Count characters, two
// bytes to a character, cut to the number of bytes read.
Value streamRead(Stream& s, TfsMethodHelper* c)
{
    // A negative count is treated as 0.
    const int count = std::max(0, argInt(c, 1));
    QString buffer(count, QChar(0));
    const qint64 n = s.Read(reinterpret_cast<char*>(buffer.data()), std::min<qint64>(count, qint64(count) * 2));
    buffer.truncate(qsizetype(n));
    // The text goes back through the var parameter Buffer, and the function result is the byte
    // count that Read reported.
    c->SetVParam(0, Value(buffer));
    return Value(int(n));
}

// Write(Buffer: string; Count): never more bytes than the text holds.
Value streamWrite(Stream& s, TfsMethodHelper* c)
{
    const QString buffer = argString(c, 0);
    // Count is held between 0 and two bytes per character, so a count of 100 on a 3-character text
    // writes at most 6 bytes.
    const qint64 count = std::clamp<qint64>(argInt(c, 1), 0, qint64(buffer.size()) * 2);
    return Value(int(s.Write(reinterpret_cast<const char*>(buffer.constData()), count)));
}

// An element taken into another one: never one of its own ancestors (the tree would
// close into a ring) and never a document's root (the document keeps it).
TfsXMLItem& adoptable(TfsXMLItem& parent, TfsMethodHelper* c, int i)
{
    // A null argument, or one that is not an XML item, raises the invalid-reference error.
    auto* child = argAs<XmlItemObject>(c, i);
    if (!child)
        throw orv::platform::Exception(invalidObjectReferenceText());
    TfsXMLItem& item = child->item();
    // Walks from parent up to the root. Meeting the child on the way means it is the parent itself
    // or one of its ancestors.
    for (TfsXMLItem* p = &parent; p; p = p->Parent())
        if (p == &item)
            throw orv::platform::Exception(QStringLiteral("An element cannot contain itself"));
    if (isLent(child))
        throw orv::platform::Exception(QStringLiteral("The root of a document cannot move"));
    return item;
}

// Serves every XML item method and indexed property. Procedures and unknown names return 0.
Value invokeXmlItem(XmlItemObject& o, const QString& m, TfsMethodHelper* c)
{
    // The object already exists when the constructor is called, so Create only hands it back.
    if (is(m, "CREATE"))
        return obj(&o);
    TfsXMLItem& item = o.item();
    if (is(m, "ADDITEM"))
        item.AddItem(&adoptable(item, c, 0));
    else if (is(m, "CLEAR"))
        item.Clear();
    else if (is(m, "INSERTITEM")) {
        const int index = argInt(c, 0);
        // Index may equal Count(), which appends.
        if (index < 0 || index > item.Count())
            raiseListIndex(index);
        item.InsertItem(index, &adoptable(item, c, 1));
    } else if (is(m, "ADD"))
        return obj(XmlItemObject::of(item.Add()));
    else if (is(m, "FIND"))
        return Value(item.Find(argString(c, 0)));
    else if (is(m, "FINDITEM"))
        return obj(XmlItemObject::of(item.FindItem(argString(c, 0))));
    else if (is(m, "ROOT"))
        return obj(XmlItemObject::of(item.Root()));
    else if (is(m, "ITEMS.GET"))
        return obj(XmlItemObject::of(item.Items(argInt(c, 0))));
    else if (is(m, "PROP.GET"))
        return Value(item.GetProp(argString(c, 0)));
    else if (is(m, "PROP.SET"))
        item.SetProp(argString(c, 0), argString(c, 1));
    return Value(0);
}

} // namespace

// Registers everything scripts can reach: the file-mode and seek-origin constants, the TDuplicates
// and TPrinterOrientation enums, then each class with its parent's name and member signatures,
// parents before children. Methods and indexed properties are wired to the call callback, and
// plain properties to get and set. InvokeMethod, ReadProperty and WriteProperty below answer them.
TFunctions::TFunctions(TfsScript* AScript) : BridgeModule(AScript)
{
    const TfsCallMethodNewEvent call = callback();
    const TfsGetValueEvent get = getter();
    const TfsSetValueEvent set = setter();
    TfsScript* s = AScript;
    const QString integer = QStringLiteral("Integer");
    // FileStream::Open decodes the fm values and the Seek members take the soFrom values, so
    // changing a number here changes what scripts ask for.
    const std::pair<const char*, int> constants[] = {
        {"fmCreate", 0xFF00}, {"fmOpenRead", 0},       {"fmOpenWrite", 1},      {"fmOpenReadWrite", 2},
        {"fmShareExclusive", 16}, {"fmShareDenyWrite", 32}, {"fmShareDenyNone", 64}, {"soFromBeginning", 0},
        {"soFromCurrent", 1}, {"soFromEnd", 2},
    };
    for (const auto& [name, value] : constants)
        s->AddConst(QString::fromLatin1(name), integer, Value(value));
    s->AddEnum(QStringLiteral("TDuplicates"), QStringLiteral("dupIgnore, dupAccept, dupError"));
    s->AddEnum(QStringLiteral("TPrinterOrientation"), QStringLiteral("poPortrait, poLandscape"));

    // The root class has an empty parent name. Its Create, Free and ClassName are answered by the
    // first branch of InvokeMethod.
    if (auto* c = s->AddClass(&platform::rtti::Object::staticClassInfo(), QString())) {
        c->AddConstructor(QStringLiteral("constructor Create"), call);
        c->AddMethod(QStringLiteral("procedure Free"), call);
        c->AddMethod(QStringLiteral("function ClassName: String"), call);
    }
    if (auto* c = s->AddClass(&Persistent::staticClassInfo(), QStringLiteral("TObject")))
        c->AddMethod(QStringLiteral("procedure Assign(Source: TPersistent)"), call);
    s->AddClass(&CollectionItem::staticClassInfo(), QStringLiteral("TPersistent"));
    if (auto* c = s->AddClass(&Collection::staticClassInfo(), QStringLiteral("TPersistent"))) {
        c->AddMethod(QStringLiteral("procedure Clear"), call);
        c->AddProperty(QStringLiteral("Count"), integer, get);
        // Items is the default property, so indexing a collection reaches ITEMS.GET; InvokeMethod
        // has only a getter branch for it.
        c->AddDefaultProperty(QStringLiteral("Items"), integer, QStringLiteral("TCollectionItem"), call, true);
    }
    if (auto* c = s->AddClass(&List::staticClassInfo(), QStringLiteral("TObject"))) {
        c->AddMethod(QStringLiteral("function Add(Item: TObject): Integer"), call);
        c->AddMethod(QStringLiteral("procedure Clear"), call);
        c->AddMethod(QStringLiteral("procedure Delete(Index: Integer)"), call);
        c->AddMethod(QStringLiteral("function IndexOf(Item: TObject): Integer"), call);
        c->AddMethod(QStringLiteral("procedure Insert(Index: Integer; Item: TObject)"), call);
        c->AddMethod(QStringLiteral("function Remove(Item: TObject): Integer"), call);
        c->AddProperty(QStringLiteral("Count"), integer, get);
        c->AddDefaultProperty(QStringLiteral("Items"), integer, QStringLiteral("TObject"), call);
    }
    if (auto* c = s->AddClass(&Strings::staticClassInfo(), QStringLiteral("TPersistent"))) {
        for (const char* m : {"constructor Create"})
            c->AddConstructor(QString::fromLatin1(m), call);
        for (const char* m : {
                 "function Add(const S: string): Integer",
                 "function AddObject(const S: string; AObject: TObject): Integer",
                 "procedure Clear",
                 "procedure Delete(Index: Integer)",
                 "function IndexOf(const S: string): Integer",
                 "function IndexOfName(const Name: string): Integer",
                 "function IndexOfObject(AObject: TObject): Integer",
                 "procedure Insert(Index: Integer; const S: string)",
                 "procedure InsertObject(Index: Integer; const S: string; AObject: TObject)",
                 "procedure LoadFromFile(const FileName: string)",
                 "procedure LoadFromStream(Stream: TStream)",
                 "procedure SaveToFile(const FileName: string)",
                 "procedure Move(CurIndex, NewIndex: Integer)",
                 "procedure SaveToStream(Stream: TStream)",
             })
            c->AddMethod(QString::fromLatin1(m), call);
        c->AddProperty(QStringLiteral("CommaText"), QStringLiteral("string"), get, set);
        c->AddProperty(QStringLiteral("Count"), integer, get);
        // Indexed properties reach InvokeMethod as NAME.GET and NAME.SET. Values is indexed by a
        // string name, not by an integer.
        c->AddIndexProperty(QStringLiteral("Names"), integer, QStringLiteral("string"), call, true);
        c->AddIndexProperty(QStringLiteral("Objects"), integer, QStringLiteral("TObject"), call);
        c->AddIndexProperty(QStringLiteral("Values"), QStringLiteral("String"), QStringLiteral("string"), call);
        c->AddDefaultProperty(QStringLiteral("Strings"), integer, QStringLiteral("string"), call);
        c->AddProperty(QStringLiteral("Text"), QStringLiteral("string"), get, set);
    }
    // Find, Sort, Duplicates and Sorted are registered on TStringList, so they reach the
    // StringList branches, which act on the object as Strings.
    if (auto* c = s->AddClass(&StringList::staticClassInfo(), QStringLiteral("TStrings"))) {
        c->AddMethod(QStringLiteral("function Find(s: String; var Index: Integer): Boolean"), call);
        c->AddMethod(QStringLiteral("procedure Sort"), call);
        c->AddProperty(QStringLiteral("Duplicates"), QStringLiteral("TDuplicates"), get, set);
        c->AddProperty(QStringLiteral("Sorted"), QStringLiteral("Boolean"), get, set);
    }
    if (auto* c = s->AddClass(&Stream::staticClassInfo(), QStringLiteral("TObject"))) {
        c->AddMethod(QStringLiteral("function Read(var Buffer: string; Count: Longint): Longint"), call);
        c->AddMethod(QStringLiteral("function Write(Buffer: string; Count: Longint): Longint"), call);
        c->AddMethod(QStringLiteral("function Seek(Offset: Longint; Origin: Word): Longint"), call);
        c->AddMethod(QStringLiteral("function CopyFrom(Source: TStream; Count: Longint): Longint"), call);
        c->AddProperty(QStringLiteral("Position"), QStringLiteral("Longint"), get, set);
        c->AddProperty(QStringLiteral("Size"), QStringLiteral("Longint"), get);
    }
    if (auto* c = s->AddClass(&FileStream::staticClassInfo(), QStringLiteral("TStream")))
        c->AddConstructor(QStringLiteral("constructor Create(Filename: String; Mode: Word)"), call);
    if (auto* c = s->AddClass(&MemoryStream::staticClassInfo(), QStringLiteral("TStream"))) {
        for (const char* m : {"procedure Clear", "procedure LoadFromStream(Stream: TStream)",
                              "procedure LoadFromFile(Filename: String)", "procedure SaveToStream(Stream: TStream)",
                              "procedure SaveToFile(Filename: String)"})
            c->AddMethod(QString::fromLatin1(m), call);
    }
    if (auto* c = s->AddClass(&Component::staticClassInfo(), QStringLiteral("TPersistent"))) {
        c->AddConstructor(QStringLiteral("constructor Create(AOwner: TComponent)"), call);
        c->AddProperty(QStringLiteral("Owner"), QStringLiteral("TComponent"), get);
    }
    // These four value wrappers get no script methods; their properties come from the RTTI
    // definitions at the top.
    for (const platform::rtti::ClassInfo* w : {&TfsRectF::staticClassInfo(), &TfsMatrix::staticClassInfo(),
                                     &TfsPointF::staticClassInfo(), &TfsVector::staticClassInfo()})
        s->AddClass(w, QStringLiteral("TPersistent"));
    if (auto* c = s->AddClass(&XmlItemObject::staticClassInfo(), QStringLiteral("TObject"))) {
        c->AddConstructor(QStringLiteral("constructor Create"), call);
        for (const char* m : {"procedure AddItem(Item: TfsXMLItem)", "procedure Clear",
                              "procedure InsertItem(Index: Integer; Item: TfsXMLItem)", "function Add: TfsXMLItem",
                              "function Find(const Name: String): Integer",
                              "function FindItem(const Name: String): TfsXMLItem", "function Root: TfsXMLItem"})
            c->AddMethod(QString::fromLatin1(m), call);
        c->AddProperty(QStringLiteral("Data"), integer, get, set);
        c->AddProperty(QStringLiteral("Count"), integer, get);
        c->AddDefaultProperty(QStringLiteral("Items"), integer, QStringLiteral("TfsXMLItem"), call, true);
        c->AddIndexProperty(QStringLiteral("Prop"), QStringLiteral("String"), QStringLiteral("String"), call);
        c->AddProperty(QStringLiteral("Name"), QStringLiteral("String"), get, set);
        c->AddProperty(QStringLiteral("Parent"), QStringLiteral("TfsXMLItem"), get);
        c->AddProperty(QStringLiteral("Text"), QStringLiteral("String"), get, set);
    }
    if (auto* c = s->AddClass(&XmlDocumentObject::staticClassInfo(), QStringLiteral("TObject"))) {
        c->AddConstructor(QStringLiteral("constructor Create"), call);
        for (const char* m : {"procedure SaveToStream(Stream: TStream)", "procedure LoadFromStream(Stream: TStream)",
                              "procedure SaveToFile(const FileName: String)", "procedure LoadFromFile(const FileName: String)"})
            c->AddMethod(QString::fromLatin1(m), call);
        c->AddProperty(QStringLiteral("Root"), QStringLiteral("TfsXMLItem"), get);
    }
    // The types the animation members take.
    s->AddEnum(QStringLiteral("TAnimationType"), QStringLiteral("atIn, atOut, atInOut"));
    s->AddEnum(QStringLiteral("TInterpolationType"),
               QStringLiteral("itLinear, itQuadratic, itCubic, itQuartic, itQuintic, itSinusoidal, itExponential, "
                              "itCircular, itElastic, itBack, itBounce"));
    // TAlphaColor is an integer type, so AnimateColor receives its colour as an integer.
    s->AddType(QStringLiteral("TAlphaColor"), fvtInt);
    if (auto* c = s->AddClass(&FmxObject::staticClassInfo(), QStringLiteral("TComponent"))) {
        for (const char* m : {
                 "function Clone(AOwner: TComponent): TFmxObject", "procedure CloneChildFromStream(AStream: TStream)",
                 "procedure AddObject(AObject: TFmxObject)", "procedure InsertObject(Index: Integer; AObject: TFmxObject)",
                 "procedure RemoveObject(AObject: TFmxObject)", "procedure Exchange(AObject1: TFmxObject; AObject2: TFmxObject)",
                 "procedure DeleteChildren()", "procedure BringToFront()", "procedure SendToBack()",
                 "procedure AddObjectsToList(AList: TList)", "procedure GetTabOrderList(List: TList; AChildren: Boolean)",
                 "procedure LoadFromStream(AStream: TStream)", "procedure SaveToStream(Stream: TStream)",
                 "procedure LoadFromBinStream(AStream: TStream)", "procedure SaveToBinStream(AStream: TStream)",
                 "function FindStyleResource(AStyleLookup: string): TFmxObject", "procedure StartAnimation(AName: string)",
                 "procedure StopAnimation(AName: string)",
                 "procedure StartTriggerAnimation(AInstance: TFmxObject; ATrigger: string)",
                 "procedure StartTriggerAnimationWait(AInstance: TFmxObject; ATrigger: string)",
                 "procedure StopTriggerAnimation(AInstance: TFmxObject; ATrigger: string)",
                 "procedure ApplyTriggerEffect(AInstance: TFmxObject; ATrigger: string)",
                 "procedure AnimateFloat(APropertyName: string; NewValue: Single; Duration: Single; "
                 "AType: TAnimationType; AInterpolation: TInterpolationType)",
                 "procedure AnimateColor(APropertyName: string; NewValue: TAlphaColor; Duration: Single; "
                 "AType: TAnimationType; AInterpolation: TInterpolationType)",
                 "procedure AnimateFloatDelay(APropertyName: string; NewValue: Single; Duration: Single; Delay: Single; "
                 "AType: TAnimationType; AInterpolation: TInterpolationType)",
                 "procedure AnimateFloatWait(APropertyName: string; NewValue: Single; Duration: Single; "
                 "AType: TAnimationType; AInterpolation: TInterpolationType)",
                 "procedure StopPropertyAnimation(APropertyName: string)",
             })
            c->AddMethod(QString::fromLatin1(m), call);
        c->AddProperty(QStringLiteral("Parent"), QStringLiteral("TFmxObject"), get, set);
        c->AddProperty(QStringLiteral("Index"), integer, get, set);
    }
}

// Chooses a branch by ClassType, the class on which the called member was registered, not the
// instance's own class, and then matches the member name. Void members and names without a branch
// return 0.
Value TFunctions::InvokeMethod(TfsObject Instance, TfsClass ClassType, const QString& MethodName,
                               TfsMethodHelper* Caller)
{
    const QString& m = MethodName;
    TfsMethodHelper* c = Caller;
    if (ClassType == &platform::rtti::Object::staticClassInfo()) {
        if (is(m, "CREATE"))
            return obj(Instance);
        // Null and lent objects are left alone. An FmxObject goes through FmxObject::free, and any
        // other object is deleted.
        if (is(m, "FREE")) {
            if (Instance && !isLent(Instance)) {
                if (auto* o = dynamic_cast<FmxObject*>(Instance))
                    FmxObject::free(o);
                else
                    delete Instance;
            }
            return Value(0);
        }
        if (is(m, "CLASSNAME"))
            return Value(Instance ? Instance->ClassName() : QString());
    } else if (ClassType == &Persistent::staticClassInfo()) {
        // An instance that is not a Persistent is ignored. The source may be null, which the
        // Assign overrides pass on to Persistent::Assign.
        if (is(m, "ASSIGN"))
            if (auto* p = dynamic_cast<Persistent*>(Instance))
                p->Assign(argAs<Persistent>(c, 0));
    } else if (ClassType == &Collection::staticClassInfo()) {
        auto& col = self<Collection>(Instance);
        if (is(m, "CLEAR"))
            col.Clear();
        else if (is(m, "ITEMS.GET"))
            return obj(col.Item(argInt(c, 0)));
    } else if (ClassType == &List::staticClassInfo()) {
        auto& list = self<List>(Instance);
        // Items are stored as plain values with no type check, so any script value can go in.
        if (is(m, "ADD"))
            return Value(list.Add(argValue(c, 0)));
        if (is(m, "CLEAR"))
            list.Clear();
        else if (is(m, "DELETE"))
            list.Delete(argInt(c, 0));
        else if (is(m, "INDEXOF"))
            return Value(list.IndexOf(argValue(c, 0)));
        else if (is(m, "INSERT"))
            list.Insert(argInt(c, 0), argValue(c, 1));
        else if (is(m, "REMOVE"))
            return Value(list.Remove(argValue(c, 0)));
        else if (is(m, "ITEMS.GET"))
            return list.Item(argInt(c, 0));
        else if (is(m, "ITEMS.SET"))
            list.SetItem(argInt(c, 0), argValue(c, 1));
    } else if (ClassType == &Strings::staticClassInfo()) {
        auto& list = self<Strings>(Instance);
        if (is(m, "CREATE"))
            return obj(Instance);
        if (is(m, "ADD"))
            return Value(list.Add(argString(c, 0)));
        if (is(m, "ADDOBJECT"))
            return Value(list.AddObject(argString(c, 0), argValue(c, 1)));
        if (is(m, "CLEAR"))
            list.Clear();
        else if (is(m, "DELETE"))
            list.Delete(argInt(c, 0));
        else if (is(m, "INDEXOF"))
            return Value(list.IndexOf(argString(c, 0)));
        else if (is(m, "INDEXOFNAME"))
            return Value(list.IndexOfName(argString(c, 0)));
        else if (is(m, "INDEXOFOBJECT"))
            return Value(list.IndexOfObject(argValue(c, 0)));
        else if (is(m, "INSERT"))
            list.Insert(argInt(c, 0), argString(c, 1));
        else if (is(m, "INSERTOBJECT"))
            list.InsertObject(argInt(c, 0), argString(c, 1), argValue(c, 2));
        else if (is(m, "LOADFROMFILE"))
            list.LoadFromFile(argString(c, 0));
        else if (is(m, "LOADFROMSTREAM")) {
            if (auto* st = argAs<Stream>(c, 0))
                list.LoadFromStream(*st);
        } else if (is(m, "SAVETOFILE"))
            list.SaveToFile(argString(c, 0));
        else if (is(m, "MOVE"))
            list.Move(argInt(c, 0), argInt(c, 1));
        else if (is(m, "SAVETOSTREAM")) {
            if (auto* st = argAs<Stream>(c, 0))
                list.SaveToStream(*st);
        } else if (is(m, "NAMES.GET"))
            return Value(list.Name(argInt(c, 0)));
        else if (is(m, "OBJECTS.GET"))
            return list.Object(argInt(c, 0));
        else if (is(m, "OBJECTS.SET"))
            list.PutObject(argInt(c, 0), argValue(c, 1));
        else if (is(m, "VALUES.GET"))
            return Value(list.ValueOf(argString(c, 0)));
        else if (is(m, "VALUES.SET"))
            list.SetValueOf(argString(c, 0), argString(c, 1));
        else if (is(m, "STRINGS.GET"))
            return Value(list.Get(argInt(c, 0)));
        else if (is(m, "STRINGS.SET"))
            list.Put(argInt(c, 0), argString(c, 1));
    } else if (ClassType == &StringList::staticClassInfo()) {
        auto& list = self<Strings>(Instance);
        // The var parameter receives the insertion index, for example 2 for "bb" in "a", "b", "c",
        // and the result says whether a match was found.
        if (is(m, "FIND")) {
            int index = 0;
            const bool found = list.Find(argString(c, 0), index);
            c->SetVParam(1, Value(index));
            return Value(found);
        }
        if (is(m, "SORT"))
            list.Sort();
    } else if (ClassType == &Stream::staticClassInfo()) {
        auto& st = self<Stream>(Instance);
        if (is(m, "READ"))
            return streamRead(st, c);
        if (is(m, "WRITE"))
            return streamWrite(st, c);
        // The offset is read as a 64-bit value and the origin as 0, 1 or 2, the values Seek
        // expects.
        if (is(m, "SEEK"))
            return Value::fromInt64(st.Seek(argInt64(c, 0), argInt(c, 1)));
        if (is(m, "COPYFROM")) {
            auto* source = argAs<Stream>(c, 0);
            // A missing source copies nothing and returns 0, while a count of 0 copies the whole
            // source.
            return Value::fromInt64(source ? st.CopyFrom(*source, argInt64(c, 1)) : 0);
        }
    } else if (ClassType == &FileStream::staticClassInfo()) {
        if (is(m, "CREATE")) {
            // Open raises on failure, so Create fails instead of handing back a stream with no
            // open file.
            self<FileStream>(Instance).Open(argString(c, 0), argInt(c, 1));
            return obj(Instance);
        }
    } else if (ClassType == &MemoryStream::staticClassInfo()) {
        auto& st = self<MemoryStream>(Instance);
        if (is(m, "CLEAR"))
            st.Clear();
        else if (is(m, "LOADFROMSTREAM")) {
            if (auto* src = argAs<Stream>(c, 0))
                st.LoadFromStream(*src);
        } else if (is(m, "LOADFROMFILE"))
            st.LoadFromFile(argString(c, 0));
        else if (is(m, "SAVETOSTREAM")) {
            if (auto* dst = argAs<Stream>(c, 0))
                st.SaveToStream(*dst);
        } else if (is(m, "SAVETOFILE"))
            st.SaveToFile(argString(c, 0));
    } else if (ClassType == &Component::staticClassInfo()) {
        if (is(m, "CREATE")) {
            // Without an owner argument, the component stays unowned.
            if (auto* owner = argAs<Component>(c, 0))
                owner->InsertComponent(&self<Component>(Instance));
            return obj(Instance);
        }
    } else if (ClassType == &XmlItemObject::staticClassInfo()) {
        return invokeXmlItem(self<XmlItemObject>(Instance), m, c);
    } else if (ClassType == &XmlDocumentObject::staticClassInfo()) {
        TfsXMLDocument& doc = self<XmlDocumentObject>(Instance).document();
        if (is(m, "CREATE"))
            return obj(Instance);
        if (is(m, "SAVETOSTREAM")) {
            if (auto* st = argAs<Stream>(c, 0)) {
                // The document is saved to bytes first, then written at the stream's position.
                // Loading reads from the stream's position to its end.
                const QByteArray bytes = doc.SaveToBytes();
                st->Write(bytes.constData(), bytes.size());
            }
        } else if (is(m, "LOADFROMSTREAM")) {
            if (auto* st = argAs<Stream>(c, 0))
                doc.LoadFromBytes(st->ReadRest());
        } else if (is(m, "SAVETOFILE"))
            doc.SaveToFile(argString(c, 0));
        else if (is(m, "LOADFROMFILE"))
            doc.LoadFromFile(argString(c, 0));
    } else if (ClassType == &FmxObject::staticClassInfo()) {
        auto& o = self<FmxObject>(Instance);
        // Adding is done by setting the child's parent to this object; a missing argument does
        // nothing.
        if (is(m, "ADDOBJECT")) {
            if (auto* child = argAs<FmxObject>(c, 0))
                child->SetParent(&o);
        } else if (is(m, "INSERTOBJECT")) {
            if (auto* child = argAs<FmxObject>(c, 1)) {
                // The parent is set before the place, so the index applies within this object's
                // children.
                child->SetParent(&o);
                child->SetIndex(argInt(c, 0));
            }
        } else if (is(m, "REMOVEOBJECT")) {
            // A value that is no object is the index form: the child at that place.
            platform::rtti::Object* named = nullptr;
            FmxObject* child = nullptr;
            // An argument holding an object is used as it is; otherwise the argument is read as an
            // index into the children.
            if (tryValueObject(argValue(c, 0), named))
                child = dynamic_cast<FmxObject*>(named);
            else if (const int i = argInt(c, 0); i >= 0 && i < int(o.children().size()))
                child = o.children()[size_t(i)];
            // Only a current child is detached, so passing another parent's object or an
            // out-of-range index changes nothing.
            if (child && child->Parent() == &o)
                child->SetParent(nullptr);
        } else if (is(m, "EXCHANGE")) {
            auto* a = argAs<FmxObject>(c, 0);
            auto* b = argAs<FmxObject>(c, 1);
            // Both objects must be children of this one. Their indices are read before either
            // moves, then each takes the other's.
            if (a && b && a->Parent() == &o && b->Parent() == &o) {
                const int ia = a->Index(), ib = b->Index();
                a->SetIndex(ib);
                b->SetIndex(ia);
            }
        } else if (is(m, "DELETECHILDREN")) {
            // Iterates over a copy because freeing a child changes o.children(); lent children
            // stay.
            for (FmxObject* child : std::vector<FmxObject*>(o.children()))
                if (!isLent(child))
                    FmxObject::free(child);
        } else if (is(m, "BRINGTOFRONT"))
            o.BringToFront();
        else if (is(m, "SENDTOBACK"))
            o.SendToBack();
        else if (is(m, "ADDOBJECTSTOLIST")) {
            if (auto* list = argAs<List>(c, 0)) {
                // Walks all descendants breadth-first, not just the direct children, by appending
                // each visited object's children to pending. A parent with children A and B, where
                // A holds A1, fills the list with A, B, A1. An index loop is used because insert
                // can reallocate pending.
                std::vector<FmxObject*> pending(o.children().begin(), o.children().end());
                for (size_t i = 0; i < pending.size(); ++i) {
                    list->Add(obj(pending[i]));
                    pending.insert(pending.end(), pending[i]->children().begin(), pending[i]->children().end());
                }
            }
        } else if (is(m, "CLONE")) {
            // The owner argument may be null.
            return obj(o.clone(argAs<Component>(c, 0)));
        } else if (is(m, "GETTABORDERLIST")) {
            if (auto* list = argAs<List>(c, 0))
                o.tabOrderList(*list, argBool(c, 1));
        } else if (is(m, "SAVETOSTREAM") || is(m, "SAVETOBINSTREAM")) {
            if (auto* st = argAs<Stream>(c, 0))
                o.saveToStream(*st, is(m, "SAVETOBINSTREAM"));
        } else if (is(m, "LOADFROMSTREAM") || is(m, "LOADFROMBINSTREAM")) {
            if (auto* st = argAs<Stream>(c, 0))
                o.loadFromStream(*st, is(m, "LOADFROMBINSTREAM"));
        } else if (is(m, "CLONECHILDFROMSTREAM")) {
            if (auto* st = argAs<Stream>(c, 0))
                o.addChildFromStream(*st);
        } else if (is(m, "ANIMATEFLOAT") || is(m, "ANIMATECOLOR") || is(m, "ANIMATEFLOATWAIT")) {
            // AnimateColor sends its target as a 64-bit integer and the float forms send a float.
            // The delay is 0, and only AnimateFloatWait sets the wait flag.
            const bool colour = is(m, "ANIMATECOLOR");
            const QVariant target = colour ? QVariant(qint64(argInt(c, 1))) : QVariant(argFloat(c, 1));
            o.animate(argString(c, 0), target, argFloat(c, 2), 0, argInt(c, 3), argInt(c, 4), colour,
                      is(m, "ANIMATEFLOATWAIT"));
        } else if (is(m, "ANIMATEFLOATDELAY")) {
            // The delay sits at argument 3, which shifts the animation type and interpolation to
            // arguments 4 and 5.
            o.animate(argString(c, 0), QVariant(argFloat(c, 1)), argFloat(c, 2), argFloat(c, 3), argInt(c, 4),
                      argInt(c, 5), false, false);
        } else if (is(m, "STOPPROPERTYANIMATION")) {
            o.stopPropertyAnimation(argString(c, 0));
        }
        // FindStyleResource: there are no style resources, so none is found (0).
        // StartAnimation, StopAnimation and the trigger members name animation and effect
        // objects, which no object here has: they change nothing.
    }
    return Value(0);
}

// Uses the same branch choice as InvokeMethod; a property without a branch reads as 0.
Value TFunctions::ReadProperty(TfsObject Instance, TfsClass ClassType, const QString& PropName)
{
    const QString& p = PropName;
    if (ClassType == &Collection::staticClassInfo()) {
        if (is(p, "COUNT"))
            return Value(self<Collection>(Instance).Count());
    } else if (ClassType == &List::staticClassInfo()) {
        if (is(p, "COUNT"))
            return Value(self<List>(Instance).Count());
    } else if (ClassType == &Strings::staticClassInfo()) {
        auto& list = self<Strings>(Instance);
        if (is(p, "COMMATEXT"))
            return Value(list.CommaText());
        if (is(p, "COUNT"))
            return Value(list.Count());
        if (is(p, "TEXT"))
            return Value(list.Text());
    } else if (ClassType == &StringList::staticClassInfo()) {
        auto& list = self<Strings>(Instance);
        // Duplicates is read as its integer ordinal, in the order the TDuplicates enum is
        // registered: dupIgnore, dupAccept, dupError.
        if (is(p, "DUPLICATES"))
            return Value(int(list.Dupes()));
        if (is(p, "SORTED"))
            return Value(list.Sorted());
    } else if (ClassType == &Stream::staticClassInfo()) {
        auto& st = self<Stream>(Instance);
        if (is(p, "POSITION"))
            return Value::fromInt64(st.Position());
        if (is(p, "SIZE"))
            return Value::fromInt64(st.Size());
    } else if (ClassType == &Component::staticClassInfo()) {
        if (is(p, "OWNER"))
            return obj(self<Component>(Instance).Owner());
    } else if (ClassType == &XmlItemObject::staticClassInfo()) {
        TfsXMLItem& item = self<XmlItemObject>(Instance).item();
        if (is(p, "DATA"))
            return Value(int(reinterpret_cast<qintptr>(item.Data())));
        if (is(p, "COUNT"))
            return Value(item.Count());
        if (is(p, "NAME"))
            return Value(item.Name());
        if (is(p, "PARENT"))
            return obj(XmlItemObject::of(item.Parent()));
        if (is(p, "TEXT"))
            return Value(item.Text());
    } else if (ClassType == &XmlDocumentObject::staticClassInfo()) {
        if (is(p, "ROOT"))
            return obj(XmlItemObject::of(self<XmlDocumentObject>(Instance).document().Root()));
    } else if (ClassType == &FmxObject::staticClassInfo()) {
        auto& o = self<FmxObject>(Instance);
        if (is(p, "PARENT"))
            return obj(o.Parent());
        if (is(p, "INDEX"))
            return Value(o.Index());
    }
    return Value(0);
}

// Uses the same branch choice. A property without a setter branch ignores the written value.
void TFunctions::WriteProperty(TfsObject Instance, TfsClass ClassType, const QString& PropName, const Value& v)
{
    const QString& p = PropName;
    if (ClassType == &Strings::staticClassInfo()) {
        auto& list = self<Strings>(Instance);
        if (is(p, "COMMATEXT"))
            list.SetCommaText(v.toString());
        else if (is(p, "TEXT"))
            list.SetText(v.toString());
    } else if (ClassType == &StringList::staticClassInfo()) {
        auto& list = self<Strings>(Instance);
        if (is(p, "DUPLICATES"))
            list.SetDupes(Duplicates(std::clamp(v.toInt(), 0, 2)));
        else if (is(p, "SORTED"))
            list.SetSorted(v.toBool());
    } else if (ClassType == &Stream::staticClassInfo()) {
        if (is(p, "POSITION"))
            self<Stream>(Instance).SetPosition(v.toInt64());
    } else if (ClassType == &XmlItemObject::staticClassInfo()) {
        TfsXMLItem& item = self<XmlItemObject>(Instance).item();
        if (is(p, "DATA"))
            item.SetData(reinterpret_cast<void*>(qintptr(v.toInt())));
        else if (is(p, "NAME"))
            item.SetName(v.toString());
        else if (is(p, "TEXT"))
            item.SetText(v.toString());
    } else if (ClassType == &FmxObject::staticClassInfo()) {
        auto& o = self<FmxObject>(Instance);
        if (is(p, "PARENT"))
            o.SetParent(valueAs<FmxObject>(v));
        else if (is(p, "INDEX"))
            o.SetIndex(v.toInt());
    }
}

} // namespace classlib

} // namespace orv::script::bridges
