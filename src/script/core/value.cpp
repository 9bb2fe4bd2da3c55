/*
 * Implements the script engine's variant value: converting between type codes, the arithmetic and
 * comparison operators, and the reference-counted text and array payloads. Each operation sorts
 * the type codes of both operands into a class with classOf. resultClass then picks the class the
 * operation runs in, and a helper for that class converts both operands and computes the result;
 * an integer result that leaves its range is widened to floating. Text and array payloads are
 * StrRep and ArrRep records behind m_u.ptr. Mutators detach a shared record before changing it,
 * except where a text or array was lent and can change in place. The thread-local counter made
 * adds up the characters and elements each new payload copies.
 */
#include "script/core/value.h"

#include <utility>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "platform/core/exceptions.h"
#include "platform/core/formats.h"
#include "platform/core/reusedmemory.h"
#include "platform/core/services.h"
#include "platform/core/text.h"

namespace orv::script {
using namespace orv::platform;
} // namespace orv::script

namespace orv::script {

// ---------------------------------------------------------------------------------------
// Shared payloads


namespace {

// The classes conversions and operations run in. The first nine, Empty through I64, are in the
// order of the rows and columns of resultClass's table. U64 and Error are handled before that
// table is read, so they never index it.
enum class VClass { Empty, Null, Int, Float, Curr, Text, Bool, Date, I64, U64, Error };

// Anything not listed falls in Error, including codes that carry the array or by-reference flag.
// Word and LongWord join Int64 in the I64 class, so operations on them run in 64 bits.
VClass classOf(std::uint16_t type)
{
    switch (type) {
    case varEmpty: return VClass::Empty;
    case varNull: return VClass::Null;
    case varSmallint: case varInteger: case varShortInt: case varByte: return VClass::Int;
    case varSingle: case varDouble: return VClass::Float;
    case varCurrency: return VClass::Curr;
    case varOleStr: case varString: case varUString: return VClass::Text;
    case varBoolean: return VClass::Bool;
    case varDate: return VClass::Date;
    case varWord: case varLongWord: case varInt64: return VClass::I64;
    case varUInt64: return VClass::U64;
    default: return VClass::Error; // arrays, references, interfaces, error codes
    }
}

// The class an operation on two values runs in (the table is symmetric).
VClass resultClass(VClass a, VClass b)
{
    using C = VClass;
    // Error is rejected on either side before the table lookup, so the table is only indexed with
    // classes 0 to 8.
    if (a == C::Error || b == C::Error)
        throw EVariantError(invalidVariantOperationText());
    // Examples: UInt64 with Integer or Boolean gives U64, with Double or a text gives Float, with
    // Currency gives Curr, and with Null gives Null.
    if (a == C::U64 || b == C::U64) {
        // Unsigned 64-bit behaves as 64-bit, wins over 64-bit and Boolean, yields to floating.
        switch (a == C::U64 ? b : a) {
        case C::Null: return C::Null;
        case C::Float: case C::Text: return C::Float;
        case C::Curr: return C::Curr;
        case C::Date: return C::Date;
        default: return C::U64;
        }
    }
    // Short names so each table row reads as a line of nine result classes.
    static constexpr C E = C::Empty, N = C::Null, I = C::Int, F = C::Float, Y = C::Curr, T = C::Text,
                       B = C::Bool, D = C::Date, L = C::I64;
    // Reading the table: Integer with Double gives F; a text with an Integer gives F, so "3" + 1
    // is numeric addition rather than concatenation. Two texts give T, a text with a Boolean gives
    // B, Date wins over all but Null, Null absorbs everything, and Empty yields to the other side.
    static constexpr C table[9][9] = {
        //        E  N  I  F  Y  T  B  D  L
        /* E */ {E, N, I, F, Y, T, B, D, L},
        /* N */ {N, N, N, N, N, N, N, N, N},
        /* I */ {I, N, I, F, Y, F, I, D, L},
        /* F */ {F, N, F, F, Y, F, F, D, F},
        /* Y */ {Y, N, Y, Y, Y, Y, Y, D, Y},
        /* T */ {T, N, F, F, Y, T, B, D, F},
        /* B */ {B, N, I, F, Y, B, B, D, L},
        /* D */ {D, N, D, D, D, D, D, D, D},
        /* L */ {L, N, L, F, Y, F, L, D, L},
    };
    return table[int(a)][int(b)];
}

// The message names the source's type code and the target name given by the caller.
[[noreturn]] void conversionError(std::uint16_t from, const char* to)
{
    throw EVariantError(conversionErrorText(from, QString::fromLatin1(to)));
}

// Round half to even, as every conversion of a floating value to an integer does.
long double roundEven(long double v)
{
    // std::nearbyintl follows the current floating-point rounding mode; under the default
    // round-to-nearest mode, 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyintl(v);
}

std::int64_t roundToInt64(long double v)
{
    const long double r = roundEven(v);
    // -2^63 is exactly representable and allowed. 2^63 is the first value past the int64 maximum,
    // hence the strict upper bound. A NaN fails both comparisons and also raises the range error.
    if (!(r >= -9223372036854775808.0L && r < 9223372036854775808.0L))
        throw ERangeError(rangeErrorText());
    return std::int64_t(r);
}

std::int32_t checkedInt32(std::int64_t v)
{
    // Used after rounding so every path into a 32-bit integer raises the same range error.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw ERangeError(rangeErrorText());
    return std::int32_t(v);
}

// Whole-text, case-insensitive match: "TRUE" and "true" match, while " true" or "True1" do not.
bool isTrueText(const QString& s) { return s.compare(u"True", Qt::CaseInsensitive) == 0; }
bool isFalseText(const QString& s) { return s.compare(u"False", Qt::CaseInsensitive) == 0; }

// Optional sign and decimal digits, nothing else.
bool readPlainInteger(const QString& s, std::int64_t& out)
{
    // Returns false and leaves out untouched for an empty text, a lone sign, any non-digit
    // character, or a value outside int64.
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';
    if (i == s.size())
        return false;
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < u'0' || s[i] > u'9')
            return false;
        // Each step multiplies by ten and adds the digit with overflow checks, so a run of digits
        // too long for 64 bits fails instead of wrapping.
        if (__builtin_mul_overflow(v, 10u, &v) || __builtin_add_overflow(v, std::uint64_t(s[i].unicode() - u'0'), &v))
            return false;
    }
    // The negative side allows one more than the positive: "-9223372036854775808" gives v = 2^63,
    // which is accepted, while the same digits without a sign are rejected.
    if (negative ? v > std::uint64_t(1) << 63 : v > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return false;
    // For v = 2^63, 0 - v wraps in unsigned arithmetic to 2^63, which converts to the int64
    // minimum.
    out = negative ? std::int64_t(0 - v) : std::int64_t(v);
    return true;
}

// A text taken as an integer: as a number under the process format (rounded), as a plain
// decimal integer, or as a Boolean text (1 or 0).
std::int64_t textToInt64(const Value& v)
{
    // The floating parse comes first, so "2.5" becomes 2 and "3.5" becomes 4 through half-even
    // rounding. The plain decimal reader and the Boolean words are tried only when that parse
    // fails.
    const QString& s = v.text();
    long double d;
    if (tryStrToFloat(s, d))
        return roundToInt64(d);
    std::int64_t i;
    if (readPlainInteger(s, i))
        return i;
    if (isTrueText(s))
        return 1;
    if (isFalseText(s))
        return 0;
    conversionError(v.type(), "Boolean");
}

// The integer payload of the integer and 64-bit codes.
std::int64_t integerPayload(const Value& v)
{
    // LongWord, Int64 and UInt64 keep their payload in the 64-bit slot. Every other code that
    // reaches here, Word included, is read from the 32-bit slot.
    switch (v.type()) {
    case varLongWord: case varInt64: case varUInt64: return v.asInt64();
    default: return v.asInt();
    }
}

std::uint64_t toUInt64(const Value& v)
{
    // A UInt64 payload is taken as stored. Any other value goes through toInt64, and a negative
    // result such as Integer -1 raises the range error.
    if (v.type() == varUInt64)
        return std::uint64_t(v.asInt64());
    const std::int64_t i = v.toInt64();
    if (i < 0)
        throw ERangeError(rangeErrorText());
    return std::uint64_t(i);
}

// Tried in order: a date alone, a time alone, a date and a time split at the first blank, and
// finally a plain number of days. Surrounding blanks are trimmed first.
bool textToDate(const QString& s, double& out)
{
    TDateTime d = 0, t = 0;
    const QString text = trimmed(s);
    if (tryStrToDate(text, d, currentYear())) {
        out = d;
        return true;
    }
    if (tryStrToTime(text, t)) {
        out = t;
        return true;
    }
    const qsizetype blank = text.indexOf(u' ');
    if (blank > 0 && tryStrToDate(text.left(blank), d, currentYear()) && tryStrToTime(text.mid(blank + 1), t)) {
        // The time fraction moves away from zero on either side of day zero: date -1 with time
        // 0.25 gives -1.25, and date 1 with time 0.25 gives 1.25.
        out = d < 0 ? d - t : d + t;
        return true;
    }
    return tryStrToFloat(text, out);
}

// Widened results are computed in long double and stored as a Double value.
Value floatResult(long double v) { return Value(double(v)); }

// Integer division and modulo raise EDivByZero. Floating and currency division raise EZeroDivide,
// so the two cases stay apart for handlers.
[[noreturn]] void divisionByZero() { throw EDivByZero(divisionByZeroText()); }
[[noreturn]] void floatDivisionByZero() { throw EZeroDivide(floatDivisionByZeroText()); }

Value floatDivide(double x, double y)
{
    // Any zero divisor raises, 0/0 included, so no infinity or NaN comes out of a division.
    if (y == 0)
        floatDivisionByZero();
    return Value(x / y);
}

template<typename T>
Value integerValue(T v)
{
    // 32-bit operands produce an Integer value, and 64-bit operands produce an Int64 value.
    if constexpr (sizeof(T) == 4)
        return Value(std::int32_t(v));
    else
        return Value::fromInt64(v);
}

// The integer and 64-bit classes: a result that leaves the range is computed again as
// a floating value.
template<typename T>
Value integerOp(BinaryOp op, T x, T y)
{
    using U = std::make_unsigned_t<T>;
    // Shift counts are masked to the operand width: for 32 bits, shl 33 shifts by 1. Shifts run on
    // the unsigned form, so Shr is logical; -8 shr 1 in 32 bits gives 2147483644.
    constexpr T shiftMask = sizeof(T) * 8 - 1;
    T r;
    switch (op) {
    case BinaryOp::Add:
        // On overflow the result is recomputed in long double: Integer 2147483647 + 1 gives the
        // Double 2147483648.
        return __builtin_add_overflow(x, y, &r) ? floatResult((long double)x + y) : integerValue(r);
    case BinaryOp::Subtract:
        return __builtin_sub_overflow(x, y, &r) ? floatResult((long double)x - y) : integerValue(r);
    case BinaryOp::Multiply:
        return __builtin_mul_overflow(x, y, &r) ? floatResult((long double)x * y) : integerValue(r);
    case BinaryOp::Divide:
        // Divide always gives a floating result: 7 / 2 gives 3.5.
        return floatDivide(double(x), double(y));
    case BinaryOp::IntDivide:
        if (y == 0)
            divisionByZero();
        // Dividing by -1 is done as a negation. Only the minimum overflows, and that case yields a
        // floating result instead of an integer quotient.
        if (y == -1) // the one quotient that can leave the range
            return x == std::numeric_limits<T>::min() ? floatResult(-(long double)x) : integerValue(T(-x));
        return integerValue(T(x / y));
    case BinaryOp::Modulo:
        if (y == 0)
            divisionByZero();
        // Modulo by -1 is always 0, which also keeps the minimum % -1 out of the integer division.
        return integerValue(y == -1 ? T(0) : T(x % y));
    case BinaryOp::Shl: return integerValue(T(U(x) << (y & shiftMask)));
    case BinaryOp::Shr: return integerValue(T(U(x) >> (y & shiftMask)));
    case BinaryOp::And: return integerValue(T(x & y));
    case BinaryOp::Or: return integerValue(T(x | y));
    case BinaryOp::Xor: return integerValue(T(x ^ y));
    }
    // Reached only for an operator value outside the switch; the result is Empty.
    return Value();
}

Value intOp(BinaryOp op, std::int32_t x, std::int32_t y)
{
    return integerOp(op, x, y);
}

Value int64Op(BinaryOp op, std::int64_t x, std::int64_t y)
{
    return integerOp(op, x, y);
}

// The unsigned class has no -1 special case. A subtraction that would go below zero widens: 1 - 2
// gives the Double -1. Shift counts are masked to 63.
Value uint64Op(BinaryOp op, std::uint64_t x, std::uint64_t y)
{
    std::uint64_t r;
    switch (op) {
    case BinaryOp::Add:
        return __builtin_add_overflow(x, y, &r) ? floatResult((long double)x + y) : Value::fromUInt64(r);
    case BinaryOp::Subtract:
        return __builtin_sub_overflow(x, y, &r) ? floatResult((long double)x - (long double)y) : Value::fromUInt64(r);
    case BinaryOp::Multiply:
        return __builtin_mul_overflow(x, y, &r) ? floatResult((long double)x * y) : Value::fromUInt64(r);
    case BinaryOp::Divide:
        return floatDivide(double(x), double(y));
    case BinaryOp::IntDivide:
        if (y == 0)
            divisionByZero();
        return Value::fromUInt64(x / y);
    case BinaryOp::Modulo:
        if (y == 0)
            divisionByZero();
        return Value::fromUInt64(x % y);
    case BinaryOp::Shl: return Value::fromUInt64(x << (y & 63));
    case BinaryOp::Shr: return Value::fromUInt64(x >> (y & 63));
    case BinaryOp::And: return Value::fromUInt64(x & y);
    case BinaryOp::Or: return Value::fromUInt64(x | y);
    case BinaryOp::Xor: return Value::fromUInt64(x ^ y);
    }
    return Value();
}

// The operators that need integer operands. The floating, currency and date classes convert their
// operands to integers for these.
bool isIntegerOp(BinaryOp op)
{
    return op == BinaryOp::IntDivide || op == BinaryOp::Modulo || op == BinaryOp::Shl || op == BinaryOp::Shr
           || op == BinaryOp::And || op == BinaryOp::Or || op == BinaryOp::Xor;
}

Value floatOp(BinaryOp op, const Value& a, const Value& b)
{
    // For floating operands these run in 32 bits after half-even rounding: 5.5 div 2 becomes 6 div
    // 2, which is 3. A value such as 3e9 raises the range error.
    if (isIntegerOp(op))
        return intOp(op, a.toInt(), b.toInt());
    const double x = a.toDouble(), y = b.toDouble();
    switch (op) {
    case BinaryOp::Add: return Value(x + y);
    case BinaryOp::Subtract: return Value(x - y);
    case BinaryOp::Multiply: return Value(x * y);
    // Only Divide is left after the integer operators and the three cases above.
    default: return floatDivide(x, y);
    }
}

Value currencyOp(BinaryOp op, const Value& a, const Value& b)
{
    // Currency operands take their integer operators in 64 bits, after the value is rounded to an
    // integer.
    if (isIntegerOp(op))
        return int64Op(op, a.toInt64(), b.toInt64());
    // Both sides become whole ten-thousandths, so Add and Subtract are exact integer sums.
    const std::int64_t x = a.toCurrencyUnits(), y = b.toCurrencyUnits();
    std::int64_t r = 0;
    bool overflow = false;
    switch (op) {
    case BinaryOp::Add: overflow = __builtin_add_overflow(x, y, &r); break;
    case BinaryOp::Subtract: overflow = __builtin_sub_overflow(x, y, &r); break;
    case BinaryOp::Multiply:
    case BinaryOp::Divide: {
        if (op == BinaryOp::Divide && y == 0)
            floatDivisionByZero();
        // The product carries the scale twice and the quotient none, which is why one divides and
        // the other multiplies by 10000. For 1.5 * 2, 15000 * 20000 / 10000 = 30000, which is 3.
        // For 3 / 2, 30000 * 10000 / 20000 = 15000, which is 1.5.
        const long double v = op == BinaryOp::Multiply ? (long double)x * y / 10000 : (long double)x * 10000 / y;
        const long double rounded = roundEven(v);
        overflow = !(rounded >= -9223372036854775808.0L && rounded < 9223372036854775808.0L);
        if (!overflow)
            r = std::int64_t(rounded);
        break;
    }
    default: break;
    }
    // Currency leaves its range with "Variant overflow" instead of widening to floating.
    if (overflow)
        throw EVariantError(variantOverflowText());
    return Value::fromCurrencyUnits(r);
}

Value dateOp(BinaryOp op, const Value& a, const Value& b)
{
    if (isIntegerOp(op))
        return intOp(op, a.toInt(), b.toInt());
    // All four operators return a Date, so Date - Date is also a Date holding the day difference.
    const double x = a.toDate(), y = b.toDate();
    switch (op) {
    case BinaryOp::Add: return Value::fromDate(x + y);
    case BinaryOp::Subtract: return Value::fromDate(x - y);
    case BinaryOp::Multiply: return Value::fromDate(x * y);
    default:
        if (y == 0)
            floatDivisionByZero();
        return Value::fromDate(x / y);
    }
}

Value concatenate(const Value& a, const Value& b)
{
    // Two texts of the same code keep that code; anything else gives UnicodeString. A text plus
    // Empty, which also lands in the Text class, therefore gives UnicodeString.
    const std::uint16_t type = a.type() == b.type() && a.isText() ? a.type() : std::uint16_t(varUString);
    QString left = a.toString();
    const QString right = b.toString();
    // The combined length is checked before any characters are copied.
    checkTextLength(left.size() + right.size());
    return Value::fromText(std::move(left) + right, type);
}

template<typename T>
int order(T x, T y)
{
    // Returns -1, 0 or 1 using only <; NaN operands are filtered out by the caller before this is
    // reached.
    return x < y ? -1 : (y < x ? 1 : 0);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Texts of the errors

QString invalidVariantOperationText() { return QStringLiteral("Invalid variant operation"); }
QString variantOverflowText() { return QStringLiteral("Variant overflow"); }
QString divisionByZeroText() { return QStringLiteral("Division by zero"); }
QString floatDivisionByZeroText() { return QStringLiteral("Floating point division by zero"); }
QString rangeErrorText() { return QStringLiteral("Range check error"); }

// Arrays past the element limit throw EOutOfMemory. Allocation failures in ValueBlock throw
// std::bad_alloc.
void outOfMemory() { throw EOutOfMemory(QStringLiteral("Out of memory")); }

QString conversionErrorText(std::uint16_t from, const QString& toName)
{
    // For example, "Could not convert variant of type (String) into type (Integer)".
    return QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(varTypeName(from), toName);
}

QString varTypeName(std::uint16_t type)
{
    QString name;
    // The name is looked up without the array and by-reference flags; those flags become prefixes
    // below.
    switch (type & varTypeMask) {
    case varEmpty: name = QStringLiteral("Empty"); break;
    case varNull: name = QStringLiteral("Null"); break;
    case varSmallint: name = QStringLiteral("Smallint"); break;
    case varInteger: name = QStringLiteral("Integer"); break;
    case varSingle: name = QStringLiteral("Single"); break;
    case varDouble: name = QStringLiteral("Double"); break;
    case varCurrency: name = QStringLiteral("Currency"); break;
    case varDate: name = QStringLiteral("Date"); break;
    case varOleStr: name = QStringLiteral("OleStr"); break;
    case varDispatch: name = QStringLiteral("Dispatch"); break;
    case varError: name = QStringLiteral("Error"); break;
    case varBoolean: name = QStringLiteral("Boolean"); break;
    case varVariant: name = QStringLiteral("Variant"); break;
    case varUnknown: name = QStringLiteral("Unknown"); break;
    case varShortInt: name = QStringLiteral("ShortInt"); break;
    case varByte: name = QStringLiteral("Byte"); break;
    case varWord: name = QStringLiteral("Word"); break;
    case varLongWord: name = QStringLiteral("LongWord"); break;
    case varInt64: name = QStringLiteral("Int64"); break;
    case varUInt64: name = QStringLiteral("UInt64"); break;
    case varString: name = QStringLiteral("String"); break;
    case varUString: name = QStringLiteral("UnicodeString"); break;
    // An unlisted code prints as "$" and four uppercase hex digits: 0x48 gives "$0048".
    default: name = QStringLiteral("$%1").arg(type & varTypeMask, 4, 16, QChar(u'0')).toUpper();
    }
    if (type & varArray)
        name = QStringLiteral("Array ") + name;
    // By-reference goes outside array, as in "ByRef Array Integer".
    if (type & varByRef)
        name = QStringLiteral("ByRef ") + name;
    return name;
}

// ---------------------------------------------------------------------------------------
// Value

Value::Value(const QString& text, std::uint16_t type) : m_type(type), m_heap(true)
{
    // A new text record starts with one reference, and its characters are counted in made.
    m_u.ptr = new StrRep{1, text};
    made += text.size();
}

Value::Value(QString&& text, std::uint16_t type) : m_type(type), m_heap(true)
{
    // The size is counted before the move, which empties text.
    made += text.size();
    m_u.ptr = new StrRep{1, std::move(text)};
}

ValueBlock::ValueBlock(std::size_t n)
{
    // A zero count leaves the block without storage.
    if (n == 0)
        return;
    // calloc gives n zero-filled elements in a single allocation.
    m_data = static_cast<Value*>(std::calloc(n, sizeof(Value)));
    if (!m_data)
        throw std::bad_alloc();
    m_size = m_capacity = n;
}

ValueBlock::ValueBlock(const Value* first, const Value* last)
{
    const std::size_t n = std::size_t(last - first);
    if (n == 0)
        return;
    // Raw storage, then each element is copy-constructed in place.
    m_data = static_cast<Value*>(std::malloc(n * sizeof(Value)));
    if (!m_data)
        throw std::bad_alloc();
    for (std::size_t i = 0; i < n; ++i)
        new (m_data + i) Value(first[i]);
    m_size = m_capacity = n;
}

void ValueBlock::grow(std::size_t least)
{
    // Grows at least to double the capacity and never below 4: capacity 5 asked for 6 gives 10.
    // realloc moves elements as raw bytes, so a Value must stay valid when its bytes move.
    const std::size_t capacity = std::max({least, 2 * m_capacity, std::size_t(4)});
    // Guards the byte count against wrapping before it is passed to realloc.
    if (capacity > std::numeric_limits<std::size_t>::max() / sizeof(Value))
        throw std::bad_alloc();
    void* moved = std::realloc(static_cast<void*>(m_data), capacity * sizeof(Value));
    if (!moved)
        throw std::bad_alloc();
    m_data = static_cast<Value*>(moved);
    m_capacity = capacity;
}

// Only values holding a heap payload are cleared; the others are left as they are.
void Value::clearSharedOf(Value* values, std::size_t n) noexcept
{
    for (Value *v = values, *end = values + n; v != end; ++v)
        if (v->m_heap)
            v->clear();
}

void Value::destroy() noexcept
{
    // Picks the record kind by the array flag. The reference count is not consulted here.
    if (isArray())
        delete static_cast<ArrRep*>(m_u.ptr);
    else
        delete static_cast<StrRep*>(m_u.ptr);
}

const QString& Value::emptyText()
{
    // One shared empty text, returned by reference wherever a value has no text of its own.
    static const QString empty;
    return empty;
}

// Each thread keeps its own count, so values built on different threads never touch the same
// counter.
thread_local std::int64_t Value::made = 0;

QString& Value::mutableText()
{
    // A value that is not a text is first replaced by a text of its string form.
    if (!isText())
        *this = Value(toString());
    auto* rep = static_cast<StrRep*>(m_u.ptr);
    // A record held by other values is left to them: this value drops its reference and takes a
    // copy of the characters, counted in made.
    if (rep->refs > 1) {
        --rep->refs;
        rep = new StrRep{1, rep->text};
        made += rep->text.size();
        m_u.ptr = rep;
    } else if (rep->endFree) {
        // Changed in any way, it stops being the longest of the texts over its
        // characters; shared with a lender's, the change copies them.
        rep->endFree = false;
        if (!rep->text.isDetached())
            made += rep->text.size();
    }
    return rep->text;
}

void Value::appendText(const QString& tail)
{
    // The shortcut needs three things: this value alone holds its record, it owns the end of
    // characters it shares with a lender, and those characters really are shared. Only then can
    // the tail be written after them.
    if (isText()) {
        auto* rep = static_cast<StrRep*>(m_u.ptr);
        if (rep->refs == 1 && rep->endFree && !rep->text.isDetached()) {
            appendAfterShared(rep, tail);
            return;
        }
    }
    // Otherwise the append runs on unshared text, and the length is checked beforehand.
    QString& text = mutableText();
    checkTextLength(text.size() + tail.size());
    const qsizetype room = text.capacity();
    text.append(tail);
    // A change of capacity means the characters were reallocated, so the new block is advised.
    if (text.capacity() != room)
        adviseGrownText(text);
}

// A text that has grown past a large page gets large pages under it: built a
// piece at a time, it would otherwise enter every small page of it afresh at each growth.
void Value::adviseGrownText(QString& text)
{
    // A text with no allocation has nothing to advise.
    QString::DataPointer& d = text.data_ptr();
    if (!d.d_ptr())
        return;
    // The span runs from the allocation header to the end of the allocated capacity; pointer
    // arithmetic on char16_t gives the end, and the byte distance comes from the char casts.
    const auto* block = reinterpret_cast<const char*>(d.d_ptr());
    const auto* end = reinterpret_cast<const char*>(d.data() - d.freeSpaceAtBegin() + d.constAllocatedCapacity());
    platform::adviseLargePages(block, end - block);
}

void Value::insertText(const QString& piece, std::int64_t position)
{
    // Positions are 1-based. With "abc", inserting "X" at 2 gives "aXbc".
    const qint64 size = text().size();
    checkTextLength(size + piece.size());
    // A position past the end appends, and so can take the lent-text shortcut. A position of 1 or
    // less inserts at the front.
    if (position > size)
        appendText(piece);
    else
        mutableText().insert(qsizetype(std::max<std::int64_t>(position, 1) - 1), piece);
}

void Value::deleteText(std::int64_t from, std::int64_t count)
{
    // A start outside 1 to size, or a count of zero or less, changes nothing.
    const qint64 size = text().size();
    if (from < 1 || from > size || count <= 0)
        return;
    // The count is clipped to the characters left: "abcde" with from 4 and count 10 removes 2 and
    // leaves "abc".
    count = std::min<std::int64_t>(count, size - from + 1);
    auto* rep = static_cast<StrRep*>(m_u.ptr);
    // Characters shared with a lender's text, taken off either end: this text no longer
    // shows them and the lender's stay where they are, so a text passed by reference
    // and cut at one end on each call is never copied for it. Cut at its end, it stops
    // being the longest of the texts over its characters.
    if (rep->refs == 1 && !rep->text.isDetached() && (from == 1 || from + count - 1 == size)) {
        QString::DataPointer& d = rep->text.data_ptr();
        if (from == 1)
            d.ptr += count;
        else
            rep->endFree = false;
        d.size -= count;
        return;
    }
    // A cut in the middle, or on text that is not shared, goes through an ordinary removal on
    // unshared text.
    mutableText().remove(qsizetype(from - 1), qsizetype(count));
}

// The characters are shared with texts that end where they end or before: the tail goes
// after them where they are, past the others' ends, which keep what they had. Those texts
// no longer find a terminating zero after their last character; nothing here reads one.
void Value::appendAfterShared(StrRep* rep, const QString& tail)
{
    checkTextLength(rep->text.size() + tail.size());
    QString::DataPointer& d = rep->text.data_ptr();
    // Strictly more room than the tail, so a slot remains for the terminating zero written after
    // it.
    if (d.freeSpaceAtEnd() > tail.size()) {
        std::memcpy(d.data() + d.size, tail.constData(), std::size_t(tail.size()) * sizeof(char16_t));
        d.size += tail.size();
        d.data()[d.size] = u'\0';
        return;
    }
    // No room after them: characters of its own, with room ahead for the next pieces.
    QString grown;
    // Reserves twice the combined length: 100 characters plus a 10-character tail reserve 220.
    grown.reserve(2 * (rep->text.size() + tail.size()));
    // Before the characters are written: advised after, their pages would be small ones.
    adviseGrownText(grown);
    grown.append(rep->text);
    grown.append(tail);
    // The newly built characters are counted in made.
    made += grown.size();
    rep->text = std::move(grown);
}

bool Value::lendTextForAppending()
{
    // Only a text can be lent.
    if (!isText())
        return false;
    auto* rep = static_cast<StrRep*>(m_u.ptr);
    // Lending needs exactly two holders, and the record must either own the end of its characters
    // or hold characters nobody else shares.
    if (rep->refs != 2 || !(rep->endFree || rep->text.isDetached()))
        return false;
    --rep->refs;
    rep->endFree = true;
    // The other holder keeps the old record, now alone and marked as owning the end, so its
    // appends can go after the shared characters. This value gets a new record over the same
    // characters, which copies none of them, so made is not increased.
    m_u.ptr = new StrRep{1, rep->text};
    return true;
}

// Only elements past those kept were added or changed where they are.
void Value::endFailedLending(qsizetype kept)
{
    // Works on the first dimension only.
    auto* rep = static_cast<ArrRep*>(m_u.ptr);
    if (rep->refs == 1) {
        // A sole holder just trims its elements to those kept.
        rep->items.resize(std::size_t(kept));
    } else {
        --rep->refs;
        // A shared record is left to the others, and only the first kept elements are copied.
        rep = new ArrRep{1, rep->elementType, rep->bounds,
                         ValueBlock(rep->items.begin(), rep->items.begin() + kept)};
        made += kept;
        m_u.ptr = rep;
    }
    // The high bound follows the kept count: low 0 and 3 kept give high 2.
    rep->bounds[0].high = rep->bounds[0].low + int(kept) - 1;
}

std::int32_t Value::toInt() const
{
    // Every narrowing path raises the range error outside 32 bits. Floating, date and currency
    // values round half to even first, so Currency 2.5 gives 2.
    switch (classOf(m_type)) {
    case VClass::Empty: return 0;
    case VClass::Int: return m_u.i32;
    case VClass::I64: return checkedInt32(integerPayload(*this));
    case VClass::U64:
        if (m_u.u64 > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
            throw ERangeError(rangeErrorText());
        return std::int32_t(m_u.u64);
    case VClass::Float: return checkedInt32(roundToInt64(m_type == varSingle ? m_u.f32 : m_u.f64));
    case VClass::Date: return checkedInt32(roundToInt64(m_u.f64));
    case VClass::Curr: return checkedInt32(roundToInt64((long double)m_u.i64 / 10000));
    // Boolean true converts to -1, not 1.
    case VClass::Bool: return m_u.i32 ? -1 : 0;
    case VClass::Text: return checkedInt32(textToInt64(*this));
    // Null, arrays and other unsupported codes raise the conversion error naming Integer.
    default: conversionError(m_type, "Integer");
    }
}

std::int64_t Value::toInt64() const
{
    // Same rules as toInt, checked against 64 bits instead.
    switch (classOf(m_type)) {
    case VClass::Empty: return 0;
    case VClass::Int: return m_u.i32;
    case VClass::I64: return integerPayload(*this);
    case VClass::U64:
        if (m_u.u64 > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            throw ERangeError(rangeErrorText());
        return std::int64_t(m_u.u64);
    case VClass::Float: return roundToInt64(m_type == varSingle ? m_u.f32 : m_u.f64);
    case VClass::Date: return roundToInt64(m_u.f64);
    case VClass::Curr: return roundToInt64((long double)m_u.i64 / 10000);
    case VClass::Bool: return m_u.i32 ? -1 : 0;
    case VClass::Text: return textToInt64(*this);
    default: conversionError(m_type, "Int64");
    }
}

double Value::toDouble() const
{
    switch (classOf(m_type)) {
    case VClass::Empty: return 0;
    case VClass::Int: return m_u.i32;
    case VClass::I64: return double(integerPayload(*this));
    // A UInt64 above 2^53 loses its low bits in a double.
    case VClass::U64: return double(m_u.u64);
    case VClass::Float: return m_type == varSingle ? m_u.f32 : m_u.f64;
    case VClass::Date: return m_u.f64;
    case VClass::Curr: return double((long double)m_u.i64 / 10000);
    // True becomes -1.0 here as well.
    case VClass::Bool: return m_u.i32 ? -1 : 0;
    case VClass::Text: {
        double d;
        if (tryStrToFloat(text(), d))
            return d;
        conversionError(m_type, "Double");
    }
    default: conversionError(m_type, "Double");
    }
}

bool Value::toBool() const
{
    switch (classOf(m_type)) {
    case VClass::Empty: return false;
    case VClass::Int: case VClass::Bool: return m_u.i32 != 0;
    case VClass::I64: return integerPayload(*this) != 0;
    case VClass::U64: return m_u.u64 != 0;
    case VClass::Float: return (m_type == varSingle ? m_u.f32 : m_u.f64) != 0;
    case VClass::Date: return m_u.f64 != 0;
    case VClass::Curr: return m_u.i64 != 0;
    // The words True and False are tried first; then a number, where "0.0" is false and "2" is
    // true.
    case VClass::Text: {
        const QString& s = text();
        if (isTrueText(s))
            return true;
        if (isFalseText(s))
            return false;
        double d;
        if (tryStrToFloat(s, d))
            return d != 0;
        conversionError(m_type, "Boolean");
    }
    default: conversionError(m_type, "Boolean");
    }
}

QString Value::toString() const
{
    switch (classOf(m_type)) {
    // Empty gives an empty text, and Boolean gives "True" or "False".
    case VClass::Empty: return QString();
    case VClass::Int: return QString::number(m_u.i32);
    case VClass::I64: return QString::number(integerPayload(*this));
    case VClass::U64: return QString::number(m_u.u64);
    case VClass::Float: return floatToStr(m_type == varSingle ? (long double)m_u.f32 : (long double)m_u.f64);
    case VClass::Date: return dateTimeToStr(m_u.f64);
    // Currency prints its units divided by 10000 through the same float formatting as Double.
    case VClass::Curr: return floatToStr((long double)m_u.i64 / 10000);
    case VClass::Bool: return m_u.i32 ? QStringLiteral("True") : QStringLiteral("False");
    case VClass::Text: return text();
    default: conversionError(m_type, "UnicodeString");
    }
}

std::int64_t Value::toCurrencyUnits() const
{
    // Scales by 10000 and rounds half to even: Double 1.23456 gives 12345.6, then 12346. Results
    // past int64 raise "Variant overflow".
    auto units = [](long double v) {
        const long double r = roundEven(v * 10000);
        if (!(r >= -9223372036854775808.0L && r < 9223372036854775808.0L))
            throw EVariantError(variantOverflowText());
        return std::int64_t(r);
    };
    switch (classOf(m_type)) {
    case VClass::Empty: return 0;
    case VClass::Curr: return m_u.i64;
    // An int32 times 10000 always fits in int64, so Integer and Boolean skip the rounding; true
    // gives -10000.
    case VClass::Int: case VClass::Bool: return std::int64_t(m_u.i32) * 10000;
    case VClass::I64: return units(integerPayload(*this));
    case VClass::U64: return units(m_u.u64);
    case VClass::Float: case VClass::Date: return units(toDouble());
    case VClass::Text: {
        long double d;
        if (tryStrToFloat(text(), d))
            return units(d);
        conversionError(m_type, "Currency");
    }
    default: conversionError(m_type, "Currency");
    }
}

double Value::toDate() const
{
    switch (classOf(m_type)) {
    case VClass::Null: case VClass::Error: conversionError(m_type, "Date");
    case VClass::Text: {
        double d;
        if (textToDate(text(), d))
            return d;
        conversionError(m_type, "Date");
    }
    default: return toDouble();
    }
}

// ---------------------------------------------------------------------------------------
// Arrays

Value Value::createArray(std::span<const ArrayBounds> bounds, std::uint16_t elementType)
{
    // The element count is the product of the dimensions' lengths: bounds 1..3 and 0..1 give 6. A
    // dimension of length 0 is allowed and gives an empty array.
    std::size_t count = bounds.empty() ? 0 : 1;
    for (const ArrayBounds& b : bounds) {
        const std::int64_t length = std::int64_t(b.high) - b.low + 1;
        // A high bound below low - 1 cannot be created.
        if (length < 0)
            throw EVariantError(QStringLiteral("Error creating variant or safe array"));
        // Checked before multiplying, so the product can neither wrap nor exceed the element
        // limit.
        if (length > 0 && count > std::size_t(kMaxArrayElements) / std::size_t(length))
            outOfMemory();
        count *= std::size_t(length);
    }
    // An empty bounds list is rejected after the loop, which then leaves count at 0.
    if (bounds.empty())
        throw EVariantError(QStringLiteral("Error creating variant or safe array"));
    Value v;
    // The array flag is combined with the masked element type.
    v.m_type = std::uint16_t(varArray | (elementType & varTypeMask));
    v.m_heap = true;
    made += std::int64_t(count);
    v.m_u.ptr = new ArrRep{1, elementType, BoundsList(bounds.data(), bounds.data() + bounds.size()),
                           ValueBlock(count)};
    return v;
}

int Value::dimCount() const
{
    // A value that is not an array has no dimensions.
    return isArray() ? int(static_cast<const ArrRep*>(m_u.ptr)->bounds.size()) : 0;
}

int Value::lowBound(int dim) const
{
    // Dimensions are numbered from 1. A value that is not an array has no dimensions, so every dim
    // raises the range error.
    if (dim < 1 || dim > dimCount())
        throw ERangeError(rangeErrorText());
    return static_cast<const ArrRep*>(m_u.ptr)->bounds[size_t(dim - 1)].low;
}

int Value::highBound(int dim) const
{
    if (dim < 1 || dim > dimCount())
        throw ERangeError(rangeErrorText());
    return static_cast<const ArrRep*>(m_u.ptr)->bounds[size_t(dim - 1)].high;
}

std::uint16_t Value::elementType() const
{
    return isArray() ? static_cast<const ArrRep*>(m_u.ptr)->elementType : std::uint16_t(varEmpty);
}

std::size_t Value::elementIndex(std::span<const int> indexes) const
{
    if (!isArray())
        throw EVariantError(QStringLiteral("Array type required"));
    const auto* rep = static_cast<const ArrRep*>(m_u.ptr);
    // Exactly one index per dimension is required.
    if (indexes.size() != rep->bounds.size())
        throw ERangeError(rangeErrorText());
    std::size_t index = 0, stride = 1;
    for (std::size_t d = 0; d < indexes.size(); ++d) {
        const ArrayBounds& b = rep->bounds[d];
        if (indexes[d] < b.low || indexes[d] > b.high)
            throw ERangeError(rangeErrorText());
        // The first dimension runs fastest. With bounds 1..3 and 0..1, indexes (2, 1) give (2-1)*1
        // + (1-0)*3 = 4.
        index += std::size_t(indexes[d] - b.low) * stride;
        stride *= std::size_t(b.high - b.low + 1);
    }
    return index;
}

const Value& Value::element(std::span<const int> indexes) const
{
    const std::size_t index = elementIndex(indexes);
    // Read-only access, so the record is not detached.
    return static_cast<const ArrRep*>(m_u.ptr)->items[index];
}

Value::ArrRep* Value::unsharedArray(std::size_t kept)
{
    auto* rep = static_cast<ArrRep*>(m_u.ptr);
    // Only a record held elsewhere is copied; a sole holder gets its own record back unchanged.
    if (rep->refs > 1) {
        auto* lent = rep;
        --rep->refs;
        // At most the first kept elements are copied, so a shrinking caller never copies the
        // elements it is about to drop.
        const auto end = rep->items.begin() + std::ptrdiff_t(std::min(kept, rep->items.size()));
        rep = new ArrRep{1, rep->elementType, rep->bounds, ValueBlock(rep->items.begin(), end)};
        // The copied elements are counted in made.
        made += std::int64_t(rep->items.size());
        m_u.ptr = rep;
        // The value a lender lent it to takes a copy: the lender, alone with it now, has
        // the elements it lent back.
        if (lent->lenders > 0 && lent->refs == lent->lenders) {
            lent->items.resize(lent->lentItems);
            lent->bounds[0].high = lent->bounds[0].low + int(lent->lentItems) - 1;
        }
    }
    return rep;
}

void Value::resizeLast(std::int64_t high)
{
    if (!isArray())
        throw EVariantError(QStringLiteral("Array type required"));
    // The first index runs fastest: the last dimension's elements are whole blocks at
    // the end, so changing its length adds or drops elements at the end only.
    if (auto* rep = static_cast<ArrRep*>(m_u.ptr);
        rep->bounds.size() == 1
        && (rep->refs == 1 || changesLentInPlace(rep, std::size_t(std::max<std::int64_t>(0, high - rep->bounds[0].low + 1)))))
        [[likely]] {
        const std::int64_t length = high - rep->bounds[0].low + 1;
        // The lower check on high keeps the later conversion to int in range. With low 1, high 0
        // gives an empty array, while high -1 is an error.
        if (length < 0 || high < std::numeric_limits<int>::min())
            throw EVariantError(QStringLiteral("Error creating variant or safe array"));
        if (length > kMaxArrayElements)
            outOfMemory();
        // Elements are added or dropped at the end only.
        rep->items.resize(std::size_t(length));
        rep->bounds[0].high = int(high);
        return;
    }
    // Here the array has several dimensions, or its record is shared and cannot change in place.
    const auto* shared = static_cast<const ArrRep*>(m_u.ptr);
    std::size_t count = 1;
    for (std::size_t d = 0; d < shared->bounds.size(); ++d) {
        const ArrayBounds& b = shared->bounds[d];
        // Only the last dimension takes the new high bound; the others keep their lengths.
        const std::int64_t length = (d + 1 == shared->bounds.size() ? high : std::int64_t(b.high)) - b.low + 1;
        if (length < 0 || high < std::numeric_limits<int>::min())
            throw EVariantError(QStringLiteral("Error creating variant or safe array"));
        if (length > 0 && count > std::size_t(kMaxArrayElements) / std::size_t(length))
            outOfMemory();
        count *= std::size_t(length);
    }
    // A shorter array copies only the elements it keeps: those of the last dimension's
    // blocks at the end go.
    ArrRep* rep = unsharedArray(count);
    // Bounds 0..1 by 0..2 hold 6 elements. Setting the last high to 1 gives a count of 4: the
    // first two columns stay and the third goes.
    rep->items.resize(count);
    rep->bounds.back().high = int(high);
}

Value& Value::elementRef(std::span<const int> indexes)
{
    // The index is computed, and checked, before anything is copied.
    const std::size_t index = elementIndex(indexes);
    // A lent array changed in place keeps the element's storage shared with the lender.
    if (auto* rep = static_cast<ArrRep*>(m_u.ptr); changesLentInPlace(rep, index))
        return rep->items[index];
    return unsharedArray()->items[index];
}

std::span<Value> Value::mutableElements()
{
    // A value that is not an array gives an empty span and is never detached.
    if (!isArray())
        return {};
    // Detaches first, so writes through the span never reach other holders.
    auto& items = unsharedArray()->items;
    return {items.data(), items.size()};
}

std::span<const Value> Value::elements() const
{
    if (!isArray())
        return {};
    // Read-only access, with no detaching.
    const auto& items = static_cast<const ArrRep*>(m_u.ptr)->items;
    return {items.data(), items.size()};
}

// ---------------------------------------------------------------------------------------
// Operations

Value binaryOp(BinaryOp op, const Value& a, const Value& b)
{
    // Operands of the Error class, such as arrays, are rejected in resultClass before anything is
    // converted.
    switch (resultClass(classOf(a.type()), classOf(b.type()))) {
    case VClass::Null:
        return Value::null();
    // Reached only for Empty with Empty: the divisions raise their zero-division errors, and every
    // other operator gives Empty.
    case VClass::Empty:
        if (op == BinaryOp::Divide)
            floatDivisionByZero();
        if (op == BinaryOp::IntDivide || op == BinaryOp::Modulo)
            divisionByZero();
        return Value();
    case VClass::Int:
        return intOp(op, a.toInt(), b.toInt());
    case VClass::Float:
        return floatOp(op, a, b);
    // Two texts, or a text and Empty: Add concatenates, and the other operators run in floating,
    // so "6" * "2" gives the Double 12.
    case VClass::Text:
        if (op == BinaryOp::Add)
            return concatenate(a, b);
        return floatOp(op, a, b);
    case VClass::Bool:
        // And, Or and Xor are logical. Other operators run in floating on -1 and 0, so True + True
        // gives -2.0.
        switch (op) {
        case BinaryOp::And: return Value(a.toBool() && b.toBool());
        case BinaryOp::Or: return Value(a.toBool() || b.toBool());
        case BinaryOp::Xor: return Value(a.toBool() != b.toBool());
        default: return floatOp(op, a, b);
        }
    case VClass::Curr:
        return currencyOp(op, a, b);
    case VClass::Date:
        return dateOp(op, a, b);
    case VClass::I64:
        return int64Op(op, a.toInt64(), b.toInt64());
    case VClass::U64:
        // Both sides convert to unsigned; a negative operand raises the range error.
        return uint64Op(op, toUInt64(a), toUInt64(b));
    case VClass::Error:
        break;
    }
    throw EVariantError(invalidVariantOperationText());
}

void addInPlace(Value& target, const Value& b)
{
    // Text plus text or Empty stays a text operation; everything else goes through add.
    if (target.isText() && (b.isText() || b.isEmpty())) {
        // Texts of different codes are joined into a new value, which drops any lent sharing on
        // the target.
        if (b.isText() && b.type() != target.type()) {
            checkTextLength(target.text().size() + b.text().size());
            target = Value(target.text() + b.text());
            return;
        }
        // Empty adds nothing. A text of the same code is appended where it is, so the lent-text
        // shortcut can apply.
        if (!b.isEmpty())
            target.appendText(b.text());
        return;
    }
    target = add(target, b);
}

Value joinTexts(const Value& a, const Value& b, Value& scratch)
{
    Value r;
    // When a is the scratch value, its payload is moved rather than copied, so the result can be
    // its record's only holder and append in place.
    if (a.isText())
        r = &a == &scratch ? std::move(scratch) : a;
    else
        r = Value(a.isNull() ? QString() : a.toString());
    // Null on the right adds nothing; any other non-text value is appended in its string form.
    if (!b.isNull())
        r.appendText(b.isText() ? b.text() : b.toString());
    return r;
}

Value negate(const Value& v)
{
    switch (classOf(v.type())) {
    case VClass::Empty: return Value();
    case VClass::Null: return Value::null();
    case VClass::Int:
    case VClass::Bool: {
        const std::int32_t x = v.toInt();
        // Boolean true is -1, so its negation is Integer 1. The int32 minimum has no 32-bit
        // negation and becomes Int64.
        return x == std::numeric_limits<std::int32_t>::min() ? Value::fromInt64(-std::int64_t(x)) : Value(-x);
    }
    case VClass::Float: case VClass::Text: return Value(-v.toDouble());
    case VClass::Date: return Value::fromDate(-v.asDouble());
    case VClass::Curr:
        // The currency minimum has no negation and raises "Variant overflow".
        if (v.asInt64() == std::numeric_limits<std::int64_t>::min())
            throw EVariantError(variantOverflowText());
        return Value::fromCurrencyUnits(-v.asInt64());
    case VClass::I64: {
        const std::int64_t x = v.toInt64();
        // The int64 minimum widens to floating.
        return x == std::numeric_limits<std::int64_t>::min() ? floatResult(-(long double)x) : Value::fromInt64(-x);
    }
    case VClass::U64: {
        const std::uint64_t x = std::uint64_t(v.asInt64());
        // Values up to the int64 maximum become negative Int64. Larger ones widen: 2^63 gives
        // about -9.22e18 as a Double.
        return x <= std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? Value::fromInt64(-std::int64_t(x))
                                                                             : floatResult(-(long double)x);
    }
    case VClass::Error: break;
    }
    throw EVariantError(invalidVariantOperationText());
}

Value logicalNot(const Value& v)
{
    switch (classOf(v.type())) {
    case VClass::Null: return Value::null();
    // Boolean is negated logically, while the integer classes are complemented bitwise.
    case VClass::Bool: return Value(!v.asBool());
    case VClass::I64: return Value::fromInt64(~v.toInt64());
    case VClass::U64: return Value::fromUInt64(~std::uint64_t(v.asInt64()));
    case VClass::Error: throw EVariantError(invalidVariantOperationText());
    // Everything else is complemented as a 32-bit integer after conversion: Empty gives -1, and
    // Double 2.5 rounds to 2 and gives -3.
    default: return Value(~v.toInt());
    }
}

namespace {

bool relationHolds(CompareOp op, int rel)
{
    // Maps the -1, 0 or 1 from the comparisons below onto the operator asked for.
    switch (op) {
    case CompareOp::Equal: return rel == 0;
    case CompareOp::NotEqual: return rel != 0;
    case CompareOp::Less: return rel < 0;
    case CompareOp::LessOrEqual: return rel <= 0;
    case CompareOp::Greater: return rel > 0;
    case CompareOp::GreaterOrEqual: return rel >= 0;
    }
    return false;
}

} // namespace

bool compare(CompareOp op, const Value& a, const Value& b)
{
    int rel = 0;
    // Two texts, the usual case of a text compared: by their code units where they are.
    if (a.isText() && b.isText()) [[likely]] {
        // Equality compares code units exactly and case-sensitively, with no locale rules.
        if (op == CompareOp::Equal || op == CompareOp::NotEqual)
            return (a.text() == b.text()) == (op == CompareOp::Equal);
        const int c = QStringView(a.text()).compare(QStringView(b.text()));
        rel = c < 0 ? -1 : (c > 0 ? 1 : 0);
        return relationHolds(op, rel);
    }
    const VClass ca = classOf(a.type()), cb = classOf(b.type());
    if (ca == VClass::Null || cb == VClass::Null) {
        // Null equals Null and orders before every other value.
        rel = ca == cb ? 0 : (ca == VClass::Null ? -1 : 1);
    } else {
        // resultClass raises for arrays and other Error-class operands. A text against an Integer
        // lands in Float, so "10" > 9 compares numerically.
        switch (resultClass(ca, cb)) {
        case VClass::Int: rel = order(a.toInt(), b.toInt()); break;
        case VClass::Float: {
            const double x = a.toDouble(), y = b.toDouble();
            // A NaN on either side makes every relation false except NotEqual.
            if (std::isnan(x) || std::isnan(y))
                return op == CompareOp::NotEqual;
            rel = order(x, y);
            break;
        }
        case VClass::Curr: rel = order(a.toCurrencyUnits(), b.toCurrencyUnits()); break;
        // Reached only for a text against Empty, since two texts returned above; Empty is the
        // empty text here.
        case VClass::Text: {
            const int c = QStringView(a.toString()).compare(QStringView(b.toString()));
            rel = c < 0 ? -1 : (c > 0 ? 1 : 0);
            break;
        }
        case VClass::Bool: rel = order(int(a.toBool()), int(b.toBool())); break;
        case VClass::Date: rel = order(a.toDate(), b.toDate()); break;
        case VClass::I64: rel = order(a.toInt64(), b.toInt64()); break;
        case VClass::U64: rel = order(toUInt64(a), toUInt64(b)); break;
        // Only Empty against Empty gets here, and the two are equal.
        default: rel = 0; // both Empty
        }
    }
    return relationHolds(op, rel);
}

} // namespace orv::script
