/*
 * Fills a script with its built-in language: type names, constants, two indexing helpers, two
 * exception variables and the standard routines for conversion, formatting, dates, text,
 * mathematics and other tasks. The constructor registers everything through the script's Add*
 * methods, in groups. Routines go through a local wrapper that turns a plain lambda into a method
 * event and marks it as leaving the script alone. The helpers in the unnamed namespace do the
 * actual work: floatText builds FloatToStr's text, integerResult and checkedFloat turn
 * out-of-range or invalid results into errors, readDateTime and formatValues parse and format. Two
 * pieces of state are shared by every script in the process: the ShowMessage handler set through
 * setShowMessageHandler, and the random generator that Random reads and Randomize reseeds.
 */
#include "script/core/sysfunctions.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <random>

#include "platform/core/editmask.h"
#include "platform/core/exceptions.h"
#include "platform/core/formats.h"
#include "platform/core/numberformat.h"
#include "platform/core/services.h"
#include "platform/core/text.h"
#include "script/core/typerules.h"

namespace orv::script {

using orv::script::Value;

} // namespace orv::script

namespace orv::script {

namespace {

// A function-local static, so there is one handler per process. It stays empty until
// setShowMessageHandler is called, and while it is empty ShowMessage shows nothing.
MessageHandler& messageHandler()
{
    static MessageHandler handler;
    return handler;
}

// One generator serves every script. It starts from a fixed seed, so Random gives the same
// sequence on each run until Randomize reseeds it from the clock.
std::mt19937_64& generator()
{
    static std::mt19937_64 g(0x5eed);
    return g;
}

} // namespace

// The handler is moved into the shared one and replaces it; every later ShowMessage call, in any
// script, uses the new handler.
void setShowMessageHandler(MessageHandler handler)
{
    messageHandler() = std::move(handler);
}

} // namespace orv::script

namespace orv::script {

namespace {

using Call = std::function<Value(TfsMethodHelper* c)>;

// Parameter i of the call, converted to text by the value's own toString rules.
QString arg(TfsMethodHelper* c, int i)
{
    return c->GetVParam(i).toString();
}

// A number as FloatToStr writes it: at most 15 significant digits, trailing zeros dropped,
// the decimal separator of the program's formats, an exponent from 15 digits on or below
// 0,00001. The digits come from the library's exact rounding of the double (a wider
// number holding the same value rounds the same, more slowly), and the text is put
// together in one go: reports write numbers by the thousand.
QString floatText(double v)
{
    // Infinities, NaN and zero are left to the platform's floatToStr; every other value is taken
    // apart into digits and exponent below.
    if (!std::isfinite(v) || v == 0)
        return orv::platform::floatToStr(v);
    constexpr int precision = 15;
    char buf[64];
    // Scientific notation with precision - 1 fraction digits gives exactly 15 significant digits;
    // 1234.5 becomes "1.23450000000000e+03".
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision - 1);
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // One slot more than the 15 digits the mantissa can hold; count is the number of digits
    // collected so far.
    char digits[precision + 1];
    int count = 0;
    // Copies the mantissa up to the 'e' and skips the point: "1.23450000000000" becomes
    // "123450000000000", with count 15.
    for (; *p != 'e'; ++p)
        if (*p != '.')
            digits[count++] = *p;
    ++p;
    const bool negativeExponent = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    int exponent = 0;
    // Reads the exponent's digits up to the end of the converted text, so "03" gives 3; the sign
    // was consumed just above.
    std::from_chars(p, res.ptr, exponent);
    if (negativeExponent)
        exponent = -exponent;
    // Drops trailing zeros but always keeps one digit: "123450000000000" becomes "12345", with
    // count 5.
    while (count > 1 && digits[count - 1] == '0')
        --count;

    // Takes the separator from the program's formats, so the text follows the configured decimal
    // separator rather than always using a point.
    const char16_t separator = orv::platform::formats().decimalSeparator.unicode();
    char16_t out[64];
    int n = 0;
    if (negative)
        out[n++] = u'-';
    // Exponent form starts at 1E15 and below 0.00001: 1e15 gives "1E15" and 0.000001 (exponent -6)
    // gives "1E-6", while 0.00001 (exponent -5) stays in fixed form.
    if (exponent >= precision || exponent < -5) {
        out[n++] = char16_t(digits[0]);
        if (count > 1) {
            out[n++] = separator;
            for (int i = 1; i < count; ++i)
                out[n++] = char16_t(digits[i]);
        }
        // The exponent has no plus sign and no leading zeros: 1.5e20 gives "1.5E20".
        out[n++] = u'E';
        if (exponent < 0)
            out[n++] = u'-';
        char e[8];
        const auto written = std::to_chars(e, e + sizeof e, std::abs(exponent));
        for (const char* q = e; q < written.ptr; ++q)
            out[n++] = char16_t(*q);
    } else if (exponent >= 0) {
        // whole is the number of digits before the separator. For 1234.5, exponent 3 gives whole
        // 4, so the text is "1234" and then ".5". For 100, the single digit "1" is padded with
        // zeros to "100".
        const int whole = exponent + 1;
        for (int i = 0; i < whole; ++i)
            out[n++] = i < count ? char16_t(digits[i]) : u'0';
        if (count > whole) {
            out[n++] = separator;
            for (int i = whole; i < count; ++i)
                out[n++] = char16_t(digits[i]);
        }
    } else {
        // Exponents -1 to -5 need leading zeros after "0" and the separator: 0.0125 (exponent -2,
        // digits "125") gives one zero, then "125", making "0.0125".
        out[n++] = u'0';
        out[n++] = separator;
        for (int i = 0; i < -exponent - 1; ++i)
            out[n++] = u'0';
        for (int i = 0; i < count; ++i)
            out[n++] = char16_t(digits[i]);
    }
    // The longest text the branches can build is the fixed form with exponent -5 and a sign: 22
    // characters, well inside out.
    return QString(reinterpret_cast<const QChar*>(out), n);
}

// The direct form of FloatToStr, registered with SetDirect, reads an already evaluated argument
// array instead of a method helper. It uses floatText like the helper form, so both forms give the
// same text.
Value floatToStrOf(const Value* args)
{
    return Value(floatText(args[0].toDouble()));
}

// Length of a text or of an array's first dimension.
Value lengthOf(const Value* args)
{
    // For an array, the count of its first dimension's bounds: bounds 0..4 give 5. For text, its
    // size in UTF-16 units. Any other value is converted to text first, so Length(123) is 3.
    const Value& v = args[0];
    if (v.isArray())
        return Value(v.highBound(1) - v.lowBound(1) + 1);
    return Value(int(v.isText() ? v.text().size() : v.toString().size()));
}

// The message RaiseException raises: its argument as text.
QString raiseText(TfsMethodHelper* c)
{
    // Used both by the routine and by SetRaiseText, so the thrown message and the registered raise
    // text are built the same way.
    return arg(c, 0);
}

[[noreturn]] void convertError(const char* text, const QString& value)
{
    // %1 becomes the rejected text, for example: '12a' is not a valid integer value.
    throw orv::platform::EConvertError(QString::fromLatin1(text).arg(value));
}

Value integerResult(long double v)
{
    // The test is negated so that NaN fails it too. The upper bound is exclusive because 2^63
    // itself does not fit in a qint64.
    if (!(v >= -9223372036854775808.0L && v < 9223372036854775808.0L))
        throw orv::platform::ERangeError(orv::script::rangeErrorText());
    const qint64 i = qint64(v);
    // Values that fit in 32 bits come back as Integer, wider ones as Int64: Round(3e9) gives an
    // Int64.
    return i >= INT32_MIN && i <= INT32_MAX ? Value(int(i)) : Value::fromInt64(i);
}

// A floating result; an invalid operation or an overflow is an error, not a value.
Value checkedFloat(long double result)
{
    // NaN comes from cases such as Sqrt(-1) or Ln(-1). Infinity comes from Exp(1000) and also from
    // Ln(0), which gives minus infinity.
    if (std::isnan(result))
        throw orv::platform::Exception(QStringLiteral("Invalid floating point operation"));
    if (std::isinf(result))
        throw orv::platform::Exception(QStringLiteral("Floating point overflow"));
    // The extended result is narrowed to double only after both checks pass.
    return Value(double(result));
}

// Tries three shapes of text in turn: a date alone, a date and a time separated by the first
// blank, and a time alone. The first shape that parses wins.
bool readDateTime(const QString& text, orv::platform::TDateTime& out)
{
    const QString s = orv::platform::trimmed(text);
    orv::platform::TDateTime d = 0, t = 0;
    if (orv::platform::tryStrToDate(s, d, orv::platform::currentYear())) {
        out = d;
        return true;
    }
    // Since the text is trimmed, blank > 0 means there is a date part in front of the space.
    const qsizetype blank = s.indexOf(u' ');
    if (blank > 0 && orv::platform::tryStrToDate(s.left(blank), d, orv::platform::currentYear())
        && orv::platform::tryStrToTime(orv::platform::trimmed(s.mid(blank + 1)), t)) {
        // For a date before day zero, the time fraction is subtracted so that it moves away from
        // zero like the date does: day -1 with time 0.5 gives -1.5.
        out = d < 0 ? d - t : d + t;
        return true;
    }
    if (orv::platform::tryStrToTime(s, t)) {
        out = t;
        return true;
    }
    return false;
}

// Lowers each UTF-16 unit on its own, with no locale involved. Surrogate halves are kept as they
// are, so characters outside the basic plane stay unchanged.
QString lowerText(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (!c.isSurrogate())
            c = QChar(char16_t(QChar::toLower(char32_t(c.unicode()))));
    return out;
}

// The zero value of a variant type code, used by VarArrayCreate to fill new elements. Unknown
// codes, Variant among them, give an empty value.
Value typedDefault(int type)
{
    switch (type) {
    case orv::script::varSmallint: return Value::fromSmallint(0);
    case orv::script::varInteger: return Value(0);
    case orv::script::varSingle: return Value::fromSingle(0);
    case orv::script::varDouble: return Value(0.0);
    case orv::script::varCurrency: return Value::fromCurrencyUnits(0);
    case orv::script::varDate: return Value::fromDate(0);
    case orv::script::varOleStr:
    case orv::script::varString:
    // The three text codes keep their own type code on the empty text.
    case orv::script::varUString: return Value::fromText(QString(), std::uint16_t(type));
    case orv::script::varBoolean: return Value(false);
    case orv::script::varShortInt: return Value::fromShortInt(0);
    case orv::script::varByte: return Value::fromByte(0);
    case orv::script::varWord: return Value::fromWord(0);
    case orv::script::varLongWord: return Value::fromLongWord(0);
    case orv::script::varInt64: return Value::fromInt64(0);
    default: return Value();
    }
}

// Maps a var record to a format argument by its VType. Every kind not listed goes through as
// VString.
orv::platform::FormatArg formatArg(const TfsVarRec& r)
{
    switch (r.VType) {
    case TfsVarRec::vtInteger: return orv::platform::FormatArg::fromInt(qint32(r.VInteger));
    case TfsVarRec::vtInt64: return orv::platform::FormatArg::fromInt64(r.VInteger);
    case TfsVarRec::vtExtended: return orv::platform::FormatArg::fromFloat(r.VExtended);
    case TfsVarRec::vtBoolean: return orv::platform::FormatArg::fromBool(r.VInteger != 0);
    case TfsVarRec::vtVariant:
        // The value inside, as the record its own type code makes.
        if (r.VVariant.type() == orv::script::varVariant)
            return orv::platform::FormatArg::fromInt(0);
        // A variant is turned into the record its own type code makes, and that record is mapped
        // again. A variant whose type is varVariant formats as integer 0.
        return formatArg(fsValueToVarRec(r.VVariant));
    default: return orv::platform::FormatArg::fromString(r.VString);
    }
}

QString formatValues(const QString& format, const Value& args)
{
    // Format's argument array becomes var records, and each record becomes one format argument in
    // order. The records are freed before the text is built.
    std::vector<TfsVarRec> recs;
    fsValueArrayToVarRecs(args, recs);
    std::vector<orv::platform::FormatArg> list;
    list.reserve(recs.size());
    for (const TfsVarRec& r : recs)
        list.push_back(formatArg(r));
    fsFreeVarRecs(recs);
    return orv::platform::formatString(format, list);
}

} // namespace

// Types are registered first; the constants and variables after them name their type as text, for
// example True as "Boolean".
TfsSysFunctions::TfsSysFunctions(TfsScript* AScript) : TfsRTTIModule(AScript)
{
    TfsScript* s = AScript;
    // Every built-in but ShowMessage only computes from its arguments.
    auto fn = [s](const char* syntax, const QString& category, Call call) {
        TfsMethodHelper* m = s->AddMethod(QString::fromLatin1(syntax),
                     TfsCallMethodNewEvent([call = std::move(call)](TfsObject, TfsClass, const QString&,
                                                                    TfsMethodHelper* caller) { return call(caller); }),
                     category);
        if (m)
            m->SetLeavesScriptAlone(true);
        return m;
    };

    // Type names.
    for (const char* name : {"Byte", "Word", "Integer"})
        s->AddType(QString::fromLatin1(name), fvtInt);
    s->AddType(QStringLiteral("Int64"), fvtInt64);
    for (const char* name : {"Longint", "Cardinal", "TColor", "TAlphaColor"})
        s->AddType(QString::fromLatin1(name), fvtInt);
    s->AddType(QStringLiteral("Boolean"), fvtBool);
    for (const char* name : {"Real", "Single", "Double", "Extended", "Currency", "TDate", "TTime", "TDateTime"})
        s->AddType(QString::fromLatin1(name), fvtFloat);
    s->AddType(QStringLiteral("Char"), fvtChar);
    s->AddType(QStringLiteral("String"), fvtString);
    s->AddType(QStringLiteral("Variant"), fvtVariant);
    s->AddType(QStringLiteral("Pointer"), fvtVariant);
    s->AddType(QStringLiteral("Array"), fvtArray);
    s->AddType(QStringLiteral("Constructor"), fvtConstructor);

    // Constants.
    s->AddConst(QStringLiteral("True"), QStringLiteral("Boolean"), Value(true));
    s->AddConst(QStringLiteral("False"), QStringLiteral("Boolean"), Value(false));
    // nil is the integer 0 typed as Variant, which is distinct from the Null value.
    s->AddConst(QStringLiteral("nil"), QStringLiteral("Variant"), Value(0));
    s->AddConst(QStringLiteral("Null"), QStringLiteral("Variant"), Value::null());

    // The helpers that index texts and arrays held in Variants.
    s->Add(QStringLiteral("__StringHelper"), new TfsStringHelper());
    s->Add(QStringLiteral("__ArrayHelper"), new TfsArrayHelper(QStringLiteral("__ArrayHelper"), -1, fvtVariant, QString()));

    // Both variables start as empty texts.
    s->AddVariable(QStringLiteral("ExceptionClassName"), QStringLiteral("String"), Value(QString()));
    s->AddVariable(QStringLiteral("ExceptionMessage"), QStringLiteral("String"), Value(QString()));

    // ---- conversions
    fn("function IntToStr(i: Integer): String", FCatConv,
       [](TfsMethodHelper* c) { return Value(QString::number(c->GetVParam(0).toInt64())); });
    // FloatToStr gets both a helper form and the direct form floatToStrOf. Both call floatText, so
    // whichever form runs, the text is the same.
    if (TfsMethodHelper* f = fn("function FloatToStr(e: Extended): String", FCatConv,
                                [](TfsMethodHelper* c) { return Value(floatText(c->GetVParam(0).toDouble())); }))
        f->SetDirect(floatToStrOf);
    fn("function DateToStr(e: Extended): String", FCatConv,
       [](TfsMethodHelper* c) { return Value(orv::platform::dateToStr(c->GetVParam(0).toDate())); });
    fn("function TimeToStr(e: Extended): String", FCatConv,
       [](TfsMethodHelper* c) { return Value(orv::platform::timeToStr(c->GetVParam(0).toDate())); });
    fn("function DateTimeToStr(e: Extended): String", FCatConv,
       [](TfsMethodHelper* c) { return Value(orv::platform::dateTimeToStr(c->GetVParam(0).toDate())); });
    // True gives "-1" and false gives "0".
    fn("function BoolToStr(B: Boolean): string;", FCatConv, [](TfsMethodHelper* c) {
        return Value(c->GetVParam(0).toBool() ? QStringLiteral("-1") : QStringLiteral("0"));
    });
    // Null gives an empty text instead of whatever Null's toString would give.
    fn("function VarToStr(v: Variant): String", FCatConv, [](TfsMethodHelper* c) {
        const Value v = c->GetVParam(0);
        return Value(v.isNull() ? QString() : v.toString());
    });
    // A text that does not parse raises EConvertError quoting the text, instead of giving a
    // default value.
    fn("function StrToInt(s: String): Integer", FCatConv, [](TfsMethodHelper* c) {
        const QString s = arg(c, 0);
        int v;
        if (!orv::platform::tryStrToInt(s, v))
            convertError("'%1' is not a valid integer value", s);
        return Value(v);
    });
    fn("function StrToInt64(s: String): Int64", FCatConv, [](TfsMethodHelper* c) {
        const QString s = arg(c, 0);
        qint64 v;
        if (!orv::platform::tryStrToInt64(s, v))
            convertError("'%1' is not a valid integer value", s);
        return Value::fromInt64(v);
    });
    // Parsed as long double, then returned as double.
    fn("function StrToFloat(s: String): Extended", FCatConv, [](TfsMethodHelper* c) {
        const QString s = arg(c, 0);
        long double v;
        if (!orv::platform::tryStrToFloat(s, v))
            convertError("'%1' is not a valid floating point value", s);
        return Value(double(v));
    });
    // The text is trimmed first, so surrounding blanks do not make a date invalid.
    fn("function StrToDate(s: String): Extended", FCatConv, [](TfsMethodHelper* c) {
        const QString s = arg(c, 0);
        orv::platform::TDateTime v;
        if (!orv::platform::tryStrToDate(orv::platform::trimmed(s), v, orv::platform::currentYear()))
            convertError("'%1' is not a valid date", s);
        return Value::fromDate(v);
    });
    fn("function StrToTime(s: String): Extended", FCatConv, [](TfsMethodHelper* c) {
        const QString s = arg(c, 0);
        orv::platform::TDateTime v;
        if (!orv::platform::tryStrToTime(orv::platform::trimmed(s), v))
            convertError("'%1' is not a valid time", s);
        return Value::fromDate(v);
    });
    // Goes through readDateTime, so a lone date or a lone time is accepted as well.
    fn("function StrToDateTime(s: String): Extended", FCatConv, [](TfsMethodHelper* c) {
        const QString s = arg(c, 0);
        orv::platform::TDateTime v;
        if (!readDateTime(s, v))
            convertError("'%1' is not a valid date and time", s);
        return Value::fromDate(v);
    });
    // The text is wrapped in a Value and converted by the Value's own boolean rules.
    fn("function StrToBool(const S: string): Boolean;", FCatConv,
       [](TfsMethodHelper* c) { return Value(Value(arg(c, 0)).toBool()); });

    // ---- formats
    fn("function Format(Fmt: String; Args: array): String", FCatFormat,
       [](TfsMethodHelper* c) { return Value(formatValues(arg(c, 0), c->GetVParam(1))); });
    fn("function FormatFloat(Fmt: String; Value: Extended): String", FCatFormat, [](TfsMethodHelper* c) {
        return Value(orv::platform::formatFloatPicture(arg(c, 0), c->GetVParam(1).toDouble()));
    });
    fn("function FormatDateTime(Fmt: String; DateTime: TDateTime): String", FCatFormat, [](TfsMethodHelper* c) {
        return Value(orv::platform::formatDateTime(arg(c, 0), c->GetVParam(1).toDate()));
    });
    fn("function FormatMaskText(EditMask: string; Value: string): string", FCatFormat,
       [](TfsMethodHelper* c) { return Value(orv::platform::formatMaskText(arg(c, 0), arg(c, 1))); });

    // ---- dates
    fn("function EncodeDate(Year, Month, Day: Word): TDateTime", FCatDate, [](TfsMethodHelper* c) {
        // An impossible combination, such as month 13, raises EConvertError instead of producing a
        // date.
        orv::platform::TDateTime v;
        if (!orv::platform::tryEncodeDate(c->GetVParam(0).toInt(), c->GetVParam(1).toInt(), c->GetVParam(2).toInt(), v))
            throw orv::platform::EConvertError(QStringLiteral("Invalid argument to date encode"));
        return Value::fromDate(v);
    });
    // The three parts are written back into the var parameters as Word values; a procedure returns
    // null.
    fn("procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)", FCatDate, [](TfsMethodHelper* c) {
        int y, m, d;
        orv::platform::decodeDate(c->GetVParam(0).toDate(), y, m, d);
        c->SetVParam(1, Value::fromWord(std::uint16_t(y)));
        c->SetVParam(2, Value::fromWord(std::uint16_t(m)));
        c->SetVParam(3, Value::fromWord(std::uint16_t(d)));
        return Value::null();
    });
    fn("function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", FCatDate, [](TfsMethodHelper* c) {
        orv::platform::TDateTime v;
        if (!orv::platform::tryEncodeTime(c->GetVParam(0).toInt(), c->GetVParam(1).toInt(), c->GetVParam(2).toInt(),
                                c->GetVParam(3).toInt(), v))
            throw orv::platform::EConvertError(QStringLiteral("Invalid argument to time encode"));
        return Value::fromDate(v);
    });
    // Same as DecodeDate, with four parts: hours, minutes, seconds and milliseconds.
    fn("procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)", FCatDate, [](TfsMethodHelper* c) {
        int h, m, sec, ms;
        orv::platform::decodeTime(c->GetVParam(0).toDate(), h, m, sec, ms);
        c->SetVParam(1, Value::fromWord(std::uint16_t(h)));
        c->SetVParam(2, Value::fromWord(std::uint16_t(m)));
        c->SetVParam(3, Value::fromWord(std::uint16_t(sec)));
        c->SetVParam(4, Value::fromWord(std::uint16_t(ms)));
        return Value::null();
    });
    fn("function Date: TDateTime", FCatDate, [](TfsMethodHelper*) { return Value::fromDate(orv::platform::today()); });
    // The time of day is now minus its whole days, leaving only the fraction.
    fn("function Time: TDateTime", FCatDate, [](TfsMethodHelper*) {
        const orv::platform::TDateTime now = orv::platform::nowDateTime();
        return Value::fromDate(now - std::trunc(now));
    });
    fn("function Now: TDateTime", FCatDate, [](TfsMethodHelper*) { return Value::fromDate(orv::platform::nowDateTime()); });
    fn("function DayOfWeek(aDate: TDateTime): Integer", FCatDate,
       [](TfsMethodHelper* c) { return Value(orv::platform::dayOfWeek(c->GetVParam(0).toDate())); });
    fn("function IsLeapYear(Year: Word): Boolean", FCatDate,
       [](TfsMethodHelper* c) { return Value(orv::platform::isLeapYear(c->GetVParam(0).toInt())); });
    fn("function DaysInMonth(nYear, nMonth: Integer): Integer", FCatDate, [](TfsMethodHelper* c) {
        return Value(orv::platform::daysInMonth(c->GetVParam(0).toInt(), c->GetVParam(1).toInt()));
    });

    // ---- texts
    if (TfsMethodHelper* length = fn("function Length(s: Variant): Integer", FCatStr, [](TfsMethodHelper* c) {
            // The helper form copies the parameter and calls lengthOf, so it agrees with the
            // direct form registered below as the TextLength kind.
            const Value v = c->GetVParam(0);
            return lengthOf(&v);
        }))
        length->SetDirect(lengthOf, TfsMethodHelper::DirectForm::TextLength);
    // A start below 1 counts as 1. A start past the end, or a count of zero or less, gives an
    // empty text. The count is clipped to what remains: Copy('abcde', 4, 10) takes min(10, 2)
    // characters and gives 'de'.
    fn("function Copy(s: String; from, count: Integer): String", FCatStr, [](TfsMethodHelper* c) {
        const QString s = arg(c, 0);
        qint64 from = c->GetVParam(1).toInt(), count = c->GetVParam(2).toInt();
        if (from < 1)
            from = 1;
        if (from > s.size() || count <= 0)
            return Value(QString());
        return Value(s.mid(from - 1, std::min<qint64>(count, s.size() - from + 1)));
    });
    // An empty substring gives 0. Otherwise the result is indexOf plus one, which gives a 1-based
    // position and 0 when the substring is absent.
    fn("function Pos(substr, s: String): Integer", FCatStr, [](TfsMethodHelper* c) {
        const QString sub = arg(c, 0);
        if (sub.isEmpty())
            return Value(0);
        return Value(int(arg(c, 1).indexOf(sub) + 1));
    });
    // A target that is not already varUString is replaced by its text before deleting: an Integer
    // 12345 becomes '12345'.
    auto deleteText = [](TfsMethodHelper* c) {
        // The text changes where the argument keeps it: taking pieces off a text passed on
        // by reference copies it only when another variable shares it.
        Value& target = c->VParamRef(0);
        QString converted;
        if (target.type() != orv::script::varUString)
            converted = target.toString();
        const qint64 from = c->GetVParam(1).toInt(), count = c->GetVParam(2).toInt();
        if (target.type() != orv::script::varUString)
            target = Value(std::move(converted));
        target.deleteText(from, count);
        return Value::null();
    };
    // Delete and DeleteStr share one implementation.
    fn("procedure Delete(var s: String; from, count: Integer)", FCatStr, deleteText);
    fn("procedure DeleteStr(var s: String; from, count: Integer)", FCatStr, deleteText);
    TfsMethodHelper* insert = fn("procedure Insert(s: String; var s2: String; pos: Integer)", FCatStr, [](TfsMethodHelper* c) {
        const QString s = arg(c, 0);
        // The text changes where the argument keeps it: inserting at its end again and
        // again grows it without copying it each time. Everything is checked first.
        Value& target = c->VParamRef(1);
        const bool asItIs = target.type() == orv::script::varUString;
        QString converted;
        if (!asItIs)
            converted = target.toString();
        const std::int64_t pos = c->GetVParam(2).toInt();
        // The combined length is checked before the target is converted or changed, so an
        // oversized result raises while the target is still untouched.
        orv::script::checkTextLength(s.size() + (asItIs ? target.text().size() : converted.size()));
        if (!asItIs)
            target = Value(std::move(converted));
        // At the end, a text lent by the variable the routine's parameter came from grows
        // where it is too.
        target.insertText(s, pos);
        return Value::null();
    });
    // Marks this routine as the Insert form, which the call statement's in-place shortcut looks
    // for.
    insert->SetInPlaceForm(TfsMethodHelper::InPlaceForm::Insert);
    fn("function Uppercase(s: String): String", FCatStr,
       [](TfsMethodHelper* c) { return Value(orv::script::upperName(arg(c, 0))); });
    fn("function Lowercase(s: String): String", FCatStr, [](TfsMethodHelper* c) { return Value(lowerText(arg(c, 0))); });
    fn("function Trim(s: String): String", FCatStr, [](TfsMethodHelper* c) { return Value(orv::platform::trimmed(arg(c, 0))); });
    // Lowers everything, then raises the first character and each character after a space: 'JOHN
    // smith' gives 'John Smith'. Only a space starts a new word.
    fn("function NameCase(s: String): String", FCatStr, [](TfsMethodHelper* c) {
        QString s = lowerText(arg(c, 0));
        for (qsizetype i = 0; i < s.size(); ++i)
            if ((i == 0 || s[i - 1] == u' ') && !s[i].isSurrogate())
                s[i] = QChar(char16_t(QChar::toUpper(char32_t(s[i].unicode()))));
        return Value(s);
    });
    // Compares the lowered texts with the locale's ordering and reduces the result to -1, 0 or 1.
    fn("function CompareText(s, s1: String): Integer", FCatStr, [](TfsMethodHelper* c) {
        const int r = QString::localeAwareCompare(lowerText(arg(c, 0)), lowerText(arg(c, 1)));
        return Value(r < 0 ? -1 : (r > 0 ? 1 : 0));
    });
    // Only the low 16 bits are kept: Chr(65 + 65536) gives 'A'.
    fn("function Chr(i: Integer): Char", FCatStr,
       [](TfsMethodHelper* c) { return Value(QString(QChar(char16_t(c->GetVParam(0).toInt() & 0xFFFF)))); });
    // The code of the first UTF-16 unit; an empty text gives 0.
    fn("function Ord(ch: Char): Integer", FCatStr, [](TfsMethodHelper* c) {
        const QString s = arg(c, 0);
        return Value(s.isEmpty() ? 0 : int(s[0].unicode()));
    });
    TfsMethodHelper* setLength = fn("procedure SetLength(var S: Variant; L: Integer)", FCatStr, [](TfsMethodHelper* c) {
        const int length = c->GetVParam(1).toInt();
        // Changed where the argument keeps it: growing an array or a text one element at
        // a time takes room ahead instead of copying the whole each time.
        Value& s = c->VParamRef(0);
        // For text, a negative length raises a range error and the length is checked. A shorter
        // length truncates and a longer one pads with spaces: 'ab' with 4 gives 'ab  '.
        if (s.isText()) {
            if (length < 0)
                throw orv::platform::ERangeError(orv::script::rangeErrorText());
            orv::script::checkTextLength(length);
            QString& text = s.mutableText();
            if (length < text.size())
                text.truncate(length);
            else
                text.resize(length, u' ');
        } else if (s.isArray()) {
            // For an array, the last dimension's high bound becomes length - 1, computed in 64
            // bits; length 0 gives high bound -1, an empty dimension. Any other kind of value
            // raises "Array type required".
            s.setLastHighBound(std::int64_t(length) - 1);
        } else {
            throw orv::platform::EVariantError(QStringLiteral("Array type required"));
        }
        return Value::null();
    });
    setLength->SetInPlaceForm(TfsMethodHelper::InPlaceForm::SetLength);

    // ---- mathematics
    fn("function Round(e: Extended): Integer", FCatMath,
       [](TfsMethodHelper* c) { return integerResult(std::nearbyintl(c->GetVParam(0).toDouble())); });
    // Cuts toward zero: -3.7 gives -3. Results outside 64 bits raise a range error.
    fn("function Trunc(e: Extended): Integer", FCatMath,
       [](TfsMethodHelper* c) { return integerResult(std::truncl(c->GetVParam(0).toDouble())); });
    // Truncates like Trunc but returns a double, so Int(1e20) gives 1e20 instead of a range error.
    fn("function Int(e: Extended): Integer", FCatMath,
       [](TfsMethodHelper* c) { return Value(std::trunc(c->GetVParam(0).toDouble())); });
    // Keeps the sign of its argument: -2.75 gives -0.75.
    fn("function Frac(X: Extended): Extended", FCatMath, [](TfsMethodHelper* c) {
        const double x = c->GetVParam(0).toDouble();
        return Value(x - std::trunc(x));
    });
    // Registers a one-argument mathematical routine. The argument is read as double and widened,
    // and the result passes through checkedFloat.
    auto math = [&fn, this](const char* syntax, long double (*f)(long double)) {
        fn(syntax, FCatMath, [f](TfsMethodHelper* c) { return checkedFloat(f(c->GetVParam(0).toDouble())); });
    };
    math("function Sqrt(e: Extended): Extended", [](long double x) { return std::sqrt(x); });
    math("function Abs(e: Extended): Extended", [](long double x) { return std::fabs(x); });
    math("function Sin(e: Extended): Extended", [](long double x) { return std::sin(x); });
    math("function Cos(e: Extended): Extended", [](long double x) { return std::cos(x); });
    math("function ArcTan(X: Extended): Extended", [](long double x) { return std::atan(x); });
    // Tangent as sine over cosine, computed in extended precision.
    math("function Tan(X: Extended): Extended", [](long double x) { return std::sin(x) / std::cos(x); });
    math("function Exp(X: Extended): Extended", [](long double x) { return std::exp(x); });
    math("function Ln(X: Extended): Extended", [](long double x) { return std::log(x); });
    // The extended literal is narrowed to double.
    fn("function Pi: Extended", FCatMath, [](TfsMethodHelper*) { return Value(double(3.14159265358979323846264338327950288L)); });

    // ---- other
    fn("procedure Inc(var i: Integer; incr: Integer = 1)", FCatOther, [](TfsMethodHelper* c) {
        // Adds by the script's own + rules, so the variable's type decides the result. The step
        // defaults to 1 through the declared signature.
        c->SetVParam(0, orv::script::add(c->GetVParam(0), c->GetVParam(1)));
        return Value::null();
    });
    fn("procedure Dec(var i: Integer; decr: Integer = 1)", FCatOther, [](TfsMethodHelper* c) {
        c->SetVParam(0, orv::script::subtract(c->GetVParam(0), c->GetVParam(1)));
        return Value::null();
    });
    // Throws a platform Exception carrying the argument as text. The lambda states its Value
    // return type because it never returns.
    if (TfsMethodHelper* raise = fn("procedure RaiseException(Param: String)", FCatOther,
                                    [](TfsMethodHelper* c) -> Value { throw orv::platform::Exception(raiseText(c)); }))
        raise->SetRaiseText(raiseText);
    // The box's window runs events while it waits.
    if (TfsMethodHelper* show = fn("procedure ShowMessage(Msg: Variant)", FCatOther, [](TfsMethodHelper* c) {
            const QString text = arg(c, 0);
            // With no handler set, the message is read and dropped.
            if (const orv::script::MessageHandler& handler = orv::script::messageHandler(); handler)
                handler(text);
            return Value::null();
        }))
        show->SetLeavesScriptAlone(false);
    // Reseeds the shared generator from the steady clock's tick count, ending the fixed sequence.
    fn("procedure Randomize", FCatOther, [](TfsMethodHelper*) {
        orv::script::generator().seed(
            std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
        return Value::null();
    });
    // Uniform over the half-open range from 0 up to, but not including, 1.
    fn("function Random: Extended", FCatOther, [](TfsMethodHelper*) {
        return Value(std::uniform_real_distribution<double>(0.0, 1.0)(orv::script::generator()));
    });
    // Reports only whether the text parses, and never raises.
    fn("function ValidInt(cInt: String): Boolean", FCatOther, [](TfsMethodHelper* c) {
        int v;
        return Value(orv::platform::tryStrToInt(arg(c, 0), v));
    });
    fn("function ValidFloat(cFlt: String): Boolean", FCatOther, [](TfsMethodHelper* c) {
        long double v;
        return Value(orv::platform::tryStrToFloat(arg(c, 0), v));
    });
    fn("function ValidDate(cDate: String): Boolean", FCatOther, [](TfsMethodHelper* c) {
        const Value v = c->GetVParam(0);
        // A date value is first written with dateToStr and then parsed back, so a date argument is
        // judged by that round trip through text.
        const QString text = v.type() == orv::script::varDate ? orv::platform::dateToStr(v.asDouble()) : v.toString();
        orv::platform::TDateTime d;
        return Value(orv::platform::tryStrToDate(orv::platform::trimmed(text), d, orv::platform::currentYear()));
    });
    // Scans back for the last '\', ':' or '/' and keeps everything up to and including it:
    // 'C:\dir\f.txt' gives 'C:\dir\'. A name with no separator gives an empty text.
    fn("function ExtractFilePath(const FileName: string): string;", FCatOther, [](TfsMethodHelper* c) {
        const QString s = arg(c, 0);
        // "/" as well: the folders of this platform.
        qsizetype at = s.size() - 1;
        while (at >= 0 && s[at] != u'\\' && s[at] != u':' && s[at] != u'/')
            --at;
        return Value(s.left(at + 1));
    });
    // Bounds is a flat list of low and high pairs, one pair per dimension: [0, 9] gives one
    // dimension of 10 elements. A trailing odd item is ignored. Flags above varTypeMask are
    // stripped from the type.
    fn("function VarArrayCreate(Bounds: Array; Typ: Integer): Variant", FCatOther, [](TfsMethodHelper* c) {
        const Value b = c->GetVParam(0);
        const int type = c->GetVParam(1).toInt();
        if (!b.isArray())
            throw orv::platform::EVariantError(QStringLiteral("Error creating variant or safe array"));
        const auto items = b.elements();
        std::vector<orv::script::ArrayBounds> bounds;
        for (size_t i = 0; i + 1 < items.size(); i += 2)
            bounds.push_back({items[i].toInt(), items[i + 1].toInt()});
        Value array = Value::createArray(bounds, std::uint16_t(type & orv::script::varTypeMask));
        const Value init = typedDefault(type & orv::script::varTypeMask);
        // Element types that have a typed zero get it in every element; the others keep the
        // elements as created.
        if (!init.isEmpty())
            for (Value& element : array.mutableElements())
                element = init;
        return array;
    });
    // The type code is returned as a Word value.
    fn("function VarType(V: Variant): Integer", FCatOther,
       [](TfsMethodHelper* c) { return Value::fromWord(c->GetVParam(0).type()); });

    // Type codes.
    const struct {
        const char* name;
        int code;
    } codes[] = {
        {"varEmpty", 0},     {"varNull", 1},       {"varSmallint", 2},  {"varInteger", 3},  {"varSingle", 4},
        {"varDouble", 5},    {"varCurrency", 6},   {"varDate", 7},      {"varOleStr", 8},   {"varDispatch", 9},
        {"varError", 10},    {"varBoolean", 11},   {"varVariant", 12},  {"varUnknown", 13}, {"varShortInt", 16},
        {"varByte", 17},     {"varWord", 18},      {"varLongWord", 19}, {"varInt64", 20},   {"varStrArg", 72},
        {"varString", 256},  {"varAny", 257},      {"varTypeMask", 4095}, {"varArray", 8192}, {"varByRef", 16384},
    };
    // Each code becomes an Integer constant, so scripts can compare VarType results with it and
    // pass it to VarArrayCreate.
    for (const auto& code : codes)
        s->AddConst(QString::fromLatin1(code.name), QStringLiteral("Integer"), Value(code.code));
}

} // namespace orv::script
