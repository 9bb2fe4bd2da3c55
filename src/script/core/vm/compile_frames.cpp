// A procedure's body compiled into a frame: its parameters, Result and locals in
// registers, an exit going to the end straight, and the checks a call uses to start the
// frame cheaply (are the locals written before they are read, is Result read).
#include "script/core/vm/compiler.h"

#include <vector>

#include "script/core/script.h"
#include "script/core/statements.h"

namespace orv::script::vm {

void Compiler::compileRoutine(TfsProcVariable* proc)
{
    TfsScript* prog = proc->Prog();
    FCode.table = prog;
    FCode.tableVersion = prog->TableVersion();
    FCode.lists.emplace_back(prog->Statement(), prog->Statement()->Changes());
    FFrame = true;
    try {
        compileFrame(proc);
    } catch (const NotFrameable&) {
        FCode.frameable = FCode.fastEntry = false;
    }
}

void Compiler::compileFrame(TfsProcVariable* proc)
{
    TfsScript* prog = proc->Prog();
    auto addSlot = [&](TfsCustomVariable* item) {
        if (FSlots.contains(item->Storage()))
            return;
        FSlots.emplace(item->Storage(), int(FCode.storages.size()));
        FCode.storages.push_back(item->Storage());
        FCode.slotItems.push_back(item);
    };
    for (int i = 0; i < proc->Count(); ++i) {
        TfsParamItem* param = proc->Params(i);
        if (param->IsReadOnly())
            unknown();
        addSlot(param);
        if (param->IsVarParam()) {
            if (i >= 64)
                unknown();
            FCode.varParams |= quint64(1) << i;
        }
    }
    if (proc->IsFunc()) {
        TfsCustomVariable* result = proc->RefItem();
        if (!result->IsVariable() || result->IsReadOnly())
            unknown();
        FCode.resultSlot = int(FCode.storages.size());
        addSlot(result);
    }
    FFirstVariable = int(FCode.storages.size());
    for (int i = 0; i < prog->Count(); ++i) {
        TfsCustomVariable* item = prog->Items(i);
        if (!item)
            continue;
        // A routine declared inside reads and writes these locals where they are kept.
        if (item->ItemShape() == TfsCustomVariable::Shape::Procedure)
            unknown();
        else if ((item->IsVariable() && !item->IsReadOnly()) || item->ItemShape() == TfsCustomVariable::Shape::Param)
            addSlot(item);
    }
    FCode.locals = int(FCode.storages.size());
    FNextReg = FCode.registers = FCode.locals;
    compileList(prog->Statement());
    const int end = put(Op::End);
    // In a frame nothing but this code looks at the routine's exit, which its end
    // clears: an exit goes to the end straight.
    for (Instr& in : FCode.instrs)
        if (in.op == Op::Exit) {
            in.sub = 1;
            in.target = end;
        }
    // The list's test before an exit joins it: a stop already set goes to the list's
    // end, anything else leaves the routine, in one step.
    for (int i = 1; i < end; ++i)
        if (at(i).op == Op::Exit && at(i - 1).op == Op::Terminated) {
            Instr& test = at(i - 1);
            test.target2 = test.target;
            test.target = end;
            test.statement = at(i).statement;
            test.op = Op::Exit;
            test.sub = 3;
        }
    FCode.frameable = true;
    FCode.fastEntry = writtenBeforeRead();
    FCode.resultRead = resultRead();
    FCode.enterFirst = at(0).op == Op::EnterFirst;
}

// The locals an instruction reads, one bit each (a frame of at most 64 locals).
quint64 Compiler::readsOf(const Instr& in) const
{
    quint64 m = 0;
    const auto use = [&](const Source& s) {
        if (s.local)
            m |= quint64(1) << s.reg;
    };
    use(in.a);
    use(in.b);
    if (in.op == Op::AddAssign && in.dst >= 0)
        m |= quint64(1) << in.dst;
    if (in.op == Op::StoreElement) {
        use(FCode.sources[size_t(in.target)]);
        if (!in.ptr)
            m |= quint64(1) << in.dst;
    }
    if (in.op == Op::AddPrepare && in.target >= 0)
        m |= quint64(1) << in.target;
    if (in.op == Op::AppendSlot)
        m |= quint64(1) << in.dst;
    if (in.op == Op::HeldElement) {
        m |= quint64(1) << in.target2;
        if (in.target >= 0)
            use(FCode.sources[size_t(in.target)]);
    }
    if (in.op == Op::StoreHeldElement || in.op == Op::StoreVariantElement) {
        if (in.op == Op::StoreHeldElement)
            m |= quint64(1) << in.dst;
        use(FCode.sources[size_t(in.target)]);
        if (in.target2 >= 0)
            use(FCode.sources[size_t(in.target2)]);
    }
    if (in.op == Op::VariantElement && (in.sub & 2))
        use(FCode.sources[size_t(in.target)]);
    if (in.op == Op::CallArgs || in.op == Op::CallScript || in.op == Op::HostCall || in.op == Op::DirectCall
        || in.op == Op::Raise || in.op == Op::HostCallByRef || in.op == Op::AppendSlot || in.op == Op::ArrayOf
        || in.op == Op::SetLengthHeld || in.op == Op::InsertHeld)
        for (int j = 0; j < in.target2; ++j)
            use(FCode.sources[size_t(in.target + j)]);
    return m;
}

// Whether the code reads Result: a call whose value is dropped need not start it.
bool Compiler::resultRead() const
{
    if (FCode.resultSlot < 0)
        return false;
    // Reads are told apart only in frames of at most 64 locals.
    if (FCode.locals > 64)
        return true;
    quint64 reads = 0;
    for (const Instr& in : FCode.instrs)
        reads |= readsOf(in);
    return reads & (quint64(1) << FCode.resultSlot);
}

// Whether every local other than the parameters and Result is written before it is
// read on every path through the code.
bool Compiler::writtenBeforeRead() const
{
    const std::vector<Instr>& code = FCode.instrs;
    const int n = int(code.size());
    if (FCode.locals > 64)
        return false;
    const auto bit = [](int r) { return quint64(1) << r; };
    const auto writesOf = [&](const Instr& in) {
        if (in.op == Op::StoreSlot)
            return bit(in.dst);
        if (in.op == Op::ForSetSlot || (in.op == Op::VbForSet && in.target >= 0))
            return bit(in.target);
        if ((in.op == Op::AddAssign || in.op == Op::StepVariable || in.op == Op::AppendSlot) && in.dst >= 0)
            return bit(in.dst);
        if (in.op == Op::AddFinish && in.target >= 0)
            return bit(in.target);
        if (in.op == Op::ForLoop && in.a.reg >= 0)
            return bit(in.a.reg);
        if (((generic(in.op) >= Op::Add && generic(in.op) <= Op::Divide) || in.op == Op::Xor || in.op == Op::BitAnd
             || in.op == Op::BitOr)
            && in.dst < FCode.locals)
            return bit(in.dst);
        return quint64(0);
    };
    // The parameters and Result have their values when the code starts.
    quint64 start = 0;
    for (int r = 0; r < FFirstVariable; ++r)
        start |= bit(r);
    // Locals surely written when an instruction starts: the meet over every path.
    std::vector<quint64> in(size_t(n), ~quint64(0));
    std::vector<bool> queued(size_t(n), false), seen(size_t(n), false);
    std::vector<int> work{0};
    in[0] = start;
    queued[0] = seen[0] = true;
    while (!work.empty()) {
        const int i = work.back();
        work.pop_back();
        queued[size_t(i)] = false;
        const Instr& ins = code[size_t(i)];
        const quint64 out = in[size_t(i)] | writesOf(ins);
        int next[3];
        int count = 0;
        switch (ins.op) {
        case Op::End: break;
        case Op::Jump: next[count++] = ins.target; break;
        case Op::Exit:
            next[count++] = ins.sub ? ins.target : i + 1;
            if (ins.sub & 2)
                next[count++] = ins.target2;
            break;
        case Op::VbForNext:
        case Op::ForLoop:
        case Op::LoopJump:
            next[count++] = ins.target;
            next[count++] = ins.target2;
            break;
        case Op::ForNext:
            next[count++] = ins.target;
            next[count++] = ins.target2;
            break;
        case Op::LateCheck:
            next[count++] = i + 1;
            next[count++] = ins.target2;
            break;
        // A line handler that terminates the script leaves a statement without
        // running it; a frame entered without filling its locals runs only while no
        // handler is there.
        case Op::Enter:
        case Op::EnterFirst:
            next[count++] = i + 1;
            next[count++] = ins.target;
            break;
        case Op::JumpIf:
        case Op::JumpIfNot:
        case Op::JumpCompare:
        case Op::CompareJump:
        case Op::FloatExpression:
        case Op::Terminated:
        case Op::TerminatedFirst:
        case Op::LoopEnd:
        case Op::ForCheck:
        case Op::VbForCheck:
        case Op::IfTerminated:
            next[count++] = i + 1;
            next[count++] = ins.target;
            break;
        default: next[count++] = i + 1; break;
        }
        const auto reach = [&](int t, quint64 state) {
            if (t < 0 || t >= n)
                return;
            const quint64 meet = in[size_t(t)] & state;
            if (meet == in[size_t(t)] && seen[size_t(t)])
                return;
            in[size_t(t)] = meet;
            seen[size_t(t)] = true;
            if (!queued[size_t(t)]) {
                queued[size_t(t)] = true;
                work.push_back(t);
            }
        };
        for (int k = 0; k < count; ++k)
            reach(next[k], out);
        // An error in a protected instruction reaches the innermost handler before the
        // instruction's own write.
        for (const Region& r : FCode.regions)
            if (r.start <= i && i < r.end) {
                reach(r.handler, in[size_t(i)]);
                break;
            }
    }
    for (int i = 0; i < n; ++i)
        if (readsOf(code[size_t(i)]) & ~in[size_t(i)])
            return false;
    return true;
}

} // namespace orv::script::vm
