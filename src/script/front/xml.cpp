/*
 * Holds XML as a tree of TfsXMLItem elements, each with a name, its attributes kept as one raw
 * text that is searched on demand, and its children. TfsXMLReader builds such a tree from a stream
 * tag by tag, and TfsXMLWriter writes one back; neither recurses. Both use CP1252 for element
 * names and UTF-8 for attribute text. TfsXMLDocument owns the root and connects reading and
 * writing to streams, files and byte arrays. Elements added under a pooled parent live in a
 * TfsXMLPool, a block allocator whose memory is reused only after the document is cleared.
 */
#include "script/front/xml.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>

#include "platform/core/cp1252.h"
#include "platform/core/exceptions.h"
#include "platform/core/formats.h"
#include "platform/core/replacefile.h"

namespace orv::script {

namespace {

const QString kInvalidFileFormat = QStringLiteral("Invalid file format");

// Upper-cases one UTF-16 unit by the simple (one to one) mapping, so that indexes found
// in the upper-cased text are indexes of the original.
inline char16_t upper1(char16_t c)
{
    // ASCII fast path: subtracting 32 maps 'a' (97) to 'A' (65).
    if (c < 128)
        return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    return char16_t(QChar::toUpper(c));
}

// Index in `text` of the first attribute named `name` (ignoring case): a match must stand
// at the start of the text or behind a blank and be followed by '="'. -1 when none.
qsizetype findAttribute(const QString& text, const QString& name)
{
    const qsizetype n = name.size(), t = text.size();
    // The bound leaves room for the name plus '="'. For the text a="1" and the name a, t is 5 and
    // n is 1, so index 0 is tried.
    for (qsizetype i = 0; i + n + 2 <= t; ++i) {
        // Only a blank separates attributes, so searching for type in subtype="x" type="y" skips
        // the match inside subtype and finds the second attribute.
        if (i > 0 && text[i - 1] != u' ')
            continue;
        qsizetype k = 0;
        while (k < n && upper1(text[i + k].unicode()) == upper1(name[k].unicode()))
            ++k;
        // The name must be followed directly by '="', with no spaces around the '='.
        if (k == n && text[i + n] == u'=' && text[i + n + 1] == u'"')
            return i;
    }
    return -1;
}

bool allDigits(QStringView s)
{
    // At most one sign is allowed, and a sign alone ("+") is not a number.
    if (!s.isEmpty() && (s[0] == u'+' || s[0] == u'-'))
        s = s.mid(1);
    if (s.isEmpty())
        return false;
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void appendCode(QString& out, qint64 code)
{
    // Character zero would end the text for whoever reads it as a C string.
    const bool valid = code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    // Zero, negative codes (the -1 passed for overlong digit runs) and the surrogate range 0xD800
    // to 0xDFFF give U+FFFD. Codes above 0xFFFF are appended as a surrogate pair.
    if (!valid)
        out += QChar(QChar::ReplacementCharacter);
    else if (code > 0xFFFF)
        out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
    else
        out += QChar(char16_t(code));
}

} // namespace

// Reserving 8 extra units covers a couple of references without growing.
QString fsEscapeXMLText(const QString& s)
{
    QString out;
    out.reserve(s.size() + 8);
    fsAppendEscapedXMLText(out, s);
    return out;
}

// Only LF, CR, '"', '<', '>' and the literal text &quot; become references. A bare '&' stays as it
// is, so "a&b" is copied unchanged while "&quot;" becomes "&#34;". Runs of unchanged characters
// are appended in one piece rather than character by character.
void fsAppendEscapedXMLText(QString& out, QStringView s)
{
    const qsizetype n = s.size();
    qsizetype plain = 0; // start of the run of characters that stay
    auto flush = [&](qsizetype upTo) {
        if (upTo > plain)
            out.append(s.mid(plain, upTo - plain));
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        const char16_t* reference = nullptr;
        qsizetype length = 1;
        switch (c) {
        case 10: reference = u"&#10;"; break;
        case 13: reference = u"&#13;"; break;
        case '"': reference = u"&#34;"; break;
        case '<': reference = u"&#60;"; break;
        case '>': reference = u"&#62;"; break;
        case '&':
            // Whole "&quot;" becomes the numeric form; length 6 makes the loop skip all of it.
            if (s.mid(i, 6) == u"&quot;") {
                reference = u"&#34;";
                length = 6;
            }
            break;
        default: break;
        }
        if (!reference)
            continue;
        flush(i);
        out.append(QStringView(reference));
        // The loop's own ++i completes the skip. For "&quot;x" at i = 0, i becomes 5 and the next
        // run starts at 6, the 'x'.
        i += length - 1;
        plain = i + 1;
    }
    // Appends the run after the last reference, or the whole text when there was none.
    flush(n);
}

QString fsUnescapeXMLText(const QString& s)
{
    // Text without '&' is returned as it is, without building a new string.
    if (!s.contains(u'&'))
        return s;
    QString out;
    out.reserve(s.size());
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        // The last character never starts a reference.
        if (c == u'&' && i < n - 1) {
            // At least "#d;" must follow the '&'. For "&#9;" with i = 0 and n = 4, that leaves 3
            // characters, which is enough.
            if (s[i + 1] == u'#' && n - i - 1 >= 3) {
                // Without a later ';', the '&' is copied as a plain character.
                const qsizetype semi = s.indexOf(u';', i + 2);
                if (semi >= 0) {
                    // The text between '#' and ';' must convert as a whole. Text that is not a
                    // number, such as "&#ab;", raises EConvertError instead of being kept.
                    const QString digits = s.mid(i + 2, semi - i - 2);
                    qint64 code = 0;
                    if (orv::platform::tryStrToInt64(digits, code))
                        appendCode(out, code);
                    else if (allDigits(digits))
                        appendCode(out, -1); // too many digits for any character
                    else
                        throw orv::platform::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
                    i = semi + 1;
                    continue;
                }
            } else if (QStringView(s).mid(i, 6) == u"&quot;") {
                out += u'"';
                i += 6;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// TfsXMLPool

namespace {
// What operator new gives without asking for more (asking costs a slower allocation).
constexpr size_t kPoolAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
// Blocks start at 8 KiB and double with each new block up to 256 KiB.
constexpr size_t kFirstBlock = 8 * 1024, kLargestBlock = 256 * 1024;
// One counter shared by every pool in the process, atomic so that pools on different threads can
// update it; LiveBytes reads it.
std::atomic<size_t> poolBytes{0};
} // namespace

// Frees the blocks only; element destructors must already have run through TfsXMLItem::Destroy.
TfsXMLPool::~TfsXMLPool()
{
    for (const Block& block : FBlocks) {
        ::operator delete(block.data);
        poolBytes -= block.size;
    }
}

size_t TfsXMLPool::LiveBytes()
{
    return poolBytes;
}

void* TfsXMLPool::Allocate(size_t bytes)
{
    // Rounds up to the alignment, so with an alignment of 16 a request of 20 bytes takes 32.
    bytes = (bytes + kPoolAlign - 1) & ~(kPoolAlign - 1);
    // Whatever is left in the current block is abandoned when a new one is started.
    if (size_t(FEnd - FNext) < bytes) {
        // Each block twice the last, so a large document takes few of them.
        size_t size = FBlocks.empty() ? kFirstBlock : std::min(FBlocks.back().size * 2, kLargestBlock);
        // A request larger than the planned block gets a block of exactly its size. A 300 KiB
        // request takes a 300 KiB block, and the next block is capped back to 256 KiB.
        size = std::max(size, bytes);
        auto* data = static_cast<char*>(::operator new(size));
        FBlocks.push_back({data, size});
        // FReserved counts this pool's bytes; poolBytes counts the bytes of all pools.
        FReserved += size;
        poolBytes += size;
        FNext = data;
        FEnd = data + size;
    }
    void* result = FNext;
    FNext += bytes;
    return result;
}

// Keeps only the most recent block and rewinds into it, so its memory is handed out again. Every
// element and text allocated from the pool must be destroyed or dropped before this call;
// TfsXMLDocument::Clear clears the root first for that reason.
void TfsXMLPool::Reset()
{
    if (FBlocks.empty())
        return;
    const Block last = FBlocks.back();
    FBlocks.pop_back();
    for (const Block& block : FBlocks) {
        ::operator delete(block.data);
        poolBytes -= block.size;
        FReserved -= block.size;
    }
    FBlocks.assign(1, last);
    FNext = last.data;
    FEnd = last.data + last.size;
}

// ---------------------------------------------------------------------------------------
// TfsXMLItem

void TfsXMLItem::Destroy(TfsXMLItem* item)
{
    if (!item)
        return;
    // A pooled element only has its destructor run; its memory stays in the pool until Reset or
    // the pool's destruction.
    if (item->FInPool)
        item->~TfsXMLItem();
    else
        delete item;
}

void TfsXMLItem::SetText(const QString& text)
{
    // Empty text and elements outside a pool keep the QString itself; pooled elements copy the
    // characters into the pool.
    if (!FInPool || text.isEmpty())
        FText = text;
    else
        SetText(QStringView(text));
}

void TfsXMLItem::SetText(QStringView text)
{
    if (!FInPool || text.isEmpty()) {
        FText = text.toString();
        return;
    }
    // The characters go into the pool with the element; the text only points at them.
    auto* data = static_cast<char16_t*>(FPool->Allocate(size_t(text.size()) * sizeof(char16_t)));
    std::copy_n(text.utf16(), text.size(), data);
    // FText does not own these characters. They stay valid only while the pool block does, which
    // is why ownText makes a real copy.
    FText = QString::fromRawData(reinterpret_cast<const QChar*>(data), text.size());
}

void TfsXMLItem::SetText(QString&& text)
{
    // A pooled element still copies into the pool, so the moved string's buffer is not kept.
    if (FInPool)
        SetText(static_cast<const QString&>(text));
    else
        FText = std::move(text);
}

QString TfsXMLItem::ownText() const
{
    // The pointer-and-size constructor copies the characters, so the result outlives the pool.
    return FInPool ? QString(FText.constData(), FText.size()) : FText;
}

TfsXMLItem::~TfsXMLItem()
{
    // The callback runs while the element and its children are still intact.
    if (OnDestroy)
        OnDestroy(this);
    Clear();
    // Removing itself from the parent's list keeps the parent from destroying it a second time.
    detachFromParent();
}

void TfsXMLItem::detachFromParent()
{
    if (!FParent)
        return;
    // Linear search, so detaching costs time in proportion to the number of siblings.
    auto& list = FParent->FItems;
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end())
        list.erase(it);
    FParent = nullptr;
}

void TfsXMLItem::Clear()
{
    // Destroys the subtree with a work list instead of recursion, so very deep trees cannot
    // exhaust the stack.
    std::vector<TfsXMLItem*> work;
    work.swap(FItems);
    while (!work.empty()) {
        TfsXMLItem* item = work.back();
        work.pop_back();
        // The item's children are queued before it is destroyed. Its list is emptied and its
        // parent cleared, so its destructor's Clear and detachFromParent find nothing left to do.
        work.insert(work.end(), item->FItems.begin(), item->FItems.end());
        item->FItems.clear();
        item->FParent = nullptr;
        Destroy(item);
    }
}

TfsXMLItem* TfsXMLItem::Items(int index) const
{
    // Out-of-range indexes raise ERangeError instead of reading past the list.
    if (index < 0 || index >= int(FItems.size()))
        throw orv::platform::ERangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FItems[size_t(index)];
}

int TfsXMLItem::IndexOf(const TfsXMLItem* item) const
{
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

TfsXMLItem* TfsXMLItem::Add()
{
    TfsXMLItem* item;
    // A child inherits its parent's pool and is built in pool memory with placement new. FInPool
    // is set so that Destroy never deletes it.
    if (FPool) {
        item = new (FPool->Allocate(sizeof(TfsXMLItem))) TfsXMLItem;
        item->FPool = FPool;
        item->FInPool = true;
    } else {
        item = new TfsXMLItem;
    }
    item->FParent = this;
    FItems.push_back(item);
    return item;
}

void TfsXMLItem::AddItem(TfsXMLItem* item)
{
    // A pooled element's memory goes with its document.
    Q_ASSERT(!item->FInPool || item->FPool == FPool);
    // The item is appended before being detached. If it was already a child here, the search in
    // detachFromParent removes its earlier entry, which moves it to the end.
    FItems.push_back(item);
    item->detachFromParent();
    item->FParent = this;
}

void TfsXMLItem::InsertItem(int index, TfsXMLItem* item)
{
    // AddItem handles the detaching; the entry is then moved from the end to the clamped index.
    // Index 10 among 3 children therefore appends.
    AddItem(item);
    FItems.pop_back();
    FItems.insert(FItems.begin() + std::clamp<qsizetype>(index, 0, qsizetype(FItems.size())), item);
}

void TfsXMLItem::SetParent(TfsXMLItem* parent)
{
    // Only the pointer changes: the new parent's list does not gain the item, so the caller must
    // add it there.
    detachFromParent();
    FParent = parent;
}

TfsXMLItem* TfsXMLItem::Root()
{
    TfsXMLItem* r = this;
    while (r->FParent)
        r = r->FParent;
    return r;
}

int TfsXMLItem::Find(const QString& name) const
{
    // Comparison ignores case, and the first child with the name wins.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->FName.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

TfsXMLItem* TfsXMLItem::FindItem(const QString& name)
{
    const int i = Find(name);
    if (i >= 0)
        return FItems[size_t(i)];
    // A missing child is created with that name rather than reported.
    TfsXMLItem* item = Add();
    item->FName = name;
    return item;
}

QString TfsXMLItem::GetProp(const QString& name) const
{
    // A missing attribute gives a null string.
    const qsizetype at = findAttribute(FText, name);
    if (at < 0)
        return QString();
    // The value starts after the name and '="' and ends at the next quote, or at the end of an
    // unterminated text. A quote inside a value must therefore be stored as &#34;. For
    // type="b&#60;" the result is "b<".
    const qsizetype start = at + name.size() + 2;
    qsizetype end = FText.indexOf(u'"', start);
    if (end < 0)
        end = FText.size();
    return fsUnescapeXMLText(FText.mid(start, end - start));
}

void TfsXMLItem::SetProp(const QString& name, const QString& value)
{
    // The value is escaped so that its quotes and line ends cannot end the attribute early.
    const QString attribute = name + QStringLiteral("=\"") + fsEscapeXMLText(value) + u'"';
    const qsizetype at = findAttribute(FText, name);
    if (at >= 0) {
        qsizetype end = FText.indexOf(u'"', at + name.size() + 2);
        // The closing quote is included in what is replaced; without one, everything to the end of
        // the text is replaced.
        end = end < 0 ? FText.size() : end + 1;
        FText.replace(at, end - at, attribute);
        return;
    }
    // Adds a blank to separate the new attribute from existing text.
    if (!FText.isEmpty() && !FText.endsWith(u' '))
        FText += u' ';
    FText += attribute;
}

bool TfsXMLItem::PropExists(const QString& name) const
{
    return findAttribute(FText, name) >= 0;
}

void TfsXMLItem::Assign(const TfsXMLItem* item)
{
    // Copy first, so that assigning an element's own descendant (or itself) reads
    // nothing that clearing destroys.
    TfsXMLItem copy;
    if (item) {
        copy.FName = item->FName;
        copy.FText = item->ownText();
        copy.FData = item->FData;
        // Pairs of source element and copy, processed with a stack so that deep trees do not
        // recurse.
        std::vector<std::pair<const TfsXMLItem*, TfsXMLItem*>> work{{item, &copy}};
        while (!work.empty()) {
            auto [src, dst] = work.back();
            work.pop_back();
            for (const TfsXMLItem* child : src->FItems) {
                TfsXMLItem* c = dst->Add();
                c->FName = child->FName;
                c->FText = child->ownText();
                c->FData = child->FData;
                work.emplace_back(child, c);
            }
        }
    }
    // Clearing happens only after copying, so item may be this element or one of its descendants.
    Clear();
    if (!item)
        return;
    FName = copy.FName;
    // SetText puts the copied text into the pool when this element is pooled.
    SetText(copy.FText);
    FData = copy.FData;
    // After the swap, copy holds this element's emptied list, so its destructor frees nothing.
    FItems.swap(copy.FItems);
    for (TfsXMLItem* child : FItems)
        child->FParent = this;
}

// ---------------------------------------------------------------------------------------
// TfsXMLReader

namespace {
// The reader reads the stream in pieces of this size, and the writer flushes once its buffer
// exceeds it.
constexpr int kBufferSize = 4096;
}

TfsXMLReader::TfsXMLReader(QIODevice& stream) : FStream(stream)
{
    FSize = stream.size();
    FPosition = stream.pos();
    FBuffer.resize(kBufferSize);
}

TfsXMLReader::~TfsXMLReader()
{
    // FPosition counts the bytes handed out, not the bytes read into the buffer. Seeking to it
    // leaves the stream just after the last tag consumed.
    if (!FStream.isSequential())
        FStream.seek(FPosition);
}

void TfsXMLReader::SetPosition(qint64 value)
{
    FPosition = value;
    FStream.seek(value);
    // Emptying the buffer makes the next readByte read from the new position.
    FBufferFill = FBufferIndex = 0;
}

void TfsXMLReader::RaiseException()
{
    throw orv::platform::Exception(kInvalidFileFormat);
}

int TfsXMLReader::readByte()
{
    if (FBufferIndex >= FBufferFill) {
        const qint64 got = FStream.read(FBuffer.data(), kBufferSize);
        FBufferFill = got > 0 ? int(got) : 0;
        FBufferIndex = 0;
        if (FBufferFill == 0)
            return -1;
    }
    // The position advances only for bytes returned, keeping it exact despite read-ahead.
    ++FPosition;
    return static_cast<unsigned char>(FBuffer[FBufferIndex++]);
}

// Reads the next tag (comments skipped). False at the end of the stream outside a tag
// or inside a comment.
bool TfsXMLReader::readTag(QString& name, QString& text)
{
    name.clear();
    text.clear();
    for (;;) {
        int c;
        // Text between tags is skipped, so element text content is never kept.
        do {
            c = readByte();
            if (c < 0)
                return false;
        } while (c != '<');

        FTag.clear();
        bool comment = false;
        for (;;) {
            c = readByte();
            // A '<' inside a tag or an end of stream there means malformed input.
            if (c < 0 || c == '<')
                RaiseException();
            if (c == '>')
                break;
            FTag.append(char(c));
            // The check happens as soon as three characters are read, so "<!--" is recognized
            // before any '>' arrives.
            if (FTag.size() == 3 && FTag == "!--") {
                comment = true;
                break;
            }
        }
        if (!comment)
            break;
        // A comment ends at a '>' behind exactly two '-'; a third '-' starts counting anew.
        int dashes = 0;
        for (;;) {
            c = readByte();
            if (c < 0)
                return false;
            if (c == '-')
                dashes = dashes == 2 ? 0 : dashes + 1;
            else if (c == '>' && dashes == 2)
                break;
            else
                dashes = 0;
        }
    }

    // One trailing blank is dropped: "<a />" gives name a and text "/", which readElement treats
    // as an empty element.
    if (FTag.endsWith(' '))
        FTag.chop(1);
    // The name runs up to the first blank, and everything after it is the raw attribute text.
    const qsizetype blank = FTag.indexOf(' ');
    if (blank < 0) {
        name = orv::platform::cp1252::decode(FTag);
        text.clear();
    } else {
        name = orv::platform::cp1252::decode(FTag.constData(), blank);
        text = QString::fromUtf8(FTag.constData() + blank + 1, FTag.size() - blank - 1);
    }
    return true;
}

void TfsXMLReader::ReadHeader()
{
    QString name, text;
    // Only the first tag's name is checked; its attributes, such as version, are ignored.
    if (!readTag(name, text) || !name.startsWith(u"?xml"))
        RaiseException();
}

// Reads one tag into `target`; true when the element is complete (empty element,
// closing tag, end of the stream), false when its children follow. A closing tag leaves
// a name beginning with '/', the end of the stream an empty name.
bool TfsXMLReader::readElement(TfsXMLItem* target)
{
    QString name, text;
    // The result is not checked: at the end of the stream the name stays empty, and that empty
    // name marks the end.
    readTag(name, text);
    bool complete = name.isEmpty() || name.startsWith(u'/');
    // "<a/>" leaves the '/' on the name, while "<a b=\"1\"/>" leaves it on the text.
    if (!complete && name.endsWith(u'/')) {
        name.chop(1);
        complete = true;
    } else if (!complete && text.endsWith(u'/')) {
        text.chop(1);
        complete = true;
    }
    target->SetName(name);
    target->SetText(text);
    return complete;
}

void TfsXMLReader::ReadRootItem(TfsXMLItem* item)
{
    if (readElement(item))
        return;
    // Stack of open elements: each tag read becomes a child of the innermost one.
    std::vector<TfsXMLItem*> open{item};
    while (!open.empty()) {
        TfsXMLItem* parent = open.back();
        TfsXMLItem* child = parent->Add();
        const bool complete = readElement(child);
        const QString closing = child->Name();
        // A stream that ends with elements still open is not an error; the elements read so far
        // remain.
        if (closing.isEmpty()) { // the stream ended: keep what was read
            TfsXMLItem::Destroy(child);
            return;
        }
        if (closing.startsWith(u'/')) {
            TfsXMLItem::Destroy(child);
            // A closing tag must match the innermost open element, ignoring case.
            if (QStringView(closing).mid(1).compare(parent->Name(), Qt::CaseInsensitive) != 0)
                RaiseException();
            open.pop_back();
            continue;
        }
        // The count includes the root, so nesting deeper than fsXMLMaxDepth fails instead of
        // growing without end.
        if (int(open.size()) > fsXMLMaxDepth)
            RaiseException();
        if (!complete)
            open.push_back(child);
    }
}

// ---------------------------------------------------------------------------------------
// TfsXMLWriter

TfsXMLWriter::TfsXMLWriter(QIODevice& stream) : FStream(stream) {}

void TfsXMLWriter::flush()
{
    if (!FBuffer.isEmpty()) {
        // A stream that does not take the text (a full disk) stops the document there.
        if (FStream.write(FBuffer) != FBuffer.size())
            throw orv::platform::Exception(QStringLiteral("Stream write error"));
        FBuffer.clear();
    }
}

void TfsXMLWriter::writeLine(const QByteArray& line, int depth)
{
    // Indentation is two blanks per level, and CRLF line ends are added only with auto-indent.
    // Without it, the whole document is written as one line.
    if (FAutoIndent)
        FBuffer.append(QByteArray(2 * depth, ' '));
    FBuffer.append(line);
    if (FAutoIndent)
        FBuffer.append("\r\n");
    if (FBuffer.size() > kBufferSize)
        flush();
}

void TfsXMLWriter::WriteHeader()
{
    writeLine("<?xml version=\"1.0\"?>", 0);
}

void TfsXMLWriter::WriteRootItem(const TfsXMLItem* rootItem)
{
    // Each entry is an element still to open, or (closing) one whose children are done.
    struct Step {
        const TfsXMLItem* item;
        int depth;
        bool closing;
    };
    // Each element pushes its closing step first and its children in reverse, so they pop in
    // document order. For a root with children A and B the stack is [close root, B, A].
    std::vector<Step> work{{rootItem, 0, false}};
    QByteArray line;
    while (!work.empty()) {
        const Step step = work.back();
        work.pop_back();
        const QByteArray name = orv::platform::cp1252::encode(step.item->Name());
        line.clear();
        if (step.closing) {
            line.append("</").append(name).append('>');
            writeLine(line, step.depth);
            continue;
        }
        line.append('<').append(name);
        const QString& text = step.item->Text();
        if (!text.isEmpty()) {
            // A blank separates the name from the text unless the text already starts with one.
            if (!text.startsWith(u' '))
                line.append(' ');
            line.append(text.toUtf8());
        }
        const int count = step.item->Count();
        // A childless element is written as an empty element, which readElement reads back as
        // complete.
        line.append(count == 0 ? "/>" : ">");
        writeLine(line, step.depth);
        if (count > 0) {
            work.push_back({step.item, step.depth, true});
            for (int i = count - 1; i >= 0; --i)
                work.push_back({step.item->Items(i), step.depth + 1, false});
        }
    }
    flush();
}

// ---------------------------------------------------------------------------------------
// TfsXMLDocument

TfsXMLDocument::TfsXMLDocument() : FRoot(new TfsXMLItem) {}

TfsXMLDocument::~TfsXMLDocument()
{
    // The body runs before the members are destroyed, so pooled elements are destroyed while their
    // pool still exists.
    delete FRoot;
}

void TfsXMLDocument::Clear()
{
    // The elements go first because Reset hands their memory out again.
    FRoot->Clear();
    if (FPool)
        FPool->Reset();
}

void TfsXMLDocument::UsePool()
{
    // Only elements added after this call are pooled; the root itself stays on the heap.
    if (FPool)
        return;
    FPool = std::make_unique<TfsXMLPool>();
    FRoot->SetPool(FPool.get());
}

void TfsXMLDocument::LoadFromStream(QIODevice& stream)
{
    // Loading replaces the whole tree; the reader's destructor leaves the stream just after the
    // last tag it read.
    Clear();
    TfsXMLReader reader(stream);
    reader.ReadHeader();
    reader.ReadRootItem(FRoot);
}

void TfsXMLDocument::SaveToStream(QIODevice& stream) const
{
    TfsXMLWriter writer(stream);
    writer.SetAutoIndent(FAutoIndent);
    writer.WriteHeader();
    writer.WriteRootItem(FRoot);
}

void TfsXMLDocument::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw orv::platform::EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    LoadFromStream(file);
}

void TfsXMLDocument::SaveToFile(const QString& fileName) const
{
    // The earlier file stays until the new one is whole.
    orv::platform::ReplacingFile file(fileName);
    if (!file.begin())
        throw orv::platform::EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    bool written = true;
    try {
        // The document goes into the replacing file, not the target itself.
        SaveToStream(file);
    } catch (const orv::platform::Exception&) {
        // A write the file refused has closed it and says why; anything else is not ours.
        if (file.isOpen())
            throw;
        written = false;
    }
    // A refused write and a failed commit both end in EFileError with the file's own error text.
    if (!written || !file.commit())
        throw orv::platform::EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}

void TfsXMLDocument::LoadFromBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // Reading through a QBuffer lets bytes use the same reader as streams and files.
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer);
}

QByteArray TfsXMLDocument::SaveToBytes() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    // The buffer holds exactly what the writer produced, header included.
    return buffer.data();
}

} // namespace orv::script
