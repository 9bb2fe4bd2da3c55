/*
 * Gathers the report engine's free helpers: rounding and alignment mapping, rectangle overlap,
 * locale-aware number parsing and fixed-decimal formatting, splitting of separated lists and page
 * ranges, finding and expanding bracketed expressions, hex and CRC-32 conversions of streams,
 * collection storage through the XML serializer, and file and temporary-file handling. Two
 * function-local statics are shared by every caller. The first is the list of registered global
 * components, which dotted names are resolved through and qualified names are built from. The
 * second is the error-box handler that frxReportError falls back to. A component must be
 * registered with frxRegisterGlobalComponent before a dotted name can reach it.
 */
#include "report/base/utils.h"

#include "platform/core/formats.h"
#include "platform/core/replacefile.h"
#include "platform/core/systemreason.h"
#include "platform/core/text.h"
#include "report/base/collection.h"
#include "report/base/errors.h"
#include "report/base/propstream.h"
#include "report/base/serializer.h"
#include "report/model/component.h"
#include "report/model/report.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QTemporaryFile>

#include <charconv>
#include <cmath>
#include <string>
#include <zlib.h>

namespace orv::report {

using namespace orv::report;

// ---------------------------------------------------------------- alignment

int frxRound(long double Value)
{
    // Rounding a long double is slow x87 code, and the engine's values nearly always come
    // from doubles, which round the same way (halves to even) as doubles.
    const double d = static_cast<double>(Value);
    // Only a long double that converts to double and back unchanged takes the double path;
    // anything else is rounded at full width. Under the default rounding mode 2.5 gives 2 and 3.5
    // gives 4.
    const long double r = static_cast<long double>(d) == Value ? static_cast<long double>(std::nearbyint(d))
                                                                : std::nearbyint(Value);
    // Results beyond int saturate: 3e9 gives 2147483647 and -3e9 gives -2147483648, written as
    // -2147483647 - 1 because the literal 2147483648 does not fit an int.
    if (r >= 2147483647.0L)
        return 2147483647;
    if (r <= -2147483648.0L)
        return -2147483647 - 1;
    return int(r);
}

// haRight gives Trailing, haCenter and haBlock give Center, and every other value gives Leading.
TextAlign frxHorzAlignToTextAlign(TfrxHAlign HAlign)
{
    switch (HAlign) {
    case haRight:
        return TextAlign::Trailing;
    case haCenter:
    case haBlock:
        return TextAlign::Center;
    default:
        return TextAlign::Leading;
    }
}

// vaBottom gives Trailing, vaCenter gives Center, and every other value gives Leading.
TextAlign frxVertAlignToTextAlign(TfrxVAlign VAlign)
{
    switch (VAlign) {
    case vaBottom:
        return TextAlign::Trailing;
    case vaCenter:
        return TextAlign::Center;
    default:
        return TextAlign::Leading;
    }
}

// ---------------------------------------------------------------- rectangles

TfrxRectArea::TfrxRectArea(const TfrxComponent* c)
    : X(c->AbsLeft()), Y(c->AbsTop()), X1(c->AbsLeft() + c->Width()), Y1(c->AbsTop() + c->Height())
{
}

TfrxRectArea::TfrxRectArea(long double Left, long double Top, long double Right, long double Bottom)
    : X(Left), Y(Top), X1(Right), Y1(Bottom)
{
}

// Open overlap with a margin of 0.0001: for this span 0..10, a span 10..20 that only touches its
// edge does not count, and neither does one starting at 9.99995.
bool TfrxRectArea::InterceptsX(const TfrxRectArea& a) const { return a.X < X1 - 0.0001L && a.X1 > X + 0.0001L; }

bool TfrxRectArea::InterceptsY(const TfrxRectArea& a) const { return a.Y < Y1 - 0.0001L && a.Y1 > Y + 0.0001L; }

// Gives the common horizontal span with Y and Y1 left at 0, or nullptr when InterceptsX fails;
// 0..10 against 5..20 gives 5..10. The caller owns the result.
std::unique_ptr<TfrxRectArea> TfrxRectArea::InterceptX(const TfrxRectArea& a) const
{
    if (!InterceptsX(a))
        return nullptr;
    return std::make_unique<TfrxRectArea>(Max(X, a.X), 0, Min(X1, a.X1), 0);
}

// The vertical counterpart of InterceptX, with X and X1 left at 0.
std::unique_ptr<TfrxRectArea> TfrxRectArea::InterceptY(const TfrxRectArea& a) const
{
    if (!InterceptsY(a))
        return nullptr;
    return std::make_unique<TfrxRectArea>(0, Max(Y, a.Y), 0, Min(Y1, a.Y1));
}

// ---------------------------------------------------------------- numbers and text

double frxTextToFloat(const QString& S)
{
    // Both '.' and ',' become the local decimal separator and spaces are dropped, so "1 234,5" and
    // "1234.5" are both handed over as 1234 followed by the separator and 5. A ConvertError quotes
    // the text as it was given.
    const QChar sep = orv::platform::formats().decimalSeparator;
    QString t;
    t.reserve(S.size());
    for (QChar c : S) {
        if (c == u'.' || c == u',')
            t += sep;
        else if (c != u' ')
            t += c;
    }
    double v = 0;
    if (!orv::platform::tryStrToFloat(t, v))
        throw ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(S));
    return v;
}

// A value with a fraction is shown with two decimals, rounded half away from zero, so 2.5 gives
// 2,50 where the separator is a comma. Whole values go through floatToStr.
QString frxFloatToDisplayText(double X)
{
    if (std::trunc(X) != X)
        return frxFloatToFixed(2, orv::platform::formats().decimalSeparator, X);
    return orv::platform::floatToStr(X);
}

QString frxFloatToFixed(int Digits, QChar DecimalSeparator, long double Value)
{
    // The decimal text is rounded half away from zero, as the fixed format of the
    // engine's texts always was: 0,125 with two decimals gives 0,13.
    Digits = std::clamp(Digits, 0, 32);
    // The digits are printed with six more decimals than are kept, and the first extra one decides
    // the rounding. For 0.125 with two decimals the text is 0.12500000, the digits are 012 and the
    // next digit is 5, so they become 013, shown as 0,13.
    char buf[640];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(Value), std::chars_format::fixed, Digits + 6);
    std::string text(buf, res.ptr);
    const size_t dot = text.find('.');
    std::string digits = text.substr(0, dot) + text.substr(dot + 1, size_t(Digits));
    // The carry runs through trailing nines and adds a leading 1 when every digit was 9. For
    // 9.9999 with two decimals, 999 becomes 000 and then 1000, shown as 10,00.
    if (text[dot + 1 + size_t(Digits)] >= '5') {
        int i = int(digits.size()) - 1;
        for (; i >= 0 && digits[size_t(i)] == '9'; --i)
            digits[size_t(i)] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[size_t(i)];
    }
    // The last Digits characters are the decimals; with Digits 0 no separator is written.
    const size_t intLen = digits.size() - size_t(Digits);
    QString out = QString::fromLatin1(digits.data(), qsizetype(intLen));
    if (Digits > 0)
        out += DecimalSeparator + QString::fromLatin1(digits.data() + intLen, Digits);
    // A negative value that rounds to all zeros loses its sign: -0.001 with two decimals gives
    // 0,00.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    return Value < 0 && !zero ? u'-' + out : out;
}

QString frxReplaceChar(const QString& Text, QChar Old, QChar New)
{
    QString out = Text;
    out.replace(Old, New);
    return out;
}

QString frxSlashesToBackslashes(const QString& Text) { return frxReplaceChar(Text, u'/', u'\\'); }

// Returns the text from Pos to the next Separator, or to the end, and moves Pos one past that
// separator. On "a,b" from 0 it gives a with Pos 2, then b with Pos 4, which is past the end.
QString frxNextSeparatedItem(const QString& Text, qsizetype& Pos, QChar Separator)
{
    qsizetype end = Text.indexOf(Separator, Pos);
    if (end < 0)
        end = Text.size();
    const QString item = Text.mid(Pos, end - Pos);
    Pos = end + 1;
    return item;
}

// Empty items between separators are kept, but a final separator adds none: "a,,b," gives a, an
// empty item and b. An empty Text gives an empty list.
void frxSplitAtSeparator(const QString& Text, QStringList& List, QChar Separator)
{
    List.clear();
    qsizetype pos = 0;
    while (pos < Text.size())
        List << frxNextSeparatedItem(Text, pos, Separator);
}

namespace {

// Accepts only a non-empty run of ASCII digits that tryStrToInt also takes, so a sign, an empty
// item or a letter raises ConvertError.
int pageNumber(const QString& s)
{
    int n = 0;
    bool ok = !s.isEmpty();
    for (QChar c : s)
        ok = ok && c >= u'0' && c <= u'9';
    if (!ok || !orv::platform::tryStrToInt(s, n))
        throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return n;
}

} // namespace

// Spaces are removed and a trailing dash is closed with Total, so "1, 3-5, 8-" with Total 10 gives
// 1, 3, 4, 5, 8, 9, 10. A descending range such as 5-3 adds nothing, and pages are not checked
// against Total. An empty item, as in "1,,2", raises ConvertError.
void frxExpandPageNumbers(const QString& PageNumbers, QStringList& List, int Total)
{
    List.clear();
    QString s = PageNumbers;
    s.remove(u' ');
    if (s.isEmpty())
        return;
    if (s.endsWith(u'-'))
        s += QString::number(Total);
    // The closing comma lets the last item go through the same branch as the others.
    s += u',';
    qsizetype last = 0;
    bool inRange = false;
    int rangeStart = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'-') {
            rangeStart = pageNumber(s.mid(last, i - last));
            inRange = true;
            last = i + 1;
        } else if (s[i] == u',') {
            const int n = pageNumber(s.mid(last, i - last));
            if (inRange) {
                for (int p = rangeStart; p <= n; ++p)
                    List << QString::number(p);
            } else {
                List << QString::number(n);
            }
            inRange = false;
            last = i + 1;
        }
    }
}

QString frxFindBracketedExpression(const QString& Str, const QString& OpenBracket, const QString& CloseBracket,
                                   qsizetype& I, qsizetype& J, bool* Balanced)
{
    J = I;
    if (Balanced)
        *Balanced = false;
    if (Str.isEmpty() || I < 0 || I >= Str.size() || OpenBracket.isEmpty() || CloseBracket.isEmpty())
        return {};
    int depth = 0;
    bool outSingle = true, outDouble = true;
    const QStringView s(Str);
    for (;;) {
        if (outSingle && outDouble) {
            if (s.mid(J).startsWith(OpenBracket)) {
                if (depth == 0)
                    I = J;
                ++depth;
            } else if (s.mid(J).startsWith(CloseBracket)) {
                --depth;
            }
        }
        // A quote opens or closes only while the other kind is not open, so an apostrophe inside
        // double quotes is plain text.
        if (outSingle && Str[J] == u'"')
            outDouble = !outDouble;
        if (outDouble && Str[J] == u'\'')
            outSingle = !outSingle;
        if (depth == 0 || J >= Str.size() - 1)
            break;
        ++J;
    }
    if (Balanced)
        *Balanced = depth == 0 && I != J;
    const qsizetype len = J - I - OpenBracket.size();
    const QString result = len > 0 ? Str.mid(I + OpenBracket.size(), len) : QString();
    if (I != J)
        J += CloseBracket.size() - 1;
    return result;
}

// Each balanced expression, brackets included, is replaced by Expand's text, and scanning goes on
// after that text, so brackets that Expand returns are not expanded again. The first unbalanced
// Open, or the lack of any further Open, ends the work and leaves the rest untouched: "[a] [b"
// expands only [a].
void frxExpandBracketedExpressions(QString& S, const QString& Open, const QString& Close,
                                   const std::function<QString(const QString& Expr)>& Expand)
{
    if (Open.isEmpty())
        return;
    qsizetype i = 0;
    for (;;) {
        while (i < S.size() - 1 && QStringView(S).mid(i, Open.size()) != Open)
            ++i;
        qsizetype j = i;
        bool balanced = false;
        const QString expr = frxFindBracketedExpression(S, Open, Close, i, j, &balanced);
        if (!balanced)
            return;
        const QString value = Expand(expr);
        S.replace(i, j - i + 1, value);
        i += value.size();
    }
}

// ---------------------------------------------------------------- component references

namespace {

// Created on first use and shared by every caller; it holds the components without owning them.
QList<orv::platform::Component*>& globalComponents()
{
    static QList<orv::platform::Component*> list;
    return list;
}

orv::platform::Component* globalComponent(const QString& name)
{
    // The first registered component whose Name matches under sameTextAZ wins.
    for (orv::platform::Component* c : globalComponents())
        if (orv::platform::sameTextAZ(c->Name(), name))
            return c;
    return nullptr;
}

} // namespace

// Null and repeated registrations are ignored. The list keeps the pointer until
// frxUnregisterGlobalComponent removes it, and lookups call Name() on every entry, so a component
// must be unregistered before it is destroyed.
void frxRegisterGlobalComponent(orv::platform::Component* c)
{
    if (c && !globalComponents().contains(c))
        globalComponents() << c;
}

void frxUnregisterGlobalComponent(orv::platform::Component* c) { globalComponents().removeAll(c); }

// A dotted name never uses Owner. Its first part must be a registered global component, and at
// most two more parts are looked up as children, each cut to 255 characters, so A.B.C.D resolves
// A, then B in A, then C in B, and ignores D. A plain name is looked for in Owner and then, when
// Owner is a TfrxReport, in the report's own owner. Any std::exception on the way becomes
// EClassNotFound carrying the name.
orv::platform::Component* frxLookupComponent(orv::platform::Component* Owner, const QString& AName)
{
    try {
        if (AName.contains(u'.')) {
            const QStringList parts = AName.split(u'.');
            orv::platform::Component* c = globalComponent(parts[0]);
            for (qsizetype i = 1; c && i < parts.size() && i < 3; ++i)
                c = c->FindComponent(parts[i].left(255));
            return c;
        }
        if (!Owner)
            return nullptr;
        if (orv::platform::Component* c = Owner->FindComponent(AName))
            return c;
        if (dynamic_cast<TfrxReport*>(Owner) && Owner->Owner())
            return Owner->Owner()->FindComponent(AName);
        return nullptr;
    } catch (const std::exception&) {
        throw EClassNotFound(QStringLiteral("Missing ") + AName);
    }
}

// Follows frxLookupComponent's naming. It gives the bare name when Obj has no owner or belongs to
// Report or to Report's owner, and "Owner.Name" when its owner is a registered global component.
// Otherwise, or for a null Obj, it gives an empty text.
QString frxQualifiedComponentName(const TfrxReport* Report, const orv::platform::Component* Obj)
{
    if (!Obj)
        return {};
    const orv::platform::Component* owner = Obj->Owner();
    if (!owner || owner == Report || (Report && owner == Report->Owner()))
        return Obj->Name();
    if (globalComponents().contains(const_cast<orv::platform::Component*>(owner)))
        return owner->Name() + u'.' + Obj->Name();
    return {};
}

// ---------------------------------------------------------------- streams

quint32 frxChecksum(const QByteArray& bytes)
{
    // The zlib CRC-32 of the bytes, seeded with crc32(0, Z_NULL, 0).
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// Reads from the start and puts the position back, so the result is the same wherever the stream
// stands.
quint32 frxStreamChecksum(QIODevice& Stream)
{
    const qint64 pos = Stream.pos();
    Stream.seek(0);
    const quint32 crc = frxChecksum(Stream.readAll());
    Stream.seek(pos);
    return crc;
}

QString frxBytesToHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

// Starts at 0 and leaves the position at the end; each byte gives two uppercase digits, so the
// bytes 0A FF give "0AFF".
QString frxStreamToHex(QIODevice& Stream)
{
    Stream.seek(0);
    return frxBytesToHex(Stream.readAll());
}

// Digits of either case are read in pairs. Decoding stops at the first pair holding a non-hex
// character, and an odd last character is ignored: "0aFFz1" gives the bytes 0A FF.
QByteArray frxHexToBytes(const QString& S)
{
    auto nibble = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        return -1;
    };
    QByteArray out;
    out.reserve(S.size() / 2);
    for (qsizetype i = 0; i + 1 < S.size(); i += 2) {
        const int hi = nibble(S[i]), lo = nibble(S[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        out.append(char(hi * 16 + lo));
    }
    return out;
}

// The bytes are written from position 0 over what the stream held.
void frxHexToStream(const QString& S, QIODevice& Stream)
{
    Stream.seek(0);
    Stream.write(frxHexToBytes(S));
}

// ---------------------------------------------------------------- collections

void frxWriteCollection(CollectionBase& Collection, PropertyWriter& Writer, TfrxReport* Report)
{
    // The collection is stored as a list with one inner list per item. Each inner list holds one
    // string: the item's XML from ObjToXML, made by a serializer whose Owner is Report.
    TfrxXMLSerializer serializer(nullptr);
    serializer.Owner = Report;
    Writer.writeListBegin();
    for (int i = 0; i < Collection.Count(); ++i) {
        Writer.writeListBegin();
        Writer.writeString(serializer.ObjToXML(Collection.GetItem(i)));
        Writer.writeListEnd();
    }
    Writer.writeListEnd();
}

void frxReadCollection(CollectionBase& Collection, PropertyReader& Reader, TfrxReport* Report)
{
    // The report's own serializer is used when there is one; otherwise a temporary one is made
    // with Owner set to Report, as frxWriteCollection does.
    std::unique_ptr<TfrxXMLSerializer> own;
    TfrxXMLSerializer* serializer = Report ? Report->XMLSerializer() : nullptr;
    if (!serializer) {
        own = std::make_unique<TfrxXMLSerializer>(nullptr);
        own->Owner = Report;
        serializer = own.get();
    }
    // The collection is emptied first. Each inner list adds one item, filled from the last string
    // in that list, or from an empty text when the list holds none.
    Collection.Clear();
    Reader.readListBegin();
    while (!Reader.endOfList()) {
        Reader.readListBegin();
        QString text;
        while (!Reader.endOfList())
            text = Reader.readString();
        serializer->XMLToObj(text, Collection.AddItem());
    }
}

// Code unit 1 marks the next unit as shifted up by 128, so 1 followed by A (65) gives U+00C1
// (193). A 1 at the very end is kept as it is.
QString frxRecodeText(const QString& S)
{
    QString out;
    out.reserve(S.size());
    for (qsizetype i = 0; i < S.size(); ++i) {
        if (S[i].unicode() == 1 && i + 1 < S.size()) {
            ++i;
            out += QChar(char16_t(S[i].unicode() + 128));
        } else {
            out += S[i];
        }
    }
    return out;
}

// Only properties that are both readable and writable are touched. A string property is written
// back only when recoding changed it. A variant holding a QString is always written back, and
// other kinds are left alone.
void frxRecodeItemStrings(orv::platform::rtti::Object& Item)
{
    for (const orv::platform::rtti::PropInfo* p : Item.classInfo().properties()) {
        if (!p->isReadable() || !p->isWritable())
            continue;
        if (p->kind == orv::platform::rtti::Kind::String) {
            const QString s = p->readString(Item);
            const QString r = frxRecodeText(s);
            if (r != s)
                p->write(Item, r);
        } else if (p->kind == orv::platform::rtti::Kind::Variant) {
            const QVariant v = p->read(Item);
            if (v.typeId() == QMetaType::QString)
                p->write(Item, frxRecodeText(v.toString()));
        }
    }
}

// ---------------------------------------------------------------- errors

namespace {

// Empty until frxSetErrorBoxHandler sets it, and shared by every caller; setting an empty function
// sends messages back to qWarning.
std::function<void(const QString&)>& errorBoxHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}

} // namespace

void frxSetErrorBoxHandler(std::function<void(const QString&)> handler) { errorBoxHandler() = std::move(handler); }

void frxErrorBox(const QString& Msg)
{
    if (errorBoxHandler())
        errorBoxHandler()(Msg);
    else
        qWarning().noquote() << Msg;
}

// The mode comes from the report's engine options, or is message boxes when there is no report.
// simSilent drops the message, simReThrow raises Error with it, and any other mode hands it to
// frxErrorBox.
void frxReportError(const TfrxReport* Report, const QString& Msg)
{
    const TfrxSilentMode mode = Report ? Report->EngineOptions()->NewSilentMode() : simMessageBoxes;
    switch (mode) {
    case simSilent:
        return;
    case simReThrow:
        throw Error(Msg);
    default:
        frxErrorBox(Msg);
    }
}

// ---------------------------------------------------------------- files

void saveFile(const QString& FileName, const std::function<void(QIODevice&)>& write)
{
    // The data goes through ReplacingFile in three steps: begin, the callback, then commit. A
    // failed step raises EFileError with the file's error text, and an exception from the callback
    // passes out before commit.
    orv::platform::ReplacingFile file(FileName);
    if (!file.begin())
        throw orv::platform::EFileError(file.errorString());
    write(file);
    if (!file.commit())
        throw orv::platform::EFileError(file.errorString());
}

void loadFile(const QString& FileName, const std::function<void(QIODevice&)>& read)
{
    // A file that cannot be opened raises EFileError naming the file and the reason. The
    // callback's exceptions pass through, and the file closes as it goes out of scope.
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw orv::platform::EFileError(orv::platform::cannotOpenFile(FileName, orv::platform::fileReason(file)));
    read(file);
}

// ---------------------------------------------------------------- folders

QString frxTempFolder() { return QDir::tempPath(); }

QString frxTempFileNameIn(const QString& Folder)
{
    // An empty Folder means the system temporary folder. The file is made from the template
    // frxXXXXXX.tmp and, with auto-remove off, outlives QTemporaryFile, so the returned name is an
    // existing empty file that the caller removes. A failure raises EFileError with the folder and
    // the reason.
    const QString dir = Folder.isEmpty() ? frxTempFolder() : Folder;
    QTemporaryFile file(QDir(dir).filePath(QStringLiteral("frxXXXXXX.tmp")));
    file.setAutoRemove(false);
    if (!file.open())
        throw orv::platform::EFileError(QStringLiteral("Impossibile creare un file temporaneo nella cartella \"%1\": %2.")
                                            .arg(dir, orv::platform::fileReason(file)));
    return file.fileName();
}

QString frxTempFileName() { return frxTempFileNameIn(QString()); }

QString frxDefaultFolder() { return QString(); }

} // namespace orv::report
