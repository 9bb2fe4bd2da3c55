// Expressions into operands: values read where they are kept, operators and elements
// computed into registers, calls of script routines and of host functions with their
// arguments, floating expressions computed in doubles in one instruction.
#include "script/core/vm/compiler.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <typeinfo>
#include <vector>

#include "script/core/designators.h"
#include "script/core/expressions.h"
#include "script/core/script.h"
#include "script/core/statements.h"

namespace orv::script::vm {

// The value of an item that stays where it is until a later item runs code: copied
// into a register when that code could change it.
Source Compiler::kept(TfsCustomVariable* item, bool laterRunsCode)
{
    Source v = expression(item);
    if (v.ptr && laterRunsCode) {
        const int mv = put(Op::Move);
        at(mv).dst = reg();
        at(mv).a = v;
        v = inRegister(at(mv).dst);
    }
    return v;
}

// Where the value of an expression item will be: kept in place, or in a register.
Source Compiler::expression(TfsCustomVariable* item)
{
    if (auto* e = dynamic_cast<TfsExpression*>(item))
        item = e->Root();
    const Operand o = Operand::of(item);
    if (const int slot = slotOf(o.direct); slot >= 0) {
        Source s = inRegister(slot);
        s.local = true;
        return s;
    }
    if (o.direct) {
        Source s;
        s.ptr = o.direct;
        s.provided = o.provided;
        s.item = o.item;
        return s;
    }
    if (auto* op = dynamic_cast<TfsOperatorNode*>(item))
        return operation(op);
    if (auto* node = dynamic_cast<TfsDesignatorNode*>(item))
        item = node->Var();
    if (auto* array = dynamic_cast<TfsArrayDesignator*>(item); array && array->Ref2()->Count() == 1) {
        const int base = FNextReg;
        const Source index = expression(array->Ref2()->Items(0));
        freeFrom(base);
        const int el = put(Op::Element);
        at(el).dst = reg();
        at(el).a = index;
        // An array parameter or local of the frame is read in its register.
        if (const int slot = slotOf(array->RefItem()->Storage()); slot >= 0) {
            at(el).b = inRegister(slot);
            at(el).b.local = true;
        } else {
            at(el).ptr = array->RefItem()->Storage();
        }
        return inRegister(at(el).dst);
    }
    // The first index is converted before the second is computed: a second one that
    // is only read keeps that order unseen.
    if (auto* array = dynamic_cast<TfsArrayDesignator*>(item);
        array && array->Ref2()->Count() == 2 && keptInPlace(array->Ref2()->Items(1))) {
        const int base = FNextReg;
        const auto [first, second] = operands(array->Ref2()->Items(0), array->Ref2()->Items(1));
        if (slotOf(array->RefItem()->Storage()) >= 0)
            unknown();
        freeFrom(base);
        const int el = put(Op::Element2);
        at(el).dst = reg();
        at(el).a = first;
        at(el).b = second;
        at(el).ptr = array->RefItem()->Storage();
        return inRegister(at(el).dst);
    }
    if (auto* d = dynamic_cast<TfsDesignator*>(item); d && d->IsElementOfVariant() && !runsCode(d->VariantIndex()))
        return variantElement(d);
    if (auto* d = dynamic_cast<TfsDesignator*>(item); d && d->LateBindingXmlSource())
        if (TfsDesignator* copy = resolvedAsElement(d))
            return lateElement(d, copy);
    // A set constructor: an array of its values, computed left to right.
    if (auto* set = dynamic_cast<TfsSetNode*>(item))
        return arrayOf(set->SetExpression());
    return eval(item);
}

// An element of the array a Variant holds, by indexes of which only the first may run
// code: a parameter or local of the frame in its register, a variable where it keeps it.
Source Compiler::variantElement(TfsDesignator* d)
{
    const int slot = slotOf(d->VariantOf()->Storage());
    int third;
    const int el = variantIndexes(d, slot >= 0 ? Op::HeldElement : Op::VariantElement, third);
    at(el).dst = reg();
    at(el).target = third;
    at(el).target2 = slot;
    return inRegister(at(el).dst);
}

// The instruction op on an element of the array a Variant holds, put behind the code of
// its indexes: A, B when the path gives a second one (sub bit 1), and a third (sub bit 2)
// in sources[third], -1 when the path gives none. Its path and, for a variable that is no
// register of the frame, the place of the Variant.
int Compiler::variantIndexes(TfsDesignator* d, Op op, int& third)
{
    FCode.lists.emplace_back(d, d->Changes());
    const int base = FNextReg;
    const Source index = expression(d->VariantIndex());
    const Source second = d->VariantIndex2() ? expression(d->VariantIndex2()) : Source();
    third = variantIndex3(d);
    freeFrom(base);
    const int i = put(op);
    at(i).a = index;
    at(i).b = second;
    at(i).sub = (unsigned char)((d->VariantIndex2() ? 1 : 0) | (third >= 0 ? 2 : 0));
    at(i).ptr = slotOf(d->VariantOf()->Storage()) >= 0 ? nullptr : d->VariantOf()->Storage();
    at(i).item = d;
    return i;
}

// A Variant indexed by a path resolved at its first use: resolved here as that use would
// when the Variant holds an array, when that makes it such an element. Nullptr otherwise.
TfsDesignator* Compiler::resolvedAsElement(TfsDesignator* d)
{
    // Resolving asks a value provider what the Variant holds, as the path's first use asks
    // it again: with one there, the path resolves itself, once.
    if (d->Count() != 1 || !d->VariantOf() || d->VariantOf()->Typ() != fvtVariant || !d->VariantOf()->Storage()
        || TfsCustomVariable::AnyProvider())
        return nullptr;
    TfsCustomVariable* var = d->VariantOf();
    Value array = Value::createArray({{0, -1}});
    std::unique_ptr<TfsDesignator> copy;
    try {
        copy = d->ResolvedCopyHolding(&array);
    } catch (...) {
        // The path's first use raises the error itself, whatever it finds there.
        return nullptr;
    }
    if (!copy || copy->LateBindingXmlSource() || !copy->IsElementOfVariant() || copy->VariantOf() != var
        || runsCode(copy->VariantIndex()))
        return nullptr;
    FCode.resolvedCopies.emplace_back(std::move(copy));
    return FCode.resolvedCopies.back().get();
}

// The element through the copy, behind a check that the path resolves as the copy did
// (LateCheck); where it does not, the path gives the value by itself.
Source Compiler::lateElement(TfsDesignator* d, TfsDesignator* copy)
{
    const int check = lateCheck(d);
    at(check).dst = FNextReg;
    const Source s = variantElement(copy);
    Q_ASSERT(s.reg == at(check).dst);
    at(check).target2 = here();
    // The path's own value joins here.
    FJoin = here();
    return s;
}

// The check that a path resolved at its first use resolves as the copy the instructions
// behind it use (LateCheck), with a flag of its own; the caller sets where they end.
int Compiler::lateCheck(TfsDesignator* d)
{
    FCode.lists.emplace_back(d, d->Changes());
    const int check = put(Op::LateCheck);
    at(check).item = d;
    if (const int slot = slotOf(d->VariantOf()->Storage()); slot >= 0) {
        at(check).a = inRegister(slot);
        at(check).a.local = true;
    } else {
        at(check).a.ptr = d->VariantOf()->Storage();
    }
    at(check).target = int(FCode.lateAgrees.size());
    FCode.lateAgrees.push_back(0);
    return check;
}

// A value read where it is kept, computing nothing.
bool Compiler::keptInPlace(TfsCustomVariable* item)
{
    if (auto* e = dynamic_cast<TfsExpression*>(item))
        item = e->Root();
    return item && Operand::of(item).direct;
}

// The third index a path to an element of a Variant gives, computed where the instruction
// finds it (sources[the index returned]); -1 when the path gives none.
int Compiler::variantIndex3(TfsDesignator* d)
{
    if (d->Items(1)->Count() < 3)
        return -1;
    const Source third = expression(d->Items(1)->Items(2));
    const int at = int(FCode.sources.size());
    FCode.sources.push_back(third);
    FCode.backs.resize(FCode.sources.size());
    return at;
}

// The values of a set constructor into an array, as the constructor makes it: each value
// in order, the gap of a range Null.
Source Compiler::arrayOf(TfsSetExpression* set)
{
    static const Value null = Value::null();
    const int base = FNextReg;
    const int n = set->Count();
    std::vector<Source> values;
    for (int i = 0; i < n; ++i) {
        if (!set->Items(i)) {
            Source gap;
            gap.ptr = &null;
            values.push_back(gap);
            continue;
        }
        bool later = false;
        for (int k = i + 1; k < n && !later; ++k)
            later = set->Items(k) && runsCode(set->Items(k));
        values.push_back(kept(set->Items(i), later));
    }
    freeFrom(base);
    const int i = put(Op::ArrayOf);
    at(i).dst = reg();
    at(i).target = int(FCode.sources.size());
    at(i).target2 = n;
    FCode.sources.insert(FCode.sources.end(), values.begin(), values.end());
    FCode.backs.resize(FCode.sources.size());
    return inRegister(at(i).dst);
}

// Two operands read left first: when computing the right one runs code of the script,
// which may change where the left one is kept, the left one is copied before.
std::pair<Source, Source> Compiler::operands(TfsCustomVariable* left, TfsCustomVariable* right)
{
    Source a = expression(left);
    if (a.ptr && runsCode(right)) {
        const int mv = put(Op::Move);
        at(mv).dst = reg();
        at(mv).a = a;
        a = inRegister(at(mv).dst);
    }
    return {a, expression(right)};
}

// Whether computing the item may run code of the script (a call, a host's getter):
// values kept in place, operators and array elements of them run none.
bool Compiler::runsCode(TfsCustomVariable* item)
{
    if (auto* e = dynamic_cast<TfsExpression*>(item))
        item = e->Root();
    if (!item || Operand::of(item).direct)
        return false;
    if (auto* op = dynamic_cast<TfsOperatorNode*>(item))
        return op->Op() == opIn || op->Op() == opIs || runsCode(op->Left()) || runsCode(op->Right());
    if (auto* node = dynamic_cast<TfsDesignatorNode*>(item))
        item = node->Var();
    if (auto* array = dynamic_cast<TfsArrayDesignator*>(item); array && array->Ref2()->Count() == 1)
        return runsCode(array->Ref2()->Items(0));
    if (auto* array = dynamic_cast<TfsArrayDesignator*>(item); array && array->Ref2()->Count() == 2)
        return runsCode(array->Ref2()->Items(0)) || runsCode(array->Ref2()->Items(1));
    if (auto* d = dynamic_cast<TfsDesignator*>(item); d && d->IsElementOfVariant())
        return runsCode(d->VariantIndex());
    if (auto* set = dynamic_cast<TfsSetNode*>(item)) {
        for (int i = 0; i < set->SetExpression()->Count(); ++i)
            if (set->SetExpression()->Items(i) && runsCode(set->SetExpression()->Items(i)))
                return true;
        return false;
    }
    // A function of the host that only computes from its arguments (Length, Copy).
    if (auto* d = dynamic_cast<TfsDesignator*>(item); d && hostFunction(d)) {
        TfsDesignatorItem* step = d->Items(0);
        for (int j = 0; j < step->Count(); ++j)
            if (runsCode(step->Items(j)))
                return true;
        return false;
    }
    return true;
}

Source Compiler::eval(TfsCustomVariable* item)
{
    if (auto* designator = dynamic_cast<TfsDesignator*>(item)) {
        if (TfsDesignatorItem* step = designator->ProcedureCall()) {
            if (plainCall(step))
                return call(step, Op::CallScript);
            // The arguments passed by reference are written back where the statements'
            // call writes them, or into the frame's registers (call() says which).
            if (referenceCall(step)) {
                const Source r = call(step, Op::CallScript);
                at(here() - 1).sub |= 1;
                return r;
            }
            unknown();
            if (step->Count() > 0)
                return call(step, Op::CallArgs);
            const int c = put(Op::Call);
            at(c).dst = reg();
            at(c).item = designator;
            at(c).step = step;
            return inRegister(at(c).dst);
        }
        if (TfsMethodHelper* method = raisingProcedure(designator)) {
            const Source r = hostCall(designator->Items(0), method, designator->Prog());
            at(here() - 1).op = Op::Raise;
            at(here() - 1).sub = FExcepts > 0 ? 2 : 0;
            return r;
        }
        if (TfsMethodHelper* method = hostFunction(designator))
            return hostCall(designator->Items(0), method, designator->Prog());
        if (TfsMethodHelper* method = FFrame ? referenceBuiltIn(designator) : nullptr)
            return hostCallByReference(designator->Items(0), method, designator->Prog());
        if (TfsDesignatorItem* step = designator->MemberRead())
            return memberRead(designator, step);
    }
    // A path resolved when first used is compiled again once it is: a routine kept out of
    // its frame by it too.
    if (auto* d = dynamic_cast<TfsDesignator*>(item); d && d->LateBindingXmlSource())
        FCode.lists.emplace_back(d, d->Changes());
    unknown();
    const int ev = put(Op::Eval);
    at(ev).dst = reg();
    at(ev).item = item;
    return inRegister(at(ev).dst);
}

// The method of the host a designator calls alone, on no object, with a callback of its
// own: the kind compiled code calls straight.
TfsMethodHelper* Compiler::plainHostMethod(TfsDesignator* designator)
{
    if (typeid(*designator) != typeid(TfsDesignator))
        return nullptr;
    TfsDesignatorItem* step = designator->PlainCall();
    if (!step)
        return nullptr;
    auto* method = dynamic_cast<TfsMethodHelper*>(step->Ref());
    if (!method || typeid(*method) != typeid(TfsMethodHelper) || method->IsMacro() || method->IndexMethod()
        || method->ClassRef() || !method->OnCallNew() || method->OnCall())
        return nullptr;
    return method;
}

bool Compiler::takesReference(const TfsMethodHelper* method)
{
    for (int i = 0; i < method->Count(); ++i)
        if (method->Params(i)->IsVarParam())
            return true;
    return false;
}

// A function of the host that only computes a value from its arguments (texts,
// conversions, numbers, formats, dates), none of them passed by reference: called
// straight, it looks at nothing of the script, so the locals may stay in registers.
TfsMethodHelper* Compiler::hostFunction(TfsDesignator* designator)
{
    TfsMethodHelper* method = plainHostMethod(designator);
    if (!method)
        return nullptr;
    static const QString pure[] = {QStringLiteral("ctString"), QStringLiteral("ctConv"), QStringLiteral("ctMath"),
                                   QStringLiteral("ctFormat"), QStringLiteral("ctDate")};
    // Or a built-in that says so of itself, whatever its category (VarArrayCreate, VarType).
    if (!method->LeavesScriptAlone() && std::find(std::begin(pure), std::end(pure), method->Category()) == std::end(pure))
        return nullptr;
    return takesReference(method) ? nullptr : method;
}

// A procedure of the host that only raises an error (RaiseException), called straight.
TfsMethodHelper* Compiler::raisingProcedure(TfsDesignator* designator)
{
    TfsMethodHelper* method = plainHostMethod(designator);
    return method && method->RaiseText() && !takesReference(method) ? method : nullptr;
}

// A built-in that changes arguments passed by reference (SetLength, Insert, Delete, Inc)
// and runs no code of the script: called from a frame, it changes the registers of the
// frame's parameters and locals, so the routine need not leave its frame for it.
TfsMethodHelper* Compiler::referenceBuiltIn(TfsDesignator* designator)
{
    TfsMethodHelper* method = plainHostMethod(designator);
    return method && method->LeavesScriptAlone() && takesReference(method) ? method : nullptr;
}

// Its arguments are computed here, read left to right like operands, then given to
// the parameters in order, as the designator gives them.
Source Compiler::hostCall(TfsDesignatorItem* step, TfsMethodHelper* method, TfsScript* prog)
{
    FCode.lists.emplace_back(step, step->Changes());
    const int base = FNextReg;
    const int n = step->Count();
    const std::vector<Source> args = arguments(step);
    freeFrom(base);
    // A function that computes from its arguments alone takes them as they are.
    bool direct = method->Direct() && n == method->Count();
    for (int i = 0; direct && i < n; ++i)
        direct = !method->Params(i)->IsReadOnly();
    const int c = put(direct ? Op::DirectCall : Op::HostCall);
    at(c).sub = direct && method->GetDirectForm() == TfsMethodHelper::DirectForm::TextLength;
    at(c).dst = reg();
    at(c).step = step;
    at(c).item = method;
    at(c).prog = prog;
    at(c).target = int(FCode.sources.size());
    at(c).target2 = n;
    FCode.sources.insert(FCode.sources.end(), args.begin(), args.end());
    FCode.backs.resize(FCode.sources.size());
    return inRegister(at(c).dst);
}

// The arguments of a step, read left to right like operands: one kept in place is copied
// first when a later one runs code that could change it there.
std::vector<Source> Compiler::arguments(TfsDesignatorItem* step)
{
    const int n = step->Count();
    std::vector<Source> args;
    for (int j = 0; j < n; ++j) {
        bool later = false;
        for (int k = j + 1; k < n && !later; ++k)
            later = runsCode(step->Items(k));
        args.push_back(kept(step->Items(j), later));
    }
    return args;
}

// A member of what a variable holds, read as the walk reads it: the variable first, then
// the arguments, then the member with them. The variable is copied before the arguments
// when they read anything but constants: what they run, or a value provider they ask,
// comes after it, as in the walk.
Source Compiler::memberRead(TfsDesignator* d, TfsDesignatorItem* step)
{
    unknown();
    FCode.lists.emplace_back(d, d->Changes());
    FCode.lists.emplace_back(step, step->Changes());
    const int base = FNextReg;
    bool readsLater = false;
    for (int j = 0; j < step->Count() && !readsLater; ++j) {
        TfsCustomVariable* arg = step->Items(j);
        if (auto* e = dynamic_cast<TfsExpression*>(arg))
            arg = e->Root();
        readsLater = !arg || typeid(*arg) != typeid(TfsOperandNode);
    }
    const Source object = kept(d->Items(0)->Ref(), readsLater);
    const std::vector<Source> args = arguments(step);
    freeFrom(base);
    const int c = put(Op::MemberRead);
    at(c).dst = reg();
    at(c).a = object;
    at(c).item = d;
    at(c).target = int(FCode.sources.size());
    at(c).target2 = int(args.size());
    FCode.sources.insert(FCode.sources.end(), args.begin(), args.end());
    FCode.backs.resize(FCode.sources.size());
    return inRegister(at(c).dst);
}

// The same for a built-in taking arguments by reference (referenceBuiltIn): each such
// argument a parameter or local of the frame, whose register takes the value back by the
// local's own rules, or a plain variable of the script, by its setter.
Source Compiler::hostCallByReference(TfsDesignatorItem* step, TfsMethodHelper* method, TfsScript* prog)
{
    const Source r = hostCall(step, method, prog);
    const int c = here() - 1;
    at(c).op = Op::HostCallByRef;
    at(c).sub = 0;
    const int count = std::min(at(c).target2, method->Count());
    for (int j = 0; j < count; ++j) {
        if (!method->Params(j)->IsVarParam())
            continue;
        const Source& a = FCode.sources[size_t(at(c).target + j)];
        Back b;
        if (a.local) {
            TfsCustomVariable* item = FCode.slotItems[size_t(a.reg)];
            if (item->ItemShape() == TfsCustomVariable::Shape::Param) {
                b.kind = Back::AsItIs;
            } else {
                auto* local = dynamic_cast<TfsVariable*>(item);
                if (!local)
                    unknown();
                b = back(local);
            }
            b.reg = a.reg;
        } else {
            b = back(plainVariable(step->Items(j)));
            // Anything else passed by reference (an element, a property) is written
            // through its path.
            if (!b.var || slotOf(b.var->Storage()) >= 0)
                unknown();
        }
        FCode.backs[size_t(at(c).target + j)] = b;
    }
    // SetLength of a parameter or local of the frame that takes the array as it is: in its
    // register, without the call, while it holds an array and the length is an Integer.
    const Source& array = FCode.sources[size_t(at(c).target)];
    if (method->GetInPlaceForm() == TfsMethodHelper::InPlaceForm::SetLength && at(c).target2 == 2 && count == 2
        && array.local && FCode.backs[size_t(at(c).target)].kind == Back::AsItIs) {
        at(c).op = Op::SetLengthHeld;
        at(c).a = FCode.sources[size_t(at(c).target + 1)];
        at(c).b = array;
    }
    // Insert into a parameter or local of the frame that keeps a text as it is: in its
    // register, without the call, while it holds a text and the piece and the position
    // are a text and an Integer.
    const Source& text = FCode.sources[size_t(at(c).target + 1)];
    if (method->GetInPlaceForm() == TfsMethodHelper::InPlaceForm::Insert && at(c).target2 == 3 && count == 3 && text.local
        && (FCode.backs[size_t(at(c).target + 1)].kind == Back::AsItIs || FCode.slotItems[size_t(text.reg)]->Typ() == fvtString)) {
        at(c).op = Op::InsertHeld;
        at(c).a = FCode.sources[size_t(at(c).target)];
        at(c).b = text;
    }
    return r;
}

// A call that passes every parameter by value: nothing is written back into the
// arguments' paths.
bool Compiler::plainCall(TfsDesignatorItem* step)
{
    auto* proc = static_cast<TfsProcVariable*>(step->Ref());
    if (step->Count() != proc->Count())
        return false;
    for (int i = 0; i < proc->Count(); ++i)
        if (proc->Params(i)->IsVarParam() || proc->Params(i)->IsReadOnly())
            return false;
    return true;
}

// The variable of the script an argument names alone, written through its expression
// by the same setter.
TfsVariable* Compiler::plainVariable(TfsCustomVariable* argument)
{
    auto* e = dynamic_cast<TfsExpression*>(argument);
    if (!e || e->IsReadOnly())
        return nullptr;
    auto* node = dynamic_cast<TfsDesignatorNode*>(e->Root());
    if (!node || !dynamic_cast<TfsVariableDesignator*>(node->Designator()))
        return nullptr;
    return dynamic_cast<TfsVariable*>(node->Designator()->RefItem());
}

// The flags of a variable are settled when it is declared: how it takes a value back
// is decided here once.
Back Compiler::back(TfsVariable* var)
{
    Back b{var, Back::Setter};
    if (var && var->ItemShape() == TfsCustomVariable::Shape::Variable && !var->IsReadOnly()) {
        const TfsVarType type = var->Typ();
        if (type == fvtInt)
            b.kind = Back::Integers;
        // Kinds the setter converts nothing to (an array passed on to be grown).
        else if (type == fvtVariant || type == fvtArray || type == fvtClass || type == fvtEnum)
            b.kind = Back::AsItIs;
    }
    return b;
}

// A call with every argument given, none of them read-only.
bool Compiler::referenceCall(TfsDesignatorItem* step)
{
    auto* proc = static_cast<TfsProcVariable*>(step->Ref());
    if (step->Count() != proc->Count())
        return false;
    for (int i = 0; i < proc->Count(); ++i)
        if (proc->Params(i)->IsReadOnly())
            return false;
    return true;
}

// A call whose arguments are computed here, read left to right like operands.
Source Compiler::call(TfsDesignatorItem* step, Op op)
{
    FCode.lists.emplace_back(step, step->Changes());
    const int base = FNextReg;
    const int n = step->Count();
    std::vector<bool> runsLater(size_t(n), false);
    for (int j = n - 2; j >= 0; --j)
        runsLater[size_t(j)] = runsLater[size_t(j) + 1] || runsCode(step->Items(j + 1));
    std::vector<Source> args;
    for (int j = 0; j < n; ++j) {
        Source a = expression(step->Items(j));
        if (a.ptr && runsLater[size_t(j)]) {
            const int mv = put(Op::Move);
            at(mv).dst = reg();
            at(mv).a = a;
            // The variable read stays named: a call may still lend its text or array to
            // the parameter, when it holds the same one once the later arguments ran.
            TfsCustomVariable* read = a.item && a.item->Storage() == a.ptr ? a.item : nullptr;
            a = inRegister(at(mv).dst);
            a.item = read;
        }
        args.push_back(a);
    }
    freeFrom(base);
    const int c = put(op);
    at(c).dst = reg();
    at(c).step = step;
    at(c).item = step->Ref();
    at(c).target = int(FCode.sources.size());
    at(c).target2 = n;
    // Inside a try ... except here, an error of a frame called goes to its handler.
    at(c).sub = FExcepts > 0 ? 2 : 0;
    FCode.sources.insert(FCode.sources.end(), args.begin(), args.end());
    auto* proc = static_cast<TfsProcVariable*>(step->Ref());
    // Whether every argument passed by reference takes the parameter's last value as it
    // is, read where it is kept: a parameter or local of this frame, or a plain variable
    // that takes any value read in place. The call lends and gives back there straight.
    bool byRefInPlace = op == Op::CallScript && n < 64;
    bool anyVariable = false;
    for (int j = 0; j < n; ++j) {
        if (j >= proc->Count() || !proc->Params(j)->IsVarParam()) {
            FCode.backs.push_back(Back());
            continue;
        }
        Back b = back(plainVariable(step->Items(j)));
        const Source& a = args[size_t(j)];
        const bool inRegister = FFrame && a.local && !a.ptr;
        const bool keptAsItIs = b.var && b.kind == Back::AsItIs && a.ptr && a.ptr == b.var->Storage();
        if (!inRegister && !keptAsItIs)
            byRefInPlace = false;
        anyVariable = anyVariable || !inRegister;
        if (FFrame && args[size_t(j)].local) {
            // A parameter or local of this frame: its register takes the value back, as it
            // is when both have one type or the register takes any.
            const int slot = args[size_t(j)].reg;
            const TfsVarType type = FCode.slotItems[size_t(slot)]->Typ();
            if (type != proc->Params(j)->Typ() && type != fvtVariant)
                unknown();
            b = Back{nullptr, Back::AsItIs, slot};
            at(c).sub |= 8;
        } else if (FFrame && !b.var) {
            // Anything else passed by reference is written through its path, whose
            // indexes may read the frame's locals where they are not kept.
            unknown();
        }
        FCode.backs.push_back(b);
    }
    if (byRefInPlace)
        at(c).sub |= anyVariable ? 16 | 32 : 16;
    return inRegister(at(c).dst);
}

Source Compiler::operation(TfsOperatorNode* op)
{
    const TfsOperatorType code = op->Op();
    auto binary = [&](Op kind, unsigned char sub) {
        // Either operand floating by its declaration: the result mostly is too.
        if (op->Left()->Typ() == fvtFloat || op->Right()->Typ() == fvtFloat)
            kind = floating(kind);
        const int base = FNextReg;
        const auto [a, b] = operands(op->Left(), op->Right());
        freeFrom(base);
        const int i = put(kind);
        at(i).sub = sub;
        at(i).a = a;
        at(i).b = b;
        at(i).dst = reg();
        return inRegister(at(i).dst);
    };
    switch (code) {
    case opGreat: return binary(Op::Greater, 0);
    case opLess: return binary(Op::Less, 0);
    case opLessEq: return binary(Op::LessOrEqual, 0);
    case opGreatEq: return binary(Op::GreaterOrEqual, 0);
    case opNonEq: return binary(Op::NotEqual, 0);
    case opEq: return binary(Op::Equal, 0);
    case opPlus:
        // The text operator joins the texts of any values; an addition onto a text in a
        // temporary register grows it there, as the nodes grow a text they computed.
        if (op->IsStrCat()) {
            const int base = FNextReg;
            const auto [a, b] = operands(op->Left(), op->Right());
            freeFrom(base);
            const int i = put(Op::Join);
            at(i).a = a;
            at(i).b = b;
            at(i).dst = reg();
            return inRegister(at(i).dst);
        }
        return binary(Op::Add, 0);
    case opMinus: return binary(Op::Subtract, 0);
    case opMul: return binary(Op::Multiply, 0);
    case opDivInt: return binary(Op::IntDivide, 0);
    case opMod: return binary(Op::Modulo, 0);
    case opDivFloat: return binary(Op::Divide, 0);
    case opXor: return binary(Op::Xor, 0);
    case opShl: return binary(Op::ShiftLeft, 0);
    case opShr: return binary(Op::ShiftRight, 0);
    case opAnd:
    case opOr: {
        // Both sides are computed, then combined (bits of Integers, or Booleans held in
        // values of other kinds).
        if (!op->OptimizeBool())
            return binary(code == opAnd ? Op::BitAnd : Op::BitOr, 0);
        const int r = reg();
        shortCircuit(op, r);
        return inRegister(r);
    }
    case opNot:
    case opUnMinus: {
        const int base = FNextReg;
        const Source a = expression(op->Left());
        // Not of an equality just computed is the inequality, and the other way round.
        if (code == opNot && !a.ptr && !a.local && a.reg >= 0 && here() > 0 && FJoin != here()
            && at(here() - 1).dst == a.reg && (at(here() - 1).op == Op::Equal || at(here() - 1).op == Op::NotEqual)) {
            Instr& last = at(here() - 1);
            last.op = last.op == Op::Equal ? Op::NotEqual : Op::Equal;
            return a;
        }
        freeFrom(base);
        const int i = put(code == opNot ? Op::Not : Op::Negate);
        at(i).a = a;
        at(i).dst = reg();
        return inRegister(at(i).dst);
    }
    default:
        return eval(op);
    }
}

// The instruction computing a floating expression into the variable kept at target in
// one, or -1 when the expression is not made only of +, -, * and / over floating and
// Integer variables and constants kept in place.
int Compiler::floatExpression(TfsCustomVariable* item, Value* target)
{
    FloatProgram program;
    int depth = 0;
    int most = 0;
    bool integer = false;
    if (!floatSteps(item, program, depth, most, integer))
        return -1;
    return floatInstruction(std::move(program), integer, target);
}

// The same for a compound assignment: the variable op the expression.
int Compiler::floatCompound(TfsCustomVariable* var, TfsCustomVariable* item, Op op, Value* target)
{
    FloatProgram program;
    int depth = 0;
    int most = 0;
    bool integer = false;
    const int operation = op == Op::Add        ? FloatStep::Add
                          : op == Op::Subtract ? FloatStep::Subtract
                          : op == Op::Multiply ? FloatStep::Multiply
                                               : FloatStep::Divide;
    if (!floatOperation(var, item, operation, program, depth, most, integer))
        return -1;
    return floatInstruction(std::move(program), integer, target);
}

int Compiler::floatInstruction(FloatProgram&& program, bool integer, Value* target)
{
    if (integer || program.steps.size() < 2)
        return -1;
    program.steps.emplace_back();
    const int i = put(Op::FloatExpression);
    at(i).ptr = target;
    at(i).target2 = int(FCode.floats.size());
    FCode.floats.push_back(std::move(program));
    return i;
}

// An operand of a floating expression: its kind (FloatStep::Operand) and where it is, -1
// for an operation, -2 for anything else; integer tells whether it is an Integer by its
// declaration.
int Compiler::floatOperand(TfsCustomVariable* item, FloatStep& step, bool& integer)
{
    if (auto* e = dynamic_cast<TfsExpression*>(item))
        item = e->Root();
    if (!item)
        return -2;
    if (dynamic_cast<TfsOperatorNode*>(item))
        return -1;
    if (typeid(*item) == typeid(TfsOperandNode)) {
        const Value value = item->GetValue();
        if (value.type() == varDouble)
            step.constant = value.asDouble();
        else if (value.type() == varInteger)
            step.constant = double(value.asInt());
        else
            return -2;
        integer = value.type() == varInteger;
        return FloatStep::Constant;
    }
    if (!keptInPlace(item))
        return -2;
    const TfsVarType kind = item->Typ();
    if (kind != fvtFloat && kind != fvtInt)
        return -2;
    step.source = expression(item);
    integer = kind == fvtInt;
    return kind == fvtFloat ? FloatStep::Floating : FloatStep::Integer;
}

// The steps leaving the value of item as the running value; depth counts the values
// saved.
bool Compiler::floatSteps(TfsCustomVariable* item, FloatProgram& program, int& depth, int& most, bool& integer)
{
    if (auto* e = dynamic_cast<TfsExpression*>(item))
        item = e->Root();
    FloatStep step;
    const int operand = floatOperand(item, step, integer);
    if (operand == -2)
        return false;
    if (operand >= 0) {
        step.kind = (unsigned char)(FloatStep::Load * 3 + operand);
        program.steps.push_back(step);
        most = std::max(most, ++depth);
        return most <= kFloatDepth;
    }
    auto* op = static_cast<TfsOperatorNode*>(item);
    int operation;
    switch (op->Op()) {
    case opPlus:
        if (op->IsStrCat())
            return false;
        operation = FloatStep::Add;
        break;
    case opMinus: operation = FloatStep::Subtract; break;
    case opMul: operation = FloatStep::Multiply; break;
    case opDivFloat: operation = FloatStep::Divide; break;
    default: return false;
    }
    return floatOperation(op->Left(), op->Right(), operation, program, depth, most, integer);
}

// The steps of left operation right.
bool Compiler::floatOperation(TfsCustomVariable* leftItem, TfsCustomVariable* rightItem, int operation,
                              FloatProgram& program, int& depth, int& most, bool& integer)
{
    bool left = false, right = false;
    if (!floatSteps(leftItem, program, depth, most, left))
        return false;
    FloatStep last;
    const int rightOperand = floatOperand(rightItem, last, right);
    if (rightOperand == -2)
        return false;
    if (rightOperand >= 0) {
        last.kind = (unsigned char)(operation * 3 + rightOperand);
    } else {
        if (!floatSteps(rightItem, program, depth, most, right))
            return false;
        last.kind = (unsigned char)(FloatStep::SavedAdd + operation - FloatStep::Add);
        --depth;
    }
    if (operation == FloatStep::Multiply && left && right)
        return false;
    integer = left && right && operation != FloatStep::Divide;
    program.steps.push_back(last);
    return true;
}

// The form of an arithmetic operation that tries floating operands first, and back.
Op Compiler::floating(Op op)
{
    switch (op) {
    case Op::Add: return Op::FloatAdd;
    case Op::Subtract: return Op::FloatSubtract;
    case Op::Multiply: return Op::FloatMultiply;
    case Op::Divide: return Op::FloatDivide;
    default: return op;
    }
}

Op Compiler::generic(Op op)
{
    switch (op) {
    case Op::FloatAdd: return Op::Add;
    case Op::FloatSubtract: return Op::Subtract;
    case Op::FloatMultiply: return Op::Multiply;
    case Op::FloatDivide: return Op::Divide;
    default: return op;
    }
}

// Short circuit into r: the left value, unless it lets the right one decide. Either
// side that is a short circuit itself goes into r as well.
void Compiler::shortCircuit(TfsOperatorNode* op, int r)
{
    const auto side = [&](TfsCustomVariable* item) {
        if (auto* e = dynamic_cast<TfsExpression*>(item))
            item = e->Root();
        if (auto* inner = dynamic_cast<TfsOperatorNode*>(item);
            inner && (inner->Op() == opAnd || inner->Op() == opOr) && inner->OptimizeBool()) {
            shortCircuit(inner, r);
            return;
        }
        const Source v = expression(item);
        if (!computedInto(v, r)) {
            const int mv = put(Op::Move);
            at(mv).dst = r;
            at(mv).a = v;
        }
    };
    const int base = FNextReg;
    side(op->Left());
    freeFrom(base);
    // A comparison just computed into r jumps by itself.
    const bool whenTrue = op->Op() != opAnd;
    int j = here() - 1;
    if (j >= 0 && FJoin != here() && at(j).dst == r && !at(j).ptr && at(j).op >= Op::Equal
        && at(j).op <= Op::GreaterOrEqual) {
        at(j).sub = (unsigned char)(int(at(j).op) - int(Op::Equal) + (whenTrue ? 16 : 0));
        at(j).op = Op::CompareJump;
    } else {
        j = put(whenTrue ? Op::JumpIf : Op::JumpIfNot);
        at(j).a = inRegister(r);
    }
    side(op->Right());
    freeFrom(base);
    at(j).target = here();
    FJoin = here();
}

// A value just computed into a temporary by the last instruction, which is made to
// compute it into r instead; false when it is elsewhere, or reaches here by a jump too.
bool Compiler::computedInto(const Source& s, int r)
{
    if (s.ptr || s.local || s.reg < 0 || here() == 0 || FJoin == here())
        return false;
    Instr& last = at(here() - 1);
    if (last.dst != s.reg || last.ptr)
        return false;
    switch (generic(last.op)) {
    case Op::Add: case Op::Subtract: case Op::Multiply: case Op::IntDivide: case Op::Modulo: case Op::Divide:
    case Op::Equal: case Op::NotEqual: case Op::Less: case Op::LessOrEqual: case Op::Greater:
    case Op::GreaterOrEqual: case Op::Not: case Op::Negate:
        last.dst = r;
        return true;
    default: return false;
    }
}

} // namespace orv::script::vm
