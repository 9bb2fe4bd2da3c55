// Entering compiled code: a statement list's run, a procedure's body in a frame of
// registers (the frame stack, the arguments going in, the values of parameters passed by
// reference going back, texts lent to them), and the calls of script routines and host
// functions made from compiled code.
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

// A register holds a temporary: its value moves into the parameter.
inline Value argument(const Source& s, Value* R, Value& scratch)
{
    if (s.ptr || s.local)
        return read(s, R, scratch);
    return std::move(R[s.reg]);
}

Code* compileFrame(TfsProcVariable* proc, CodeHolder& holder);

// The frame code of a procedure, current; whether it may run is its own flag.
inline Code* frameOf(TfsProcVariable* proc)
{
    CodeHolder& holder = proc->Prog()->Statement()->Compiled();
    Code* code = holder.frame.get();
    if (!code || !code->current()) [[unlikely]]
        code = compileFrame(proc, holder);
    return code;
}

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
// all of them go through `later` in their order, the ones stored already again, so that
// the last of two arguments naming one variable still wins.
inline void writeBackFromFrame(WriteBack& wb, const Value* F, quint64 varParams, size_t n)
{
    for (quint64 m = varParams; m; m &= m - 1) {
        const int j = std::countr_zero(m);
        if (!storesAsItIs(wb.backs[j], F[j])) [[unlikely]] {
            keepForWriteBack(wb, F, varParams, n);
            return;
        }
        *(wb.backs[j].reg >= 0 ? &wb.R[wb.backs[j].reg] : wb.backs[j].var->PValue()) = F[j];
    }
}

// Texts passed by reference from variables and parameters, and arrays from those that
// nothing the routine runs can reach, are lent to its parameters for appending
// (Value::lendForAppending): a text or an array built through a parameter passed by
// reference grows where it is. The call gives the arrays back when it ends, as they were
// when it failed.
[[gnu::noinline]] void lend(Lendings& lending, const Code& code, TfsProcVariable* proc, Value* F, const Source* src,
                            Value* R, size_t n)
{
    if (TfsScript::AnyRunLineHandler() || TfsCustomVariable::AnyProvider())
        return;
    for (quint64 m = code.varParams & (n >= 64 ? ~quint64(0) : (quint64(1) << n) - 1); m && !lending.full(); m &= m - 1) {
        const int j = std::countr_zero(m);
        // A parameter or local of the calling frame: nothing the routine runs reaches it.
        if (src[j].local) {
            Value& kept = R[src[j].reg];
            Value& item = *code.storages[size_t(j)];
            if (item.identical(kept))
                item.clear();
            if (kept.identical(F[j]))
                lending.lend(kept, j);
            continue;
        }
        TfsCustomVariable* var = src[j].item;
        const Value* ptr = src[j].ptr;
        if (!var || !ptr || ptr != var->Storage() || !(F[j].isText() || F[j].isArray()) || var->IsReadOnly()
            || !(var->IsVariable() || var->ItemShape() == TfsCustomVariable::Shape::Param))
            continue;
        Value* kept = var->Storage();
        // The parameter's item still holds the value the last call left there: let go, as
        // the call gives it the value it ends with.
        Value& item = *code.storages[size_t(j)];
        if (item.identical(*kept))
            item.clear();
        if (kept->identical(F[j]) && (F[j].isText() || routineLeavesAlone(proc, var)))
            lending.lend(*kept, j);
    }
}

// A call from compiled code into a new frame: the arguments go straight into the
// registers of the parameters. Nothing of the items is touched, so a procedure that
// calls itself saves nothing.
[[gnu::always_inline]] inline bool runInFrame(Value* F, Value& dst, const Code& code, TfsProcVariable* proc, const Instr& in,
                       const Source* src, Value* R, Value& scratch, WriteBack* wb, bool catchAbove)
{
    // The registers hold nothing shared (a fresh frame): the values are built over them.
    const size_t n = size_t(in.target2);
    // No value provider is there (the caller looked): arguments are read where they are.
    for (size_t j = 0; j < n; ++j) {
        const Source& s = src[j];
        if (s.ptr)
            new (F + j) Value(*s.ptr);
        else if (s.local)
            new (F + j) Value(R[s.reg]);
        else
            new (F + j) Value(std::move(R[s.reg]));
    }
    // A dropped value that the code never reads needs no start: the register is written
    // before it is read, or holds nothing shared until the frame is left.
    const bool dropped = in.sub & 4;
    if (code.resultSlot >= 0 && (!dropped || code.resultRead))
        new (F + code.resultSlot) Value(proc->ResultStart());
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
            // The item's old value goes into the frame, which drops it; an item that
            // holds the parameter's value already keeps it (a text passed again and
            // again), and the frame drops its own reference now. A text lent to the
            // parameter went back to its lender: the item keeps none of it.
            if (!inner)
                for (size_t j = 0; j < n; ++j) {
                    Value& kept = *storages[j];
                    if (j < 64 && ((lent >> j) & 1)) [[unlikely]] {
                        kept.clear();
                        continue;
                    }
                    if (!kept.shared())
                        kept = std::move(F[j]);
                    else if (kept.identical(F[j]))
                        F[j].clear();
                    else
                        kept.swap(F[j]);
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
        writeBackFromFrame(*wb, F, code.varParams & (n >= 64 ? ~quint64(0) : (quint64(1) << n) - 1), n);
    }
    if (dropped)
        return false;
    if (code.resultSlot >= 0)
        dst = std::move(F[code.resultSlot]);
    else
        dst = Value::null();
    return false;
}

// The same with the registers on the thread's stack, when its block is full or missing.
[[gnu::noinline]] bool enterFrameOnStack(Value& dst, const Code& code, TfsProcVariable* proc, const Instr& in,
                                         const Source* src, Value* R, Value& scratch, WriteBack* wb, bool catchAbove)
{
    ValueScratch<16> registers(size_t(code.registers));
    return runInFrame(registers.data(), dst, code, proc, in, src, R, scratch, wb, catchAbove);
}

[[gnu::always_inline]] inline bool enterFrame(Value& dst, const Code& code, TfsProcVariable* proc, const Instr& in,
                                              const Source* src, Value* R, Value& scratch, bool catchAbove,
                                              WriteBack* wb = nullptr)
{
    checkStack();
    FrameStack& stack = frameStack;
    Value* F = stack.top;
    const size_t n = size_t(code.registers);
    if (size_t(stack.end - F) < n) [[unlikely]] {
        if (!allocateFrameStack())
            return enterFrameOnStack(dst, code, proc, in, src, R, scratch, wb, catchAbove);
        F = stack.top;
    }
    stack.top = F + n;
    struct Pop {
        Value* F;
        size_t n;
        ~Pop()
        {
            Value::clearShared(F, n);
            frameStack.top = F;
        }
    } pop{F, n};
    return runInFrame(F, dst, code, proc, in, src, R, scratch, wb, catchAbove);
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

// The same, where arguments passed by reference are parameters or locals of the calling
// frame: their registers take the values back, not the items, whose places the frame
// does not use.
[[gnu::noinline]] static void callWithRegisterBacks(Value& dst, const Instr& in, const Source* src, const Back* backs, Value* R,
                                                    Value& scratch, const Activation* act)
{
    const size_t n = size_t(in.target2);
    ValueScratch<4> args(n);
    for (size_t j = 0; j < n; ++j)
        args[j] = argument(src[j], R, scratch);
    dst = TfsDesignator::CallWith(in.step, args.data(), n, false);
    // The registers take the items' values again first, the values given back after.
    if (act && act->sync)
        reload(*act);
    auto* proc = static_cast<TfsProcVariable*>(in.item);
    const size_t count = std::min(n, size_t(proc->Count()));
    for (size_t j = 0; j < count; ++j)
        if (proc->Params(int(j))->IsVarParam()) {
            if (backs[j].reg >= 0)
                R[backs[j].reg] = std::move(args[j]);
            else
                in.step->Items(int(j))->SetValue(args[j]);
        }
}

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

// A call of a script procedure: into a frame when the procedure allows it and no host
// code watches values where they are kept; otherwise the way the statements call it.
[[gnu::noinline]] bool callScript(Value& dst, const Instr& in, const Source* src, const Back* backs, Value* R,
                                  Value& scratch, const Activation* act, bool catchAbove)
{
    auto* proc = static_cast<TfsProcVariable*>(in.item);
    if (!TfsScript::AnyRunLineHandler() && !TfsCustomVariable::AnyProvider()) [[likely]] {
        Code* code = in.frame;
        if (!code || !code->current()) [[unlikely]]
            code = in.frame = frameOf(proc);
        if (code->fastEntry) [[likely]] {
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
    const Activation act{&code, F, true};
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

} // namespace orv::script::vm
