/*
 * Reads and writes the report engine's XML dialect as a tree of TfrxXMLItem, whose attribute text
 * stays escaped and is parsed on demand by Prop and SetProp. TfrxXMLReader scans a QIODevice
 * through its own buffer and builds elements without recursion. TfrxXMLWriter serializes a tree
 * into a byte buffer that it flushes once more than 64 KiB are waiting. TfrxXMLDocument ties them
 * together. Partial loading keeps the source stream and leaves ld="0" elements childless with only
 * their offset. UnloadItem appends an element to a temporary file and drops its children, and the
 * writer reads such elements back through the document while saving, then lets them go again.
 */
#include "report/base/xml.h"

#include "platform/core/cp1252.h"
#include "platform/core/formats.h"
#include "platform/core/systemreason.h"
#include "report/base/errors.h"
#include "report/base/utils.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>

namespace orv::report {

using namespace orv::report;

namespace {

// No layout or prepared report nests deeper than a handful of levels; a deeper text is
// not one of ours and is refused before it can exhaust the stack.
constexpr int kMaxDepth = 256;

// Uppercases each UTF-16 unit on its own, so the result has exactly the input's length;
// findAttribute relies on that to use an index in the uppercased text as an index in the original.
QString upper1to1(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        c = c.toUpper();
    return out;
}

} // namespace

// ---------------------------------------------------------------- escaping

namespace {

// The characters frxEscapeXMLText turns into numeric entities; apostrophes and non-ASCII
// characters are written as they are.
bool needsEscape(char16_t c) { return c == u'&' || c == 10 || c == 13 || c == u'"' || c == u'<' || c == u'>'; }

} // namespace

QString frxEscapeXMLText(const QString& s)
{
    // Texts are saved for every object of every page: the runs between the characters
    // that need an entity are copied whole, and a text without any is shared as it is.
    const char16_t* d = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Finds the first character needing an entity; when there is none the input is returned
    // without building a copy.
    while (i < n && !needsEscape(d[i]))
        ++i;
    if (i == n)
        return s;
    QString out;
    out.reserve(n + n / 8 + 16);
    qsizetype from = 0;
    for (; i < n; ++i) {
        const char16_t c = d[i];
        if (!needsEscape(c))
            continue;
        out.append(QStringView(d + from, i - from));
        switch (c) {
        case u'&':
            // An '&' that already starts "&quot;" becomes one "&#34;" rather than "&#38;quot;":
            // "a&quot;b" gives "a&#34;b", which frxUnescapeXMLText reads back as a"b.
            if (QStringView(s).mid(i + 1, 5) == u"quot;") {
                out += u"&#34;";
                i += 5;
            } else {
                out += u"&#38;";
            }
            break;
        case 10:
            out += u"&#10;";
            break;
        case 13:
            out += u"&#13;";
            break;
        case u'"':
            out += u"&#34;";
            break;
        case u'<':
            out += u"&#60;";
            break;
        default:
            out += u"&#62;";
            break;
        }
        // The next run starts after the escaped character; after "&quot;" i was moved onto its
        // ';', so the run starts past it.
        from = i + 1;
    }
    out.append(QStringView(d + from, n - from));
    return out;
}

QString frxUnescapeXMLText(const QString& s)
{
    // amp holds the next '&' at or after i, or -1; with none at all the text is returned
    // unchanged.
    qsizetype amp = s.indexOf(u'&');
    if (amp < 0)
        return s;
    QString out;
    out.reserve(s.size());
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        // The run up to the next '&' goes over whole.
        if (amp < 0)
            amp = n;
        if (amp > i) {
            out.append(QStringView(s).mid(i, amp - i));
            i = amp;
            if (i >= n)
                break;
        }
        const QChar c = s[i];
        // A lone '&' as the last character stays literal.
        if (i == n - 1) {
            out += c;
            ++i;
        } else if (s[i + 1] == u'#' && i + 3 < n) {
            const qsizetype semi = s.indexOf(u';', i + 2);
            // With no later ';' only this '&' is copied, and reading goes on behind it.
            if (semi < 0) {
                out += c;
                ++i;
            } else {
                const QStringView digits = QStringView(s).mid(i + 2, semi - i - 2);
                int code = 0;
                // Example: "&#10;" gives digits "10", plain, and code 1*10+0 = 10, a line feed.
                bool plain = !digits.isEmpty() && digits.size() <= 7;
                // Only up to seven digits are added up here: more would overflow, and go to
                // the general reading below.
                for (const QChar d : plain ? digits : QStringView())
                    if (d < u'0' || d > u'9') {
                        plain = false;
                        break;
                    } else {
                        code = code * 10 + (d.unicode() - u'0');
                    }
                // Empty, longer than seven digits, or holding non-digits such as a sign: read by
                // tryStrToInt, and anything it rejects or anything outside 0..0x10FFFF raises
                // ConvertError.
                if (!plain) {
                    const QString number = digits.toString();
                    if (!orv::platform::tryStrToInt(number, code))
                        code = -1;
                    if (code < 0 || code > 0x10FFFF)
                        throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(number));
                } else if (code > 0x10FFFF) {
                    throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits.toString()));
                }
                // Code points above 0xFFFF become a surrogate pair, smaller ones a single unit.
                if (code > 0xFFFF)
                    out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
                else
                    out += QChar(char16_t(code));
                i = semi + 1;
            }
        } else {
            // Only these four named entities are known; "&apos;" or any other name stays as
            // written, '&' included.
            const QStringView rest = QStringView(s).mid(i);
            if (rest.startsWith(u"&quot;")) {
                out += u'"';
                i += 6;
            } else if (rest.startsWith(u"&amp;")) {
                out += u'&';
                i += 5;
            } else if (rest.startsWith(u"&lt;")) {
                out += u'<';
                i += 4;
            } else if (rest.startsWith(u"&gt;")) {
                out += u'>';
                i += 4;
            } else {
                out += c;
                ++i;
            }
        }
        // The search restarts at the new position, so an '&' produced by "&amp;" is not decoded
        // again: "&amp;lt;" yields "&lt;".
        amp = i < n ? s.indexOf(u'&', i) : -1;
    }
    return out;
}

QString frxVariantToXMLText(const QVariant& v)
{
    // Switches on the stored type, so a string of digits is escaped as text while integer types go
    // through toString, needing no entities.
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return v.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return orv::platform::floatToStr(v.toDouble());
    case QMetaType::QDate:
        // A date goes out as its day count from 30 December 1899 (1 January 1900 is 2), handed to
        // dateToStr; for a QDateTime only the date counts and the time of day is dropped.
        return orv::platform::dateToStr(QDate(1899, 12, 30).daysTo(v.toDate()));
    case QMetaType::QDateTime:
        return orv::platform::dateToStr(QDate(1899, 12, 30).daysTo(v.toDateTime().date()));
    case QMetaType::QString:
        return frxEscapeXMLText(v.toString());
    default:
        return {};
    }
}

// ---------------------------------------------------------------- items

TfrxXMLItem::~TfrxXMLItem()
{
    // Clear runs first, so the children are gone before this element leaves its parent's list.
    Clear();
    detach();
}

void TfrxXMLItem::detach()
{
    if (!m_parent)
        return;
    auto& siblings = m_parent->m_items;
    // Removes this pointer from the parent's list; the parent then no longer owns or deletes it.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_parent = nullptr;
}

void TfrxXMLItem::Clear()
{
    while (!m_items.empty()) {
        // Each child loses its parent before deletion, so the detach in its destructor does not
        // search and edit m_items while this loop empties it.
        TfrxXMLItem* child = m_items.back();
        m_items.pop_back();
        child->m_parent = nullptr;
        delete child;
    }
    // For an unloadable element, having no children in memory means not loaded; writeItem and
    // LoadItem then look for them in the document's streams.
    if (Unloadable)
        Loaded = false;
}

int TfrxXMLItem::IndexOf(const TfrxXMLItem* Item) const
{
    auto it = std::find(m_items.begin(), m_items.end(), Item);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

TfrxXMLItem* TfrxXMLItem::Add()
{
    auto* item = new TfrxXMLItem;
    AddItem(item);
    return item;
}

TfrxXMLItem* TfrxXMLItem::Add(const QString& AName)
{
    TfrxXMLItem* item = Add();
    item->Name = AName;
    return item;
}

void TfrxXMLItem::AddItem(TfrxXMLItem* Item) { InsertItem(Count(), Item); }

void TfrxXMLItem::InsertItem(int Index, TfrxXMLItem* Item)
{
    // Detaching first keeps an element in one list only; if it is already a child here, Count
    // shrinks before the clamp, so [a,b,c] with InsertItem(3, a) gives [b,c,a].
    Item->detach();
    Index = std::clamp(Index, 0, Count());
    m_items.insert(m_items.begin() + Index, Item);
    Item->m_parent = this;
}

int TfrxXMLItem::Find(const QString& AName) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[size_t(i)]->Name.compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TfrxXMLItem* TfrxXMLItem::FindItem(const QString& AName)
{
    const int i = Find(AName);
    // A miss appends a new element named AName with no attributes, so a pointer is always
    // returned.
    return i >= 0 ? m_items[size_t(i)] : Add(AName);
}

TfrxXMLItem* TfrxXMLItem::Root()
{
    TfrxXMLItem* r = this;
    while (r->m_parent)
        r = r->m_parent;
    return r;
}

namespace {

// Where the attribute of that name starts in the attribute text, or -1: the name must
// stand at the start of the text or after a space, followed by ="
qsizetype findAttribute(const QString& text, const QString& name)
{
    // The leading space on both sides lets an attribute at the very start match like the others
    // and keeps "xname=" from matching "name"; escaped values hold no '"', so a needle ending in
    // =" matches only an attribute.
    const QString hay = upper1to1(QStringLiteral(" ") + text);
    const QString needle = upper1to1(QStringLiteral(" ") + name + QStringLiteral("=\""));
    return hay.indexOf(needle); // index in hay = index of the name in text
}

// The end (index of the closing quote, or the text's end) of the value that starts at v.
qsizetype valueEnd(const QString& text, qsizetype v)
{
    // A value without a closing quote runs to the end of the text.
    const qsizetype q = text.indexOf(u'"', v);
    return q < 0 ? text.size() : q;
}

} // namespace

QString TfrxXMLItem::Prop(const QString& AName) const
{
    const qsizetype p = findAttribute(Text, AName);
    if (p < 0)
        return {};
    // Skips the name and its =" to the value's first character. Example: Text x="1" Name="a&#38;b"
    // with AName "name" gives p = 6, v = 12 and returns a&b.
    const qsizetype v = p + AName.size() + 2;
    return frxUnescapeXMLText(Text.mid(v, valueEnd(Text, v) - v));
}

bool TfrxXMLItem::PropExists(const QString& AName) const { return findAttribute(Text, AName) >= 0; }

void TfrxXMLItem::SetProp(const QString& AName, const QString& AValue)
{
    const QString attr = AName + QStringLiteral("=\"") + frxEscapeXMLText(AValue) + u'"';
    const qsizetype p = findAttribute(Text, AName);
    if (p >= 0) {
        const qsizetype end = valueEnd(Text, p + AName.size() + 2);
        // Replaces the name through the closing quote, or through the end of the text if the quote
        // is missing, so the attribute keeps its place and takes AName's spelling.
        Text.replace(p, std::min(end + 1, Text.size()) - p, attr);
        return;
    }
    // A new attribute goes last, separated by one space.
    if (!Text.isEmpty() && !Text.endsWith(u' '))
        Text += u' ';
    Text += attr;
}

void TfrxXMLItem::DeleteProp(const QString& AName)
{
    const qsizetype p = findAttribute(Text, AName);
    if (p < 0)
        return;
    const qsizetype end = std::min(valueEnd(Text, p + AName.size() + 2) + 1, Text.size());
    // Takes the space before the attribute along: deleting b from a="1" b="2" leaves a="1";
    // deleting the first one leaves a leading space, which writeItem does not double.
    const qsizetype start = (p > 0 && Text[p - 1] == u' ') ? p - 1 : p;
    Text.remove(start, end - start);
}

// ---------------------------------------------------------------- reader

TfrxXMLReader::TfrxXMLReader(QIODevice& Stream) : m_stream(Stream), m_size(Stream.size()), m_position(Stream.pos())
{
    // The buffer starts empty at the stream's position, so the first readByte fills it from there.
    m_bufferStart = m_position;
}

// Puts the stream just behind the last byte consumed, because the buffered reads left it up to
// 4096 bytes further on.
TfrxXMLReader::~TfrxXMLReader() { m_stream.seek(m_position); }

void TfrxXMLReader::RaiseException() { throw TfrxInvalidXMLException(); }

void TfrxXMLReader::SetPosition(qint64 Value) { m_position = Value; }

int TfrxXMLReader::readByte()
{
    // m_size is taken at construction; data the stream gains later is not read.
    if (m_position >= m_size || m_position < 0)
        return -1;
    // Refills only when the position leaves the buffered window, as after SetPosition: seek, read
    // up to 4096 bytes, and start the window at the position.
    if (m_position < m_bufferStart || m_position >= m_bufferStart + m_buffer.size()) {
        if (!m_stream.seek(m_position))
            return -1;
        m_buffer = m_stream.read(4096);
        m_bufferStart = m_position;
        if (m_buffer.isEmpty())
            return -1;
    }
    return quint8(m_buffer[m_position++ - m_bufferStart]);
}

// False at the end of the stream outside a tag.
bool TfrxXMLReader::readTag(QString& name, QString& text)
{
    for (;;) {
        int b;
        // Bytes before '<' are element content or whitespace and are dropped.
        do {
            b = readByte();
            if (b < 0) {
                name.clear();
                text.clear();
                return false;
            }
        } while (b != '<');

        QByteArray tag;
        tag.reserve(256);
        bool comment = false;
        for (;;) {
            // Past its first bytes (where a comment shows) a tag is taken from the
            // buffer a run at a time, up to its end.
            if (tag.size() >= 3 && m_position >= m_bufferStart && m_position < m_bufferStart + m_buffer.size()) {
                const char* from = m_buffer.constData() + (m_position - m_bufferStart);
                const char* end = m_buffer.constData() + m_buffer.size();
                const char* at = from;
                while (at < end && *at != '>' && *at != '<')
                    ++at;
                tag.append(from, at - from);
                m_position += at - from;
                // At the buffer's end the next pass falls through to readByte, which refills it.
                if (at == end)
                    continue;
            }
            b = readByte();
            // A second '<' or the end of the stream inside a tag is malformed.
            if (b < 0 || b == '<')
                RaiseException();
            if (b == '>')
                break;
            tag.append(char(b));
            // The first three bytes decide whether the tag is a comment; a comment's body, '>'
            // included, is then skipped by counting dashes instead of being read as a tag.
            if (tag.size() == 3 && tag == "!--") {
                comment = true;
                break;
            }
        }
        // Skips up to a '>' that follows a dash run counted at two, then the search for a tag
        // starts over, so callers never see comments.
        if (comment) {
            int dashes = 0;
            for (;;) {
                b = readByte();
                if (b < 0)
                    RaiseException();
                if (b == '-') {
                    dashes = dashes == 2 ? 1 : dashes + 1;
                } else if (b == '>') {
                    if (dashes == 2)
                        break;
                    dashes = 0;
                } else {
                    dashes = 0;
                }
            }
            continue;
        }

        // One trailing space goes, so <a x="1" > gives the text x="1".
        if (tag.endsWith(' '))
            tag.chop(1);
        const qsizetype space = tag.indexOf(' ');
        const QByteArray n = space < 0 ? tag : tag.left(space);
        const QByteArray t = space < 0 ? QByteArray() : tag.mid(space + 1);
        // Names are decoded as CP1252, as writeItem encodes them; attribute text is CP1252 only in
        // files ReadHeader marked old, UTF-8 otherwise.
        name = orv::platform::cp1252::decode(n);
        text = m_oldVersion ? orv::platform::cp1252::decode(t) : QString::fromUtf8(t);
        return true;
    }
}

void TfrxXMLReader::ReadHeader()
{
    QString name, text;
    // On an empty stream readTag leaves the name empty, which fails the check below.
    readTag(name, text);
    if (!name.startsWith(QStringLiteral("?xml")))
        RaiseException();
    const qsizetype v = text.indexOf(QStringLiteral("version=\""));
    // A 1.0 declaration without standalone= means the old encoding; WriteHeader always writes
    // standalone="no", so files saved here are read as UTF-8.
    m_oldVersion = v >= 0 && text.mid(v + 9, 3) == QStringLiteral("1.0") && !text.contains(QStringLiteral("standalone="));
}

void TfrxXMLReader::ReadRootItem(TfrxXMLItem* Item, bool ReadChildren)
{
    QString closing;
    // Whether the first tag was a closing one is not passed on; Item then stays as it was.
    readItem(Item, ReadChildren, closing);
}

TfrxXMLReader::TagResult TfrxXMLReader::readItem(TfrxXMLItem* item, bool readChildren, QString& closingName)
{
    // Iterative descent: `open` holds the elements whose children are being read.
    struct Open {
        TfrxXMLItem* item;
        qint64 start;
    };
    std::vector<Open> open;

    // Reads one tag into `target`; returns false for a closing tag (name in closingName).
    auto readOne = [&](TfrxXMLItem* target, qint64& start) {
        // The offset is taken before '<' is searched for, so it may point at whitespace, which
        // readTag skips when reading back from there.
        start = m_position;
        QString name, text;
        readTag(name, text);
        // An empty name means the stream ended outside a tag.
        if (name.isEmpty() || name.startsWith(u'/')) {
            closingName = name;
            return false;
        }
        target->Name = name;
        target->Text = text;
        return true;
    };
    // Finishes an element: a trailing "/" makes it empty; ld="0" marks an unloadable one.
    auto isEmptyElement = [](TfrxXMLItem* it) {
        // <a/> ends the name with '/', <a x="1"/> ends the text with it; either is chopped and the
        // element gets no children.
        if (it->Name.endsWith(u'/')) {
            it->Name.chop(1);
            return true;
        }
        if (it->Text.endsWith(u'/')) {
            it->Text.chop(1);
            return true;
        }
        return false;
    };
    auto complete = [&](TfrxXMLItem* it, qint64 start) {
        QString t = QStringLiteral(" ") + it->Text;
        // The added space lets ld="0" match as the first attribute too; 7 is the length of ld="0"
        // with its space, and mid(1) drops the added space again.
        const qsizetype m = t.indexOf(QStringLiteral(" ld=\"0\""), 0, Qt::CaseInsensitive);
        if (m < 0)
            return;
        t.remove(m, 7);
        it->Text = t.mid(1);
        // The children were parsed only to find the element's end and are discarded; Offset lets
        // readChildrenInto parse them again. With children read, only the marker is removed.
        if (!readChildren) {
            it->Clear();
            it->Unloadable = true;
            it->Loaded = false;
            it->Offset = start;
        }
    };

    qint64 start = 0;
    if (!readOne(item, start))
        return TagResult::Closing;
    if (isEmptyElement(item)) {
        complete(item, start);
        return TagResult::Element;
    }
    open.push_back({item, start});
    // Each pass reads one tag: a closing tag ends the innermost open element, and an element
    // becomes its last child and, unless empty, is opened in turn.
    while (!open.empty()) {
        auto child = std::make_unique<TfrxXMLItem>();
        qint64 childStart = 0;
        if (!readOne(child.get(), childStart)) {
            Open top = open.back();
            // The closing name must match the open element, ignoring case; an empty closingName,
            // the end of the stream, closes it without a check.
            if (!closingName.isEmpty() && closingName.mid(1).compare(top.item->Name, Qt::CaseInsensitive) != 0)
                RaiseException();
            open.pop_back();
            complete(top.item, top.start);
            continue;
        }
        // The parent takes ownership before the checks below, so an exception leaves the child in
        // the tree for the caller's Clear.
        TfrxXMLItem* c = child.release();
        open.back().item->AddItem(c);
        if (isEmptyElement(c)) {
            complete(c, childStart);
        } else {
            // open never holds more than kMaxDepth elements.
            if (int(open.size()) >= kMaxDepth)
                RaiseException();
            open.push_back({c, childStart});
        }
    }
    return TagResult::Element;
}

// ---------------------------------------------------------------- writer

TfrxXMLWriter::~TfrxXMLWriter()
{
    // Left with bytes only when a write failed and that failure is on its way out.
    try {
        flush();
    } catch (const std::exception&) {
    }
}

namespace {

// Why `stream` took fewer bytes than it was given, as the program's sentence.
QString writeFailure(const QIODevice& stream)
{
    // A file gets the program's sentence, with its native path and the reason.
    if (const auto* file = qobject_cast<const QFileDevice*>(&stream))
        return orv::platform::cannotWriteFile(QDir::toNativeSeparators(file->fileName()), orv::platform::fileReason(*file));
    // The program's own files say the whole sentence themselves.
    return stream.errorString().isEmpty() ? QStringLiteral("Impossibile scrivere i dati.") : stream.errorString();
}

} // namespace

void TfrxXMLWriter::put(const QByteArray& bytes)
{
    m_out += bytes;
    // Bytes gather until more than 64 KiB wait, then go out through flush.
    if (m_out.size() > 65536)
        flush();
}

void TfrxXMLWriter::flush()
{
    if (m_out.isEmpty())
        return;
    // A file that does not take everything (a full disk) must not be read back later as
    // if it held the document: the failure goes to whoever asked for the write. A write
    // cut short is followed by one for the rest, which completes it or says why not.
    const char* rest = m_out.constData();
    qint64 left = m_out.size();
    // Repeats while the device takes at least one byte; a return of 0 or -1 stops with the rest
    // unwritten.
    for (qint64 n; left > 0 && (n = m_stream.write(rest, left)) > 0; left -= n)
        rest += n;
    m_out.resize(0); // keeps its room for the next items
    if (left > 0)
        throw orv::platform::EFileError(writeFailure(m_stream));
}

void TfrxXMLWriter::WriteHeader()
{
    put(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>"));
    if (AutoIndent)
        put(QByteArrayLiteral("\r\n"));
}

void TfrxXMLWriter::WriteRootItem(TfrxXMLItem* RootItem)
{
    writeItem(RootItem, 0);
    // Everything still buffered goes to the device before the file's own flush is checked.
    flush();
    // A file's own buffer may still refuse what it holds.
    if (auto* file = qobject_cast<QFileDevice*>(&m_stream); file && !file->flush())
        throw orv::platform::EFileError(writeFailure(m_stream));
}

void TfrxXMLWriter::writeItem(TfrxXMLItem* item, int level)
{
    // With no Document set, an unloaded element is written childless, as <name ... ld="0"/>.
    const bool readBack = item->Unloadable && !item->Loaded && Document;
    if (readBack)
        Document->readChildrenInto(item);

    // Written straight into the output buffer: an item is saved for every object of
    // every prepared page.
    const auto indent = [&] {
        if (AutoIndent)
            m_out.append(2 * level, ' ');
    };
    const auto eol = [&] {
        if (AutoIndent)
            m_out.append("\r\n", 2);
    };
    const QByteArray name = orv::platform::cp1252::encode(item->Name);
    indent();
    m_out += '<';
    m_out += name;
    if (!item->Text.isEmpty()) {
        // Text left with a leading space by DeleteProp gets no second one.
        if (!item->Text.startsWith(u' '))
            m_out += ' ';
        // Text goes out as stored, already escaped; an unloadable element gets ld="0", so a
        // partial load marks it again.
        m_out += item->Text.toUtf8();
    }
    if (item->Unloadable)
        m_out += QByteArrayLiteral(" ld=\"0\"");
    // Value is written as UTF-8 without escaping, and readTag drops it when reading.
    if (item->Count() == 0 && item->Value.isEmpty()) {
        m_out += "/>";
        eol();
    } else if (item->Count() == 0) {
        m_out += '>';
        m_out += item->Value.toUtf8();
        m_out += "</";
        m_out += name;
        m_out += '>';
        eol();
    } else {
        m_out += '>';
        eol();
        // The empty put only checks the 64 KiB threshold, since the lines above append to m_out
        // directly.
        put(QByteArray());
        for (int i = 0; i < item->Count(); ++i)
            writeItem(item->Items(i), level + 1);
        indent();
        m_out += "</";
        m_out += name;
        m_out += '>';
        eol();
    }
    put(QByteArray());

    // Drops the children read back, so the element is again not loaded and memory is as it was
    // before the write.
    if (readBack)
        item->Clear();
}

// ---------------------------------------------------------------- document

TfrxXMLDocument::TfrxXMLDocument() : m_root(std::make_unique<TfrxXMLItem>()) {}

TfrxXMLDocument::~TfrxXMLDocument()
{
    m_root.reset();
    dropTempFile();
}

void TfrxXMLDocument::dropTempFile()
{
    m_temp.reset(); // a temporary file removes itself
    m_source.reset();
}

void TfrxXMLDocument::Clear()
{
    dropTempFile();
    m_root->Clear();
}

void TfrxXMLDocument::LoadFromStream(QIODevice& Stream)
{
    dropTempFile();
    // A full load: every element keeps its children and the stream is not kept.
    m_root->Clear();
    TfrxXMLReader reader(Stream);
    reader.ReadHeader();
    m_oldVersion = reader.OldVersion();
    reader.ReadRootItem(m_root.get(), true);
}

void TfrxXMLDocument::LoadFromStream(std::unique_ptr<QIODevice> Stream, bool AllowPartialLoading)
{
    dropTempFile();
    m_root->Clear();
    {
        // Scoped so the reader restores the stream position before the document keeps the stream;
        // without partial loading the stream is destroyed when this call ends.
        TfrxXMLReader reader(*Stream);
        reader.ReadHeader();
        m_oldVersion = reader.OldVersion();
        reader.ReadRootItem(m_root.get(), !AllowPartialLoading);
    }
    if (AllowPartialLoading)
        m_source = std::move(Stream);
}

void TfrxXMLDocument::SaveToStream(QIODevice& Stream)
{
    TfrxXMLWriter writer(Stream);
    writer.AutoIndent = AutoIndent;
    writer.Document = this;
    writer.WriteHeader();
    writer.WriteRootItem(m_root.get());
}

void TfrxXMLDocument::LoadFromFile(const QString& FileName)
{
    auto file = std::make_unique<QFile>(FileName);
    if (!file->open(QIODevice::ReadOnly))
        throw orv::platform::EFileError(orv::platform::cannotOpenFile(FileName, orv::platform::fileReason(*file)));
    // Partial loading: the file stays open, and ld="0" elements are read from it when asked for.
    LoadFromStream(std::move(file), true);
}

void TfrxXMLDocument::SaveToFile(const QString& FileName)
{
    orv::report::saveFile(FileName, [this](QIODevice& f) { SaveToStream(f); });
    // Saving read unloaded elements back from the old streams; the tree is now rebuilt from the
    // new file, because the offsets in its elements point into the streams dropped here.
    dropTempFile();
    LoadFromFile(FileName);
}

QIODevice* TfrxXMLDocument::streamOf(const TfrxXMLItem* item) const
{
    // An element unloaded to the temporary file is read from there, any other from the stream kept
    // by partial loading; null when the document holds neither.
    return item->m_inTempFile ? m_temp.get() : m_source.get();
}

void TfrxXMLDocument::readChildrenInto(TfrxXMLItem* item)
{
    QIODevice* stream = streamOf(item);
    if (!stream)
        return;
    // The element at Offset is read whole into a scratch item; only its children are kept, and the
    // item's own Name and Text stay as they are.
    TfrxXMLItem copy;
    {
        TfrxXMLReader reader(*stream);
        // The temporary file always holds UTF-8 text; only the source may use the old encoding.
        reader.SetOldVersion(item->m_inTempFile ? false : m_oldVersion);
        reader.SetPosition(item->Offset);
        reader.ReadRootItem(&copy, true);
    }
    // AddItem detaches each child from copy, so taking index 0 until copy is empty moves them all
    // in order, and copy's destructor deletes none.
    while (copy.Count() > 0)
        item->AddItem(copy.Items(0));
}

void TfrxXMLDocument::LoadItem(TfrxXMLItem* Item)
{
    if (!Item || !Item->Unloadable || Item->Loaded || !streamOf(Item))
        return;
    readChildrenInto(Item);
    // readChildrenInto leaves Loaded unchanged; it is set here so that UnloadItem and ReleaseItem
    // will act on the element.
    Item->Loaded = true;
}

void TfrxXMLDocument::UnloadItem(TfrxXMLItem* Item)
{
    if (!Item || !Item->Loaded || !Item->Unloadable)
        return;
    const QString folder = QDir::toNativeSeparators(QDir::tempPath());
    if (!m_temp) {
        // Created in the system's temporary folder; TempDir plays no part.
        auto temp = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tmpXXXXXX"));
        // Unbuffered: a write the disk refuses fails at once, with nothing left waiting
        // in a buffer to go astray later.
        if (!static_cast<QFile&>(*temp).open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
            const QString reason = orv::platform::fileReason(*temp);
            throw PageFileError(
                QStringLiteral("Impossibile creare il file temporaneo delle pagine nella cartella \"%1\": %2.").arg(folder, reason),
                reason);
        }
        m_temp = std::move(temp);
        m_tempEnd = 0;
    }
    // Reading an element back moved the file elsewhere.
    if (m_temp->pos() != m_tempEnd)
        m_temp->seek(m_tempEnd);
    // Offset points at the element's own tag, which the writer writes with ld="0" and its
    // children.
    Item->Offset = m_tempEnd;
    try {
        TfrxXMLWriter writer(*m_temp);
        writer.Document = this;
        // Descendants that are themselves unloaded are read back and written into this copy too.
        writer.WriteRootItem(Item);
    } catch (const orv::platform::EFileError&) {
        // The element stays in memory whole; what reached the file is written over next.
        // The user learns why by the folder, not by a name nobody gave the file.
        const QString reason = orv::platform::fileReason(static_cast<const QFileDevice&>(*m_temp));
        throw PageFileError(
            QStringLiteral("Impossibile scrivere il file temporaneo delle pagine nella cartella \"%1\": %2.").arg(folder, reason),
            reason);
    }
    // Reached only after a complete write; on failure m_tempEnd stays where it was and the element
    // keeps its children.
    m_tempEnd = m_temp->pos();
    Item->Clear();
    Item->Loaded = false;
    Item->m_inTempFile = true;
}

void TfrxXMLDocument::ReleaseItem(TfrxXMLItem* Item)
{
    if (!Item || !Item->Loaded || !Item->Unloadable)
        return;
    // An element whose children already lie in the temporary file just drops them; any other goes
    // through UnloadItem and is written there.
    if (Item->m_inTempFile && m_temp)
        Item->Clear();
    else
        UnloadItem(Item);
}

} // namespace orv::report
