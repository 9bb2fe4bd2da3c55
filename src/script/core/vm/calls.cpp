// The calls of compiled code and its entrances: a script routine called into a frame of
// registers on the thread's stack of frames (the arguments going in, the values of
// parameters passed by reference going back, texts and arrays lent to them, the one-pass
// call), or the way the statements call it; host functions; and the entrances from the
// statements (a statement list's run, a procedure entered from outside, the compiling of
// their code). Each call into a frame runs the dispatch loop of machine.cpp.
#include "script/core/vm/machine.h"

#include <bit>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "script/core/designators.h"
#include "script/core/expressions.h"
#include "script/core/scratch.h"
#include "script/core/script.h"
#include "script/core/stack.h"
#include "script/core/statements.h"
#include "script/core/vm.h"
#include "script/core/vm/compiler.h"

namespace orv::script::vm {

namespace {

bool compiledRunning = true;
thread_local unsigned long long runsOutsideFrames = 0;

// A register holds a temporary: its value moves into the parameter.
inline Value argument(const Source& s, Value* R, Value& scratch)
{
    if (s.ptr || s.local)
        return read(s, R, scratch);
    return std::move(R[s.reg]);
}

Code* compileFrame(TfsProcVariable* proc, CodeHolder& holder);

// Whether a call of callee may enter the activation's procedure again, asked afresh.
[[gnu::noinline]] bool askReenters(const Activation& a, TfsProcVariable* callee)
{
    if (a.checkedAt != TfsItemList::AnyChanges()) {
        a.checkedAt = TfsItemList::AnyChanges();
        a.reentrant = !routineLeavesAlone(a.proc, a.proc);
        a.lastCallee = nullptr;
    }
    if (a.reentrant && callee != a.lastCallee) {
        a.lastCallee = callee;
        a.lastCalleeReenters = !routineLeavesAlone(callee, a.proc);
    }
    return a.reentrant && a.lastCalleeReenters;
}

// The same, answered as last time while no list has changed: a loop calling one routine
// asks once.
[[gnu::always_inline]] inline bool reenters(const Activation& a, TfsProcVariable* callee)
{
    if (a.checkedAt == TfsItemList::AnyChanges() && (!a.reentrant || callee == a.lastCallee)) [[likely]]
        return a.reentrant && a.lastCalleeReenters;
    return askReenters(a, callee);
}

// Before a call into a frame, which does not look at the items itself: the items get the
// registers' values when the call may enter the activation's procedure again.
[[gnu::always_inline]] inline void spillForReentry(const Activation& a, TfsProcVariable* callee)
{
    if (a.sync && reenters(a, callee)) [[unlikely]]
        spill(a);
}

// The frame code of a procedure, current; whether it may run is its own flag.
Code* frameOf(TfsProcVariable* proc)
{
    CodeHolder& holder = proc->Prog()->Statement()->Compiled();
    Code* code = holder.frame.get();
    if (!code || !code->current()) [[unlikely]]
        code = compileFrame(proc, holder);
    return code;
}

} // namespace

// Slow paths and calls leave the dispatch loop: its frame, which every activation of a
// script routine pays for, stays small, and so does the stack that recursion uses.
[[gnu::noinline]] void callWithArguments(Value& dst, const Instr& in, const Source* src, Value* R, Value& scratch)
{
    const size_t n = size_t(in.target2);
    if (n == 1) {
        Value arg = argument(src[0], R, scratch);
        dst = TfsDesignator::CallWith(in.step, &arg, 1);
        return;
    }
    ValueScratch<4> args(n);
    for (size_t j = 0; j < n; ++j)
        args[j] = argument(src[j], R, scratch);
    dst = TfsDesignator::CallWith(in.step, args.data(), n);
}

namespace {

// The same, where arguments passed by reference are parameters or locals of the calling
// frame: their registers take the values back, not the items, whose places the frame
// does not use.
[[gnu::noinline]] void callWithRegisterBacks(Value& dst, const Instr& in, const Source* src, const Back* backs, Value* R,
                                             Value& scratch, const Activation* act)
{
    const size_t n = size_t(in.target2);
    ValueScratch<4> args(n);
    for (size_t j = 0; j < n; ++j)
        args[j] = argument(src[j], R, scratch);
    // A text or array held only by such a register and its argument is lent to the
    // parameter, as a variable's is: growing it through the parameter copies nothing.
    Value* kept[8] = {};
    const bool lends = !TfsScript::AnyRunLineHandler() && !TfsCustomVariable::AnyProvider();
    auto* proc = static_cast<TfsProcVariable*>(in.item);
    // A frame entered from outside gave its items the registers' values for the call:
    // unless the call may enter its procedure again, whose inner activation starts from
    // them, an item lets go of a value the call may be lent, and gets the value the call
    // ends with when the registers are reloaded.
    const bool letGo = act && act->sync && !reenters(*act, proc);
    for (size_t j = 0; j < n && j < 8 && lends; ++j)
        if (backs[j].reg >= 0) {
            kept[j] = &R[backs[j].reg];
            if (letGo && kept[j]->shared()) {
                Value& item = *act->code->storages[size_t(backs[j].reg)];
                if (item.identical(*kept[j]))
                    item.clear();
            }
        }
    dst = TfsDesignator::CallWith(in.step, args.data(), n, false, n <= 8 ? kept : nullptr);
    // The registers take the items' values again first, the values given back after.
    if (act && act->sync)
        reload(*act);
    const size_t count = std::min(n, size_t(proc->Count()));
    for (size_t j = 0; j < count; ++j)
        if (proc->Params(int(j))->IsVarParam()) {
            if (backs[j].reg >= 0)
                R[backs[j].reg] = std::move(args[j]);
            else
                in.step->Items(int(j))->SetValue(args[j]);
        }
}

} // namespace

// A function of the host: the parameters take the arguments by their own rules, as
// when the designator calls it.
int giveHostArguments(TfsMethodHelper* method, const Instr& in, const Source* src, Value* R, Value& scratch)
{
    const int count = std::min(in.target2, method->Count());
    for (int j = 0; j < count; ++j)
        method->Params(j)->SetValue(read(src[j], R, scratch));
    method->SetParentRef(nullptr);
    method->SetParentValue(Value::null());
    method->SetProg(in.prog);
    return count;
}

[[gnu::noinline]] void callHost(Value& dst, const Instr& in, const Source* src, Value* R, Value& scratch)
{
    auto* method = static_cast<TfsMethodHelper*>(in.item);
    const int count = giveHostArguments(method, in, src, R, scratch);
    dst = method->GetValue();
    releaseParams(method, count);
}

namespace {

// Where an argument passed by reference keeps the value it read, when that is a text or an
// array shared with nothing else but the argument: handed over to the parameter for the
// call instead of shared, as the designator's walk hands it over.
Value* handedOverFrom(const Back& back, Value* R, const Value& value)
{
    if (!value.shared())
        return nullptr;
    Value* kept = back.reg >= 0 ? &R[back.reg] : back.var->OnGetVarValue() ? nullptr : back.var->Storage();
    return kept && kept->identical(value) ? kept : nullptr;
}

} // namespace

// A built-in changing arguments passed by reference (SetLength, Insert, Delete, Inc): a
// parameter or local of the frame, or a plain variable, hands its text or array over for
// the call, so that growing it one piece at a time copies nothing, and takes the last value
// back by its own rules. An error gives each value handed over back.
[[gnu::noinline]] void callHostByReference(Value& dst, const Instr& in, const Source* src, const Back* backs, Value* R,
                                           Value& scratch)
{
    auto* method = static_cast<TfsMethodHelper*>(in.item);
    const size_t n = size_t(in.target2);
    ValueScratch<4> args(n);
    for (size_t j = 0; j < n; ++j)
        args[j] = read(src[j], R, scratch);
    const int count = std::min(in.target2, method->Count());
    struct Handed {
        TfsMethodHelper* method;
        int count;
        Value* kept[8] = {};
        ~Handed()
        {
            for (int j = 0; j < count; ++j)
                if (kept[j] && kept[j]->isEmpty())
                    *kept[j] = std::move(*method->Params(j)->PValue());
        }
    } handed{method, std::min(count, 8)};
    for (int j = 0; j < count; ++j) {
        TfsParamItem* param = method->Params(j);
        if (j < 8 && param->IsVarParam())
            if (Value* kept = handedOverFrom(backs[j], R, args[size_t(j)])) {
                kept->clear();
                *param->PValue() = std::move(args[size_t(j)]);
                handed.kept[j] = kept;
                continue;
            }
        param->SetValue(args[size_t(j)]);
    }
    method->SetParentRef(nullptr);
    method->SetParentValue(Value::null());
    method->SetProg(in.prog);
    dst = method->GetValue();
    releaseParams(method, count);
    // The parameters let go of their last values before any is written back, as the
    // walk does.
    for (int j = 0; j < count; ++j)
        if (method->Params(j)->IsVarParam())
            args[size_t(j)] = std::move(*method->Params(j)->PValue());
    handed.count = 0;
    for (int j = 0; j < count; ++j) {
        if (!method->Params(j)->IsVarParam())
            continue;
        const Back& back = backs[j];
        Value& v = args[size_t(j)];
        const bool asItIs = back.kind == Back::AsItIs || (back.kind == Back::Integers && v.type() == varInteger);
        if (back.reg >= 0)
            R[back.reg] = asItIs ? std::move(v) : back.var->Converted(v);
        else if (asItIs)
            *back.var->PValue() = std::move(v);
        else
            back.var->SetValue(v);
    }
}

[[gnu::noinline]] void callDirect(Value& dst, const Instr& in, const Source* src, Value* R, Value& scratch)
{
    const auto direct = static_cast<TfsMethodHelper*>(in.item)->Direct();
    const size_t n = size_t(in.target2);
    if (n == 1) {
        dst = direct(&read(src[0], R, scratch));
        return;
    }
    ValueScratch<4> args(n);
    for (size_t j = 0; j < n; ++j)
        args[j] = read(src[j], R, scratch);
    dst = direct(args.data());
}

namespace {

// The registers of frames, one block per thread used as a stack. A value above the top
// never holds a shared text or array: a new frame starts on it without clearing, as its
// code writes every register before reading it.
struct FrameStack {
    Value* top = nullptr;
    Value* end = nullptr;
};
thread_local FrameStack frameStack;

struct FrameStackBlock {
    Value* base = nullptr;
    ~FrameStackBlock() { std::free(base); }
};

[[gnu::noinline]] bool allocateFrameStack()
{
    thread_local FrameStackBlock block;
    if (block.base)
        return false;
    constexpr size_t kValues = size_t(1) << 16;
    block.base = static_cast<Value*>(std::calloc(kValues, sizeof(Value)));
    if (!block.base)
        return false;
    frameStack.top = block.base;
    frameStack.end = block.base + kValues;
    return true;
}

// Arguments passed by reference to plain variables of the script: when every one of them
// takes its parameter's last value as it is (an Integer into an Integer variable, anything
// into a Variant), the values are stored straight from the frame; otherwise they wait in
// `later` for the variables' setters, which run once the activation is over.
struct WriteBack {
    const Back* backs;
    Value* R; // the calling frame's registers
    std::vector<Value> later;
};

inline bool storesAsItIs(const Back& back, const Value& v)
{
    return back.kind == Back::AsItIs || (back.kind == Back::Integers && v.type() == varInteger);
}

[[gnu::noinline]] void keepForWriteBack(WriteBack& wb, const Value* F, quint64 varParams, size_t n)
{
    wb.later.assign(n, Value());
    for (quint64 m = varParams; m; m &= m - 1)
        wb.later[size_t(std::countr_zero(m))] = F[std::countr_zero(m)];
}

// varParams: those of the parameters given. Once one of them needs its variable's setter,
// all of them go through `later` in their order, so that the last of two arguments naming
// one variable still wins. The values lent (lent) move back: the frame, which ends, would
// only drop them.
[[gnu::always_inline]] inline void writeBackFromFrame(WriteBack& wb, Value* F, quint64 varParams, size_t n,
                                                  quint64 lent)
{
    for (quint64 m = varParams; m; m &= m - 1) {
        const int j = std::countr_zero(m);
        if (!storesAsItIs(wb.backs[j], F[j])) [[unlikely]] {
            keepForWriteBack(wb, F, varParams, n);
            return;
        }
    }
    for (quint64 m = varParams; m; m &= m - 1) {
        const int j = std::countr_zero(m);
        Value& to = wb.backs[j].reg >= 0 ? wb.R[wb.backs[j].reg] : *wb.backs[j].var->PValue();
        if ((lent >> j) & 1)
            to = std::move(F[j]);
        else
            to = F[j];
    }
}

// Texts passed by reference from variables and parameters, and arrays from those that
// nothing the routine runs can reach, are lent to its parameters for appending
// (Value::lendForAppending): a text or an array built through a parameter passed by
// reference grows where it is. The call gives the arrays back when it ends, as they were
// when it failed.
// A parameter or local of the calling frame: nothing the routine runs reaches it.
[[gnu::always_inline]] inline void lendFromFrame(Lendings& lending, const Code& code, Value* F, Value& kept, int j)
{
    Value& item = *code.storages[size_t(j)];
    if (item.identical(kept))
        item.clear();
    if (kept.identical(F[j]))
        lending.lend(kept, j);
}

// The parameters of `varParams` from the first that is no parameter or local of the
// calling frame on.
[[gnu::noinline]] void lendFromVariables(Lendings& lending, const Code& code, TfsProcVariable* proc, Value* F,
                                         const Source* src, Value* R, quint64 varParams)
{
    for (quint64 m = varParams; m && !lending.full(); m &= m - 1) {
        const int j = std::countr_zero(m);
        if (src[j].local) {
            lendFromFrame(lending, code, F, R[src[j].reg], j);
            continue;
        }
        TfsCustomVariable* var = src[j].item;
        if (!var)
            continue;
        Value* kept = var->Storage();
        // Read where it is kept, or copied from there into a register before later
        // arguments ran.
        const Value* ptr = src[j].ptr ? src[j].ptr : kept;
        if (!ptr || ptr != kept || !(F[j].isText() || F[j].isArray()) || var->IsReadOnly()
            || !(var->IsVariable() || var->ItemShape() == TfsCustomVariable::Shape::Param))
            continue;
        // The parameter's item still holds the value the last call left there: let go, as
        // the call gives it the value it ends with.
        Value& item = *code.storages[size_t(j)];
        if (item.identical(*kept))
            item.clear();
        if (kept->identical(F[j]) && (F[j].isText() || routineLeavesAlone(proc, var)))
            lending.lend(*kept, j);
    }
}

[[gnu::always_inline]] inline void lend(Lendings& lending, const Code& code, TfsProcVariable* proc, Value* F,
                                        const Source* src, Value* R, size_t n)
{
    // No line handler and no value provider is there: the call looked before it came here.
    for (quint64 m = code.varParams & (n >= 64 ? ~quint64(0) : (quint64(1) << n) - 1); m && !lending.full(); m &= m - 1) {
        const int j = std::countr_zero(m);
        // Only a text or an array grows where it is lent; a number is written back.
        if (!F[j].isText() && !F[j].isArray())
            continue;
        if (!src[j].local) [[unlikely]] {
            lendFromVariables(lending, code, proc, F, src, R, m);
            return;
        }
        lendFromFrame(lending, code, F, R[src[j].reg], j);
    }
}

// The arguments go straight into the registers of the parameters, which hold nothing
// shared (a fresh frame): the values are built over them. No value provider is there (the
// caller looked): arguments are read where they are. A dropped value that the code never
// reads needs no start: the register is written before it is read, or holds nothing
// shared until the frame is left. Whether the call's value is dropped.
[[gnu::always_inline]] inline bool startFrame(Value* F, const Code& code, TfsProcVariable* proc, const Instr& in,
                                              const Source* src, Value* R)
{
    for (size_t j = 0, n = size_t(in.target2); j < n; ++j) {
        const Source& s = src[j];
        if (s.ptr)
            new (F + j) Value(*s.ptr);
        else if (s.local)
            new (F + j) Value(R[s.reg]);
        else
            new (F + j) Value(std::move(R[s.reg]));
    }
    const bool dropped = in.sub & 4;
    if (code.resultSlot >= 0 && (!dropped || code.resultRead))
        new (F + code.resultSlot) Value(proc->ResultStart());
    return dropped;
}

// A parameter's last value into its item, where the outermost activation leaves it. The
// item's old value goes into the frame, which drops it; an item that holds the
// parameter's value already keeps it (a text passed again and again), and the frame drops
// its own reference now.
[[gnu::always_inline]] inline void leaveInItem(Value& kept, Value& last)
{
    if (!kept.shared())
        kept = std::move(last);
    else if (kept.identical(last))
        last.clear();
    else
        kept.swap(last);
}

// The value of a call that ended: Result, or Null for a procedure.
[[gnu::always_inline]] inline void giveResult(Value& dst, Value* F, const Code& code, bool dropped)
{
    if (dropped)
        return;
    if (code.resultSlot >= 0)
        dst = std::move(F[code.resultSlot]);
    else
        dst = Value::null();
}

// Where an argument passed by reference on the one-pass call is kept: a parameter or
// local of the calling frame in its register, a plain variable where the call read it.
template <bool Variables>
[[gnu::always_inline]] inline Value& keptAt(const Source& s, Value* R)
{
    if constexpr (Variables)
        return s.ptr ? *const_cast<Value*>(s.ptr) : R[s.reg];
    else
        return R[s.reg];
}

// The common call whose arguments passed by reference each take the parameter's last
// value as it is, read where they are kept (marked by the compiler): parameters and locals
// of the calling frame, and plain variables that take any value. Lending, giving back and
// leaving the items go over the parameters in one pass each, without asking again where
// each value is kept. Variables: some of them are plain variables (the compiler says).
template <bool Variables>
[[gnu::always_inline]] inline bool runInFrameInOnePass(Value* F, Value& dst, const Code& code, TfsProcVariable* proc,
                                                       const Instr& in, const Source* src, const Back* backs, Value* R,
                                                       bool catchAbove)
{
    const size_t n = size_t(in.target2); // below 64: the compiler marks no call with more
    const bool dropped = startFrame(F, code, proc, in, src, R);
    TfsScript* p = proc->Prog();
    struct Leave {
        TfsProcVariable* proc;
        TfsScript* p;
        Value* F;
        Value* R;
        const Source* src;
        Value* const* storages;
        size_t n;
        quint64 byRef;
        bool inner;
        bool ran = false; // the routine ended without an error: the values go back
        quint64 lent = 0;
        // Runs after the lendings ended (declared after this): an array lent is its
        // lender's again, given back as it was when the call failed.
        [[gnu::always_inline]] ~Leave()
        {
            if (inner) {
                // An activation further up keeps the items: only the values go back.
                if (ran)
                    for (quint64 m = byRef; m; m &= m - 1) {
                        const int j = std::countr_zero(m);
                        keptAt<Variables>(src[j], R) = F[j];
                    }
            } else {
                // In the parameters' order, so that the last of two arguments naming
                // one variable wins; then as the general call leaves the items.
                for (size_t j = 0; j < n; ++j) {
                    Value& kept = *storages[j];
                    if ((byRef >> j) & 1) {
                        const bool wasLent = (lent >> j) & 1;
                        if (ran) {
                            Value& to = keptAt<Variables>(src[j], R);
                            if (wasLent)
                                to = std::move(F[j]);
                            else
                                to = F[j];
                        }
                        if (wasLent) {
                            kept.clear();
                            continue;
                        }
                    }
                    leaveInItem(kept, F[j]);
                }
            }
            proc->SetExecuting(inner);
            p->SetActivation(false);
        }
    } leave{proc, p, F, R, src, code.storages.data(), n, code.varParams & ((quint64(1) << n) - 1),
            proc->SetExecuting(true)};
    p->SetActivation(true);
    Lendings lending;
    if (!leave.inner) {
        for (quint64 m = leave.byRef; m; m &= m - 1) {
            const int j = std::countr_zero(m);
            // Only a text or an array grows where it is lent; a number is written back. The
            // parameter holds the variable's own value, just copied; its item holds it
            // still only after a call the general way, which leaves it there. An array of
            // a variable the routine may name itself stays where it is.
            if (F[j].shared()) {
                Value& item = *leave.storages[j];
                if (item.shared() && item.identical(F[j]))
                    item.clear();
                if (!Variables || !src[j].ptr || F[j].isText() || routineLeavesAlone(proc, backs[j].var))
                    lending.lend(keptAt<Variables>(src[j], R), j);
            }
        }
        leave.lent = lending.lentParams();
    }
    if (execute(code, p, F, nullptr, catchAbove, code.enterFirst && !p->Terminated())) [[unlikely]]
        return true;
    lending.finish(false);
    leave.ran = true;
    giveResult(dst, F, code, dropped);
    return false;
}

// A call from compiled code into a new frame: the arguments go straight into the
// registers of the parameters. Nothing of the items is touched, so a procedure that
// calls itself saves nothing.
[[gnu::always_inline]] inline bool runInFrame(Value* F, Value& dst, const Code& code, TfsProcVariable* proc, const Instr& in,
                       const Source* src, Value* R, Value& scratch, WriteBack* wb, bool catchAbove)
{
    const size_t n = size_t(in.target2);
    const bool dropped = startFrame(F, code, proc, in, src, R);
    TfsScript* p = proc->Prog();
    // The outermost activation leaves its parameters where they are kept, as after a call
    // that ran there: a later call from the host that passes fewer arguments finds them.
    // An activation further up keeps its own there.
    struct Leave {
        TfsProcVariable* proc;
        Value* F;
        Value* const* storages;
        size_t n;
        bool inner;
        quint64 lent = 0; // the parameters lent a text
        // Every call ends here: kept in the caller's code.
        [[gnu::always_inline]] ~Leave()
        {
            // A text lent to the parameter went back to its lender: the item keeps none
            // of it.
            if (!inner)
                for (size_t j = 0; j < n; ++j) {
                    Value& kept = *storages[j];
                    if (j < 64 && ((lent >> j) & 1)) [[unlikely]] {
                        kept.clear();
                        continue;
                    }
                    leaveInItem(kept, F[j]);
                }
            proc->SetExecuting(inner);
            proc->Prog()->SetActivation(false);
        }
    } leave{proc, F, code.storages.data(), n, proc->SetExecuting(true)};
    p->SetActivation(true);
    Lendings lending;
    if (wb && !leave.inner) [[unlikely]] {
        lend(lending, code, proc, F, src, R, n);
        leave.lent = lending.lentParams();
    }
    // An error leaves without results, as it does from the statements' call.
    // The caller saw no line handler: the first statement's entry only asks whether the
    // script is terminated.
    if (execute(code, p, F, nullptr, catchAbove, code.enterFirst && !p->Terminated())) [[unlikely]]
        return true;
    // The values of parameters passed by reference go back to the arguments.
    if (wb) [[unlikely]] {
        lending.finish(false);
        writeBackFromFrame(*wb, F, code.varParams & (n >= 64 ? ~quint64(0) : (quint64(1) << n) - 1), n, leave.lent);
    }
    giveResult(dst, F, code, dropped);
    return false;
}

// The registers of a new frame on the thread's stack of frames, given back when it ends;
// none (F null) when its block is full or missing and cannot be had.
struct NewFrame {
    FrameStack* stack;
    Value* F;
    size_t n;
    [[gnu::always_inline]] explicit NewFrame(size_t registers) : stack(&frameStack), F(stack->top), n(registers)
    {
        checkStack();
        if (size_t(stack->end - F) < n) [[unlikely]] {
            if (!allocateFrameStack()) {
                F = nullptr;
                return;
            }
            F = stack->top;
        }
        stack->top = F + n;
    }
    NewFrame(const NewFrame&) = delete;
    NewFrame& operator=(const NewFrame&) = delete;
    [[gnu::always_inline]] ~NewFrame()
    {
        if (F) {
            Value::clearShared(F, n);
            stack->top = F;
        }
    }
};

// The same with the registers on the thread's stack, when its block is full or missing.
[[gnu::noinline]] bool enterFrameOnStack(Value& dst, const Code& code, TfsProcVariable* proc, const Instr& in,
                                         const Source* src, Value* R, Value& scratch, WriteBack* wb, bool catchAbove)
{
    ValueScratch<16> registers(size_t(code.registers));
    if (in.sub & 32)
        return runInFrameInOnePass<true>(registers.data(), dst, code, proc, in, src, wb->backs, R, catchAbove);
    if (in.sub & 16)
        return runInFrameInOnePass<false>(registers.data(), dst, code, proc, in, src, nullptr, R, catchAbove);
    return runInFrame(registers.data(), dst, code, proc, in, src, R, scratch, wb, catchAbove);
}

[[gnu::always_inline]] inline bool enterFrame(Value& dst, const Code& code, TfsProcVariable* proc, const Instr& in,
                                              const Source* src, Value* R, Value& scratch, bool catchAbove,
                                              WriteBack* wb = nullptr)
{
    NewFrame frame(size_t(code.registers));
    if (!frame.F) [[unlikely]]
        return enterFrameOnStack(dst, code, proc, in, src, R, scratch, wb, catchAbove);
    return runInFrame(frame.F, dst, code, proc, in, src, R, scratch, wb, catchAbove);
}

// The arguments passed by reference that are not plain variables taking the values as
// they are: written through their setters, as the statements' call writes them back.
[[gnu::noinline]] void writeBackLater(const WriteBack& wb, const Code& code, const Instr& in)
{
    const size_t n = wb.later.size();
    for (quint64 m = code.varParams; m; m &= m - 1) {
        const size_t j = size_t(std::countr_zero(m));
        if (j >= n)
            break;
        const Value& v = wb.later[j];
        if (wb.backs[j].reg >= 0) {
            wb.R[wb.backs[j].reg] = v;
        } else if (TfsVariable* var = wb.backs[j].var) {
            if (storesAsItIs(wb.backs[j], v))
                *var->PValue() = v;
            else
                var->SetValue(v);
        } else {
            in.step->Items(int(j))->SetValue(v);
        }
    }
}

} // namespace

// A call of a script procedure: into a frame when the procedure allows it and no host
// code watches values where they are kept; otherwise the way the statements call it.
bool callScript(Value& dst, const Instr& in, const Source* src, const Back* backs, Value* R, Value& scratch,
                const Activation* act, bool catchAbove)
{
    auto* proc = static_cast<TfsProcVariable*>(in.item);
    if (!TfsScript::AnyRunLineHandler() && !TfsCustomVariable::AnyProvider()) [[likely]] {
        Code* code = in.frame;
        if (!code || !code->current()) [[unlikely]]
            code = in.frame = frameOf(proc);
        if (code->fastEntry) [[likely]] {
            if (act) [[unlikely]]
                spillForReentry(*act, proc);
            WriteBack wb{backs, R, {}};
            if (enterFrame(dst, *code, proc, in, src, R, scratch, catchAbove, (in.sub & 1) ? &wb : nullptr))
                return true;
            if (!wb.later.empty()) [[unlikely]]
                writeBackLater(wb, *code, in);
            return false;
        }
    }
    if (act && act->sync)
        spill(*act);
    if (in.sub & 8)
        callWithRegisterBacks(dst, in, src, backs, R, scratch, act);
    else
        callWithArguments(dst, in, src, R, scratch);
    if (act && act->sync && !(in.sub & 8))
        reload(*act);
    return false;
}

// A call the compiler marked for the one-pass call (runInFrameInOnePass), from the
// code `caller`: straight into a new frame, other calls the general way. One function for
// calls that name plain variables and one for those that do not, so that the common one
// from a routine's locals carries nothing of the other.
template <bool Variables>
bool callInOnePass(const Instr& in, Value* R, const Code& caller, const Activation* act, bool catchAbove)
{
    auto* proc = static_cast<TfsProcVariable*>(in.item);
    const Source* src = caller.sources.data() + in.target;
    Code* code = in.frame;
    if (!TfsScript::AnyRunLineHandler() && !TfsCustomVariable::AnyProvider()) [[likely]] {
        if (!code || !code->current()) [[unlikely]]
            code = in.frame = frameOf(proc);
        if (code->fastEntry) [[likely]] {
            if (act) [[unlikely]]
                spillForReentry(*act, proc);
            NewFrame frame(size_t(code->registers));
            if (!frame.F) [[unlikely]] {
                WriteBack wb{caller.backs.data() + in.target, R, {}};
                return enterFrameOnStack(R[in.dst], *code, proc, in, src, R, R[caller.registers - 2], &wb,
                                         catchAbove);
            }
            return runInFrameInOnePass<Variables>(frame.F, R[in.dst], *code, proc, in, src,
                                                  Variables ? caller.backs.data() + in.target : nullptr, R,
                                                  catchAbove);
        }
    }
    return callScript(R[in.dst], in, src, caller.backs.data() + in.target, R, R[caller.registers - 2], act,
                      catchAbove);
}

template bool callInOnePass<true>(const Instr&, Value*, const Code&, const Activation*, bool);
template bool callInOnePass<false>(const Instr&, Value*, const Code&, const Activation*, bool);

namespace {

Code* compileFrame(TfsProcVariable* proc, CodeHolder& holder)
{
    auto code = std::make_unique<Code>();
    Compiler(*code).compileRoutine(proc);
    code->registers += 2;
    code->checked = TfsItemList::AnyChanges();
    // A form being replaced may still be running further up, and calls compiled
    // elsewhere may still point at it.
    if (holder.frame)
        holder.retiredFrames.push_back(std::move(holder.frame));
    holder.frame = std::move(code);
    return holder.frame.get();
}

// A procedure entered from outside: its items hold the parameters, and get every value
// back when it ends, as if it had run where they are kept.
[[gnu::noinline]] void runFrame(const Code& code, TfsProcVariable* proc)
{
    ValueScratch<16> registers(size_t(code.registers));
    Value* F = registers.data();
    const Activation act{&code, F, proc, true};
    reload(act);
    struct WriteBack {
        const Activation& a;
        ~WriteBack()
        {
            for (int i = 0; i < a.code->locals; ++i)
                *a.code->storages[size_t(i)] = std::move(a.R[i]);
        }
    } back{act};
    execute(code, proc->Prog(), F, &act, false);
}

[[gnu::noinline]] void compile(TfsStatement* list, CodeHolder& holder)
{
    auto code = std::make_unique<Code>();
    Compiler(*code).compileTop(list);
    code->registers += 2;
    code->checked = TfsItemList::AnyChanges();
    // A form being replaced may still be running further up; otherwise it goes now.
    if (holder.current && holder.running > 0)
        holder.retired.push_back(std::move(holder.current));
    holder.current = std::move(code);
}

} // namespace

CodeHolder::CodeHolder() = default;
CodeHolder::~CodeHolder() = default;

void CodeHolder::release()
{
    if (running > 0)
        return;
    current.reset();
    retired.clear();
}

void run(TfsStatement* list)
{
    if (!compiledRunning) {
        list->Execute();
        return;
    }
    CodeHolder& holder = list->Compiled();
    if (!holder.current || !holder.current->current()) [[unlikely]]
        compile(list, holder);
    const Code& code = *holder.current;
    // Forms replaced while this list ran go once its last run is over.
    struct Running {
        CodeHolder& holder;
        explicit Running(CodeHolder& h) : holder(h) { ++holder.running; }
        ~Running()
        {
            if (--holder.running == 0 && !holder.retired.empty()) [[unlikely]]
                holder.retired.clear();
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    } running(holder);
    ValueScratch<16> registers(size_t(code.registers));
    execute(code, list->Program(), registers.data(), nullptr, false);
}

void runRoutine(TfsProcVariable* proc)
{
    TfsStatement* body = proc->Prog()->Statement();
    if (compiledRunning && !TfsCustomVariable::AnyProvider()) {
        if (const Code* code = frameOf(proc); code->frameable) {
            runFrame(*code, proc);
            return;
        }
    }
    if (compiledRunning)
        ++runsOutsideFrames;
    run(body);
}

void setEnabled(bool on)
{
    compiledRunning = on;
}

bool enabled()
{
    return compiledRunning;
}

int liveCodeBlocks()
{
    return liveCodes.load(std::memory_order_relaxed);
}

unsigned long long routineRunsOutsideFrames()
{
    return runsOutsideFrames;
}

} // namespace orv::script::vm