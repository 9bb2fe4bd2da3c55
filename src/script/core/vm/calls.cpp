// Entering compiled code from the statements (a statement list's run, a procedure entered
// from outside, the compiling of their code) and the calls made from compiled code that
// leave its frames: into script routines the way the statements call them, and into host
// functions.
#include "script/core/vm/machine.h"

#include <memory>
#include <utility>
#include <vector>

#include "script/core/designators.h"
#include "script/core/expressions.h"
#include "script/core/scratch.h"
#include "script/core/script.h"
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

// Whether a call of callee may enter the activation's procedure again. A loop calling
// one routine asks once while nothing changes.
bool reenters(const Activation& a, TfsProcVariable* callee)
{
    if (a.checkedAt != TfsItemList::AnyChanges()) {
        a.checkedAt = TfsItemList::AnyChanges();
        a.reentrant = !routineLeavesAlone(a.proc, a.proc);
        a.lastCallee = nullptr;
    }
    if (!a.reentrant)
        return false;
    if (callee != a.lastCallee) {
        a.lastCallee = callee;
        a.lastCalleeReenters = !routineLeavesAlone(callee, a.proc);
    }
    return a.lastCalleeReenters;
}

} // namespace

// The frame code of a procedure, current; whether it may run is its own flag.
Code* frameOf(TfsProcVariable* proc)
{
    CodeHolder& holder = proc->Prog()->Statement()->Compiled();
    Code* code = holder.frame.get();
    if (!code || !code->current()) [[unlikely]]
        code = compileFrame(proc, holder);
    return code;
}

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

void spillForReentry(const Activation& a, TfsProcVariable* callee)
{
    if (a.sync && reenters(a, callee))
        spill(a);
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