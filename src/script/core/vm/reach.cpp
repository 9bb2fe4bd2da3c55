// Whether running statements can reach a variable: what lending a text to a parameter
// passed by reference relies on (nothing the routine runs may see the lender's value).
#include "script/core/vm/compiler.h"

#include <typeinfo>

#include "script/core/designators.h"
#include "script/core/expressions.h"
#include "script/core/script.h"
#include "script/core/statements.h"
#include "script/core/vm.h"

namespace orv::script::vm {

// Whether running the statements never reaches var; false for anything not known to
// reach nothing else: with, paths bound late, host routines other than the built-ins
// that only compute (an event a host call fires runs code of the script).
bool Compiler::leavesAlone(TfsStatement* list, const TfsCustomVariable* var, Visit& visit, int depth)
{
    // An empty list or missing branch runs nothing, so it cannot reach var.
    if (!list)
        return true;
    // Deep nesting or a long chain of routines gives up with false, the answer that allows no
    // lending, and keeps the recursion bounded.
    if (depth > 200)
        return false;
    const auto alone = [&](TfsCustomVariable* x) { return itemLeavesAlone(x, var, visit, depth + 1); };
    // Each nested list or item is one level deeper, so the limit of 200 counts nesting and routine
    // calls together.
    const auto listAlone = [&](TfsStatement* x) { return leavesAlone(x, var, visit, depth + 1); };
    // A statement's own items are its body (then branch, loop body, try body, a selector's
    // statement), so they are checked first for every kind of statement. Its other parts are
    // checked below.
    for (int i = 0; i < list->Count(); ++i)
        if (!listAlone(list->Items(i)))
            return false;
    // Exact types: a statement class not named here falls through to false at the end, unless a
    // dynamic_cast below catches it.
    const std::type_info& type = typeid(*list);
    if (type == typeid(TfsStatement) || type == typeid(TfsBreakStmt) || type == typeid(TfsContinueStmt)
        || type == typeid(TfsExitStmt))
        return true;
    // dynamic_cast, so the compound assignments (multiply, plus, minus, divide) built from this
    // class are covered too.
    if (auto* a = dynamic_cast<TfsAssignmentStmt*>(list))
        return alone(a->FDesignator) && alone(a->FExpression);
    if (type == typeid(TfsCallStmt))
        return alone(static_cast<TfsCallStmt*>(list)->FDesignator);
    // The then branch is the statement's own items, checked above; only the condition and the else
    // list remain.
    if (type == typeid(TfsIfStmt))
        return alone(static_cast<TfsIfStmt*>(list)->FCondition) && listAlone(static_cast<TfsIfStmt*>(list)->ElseStmt());
    if (type == typeid(TfsCaseSelector))
        return alone(static_cast<TfsCaseSelector*>(list)->SetExpression());
    if (type == typeid(TfsCaseStmt))
        return alone(static_cast<TfsCaseStmt*>(list)->Condition())
               && listAlone(static_cast<TfsCaseStmt*>(list)->ElseStmt());
    if (type == typeid(TfsRepeatStmt))
        return alone(static_cast<TfsRepeatStmt*>(list)->Condition());
    if (type == typeid(TfsWhileStmt))
        return alone(static_cast<TfsWhileStmt*>(list)->Condition());
    // A for loop writes its variable, so a loop over var itself reaches it.
    if (type == typeid(TfsForStmt)) {
        auto* f = static_cast<TfsForStmt*>(list);
        return f->FVariable != var && alone(f->FBeginValue) && alone(f->FEndValue);
    }
    if (type == typeid(TfsVbForStmt)) {
        auto* f = static_cast<TfsVbForStmt*>(list);
        return f->FVariable != var && alone(f->FBeginValue) && alone(f->FEndValue) && alone(f->FStep);
    }
    // The first and second statements are separate lists; the body is the statement's own items.
    if (type == typeid(TfsCppForStmt)) {
        auto* f = static_cast<TfsCppForStmt*>(list);
        return listAlone(f->FFirstStmt.get()) && alone(f->FExpression) && listAlone(f->FSecondStmt.get());
    }
    // The try body is the statement's own items; the except or finally statements are kept in one
    // extra list.
    if (type == typeid(TfsTryStmt))
        return listAlone(static_cast<TfsTryStmt*>(list)->ExceptStmt());
    // with statements and any other kind of statement are not known to leave var alone.
    return false;
}

bool Compiler::itemLeavesAlone(TfsCustomVariable* item, const TfsCustomVariable* var, Visit& visit, int depth)
{
    if (!item)
        return true;
    // Reading var itself reaches it.
    if (depth > 200 || item == var)
        return false;
    const auto alone = [&](TfsCustomVariable* x) { return itemLeavesAlone(x, var, visit, depth + 1); };
    // An expression is checked through its tree, starting at the root.
    if (auto* e = dynamic_cast<TfsExpression*>(item))
        return alone(e->Root());
    if (auto* op = dynamic_cast<TfsOperatorNode*>(item))
        return alone(op->Left()) && alone(op->Right());
    if (auto* node = dynamic_cast<TfsDesignatorNode*>(item))
        return alone(node->Designator());
    // An operand node of exactly this type is a value held in the tree.
    if (typeid(*item) == typeid(TfsOperandNode))
        return true;
    // Items of a set that are null (a range) pass through the null check at the top.
    if (auto* set = dynamic_cast<TfsSetExpression*>(item)) {
        for (int i = 0; i < set->Count(); ++i)
            if (!alone(set->Items(i)))
                return false;
        return true;
    }
    if (auto* d = dynamic_cast<TfsDesignator*>(item)) {
        // A path bound at run time may resolve to anything, and a designator whose RefItem is var
        // reaches it directly.
        if (d->LateBindingXmlSource() || d->RefItem() == var)
            return false;
        // The shortcuts' own references are steps of the path too.
        for (int i = 0; i < d->Count(); ++i) {
            TfsDesignatorItem* step = d->Items(i);
            TfsCustomVariable* ref = step->Ref();
            // A step whose symbol is unknown counts as reaching var. Each step's items are its
            // arguments or indexes, checked as expressions.
            if (!ref || ref == var || !stepLeavesAlone(ref, var, visit, depth))
                return false;
            for (int j = 0; j < step->Count(); ++j)
                if (!alone(step->Items(j)))
                    return false;
        }
        return true;
    }
    return false;
}

// A symbol a path goes through: values kept where they are, elements and characters
// of them, the built-ins that only compute, and routines of the script that leave var
// alone in turn.
bool Compiler::stepLeavesAlone(TfsCustomVariable* ref, const TfsCustomVariable* var, Visit& visit, int depth)
{
    using Shape = TfsCustomVariable::Shape;
    // The symbol's shape decides. Values kept where they are only read or write that place, which
    // is not var once the checks above have passed.
    switch (ref->ItemShape()) {
    case Shape::Variable:
    case Shape::StringVariable:
    case Shape::Param:
    case Shape::Constant:
        return true;
    case Shape::Method:
        // A host method answers for itself whether it runs nothing of the script.
        return static_cast<TfsMethodHelper*>(ref)->LeavesScriptAlone();
    case Shape::Helper:
        // Of the helpers, only the array and string helpers are accepted: they index a value and
        // run no code.
        return dynamic_cast<TfsArrayHelper*>(ref) || dynamic_cast<TfsStringHelper*>(ref);
    case Shape::Procedure: {
        auto* proc = static_cast<TfsProcVariable*>(ref);
        // Each routine is walked once per query. Its recorded answer is reused, which also ends
        // recursion between routines.
        for (const auto& [known, alone] : visit.routines)
            if (known == proc)
                return alone;
        // Entered as true before its body is walked: a recursive call met during the walk sees
        // true, and the final answer then replaces it.
        visit.routines.emplace_back(proc, true);
        const size_t at = visit.routines.size() - 1;
        const bool alone = leavesAlone(proc->Prog()->Statement(), var, visit, depth + 1);
        visit.routines[at].second = alone;
        return alone;
    }
    default:
        return false;
    }
}

// Answers are cached on the routine's compiled code, keyed by var, so repeated calls that lend to
// the same routine walk its statements once.
bool routineLeavesAlone(TfsProcVariable* proc, const TfsCustomVariable* var)
{
    CodeHolder& holder = proc->Prog()->Statement()->Compiled();
    // Any change to an item list (a path resolved at its first use, a new symbol) may change what
    // the routine reaches, so the cache is dropped whenever the program-wide change count moved.
    if (holder.aloneChecked != TfsItemList::AnyChanges()) {
        holder.alone.clear();
        holder.aloneChecked = TfsItemList::AnyChanges();
    }
    for (const auto& [known, alone] : holder.alone)
        if (known == var)
            return alone;
    Compiler::Visit visit;
    // The routine itself is seeded as true, so its recursive calls to itself are not walked again.
    visit.routines.emplace_back(proc, true);
    const bool alone = Compiler::leavesAlone(proc->Prog()->Statement(), var, visit);
    // At most 16 variables are remembered per routine; others are computed each time they are
    // asked.
    if (holder.alone.size() < 16)
        holder.alone.emplace_back(var, alone);
    return alone;
}

} // namespace orv::script::vm
