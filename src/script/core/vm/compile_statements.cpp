// Statement lists into instructions: the test before each statement and its line
// notification, loops and conditions as jumps, try ... except as a protected region, case
// statements as jump tables, assignments stored straight where their targets allow.
#include "script/core/vm/compiler.h"

#include <typeinfo>
#include <vector>

#include "script/core/designators.h"
#include "script/core/expressions.h"
#include "script/core/script.h"
#include "script/core/stack.h"
#include "script/core/statements.h"

namespace orv::script::vm {

namespace {

// The instructions of a loop statement after its line notification are inside it.
struct Loop {
    int& depth;
    explicit Loop(int& d) : depth(d) { ++depth; }
    ~Loop() { --depth; }
};

} // namespace

void Compiler::compileTop(TfsStatement* list)
{
    compileList(list);
    put(Op::End);
}

// Registers hold temporaries of one statement; a loop's counter stays below the
// registers of the statements inside it.
void Compiler::compileList(TfsStatement* list)
{
    checkStack();
    FCode.lists.emplace_back(list, list->Changes());
    const int base = FNextReg;
    std::vector<int> toEnd;
    for (int i = 0; i < list->Count(); ++i) {
        TfsStatement* s = list->Items(i);
        FNextReg = base;
        // The test before each statement also ends the list after a statement that
        // set break, continue or exit; the first statement runs unless the script is
        // terminated (a list entered with a flag set, as a handler can be, runs it).
        FTerminatedTest = put(i == 0 ? Op::TerminatedFirst : Op::Terminated);
        toEnd.push_back(FTerminatedTest);
        const int first = here();
        compileStatement(s, list);
        // The instructions of inner lists already have their own statements.
        FCode.owners.resize(FCode.instrs.size(), nullptr);
        for (int j = first; j < here(); ++j)
            if (!FCode.owners[size_t(j)])
                FCode.owners[size_t(j)] = s;
    }
    FNextReg = base;
    for (int j : toEnd)
        at(j).target = here();
}

// The line notification of a statement; the statement is skipped when it terminates
// the script. The caller patches the target behind the statement.
int Compiler::line(TfsStatement* s)
{
    // Right behind the list's test, both become one instruction.
    if (FTerminatedTest == here() - 1) {
        at(FTerminatedTest).op = at(FTerminatedTest).op == Op::TerminatedFirst ? Op::EnterFirst : Op::Enter;
        at(FTerminatedTest).statement = s;
        return FTerminatedTest;
    }
    const int l = put(Op::Line);
    at(l).statement = s;
    return l;
}

// Patches the line notification's jump behind the statement.
void Compiler::behind(int l)
{
    (at(l).op == Op::Enter || at(l).op == Op::EnterFirst ? at(l).target2 : at(l).target) = here();
}

// A jump taken when the condition is true (whenTrue) or not; comparisons test their
// operands without making a Boolean first.
int Compiler::conditionJump(TfsCustomVariable* condition, bool whenTrue)
{
    TfsCustomVariable* root = condition;
    if (auto* e = dynamic_cast<TfsExpression*>(condition))
        root = e->Root();
    if (auto* op = dynamic_cast<TfsOperatorNode*>(root)) {
        int kind = -1;
        switch (op->Op()) {
        case opEq: kind = int(CompareOp::Equal); break;
        case opNonEq: kind = int(CompareOp::NotEqual); break;
        case opLess: kind = int(CompareOp::Less); break;
        case opLessEq: kind = int(CompareOp::LessOrEqual); break;
        case opGreat: kind = int(CompareOp::Greater); break;
        case opGreatEq: kind = int(CompareOp::GreaterOrEqual); break;
        default: break;
        }
        if (kind >= 0) {
            const auto [a, b] = operands(op->Left(), op->Right());
            const int j = put(Op::JumpCompare);
            at(j).sub = (unsigned char)(kind | (whenTrue ? 16 : 0));
            at(j).a = a;
            at(j).b = b;
            return j;
        }
    }
    const Source c = expression(condition);
    const int j = put(whenTrue ? Op::JumpIf : Op::JumpIfNot);
    at(j).a = c;
    return j;
}

// SetLength of a plain variable to a length read where it is kept: the array grows there
// without the statement, which is left the rest (its line, a value provider, a value of
// another kind).
bool Compiler::setLengthAt(TfsCallStmt* c)
{
    if (c->FInPlace != TfsMethodHelper::InPlaceForm::SetLength)
        return false;
    TfsCustomVariable* length = c->FDesignator->PlainCall()->Items(1);
    if (runsCode(length))
        return false;
    const int base = FNextReg;
    const int mark = here();
    const Source n = expression(length);
    if (!n.ptr || here() != mark) {
        FCode.instrs.resize(size_t(mark));
        FNextReg = base;
        return false;
    }
    const int x = put(Op::SetLengthAt);
    at(x).statement = c;
    at(x).ptr = c->FInPlaceVar->Storage();
    at(x).a = n;
    FNextReg = base;
    return true;
}

void Compiler::exec(TfsStatement* s)
{
    unknown();
    const int x = put(Op::Exec);
    at(x).statement = s;
}

// Pieces added or joined onto a parameter or local kept in a register: they grow the
// register's text where it is, so the statement need not run by itself, which would keep
// the whole routine out of its frame (a text it is lent by reference would then be copied
// at every piece, and numbers passed by reference pay for every call).
bool Compiler::appendsToSlot(const TfsAssignmentStmt* a) const
{
    return !a->FAppendElement && a->FAppend.size() <= 8 && a->FVar && !a->FVar->IsReadOnly()
           && slotOf(a->FVar->Storage()) >= 0;
}

// The pieces left to right into registers (one kept in place is copied first when a later
// one runs code), then the target grows by them as the statement's own append grows it.
void Compiler::compileAppend(TfsAssignmentStmt* a)
{
    const int e = line(a);
    const int base = FNextReg;
    const size_t n = a->FAppend.size();
    std::vector<Source> pieces;
    unsigned char joins = 0;
    for (size_t i = 0; i < n; ++i) {
        bool later = false;
        for (size_t k = i + 1; k < n && !later; ++k)
            later = runsCode(a->FAppend[k].item);
        pieces.push_back(kept(a->FAppend[i].item, later));
        if (a->FAppend[i].join)
            joins |= (unsigned char)(1u << i);
    }
    freeFrom(base);
    const int i = put(Op::AppendSlot);
    at(i).statement = a;
    at(i).dst = slotOf(a->FVar->Storage());
    at(i).sub = joins;
    at(i).target = int(FCode.sources.size());
    at(i).target2 = int(n);
    FCode.sources.insert(FCode.sources.end(), pieces.begin(), pieces.end());
    FCode.backs.resize(FCode.sources.size());
    behind(e);
}

// Each kind of statement by its own function; what has no instructions of its own runs
// through its statement object.
void Compiler::compileStatement(TfsStatement* s, TfsStatement* list)
{
    if (s->Program() != list->Program()) {
        exec(s);
        return;
    }
    const std::type_info& type = typeid(*s);
    if (type == typeid(TfsAssignmentStmt) && !static_cast<TfsAssignmentStmt*>(s)->FAppend.empty()) {
        // A text built onto itself grows where it is kept: a register, or the item's place
        // by the statement.
        if (appendsToSlot(static_cast<TfsAssignmentStmt*>(s)))
            compileAppend(static_cast<TfsAssignmentStmt*>(s));
        else
            exec(s);
    } else if (type == typeid(TfsAssignmentStmt)) {
        compileAssignment(static_cast<TfsAssignmentStmt*>(s));
    } else if (type == typeid(TfsAssignPlusStmt) || type == typeid(TfsAssignMinusStmt)
               || type == typeid(TfsAssignMulStmt) || type == typeid(TfsAssignDivStmt)) {
        const Op op = type == typeid(TfsAssignPlusStmt)    ? Op::Add
                      : type == typeid(TfsAssignMinusStmt) ? Op::Subtract
                      : type == typeid(TfsAssignMulStmt)   ? Op::Multiply
                                                           : Op::Divide;
        if (!compound(static_cast<TfsAssignmentStmt*>(s), op))
            exec(s);
    } else if (type == typeid(TfsCallStmt) && !FFrame && static_cast<TfsCallStmt*>(s)->ChangesInPlace()) {
        // An array grown by SetLength, a text by Insert, grow where they are kept, by
        // the statement; in a frame, where the built-in's call changes the register.
        if (!setLengthAt(static_cast<TfsCallStmt*>(s)))
            exec(s);
    } else if (type == typeid(TfsCallStmt) && static_cast<TfsCallStmt*>(s)->FModificator.isEmpty()) {
        auto* c = static_cast<TfsCallStmt*>(s);
        const int e = line(s);
        // The value of a procedure called as a statement goes nowhere.
        const Source r = eval(c->FDesignator);
        if (here() > 0 && at(here() - 1).op == Op::CallScript && !r.ptr && r.reg == at(here() - 1).dst)
            at(here() - 1).sub |= 4;
        behind(e);
    } else if (type == typeid(TfsCallStmt)) {
        if (!step(static_cast<TfsCallStmt*>(s)))
            exec(s);
    } else if (type == typeid(TfsCppForStmt)) {
        compileCppFor(static_cast<TfsCppForStmt*>(s));
    } else if (type == typeid(TfsVbForStmt)) {
        compileVbFor(static_cast<TfsVbForStmt*>(s));
    } else if (type == typeid(TfsIfStmt)) {
        compileIf(static_cast<TfsIfStmt*>(s));
    } else if (type == typeid(TfsCaseStmt)) {
        compileCase(static_cast<TfsCaseStmt*>(s));
    } else if (type == typeid(TfsWhileStmt)) {
        compileWhile(static_cast<TfsWhileStmt*>(s));
    } else if (type == typeid(TfsRepeatStmt)) {
        compileRepeat(static_cast<TfsRepeatStmt*>(s));
    } else if (type == typeid(TfsForStmt)) {
        compileFor(static_cast<TfsForStmt*>(s));
    } else if (type == typeid(TfsTryStmt) && static_cast<TfsTryStmt*>(s)->IsExcept()) {
        compileTry(static_cast<TfsTryStmt*>(s));
    } else if (type == typeid(TfsWithStmt)) {
        compileWith(static_cast<TfsWithStmt*>(s));
    } else if (type == typeid(TfsBreakStmt)) {
        put(Op::SetBreak);
    } else if (type == typeid(TfsContinueStmt)) {
        put(Op::SetContinue);
    } else if (type == typeid(TfsExitStmt)) {
        const int x = put(Op::Exit);
        at(x).statement = s;
    } else {
        exec(s);
    }
}

void Compiler::compileAssignment(TfsAssignmentStmt* a)
{
    const int e = line(a);
    TfsCustomVariable* source = a->FExpr != a->FExpression ? a->FExpr : a->FExpression;
    const int slot = a->FVar ? slotOf(a->FVar->Storage()) : -1;
    // Into a floating variable: the whole expression at once when it can, the
    // instructions below when not.
    const int whole = storeKind(a) == 2 && slot < 0 && a->FTarget ? floatExpression(source, a->FTarget) : -1;
    const auto behindAll = [&] {
        if (whole >= 0)
            at(whole).target = here();
        behind(e);
    };
    const Source v = expression(source);
    // A target that takes every value as it is gets the last operation's result
    // straight.
    const int last = here() - 1;
    const unsigned char kind = storeKind(a);
    if ((kind == 3 || kind == 2 || (kind == 1 && slot < 0)) && !v.ptr && !v.local && v.reg >= 0 && last >= 0
        && FJoin != here() && at(last).dst == v.reg && !at(last).ptr && (slot >= 0 || a->FTarget)) {
        Op into = Op::End;
        if (kind == 1) {
            // An Integer variable: results of other kinds go through the assignment.
            switch (generic(at(last).op)) {
            case Op::Add: into = Op::AddInt; break;
            case Op::Subtract: into = Op::SubtractInt; break;
            case Op::Multiply: into = Op::MultiplyInt; break;
            case Op::IntDivide: into = Op::IntDivideInt; break;
            case Op::Modulo: into = Op::ModuloInt; break;
            case Op::Xor: into = Op::XorInt; break;
            case Op::BitAnd: into = Op::BitAndInt; break;
            case Op::BitOr: into = Op::BitOrInt; break;
            default: break;
            }
        } else if (kind == 3) {
            switch (generic(at(last).op)) {
            case Op::Add: into = Op::AddInto; break;
            case Op::Subtract: into = Op::SubtractInto; break;
            case Op::Multiply: into = Op::MultiplyInto; break;
            case Op::IntDivide: into = Op::IntDivideInto; break;
            case Op::Modulo: into = Op::ModuloInto; break;
            case Op::Divide: into = Op::DivideInto; break;
            case Op::Xor: into = Op::XorInto; break;
            case Op::BitAnd: into = Op::BitAndInto; break;
            case Op::BitOr: into = Op::BitOrInto; break;
            default: break;
            }
        } else if (slot < 0) {
            // A floating variable: results of other kinds go through the assignment.
            switch (generic(at(last).op)) {
            case Op::Add: into = Op::AddFloat; break;
            case Op::Subtract: into = Op::SubtractFloat; break;
            case Op::Multiply: into = Op::MultiplyFloat; break;
            case Op::Divide: into = Op::DivideFloat; break;
            default: break;
            }
        }
        if (into != Op::End) {
            // A local in a frame is a register: the operation's own.
            if (slot >= 0) {
                at(last).dst = slot;
            } else {
                at(last).op = into;
                at(last).ptr = a->FTarget;
                // Integer and floating targets hand results of other kinds to the
                // assignment.
                if (kind != 3)
                    at(last).statement = a;
            }
            behindAll();
            return;
        }
    }
    if (slot < 0 && storeElement(a, v)) {
        behindAll();
        return;
    }
    const int st = put(slot >= 0 ? Op::StoreSlot : Op::Store);
    at(st).statement = a;
    at(st).a = v;
    at(st).ptr = a->FTarget;
    at(st).dst = slot;
    at(st).sub = storeKind(a);
    // A path (an element, a property) is written by walking it, which reads the
    // locals in its indexes where they are kept; one resolved when first written is
    // compiled again once it is.
    if (slot < 0 && !(a->FVar && (a->FVar->IsVariable() || a->FVar->ItemShape() == TfsCustomVariable::Shape::Param))) {
        if (auto* d = dynamic_cast<TfsDesignator*>(a->FVar); d && d->LateBindingXmlSource())
            FCode.lists.emplace_back(d, d->Changes());
        unknown();
    }
    behindAll();
}

void Compiler::compileCppFor(TfsCppForStmt* f)
{
    const int e = line(f);
    const Loop loop(FLoops);
    compileList(f->FFirstStmt.get());
    const int stop = put(Op::IfTerminated);
    // The condition stands behind the body, entered first: one jump less a turn.
    const int first = put(Op::Jump);
    const int top = here();
    compileList(f);
    const int fused = put(Op::Jump);
    at(fused).target = fused + 1;
    const int le = put(Op::LoopEnd);
    compileList(f->FSecondStmt.get());
    at(first).target = here();
    const int jt = conditionJump(f->FExpression, true);
    at(jt).target = top;
    at(le).target = here();
    // A step of one statement that counts a variable kept in place, then a
    // comparison: the turn in one instruction. The step is the first statement of
    // its list; the fused turn only runs with no flag set and no line handler, where
    // its entry would do nothing either way.
    if (jt == le + 3 && at(jt).op == Op::JumpCompare
        && (at(le + 1).op == Op::Enter || at(le + 1).op == Op::EnterFirst)
        && at(le + 2).op == Op::StepVariable) {
        const Instr& step = at(le + 2);
        // The variable is kept in place, or is a local of the frame in its register.
        const bool kept = step.dst < 0 && step.ptr && step.a.ptr == step.ptr;
        const bool slot = step.dst >= 0 && step.a.local && step.a.reg == step.dst;
        if ((kept || slot) && (step.sub & 2)) {
            at(fused).op = Op::ForStep;
            at(fused).ptr = kept ? step.ptr : nullptr;
            at(fused).dst = step.dst;
            at(fused).sub = step.sub;
            at(fused).target = jt;
        }
    }
    put(Op::ClearBreak);
    at(stop).target = here();
    behind(e);
}

void Compiler::compileVbFor(TfsVbForStmt* f)
{
    // Begin, end and step come before the line notification, in that order.
    const int counter = reg();
    reg();
    reg();
    reg();
    const bool stepRuns = f->FStep && runsCode(f->FStep);
    const Source from = kept(f->FBeginValue, stepRuns || runsCode(f->FEndValue));
    const Source to = kept(f->FEndValue, stepRuns);
    if (f->FStep) {
        const Source b = expression(f->FStep);
        const int mv = put(Op::Move);
        at(mv).dst = counter + 2;
        at(mv).a = b;
    }
    const int init = put(Op::VbForInit);
    at(init).dst = counter;
    at(init).a = from;
    at(init).b = to;
    at(init).sub = f->FStep != nullptr;
    const int e = line(f);
    const Loop loop(FLoops);
    FNextReg = counter + 4;
    const int top = put(Op::VbForCheck);
    at(top).dst = counter;
    const int slot = slotOf(f->FVariable->Storage());
    const int set = put(Op::VbForSet);
    at(set).dst = counter;
    at(set).ptr = f->FVariable->PValue();
    at(set).target = slot;
    if (FFrame && f->FVariable->PValue() != f->FVariable->Storage())
        unknown();
    compileList(f);
    const int next = put(Op::VbForNext);
    at(next).dst = counter;
    at(next).target = top;
    at(top).target = here();
    at(next).target2 = here();
    put(Op::ClearBreak);
    behind(e);
}

void Compiler::compileIf(TfsIfStmt* f)
{
    const int e = line(f);
    const int jf = conditionJump(f->FCondition, false);
    compileList(f);
    // Without an else branch the then branch just goes on.
    const int j = f->FElseStmt->Count() > 0 ? put(Op::Jump) : -1;
    at(jf).target = here();
    compileList(f->FElseStmt.get());
    if (j >= 0)
        at(j).target = here();
    behind(e);
}

void Compiler::compileWhile(TfsWhileStmt* w)
{
    const int e = line(w);
    const Loop loop(FLoops);
    const int top = here();
    const int jf = conditionJump(w->FCondition, false);
    compileList(w);
    const int j = put(Op::LoopJump);
    at(j).target2 = top;
    at(jf).target = here();
    at(j).target = here();
    put(Op::ClearBreak);
    behind(e);
}

void Compiler::compileRepeat(TfsRepeatStmt* r)
{
    const int e = line(r);
    const Loop loop(FLoops);
    const int top = here();
    compileList(r);
    const int le = put(Op::LoopEnd);
    // The loop ends when the condition is True, or False for the inverse form.
    const int j = conditionJump(r->FCondition, r->FInverseCondition);
    at(j).target = top;
    at(le).target = here();
    put(Op::ClearBreak);
    behind(e);
}

void Compiler::compileFor(TfsForStmt* f)
{
    // The bounds come before the line notification.
    const int counter = reg();
    reg();
    const auto [from, to] = operands(f->FBeginValue, f->FEndValue);
    const int init = put(Op::ForInit);
    at(init).dst = counter;
    at(init).a = from;
    at(init).b = to;
    const int e = line(f);
    const Loop loop(FLoops);
    FNextReg = counter + 2;
    const int check = put(Op::ForCheck);
    at(check).dst = counter;
    at(check).sub = f->FDown;
    const int slot = slotOf(f->FVariable->Storage());
    const int top = put(slot >= 0 ? Op::ForSetSlot : Op::ForSet);
    at(top).dst = counter;
    at(top).ptr = f->FVariable->PValue();
    at(top).target = slot;
    if (FFrame && f->FVariable->PValue() != f->FVariable->Storage())
        unknown();
    compileList(f);
    // The loop's end, its count and the next value of the variable in one.
    const int next = put(Op::ForLoop);
    at(next).dst = counter;
    at(next).sub = f->FDown;
    at(next).target2 = top + 1;
    at(next).ptr = at(top).ptr;
    at(next).a.reg = slot;
    at(check).target = here();
    at(next).target = here();
    put(Op::ClearBreak);
    behind(e);
}

// A try ... except: the protected statements, a jump over the handler, the handler.
// An error in the protected statements (raised by this code, or coming from a call)
// sets the two exception variables and runs the handler, as the statement does.
void Compiler::compileTry(TfsTryStmt* t)
{
    // The variables are set by name: a local of a frame of that name would miss them.
    if (FFrame)
        for (const QString& name : {QStringLiteral("ExceptionClassName"), QStringLiteral("ExceptionMessage")})
            if (TfsCustomVariable* v = t->Program()->Find(name); v && slotOf(v->Storage()) >= 0)
                unknown();
    const int e = line(t);
    Region r;
    r.start = here();
    r.loops = (unsigned char)std::min(FLoops, 255);
    ++FExcepts;
    compileList(t);
    --FExcepts;
    r.end = here();
    const int over = put(Op::Jump);
    r.handler = here();
    compileList(t->ExceptStmt());
    at(over).target = here();
    behind(e);
    FCode.regions.push_back(r);
}

// A with statement: its own list (the builder leaves it empty), then the object into the
// hidden variable the statements of its body reach its members through. A routine's with
// variable is one of its locals, read by paths where it is kept: no frame.
void Compiler::compileWith(TfsWithStmt* w)
{
    unknown();
    const int e = line(w);
    compileList(w);
    const int base = FNextReg;
    const Source object = expression(w->Designator());
    freeFrom(base);
    const int i = put(Op::SetItem);
    at(i).a = object;
    at(i).item = w->Variable();
    behind(e);
}

// A case statement as comparisons and jumps: the value first, then the line; the
// selectors' values in order, each computed only when the ones before did not match,
// as the statement compares them.
void Compiler::compileCase(TfsCaseStmt* c)
{
    bool itemsRun = false;
    for (int k = 0; k < c->Count(); ++k) {
        TfsSetExpression* set = static_cast<TfsCaseSelector*>(c->Items(k))->SetExpression();
        for (int i = 0; i < set->Count(); ++i)
            itemsRun = itemsRun || (set->Items(i) && runsCode(set->Items(i)));
    }
    Source v = expression(c->Condition());
    // The statement compares a copy: code of the selectors cannot change it.
    if ((v.ptr && itemsRun) || v.provided) {
        const int mv = put(Op::Move);
        at(mv).dst = reg();
        at(mv).a = v;
        v = inRegister(at(mv).dst);
    }
    const int e = line(c);
    // Values of the kind of the table go straight to their branch; any other kind is
    // compared with each selector's values in turn.
    const int table = caseTable(c);
    if (table >= 0) {
        const int j = put(Op::CaseJump);
        at(j).a = v;
        at(j).target2 = table;
    }
    std::vector<int> bodies;
    const auto compareJump = [&](CompareOp kind, const Source& b) {
        const int j = put(Op::JumpCompare);
        at(j).sub = (unsigned char)(int(kind) | 16);
        at(j).a = v;
        at(j).b = b;
        return j;
    };
    std::vector<int> toEnd;
    for (int k = 0; k < c->Count(); ++k) {
        auto* selector = static_cast<TfsCaseSelector*>(c->Items(k));
        TfsSetExpression* set = selector->SetExpression();
        FCode.lists.emplace_back(set, set->Changes());
        std::vector<int> toBody;
        const int n = set->Count();
        for (int i = 0; i < n; ++i) {
            TfsCustomExpression* item = set->Items(i);
            if (!item)
                continue;
            const int mark = FNextReg;
            if (i + 2 < n && !set->Items(i + 1) && set->Items(i + 2)) {
                // Inside the range: neither below its low bound nor above its high one.
                const int below = compareJump(CompareOp::Less, expression(item));
                freeFrom(mark);
                const int above = compareJump(CompareOp::Greater, expression(set->Items(i + 2)));
                freeFrom(mark);
                toBody.push_back(put(Op::Jump));
                at(below).target = at(above).target = here();
                i += 2;
                continue;
            }
            toBody.push_back(compareJump(CompareOp::Equal, expression(item)));
            freeFrom(mark);
        }
        const int next = put(Op::Jump);
        for (int j : toBody)
            at(j).target = here();
        bodies.push_back(here());
        compileList(selector);
        toEnd.push_back(put(Op::Jump));
        at(next).target = here();
    }
    const int otherwise = here();
    compileList(c->ElseStmt());
    for (int j : toEnd)
        at(j).target = here();
    if (table >= 0) {
        CaseTable& t = FCode.cases[size_t(table)];
        for (int& target : t.targets)
            target = target < 0 ? otherwise : bodies[size_t(target)];
        t.otherwise = otherwise;
    }
    behind(e);
}

// The table of a case statement whose selectors hold only constants, all Integers or
// all texts (no ranges of texts); its targets are the selectors' numbers for now, -1
// for the else branch. -1 when there is none.
int Compiler::caseTable(TfsCaseStmt* c)
{
    struct Entry {
        int low, high, selector;
    };
    std::vector<Entry> numbers;
    CaseTable t;
    const auto constant = [](TfsCustomVariable* item, Value& out) {
        if (auto* e = dynamic_cast<TfsExpression*>(item))
            item = e->Root();
        if (!item || typeid(*item) != typeid(TfsOperandNode))
            return false;
        out = item->GetValue();
        return true;
    };
    const auto integer = [](const Value& v) {
        const auto type = v.type();
        return type == varInteger || type == varSmallint || type == varShortInt || type == varByte;
    };
    for (int k = 0; k < c->Count(); ++k) {
        TfsSetExpression* set = static_cast<TfsCaseSelector*>(c->Items(k))->SetExpression();
        const int n = set->Count();
        // The same walk as the set's own check.
        for (int i = 0; i < n; ++i) {
            if (!set->Items(i))
                continue;
            Value first;
            if (!constant(set->Items(i), first))
                return -1;
            if (i + 2 < n && !set->Items(i + 1) && set->Items(i + 2)) {
                Value last;
                if (!constant(set->Items(i + 2), last) || !integer(first) || !integer(last))
                    return -1;
                numbers.push_back({first.toInt(), last.toInt(), k});
                i += 2;
            } else if (integer(first)) {
                numbers.push_back({first.toInt(), first.toInt(), k});
            } else if (first.isText()) {
                t.keys.push_back(first.text());
                t.targets.push_back(k);
            } else {
                return -1;
            }
        }
    }
    if (!numbers.empty() && !t.keys.empty())
        return -1;
    if (t.keys.empty()) {
        qint64 low = 0, high = -1;
        bool any = false;
        for (const Entry& entry : numbers) {
            if (entry.low > entry.high)
                continue;
            low = any ? std::min<qint64>(low, entry.low) : entry.low;
            high = any ? std::max<qint64>(high, entry.high) : entry.high;
            any = true;
        }
        // A table for values spread far apart would be mostly empty.
        if (high - low + 1 > 1024)
            return -1;
        t.low = int(low);
        t.targets.assign(size_t(std::max<qint64>(high - low + 1, 0)), -2);
        for (const Entry& entry : numbers)
            for (qint64 value = entry.low; value <= entry.high; ++value)
                if (int& target = t.targets[size_t(value - low)]; target == -2)
                    target = entry.selector;
        for (int& target : t.targets)
            if (target == -2)
                target = -1;
    } else {
        t.texts = true;
    }
    FCode.cases.push_back(std::move(t));
    return int(FCode.cases.size()) - 1;
}

// An element of an array of one or two dimensions kept in a variable of the script,
// written straight: the value first, then the indexes, as the path's walk reads them.
// False when the assignment writes through its path.
bool Compiler::storeElement(TfsAssignmentStmt* a, const Source& v)
{
    auto* d = dynamic_cast<TfsDesignator*>(a->FVar);
    if (d && d->IsElementOfVariant() && !runsCode(d->VariantIndex())) {
        storeVariantElement(d, v);
        return true;
    }
    // A path resolved at its first use, written through the copy resolved for an array
    // behind the check that the path resolves so too; where it does not, the assignment
    // writes through the path. Outside frames: the path reads the locals where they are kept.
    if (d && !FFrame && d->LateBindingXmlSource())
        if (TfsDesignator* copy = resolvedAsElement(d)) {
            const int check = lateCheck(d);
            at(check).sub = 1;
            at(check).statement = a;
            at(check).b = v;
            storeVariantElement(copy, v);
            at(check).target2 = here();
            FJoin = here();
            return true;
        }
    auto* array = dynamic_cast<TfsArrayDesignator*>(a->FVar);
    if (!array || typeid(*array) != typeid(TfsArrayDesignator) || !array->RefItem())
        return false;
    TfsDesignatorItem* indexes = array->Ref2();
    const int dims = indexes->Count();
    if (dims < 1 || dims > 2 || !array->RefItem()->Storage())
        return false;
    for (int i = 0; i < dims; ++i)
        if (runsCode(indexes->Items(i)))
            return false;
    FCode.lists.emplace_back(indexes, indexes->Changes());
    const int source = int(FCode.sources.size());
    FCode.sources.push_back(v);
    FCode.backs.emplace_back();
    const Source first = expression(indexes->Items(0));
    const Source second = dims == 2 ? expression(indexes->Items(1)) : Source();
    const int st = put(Op::StoreElement);
    at(st).target = source;
    at(st).a = first;
    at(st).b = second;
    at(st).sub = (unsigned char)dims;
    // An array parameter or local of the frame is written in its register.
    at(st).dst = slotOf(array->RefItem()->Storage());
    if (at(st).dst < 0)
        at(st).ptr = array->RefItem()->Storage();
    return true;
}

// An element of the array a Variant holds, by indexes of which only the first may run
// code: a parameter or local of the frame in its register, a variable where it keeps it.
void Compiler::storeVariantElement(TfsDesignator* d, const Source& v)
{
    const int slot = slotOf(d->VariantOf()->Storage());
    const int source = int(FCode.sources.size());
    FCode.sources.push_back(v);
    FCode.backs.emplace_back();
    int third;
    const int st = variantIndexes(d, slot >= 0 ? Op::StoreHeldElement : Op::StoreVariantElement, third);
    at(st).target = source;
    at(st).target2 = third;
    at(st).dst = slot;
}

// A compound assignment to a variable of the script or a parameter; false when it
// runs through its statement.
bool Compiler::compound(TfsAssignmentStmt* a, Op op)
{
    TfsCustomVariable* var = a->FVar;
    if (!var || var->IsReadOnly())
        return false;
    const bool param = var->ItemShape() == TfsCustomVariable::Shape::Param;
    const int slot = slotOf(var->Storage());
    if (!param && !a->InPlaceTarget() && slot < 0)
        return false;
    TfsCustomVariable* source = a->FExpr != a->FExpression ? a->FExpr : a->FExpression;
    const TfsVarType kind = var->Typ();
    const bool numeric = kind == fvtInt || kind == fvtFloat || kind == fvtInt64;
    // A text may grow where it is: the statement's own rules, which read the
    // expression after looking at the target.
    const bool grows = op == Op::Add && !param && !numeric;
    if (grows && kind != fvtVariant && kind != fvtString)
        return false;
    const int e = line(a);
    const int base = FNextReg;
    if (grows && runsCode(source)) {
        // The target is read before the expression's code runs, which may change it; a
        // text it still holds afterwards grows where it is.
        const int k = reg();
        reg();
        const int prepare = put(Op::AddPrepare);
        at(prepare).dst = k;
        at(prepare).target = slot;
        at(prepare).ptr = var->Storage();
        const Source b = expression(source);
        const int i = put(Op::AddFinish);
        at(i).statement = a;
        at(i).a = b;
        at(i).dst = k;
        at(i).target = slot;
        at(i).ptr = var->Storage();
        at(i).sub = storeKind(a) == 3;
        freeFrom(base);
        behind(e);
        return true;
    }
    if (grows) {
        const Source b = expression(source);
        freeFrom(base);
        const int i = put(Op::AddAssign);
        at(i).statement = a;
        at(i).a = b;
        at(i).ptr = var->Storage();
        at(i).dst = slot;
        behind(e);
        return true;
    }
    // Into a floating variable: the whole of the variable op the expression at once
    // when it can, the instructions below when not.
    const int whole = slot < 0 && a->FTarget && storeKind(a) == 2 ? floatCompound(var, source, op, a->FTarget) : -1;
    const auto behindAll = [&] {
        if (whole >= 0)
            at(whole).target = here();
        behind(e);
    };
    // Read the target, then the expression, as the statement does.
    const auto [v, x] = operands(var, source);
    freeFrom(base);
    // Into an Integer or floating variable straight, when the result is of its kind.
    Op into = Op::End;
    if (slot < 0 && a->FTarget && storeKind(a) == 1)
        into = op == Op::Add ? Op::AddInt : op == Op::Subtract ? Op::SubtractInt : op == Op::Multiply ? Op::MultiplyInt : Op::End;
    else if (slot < 0 && a->FTarget && storeKind(a) == 2)
        into = op == Op::Add ? Op::AddFloat : op == Op::Subtract ? Op::SubtractFloat : op == Op::Multiply ? Op::MultiplyFloat : Op::DivideFloat;
    if (into != Op::End) {
        const int i = put(into);
        at(i).a = v;
        at(i).b = x;
        at(i).dst = reg();
        at(i).ptr = a->FTarget;
        at(i).statement = a;
        behindAll();
        return true;
    }
    const int i = put(op);
    at(i).a = v;
    at(i).b = x;
    at(i).dst = reg();
    const int st = put(slot >= 0 ? Op::StoreSlot : Op::Store);
    at(st).statement = a;
    at(st).a = inRegister(at(i).dst);
    at(st).ptr = a->FTarget;
    at(st).dst = slot;
    at(st).sub = storeKind(a);
    if (slot < 0 && !a->FTarget)
        unknown();
    behindAll();
    return true;
}

// An increment or decrement of a variable of the script; false when it runs through
// its statement.
bool Compiler::step(TfsCallStmt* c)
{
    if (c->FModificator != u"+" && c->FModificator != u"-")
        return false;
    if (!dynamic_cast<TfsVariableDesignator*>(c->FDesignator))
        return false;
    TfsCustomVariable* var = c->FDesignator->RefItem();
    if (!var || var->IsReadOnly())
        return false;
    const int slot = slotOf(var->Storage());
    auto* plain = dynamic_cast<TfsVariable*>(var);
    if (slot < 0 && (!plain || !plain->DirectValue() || dynamic_cast<TfsStringVariable*>(var)))
        return false;
    const int e = line(c);
    const int base = FNextReg;
    const Source v = expression(var);
    freeFrom(base);
    const int st = put(Op::StepVariable);
    at(st).a = v;
    at(st).item = var;
    at(st).ptr = var->Storage();
    at(st).dst = slot;
    at(st).sub = (c->FModificator == u"-" ? 1 : 0) | (var->Typ() == fvtInt || var->Typ() == fvtVariant ? 2 : 0);
    behind(e);
    return true;
}

// How a store may write a value of the usual kind of its target without the
// assignment's rules: 1 Integers, 2 floating values, 3 values not shared (a target that
// takes every value as it is), 4 Booleans.
unsigned char Compiler::storeKind(const TfsAssignmentStmt* a)
{
    switch (a->FStore) {
    case TfsAssignmentStmt::Store::Integer: return 1;
    case TfsAssignmentStmt::Store::Float: return 2;
    case TfsAssignmentStmt::Store::AsIs: return 3;
    case TfsAssignmentStmt::Store::Boolean: return 4;
    default: return 0;
    }
}

} // namespace orv::script::vm
