#pragma once
// Script values: a 16-byte tagged value. Numbers, dates and Booleans live in the value
// itself; texts and arrays are shared, reference-counted and copied on write, so copying
// a value never copies characters or elements. Reference counts are not atomic: a value
// and its copies belong to one thread, like the script that holds them.
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <span>
#include <utility>

namespace orv::script {

// Type codes, as scripts see them through VarType.
enum VarTypeCode : std::uint16_t {
    varEmpty = 0,
    varNull = 1,
    varSmallint = 2,
    varInteger = 3,
    varSingle = 4,
    varDouble = 5,
    varCurrency = 6,
    varDate = 7,
    varOleStr = 8,
    varDispatch = 9,
    varError = 10,
    varBoolean = 11,
    varVariant = 12,
    varUnknown = 13,
    varShortInt = 16,
    varByte = 17,
    varWord = 18,
    varLongWord = 19,
    varInt64 = 20,
    varUInt64 = 21,
    varStrArg = 72,
    varString = 256,   // 8-bit text
    varAny = 257,
    varUString = 258,  // the engine's own text
    varTypeMask = 0x0FFF,
    varArray = 0x2000,
    varByRef = 0x4000,
};

// Name of a type code in conversion messages ("Integer", "UnicodeString", "Array Variant").
QString varTypeName(std::uint16_t type);

struct ArrayBounds {
    int low;
    int high;
};

class Value {
public:
    Value() noexcept : m_type(varEmpty), m_heap(false) { m_u.i64 = 0; }
    Value(int v) noexcept : m_type(varInteger), m_heap(false) { m_u.u64 = low32(v); }
    Value(double v) noexcept : m_type(varDouble), m_heap(false) { m_u.f64 = v; }
    Value(bool v) noexcept : m_type(varBoolean), m_heap(false) { m_u.u64 = v ? 0xFFFFFFFFu : 0u; }
    Value(const QString& text) : Value(text, varUString) {}
    Value(QString&& text) : Value(std::move(text), varUString) {}
    Value(const char*) = delete; // say which text is meant: a QString

    Value(const Value& o) noexcept : m_type(o.m_type), m_heap(o.m_heap), m_u(o.m_u)
    {
        if (m_heap)
            ++*refCount();
    }
    Value(Value&& o) noexcept : m_type(o.m_type), m_heap(o.m_heap), m_u(o.m_u)
    {
        o.m_type = varEmpty;
        o.m_heap = false;
    }
    Value& operator=(const Value& o) noexcept
    {
        if (o.m_heap)
            ++*o.refCount();
        release();
        m_type = o.m_type;
        m_heap = o.m_heap;
        m_u = o.m_u;
        return *this;
    }
    Value& operator=(Value&& o) noexcept
    {
        if (this != &o) {
            release();
            m_type = o.m_type;
            m_heap = o.m_heap;
            m_u = o.m_u;
            o.m_type = varEmpty;
            o.m_heap = false;
        }
        return *this;
    }
    ~Value() { release(); }

    // Whether the value holds a shared text or array; clear() makes it empty.
    bool shared() const { return m_heap; }
    void clear() noexcept
    {
        release();
        m_type = varEmpty;
        m_heap = false;
    }
    // Exchanges two values as they are, without touching what they share.
    void swap(Value& o) noexcept
    {
        // As whole blocks: two loads and two stores each way.
        alignas(Value) unsigned char t[sizeof(Value)];
        std::memcpy(t, static_cast<void*>(this), sizeof(Value));
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&o), sizeof(Value));
        std::memcpy(static_cast<void*>(&o), t, sizeof(Value));
    }
    // Empties the values of a block that hold shared texts or arrays; the others keep
    // their bits. Every call into a frame scans its registers so, two values a turn;
    // the emptying itself stays out of line.
    static void clearShared(Value* values, std::size_t n) noexcept
    {
        bool any = false;
        std::size_t i = 0;
        for (; i + 2 <= n; i += 2)
            any |= values[i].m_heap | values[i + 1].m_heap;
        if (i < n)
            any |= values[i].m_heap;
        if (any) [[unlikely]]
            clearSharedOf(values, n);
    }

    // Characters and elements put into new texts and arrays on this thread so far: the
    // work of copying, which building a text or an array piece by piece keeps in
    // proportion to its length.
    static std::int64_t madeCount() { return made; }

    static Value null() { Value v; v.m_type = varNull; return v; }
    static Value fromInt64(std::int64_t v) { Value r; r.m_type = varInt64; r.m_u.i64 = v; return r; }
    static Value fromUInt64(std::uint64_t v) { Value r; r.m_type = varUInt64; r.m_u.u64 = v; return r; }
    static Value fromSmallint(std::int16_t v) { return small(varSmallint, v); }
    static Value fromShortInt(std::int8_t v) { return small(varShortInt, v); }
    static Value fromByte(std::uint8_t v) { return small(varByte, v); }
    static Value fromWord(std::uint16_t v) { return small(varWord, v); }
    static Value fromLongWord(std::uint32_t v) { Value r; r.m_type = varLongWord; r.m_u.u64 = v; return r; }
    static Value fromSingle(float v) { Value r; r.m_type = varSingle; r.m_u.f32 = v; return r; }
    static Value fromDate(double v) { Value r(v); r.m_type = varDate; return r; }
    // Currency in ten-thousandths.
    static Value fromCurrencyUnits(std::int64_t units) { Value r; r.m_type = varCurrency; r.m_u.i64 = units; return r; }
    static Value fromError(std::int32_t code) { Value r = Value(int(code)); r.m_type = varError; return r; }
    // Text with an explicit text code (varOleStr, varString or varUString).
    static Value fromText(const QString& text, std::uint16_t type) { return Value(text, type); }
    // An array of varVariant elements with one pair of bounds per dimension.
    static Value createArray(std::span<const ArrayBounds> bounds, std::uint16_t elementType = varVariant);
    static Value createArray(std::initializer_list<ArrayBounds> bounds, std::uint16_t elementType = varVariant)
    {
        return createArray(std::span<const ArrayBounds>(bounds.begin(), bounds.size()), elementType);
    }

    // The same number, or the same shared text or array (not merely an equal one).
    bool identical(const Value& o) const { return m_type == o.m_type && m_heap == o.m_heap && m_u.u64 == o.m_u.u64; }

    std::uint16_t type() const { return m_type; }
    bool isEmpty() const { return m_type == varEmpty; }
    bool isNull() const { return m_type == varNull; }
    bool isText() const { return m_type == varUString || m_type == varString || m_type == varOleStr; }
    bool isArray() const { return (m_type & varArray) != 0; }

    // Replaces the value by a number without making a temporary value.
    void setInteger(std::int32_t v) noexcept
    {
        release();
        m_type = varInteger;
        m_heap = false;
        m_u.u64 = low32(v);
    }
    void setInt64(std::int64_t v) noexcept
    {
        release();
        m_type = varInt64;
        m_heap = false;
        m_u.i64 = v;
    }
    void setDouble(double v) noexcept
    {
        release();
        m_type = varDouble;
        m_heap = false;
        m_u.f64 = v;
    }
    void setBoolean(bool v) noexcept
    {
        release();
        m_type = varBoolean;
        m_heap = false;
        m_u.u64 = v ? 0xFFFFFFFFu : 0u;
    }

    // Payloads read without conversion; only valid for the matching type.
    std::int32_t asInt() const { return m_u.i32; }
    std::int64_t asInt64() const { return m_u.i64; }
    double asDouble() const { return m_u.f64; }
    bool asBool() const { return m_u.i32 != 0; }
    inline const QString& text() const;

    // Conversions by the value rules; failures raise the platform's errors.
    std::int32_t toInt() const;
    std::int64_t toInt64() const;
    double toDouble() const;
    bool toBool() const;
    QString toString() const;
    std::int64_t toCurrencyUnits() const;
    double toDate() const;

    // Texts: the text to change in place (unshared first).
    QString& mutableText();
    // Appends to a text value in place when no other value shares it, or when the texts
    // sharing its characters end where it ends or before (a lender's).
    void appendText(const QString& tail);
    // Insert's rule on a text: the piece goes before the character at `position`, counted
    // from 1; any position before the first puts it at the start, any past the last at
    // the end, where the text grows as appendText grows it. The length is checked first.
    void insertText(const QString& piece, std::int64_t position);
    // Delete's rule on a text: `count` characters from `from`, counted from 1; nothing when
    // `from` is outside the text or `count` is not positive.
    void deleteText(std::int64_t from, std::int64_t count);
    // For a call given this value by reference, held by this value and the parameter
    // only. A text: this value takes a text of its own over the same characters, which
    // it reads and writes as any other during the call (a copy made without copying);
    // the parameter, alone with the one it shared, appends after them where they are. A
    // one-dimensional array, during a call in which nothing reads or writes this value:
    // the parameter may grow it and write the elements past those it had where they
    // are; changing one of those copies it, and this value keeps its elements. False
    // when the value is shared further, or neither. Lendings keeps the account.
    inline bool lendForAppending();
    // After such a call the array is shared as any other; after a failed one this value
    // gets back the `kept` elements it had. A text lender has kept its own all along.
    inline void endLending(qsizetype kept, bool failed);

    // Arrays.
    int dimCount() const;
    int lowBound(int dim) const;   // dim counted from 1
    int highBound(int dim) const;
    std::uint16_t elementType() const;
    // Reads an element; an index outside the bounds raises the range error.
    const Value& element(std::span<const int> indexes) const;
    const Value& element(std::initializer_list<int> indexes) const
    {
        return element(std::span<const int>(indexes.begin(), indexes.size()));
    }
    // The element to change in place (the array is unshared first).
    Value& elementRef(std::span<const int> indexes);
    Value& elementRef(std::initializer_list<int> indexes)
    {
        return elementRef(std::span<const int>(indexes.begin(), indexes.size()));
    }
    // Moves the high bound of the last dimension, keeping the elements that fit; new
    // elements are empty. The array is unshared first; growing it one element at a
    // time takes room ahead, as a text does. A bound below the low one less one (any
    // length taken from an Integer less one) raises the error of a negative length.
    inline void setLastHighBound(std::int64_t high);
    // Every element in storage order (first index fastest).
    std::span<const Value> elements() const;
    // The same, to change in place (the array is unshared first).
    std::span<Value> mutableElements();
    // The element of a one-dimensional array at an index, nullptr when the value is no
    // such array or the index lies outside it (the general readers raise the error).
    inline const Value* at1(int index) const;
    // The same for a two-dimensional array.
    inline const Value* at2(int first, int second) const;
    // The length of an array's first dimension as Length gives it (high bound less low
    // bound plus one); false for a value that is no array with a dimension.
    inline bool firstLength(int& length) const;
    // The same, to change in place: nullptr too when the array is shared, except with the
    // parameter it is lent to, for the elements past those its lender keeps.
    inline Value* mutableAt1(int index);
    inline Value* mutableAt2(int first, int second);

private:
    [[gnu::noinline]] static void clearSharedOf(Value* values, std::size_t n) noexcept;
    static thread_local std::int64_t made;
    struct StrRep;
    struct ArrRep;
    static const QString& emptyText();

    Value(const QString& text, std::uint16_t type);
    Value(QString&& text, std::uint16_t type);
    // A 32-bit payload in the low half, the high half clear, written as one 64-bit store:
    // a reader of the whole payload right after then gets it forwarded from that store.
    static constexpr std::uint64_t low32(std::int32_t v) { return std::uint64_t(std::uint32_t(v)); }
    static Value small(std::uint16_t type, int v) { Value r(v); r.m_type = type; return r; }
    int* refCount() const { return reinterpret_cast<int*>(m_u.ptr); }
    void release() noexcept
    {
        if (m_heap && --*refCount() == 0)
            destroy();
    }
    void destroy() noexcept;
    std::size_t elementIndex(std::span<const int> indexes) const;
    // Unshared first, copying at most the first `kept` elements of a shared array.
    struct ArrRep* unsharedArray(std::size_t kept = SIZE_MAX);
    static bool changesLentInPlace(const ArrRep* rep, std::size_t offset);
    void resizeLast(std::int64_t high);
    static void appendAfterShared(StrRep* rep, const QString& tail);
    static void adviseGrownText(QString& text);
    bool lendTextForAppending();
    void endFailedLending(qsizetype kept);

    friend class Lendings;

    std::uint16_t m_type;
    bool m_heap; // payload is a shared text or array
    union {
        std::int32_t i32;
        std::int64_t i64;
        std::uint64_t u64;
        float f32;
        double f64;
        void* ptr;
    } m_u;
};

static_assert(sizeof(Value) == 16);
static_assert(varEmpty == 0, "a value whose bits are all clear is empty");

struct Value::StrRep {
    int refs;
    QString text;
    // Other texts may share these characters (one a lender keeps, copies of it), but
    // none reaches past their end: appending may write after them where they are.
    bool endFree = false;
};

inline const QString& Value::text() const
{
    return isText() ? static_cast<const StrRep*>(m_u.ptr)->text : emptyText();
}

// The elements of an array, in one block of the C library's grown by realloc: a large
// block is extended where it lies or has its pages moved, where a vector would copy every
// element into a new block and touch twice the pages. A value's bits may move as they are
// (it points at nothing inside itself), and all-clear bits are an empty value, so new
// elements are zeroed, not constructed one by one.
class ValueBlock {
public:
    explicit ValueBlock(std::size_t n);
    // Copies of the values of [first, last).
    ValueBlock(const Value* first, const Value* last);
    ValueBlock(const ValueBlock&) = delete;
    ValueBlock& operator=(const ValueBlock&) = delete;
    ~ValueBlock()
    {
        Value::clearShared(m_data, m_size);
        std::free(m_data);
    }

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    Value* data() { return m_data; }
    const Value* data() const { return m_data; }
    Value* begin() { return m_data; }
    Value* end() { return m_data + m_size; }
    const Value* begin() const { return m_data; }
    const Value* end() const { return m_data + m_size; }
    Value& operator[](std::size_t i) { return m_data[i]; }
    const Value& operator[](std::size_t i) const { return m_data[i]; }

    // Elements past the new size are emptied; new ones are empty. Growing takes at least
    // twice the room there was, so that growing one element at a time stays linear.
    void resize(std::size_t n)
    {
        if (n <= m_size) {
            Value::clearShared(m_data + n, m_size - n);
            m_size = n;
            return;
        }
        if (n > m_capacity)
            grow(n);
        std::memset(static_cast<void*>(m_data + m_size), 0, (n - m_size) * sizeof(Value));
        m_size = n;
    }
    void emplace_back()
    {
        if (m_size == m_capacity) [[unlikely]]
            grow(m_size + 1);
        new (m_data + m_size++) Value();
    }

private:
    void grow(std::size_t least);

    Value* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// The bounds of an array's dimensions, the first two kept in the array's own block: an
// element's place is found without a further block to read.
class BoundsList {
public:
    BoundsList(const ArrayBounds* first, const ArrayBounds* last)
        : m_size(std::uint32_t(last - first))
    {
        ArrayBounds* to = m_inline;
        if (m_size > kInline) {
            m_more = new ArrayBounds[m_size];
            to = m_more;
        }
        std::copy(first, last, to);
    }
    BoundsList(const BoundsList& o) : BoundsList(o.begin(), o.end()) {}
    BoundsList& operator=(const BoundsList&) = delete;
    ~BoundsList() { delete[] m_more; }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    ArrayBounds* begin() { return m_size > kInline ? m_more : m_inline; }
    const ArrayBounds* begin() const { return m_size > kInline ? m_more : m_inline; }
    ArrayBounds* end() { return begin() + m_size; }
    const ArrayBounds* end() const { return begin() + m_size; }
    ArrayBounds& operator[](std::size_t i) { return begin()[i]; }
    const ArrayBounds& operator[](std::size_t i) const { return begin()[i]; }
    ArrayBounds& back() { return begin()[m_size - 1]; }

private:
    static constexpr std::uint32_t kInline = 2;
    std::uint32_t m_size;
    ArrayBounds m_inline[kInline] = {};
    ArrayBounds* m_more = nullptr;
};

struct Value::ArrRep {
    int refs;
    std::uint16_t elementType;
    BoundsList bounds;
    ValueBlock items;
    // Lent by one of the values sharing it (lendForAppending), which keeps the first
    // lentItems elements: only those past them change where they are.
    int lenders = 0;
    std::size_t lentItems = 0;
};

inline const Value* Value::at1(int index) const
{
    if (!isArray())
        return nullptr;
    const auto* rep = static_cast<const ArrRep*>(m_u.ptr);
    if (rep->bounds.size() != 1)
        return nullptr;
    const std::size_t offset = std::size_t(unsigned(index - rep->bounds[0].low));
    return offset < rep->items.size() && index >= rep->bounds[0].low ? &rep->items[offset] : nullptr;
}

inline bool Value::firstLength(int& length) const
{
    if (!isArray())
        return false;
    const auto* rep = static_cast<const ArrRep*>(m_u.ptr);
    if (rep->bounds.empty())
        return false;
    length = int(unsigned(rep->bounds[0].high) - unsigned(rep->bounds[0].low) + 1u);
    return true;
}

inline const Value* Value::at2(int first, int second) const
{
    if (!isArray())
        return nullptr;
    const auto* rep = static_cast<const ArrRep*>(m_u.ptr);
    if (rep->bounds.size() != 2)
        return nullptr;
    const ArrayBounds& a = rep->bounds[0];
    const ArrayBounds& b = rep->bounds[1];
    if (first < a.low || first > a.high || second < b.low || second > b.high)
        return nullptr;
    const std::size_t offset = std::size_t(first - a.low)
                               + std::size_t(second - b.low) * std::size_t(std::int64_t(a.high) - a.low + 1);
    return offset < rep->items.size() ? &rep->items[offset] : nullptr;
}

// Whether the one value sharing a lent array besides its lender may change the element at
// that offset, or the length down to it, where it is.
inline bool Value::changesLentInPlace(const ArrRep* rep, std::size_t offset)
{
    return rep->lenders > 0 && rep->refs - rep->lenders == 1 && offset >= rep->lentItems;
}

inline Value* Value::mutableAt1(int index)
{
    auto* element = const_cast<Value*>(at1(index));
    if (!element)
        return nullptr;
    const auto* rep = static_cast<const ArrRep*>(m_u.ptr);
    if (rep->refs == 1) [[likely]]
        return element;
    return changesLentInPlace(rep, std::size_t(element - rep->items.data())) ? element : nullptr;
}

inline Value* Value::mutableAt2(int first, int second)
{
    if (!isArray() || static_cast<const ArrRep*>(m_u.ptr)->refs > 1)
        return nullptr;
    return const_cast<Value*>(at2(first, second));
}

// The texts and arrays lent for one call to the parameters they were passed to by
// reference: each lender of an array gets it back when the call ends, as it was when the
// call failed.
class Lendings {
public:
    Lendings() = default;
    Lendings(const Lendings&) = delete;
    Lendings& operator=(const Lendings&) = delete;
    ~Lendings() { finish(true); }
    // A few arrays a call: a routine rarely takes more by reference.
    bool full() const { return FCount == kMost; }
    // Lends the lender's value to the parameter of that number, when it can be lent.
    void lend(Value& lender, int param)
    {
        const bool array = lender.isArray();
        if (FCount < kMost && lender.lendForAppending()) {
            // A text lender keeps its own: only arrays are given back.
            if (array) {
                FKept[FCount] = qsizetype(static_cast<const Value::ArrRep*>(lender.m_u.ptr)->items.size());
                FLenders[FCount++] = &lender;
            }
            if (param < 64)
                FParams |= quint64(1) << param;
        }
    }
    // Whether the parameter of that number was lent a value: it goes back to the lender
    // when the call ends, and the parameter lets go of it (kept there, the lender's text
    // or array would be shared, and copied the next time it grows).
    bool lentTo(int param) const { return param < 64 && (FParams >> param) & 1; }
    quint64 lentParams() const { return FParams; }
    [[gnu::always_inline]] void finish(bool failed)
    {
        // Handed on from one routine to the next, the last lent is given back first.
        while (FCount > 0) {
            --FCount;
            FLenders[FCount]->endLending(FKept[FCount], failed);
        }
    }

private:
    static constexpr int kMost = 4;
    Value* FLenders[kMost];
    qsizetype FKept[kMost];
    int FCount = 0;
    quint64 FParams = 0;
};

// Binary operations with their value classes, overflow to floating values and errors.
enum class BinaryOp { Add, Subtract, Multiply, Divide, IntDivide, Modulo, Shl, Shr, And, Or, Xor };
enum class CompareOp { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

Value binaryOp(BinaryOp op, const Value& a, const Value& b);
Value negate(const Value& v);
Value logicalNot(const Value& v);
bool compare(CompareOp op, const Value& a, const Value& b);

// The usual cases on Integers without leaving the caller.
inline Value add(const Value& a, const Value& b)
{
    std::int32_t r;
    if (a.type() == varInteger && b.type() == varInteger && !__builtin_add_overflow(a.asInt(), b.asInt(), &r))
        return Value(r);
    return binaryOp(BinaryOp::Add, a, b);
}
inline Value subtract(const Value& a, const Value& b)
{
    std::int32_t r;
    if (a.type() == varInteger && b.type() == varInteger && !__builtin_sub_overflow(a.asInt(), b.asInt(), &r))
        return Value(r);
    return binaryOp(BinaryOp::Subtract, a, b);
}
inline Value multiply(const Value& a, const Value& b)
{
    std::int32_t r;
    if (a.type() == varInteger && b.type() == varInteger && !__builtin_mul_overflow(a.asInt(), b.asInt(), &r))
        return Value(r);
    return binaryOp(BinaryOp::Multiply, a, b);
}
inline Value intDivide(const Value& a, const Value& b)
{
    if (a.type() == varInteger && b.type() == varInteger && b.asInt() > 0)
        return Value(a.asInt() / b.asInt());
    return binaryOp(BinaryOp::IntDivide, a, b);
}
inline Value modulo(const Value& a, const Value& b)
{
    if (a.type() == varInteger && b.type() == varInteger && b.asInt() > 0)
        return Value(a.asInt() % b.asInt());
    return binaryOp(BinaryOp::Modulo, a, b);
}
inline bool lessThan(const Value& a, const Value& b)
{
    if (a.type() == varInteger && b.type() == varInteger)
        return a.asInt() < b.asInt();
    return compare(CompareOp::Less, a, b);
}
inline bool equals(const Value& a, const Value& b)
{
    if (a.type() == varInteger && b.type() == varInteger)
        return a.asInt() == b.asInt();
    return compare(CompareOp::Equal, a, b);
}

// Two numbers of which at least one is floating and the other an Integer or floating:
// the operation runs on doubles, as the general rules would run it.
inline bool floatPair(const Value& a, const Value& b, double& x, double& y)
{
    const std::uint16_t ta = a.type(), tb = b.type();
    if (ta == varDouble) {
        if (tb == varDouble)
            y = b.asDouble();
        else if (tb == varInteger)
            y = double(b.asInt());
        else
            return false;
        x = a.asDouble();
        return true;
    }
    if (ta == varInteger && tb == varDouble) {
        x = double(a.asInt());
        y = b.asDouble();
        return true;
    }
    return false;
}

// Adds `b` to `target` in place: a text target that no other value shares grows where
// it is, so building a text piece by piece does not copy it each time.
void addInPlace(Value& target, const Value& b);

// Joins two values as texts, each converted by the value rules and Null giving no text
// (the text operator of Basic). A text on the left held in `scratch` grows where it is.
Value joinTexts(const Value& a, const Value& b, Value& scratch);

// The platform's error texts for values.
QString invalidVariantOperationText();   // "Invalid variant operation"
QString variantOverflowText();           // "Variant overflow"
QString divisionByZeroText();            // "Division by zero"
QString floatDivisionByZeroText();       // "Floating point division by zero"
QString rangeErrorText();                // "Range check error"
// Texts and arrays scripts build stay within these sizes: asking for more gives the
// script EOutOfMemory "Out of memory", which it can catch, before any memory is taken.
constexpr qint64 kMaxTextLength = qint64(1) << 28;
constexpr qint64 kMaxArrayElements = qint64(1) << 27;
[[noreturn]] void outOfMemory();
inline void checkTextLength(qint64 length)
{
    if (length > kMaxTextLength) [[unlikely]]
        outOfMemory();
}
QString conversionErrorText(std::uint16_t from, const QString& toName);

inline bool Value::lendForAppending()
{
    if (!m_heap)
        return false;
    if (!isArray())
        return lendTextForAppending();
    auto* rep = static_cast<ArrRep*>(m_u.ptr);
    if (rep->refs != 2 || rep->lenders != 0 || rep->bounds.size() != 1)
        return false;
    rep->lenders = 1;
    rep->lentItems = rep->items.size();
    return true;
}

inline void Value::endLending(qsizetype kept, bool failed)
{
    // Nothing reads or writes a lender of an array during the call: it still holds it.
    Q_ASSERT(isArray() && m_heap && static_cast<ArrRep*>(m_u.ptr)->lenders == 1);
    if (!isArray() || !m_heap)
        return;
    auto* rep = static_cast<ArrRep*>(m_u.ptr);
    rep->lenders = 0;
    if (failed && rep->items.size() != std::size_t(kept)) [[unlikely]]
        endFailedLending(kept);
}

inline void Value::setLastHighBound(std::int64_t high)
{
    // One element more of a one-dimensional array that may change where it is and has room
    // for it: the step of an array grown one element at a time, taken here.
    if (isArray()) [[likely]] {
        auto* rep = static_cast<ArrRep*>(m_u.ptr);
        const std::size_t size = rep->items.size();
        if (rep->bounds.size() == 1 && high == std::int64_t(rep->bounds[0].high) + 1 && size < rep->items.capacity()
            && qint64(size) < kMaxArrayElements && (rep->refs == 1 || changesLentInPlace(rep, size + 1))) [[likely]] {
            rep->items.emplace_back();
            rep->bounds[0].high = int(high);
            return;
        }
    }
    resizeLast(high);
}

} // namespace orv::script
