#pragma once
// Running statement lists fast. The main program of a script and the body of each script
// procedure are turned, at their first run, into a flat list of instructions over a few
// registers: operators read variables and constants where they are kept, loops and
// conditions become jumps, a try ... except marks its protected instructions (an error
// raised there, or in a compiled routine called from there, runs the handler without
// leaving as a C++ exception), and whatever has no instruction of its own (most host
// calls, try ... finally) runs through its own statement or expression object. The result is
// the same as executing the statement objects one by one; the compiled form is made
// again when a list it was made from changes.
//
// This header is the whole of what the rest of the engine sees. Behind it, in vm/: the
// instruction set and the compiled form (instructions.h); the compiler (compiler.h), with
// statements, expressions and procedure frames in a file each (compile_*.cpp) and the
// check that lets texts be lent to parameters (reach.cpp); the dispatch loop (machine.cpp);
// and the calls (calls.cpp): routines called into frames or the way the statements call
// them, with their arguments, write-back and lending, host functions, and the entrances
// from the statements.
#include <memory>
#include <utility>
#include <vector>

namespace orv::script {

class TfsStatement;
class TfsProcVariable;
class TfsCustomVariable;

} // namespace orv::script

namespace orv::script::vm {

struct Code;
class Compiler;

// Runs the statement list (a script's main program or a procedure's body).
void run(TfsStatement* list);

// Runs the body of a script procedure whose parameters were set where they are kept.
// A body that runs only code of its own kind keeps its parameters and locals in
// registers while it runs (an activation frame), so calling it again from itself saves
// nothing; its items get the values back when it ends, and whenever code of the host may
// look at them.
void runRoutine(TfsProcVariable* proc);

// Compiled running is on by default; off, every list runs through its statement objects
// (for checking that both give the same results).
void setEnabled(bool on);
bool enabled();

// How many compiled forms exist at this moment, on this thread's scripts and any other.
int liveCodeBlocks();

// How many times, on this thread, a script routine's body has run outside a frame while
// compiled running was on (its body holds code a frame cannot run, or a value provider was
// set): each such call costs several times a call into a frame.
unsigned long long routineRunsOutsideFrames();

// Whether running the routine's body never reaches the variable: neither it nor a routine
// it calls names it, and it calls no host routine that could run code of the script (an
// event a property fires) and has no with statement. A text passed by reference from such
// a variable may be lent to the parameter for appending.
bool routineLeavesAlone(TfsProcVariable* proc, const TfsCustomVariable* var);

// Owned by a statement list: its compiled form, and the forms it replaced, which may
// still be running.
struct CodeHolder {
    CodeHolder();
    ~CodeHolder();
    CodeHolder(const CodeHolder&) = delete;
    CodeHolder& operator=(const CodeHolder&) = delete;
    // Gives back the list's compiled form and those it replaced, unless a run of the
    // list is under way; the next run compiles the list again.
    void release();

    std::unique_ptr<Code> current;
    // A procedure's body compiled with its parameters and locals in registers.
    std::unique_ptr<Code> frame;
    // Forms replaced while a run of the list was under way: they go when the last run
    // of the list ends.
    std::vector<std::unique_ptr<Code>> retired;
    // Frame forms replaced: calls compiled elsewhere may still point at them, so they go
    // with the list.
    std::vector<std::unique_ptr<Code>> retiredFrames;
    // Runs of the list under way (a list may run inside its own run).
    int running = 0;
    // For a procedure's body: the variables it was found to leave alone or not, while no
    // list has changed since.
    std::vector<std::pair<const TfsCustomVariable*, bool>> alone;
    unsigned long long aloneChecked = ~0ull;
};

} // namespace orv::script::vm
