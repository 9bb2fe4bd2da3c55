// Running compiled code: the dispatch loop, where each instruction jumps to the next
// one's handler, the slow paths its instructions leave it for, and errors taken to the
// handlers of try ... except regions without leaving as C++ exceptions. Calls of script
// routines go out to calls.cpp, which enters the loop again for the routine's body.
#include "script/core/vm/machine.h"

#include <iterator>
#include <utility>

#include "platform/core/exceptions.h"
#include "script/core/designators.h"
#include "script/core/scratch.h"
#include "script/core/script.h"
#include "script/core/statements.h"
#include "script/core/vm.h"

namespace orv::script::vm {

[[gnu::noinline]] const Value& provided(const Source& s, Value& scratch)
{
    scratch = s.item->GetValue();
    return scratch;
}

namespace {

Value divide(const Value& a, const Value& b)
{
    return binaryOp(BinaryOp::Divide, a, b);
}

Value bitsXor(const Value& a, const Value& b)
{
    return binaryOp(BinaryOp::Xor, a, b);
}

Value bitsAnd(const Value& a, const Value& b)
{
    return binaryOp(BinaryOp::And, a, b);
}

Value bitsOr(const Value& a, const Value& b)
{
    return binaryOp(BinaryOp::Or, a, b);
}

Value shiftLeft(const Value& a, const Value& b)
{
    return binaryOp(BinaryOp::Shl, a, b);
}

Value shiftRight(const Value& a, const Value& b)
{
    return binaryOp(BinaryOp::Shr, a, b);
}

// Whether a comparison holds for two Integers: bit 0, 1 or 2 of its mask says whether it
// holds with the first below, equal to or above the second.
inline bool holds(CompareOp kind, int x, int y)
{
    static constexpr unsigned char kOrders[16] = {0b010, 0b101, 0b001, 0b011, 0b100, 0b110};
    return (kOrders[unsigned(kind) & 15] >> unsigned((x > y) - (x < y) + 1)) & 1;
}

// The second and third indexes of an element an instruction does not reach by itself,
// read where they are (a value provider's answer into scratches of their own).
struct LaterIndexes {
    Value scratch2, scratch3;
    const Value* second = nullptr;
    const Value* third = nullptr;
    LaterIndexes(const Instr& in, const Code& code, int third3, Value* R)
    {
        if (in.sub & 1)
            second = &read(in.b, R, scratch2);
        if (in.sub & 2)
            third = &read(code.sources[size_t(third3)], R, scratch3);
    }
};

// An element the instruction does not read by itself: the path reads it by its own rules.
[[gnu::noinline]] void variantElementInto(Value& dst, const Instr& in, const Code& code, const Value& index, Value* R)
{
    const LaterIndexes later(in, code, in.target, R);
    dst = static_cast<TfsDesignator*>(in.item)->ElementOfVariantAt(index, later.second, later.third, nullptr);
}

// The same for the array a Variant parameter or local of a frame holds in its register.
[[gnu::noinline]] void heldElementInto(Value& dst, const Instr& in, const Code& code, const Value& index, Value* R)
{
    const LaterIndexes later(in, code, in.target, R);
    dst = static_cast<TfsDesignator*>(in.item)->ElementHeld(R[in.target2], index, later.second, later.third, nullptr);
}

[[gnu::noinline]] void storeHeldElementSlow(const Instr& in, const Code& code, const Value& index, const Value& v,
                                            Value* R)
{
    const LaterIndexes later(in, code, in.target2, R);
    static_cast<TfsDesignator*>(in.item)->ElementHeld(R[in.dst], index, later.second, later.third, &v);
}

// The same for the array a Variant variable holds where it keeps it.
[[gnu::noinline]] void storeVariantElementSlow(const Instr& in, const Code& code, const Value& index, const Value& v,
                                               Value* R)
{
    const LaterIndexes later(in, code, in.target2, R);
    static_cast<TfsDesignator*>(in.item)->ElementOfVariantAt(index, later.second, later.third, &v);
}

// The element of an array of one or two dimensions that a store writes where it is; nullptr
// when the path's rules write it: an index that is no Integer, no such element, an array
// shared with another value, or the array written into its own element.
[[gnu::always_inline]] inline Value* elementToWrite(Value& array, const Value& v, const Instr& in, const Value& x,
                                                    Value* R)
{
    if (x.type() != varInteger || &v == &array) [[unlikely]]
        return nullptr;
    Value* element = array.mutableAt1(x.asInt());
    if (!element && (in.sub & 1)) {
        Value scratch;
        const Value& y = read(in.b, R, scratch);
        if (y.type() == varInteger)
            element = array.mutableAt2(x.asInt(), y.asInt());
    }
    return element;
}

// A path resolved at its first use, read through a copy resolved for an array: until the
// path is found resolved that way, it is resolved here when its Variant holds an array,
// as its first use would; otherwise it gives the value by itself, or a store writes
// through it (true), the locals of a frame where their items keep them for the while, as
// the statements read them.
[[gnu::noinline]] bool lateDiffers(const Instr& in, const Code& code, Value* R)
{
    auto* d = static_cast<TfsDesignator*>(in.item);
    if (!TfsCustomVariable::AnyProvider()) {
        if (d->LateBindingXmlSource()) {
            Value& held = in.a.ptr ? *const_cast<Value*>(in.a.ptr) : R[in.a.reg];
            if (held.isArray())
                d->ResolveHolding(in.a.ptr ? nullptr : &held);
        }
        if (!d->LateBindingXmlSource() && d->IsElementOfVariant()) {
            code.lateAgrees[size_t(in.target)] = 1;
            return false;
        }
    }
    // A store, outside frames: the assignment writes through the path.
    if (in.sub) {
        Value scratch;
        static_cast<TfsAssignmentStmt*>(in.statement)->Write(read(in.b, R, scratch), scratch);
        return true;
    }
    struct Swapped {
        const Code& code;
        Value* R;
        explicit Swapped(const Code& c, Value* r) : code(c), R(r) { swap(); }
        ~Swapped() { swap(); }
        void swap()
        {
            for (int i = 0; i < code.locals; ++i)
                code.storages[size_t(i)]->swap(R[i]);
        }
        Swapped(const Swapped&) = delete;
        Swapped& operator=(const Swapped&) = delete;
    };
    Value v;
    {
        const Swapped swapped(code, R);
        v = d->GetValue();
    }
    R[in.dst] = std::move(v);
    return true;
}

// The values of a set constructor into a new array, as the constructor makes it.
[[gnu::noinline]] void arrayOf(Value& dst, const Instr& in, const Source* src, Value* R, Value& scratch)
{
    const int n = in.target2;
    Value array = Value::createArray({{0, n - 1}});
    for (int i = 0; i < n; ++i)
        array.elementRef({i}) = read(src[i], R, scratch);
    dst = std::move(array);
}

// An operation of a floating-store instruction whose operands are not both numbers of
// the usual kinds: computed by the general rules, then written by the assignment.
[[gnu::noinline]] void storeComputed(const Instr& in, const Value& a, const Value& b, Value& tmp)
{
    switch (in.op) {
    case Op::AddFloat: tmp = add(a, b); break;
    case Op::SubtractFloat: tmp = subtract(a, b); break;
    case Op::MultiplyFloat: tmp = multiply(a, b); break;
    default: tmp = divide(a, b); break;
    }
    static_cast<TfsAssignmentStmt*>(in.statement)->Write(tmp, tmp);
}

// Which operation may grow a text where it is. Told by specialisation: comparing the
// functions' addresses is no constant expression where they may be interposed.
template <Value (*F)(const Value&, const Value&)>
inline constexpr bool kGrowsText = false;
template <>
inline constexpr bool kGrowsText<orv::script::add> = true;

template <Value (*F)(const Value&, const Value&)>
[[gnu::noinline]] void computeInto(Value& dst, const Value& a, const Value& b)
{
    // A text added to the text it goes into grows where it is.
    if constexpr (kGrowsText<F>) {
        if (&dst == &a && a.isText() && b.isText() && a.type() == b.type()) {
            dst.appendText(b.text());
            return;
        }
    }
    dst = F(a, b);
}

template <Value (*F)(const Value&)>
[[gnu::noinline]] void computeInto(Value& dst, const Value& a)
{
    dst = F(a);
}

[[gnu::noinline]] void storeSlot(Value& target, const Value& v, Value& tmp, TfsAssignmentStmt* statement);

// A plus-assignment by its statement's rules: a text grows where it is.
[[gnu::noinline]] void addAssign(Value& target, const Value& value, TfsAssignmentStmt* statement, bool slot)
{
    Value copy;
    const Value* e = &value;
    if (&value == &target) {
        copy = value;
        e = &copy;
    }
    if (target.isText() && e->isText()) {
        addInPlace(target, *e);
        return;
    }
    Value r = add(target, *e);
    if (slot) {
        storeSlot(target, r, r, statement);
    } else {
        statement->Write(r, r);
    }
}

[[gnu::noinline]] void addPrepare(Value* k, const Value& target)
{
    k[1].setBoolean(target.isText());
    k[0] = target;
}

// The plus-assignment's statement after its expression ran: the value taken before is
// added to; a text still held by the target grows where it is.
[[gnu::noinline]] void addFinish(Value& target, Value* k, const Value& value, TfsAssignmentStmt* statement, bool slot)
{
    if (k[1].asBool() && target.identical(k[0])) {
        k[0].clear();
        if (value.isText()) {
            addInPlace(target, value);
            return;
        }
        Value r = add(target, value);
        if (slot)
            storeSlot(target, r, r, statement);
        else
            statement->Target()->SetValue(r);
        return;
    }
    Value r = add(k[0], value);
    k[0].clear();
    if (slot)
        storeSlot(target, r, r, statement);
    else
        statement->Write(r, r);
}

inline bool takesAsItIs(const TfsAssignmentStmt* statement, std::int32_t v)
{
    return statement->Direct(Value(v));
}

// Pieces added or joined onto a local in a register, as the statement's own append adds
// them onto its variable: all of them texts onto a text, it grows where it is, measured
// first so that a text too long leaves it as it was; otherwise the whole is computed by the
// operators' rules and stored by the local's.
[[gnu::noinline]] void appendToSlot(Value& target, const Instr& in, const Source* src, Value* R, Value& scratch)
{
    const size_t n = size_t(in.target2);
    ValueScratch<8> parts(n);
    bool texts = true;
    for (size_t i = 0; i < n; ++i) {
        Value v = read(src[i], R, scratch);
        // Joining takes the text of any value but Null.
        if ((in.sub >> i) & 1 && !v.isText())
            v = Value(v.isNull() ? QString() : v.toString());
        texts = texts && v.isText();
        parts[i] = std::move(v);
    }
    if (target.isText() && texts) {
        qint64 length = target.text().size();
        for (size_t i = 0; i < n; ++i)
            length += parts[i].text().size();
        checkTextLength(length);
        for (size_t i = 0; i < n; ++i)
            addInPlace(target, parts[i]);
        return;
    }
    Value whole = target;
    for (size_t i = 0; i < n; ++i) {
        if ((in.sub >> i) & 1) {
            Value joined = std::move(whole);
            whole = joinTexts(joined, parts[i], joined);
        } else if (whole.isText() && parts[i].isText()) {
            addInPlace(whole, parts[i]);
        } else {
            whole = add(whole, parts[i]);
        }
    }
    storeSlot(target, whole, whole, static_cast<TfsAssignmentStmt*>(in.statement));
}

// The text operator into a register: a text already there as the left side grows where it
// is.
[[gnu::noinline]] void join(Value& dst, const Value& a, const Value& b)
{
    if (&dst == &a && a.isText()) {
        if (!b.isNull())
            dst.appendText(b.isText() ? b.text() : b.toString());
        return;
    }
    Value unused;
    dst = joinTexts(a, b, unused);
}

[[gnu::noinline]] void stepVariable(Value& target, const Value& value, const Instr& in)
{
    const Value one(1);
    const Value v = (in.sub & 1) ? subtract(value, one) : add(value, one);
    if (in.dst < 0)
        in.item->SetValue(v);
    else if (in.item->IsVariable())
        target = static_cast<TfsVariable*>(in.item)->Converted(v);
    else
        target = v;
}

[[gnu::noinline]] void vbForInit(Value* R, const Value& from, const Value& to, bool hasStep)
{
    R[0] = from;
    R[1] = to;
    if (!hasStep)
        R[2] = Value::fromByte(1);
    R[3].setBoolean(compare(CompareOp::Less, R[2], Value(0)));
}

[[gnu::noinline]] bool vbForGoesOn(const Value* R)
{
    return R[3].asBool() ? compare(CompareOp::GreaterOrEqual, R[0], R[1]) : compare(CompareOp::LessOrEqual, R[0], R[1]);
}

// A store of a value its target takes as it is (kind from storeKind); false when the
// assignment's own rules must write it.
[[gnu::always_inline]] inline bool storedAsIs(Value& target, const Value& v, unsigned char kind)
{
    switch (kind) {
    case 1:
        if (v.type() != varInteger)
            return false;
        target.setInteger(v.asInt());
        return true;
    case 2:
        if (v.type() != varDouble)
            return false;
        target.setDouble(v.asDouble());
        return true;
    case 3:
        if (v.shared() || &target == &v)
            return false;
        target = v;
        return true;
    case 4:
        if (v.type() != varBoolean)
            return false;
        target.setBoolean(v.asBool());
        return true;
    default: return false;
    }
}

// An operation of an Integer-store instruction whose result is not an Integer computed
// in place: computed by the general rules, then written by the assignment.
template <Value (*F)(const Value&, const Value&)>
[[gnu::noinline]] void storeIntComputed(const Instr& in, const Value& a, const Value& b, Value& tmp)
{
    tmp = F(a, b);
    static_cast<TfsAssignmentStmt*>(in.statement)->Write(tmp, tmp);
}

// An element outside the bounds, of an array shared with another variable, or of a value
// that is no such array: the path's own rules.
[[gnu::noinline]] void storeElementSlow(Value& array, int dims, int first, int second, const Value& v)
{
    const int indexes[2] = {first, second};
    TfsArrayHelper::WriteElement(array, indexes, dims, v);
}

[[gnu::noinline]] int caseTextTarget(const CaseTable& t, const QString& text)
{
    for (size_t i = 0; i < t.keys.size(); ++i)
        if (t.keys[i] == text)
            return t.targets[i];
    return t.otherwise;
}

[[gnu::noinline]] void evaluateInto(Value& dst, TfsCustomVariable* item)
{
    dst = item->GetValue();
}

// The object first, then the arguments, each read where it is kept.
[[gnu::noinline]] void readMember(Value& dst, const Instr& in, const Source* src, Value* R, Value& scratch)
{
    const Value& object = read(in.a, R, scratch);
    const size_t n = size_t(in.target2);
    ValueScratch<4> args(n);
    for (size_t j = 0; j < n; ++j)
        args[j] = read(src[j], R, args[j]);
    dst = static_cast<TfsDesignator*>(in.item)->MemberWith(object, args.data(), int(n), nullptr);
}

[[gnu::noinline]] void callInto(Value& dst, TfsDesignatorItem* step)
{
    dst = TfsDesignator::CallProcedure(step);
}

[[gnu::noinline]] void elementInto(Value& dst, const Value& array, int index)
{
    dst = TfsArrayHelper::ReadElement(array, &index, 1);
}

[[gnu::noinline]] void element2Into(Value& dst, const Value& array, int first, int second)
{
    const int indexes[2] = {first, second};
    dst = TfsArrayHelper::ReadElement(array, indexes, 2);
}

[[gnu::noinline]] void notifyLine(TfsScript* p, const TfsStatement* s, const Activation* act)
{
    if (act && act->sync)
        spill(*act);
    p->NotifyRunLine(s->UnitName(), s->SourcePos());
    if (act && act->sync)
        reload(*act);
}

// An assignment to a local in a register, by the rules of its item.
[[gnu::noinline]] void storeSlot(Value& target, const Value& v, Value& tmp, TfsAssignmentStmt* statement)
{
    TfsCustomVariable* var = statement->Target();
    if (statement->Direct(v) || !var->IsVariable())
        target = &v == &tmp ? std::move(tmp) : v;
    else
        target = static_cast<TfsVariable*>(var)->Converted(v);
}

// The message of an error raised by compiled code on its way to a handler.
thread_local QString raisedMessage;

// A raising procedure of the host takes its arguments as when it is called; its message
// waits for the handler.
[[gnu::noinline]] void raiseMessage(const Instr& in, const Source* src, Value* R, Value& scratch)
{
    auto* method = static_cast<TfsMethodHelper*>(in.item);
    giveHostArguments(method, in, src, R, scratch);
    raisedMessage = method->RaiseText()(method);
}

// The variables the handler reads, as the try statement sets them.
[[gnu::noinline]] void setCaught(TfsScript* p, const QString& className, const QString& message)
{
    p->SetVariables(QStringLiteral("ExceptionClassName"), Value(className));
    p->SetVariables(QStringLiteral("ExceptionMessage"), Value(message));
}

[[gnu::noinline]] void setRaisedCaught(TfsScript* p)
{
    const QString message = std::exchange(raisedMessage, QString());
    setCaught(p, QStringLiteral("Exception"), message);
}

inline const Region* regionAt(const Code& code, std::ptrdiff_t index)
{
    for (const Region& r : code.regions)
        if (r.start <= index && index < r.end)
            return &r;
    return nullptr;
}

// An error caught by a handler of this code, described as the try statement describes it.
struct Caught {
    QString className;
    QString message;
};
thread_local Caught caughtError;

[[gnu::noinline, gnu::cold]] void describeCaught()
{
    try {
        orv::script::rethrowAsScriptError();
    } catch (const orv::platform::Exception& e) {
        caughtError.className = orv::script::exceptionClassName(e);
        caughtError.message = e.message();
    }
}

[[gnu::noinline]] void setDescribedCaught(TfsScript* p)
{
    Caught c = std::move(caughtError);
    caughtError = Caught();
    setCaught(p, c.className, c.message);
}

[[gnu::noinline, gnu::cold]] void noteErrorAt(const Code& code, std::ptrdiff_t index)
{
    if (size_t(index) < code.owners.size() && code.owners[size_t(index)])
        noteErrorPlace(code.owners[size_t(index)]);
}

// A floating expression in doubles; false when an operand is not of its declared kind or
// a divisor is zero, which the general rules decide.
[[gnu::noinline]] bool computeFloats(const FloatProgram& program, const Value* R, double& out)
{
    // Each step goes to the next by a jump of its own, which predicts far better than one
    // shared switch; the running value stays in a register.
    static void* const steps[] = {
        &&LoadFloating, &&LoadInteger, &&LoadConstant, &&AddFloating, &&AddInteger, &&AddConstant,
        &&SubtractFloating, &&SubtractInteger, &&SubtractConstant, &&MultiplyFloating, &&MultiplyInteger,
        &&MultiplyConstant, &&DivideFloating, &&DivideInteger, &&DivideConstant, &&SavedAdd, &&SavedSubtract,
        &&SavedMultiply, &&SavedDivide, &&Done,
    };
    static_assert(std::size(steps) == FloatStep::Done + 1);
    double saved[kFloatDepth + 1];
    double* top = saved;
    double x = 0;
    const FloatStep* step = program.steps.data();
#define ORV_STEP goto* steps[(++step)->kind]
#define ORV_FLOATING(y)                                                                    \
    const Value& v = step->source.ptr ? *step->source.ptr : R[step->source.reg];           \
    if (v.type() != varDouble)                                                             \
        return false;                                                                      \
    const double y = v.asDouble()
#define ORV_INTEGER(y)                                                                     \
    const Value& v = step->source.ptr ? *step->source.ptr : R[step->source.reg];           \
    if (v.type() != varInteger)                                                            \
        return false;                                                                      \
    const double y = double(v.asInt())
#define ORV_CONSTANT(y) const double y = step->constant
#define ORV_WITH(Label, Read, Compute)                                                     \
    Label : {                                                                              \
        Read(y);                                                                           \
        Compute;                                                                           \
        ORV_STEP;                                                                          \
    }
    goto* steps[step->kind];
    ORV_WITH(LoadFloating, ORV_FLOATING, (*top++ = x, x = y))
    ORV_WITH(LoadInteger, ORV_INTEGER, (*top++ = x, x = y))
    ORV_WITH(LoadConstant, ORV_CONSTANT, (*top++ = x, x = y))
    ORV_WITH(AddFloating, ORV_FLOATING, x += y)
    ORV_WITH(AddInteger, ORV_INTEGER, x += y)
    ORV_WITH(AddConstant, ORV_CONSTANT, x += y)
    ORV_WITH(SubtractFloating, ORV_FLOATING, x -= y)
    ORV_WITH(SubtractInteger, ORV_INTEGER, x -= y)
    ORV_WITH(SubtractConstant, ORV_CONSTANT, x -= y)
    ORV_WITH(MultiplyFloating, ORV_FLOATING, x *= y)
    ORV_WITH(MultiplyInteger, ORV_INTEGER, x *= y)
    ORV_WITH(MultiplyConstant, ORV_CONSTANT, x *= y)
    ORV_WITH(DivideFloating, ORV_FLOATING, if (y == 0) return false; x /= y)
    ORV_WITH(DivideInteger, ORV_INTEGER, if (y == 0) return false; x /= y)
    ORV_WITH(DivideConstant, ORV_CONSTANT, if (y == 0) return false; x /= y)
SavedAdd:
    x = *--top + x;
    ORV_STEP;
SavedSubtract:
    x = *--top - x;
    ORV_STEP;
SavedMultiply:
    x = *--top * x;
    ORV_STEP;
SavedDivide:
    if (x == 0)
        return false;
    x = *--top / x;
    ORV_STEP;
Done:
#undef ORV_STEP
#undef ORV_FLOATING
#undef ORV_INTEGER
#undef ORV_CONSTANT
#undef ORV_WITH
    out = x;
    return true;
}

} // namespace

bool execute(const Code& code, TfsScript* p, Value* R, const Activation* act, bool catchAbove, int first)
{
    // Threaded dispatch: each instruction jumps to the next one's handler by itself.
    static void* const handlers[] = {
        &&Move, &&Add, &&Subtract, &&Multiply, &&IntDivide, &&Modulo, &&Divide, &&Equal, &&NotEqual, &&Less,
        &&LessOrEqual, &&Greater, &&GreaterOrEqual, &&Not, &&Negate, &&Eval, &&Call, &&CallArgs, &&Element, &&Jump, &&JumpIfNot,
        &&JumpIf, &&Terminated, &&Enter, &&JumpCompare, &&Line, &&Store, &&Exec, &&LoopEnd, &&ClearBreak, &&SetBreak,
        &&SetContinue, &&Exit, &&ForInit, &&ForCheck, &&ForSet, &&ForNext, &&CallScript, &&StoreSlot, &&ForSetSlot,
        &&AddAssign, &&StepVariable, &&IfTerminated, &&VbForInit, &&VbForCheck, &&VbForSet, &&VbForNext,
        &&AddInto, &&SubtractInto, &&MultiplyInto, &&IntDivideInto, &&ModuloInto, &&DivideInto,
        &&AddFloat, &&SubtractFloat, &&MultiplyFloat, &&DivideFloat, &&ForLoop, &&LoopJump, &&Element2, &&HostCall,
        &&CaseJump, &&AddInt, &&SubtractInt, &&MultiplyInt, &&IntDivideInt, &&ModuloInt, &&StoreElement, &&ForStep,
        &&Raise, &&AddPrepare, &&AddFinish, &&DirectCall, &&TerminatedFirst, &&EnterFirst,
        &&FloatAdd, &&FloatSubtract, &&FloatMultiply, &&FloatDivide, &&FloatExpression, &&JumpCompare,
        &&VariantElement, &&Xor, &&BitAnd, &&BitOr, &&ShiftLeft, &&ShiftRight, &&HostCallByRef, &&AppendSlot,
        &&Join, &&HeldElement, &&StoreHeldElement, &&ArrayOf, &&SetLengthHeld, &&InsertHeld, &&LateCheck, &&SetLengthAt,
        &&StoreVariantElement, &&XorInto, &&BitAndInto, &&BitOrInto, &&XorInt, &&BitAndInt, &&BitOrInt,
        &&MemberRead, &&SetItem, &&End,
    };
    static_assert(std::size(handlers) == size_t(Op::End) + 1);

    Value& sa = R[code.registers - 2];
    Value& sb = R[code.registers - 1];
    const Instr* const base = code.instrs.data();
    const Instr* in = base + first;
    // An error a handler of this code caught as a C++ exception: its variables are set
    // once the exception is gone.
    std::ptrdiff_t resume = -1;
    for (;;) {
    try {
    if (resume >= 0) [[unlikely]] {
        in = base + resume;
        resume = -1;
        setDescribedCaught(p);
    }

#define ORV_NEXT goto* handlers[size_t((++in)->op)]
#define ORV_JUMP(to)                                                                       \
    do {                                                                                   \
        in = base + (to);                                                                  \
        goto* handlers[size_t(in->op)];                                                    \
    } while (false)
// Into a loop's body for its next turn: the test before its first statement does nothing
// when the script is not terminated and no line handler is there, and is passed over.
#define ORV_TURN(to)                                                                       \
    do {                                                                                   \
        in = base + (to);                                                                  \
        if ((in->op == Op::EnterFirst || in->op == Op::TerminatedFirst) && !p->Terminated() \
            && !TfsScript::AnyRunLineHandler())                                            \
            ++in;                                                                          \
        goto* handlers[size_t(in->op)];                                                    \
    } while (false)
// Two operands; Integers computed in place while the result stays an Integer.
#define ORV_ARITHMETIC(Label, Test, Fallback, ORV_OUT)                                            \
    Label : {                                                                              \
        const Value& a = read(in->a, R, sa);                                               \
        const Value& b = read(in->b, R, sb);                                               \
        int r;                                                                             \
        if (a.type() == varInteger && b.type() == varInteger) {                            \
            const int x = a.asInt(), y = b.asInt();                                        \
            if (Test) {                                                                    \
                ORV_OUT.setInteger(r);                                                    \
                ORV_NEXT;                                                                  \
            }                                                                              \
        }                                                                                  \
        computeInto<Fallback>(ORV_OUT, a, b);                                             \
        ORV_NEXT;                                                                          \
    }
// The same where floating operands compute in place too.
#define ORV_FLOAT_ARITHMETIC(Label, Test, Operator, Fallback, ORV_OUT)                            \
    Label : {                                                                              \
        const Value& a = read(in->a, R, sa);                                               \
        const Value& b = read(in->b, R, sb);                                               \
        int r;                                                                             \
        double fx, fy;                                                                     \
        if (a.type() == varInteger && b.type() == varInteger) {                            \
            const int x = a.asInt(), y = b.asInt();                                        \
            if (Test) {                                                                    \
                ORV_OUT.setInteger(r);                                                    \
                ORV_NEXT;                                                                  \
            }                                                                              \
        } else if (floatPair(a, b, fx, fy)) {                                              \
            ORV_OUT.setDouble(fx Operator fy);                                            \
            ORV_NEXT;                                                                      \
        }                                                                                  \
        computeInto<Fallback>(ORV_OUT, a, b);                                             \
        ORV_NEXT;                                                                          \
    }
// The same with floating operands tried first.
#define ORV_FLOAT_FIRST(Label, Test, Operator, Fallback)                                   \
    Label : {                                                                              \
        const Value& a = read(in->a, R, sa);                                               \
        const Value& b = read(in->b, R, sb);                                               \
        int r;                                                                             \
        double fx, fy;                                                                     \
        if (floatPair(a, b, fx, fy)) {                                                     \
            R[in->dst].setDouble(fx Operator fy);                                          \
            ORV_NEXT;                                                                      \
        }                                                                                  \
        if (a.type() == varInteger && b.type() == varInteger) {                            \
            const int x = a.asInt(), y = b.asInt();                                        \
            if (Test) {                                                                    \
                R[in->dst].setInteger(r);                                                  \
                ORV_NEXT;                                                                  \
            }                                                                              \
        }                                                                                  \
        computeInto<Fallback>(R[in->dst], a, b);                                           \
        ORV_NEXT;                                                                          \
    }
#define ORV_DIVIDE(Label, ORV_OUT)                                                         \
    Label : {                                                                              \
        const Value& a = read(in->a, R, sa);                                               \
        const Value& b = read(in->b, R, sb);                                               \
        double fx, fy;                                                                     \
        if (a.type() == varInteger && b.type() == varInteger && b.asInt() != 0) {          \
            ORV_OUT.setDouble(double(a.asInt()) / double(b.asInt()));                      \
            ORV_NEXT;                                                                      \
        }                                                                                  \
        if (floatPair(a, b, fx, fy) && fy != 0) {                                          \
            ORV_OUT.setDouble(fx / fy);                                                    \
            ORV_NEXT;                                                                      \
        }                                                                                  \
        computeInto<divide>(ORV_OUT, a, b);                                                \
        ORV_NEXT;                                                                          \
    }
// The same into a floating variable kept at ptr: a floating result goes there straight,
// any other through the assignment `statement`'s rules.
#define ORV_FLOAT_STORE(Label, Test, Compute)                                              \
    Label : {                                                                              \
        const Value& a = read(in->a, R, sa);                                               \
        const Value& b = read(in->b, R, sb);                                               \
        double fx, fy;                                                                     \
        if (floatPair(a, b, fx, fy) && (Test)) {                                           \
            in->ptr->setDouble(Compute);                                                   \
            ORV_NEXT;                                                                      \
        }                                                                                  \
        storeComputed(*in, a, b, R[in->dst]);                                              \
        ORV_NEXT;                                                                          \
    }
// The same into an Integer variable kept at ptr.
#define ORV_INT_STORE(Label, Test, Fallback)                                               \
    Label : {                                                                              \
        const Value& a = read(in->a, R, sa);                                               \
        const Value& b = read(in->b, R, sb);                                               \
        int r;                                                                             \
        if (a.type() == varInteger && b.type() == varInteger) {                            \
            const int x = a.asInt(), y = b.asInt();                                        \
            if (Test) {                                                                    \
                in->ptr->setInteger(r);                                                    \
                ORV_NEXT;                                                                  \
            }                                                                              \
        }                                                                                  \
        storeIntComputed<Fallback>(*in, a, b, R[in->dst]);                                 \
        ORV_NEXT;                                                                          \
    }
#define ORV_COMPARE(Label, Operator, Kind)                                                 \
    Label : {                                                                              \
        const Value& a = read(in->a, R, sa);                                               \
        const Value& b = read(in->b, R, sb);                                               \
        double fx, fy;                                                                     \
        if (a.type() == varInteger && b.type() == varInteger)                              \
            R[in->dst].setBoolean(a.asInt() Operator b.asInt());                           \
        else if (floatPair(a, b, fx, fy))                                                  \
            R[in->dst].setBoolean(fx Operator fy);                                         \
        else                                                                               \
            R[in->dst].setBoolean(compare(CompareOp::Kind, a, b));                         \
        ORV_NEXT;                                                                          \
    }

    goto* handlers[size_t(in->op)];

Move:
    R[in->dst] = read(in->a, R, sa);
    ORV_NEXT;
    ORV_FLOAT_ARITHMETIC(Add, !__builtin_add_overflow(x, y, &r), +, add, R[in->dst])
    ORV_FLOAT_ARITHMETIC(Subtract, !__builtin_sub_overflow(x, y, &r), -, subtract, R[in->dst])
    ORV_FLOAT_ARITHMETIC(Multiply, !__builtin_mul_overflow(x, y, &r), *, multiply, R[in->dst])
    ORV_ARITHMETIC(IntDivide, y > 0 && ((r = x / y), true), intDivide, R[in->dst])
    ORV_ARITHMETIC(Modulo, y > 0 && ((r = x % y), true), modulo, R[in->dst])
    ORV_DIVIDE(Divide, R[in->dst])
    ORV_FLOAT_FIRST(FloatAdd, !__builtin_add_overflow(x, y, &r), +, add)
    ORV_FLOAT_FIRST(FloatSubtract, !__builtin_sub_overflow(x, y, &r), -, subtract)
    ORV_FLOAT_FIRST(FloatMultiply, !__builtin_mul_overflow(x, y, &r), *, multiply)
    ORV_ARITHMETIC(Xor, ((r = x ^ y), true), bitsXor, R[in->dst])
    ORV_ARITHMETIC(BitAnd, ((r = x & y), true), bitsAnd, R[in->dst])
    ORV_ARITHMETIC(BitOr, ((r = x | y), true), bitsOr, R[in->dst])
    ORV_ARITHMETIC(ShiftLeft, ((r = int(unsigned(x) << (y & 31))), true), shiftLeft, R[in->dst])
    ORV_ARITHMETIC(ShiftRight, ((r = int(unsigned(x) >> (y & 31))), true), shiftRight, R[in->dst])
VariantElement: {
    const Value& v = read(in->a, R, sa);
    const Value* element;
    if (v.type() == varInteger && !TfsCustomVariable::AnyProvider()) [[likely]] {
        if ((element = in->ptr->at1(v.asInt()))) [[likely]] {
            R[in->dst] = *element;
            ORV_NEXT;
        }
        // Of two dimensions: the second index, read where it is kept.
        if (in->sub) {
            const Value& w = read(in->b, R, sb);
            if (w.type() == varInteger && (element = in->ptr->at2(v.asInt(), w.asInt()))) {
                R[in->dst] = *element;
                ORV_NEXT;
            }
        }
    }
    variantElementInto(R[in->dst], *in, code, v, R);
    ORV_NEXT;
}
HeldElement: {
    const Value& v = read(in->a, R, sa);
    Value& held = R[in->target2];
    const Value* element;
    if (v.type() == varInteger) [[likely]] {
        if ((element = held.at1(v.asInt()))) [[likely]] {
            R[in->dst] = *element;
            ORV_NEXT;
        }
        if (in->sub & 1) {
            const Value& w = read(in->b, R, sb);
            if (w.type() == varInteger && (element = held.at2(v.asInt(), w.asInt()))) {
                R[in->dst] = *element;
                ORV_NEXT;
            }
        }
    }
    heldElementInto(R[in->dst], *in, code, v, R);
    ORV_NEXT;
}
StoreHeldElement: {
    const Value& v = read(code.sources[size_t(in->target)], R, sa);
    const Value& x = read(in->a, R, sb);
    if (Value* element = elementToWrite(R[in->dst], v, *in, x, R)) [[likely]] {
        *element = v;
        ORV_NEXT;
    }
    storeHeldElementSlow(*in, code, x, v, R);
    ORV_NEXT;
}
StoreVariantElement: {
    const Value& v = read(code.sources[size_t(in->target)], R, sa);
    const Value& x = read(in->a, R, sb);
    // A value provider answers for the variable before the element is written.
    Value* element = TfsCustomVariable::AnyProvider() ? nullptr : elementToWrite(*in->ptr, v, *in, x, R);
    if (element) [[likely]] {
        *element = v;
        ORV_NEXT;
    }
    storeVariantElementSlow(*in, code, x, v, R);
    ORV_NEXT;
}
LateCheck:
    if (code.lateAgrees[size_t(in->target)]) [[likely]]
        ORV_NEXT;
    if (lateDiffers(*in, code, R))
        ORV_JUMP(in->target2);
    ORV_NEXT;
ArrayOf:
    arrayOf(R[in->dst], *in, code.sources.data() + in->target, R, sa);
    ORV_NEXT;
SetLengthHeld: {
    const Value& n = read(in->a, R, sa);
    Value& array = R[in->b.reg];
    if (array.isArray() && n.type() == varInteger) [[likely]] {
        array.setLastHighBound(std::int64_t(n.asInt()) - 1);
        R[in->dst] = Value::null();
        ORV_NEXT;
    }
    callHostByReference(R[in->dst], *in, code.sources.data() + in->target, code.backs.data() + in->target, R, sa);
    ORV_NEXT;
}
SetLengthAt: {
    // No line handler to notify and no value provider to ask: what the statement would do
    // when it finds an array and an Integer.
    if (!TfsScript::AnyRunLineHandler() && !TfsCustomVariable::AnyProvider()
        && !in->statement->Program()->Terminated()) [[likely]] {
        const Value& n = *in->a.ptr;
        Value& array = *in->ptr;
        if (array.isArray() && n.type() == varInteger) [[likely]] {
            array.setLastHighBound(std::int64_t(n.asInt()) - 1);
            ORV_NEXT;
        }
    }
    in->statement->Execute();
    ORV_NEXT;
}
InsertHeld: {
    const Value& piece = read(in->a, R, sa);
    Value& text = R[in->b.reg];
    const Value& position = read(code.sources[size_t(in->target + 2)], R, sb);
    if (text.type() == varUString && piece.type() == varUString && position.type() == varInteger) [[likely]] {
        text.insertText(piece.text(), position.asInt());
        R[in->dst] = Value::null();
        ORV_NEXT;
    }
    callHostByReference(R[in->dst], *in, code.sources.data() + in->target, code.backs.data() + in->target, R, sa);
    ORV_NEXT;
}
FloatExpression: {
    double v;
    if (!TfsCustomVariable::AnyProvider() && computeFloats(code.floats[size_t(in->target2)], R, v)) [[likely]] {
        in->ptr->setDouble(v);
        ORV_JUMP(in->target);
    }
    ORV_NEXT;
}
FloatDivide: {
    const Value& a = read(in->a, R, sa);
    const Value& b = read(in->b, R, sb);
    double fx, fy;
    if (floatPair(a, b, fx, fy) && fy != 0) {
        R[in->dst].setDouble(fx / fy);
        ORV_NEXT;
    }
    if (a.type() == varInteger && b.type() == varInteger && b.asInt() != 0) {
        R[in->dst].setDouble(double(a.asInt()) / double(b.asInt()));
        ORV_NEXT;
    }
    computeInto<divide>(R[in->dst], a, b);
    ORV_NEXT;
}
    ORV_FLOAT_ARITHMETIC(AddInto, !__builtin_add_overflow(x, y, &r), +, add, (*in->ptr))
    ORV_FLOAT_ARITHMETIC(SubtractInto, !__builtin_sub_overflow(x, y, &r), -, subtract, (*in->ptr))
    ORV_FLOAT_ARITHMETIC(MultiplyInto, !__builtin_mul_overflow(x, y, &r), *, multiply, (*in->ptr))
    ORV_ARITHMETIC(IntDivideInto, y > 0 && ((r = x / y), true), intDivide, (*in->ptr))
    ORV_ARITHMETIC(ModuloInto, y > 0 && ((r = x % y), true), modulo, (*in->ptr))
    ORV_DIVIDE(DivideInto, (*in->ptr))
    ORV_FLOAT_STORE(AddFloat, true, fx + fy)
    ORV_FLOAT_STORE(SubtractFloat, true, fx - fy)
    ORV_FLOAT_STORE(MultiplyFloat, true, fx * fy)
    ORV_FLOAT_STORE(DivideFloat, fy != 0, fx / fy)
    ORV_INT_STORE(AddInt, !__builtin_add_overflow(x, y, &r), add)
    ORV_INT_STORE(SubtractInt, !__builtin_sub_overflow(x, y, &r), subtract)
    ORV_INT_STORE(MultiplyInt, !__builtin_mul_overflow(x, y, &r), multiply)
    ORV_INT_STORE(IntDivideInt, y > 0 && ((r = x / y), true), intDivide)
    ORV_INT_STORE(ModuloInt, y > 0 && ((r = x % y), true), modulo)
    ORV_ARITHMETIC(XorInto, ((r = x ^ y), true), bitsXor, (*in->ptr))
    ORV_ARITHMETIC(BitAndInto, ((r = x & y), true), bitsAnd, (*in->ptr))
    ORV_ARITHMETIC(BitOrInto, ((r = x | y), true), bitsOr, (*in->ptr))
    ORV_INT_STORE(XorInt, ((r = x ^ y), true), bitsXor)
    ORV_INT_STORE(BitAndInt, ((r = x & y), true), bitsAnd)
    ORV_INT_STORE(BitOrInt, ((r = x | y), true), bitsOr)
    ORV_COMPARE(Equal, ==, Equal)
    ORV_COMPARE(NotEqual, !=, NotEqual)
    ORV_COMPARE(Less, <, Less)
    ORV_COMPARE(LessOrEqual, <=, LessOrEqual)
    ORV_COMPARE(Greater, >, Greater)
    ORV_COMPARE(GreaterOrEqual, >=, GreaterOrEqual)
Not: {
    const Value& a = read(in->a, R, sa);
    if (a.type() == varBoolean)
        R[in->dst].setBoolean(!a.asBool());
    else
        computeInto<logicalNot>(R[in->dst], a);
    ORV_NEXT;
}
CaseJump: {
    const Value& v = read(in->a, R, sa);
    const CaseTable& t = code.cases[size_t(in->target2)];
    if (!t.texts) {
        if (v.type() == varInteger) {
            const qint64 offset = qint64(v.asInt()) - t.low;
            ORV_JUMP(offset >= 0 && offset < qint64(t.targets.size()) ? t.targets[size_t(offset)] : t.otherwise);
        }
    } else if (v.isText()) {
        ORV_JUMP(caseTextTarget(t, v.text()));
    }
    ORV_NEXT;
}
ForStep: {
    // A value provider may answer for the variable: the steps one by one.
    if (p->AnyStop() || TfsScript::AnyRunLineHandler() || TfsCustomVariable::AnyProvider()) [[unlikely]]
        ORV_NEXT;
    Value& v = in->ptr ? *in->ptr : R[in->dst];
    int r;
    if (v.type() != varInteger
        || ((in->sub & 1) ? __builtin_sub_overflow(v.asInt(), 1, &r) : __builtin_add_overflow(v.asInt(), 1, &r)))
        [[unlikely]]
        ORV_NEXT;
    v.setInteger(r);
    const Instr* compare = base + in->target;
    const Value& a = read(compare->a, R, sa);
    const Value& b = read(compare->b, R, sb);
    if (a.type() != varInteger || b.type() != varInteger) [[unlikely]]
        ORV_JUMP(in->target);
    if (holds(CompareOp(compare->sub & 15), a.asInt(), b.asInt()) == bool(compare->sub & 16)) {
        // No flag and no line handler (looked at above): the entry of the body's first
        // statement would do nothing.
        in = base + compare->target;
        if (in->op == Op::EnterFirst || in->op == Op::TerminatedFirst)
            ++in;
        goto* handlers[size_t(in->op)];
    }
    ORV_JUMP(in->target + 1);
}
StoreElement: {
    const Value& v = read(code.sources[size_t(in->target)], R, sa);
    const Value& x = read(in->a, R, sb);
    const int first = x.type() == varInteger ? x.asInt() : x.toInt();
    int second = 0;
    Value& array = in->ptr ? *in->ptr : R[in->dst];
    Value* element;
    if (in->sub == 2) {
        const Value& y = read(in->b, R, sb);
        second = y.type() == varInteger ? y.asInt() : y.toInt();
        element = array.mutableAt2(first, second);
    } else {
        element = array.mutableAt1(first);
    }
    // The array written into its own element: its rules copy it first.
    if (element && &v != &array)
        *element = v;
    else
        storeElementSlow(array, in->sub, first, second, v);
    ORV_NEXT;
}
Negate:
    computeInto<negate>(R[in->dst], read(in->a, R, sa));
    ORV_NEXT;
Eval:
    evaluateInto(R[in->dst], in->item);
    ORV_NEXT;
Call:
    callInto(R[in->dst], in->step);
    ORV_NEXT;
CallArgs:
    callWithArguments(R[in->dst], *in, code.sources.data() + in->target, R, sa);
    ORV_NEXT;
Element2: {
    const Value& x = read(in->a, R, sa);
    const int first = x.type() == varInteger ? x.asInt() : x.toInt();
    const Value& y = read(in->b, R, sb);
    const int second = y.type() == varInteger ? y.asInt() : y.toInt();
    if (const Value* element = in->ptr->at2(first, second))
        R[in->dst] = *element;
    else
        element2Into(R[in->dst], *in->ptr, first, second);
    ORV_NEXT;
}
HostCall:
    callHost(R[in->dst], *in, code.sources.data() + in->target, R, sa);
    ORV_NEXT;
MemberRead:
    readMember(R[in->dst], *in, code.sources.data() + in->target, R, sa);
    ORV_NEXT;
SetItem:
    in->item->SetValue(read(in->a, R, sa));
    ORV_NEXT;
HostCallByRef:
    callHostByReference(R[in->dst], *in, code.sources.data() + in->target, code.backs.data() + in->target, R, sa);
    ORV_NEXT;
AppendSlot: {
    // One text added onto a text: it grows where it is.
    const Source* pieces = code.sources.data() + in->target;
    if (in->target2 == 1 && !in->sub) {
        const Value& e = read(pieces[0], R, sa);
        Value& t = R[in->dst];
        if (t.isText() && e.isText() && t.type() == e.type()) {
            t.appendText(e.text());
            ORV_NEXT;
        }
        // A number added onto a counter or a sum passed by reference: an Integer the
        // local's type takes as it is needs none of the pieces' bookkeeping.
        std::int32_t sum;
        if (t.type() == varInteger && e.type() == varInteger && !__builtin_add_overflow(t.asInt(), e.asInt(), &sum)) {
            if (takesAsItIs(static_cast<TfsAssignmentStmt*>(in->statement), sum)) {
                t.setInteger(sum);
                ORV_NEXT;
            }
        }
    }
    appendToSlot(R[in->dst], *in, pieces, R, sa);
    ORV_NEXT;
}
Join: {
    const Value& a = read(in->a, R, sa);
    const Value& b = read(in->b, R, sb);
    join(R[in->dst], a, b);
    ORV_NEXT;
}
AddPrepare: {
    const Value& t = in->target >= 0 ? R[in->target] : *in->ptr;
    if (t.type() == varInteger) {
        R[in->dst + 1].setBoolean(false);
        R[in->dst].setInteger(t.asInt());
        ORV_NEXT;
    }
    addPrepare(R + in->dst, t);
    ORV_NEXT;
}
AddFinish: {
    const Value& e = read(in->a, R, sa);
    Value& t = in->target >= 0 ? R[in->target] : *in->ptr;
    const Value& v = R[in->dst];
    int r;
    // An Integer plus an Integer that stays one: the target takes it as it is.
    if (in->sub && !R[in->dst + 1].asBool() && v.type() == varInteger && e.type() == varInteger
        && !__builtin_add_overflow(v.asInt(), e.asInt(), &r)) {
        t.setInteger(r);
        ORV_NEXT;
    }
    addFinish(t, R + in->dst, e, static_cast<TfsAssignmentStmt*>(in->statement), in->target >= 0);
    ORV_NEXT;
}
DirectCall:
    if (in->sub) {
        const Value& v = read(code.sources[size_t(in->target)], R, sa);
        if (v.isText()) {
            R[in->dst].setInteger(int(v.text().size()));
            ORV_NEXT;
        }
        if (int length; v.firstLength(length)) {
            R[in->dst].setInteger(length);
            ORV_NEXT;
        }
    }
    callDirect(R[in->dst], *in, code.sources.data() + in->target, R, sa);
    ORV_NEXT;
Element: {
    const Value& v = read(in->a, R, sa);
    const int index = v.type() == varInteger ? v.asInt() : v.toInt();
    const Value& array = in->ptr ? *in->ptr : R[in->b.reg];
    if (const Value* element = array.at1(index))
        R[in->dst] = *element;
    else
        elementInto(R[in->dst], array, index);
    ORV_NEXT;
}
Jump:
    ORV_JUMP(in->target);
JumpIfNot:
    if (!isTrue(read(in->a, R, sa)))
        ORV_JUMP(in->target);
    ORV_NEXT;
JumpIf:
    if (isTrue(read(in->a, R, sa)))
        ORV_JUMP(in->target);
    ORV_NEXT;
Terminated:
    if (p->AnyStop())
        ORV_JUMP(in->target);
    ORV_NEXT;
TerminatedFirst:
    if (p->Terminated())
        ORV_JUMP(in->target);
    ORV_NEXT;
EnterFirst:
    if (p->Terminated())
        ORV_JUMP(in->target);
    if (TfsScript::AnyRunLineHandler()) {
        notifyLine(p, in->statement, act);
        if (p->Terminated())
            ORV_JUMP(in->target2);
    }
    ORV_NEXT;
Enter:
    if (p->AnyStop())
        ORV_JUMP(in->target);
    if (TfsScript::AnyRunLineHandler()) {
        notifyLine(p, in->statement, act);
        if (p->Terminated())
            ORV_JUMP(in->target2);
    }
    ORV_NEXT;
JumpCompare: {
    const Value& a = read(in->a, R, sa);
    const Value& b = read(in->b, R, sb);
    const CompareOp kind = CompareOp(in->sub & 15);
    bool result;
    if (a.type() == varInteger && b.type() == varInteger) {
        result = holds(kind, a.asInt(), b.asInt());
    } else if (double x, y; floatPair(a, b, x, y)) {
        switch (kind) {
        case CompareOp::Equal: result = x == y; break;
        case CompareOp::NotEqual: result = x != y; break;
        case CompareOp::Less: result = x < y; break;
        case CompareOp::LessOrEqual: result = x <= y; break;
        case CompareOp::Greater: result = x > y; break;
        default: result = x >= y; break;
        }
    } else {
        result = compare(kind, a, b);
    }
    // CompareJump runs here too: it keeps the Boolean.
    if (in->op == Op::CompareJump)
        R[in->dst].setBoolean(result);
    if (result == bool(in->sub & 16))
        ORV_JUMP(in->target);
    ORV_NEXT;
}
Line:
    if (TfsScript::AnyRunLineHandler()) {
        notifyLine(p, in->statement, act);
        if (p->Terminated())
            ORV_JUMP(in->target);
    }
    ORV_NEXT;
Store: {
    const Value& v = read(in->a, R, sa);
    // A target reached through a path (an element, a property) has no storage of its own.
    if (in->ptr && storedAsIs(*in->ptr, v, in->sub))
        ORV_NEXT;
    // A register is a temporary: its value may move into the target.
    static_cast<TfsAssignmentStmt*>(in->statement)->Write(v, in->a.ptr || in->a.local ? sa : R[in->a.reg]);
    ORV_NEXT;
}
StoreSlot: {
    const Value& v = read(in->a, R, sa);
    if (!storedAsIs(R[in->dst], v, in->sub))
        storeSlot(R[in->dst], v, in->a.ptr || in->a.local ? sa : R[in->a.reg],
                  static_cast<TfsAssignmentStmt*>(in->statement));
    // A return with its value: the frame's exit that follows, when it has nothing to
    // notify and no stop to honour, ends the code here.
    if (in[1].op == Op::Exit && (in[1].sub & 1) && !p->AnyStop() && !TfsScript::AnyRunLineHandler())
        return false;
    ORV_NEXT;
}
CallScript:
    if ((in->sub & 16) ? ((in->sub & 32) ? callInOnePass<true> : callInOnePass<false>)(*in, R, code, act,
                                                                                       (in->sub & 2) || catchAbove)
                       : callScript(R[in->dst], *in, code.sources.data() + in->target, code.backs.data() + in->target,
                                    R, sa, act, (in->sub & 2) || catchAbove)) [[unlikely]]
        goto Raised;
    ORV_NEXT;
ForSetSlot:
    R[in->target].setInteger(int(R[in->dst].asInt64()));
    ORV_NEXT;
Exec:
    in->statement->Execute();
    ORV_NEXT;
LoopEnd:
    if (p->LoopEnds())
        ORV_JUMP(in->target);
    p->SetContinueCalled(false);
    ORV_NEXT;
ClearBreak:
    p->SetBreakCalled(false);
    ORV_NEXT;
SetBreak:
    p->SetBreakCalled(true);
    ORV_NEXT;
SetContinue:
    p->SetContinueCalled(true);
    ORV_NEXT;
Exit:
    // In a frame (sub 1) an exit ends the code at once; with the list's test joined to it
    // (sub 2), a stop set before goes to the list's end instead.
    if ((in->sub & 2) && p->AnyStop()) [[unlikely]]
        ORV_JUMP(in->target2);
    if (TfsScript::AnyRunLineHandler())
        notifyLine(p, in->statement, act);
    if (in->sub)
        return false;
    p->SetExitCalled(true);
    ORV_NEXT;
ForInit: {
    const qint64 from = read(in->a, R, sa).toInt();
    const qint64 to = read(in->b, R, sb).toInt();
    R[in->dst].setInt64(from);
    R[in->dst + 1].setInt64(to);
    ORV_NEXT;
}
ForCheck: {
    const qint64 from = R[in->dst].asInt64(), to = R[in->dst + 1].asInt64();
    if (in->sub ? from < to : to < from)
        ORV_JUMP(in->target);
    ORV_NEXT;
}
ForSet:
    in->ptr->setInteger(int(R[in->dst].asInt64()));
    ORV_NEXT;
ForNext: {
    const qint64 count = R[in->dst].asInt64();
    if (count == R[in->dst + 1].asInt64())
        ORV_JUMP(in->target);
    R[in->dst].setInt64(in->sub ? count - 1 : count + 1);
    ORV_JUMP(in->target2);
}
AddAssign: {
    const Value& e = read(in->a, R, sa);
    Value& t = in->dst >= 0 ? R[in->dst] : *in->ptr;
    int r;
    if (t.type() == varInteger && e.type() == varInteger && !__builtin_add_overflow(t.asInt(), e.asInt(), &r)) {
        t.setInteger(r);
        ORV_NEXT;
    }
    addAssign(t, e, static_cast<TfsAssignmentStmt*>(in->statement), in->dst >= 0);
    ORV_NEXT;
}
StepVariable: {
    const Value& v = read(in->a, R, sa);
    Value& t = in->dst >= 0 ? R[in->dst] : *in->ptr;
    int r;
    if ((in->sub & 2) && v.type() == varInteger
        && !((in->sub & 1) ? __builtin_sub_overflow(v.asInt(), 1, &r) : __builtin_add_overflow(v.asInt(), 1, &r))) {
        t.setInteger(r);
        ORV_NEXT;
    }
    stepVariable(t, v, *in);
    ORV_NEXT;
}
IfTerminated:
    if (p->Terminated())
        ORV_JUMP(in->target);
    ORV_NEXT;
VbForInit:
    vbForInit(R + in->dst, read(in->a, R, sa), read(in->b, R, sb), in->sub);
    ORV_NEXT;
VbForCheck: {
    const Value* c = R + in->dst;
    bool goesOn;
    if (c[0].type() == varInteger && c[1].type() == varInteger)
        goesOn = c[3].asBool() ? c[0].asInt() >= c[1].asInt() : c[0].asInt() <= c[1].asInt();
    else
        goesOn = vbForGoesOn(c);
    if (!goesOn)
        ORV_JUMP(in->target);
    ORV_NEXT;
}
VbForSet:
    (in->target >= 0 ? R[in->target] : *in->ptr) = R[in->dst];
    ORV_NEXT;
ForLoop: {
    if (p->LoopEnds()) [[unlikely]]
        ORV_JUMP(in->target);
    p->SetContinueCalled(false);
    const qint64 count = R[in->dst].asInt64();
    if (count == R[in->dst + 1].asInt64())
        ORV_JUMP(in->target);
    const qint64 next = in->sub ? count - 1 : count + 1;
    R[in->dst].setInt64(next);
    (in->a.reg >= 0 ? R[in->a.reg] : *in->ptr).setInteger(int(next));
    ORV_TURN(in->target2);
}
LoopJump:
    if (p->LoopEnds()) [[unlikely]]
        ORV_JUMP(in->target);
    p->SetContinueCalled(false);
    ORV_JUMP(in->target2);
VbForNext: {
    if (p->LoopEnds()) [[unlikely]]
        ORV_JUMP(in->target2);
    p->SetContinueCalled(false);
    Value* c = R + in->dst;
    int r;
    // The step without an expression is a Byte: it adds as an Integer.
    if (c[0].type() == varInteger && (c[2].type() == varInteger || c[2].type() == varByte)
        && !__builtin_add_overflow(c[0].asInt(), c[2].asInt(), &r)) {
        c[0].setInteger(r);
        // The check and the setting of the variable that follow, done here.
        if (c[1].type() == varInteger) {
            if (!(c[3].asBool() ? r >= c[1].asInt() : r <= c[1].asInt()))
                ORV_JUMP(base[in->target].target);
            const Instr* set = base + in->target + 1;
            (set->target >= 0 ? R[set->target] : *set->ptr).setInteger(r);
            ORV_TURN(in->target + 2);
        }
    } else {
        computeInto<add>(c[0], c[0], c[2]);
    }
    ORV_JUMP(in->target);
}
Raise:
    // Nobody here handles the error: the procedure raises it as ever.
    if (!(in->sub & 2) && !catchAbove) {
        callHost(R[in->dst], *in, code.sources.data() + in->target, R, sa);
        ORV_NEXT;
    }
    raiseMessage(*in, code.sources.data() + in->target, R, sa);
    goto Raised;
Raised:
    // An error raised here or by a frame called: the innermost handler of this code runs,
    // or the error goes up to the caller that handles it.
    if (const Region* r = regionAt(code, in - base)) {
        if (in->loops > r->loops)
            p->SetBreakCalled(false);
        in = base + r->handler;
        setRaisedCaught(p);
        goto* handlers[size_t(in->op)];
    }
    if (in->loops)
        p->SetBreakCalled(false);
    if (catchAbove)
        return true;
    throw orv::platform::Exception(std::exchange(raisedMessage, QString()));
End:
    return false;
    } catch (...) {
        const std::ptrdiff_t at = in - base;
        const Region* r = code.regions.empty() ? nullptr : regionAt(code, at);
        // Leaving loops clears their break, as the loop statements do.
        if (in->loops > (r ? r->loops : 0))
            p->SetBreakCalled(false);
        if (!r) {
            noteErrorAt(code, at);
            throw;
        }
        describeCaught();
        resume = r->handler;
    }
    }
#undef ORV_NEXT
#undef ORV_JUMP
#undef ORV_TURN
#undef ORV_FLOAT_FIRST
#undef ORV_ARITHMETIC
#undef ORV_FLOAT_ARITHMETIC
#undef ORV_DIVIDE
#undef ORV_FLOAT_STORE
#undef ORV_COMPARE
#undef ORV_INT_STORE
}

} // namespace orv::script::vm
