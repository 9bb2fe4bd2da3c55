#pragma once
// What the dispatch loop (machine.cpp) and the calls (calls.cpp) share: how an operand is
// read, the activation of a procedure whose locals are in registers, and the entries of
// each file that the other one uses.
#include "script/core/vm/instructions.h"

namespace orv::script::vm {

const Value& provided(const Source& s, Value& scratch);

// An operand: in a register, or where it is kept; a value provider's answer goes into the
// scratch register given.
[[gnu::always_inline]] inline const Value& read(const Source& s, Value* R, Value& scratch)
{
    if (!s.ptr)
        return R[s.reg];
    // The program-wide count first: one load that every read shares and that is almost
    // always zero, so the operand's own provider field is not fetched on the common path.
    if (TfsCustomVariable::AnyProvider() && s.provided && s.provided->HasProvider()) [[unlikely]]
        return provided(s, scratch);
    return *s.ptr;
}

// A running procedure whose locals are in registers. Entered from outside (its items
// holding the parameters), it keeps the items up to date wherever code of the host may
// look at them: line notifications and calls of other routines. A call that may enter
// the procedure again finds them there: the inner activation starts from its one copy
// of the locals, as the statements' call leaves them.
struct Activation {
    const Code* code;
    Value* R;
    TfsProcVariable* proc;
    bool sync;
    // Whether anything the procedure runs may enter it again, and whether the routine
    // called last may, found while no list changed (a path resolved at its first use
    // changes its list, and what it reaches).
    mutable quint64 checkedAt = ~quint64(0);
    mutable bool reentrant = false;
    mutable const TfsProcVariable* lastCallee = nullptr;
    mutable bool lastCalleeReenters = false;
};

inline void spill(const Activation& a)
{
    for (int i = 0; i < a.code->locals; ++i)
        *a.code->storages[size_t(i)] = a.R[i];
}

inline void reload(const Activation& a)
{
    for (int i = 0; i < a.code->locals; ++i)
        a.R[i] = *a.code->storages[size_t(i)];
}

// The dispatch loop (machine.cpp): runs the code; true when an error raised in it (or in
// a frame it called) goes to a handler of a caller further up, which catchAbove says
// there is: its message waits for that handler. Entered from the statements and by every
// call into a frame.
bool execute(const Code& code, TfsScript* p, Value* R, const Activation* act, bool catchAbove, int first = 0);

// A call of a script procedure from compiled code (calls.cpp): into a new frame when the
// procedure allows it and no host code watches values where they are kept, otherwise the
// way the statements call it; true as execute() says. callInOnePass: a call the compiler
// marked for the one-pass call, from the code `caller`; Variables: some arguments passed
// by reference are plain variables, not registers.
bool callScript(Value& dst, const Instr& in, const Source* src, const Back* backs, Value* R, Value& scratch,
                const Activation* act, bool catchAbove);
template <bool Variables>
bool callInOnePass(const Instr& in, Value* R, const Code& caller, const Activation* act, bool catchAbove);
extern template bool callInOnePass<true>(const Instr&, Value*, const Code&, const Activation*, bool);
extern template bool callInOnePass<false>(const Instr&, Value*, const Code&, const Activation*, bool);

// A call of a routine from compiled code the way the statements call it (calls.cpp).
void callWithArguments(Value& dst, const Instr& in, const Source* src, Value* R, Value& scratch);
// Gives a host method the call's arguments and its place as the designator does when it
// calls it; the number of parameters given.
int giveHostArguments(TfsMethodHelper* method, const Instr& in, const Source* src, Value* R, Value& scratch);
void callHost(Value& dst, const Instr& in, const Source* src, Value* R, Value& scratch);
void callHostByReference(Value& dst, const Instr& in, const Source* src, const Back* backs, Value* R,
                         Value& scratch);
void callDirect(Value& dst, const Instr& in, const Source* src, Value* R, Value& scratch);

} // namespace orv::script::vm
