#include "script/core/statements.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

#include "platform/core/exceptions.h"
#include "script/core/designators.h"
#include "script/core/expressions.h"
#include "script/core/scratch.h"
#include "script/core/script.h"
#include "script/core/stack.h"
#include "script/core/vm.h"

namespace orv::script {
using namespace orv::platform;
} // namespace orv::script

namespace orv::script {

using orv::script::Value;

} // namespace orv::script

namespace orv::script {

namespace {

// Clears a loop's break flag however the loop ends.
struct BreakReset {
    TfsScript* p;
    ~BreakReset() { p->SetBreakCalled(false); }
};

// After one iteration: true when the loop ends; a continue is consumed.
inline bool loopEnds(TfsScript* p)
{
    if (p->LoopEnds())
        return true;
    p->SetContinueCalled(false);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Lists

TfsStatement::TfsStatement(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos)
    : FProgram(AProgram), FSourcePos(SourcePos), FUnitName(UnitName)
{
}

TfsStatement::~TfsStatement() = default;

TfsStatement* newStatementList(TfsScript* Program)
{
    return new TfsStatement(Program, QString(), QString());
}

void clearStatementList(TfsStatement* List)
{
    List->Clear();
}

void deleteStatementList(TfsStatement* List)
{
    delete List;
}

bool TfsStatement::Notify()
{
    if (TfsScript::AnyRunLineHandler())
        FProgram->NotifyRunLine(FUnitName, FSourcePos);
    return !FProgram->Terminated();
}

void TfsStatement::ExecuteList()
{
    TfsScript* p = FProgram;
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (p->Terminated())
            break;
        auto* statement = static_cast<TfsStatement*>(FItems[i]);
        try {
            statement->Execute();
        } catch (...) {
            orv::script::noteErrorPlace(statement);
            throw;
        }
        if (p->BreakCalled() || p->ContinueCalled() || p->ExitCalled())
            break;
    }
}

void TfsStatement::Execute()
{
    ExecuteList();
}

void TfsStatement::Clear()
{
    // The compiled form names the statements about to go: a script compiled again and
    // again keeps only the latest.
    if (FCompiled)
        FCompiled->release();
    TfsItemList::Clear();
}

// ---------------------------------------------------------------------------------------
// Assignments

TfsAssignmentStmt::~TfsAssignmentStmt()
{
    delete FDesignator;
    delete FExpression;
}

namespace {

// Whether computing a piece of a text built onto `target` leaves the target alone and
// reads nothing the growing changes: constants, other variables, operators and calls of
// the built-ins on such pieces. Calls of the script's own routines may read the target;
// so may other host routines, through the script's code they run (an event): with
// hostCode given, they are let through and it is set, for a caller that reads the target
// first and looks whether it changed.
bool leavesAlone(TfsCustomVariable* item, const TfsCustomVariable* target, int depth = 0, bool* hostCode = nullptr)
{
    if (!item || depth > 64)
        return false;
    if (auto* e = dynamic_cast<TfsExpression*>(item))
        return leavesAlone(e->Root(), target, depth + 1, hostCode);
    if (auto* op = dynamic_cast<TfsOperatorNode*>(item)) {
        if (op->Op() == opIn || op->Op() == opIs)
            return false;
        return leavesAlone(op->Left(), target, depth + 1, hostCode)
               && (!op->Right() || leavesAlone(op->Right(), target, depth + 1, hostCode));
    }
    if (auto* node = dynamic_cast<TfsDesignatorNode*>(item)) {
        TfsDesignator* d = node->Designator();
        // Variables and parameters are kept apart from the target (a parameter holds a
        // copy of its argument), so reading them reads nothing the growing changes.
        if (dynamic_cast<TfsVariableDesignator*>(d))
            return d->RefItem() != target
                   && (dynamic_cast<TfsVariable*>(d->RefItem()) || dynamic_cast<TfsParamItem*>(d->RefItem()));
        if (TfsCustomVariable* plain = d->PlainItem(); plain && dynamic_cast<TfsParamItem*>(plain))
            return plain != target;
        if (typeid(*d) != typeid(TfsDesignator) || d->Count() != 1 || d->LateBindingXmlSource())
            return false;
        TfsDesignatorItem* step = d->Items(0);
        auto* method = dynamic_cast<TfsMethodHelper*>(step->Ref());
        if (!method)
            return false;
        if (!method->LeavesScriptAlone()) {
            if (!hostCode)
                return false;
            *hostCode = true;
        }
        for (int i = 0; i < step->Count(); ++i)
            if (!leavesAlone(step->Items(i), target, depth + 1, hostCode))
                return false;
        return true;
    }
    if (dynamic_cast<TfsSetNode*>(item))
        return false;
    return dynamic_cast<TfsOperandNode*>(item) != nullptr;
}

// The operand an index expression reads: a variable or parameter item, or a constant.
TfsCustomVariable* indexOperand(TfsCustomExpression* index)
{
    auto* e = dynamic_cast<TfsExpression*>(index);
    if (!e)
        return nullptr;
    TfsCustomVariable* single = e->SingleItem();
    if (single)
        return single;
    return e->Root();
}

// Whether two index expressions give the same index without running code: one variable
// or parameter, or equal Integer constants.
bool sameIndex(TfsCustomExpression* a, TfsCustomExpression* b)
{
    TfsCustomVariable* x = indexOperand(a);
    TfsCustomVariable* y = indexOperand(b);
    if (!x || !y)
        return false;
    if (x == y)
        return dynamic_cast<TfsVariable*>(x) || dynamic_cast<TfsParamItem*>(x);
    if (typeid(*x) != typeid(TfsOperandNode) || typeid(*y) != typeid(TfsOperandNode))
        return false;
    const Value u = x->GetValue(), v = y->GetValue();
    return u.type() == orv::script::varInteger && v.type() == orv::script::varInteger && u.asInt() == v.asInt();
}

// The chain of + and & behind its first operand, in source order; the first operand.
template <class Piece>
TfsCustomVariable* appendChain(TfsCustomExpression* expression, std::vector<Piece>& pieces)
{
    TfsCustomVariable* node = expression;
    if (auto* e = dynamic_cast<TfsExpression*>(node))
        node = e->Root();
    while (auto* op = dynamic_cast<TfsOperatorNode*>(node)) {
        if (op->Op() != opPlus || !op->Right())
            break;
        pieces.push_back({op->Right(), op->IsStrCat()});
        node = op->Left();
    }
    std::reverse(pieces.begin(), pieces.end());
    return node;
}

} // namespace

void TfsAssignmentStmt::Optimize()
{
    FVar = FDesignator;
    if (dynamic_cast<TfsVariableDesignator*>(FDesignator))
        FVar = FDesignator->RefItem();
    else if (auto* param = dynamic_cast<TfsParamItem*>(FDesignator->PlainItem()))
        FVar = param; // written where it is kept, as the path's walk would
    FExpr = FExpression;
    if (auto* e = dynamic_cast<TfsExpression*>(FExpression))
        if (TfsCustomVariable* single = e->SingleItem())
            FExpr = single;
    FPlainVar = dynamic_cast<TfsVariable*>(FVar);
    FParam = dynamic_cast<TfsParamItem*>(FVar);
    if (FParam && FParam->IsReadOnly())
        FParam = nullptr;
    FSource = orv::script::operandOf(FExpression);
    if (FExpr != FExpression)
        FSource = orv::script::Operand::of(FExpr);

    // A text built onto itself: the pieces of a chain of + and & whose first operand is
    // the target.
    FAppend.clear();
    FAppendElement = false;
    FReadTargetFirst = false;
    // A text built onto a variable, or onto a parameter (a text passed by reference grows
    // there, then goes back to its variable).
    auto* param = dynamic_cast<TfsParamItem*>(FVar);
    TfsCustomVariable* grown = FPlainVar ? static_cast<TfsCustomVariable*>(FPlainVar) : param;
    if (typeid(*this) == typeid(TfsAssignmentStmt) && grown && !grown->IsReadOnly()
        && (grown->Typ() == fvtString || grown->Typ() == fvtVariant)) {
        std::vector<AppendPiece> pieces;
        auto* first = dynamic_cast<TfsDesignatorNode*>(appendChain(FExpression, pieces));
        // Whether the pieces leave the target alone is asked only of a chain that starts
        // with the target: most assignments are no such chain.
        auto safe = [&] {
            return std::all_of(pieces.begin(), pieces.end(),
                               [&](const AppendPiece& p) { return leavesAlone(p.item, grown, 0, &FReadTargetFirst); });
        };
        TfsDesignator* d = first ? first->Designator() : nullptr;
        const bool onto = d
                          && ((dynamic_cast<TfsVariableDesignator*>(d) && d->RefItem() == grown)
                              || (param && d->PlainItem() == param));
        if (!pieces.empty() && onto && safe())
            FAppend = std::move(pieces);
        else
            FReadTargetFirst = false;
    } else if (typeid(*this) == typeid(TfsAssignmentStmt) && typeid(*FDesignator) == typeid(TfsArrayDesignator)
               && FDesignator->Ref2() && FDesignator->Ref2()->Count() == 1) {
        // An element of an array variable built onto itself: the same element on both
        // sides, and pieces that leave the array alone.
        auto* array = dynamic_cast<TfsVariable*>(FDesignator->RefItem());
        std::vector<AppendPiece> pieces;
        auto* first = dynamic_cast<TfsDesignatorNode*>(appendChain(FExpression, pieces));
        TfsDesignator* source = first ? first->Designator() : nullptr;
        if (array && !array->IsReadOnly() && !array->OnGetVarValue() && !pieces.empty() && source
            && typeid(*source) == typeid(TfsArrayDesignator) && source->RefItem() == array && source->Ref2()
            && source->Ref2()->Count() == 1 && sameIndex(FDesignator->Ref2()->Items(0), source->Ref2()->Items(0))
            && std::all_of(pieces.begin(), pieces.end(),
                           [&](const AppendPiece& p) { return leavesAlone(p.item, array); })) {
            FAppend = std::move(pieces);
            FAppendElement = true;
        }
    }

    if (typeid(*this) == typeid(TfsAssignPlusStmt)) {
        bool hostCode = false;
        FReadTargetFirst = !leavesAlone(FExpression, nullptr, 0, &hostCode) || hostCode;
    }

    FTarget = nullptr;
    FStore = Store::Setter;
    if (dynamic_cast<TfsStringVariable*>(FVar)) {
        FTarget = FVar->Storage();
        FStore = Store::Text;
    } else if (FPlainVar && !FPlainVar->IsReadOnly()) {
        FTarget = FVar->Storage();
        switch (FVar->Typ()) {
        case fvtInt: FStore = Store::Integer; break;
        case fvtBool: FStore = Store::Boolean; break;
        case fvtFloat: FStore = Store::Float; break;
        case fvtString: FStore = Store::Text; break;
        case fvtInt64: FStore = Store::Int64; break;
        case fvtChar: FStore = Store::Setter; break;
        default: FStore = Store::AsIs; break;
        }
    } else if (dynamic_cast<TfsParamItem*>(FVar) && !FVar->IsReadOnly()) {
        FTarget = FVar->Storage();
        FStore = Store::AsIs;
    }
}

bool TfsAssignmentStmt::Direct(const Value& v) const
{
    switch (FStore) {
    case Store::AsIs: return true;
    case Store::Integer: return v.type() == orv::script::varInteger;
    case Store::Boolean: return v.type() == orv::script::varBoolean;
    case Store::Float: return v.type() == orv::script::varDouble;
    case Store::Text: return v.type() == orv::script::varUString;
    case Store::Int64: return v.type() == orv::script::varInt64;
    default: return false;
    }
}

void TfsAssignmentStmt::Write(const Value& v, Value& tmp)
{
    if (!Direct(v)) {
        FVar->SetValue(v);
        return;
    }
    if (&v == &tmp)
        *FTarget = std::move(tmp);
    else
        *FTarget = v;
}

Value* TfsAssignmentStmt::InPlaceTarget() const
{
    if (!FPlainVar)
        return FParam ? FParam->Storage() : nullptr; // a parameter keeps values as they are given
    if (FPlainVar->IsReadOnly() || FPlainVar->OnGetVarValue())
        return nullptr;
    return FPlainVar->Storage();
}

void TfsAssignmentStmt::Append()
{
    // One text added to a text kept as it is: the common case, without gathering pieces.
    if (FAppend.size() == 1 && !FAppend[0].join && !FReadTargetFirst) {
        Value piece = FAppend[0].item->GetValue();
        Value* target = InPlaceTarget();
        if (target && target->isText() && piece.isText()) {
            // The length is checked before the target grows.
            if (piece.type() == target->type()) {
                target->appendText(piece.text());
                return;
            }
            orv::script::checkTextLength(target->text().size() + piece.text().size());
            orv::script::addInPlace(*target, piece);
            return;
        }
        Value whole = target ? *target : FVar->GetValue();
        if (whole.isText() && piece.isText())
            orv::script::addInPlace(whole, piece);
        else
            whole = orv::script::add(whole, piece);
        Write(whole, whole);
        return;
    }
    // A piece that may run code of the script, which may change the target: the target is
    // read first, as the operators read it, and grows where it is only when the pieces
    // left it as it was.
    Value* target = InPlaceTarget();
    Value before;
    if (FReadTargetFirst)
        before = target ? *target : FVar->GetValue();
    // The pieces, left to right, as the operators would read them.
    const size_t n = FAppend.size();
    orv::script::ValueScratch<8> parts(n);
    bool texts = true;
    for (size_t i = 0; i < n; ++i) {
        Value v = FAppend[i].item->GetValue();
        // Joining takes the text of any value but Null.
        if (FAppend[i].join && !v.isText())
            v = Value(v.isNull() ? QString() : v.toString());
        texts = texts && v.isText();
        parts[i] = std::move(v);
    }
    if (target && target->isText() && texts && (!FReadTargetFirst || target->identical(before))) {
        before.clear();
        // The whole is measured before the target grows: a text too long leaves it as it was.
        qint64 length = target->text().size();
        for (size_t i = 0; i < n; ++i)
            length += parts[i].text().size();
        orv::script::checkTextLength(length);
        for (size_t i = 0; i < n; ++i)
            orv::script::addInPlace(*target, parts[i]);
        return;
    }
    Value whole = FReadTargetFirst ? std::move(before) : target ? *target : FVar->GetValue();
    for (size_t i = 0; i < n; ++i) {
        if (FAppend[i].join) {
            Value scratch = std::move(whole);
            whole = orv::script::joinTexts(scratch, parts[i], scratch);
        } else if (whole.isText() && parts[i].isText()) {
            orv::script::addInPlace(whole, parts[i]);
        } else {
            whole = orv::script::add(whole, parts[i]);
        }
    }
    Write(whole, whole);
}

void TfsAssignmentStmt::AppendElement()
{
    // The element is read first, as the expression would read it: an index outside the
    // array fails before the pieces are computed.
    Value* element = nullptr;
    {
        Value tmp;
        const Value& v = FDesignator->Ref2()->Arguments()[0].get(tmp);
        const int index = v.type() == orv::script::varInteger ? v.asInt() : v.toInt();
        Value& array = *FDesignator->RefItem()->Storage();
        element = array.mutableAt1(index);
        if (!element) {
            // Shared with another variable, out of range or no such array: the general way.
            Value whole = FDesignator->GetValue();
            for (const AppendPiece& piece : FAppend) {
                const Value part = piece.item->GetValue();
                if (piece.join) {
                    Value scratch = std::move(whole);
                    whole = orv::script::joinTexts(scratch, part, scratch);
                } else {
                    whole = orv::script::add(whole, part);
                }
            }
            FDesignator->SetValue(whole);
            return;
        }
    }
    const size_t n = FAppend.size();
    orv::script::ValueScratch<8> parts(n);
    bool texts = true;
    for (size_t i = 0; i < n; ++i) {
        Value v = FAppend[i].item->GetValue();
        if (FAppend[i].join && !v.isText())
            v = Value(v.isNull() ? QString() : v.toString());
        texts = texts && v.isText();
        parts[i] = std::move(v);
    }
    if (element->isText() && texts) {
        // The whole is measured before the element grows: a text too long leaves it as it was.
        qint64 length = element->text().size();
        for (size_t i = 0; i < n; ++i)
            length += parts[i].text().size();
        orv::script::checkTextLength(length);
        for (size_t i = 0; i < n; ++i)
            orv::script::addInPlace(*element, parts[i]);
        return;
    }
    Value whole = *element;
    for (size_t i = 0; i < n; ++i) {
        if (FAppend[i].join) {
            Value scratch = std::move(whole);
            whole = orv::script::joinTexts(scratch, parts[i], scratch);
        } else {
            whole = orv::script::add(whole, parts[i]);
        }
    }
    *element = std::move(whole);
}

void TfsAssignmentStmt::Execute()
{
    if (!Notify())
        return;
    if (FAppendElement) {
        AppendElement();
        return;
    }
    if (!FAppend.empty()) {
        Append();
        return;
    }
    Value tmp;
    const Value& v = FSource.get(tmp);
    Write(v, tmp);
}

void TfsAssignPlusStmt::Execute()
{
    if (!Notify())
        return;
    if (Value* target = InPlaceTarget(); target && target->isText()) {
        // The target is read before the expression, whose code may change it: a text
        // that is still the one read grows where it is instead of being copied for every
        // piece.
        Value before;
        if (FReadTargetFirst)
            before = *target;
        const Value e = FSource.value();
        if (FReadTargetFirst) {
            if (!target->identical(before)) {
                Value tmp = orv::script::add(before, e);
                Write(tmp, tmp);
                return;
            }
            before.clear();
        }
        if (e.isText()) {
            orv::script::addInPlace(*target, e);
            if (!FPlainVar || FPlainVar->Typ() == fvtString || FPlainVar->Typ() == fvtChar || FPlainVar->Typ() == fvtVariant)
                return;
            FVar->SetValue(Value(*target));
            return;
        }
        FVar->SetValue(orv::script::add(*target, e));
        return;
    }
    const Value v = FVar->GetValue();
    Value tmp = orv::script::add(v, FSource.value());
    Write(tmp, tmp);
}

void TfsAssignMinusStmt::Execute()
{
    if (!Notify())
        return;
    const Value v = FVar->GetValue();
    Value tmp = orv::script::subtract(v, FSource.value());
    Write(tmp, tmp);
}

void TfsAssignMulStmt::Execute()
{
    if (!Notify())
        return;
    const Value v = FVar->GetValue();
    Value tmp = orv::script::multiply(v, FSource.value());
    Write(tmp, tmp);
}

void TfsAssignDivStmt::Execute()
{
    if (!Notify())
        return;
    const Value v = FVar->GetValue();
    Value tmp = orv::script::binaryOp(orv::script::BinaryOp::Divide, v, FSource.value());
    Write(tmp, tmp);
}

// ---------------------------------------------------------------------------------------
// Calls

TfsCallStmt::~TfsCallStmt()
{
    delete FDesignator;
}

bool TfsCallStmt::ChangesInPlace()
{
    using Form = TfsMethodHelper::InPlaceForm;
    if (!FInPlaceKnown) {
        FInPlaceKnown = true;
        FInPlace = Form::None;
        TfsDesignatorItem* step = FModificator.isEmpty() && FDesignator && typeid(*FDesignator) == typeid(TfsDesignator)
                                      ? FDesignator->PlainCall()
                                      : nullptr;
        auto* method = step ? dynamic_cast<TfsMethodHelper*>(step->Ref()) : nullptr;
        const Form form = method ? method->GetInPlaceForm() : Form::None;
        const int target = form == Form::Insert ? 1 : 0;
        const int count = form == Form::Insert ? 3 : 2;
        if (form != Form::None && step->Count() == count && method->Count() == count) {
            auto* e = dynamic_cast<TfsExpression*>(step->Items(target));
            auto* var = e ? dynamic_cast<TfsVariable*>(e->SingleItem()) : nullptr;
            // The other arguments run no code of the script that could change the variable
            // while the call reads them.
            bool alone = var && !var->IsReadOnly() && var->Storage();
            for (int j = 0; alone && j < count; ++j)
                alone = j == target || leavesAlone(step->Items(j), nullptr);
            if (alone) {
                FInPlaceVar = var;
                int k = 0;
                for (int j = 0; j < count; ++j)
                    if (j != target)
                        FInPlaceArgs[k++] = orv::script::operandOf(step->Items(j));
                FInPlace = form;
            }
        }
    }
    return FInPlace != Form::None;
}

bool TfsCallStmt::ChangeInPlace()
{
    using Form = TfsMethodHelper::InPlaceForm;
    if (FInPlaceVar->OnGetVarValue())
        return false;
    Value& kept = *FInPlaceVar->Storage();
    if (FInPlace == Form::SetLength) {
        if (!kept.isArray())
            return false;
        Value tmp;
        const Value& length = FInPlaceArgs[0].get(tmp);
        kept.setLastHighBound(std::int64_t(length.type() == orv::script::varInteger ? length.asInt() : length.toInt()) - 1);
        return true;
    }
    if (kept.type() != orv::script::varUString)
        return false;
    // As Insert takes them: the text, then the position, then the length is checked.
    Value tmp, tmp2;
    const Value& piece = FInPlaceArgs[0].get(tmp);
    const QString s = piece.type() == orv::script::varUString ? piece.text() : piece.toString();
    const Value& position = FInPlaceArgs[1].get(tmp2);
    kept.insertText(s, position.toInt());
    return true;
}

void TfsCallStmt::Execute()
{
    if (!Notify())
        return;
    if ((!FInPlaceKnown || FInPlace != TfsMethodHelper::InPlaceForm::None) && ChangesInPlace() && ChangeInPlace())
        return;
    if (FModificator.isEmpty()) {
        FDesignator->GetValue();
    } else if (FModificator == u"+") {
        const Value v = FDesignator->GetValue();
        FDesignator->SetValue(orv::script::add(v, Value(1)));
    } else if (FModificator == u"-") {
        const Value v = FDesignator->GetValue();
        FDesignator->SetValue(orv::script::subtract(v, Value(1)));
    }
}

// ---------------------------------------------------------------------------------------
// Conditions

TfsIfStmt::TfsIfStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos)
    : TfsStatement(AProgram, UnitName, SourcePos), FElseStmt(std::make_unique<TfsStatement>(AProgram, UnitName, SourcePos))
{
}

TfsIfStmt::~TfsIfStmt()
{
    delete FCondition;
}

void TfsIfStmt::Execute()
{
    if (!Notify())
        return;
    Value tmp;
    if (orv::script::isTrue(FTest.get(tmp)))
        ExecuteList();
    else
        FElseStmt->Execute();
}

TfsCaseSelector::~TfsCaseSelector()
{
    delete FSetExpression;
}

TfsCaseStmt::TfsCaseStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos)
    : TfsStatement(AProgram, UnitName, SourcePos),
      FElseStmt(std::make_unique<TfsStatement>(AProgram, UnitName, SourcePos))
{
}

TfsCaseStmt::~TfsCaseStmt()
{
    delete FCondition;
}

void TfsCaseStmt::Execute()
{
    const Value value = FCondition->GetValue();
    if (!Notify())
        return;
    for (orv::script::ScriptObject* item : FItems) {
        auto* selector = static_cast<TfsCaseSelector*>(item);
        if (selector->SetExpression()->Check(value)) {
            selector->Run();
            return;
        }
    }
    FElseStmt->Execute();
}

// ---------------------------------------------------------------------------------------
// Loops

TfsRepeatStmt::~TfsRepeatStmt()
{
    delete FCondition;
}

void TfsRepeatStmt::Execute()
{
    if (!Notify())
        return;
    BreakReset reset{FProgram};
    for (;;) {
        ExecuteList();
        if (loopEnds(FProgram))
            break;
        Value tmp;
        const bool condition = orv::script::isTrue(FTest.get(tmp));
        if (condition != FInverseCondition)
            break;
    }
}

TfsWhileStmt::~TfsWhileStmt()
{
    delete FCondition;
}

void TfsWhileStmt::Execute()
{
    if (!Notify())
        return;
    BreakReset reset{FProgram};
    for (;;) {
        Value tmp;
        if (!orv::script::isTrue(FTest.get(tmp)))
            break;
        ExecuteList();
        if (loopEnds(FProgram))
            break;
    }
}

TfsForStmt::~TfsForStmt()
{
    delete FBeginValue;
    delete FEndValue;
}

void TfsForStmt::Execute()
{
    // Bounds are fixed before the loop starts, and counted in 64 bits so that a bound
    // at the end of the Integer range still ends the loop.
    const qint64 from = FBeginValue->GetValue().toInt();
    const qint64 to = FEndValue->GetValue().toInt();
    if (!Notify())
        return;
    BreakReset reset{FProgram};
    Value& counter = *FVariable->PValue();
    const qint64 step = FDown ? -1 : 1;
    if (FDown ? from < to : to < from)
        return;
    for (qint64 i = from;; i += step) {
        counter = Value(int(i));
        ExecuteList();
        if (loopEnds(FProgram) || i == to)
            break;
    }
}

TfsVbForStmt::~TfsVbForStmt()
{
    delete FBeginValue;
    delete FEndValue;
    delete FStep;
}

void TfsVbForStmt::Execute()
{
    using orv::script::CompareOp;
    Value running = FBeginValue->GetValue();
    const Value end = FEndValue->GetValue();
    const Value step = FStep ? FStep->GetValue() : Value::fromByte(1);
    // The direction is fixed with the bounds, before the line notification: a step that
    // does not compare with zero fails there.
    const bool down = orv::script::compare(CompareOp::Less, step, Value(0));
    if (!Notify())
        return;
    BreakReset reset{FProgram};
    Value& variable = *FVariable->PValue();
    while (down ? orv::script::compare(CompareOp::GreaterOrEqual, running, end)
                : orv::script::compare(CompareOp::LessOrEqual, running, end)) {
        variable = running;
        ExecuteList();
        if (loopEnds(FProgram))
            break;
        running = orv::script::add(running, step);
    }
}

TfsCppForStmt::TfsCppForStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos)
    : TfsStatement(AProgram, UnitName, SourcePos),
      FFirstStmt(std::make_unique<TfsStatement>(AProgram, UnitName, SourcePos)),
      FSecondStmt(std::make_unique<TfsStatement>(AProgram, UnitName, SourcePos))
{
}

TfsCppForStmt::~TfsCppForStmt()
{
    delete FExpression;
}

void TfsCppForStmt::Execute()
{
    if (!Notify())
        return;
    BreakReset reset{FProgram};
    FFirstStmt->Execute();
    if (FProgram->Terminated())
        return;
    while (FExpression->GetValue().toBool()) {
        ExecuteList();
        if (loopEnds(FProgram))
            break;
        FSecondStmt->Execute();
    }
}

// ---------------------------------------------------------------------------------------
// Exceptions and jumps

TfsTryStmt::TfsTryStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos)
    : TfsStatement(AProgram, UnitName, SourcePos),
      FExceptStmt(std::make_unique<TfsStatement>(AProgram, UnitName, SourcePos))
{
}

void TfsTryStmt::RunFinally()
{
    // The finally part runs whole, whatever left the protected part: the way out taken
    // there (break, continue, exit) waits while it runs, so that its own loops and lists
    // are not ended by it, and goes on afterwards. A way out the finally part takes of
    // its own replaces the waiting one.
    TfsScript* p = FProgram;
    const bool breakCalled = p->BreakCalled();
    const bool continueCalled = p->ContinueCalled();
    const bool exitCalled = p->ExitCalled();
    p->SetBreakCalled(false);
    p->SetContinueCalled(false);
    p->SetExitCalled(false);
    FExceptStmt->Execute();
    if (p->BreakCalled() || p->ContinueCalled() || p->ExitCalled())
        return;
    p->SetBreakCalled(breakCalled);
    p->SetContinueCalled(continueCalled);
    p->SetExitCalled(exitCalled);
}

void TfsTryStmt::Execute()
{
    if (!Notify())
        return;
    if (FIsExcept) {
        QString className, message;
        try {
            try {
                ExecuteList();
                return;
            } catch (...) {
                orv::script::rethrowAsScriptError();
            }
        } catch (const orv::platform::Exception& e) {
            className = orv::script::exceptionClassName(e);
            message = e.message();
        }
        FProgram->SetVariables(QStringLiteral("ExceptionClassName"), Value(className));
        FProgram->SetVariables(QStringLiteral("ExceptionMessage"), Value(message));
        FExceptStmt->Execute();
        return;
    }
    try {
        ExecuteList();
    } catch (...) {
        // Errors the finally part raises and handles itself note places of their own;
        // the error going on keeps the place where it arose.
        const ErrorPlace place = errorPlace();
        RunFinally();
        errorPlace() = place;
        throw;
    }
    RunFinally();
}

void TfsBreakStmt::Execute()
{
    FProgram->SetBreakCalled(true);
}

void TfsContinueStmt::Execute()
{
    FProgram->SetContinueCalled(true);
}

void TfsExitStmt::Execute()
{
    if (TfsScript::AnyRunLineHandler())
        FProgram->NotifyRunLine(FUnitName, FSourcePos);
    FProgram->SetExitCalled(true);
}

TfsWithStmt::~TfsWithStmt()
{
    delete FDesignator;
}

void TfsWithStmt::Execute()
{
    if (!Notify())
        return;
    ExecuteList();
    FVariable->SetValue(FDesignator->GetValue());
}

} // namespace orv::script
