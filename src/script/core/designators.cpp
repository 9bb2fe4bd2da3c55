#include "script/core/designators.h"

#include <algorithm>
#include <optional>
#include <typeinfo>

#include "platform/core/reflection.h"
#include "script/core/expressions.h"
#include "script/core/objects.h"
#include "script/core/scratch.h"
#include "script/core/script.h"
#include "script/core/vm.h"
#include "script/front/ilparser.h"
#include "script/front/messages.h"
#include "script/front/xml.h"

namespace orv::script {

using orv::script::Value;
using orv::script::ValueScratch;

using orv::script::LocalsKeeper;

TfsDesignatorItem::~TfsDesignatorItem()
{
    if (FOwnsRef)
        delete FRef;
}

void TfsDesignatorItem::PrepareArguments()
{
    {
        FArguments.clear();
        for (int i = 0; i < Count(); ++i)
            FArguments.push_back(orv::script::operandOf(Items(i)));
        FArgumentsFor = Count();
    }
}

TfsDesignator::TfsDesignator(TfsScript* AProgram)
    : TfsCustomVariable(QString(), fvtInt, QString()), FProgram(AProgram)
{
    FShape = Shape::Designator;
    FMainProg = AProgram;
    for (TfsScript* s = AProgram; s; s = s->Parent()) {
        if (s->MainProg()) {
            FMainProg = s;
            break;
        }
    }
    if (AProgram && FMainProg != AProgram)
        AProgram->SetUseClassLateBinding(FMainProg->UseClassLateBinding());
}

TfsDesignator::~TfsDesignator() = default;

void TfsDesignator::SetLateBindingXmlSource(std::unique_ptr<TfsXMLItem> Source, bool NeedDeclareVars)
{
    FLateBindingXmlSource = std::move(Source);
    FLateNeedDeclareVars = NeedDeclareVars;
}

void TfsDesignator::Finalize()
{
    FKind = dkOther;
    const int n = Count();
    if (n == 0)
        return;
    TfsCustomVariable* last = Items(n - 1)->Ref();
    FTyp = last->Typ();
    FTypeName = last->TypeName();
    if (FTyp == fvtConstructor) {
        FTyp = fvtClass;
        FTypeName = n > 1 ? Items(n - 2)->Ref()->TypeName() : QString();
    }
    FIsReadOnly = last->IsReadOnly();

    // What each step is, decided once instead of at every walk.
    for (int i = 0; i < n; ++i) {
        TfsDesignatorItem* step = Items(i);
        TfsCustomVariable* s = step->Ref();
        using Role = TfsDesignatorItem::Role;
        using Shape = TfsCustomVariable::Shape;
        switch (s->ItemShape()) {
        case Shape::Designator:
            step->FRole = Role::Designator;
            break;
        case Shape::Procedure:
            step->FRole = Role::Procedure;
            break;
        case Shape::Method:
            step->FRole = s->Typ() == fvtConstructor && i > 0 && Items(i - 1)->Ref()->ItemShape() == Shape::Class
                              ? Role::Constructor
                              : Role::Helper;
            break;
        case Shape::Helper:
            step->FRole = Role::Helper;
            break;
        default:
            step->FRole = Role::Plain;
            break;
        }
    }

    TfsCustomVariable* first = Items(0)->Ref();
    // A variable or a parameter, read and written where it keeps its array.
    const bool kept = first->ItemShape() == TfsCustomVariable::Shape::Variable
                      || (first->ItemShape() == TfsCustomVariable::Shape::Param && !first->IsReadOnly());
    FElementOfVariant = n == 2 && Items(0)->FRole == TfsDesignatorItem::Role::Plain && Items(0)->Count() == 0
                        && kept && first->Storage()
                        && Items(1)->FRole == TfsDesignatorItem::Role::Helper
                        && dynamic_cast<TfsArrayHelper*>(Items(1)->Ref())
                        && Items(1)->Ref()->Name() == QLatin1String("__ArrayHelper");
    FConstantsFrom = -1;
    FMemberOfVariable = false;
    if (n == 2 && !FElementOfVariant && Items(0)->FRole == TfsDesignatorItem::Role::Plain && Items(0)->Count() == 0
        && first->ItemShape() == TfsCustomVariable::Shape::Variable && Items(1)->FRole == TfsDesignatorItem::Role::Helper
        && !Items(1)->Ref()->IsMacro()) {
        TfsCustomVariable* member = Items(1)->Ref();
        FMemberOfVariable = true;
        for (int i = 0; i < member->Count(); ++i)
            FMemberOfVariable = FMemberOfVariable && !member->Params(i)->IsVarParam();
    }
    if (n == 1 && first->IsVariable()) {
        FKind = dkVariable;
        FRefItem = first;
    } else if (n == 2 && first->ItemShape() == Shape::StringVariable && Items(1)->Count() > 0) {
        FKind = dkStringArray;
        FRefItem = first;
        FRef1 = Items(1)->Items(0);
    } else if (n == 2 && (first->IsVariable() || kept) && first->Typ() == fvtArray && Items(1)->Ref() == first->RefItem()) {
        FKind = dkArray;
        FRefItem = first;
        FRef1 = first->RefItem();
        FRef2 = Items(1);
    }
}

TfsDesignatorItem* TfsDesignator::ProcedureCall() const
{
    if (FLateBindingXmlSource || FItems.size() != 1 || Items(0)->FRole != TfsDesignatorItem::Role::Procedure)
        return nullptr;
    return Items(0);
}

TfsDesignatorItem* TfsDesignator::PlainCall() const
{
    if (FLateBindingXmlSource || FItems.size() != 1 || Items(0)->FRole != TfsDesignatorItem::Role::Helper
        || Items(0)->Ref()->ItemShape() != TfsCustomVariable::Shape::Method)
        return nullptr;
    return Items(0);
}

TfsCustomVariable* TfsDesignator::PlainItem() const
{
    if (FLateBindingXmlSource || FItems.size() != 1 || Items(0)->Count() != 0
        || Items(0)->FRole != TfsDesignatorItem::Role::Plain)
        return nullptr;
    return Items(0)->Ref();
}

void TfsDesignator::TruncateSteps(int Count)
{
    while (int(FItems.size()) > Count) {
        delete FItems.back();
        FItems.pop_back();
    }
}

void TfsDesignator::Borrow(TfsDesignator* ADesignator)
{
    FItems.swap(ADesignator->FItems);
    FKind = ADesignator->FKind;
    FRef1 = ADesignator->FRef1;
    FRef2 = ADesignator->FRef2;
    FElementOfVariant = ADesignator->FElementOfVariant;
    FMemberOfVariable = ADesignator->FMemberOfVariable;
    FConstantsFrom = -1;
    FTyp = ADesignator->FTyp;
    FTypeName = ADesignator->FTypeName;
    FIsReadOnly = ADesignator->FIsReadOnly;
    FRefItem = ADesignator->FRefItem;
}

void TfsDesignator::ResolveLateBinding()
{
    std::unique_ptr<TfsXMLItem> source = std::move(FLateBindingXmlSource);
    TfsILParser parser(FProgram);
    parser.SetNeedDeclareVars(FLateNeedDeclareVars);
    std::unique_ptr<TfsDesignator> resolved(parser.DoDesignator(source.get(), FProgram, emNone));
    // Steps that this designator held so far go with the resolved designator.
    Borrow(resolved.get());
    // What was prepared from the unresolved path is made again.
    Changed();
}

namespace {

// The variable of a late path holds a value of a routine's frame while the path is
// resolved: the resolution looks at what the variable keeps.
struct HeldForResolution {
    Value* kept;
    Value* held;
    HeldForResolution(TfsCustomVariable* variable, Value* Held)
        : kept(Held && variable ? variable->Storage() : nullptr), held(Held)
    {
        if (kept)
            kept->swap(*held);
    }
    ~HeldForResolution()
    {
        if (kept)
            kept->swap(*held);
    }
    HeldForResolution(const HeldForResolution&) = delete;
    HeldForResolution& operator=(const HeldForResolution&) = delete;
};

} // namespace

void TfsDesignator::ResolveHolding(Value* Held)
{
    if (!FLateBindingXmlSource)
        return;
    const HeldForResolution held(FItems.empty() ? nullptr : Items(0)->Ref(), Held);
    ResolveLateBinding();
}

std::unique_ptr<TfsDesignator> TfsDesignator::ResolvedCopyHolding(Value* Held)
{
    if (!FLateBindingXmlSource || FItems.empty())
        return nullptr;
    const HeldForResolution held(Items(0)->Ref(), Held);
    TfsILParser parser(FProgram);
    parser.SetNeedDeclareVars(FLateNeedDeclareVars);
    parser.SetAheadOfUse(true);
    // The parser may mark the source as it reads it: the path keeps its own untouched.
    TfsXMLItem source;
    source.Assign(FLateBindingXmlSource.get());
    return std::unique_ptr<TfsDesignator>(parser.DoDesignator(&source, FProgram, emNone));
}

Value TfsDesignator::GetValue()
{
    return Walk(nullptr);
}

void TfsDesignator::SetValue(const Value& Value)
{
    Walk(&Value);
}

Value TfsDesignator::CallProcedure(TfsDesignatorItem* step)
{
    const std::vector<orv::script::Operand>& arguments = step->Arguments();
    const size_t argc = arguments.size();
    ValueScratch<4> args(argc);
    for (size_t j = 0; j < argc; ++j)
        args[j] = arguments[j].value();
    return CallWith(step, args.data(), argc);
}

Value TfsDesignator::CallWith(TfsDesignatorItem* step, Value* args, size_t argc, bool writeBack, Value* const* kept)
{
    auto* proc = static_cast<TfsProcVariable*>(step->FRef);
    Value result;
    if (proc->Executing()) {
        LocalsKeeper keeper(proc);
        result = Enter(step, args, argc, kept);
    } else {
        result = Enter(step, args, argc, kept);
    }
    // Written back once the caller's own locals are in place again: an argument may be
    // a parameter or local of the same procedure, called from itself.
    const size_t count = writeBack ? std::min(argc, size_t(proc->Count())) : 0;
    for (size_t j = 0; j < count; ++j)
        if (proc->Params(int(j))->IsVarParam()) [[unlikely]]
            step->Items(int(j))->SetValue(args[j]);
    return result;
}

// The arguments were all read before: an argument may read a parameter of the same
// procedure. The parameters passed by reference leave their last values in args.
Value TfsDesignator::Enter(TfsDesignatorItem* step, Value* args, size_t argc, Value* const* keptAt)
{
    auto* proc = static_cast<TfsProcVariable*>(step->FRef);
    const size_t count = std::min(argc, size_t(proc->Count()));
    bool anyReference = false;
    for (size_t j = 0; j < count; ++j) {
        TfsParamItem* param = proc->Params(int(j));
        if (param->IsReadOnly())
            param->SetValue(args[j]);
        else
            *param->PValue() = std::move(args[j]);
        anyReference = anyReference || param->IsVarParam();
    }
    // A text passed by reference from a variable or parameter, an array from one that
    // nothing the routine runs can reach, is lent to the parameter for appending: a text
    // or array built through the parameter grows where it is. An array is given back
    // when the call ends, as it was when the call failed.
    orv::script::Lendings lending;
    if (anyReference && !TfsScript::AnyRunLineHandler() && !TfsCustomVariable::AnyProvider()) [[unlikely]]
        for (size_t j = 0; j < count && !lending.full(); ++j) {
            TfsParamItem* param = proc->Params(int(j));
            if (!param->IsVarParam() || param->IsReadOnly() || !(param->PValue()->isText() || param->PValue()->isArray()))
                continue;
            const Value& given = *param->PValue();
            // Where the caller keeps it: a place only the caller reaches (a register of
            // compiled code), which nothing the routine runs can read or write.
            if (keptAt && keptAt[j]) {
                if (keptAt[j]->identical(given) && keptAt[j]->shared())
                    lending.lend(*keptAt[j], int(j));
                continue;
            }
            // A plain variable of the script, or a parameter, read where it is kept.
            const orv::script::Operand& argument = step->Arguments()[j];
            TfsCustomVariable* var = argument.item;
            Value* kept = var && argument.direct && (argument.provided == var || var->ItemShape() == Shape::Param)
                                  && (var->IsVariable() || var->ItemShape() == Shape::Param) && !var->IsReadOnly()
                              ? var->Storage()
                              : nullptr;
            if (!kept || argument.direct != kept || !kept->identical(given) || !kept->shared()
                || (!given.isText() && !orv::script::vm::routineLeavesAlone(proc, var)))
                continue;
            lending.lend(*kept, int(j));
        }
    Value result = proc->TfsProcVariable::GetValue();
    lending.finish(false);
    for (size_t j = 0; j < count; ++j) {
        TfsParamItem* param = proc->Params(int(j));
        if (param->IsVarParam()) [[unlikely]]
            args[j] = lending.lentTo(int(j)) ? std::move(*param->PValue()) : *param->PValue();
    }
    return result;
}

Value TfsDesignator::Walk(const Value* Write)
{
    if (FLateBindingXmlSource)
        ResolveLateBinding();
    using Role = TfsDesignatorItem::Role;
    if (!Write && FItems.size() == 1 && Items(0)->FRole == Role::Procedure)
        return CallProcedure(Items(0));
    // Length of one argument: its direct function with the argument as it is, as compiled
    // code calls it.
    if (!Write && FItems.size() == 1 && Items(0)->FRole == Role::Helper
        && Items(0)->Ref()->ItemShape() == TfsCustomVariable::Shape::Method) {
        auto* method = static_cast<TfsMethodHelper*>(Items(0)->Ref());
        if (method->GetDirectForm() == TfsMethodHelper::DirectForm::TextLength && method->Direct()
            && Items(0)->Count() == 1 && method->Count() == 1 && !method->Params(0)->IsReadOnly()
            && typeid(*this) == typeid(TfsDesignator)) {
            Value tmp;
            return method->Direct()(&Items(0)->Arguments()[0].get(tmp));
        }
    }
    // Arguments left out may be added to the last step after the path was finished.
    if (IsElementOfVariant())
        return ElementOfVariant(Write);
    if (FMemberOfVariable && FItems.size() == 2
        && (Items(1)->Count() <= 1 || Items(1)->Ref()->ItemShape() == TfsCustomVariable::Shape::Method))
        return MemberOfVariable(Write);
    return WalkSteps(Write);
}

TfsDesignatorItem* TfsDesignator::MemberRead() const
{
    // What the walk reads by MemberOfVariable, and nothing it reads before.
    if (typeid(*this) != typeid(TfsDesignator) || FLateBindingXmlSource || !FMemberOfVariable || FItems.size() != 2
        || (Items(1)->Count() > 1 && Items(1)->Ref()->ItemShape() != TfsCustomVariable::Shape::Method))
        return nullptr;
    return Items(1);
}

// The walk of a variable and one member of what it holds (a property, a method with its
// arguments, an indexed property with its indexes), none of whose parameters is passed by
// reference: the same steps in the same order, without the walk's general bookkeeping.
// Every argument is computed before any parameter takes one, as the walk does: an
// argument may call the same member.
Value TfsDesignator::MemberOfVariable(const Value* Write)
{
    TfsCustomVariable* variable = Items(0)->FRef;
    TfsDesignatorItem* step = Items(1);
    const Value v = variable->GetValue();
    const int argc = step->Count();
    if (argc == 0)
        return MemberWith(v, nullptr, 0, Write);
    if (argc == 1) {
        const Value arg = step->Items(0)->GetValue();
        return MemberWith(v, &arg, 1, Write);
    }
    ValueScratch<6> args{size_t(argc)};
    for (int j = 0; j < argc; ++j)
        args[size_t(j)] = step->Items(j)->GetValue();
    return MemberWith(v, args.data(), argc, Write);
}

Value TfsDesignator::MemberWith(const Value& Object, const Value* Args, int Count, const Value* Write)
{
    auto* member = static_cast<TfsCustomHelper*>(Items(1)->FRef);
    const int given = std::min(Count, member->Count());
    for (int j = 0; j < given; ++j)
        member->Params(j)->SetValue(Args[j]);
    member->SetParentRef(Items(0)->FRef);
    member->SetParentValue(Object);
    member->SetProg(FProgram);
    if (Write) {
        member->SetValue(*Write);
        releaseParams(member, given);
        return Object;
    }
    Value result = member->GetValue();
    releaseParams(member, given);
    return result;
}

namespace {

// Whether computing an index runs no code: constants, values read where they are kept
// and operators on them.
bool computesOnly(TfsCustomVariable* item, int depth = 0)
{
    if (!item || depth > 32)
        return false;
    if (auto* e = dynamic_cast<TfsExpression*>(item))
        return computesOnly(e->Root(), depth + 1);
    if (typeid(*item) == typeid(TfsOperandNode))
        return true;
    if (auto* op = dynamic_cast<TfsOperatorNode*>(item))
        return op->Op() != opIn && op->Op() != opIs && computesOnly(op->Left(), depth + 1)
               && (!op->Right() || computesOnly(op->Right(), depth + 1));
    return orv::script::Operand::of(item).direct != nullptr;
}

} // namespace

bool TfsDesignator::IsElementOfVariant()
{
    if (!FElementOfVariant || FLateBindingXmlSource || FItems.size() != 2)
        return false;
    TfsDesignatorItem* step = Items(1);
    if (FConstantsFrom != step->Count()) {
        // The indexes after the first are the constants the builder put for those left
        // out, or read where they are kept: computing them or not changes nothing, so
        // only those the array's dimensions take are read.
        FConstantsFrom = step->Count();
        FConstantIndexes = step->Count() >= 1;
        for (int j = 1; j < step->Count() && FConstantIndexes; ++j)
            FConstantIndexes = computesOnly(step->Items(j));
    }
    return FConstantIndexes;
}

// The walk reads the variable (its value provider answering, when it has one), then the
// indexes, then the element of the array the variable keeps.
Value TfsDesignator::ElementOfVariant(const Value* Write)
{
    TfsCustomVariable* variable = Items(0)->FRef;
    Value provided;
    if (variable->HasProvider()) [[unlikely]]
        provided = variable->GetValue();
    Value tmp, tmp2, tmp3;
    const Value& index = Items(1)->Arguments()[0].get(tmp);
    const Value* second = Items(1)->Count() > 1 ? &Items(1)->Arguments()[1].get(tmp2) : nullptr;
    const Value* third = Items(1)->Count() > 2 ? &Items(1)->Arguments()[2].get(tmp3) : nullptr;
    return ElementAt(index, second, third, Write, variable->HasProvider() ? &provided : nullptr);
}

Value TfsDesignator::ElementOfVariantAt(const Value& Index, const Value* Second, const Value* Third, const Value* Write)
{
    TfsCustomVariable* variable = Items(0)->FRef;
    Value tmp, tmp3;
    if (!Second && Items(1)->Count() > 1)
        Second = &Items(1)->Arguments()[1].get(tmp);
    if (!Third && Items(1)->Count() > 2)
        Third = &Items(1)->Arguments()[2].get(tmp3);
    if (variable->HasProvider()) {
        const Value provided = variable->GetValue();
        return ElementAt(Index, Second, Third, Write, &provided);
    }
    return ElementAt(Index, Second, Third, Write, nullptr);
}

namespace {

// An element of an array of one or two dimensions not shared with another value, read
// (into Read) or written where it is kept; false when the array helper's rules decide (the
// array written into its own element among them).
bool elementInPlace(Value& array, const Value& Index, const Value* Second, const Value* Write, Value& Read)
{
    if (Index.type() != orv::script::varInteger || Write == &array) [[unlikely]]
        return false;
    const bool two = Second && Second->type() == orv::script::varInteger;
    if (Write) {
        Value* element = array.mutableAt1(Index.asInt());
        if (!element && two)
            element = array.mutableAt2(Index.asInt(), Second->asInt());
        if (!element)
            return false;
        *element = *Write;
        Read = Value::null();
        return true;
    }
    const Value* element = array.at1(Index.asInt());
    if (!element && two)
        element = array.at2(Index.asInt(), Second->asInt());
    if (!element)
        return false;
    Read = *element;
    return true;
}

} // namespace

Value TfsDesignator::ElementAt(const Value& Index, const Value* Second, const Value* Third, const Value* Write,
                               const Value* Provided)
{
    Value result;
    if (elementInPlace(*Items(0)->FRef->Storage(), Index, Second, Write, result)) [[likely]]
        return result;
    return ElementByHelper(nullptr, Index, Second, Third, Write, Provided);
}

Value TfsDesignator::ElementHeld(Value& Held, const Value& Index, const Value* Second, const Value* Third,
                                 const Value* Write)
{
    Value result;
    if (elementInPlace(Held, Index, Second, Write, result))
        return result;
    return ElementByHelper(&Held, Index, Second, Third, Write, nullptr);
}

// The array helper given the indexes as the walk gives them (those past the ones computed
// already read by the step), and the variable as its parent: written where the variable
// keeps its value, or where Held keeps it for the variable.
Value TfsDesignator::ElementByHelper(Value* Held, const Value& Index, const Value* Second, const Value* Third,
                                     const Value* Write, const Value* Provided)
{
    TfsCustomVariable* variable = Items(0)->FRef;
    TfsDesignatorItem* step = Items(1);
    auto* helper = static_cast<TfsCustomHelper*>(step->FRef);
    helper->Params(0)->SetValue(Index);
    const int count = std::min(step->Count(), helper->Count());
    for (int j = 1; j < count; ++j)
        helper->Params(j)->SetValue(j == 1 && Second  ? *Second
                                    : j == 2 && Third ? *Third
                                                      : step->Items(j)->GetValue());
    helper->SetProg(FProgram);
    if (Held) {
        // The helper writes its parent value where it is: the held value lends it its
        // own for the while, and takes it back however the write ends. The held array
        // written into its own element goes in as it was before the lending.
        Value before;
        if (Write == Held) [[unlikely]] {
            before = *Held;
            Write = &before;
        }
        helper->SetParentRef(nullptr);
        struct Lent {
            TfsCustomHelper* helper;
            Value& held;
            ~Lent() { helper->SwapParentValue(held); }
        } lent{helper, *Held};
        helper->SwapParentValue(*Held);
        if (Write) {
            helper->SetValue(*Write);
            releaseParams(helper, count);
            return Value::null();
        }
        Value result = helper->GetValue();
        releaseParams(helper, count);
        return result;
    }
    helper->SetParentRef(variable);
    if (Write) {
        // Written where the variable keeps the array: a copy held here would make it copy
        // itself whole.
        helper->SetParentValue(Provided ? *Provided : Value::null());
        helper->SetValue(*Write);
        releaseParams(helper, count);
        return Value::null();
    }
    helper->SetParentValue(Provided ? *Provided : *variable->Storage());
    Value result = helper->GetValue();
    helper->SetParentValue(Value::null());
    releaseParams(helper, count);
    return result;
}

namespace {

TfsCustomExpression* arg(TfsDesignatorItem* step, int j)
{
    return step->Items(j);
}

// Where a plain variable or a parameter keeps the value an argument read from it, when
// that value is a text or an array it shares with nothing else but the argument.
Value* handedOverFrom(TfsCustomExpression* argument, const Value& value)
{
    if (!value.shared())
        return nullptr;
    auto* e = dynamic_cast<TfsExpression*>(argument);
    TfsCustomVariable* var = e ? e->SingleItem() : nullptr;
    if (var && var->ItemShape() == TfsCustomVariable::Shape::Designator)
        var = static_cast<TfsDesignator*>(var)->PlainItem();
    if (!var || var->IsReadOnly() || !(var->IsVariable() || var->ItemShape() == TfsCustomVariable::Shape::Param)
        || var->OnGetVarValue())
        return nullptr;
    Value* kept = var->Storage();
    // The same shared text or array, not merely an equal one.
    if (!kept || !kept->shared() || kept->type() != value.type() || kept->asInt64() != value.asInt64())
        return nullptr;
    return kept;
}

// The values handed over to parameters for a call, given back when it fails.
class HandedOver {
public:
    HandedOver() = default;
    HandedOver(const HandedOver&) = delete;
    HandedOver& operator=(const HandedOver&) = delete;
    ~HandedOver()
    {
        for (const auto& [kept, param] : FHanded)
            if (kept->isEmpty())
                *kept = std::move(*param->PValue());
    }
    void add(Value* kept, TfsParamItem* param) { FHanded.emplace_back(kept, param); }
    bool holds(const TfsParamItem* param) const
    {
        for (const auto& h : FHanded)
            if (h.second == param)
                return true;
        return false;
    }
    // The call went through: the values go back by the usual write-back.
    void done() { FHanded.clear(); }

private:
    std::vector<std::pair<Value*, TfsParamItem*>> FHanded;
};

} // namespace

void releaseParams(TfsCustomVariable* routine, int count)
{
    // The parameters of a host routine let go of the texts and arrays a call gave them:
    // kept there, the caller's text would be shared, and copied the next time it grows.
    for (int j = 0; j < count; ++j) {
        TfsParamItem* param = routine->Params(j);
        if (!param->IsVarParam() && param->PValue()->shared())
            param->PValue()->clear();
    }
}

Value TfsDesignator::WalkSteps(const Value* Write)
{
    using Role = TfsDesignatorItem::Role;
    Value v = Value::null();
    TfsCustomVariable* prev = nullptr;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        TfsDesignatorItem* step = Items(i);
        TfsCustomVariable* s = step->FRef;
        if (step->FRole == Role::Designator) {
            v = s->GetValue();
            prev = s;
            continue;
        }
        std::optional<LocalsKeeper> keeper;
        if (step->FRole == Role::Procedure && static_cast<TfsProcVariable*>(s)->Executing())
            keeper.emplace(static_cast<TfsProcVariable*>(s));

        const int argc = step->Count();
        // A host routine changes an argument passed by reference where it is: a plain
        // variable hands its text or array over for the call instead of sharing it, so
        // that growing it one piece at a time does not copy it each time. An error gives
        // the value back.
        HandedOver handed;
        if (argc > 0) {
            ValueScratch<6> args{size_t(argc)};
            for (int j = 0; j < argc; ++j) {
                TfsCustomExpression* arg = step->Items(j);
                if (s->IsMacro())
                    args[size_t(j)] = Value(static_cast<TfsExpression*>(arg)->Source());
                else
                    args[size_t(j)] = arg->GetValue();
            }
            const int count = std::min(argc, s->Count());
            // Only a built-in that runs no code of the script: anything else might look at
            // the variable while it is handed over.
            auto* method = step->FRole == Role::Helper && s->ItemShape() == Shape::Method
                               ? static_cast<TfsMethodHelper*>(s)
                               : nullptr;
            const bool hostAlone = method && method->LeavesScriptAlone();
            for (int j = 0; j < count; ++j) {
                TfsParamItem* param = s->Params(j);
                if (step->FRole == Role::Helper && param->IsVarParam() && !param->IsReadOnly() && hostAlone)
                    if (Value* kept = handedOverFrom(arg(step, j), args[size_t(j)])) {
                        kept->clear();
                        *param->PValue() = std::move(args[size_t(j)]);
                        handed.add(kept, param);
                        continue;
                    }
                param->SetValue(args[size_t(j)]);
            }
        }

        if (step->FRole == Role::Helper || step->FRole == Role::Constructor) {
            auto* helper = static_cast<TfsCustomHelper*>(s);
            helper->SetParentRef(prev);
            helper->SetParentValue(v);
            helper->SetProg(FProgram);
        }
        prev = s;
        if (Write && i == n - 1) {
            // An element is written where its array is kept: the copies the walk read on
            // the way would make the array copy itself whole for every element.
            if (step->FRole == Role::Helper && i > 0 && Items(i - 1)->Ref()->Storage() && dynamic_cast<TfsArrayHelper*>(s)) {
                v = Value();
                static_cast<TfsCustomHelper*>(s)->SetParentValue(Value::null());
            }
            s->SetValue(*Write);
        } else if (step->FRole == Role::Constructor) {
            // The object comes from the class's registered factory, fully made; the
            // constructor member then sets it up with its arguments.
            auto* cls = static_cast<TfsClassVariable*>(Items(i - 1)->Ref());
            auto* method = static_cast<TfsMethodHelper*>(s);
            if (!cls->ClassRef())
                throw orv::platform::Exception(fsMessage(TfsMessage::SClassRequired));
            orv::platform::rtti::Object* object = cls->ClassRef()->create(nullptr);
            method->SetConstructed(object);
            try {
                Value result = method->GetValue();
                method->SetConstructed(nullptr);
                orv::platform::rtti::Object* made = nullptr;
                v = orv::script::tryValueObject(result, made) && made ? result : orv::script::objectValue(object);
            } catch (...) {
                method->SetConstructed(nullptr);
                delete object;
                throw;
            }
        } else {
            v = s->GetValue();
        }

        // Written back once the caller's own locals are in place again.
        const int count = std::min(argc, s->Count());
        if (step->FRole == Role::Helper)
            releaseParams(s, count);
        bool anyReference = false;
        for (int j = 0; j < count; ++j)
            anyReference = anyReference || s->Params(j)->IsVarParam();
        if (anyReference) [[unlikely]] {
            ValueScratch<6> finals{size_t(count)};
            for (int j = 0; j < count; ++j)
                if (s->Params(j)->IsVarParam())
                    finals[size_t(j)] = handed.holds(s->Params(j)) || step->FRole == Role::Helper
                                            ? std::move(*s->Params(j)->PValue())
                                            : *s->Params(j)->PValue();
            handed.done();
            keeper.reset();
            for (int j = 0; j < count; ++j)
                if (s->Params(j)->IsVarParam())
                    step->Items(j)->SetValue(finals[size_t(j)]);
        }
    }
    return v;
}

// ---------------------------------------------------------------------------------------
// Shortcuts

Value TfsStringDesignator::GetValue()
{
    const qint64 position = FRef1->GetValue().toInt64();
    const Value& text = *FRefItem->Storage();
    return TfsStringHelper::CharAt(text.text(), position);
}

void TfsStringDesignator::SetValue(const Value& Value)
{
    const qint64 position = FRef1->GetValue().toInt64();
    orv::script::Value& text = *FRefItem->Storage();
    TfsStringHelper::SetCharAt(text.mutableText(), position, Value);
}

int TfsArrayDesignator::Indexes(int* Out)
{
    const std::vector<orv::script::Operand>& indexes = FRef2->Arguments();
    const int n = int(indexes.size());
    for (int i = 0; i < n && i < 3; ++i) {
        Value tmp;
        const Value& v = indexes[size_t(i)].get(tmp);
        Out[i] = v.type() == orv::script::varInteger ? v.asInt() : v.toInt();
    }
    return n;
}

Value TfsArrayDesignator::GetValue()
{
    if (FRef2->Count() == 1) {
        Value tmp;
        const Value& v = FRef2->Arguments()[0].get(tmp);
        const int index = v.type() == orv::script::varInteger ? v.asInt() : v.toInt();
        const Value& array = *FRefItem->Storage();
        if (const Value* element = array.at1(index))
            return *element;
        return TfsArrayHelper::ReadElement(array, &index, 1);
    }
    int indexes[3];
    const int n = Indexes(indexes);
    return TfsArrayHelper::ReadElement(*FRefItem->Storage(), indexes, std::min(n, 4));
}

void TfsArrayDesignator::SetValue(const Value& Value)
{
    if (FRef2->Count() == 1) {
        orv::script::Value tmp;
        const orv::script::Value& v = FRef2->Arguments()[0].get(tmp);
        const int index = v.type() == orv::script::varInteger ? v.asInt() : v.toInt();
        orv::script::Value& array = *FRefItem->Storage();
        orv::script::Value* element = &Value != &array ? array.mutableAt1(index) : nullptr;
        if (element) {
            *element = Value;
            return;
        }
        TfsArrayHelper::WriteElement(array, &index, 1, Value);
        return;
    }
    int indexes[3];
    const int n = Indexes(indexes);
    TfsArrayHelper::WriteElement(*FRefItem->Storage(), indexes, std::min(n, 4), Value);
}

// ---------------------------------------------------------------------------------------
// Paths in expressions

TfsDesignatorNode::TfsDesignatorNode(TfsDesignator* ADesignator)
    : TfsOperandNode(Value()), FDesignator(ADesignator), FPath(ADesignator)
{
    FShape = Shape::DesignatorNode;
    FTyp = ADesignator->Typ();
    FTypeName = ADesignator->TypeName();
    FVar = ADesignator->IsVariableShortcut() ? ADesignator->RefItem() : ADesignator;
    if (FVar->IsVariable()) {
        FDirect = FVar->Storage();
        FProvided = FVar;
    } else if (FVar->ItemShape() == Shape::Param) {
        FDirect = FVar->Storage();
    }
}

TfsDesignatorNode::~TfsDesignatorNode()
{
    delete FDesignator;
}

TfsCustomVariable* variableOfPath(TfsDesignator* path)
{
    return dynamic_cast<TfsVariableDesignator*>(path) ? path->RefItem() : nullptr;
}

TfsCustomVariable* headOfPath(TfsDesignator* path)
{
    return path->Count() > 0 ? path->Items(0)->Ref() : nullptr;
}

TfsCustomVariable* placeOfPath(TfsCustomVariable* path)
{
    auto* designator = static_cast<TfsDesignator*>(path);
    if (designator->IsVariableShortcut())
        return designator->RefItem();
    // A parameter read by name is read where it is kept.
    TfsCustomVariable* plain = designator->PlainItem();
    if (plain && plain->ItemShape() == TfsCustomVariable::Shape::Param)
        return plain;
    return nullptr;
}

} // namespace orv::script
