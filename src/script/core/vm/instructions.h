#pragma once
// The instruction set of compiled statement lists, and their compiled form: the
// instructions over a few registers, with the tables some of them use (case tables,
// floating expressions, protected regions, call arguments). The compiler (compiler.h)
// writes it, the machine (machine.cpp) runs it.
#include <QString>
#include <atomic>
#include <utility>
#include <vector>

#include "script/core/items.h"
#include "script/core/script.h"
#include "script/core/value.h"
#include "script/core/vm.h"

namespace orv::script {

class TfsDesignatorItem;
class TfsStatement;

} // namespace orv::script

namespace orv::script::vm {

// The order is the order of the dispatch table in execute().
enum class Op : unsigned char {
    // registers and values
    Move,       // R[dst] = A
    Add,        // R[dst] = A + B, and so on: Integers stay in place when they can
    Subtract,
    Multiply,
    IntDivide,
    Modulo,
    Divide,     // R[dst] = A / B, floating
    Equal,      // R[dst] = Boolean of A = B, and so on
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Not,        // R[dst] = not A
    Negate,     // R[dst] = -A
    Eval,       // R[dst] = item's value
    Call,       // R[dst] = the call of the procedure step `step` of the designator `item`
    CallArgs,   // the same with the arguments read from sources[target .. target + target2)
    Element,    // R[dst] = element A of the array kept at ptr
    Jump,       // goto target
    JumpIfNot,  // unless A is true: goto target
    JumpIf,     // if A is true: goto target
    // statements
    Terminated, // the list's test before a statement: a statement before it ended the list
                // (break, continue, exit) or the script is terminated: goto target (the list's end)
    Enter,      // Terminated and Line of one statement: goto target, or target2 behind it
    JumpCompare, // the comparison <sub & 15> of A and B is (sub & 16 ? true : false): goto target
    Line,       // the statement's line notification; terminated then: goto target (behind it)
    Store,      // the assignment `item` writes A
    Exec,       // the statement `item` runs by itself
    LoopEnd,    // after a loop body: break or exit: goto target; continue is consumed
    ClearBreak,
    SetBreak,
    SetContinue,
    Exit,       // line notification of `item`, then exit
    ForInit,    // R[dst] = A and R[dst + 1] = B, both as Integers counted in 64 bits
    ForCheck,   // nothing to count (direction sub): goto target
    ForSet,     // the loop variable kept at ptr = R[dst]
    ForNext,    // last count: goto target; otherwise step R[dst] and goto target2
    CallScript, // R[dst] = the call of the script procedure `item` (step `step`), arguments
                // from sources[target .. target + target2); sub bit 1: arguments passed by
                // reference go back, bit 2: inside a try ... except here, bit 4: the value is
                // dropped, R[dst] stays as it was
    StoreSlot,  // the assignment `statement` writes A into the local kept in R[dst]
    ForSetSlot, // the loop variable kept in R[target] = R[dst]
    AddAssign,  // the plus-assignment `statement` of A to the variable kept at ptr, or in
                // R[dst] when dst >= 0, with the rules of texts growing in place
    StepVariable, // the variable `item` kept at ptr, or in R[dst] when dst >= 0, = A + 1 (sub
                  // bit 1: A - 1) by its setter's rules (sub bit 2: it takes Integers as they are)
    IfTerminated, // the script is terminated: goto target
    VbForInit,  // R[dst], R[dst + 1], R[dst + 2] = A, B, the step (a Byte 1 without one, else
                // in R[dst + 2] already); R[dst + 3] = whether it counts down
    VbForCheck, // the running value R[dst] is past the end: goto target
    VbForSet,   // the loop variable kept at ptr, or in R[target] when target >= 0, = R[dst]
    VbForNext,  // break or exit: goto target2; otherwise R[dst] = R[dst] + the step; goto target
    AddInto,    // the same six operations writing their result straight into the variable
    SubtractInto, // kept at ptr, which takes every value as it is
    MultiplyInto,
    IntDivideInto,
    ModuloInto,
    DivideInto,
    AddFloat,   // four of them into a floating variable kept at ptr, the assignment
    SubtractFloat, // `statement` writing results that are not floating (in R[dst] first)
    MultiplyFloat,
    DivideFloat,
    ForLoop,    // LoopEnd to target, then ForNext: last count: goto target; otherwise step
                // R[dst], set the loop variable (kept at ptr, or in R[a.reg] when >= 0) and
                // goto target2
    LoopJump,   // LoopEnd to target, then goto target2
    Element2,   // R[dst] = element A, B of the two-dimensional array kept at ptr
    HostCall,   // R[dst] = the call of the host function `item` with the arguments read from
                // sources[target .. target + target2)
    CaseJump,   // A of the kind of case table target2: goto its entry for A
    AddInt,     // five operations into an Integer variable kept at ptr, the assignment
    SubtractInt, // `statement` writing results that are not Integers (in R[dst] first)
    MultiplyInt,
    IntDivideInt,
    ModuloInt,
    StoreElement, // the value sources[target] into element A (and B, sub 2) of the array kept at ptr
    ForStep,    // the turn of a C loop whose step counts an Integer kept at ptr (sub bit 1: down) and
                // whose condition is the comparison at target: all in one while nothing is
                // set, no line handler or value provider is there and the values are
                // Integers; otherwise on
    Raise,      // the host procedure `item` that only raises an error, called as HostCall; inside
                // a try ... except of this code (sub 2) or of a caller further up that runs
                // compiled, its error goes to the handler without leaving as a C++ exception
    AddPrepare, // before a plus-assignment's expression runs code: R[dst + 1] = whether the
                // target (kept at ptr, or in R[target] when target >= 0) is a text; if not,
                // R[dst] = its value
    AddFinish,  // the plus-assignment `statement` of A, by the statement's rules, after
                // AddPrepare into R[dst]
    DirectCall, // R[dst] = the direct function of the host function `item` of the arguments
                // read from sources[target .. target + target2)
    TerminatedFirst, // Terminated and Enter for the first statement of a list, which runs
    EnterFirst,      // unless the script is terminated, as the statement lists do it
    FloatAdd,   // Add, Subtract, Multiply and Divide where an operand is floating by its
    FloatSubtract, // declaration: the same results, floating operands tried first
    FloatMultiply,
    FloatDivide,
    FloatExpression, // the floating expression target2 of `code.floats` into the floating
                     // variable kept at ptr, then goto target; when an operand is not of its
                     // usual kind, a divisor is zero or a value provider is there: on, into the
                     // instructions of the same assignment
    CompareJump, // R[dst] = the Boolean of the comparison <sub & 15> of A and B; it is
                 // (sub & 16 ? true : false): goto target
    VariantElement, // R[dst] = element A (and B, sub 1, for two dimensions) of the array the Variant
                    // variable kept at ptr holds, read by the path `item` when it is no such
                    // element or a value provider is there
    Xor,        // R[dst] = A xor B, and so on, Integers in place; and, or of values that are
    BitAnd,     // not both Booleans by their declarations
    BitOr,
    ShiftLeft,
    ShiftRight,
    End,
};

struct Source {
    const Value* ptr = nullptr;                // where the value is kept; nullptr: register
    const TfsCustomVariable* provided = nullptr; // a variable whose value provider must answer when set
    TfsCustomVariable* item = nullptr;
    int reg = -1;
    bool local = false; // the register holds a parameter or local: read, never moved from
};

struct Instr {
    Op op;
    unsigned char sub = 0;
    // How many loops of this code the instruction is inside: an error leaving a loop clears
    // its break, as the loop statements do.
    unsigned char loops = 0;
    int dst = 0;
    int target = 0;
    int target2 = 0;
    Source a, b;
    TfsCustomVariable* item = nullptr;
    TfsStatement* statement = nullptr;
    Value* ptr = nullptr;
    TfsDesignatorItem* step = nullptr;
    // CallScript: the frame code of the procedure found at the last call.
    mutable Code* frame = nullptr;
    // HostCall: the script the function runs for.
    TfsScript* prog = nullptr;
};

// The selectors of a case statement whose values are all constants of one kind: where
// each value goes, found at once instead of comparing it with every value in turn.
struct CaseTable {
    bool texts = false;
    int low = 0;               // Integers: targets[value - low]
    std::vector<int> targets;  // texts: targets[i] for keys[i], the first one that is equal
    std::vector<QString> keys;
    int otherwise = 0;         // the else branch
};

// The protected statements of a try ... except: an error arising in [start, end) runs the
// handler at `handler`; the innermost region comes first.
struct Region {
    int start;
    int end;
    int handler;
    unsigned char loops;
};

// A floating expression of operands read where they are kept, computed in doubles in one
// instruction. The steps work on one running value: an operation with an operand takes it
// as its right side, a load saves the running value for a later operation that takes the
// saved value as its left side. Each operand must hold the kind its declaration gives (a
// floating or an Integer variable), and no product has two Integer sides, whose zero the
// general rules keep without a sign.
struct FloatStep {
    // The operand kinds; with an operation: kind = operation * 3 + operand kind.
    enum Operand : unsigned char { Floating, Integer, Constant };
    enum Operation : unsigned char { Load, Add, Subtract, Multiply, Divide };
    enum Kind : unsigned char { SavedAdd = 15, SavedSubtract, SavedMultiply, SavedDivide, Done };
    unsigned char kind = Done;
    double constant = 0;
    Source source;
};

struct FloatProgram {
    std::vector<FloatStep> steps;
};

// The deepest a floating expression may reach.
constexpr int kFloatDepth = 8;

// A plain variable of the script given for a parameter passed by reference, and how it
// takes the parameter's last value: through its setter, as it is when that is an Integer
// (an Integer variable), or always as it is (a Variant).
struct Back {
    enum Kind : unsigned char { Setter, Integers, AsItIs };
    TfsVariable* var = nullptr;
    Kind kind = Setter;
};

// Counts the compiled forms that exist, so that a leak of them shows.
inline std::atomic<int> liveCodes{0};

struct LiveCount {
    LiveCount() { liveCodes.fetch_add(1, std::memory_order_relaxed); }
    ~LiveCount() { liveCodes.fetch_sub(1, std::memory_order_relaxed); }
    LiveCount(const LiveCount&) = delete;
    LiveCount& operator=(const LiveCount&) = delete;
};

struct Code {
    LiveCount counted;
    std::vector<Instr> instrs;
    std::vector<FloatProgram> floats;
    std::vector<CaseTable> cases;
    std::vector<Region> regions;
    std::vector<Source> sources; // the arguments of calls
    // Beside each argument passed by reference to a plain variable of the script: that
    // variable, which gets the value back straight.
    std::vector<Back> backs;
    // The innermost statement each instruction belongs to, for the place of an error.
    std::vector<const TfsStatement*> owners;
    // A procedure's frame: its parameters, Result and locals, then the temporaries, then
    // two for values that a value provider gives. Other code has no locals.
    int registers = 0;
    int locals = 0;
    int resultSlot = -1;
    // Some instruction reads Result: a call whose value is dropped still starts it.
    bool resultRead = true;
    // The code starts with the entry of its first statement.
    bool enterFirst = false;
    // The parameters passed by reference, one bit each (a frame has at most 64 locals).
    quint64 varParams = 0;
    // Where the items of the locals keep their values, and the items.
    std::vector<Value*> storages;
    std::vector<TfsCustomVariable*> slotItems;
    // A frame runs only code of the script that never looks at the items of the locals.
    bool frameable = false;
    // It also writes every local before reading it: a call may start it with empty locals.
    bool fastEntry = false;
    // Every list the code was made from, with its change count at that moment, and the
    // table of the procedure's locals with its version.
    std::vector<std::pair<const TfsItemList*, quint64>> lists;
    const TfsScript* table = nullptr;
    quint64 tableVersion = 0;
    // The count of all changes when the lists were found unchanged the last time.
    quint64 checked = 0;

    bool current()
    {
        if (TfsItemList::AnyChanges() == checked) [[likely]]
            return true;
        for (const auto& [list, changes] : lists)
            if (list->Changes() != changes)
                return false;
        if (table && table->TableVersion() != tableVersion)
            return false;
        checked = TfsItemList::AnyChanges();
        return true;
    }
};

} // namespace orv::script::vm
