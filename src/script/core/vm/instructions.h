#pragma once
// The instruction set of compiled statement lists, and their compiled form: the
// instructions over a few registers, with the tables some of them use (case tables,
// floating expressions, protected regions, call arguments). The compiler (compiler.h)
// writes it, the machine (machine.cpp) runs it.
#include <QString>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "script/core/items.h"
#include "script/core/script.h"
#include "script/core/value.h"
#include "script/core/vm.h"

namespace orv::script {

class TfsDesignator;
class TfsDesignatorItem;
class TfsStatement;

} // namespace orv::script

namespace orv::script::vm {

// The operations, in the order of the dispatch table in execute() (machine.cpp). Below,
// A and B are the operands a and b, R[n] a register, "at ptr" the place where a
// variable's item keeps its value, `item`, `statement` and `step` the instruction's
// fields, and sources[args) the arguments sources[target .. target + target2).
enum class Op : unsigned char {
    Move,            // R[dst] = A
    Add,             // R[dst] = A + B; Integers computed in place while the result stays one
    Subtract,        // R[dst] = A - B, the same way
    Multiply,        // R[dst] = A * B, the same way
    IntDivide,       // R[dst] = A div B, the same way
    Modulo,          // R[dst] = A mod B, the same way
    Divide,          // R[dst] = A / B, floating
    Equal,           // R[dst] = the Boolean of A = B
    NotEqual,        // R[dst] = the Boolean of A <> B
    Less,            // R[dst] = the Boolean of A < B
    LessOrEqual,     // R[dst] = the Boolean of A <= B
    Greater,         // R[dst] = the Boolean of A > B
    GreaterOrEqual,  // R[dst] = the Boolean of A >= B
    Not,             // R[dst] = not A
    Negate,          // R[dst] = -A
    Eval,            // R[dst] = the value of `item`, computed by its own object
    Call,            // R[dst] = the call of the procedure step `step` of the designator `item`
    CallArgs,        // Call with the arguments sources[args)
    Element,         // R[dst] = element A of the array at ptr (none: in the register B)
    Jump,            // goto target
    JumpIfNot,       // unless A is true: goto target
    JumpIf,          // if A is true: goto target
    Terminated,      // the list's test before a statement: a stop is set (break, continue, exit,
                     // the script terminated): goto target, the list's end
    Enter,           // Terminated and Line of one statement: goto target, or target2 behind it
    JumpCompare,     // the comparison sub & 15 (a CompareOp) of A and B is sub & 16: goto target
    Line,            // the statement's line notification; terminated then: goto target, behind it
    Store,           // the assignment `statement` writes A (at ptr as it is, by the kind sub, where it can)
    Exec,            // the statement `statement` runs by itself
    LoopEnd,         // after a loop's body: break or exit: goto target; continue is consumed
    ClearBreak,      // behind a loop: its break is cleared
    SetBreak,        // break
    SetContinue,     // continue
    Exit,            // the line notification of `statement`, then exit (in a frame, sub, the code ends)
    ForInit,         // R[dst], R[dst + 1] = A, B as Integers counted in 64 bits
    ForCheck,        // nothing to count (counting down when sub): goto target
    ForSet,          // the loop variable at ptr = R[dst]
    ForNext,         // last count: goto target; otherwise step R[dst] and goto target2
    CallScript,      // R[dst] = the call of the script procedure `item` with sources[args)
    StoreSlot,       // the assignment `statement` writes A into the local kept in R[dst]
    ForSetSlot,      // the loop variable kept in R[target] = R[dst]
    AddAssign,       // the plus-assignment `statement` of A to R[dst] (dst >= 0) or at ptr; texts grow there
    StepVariable,    // the variable `item`, R[dst] (dst >= 0) or at ptr, = A + 1 (sub bit 1: A - 1)
    IfTerminated,    // the script is terminated: goto target
    VbForInit,       // R[dst .. dst + 3] = A, B, the step (a Byte 1 unless sub), whether it counts down
    VbForCheck,      // the running value R[dst] is past the end: goto target
    VbForSet,        // the loop variable, R[target] (target >= 0) or at ptr, = R[dst]
    VbForNext,       // break or exit: goto target2; otherwise R[dst] = R[dst] + the step; goto target
    AddInto,         // Add into the variable at ptr, which takes every value as it is
    SubtractInto,    // Subtract into it, the same way
    MultiplyInto,    // Multiply into it, the same way
    IntDivideInto,   // IntDivide into it, the same way
    ModuloInto,      // Modulo into it, the same way
    DivideInto,      // Divide into it, the same way
    AddFloat,        // Add into the floating variable at ptr; other results (in R[dst]) by `statement`
    SubtractFloat,   // Subtract into it, the same way
    MultiplyFloat,   // Multiply into it, the same way
    DivideFloat,     // Divide into it, the same way
    ForLoop,         // LoopEnd to target, then ForNext to target2, setting the loop variable on the way
    LoopJump,        // LoopEnd to target, then goto target2
    Element2,        // R[dst] = element A, B of the two-dimensional array at ptr
    HostCall,        // R[dst] = the call of the host function `item` with sources[args)
    CaseJump,        // A of the kind of the case table target2: goto the table's entry for A
    AddInt,          // Add into the Integer variable at ptr; other results (in R[dst]) by `statement`
    SubtractInt,     // Subtract into it, the same way
    MultiplyInt,     // Multiply into it, the same way
    IntDivideInt,    // IntDivide into it, the same way
    ModuloInt,       // Modulo into it, the same way
    StoreElement,    // sources[target] into element A (and B, sub 2) of the array at ptr (none: R[dst])
    ForStep,         // a C loop's turn in one: the Integer at ptr (none: in R[dst]) stepped, the
                     // comparison at target
    Raise,           // HostCall of `item`, which only raises: a handler of compiled code takes it straight
    AddPrepare,      // before a plus-assignment's code runs: R[dst + 1] = the target is a text; R[dst] = it
    AddFinish,       // the plus-assignment `statement` of A, after AddPrepare into R[dst]
    DirectCall,      // R[dst] = the direct function of the host function `item` of sources[args)
    TerminatedFirst, // Terminated before a list's first statement, which runs unless the script is terminated
    EnterFirst,      // Enter of a list's first statement, the same way
    FloatAdd,        // Add with floating operands tried first (one is floating by its declaration)
    FloatSubtract,   // Subtract, the same way
    FloatMultiply,   // Multiply, the same way
    FloatDivide,     // Divide, the same way
    FloatExpression, // the floating expression target2 into the variable at ptr, goto target; or on
    CompareJump,     // JumpCompare that keeps the comparison's Boolean in R[dst]
    VariantElement,  // R[dst] = element A (B, sources[target]) of the array that the Variant at ptr holds
    Xor,             // R[dst] = A xor B; Integers computed in place
    BitAnd,          // R[dst] = A and B with both sides computed, the same way
    BitOr,           // R[dst] = A or B with both sides computed, the same way
    ShiftLeft,       // R[dst] = A shl B, the same way
    ShiftRight,      // R[dst] = A shr B, the same way
    HostCallByRef,   // HostCall of a built-in changing arguments passed by reference, which
                     // go back where backs[args) say
    AppendSlot,      // the pieces sources[args) added (joined: bit i of sub) onto the local in R[dst]
    Join,            // R[dst] = A & B, the texts of both (Null gives none); a text in R[dst] grows there
    HeldElement,     // R[dst] = element A (B, sources[target]) of the array the Variant in R[target2]
                     // holds, by the rules of the path `item`
    StoreHeldElement, // sources[target] into element A (B, sources[target2]) of the array the
                      // Variant in R[dst] holds, by the rules of the path `item`
    ArrayOf,         // R[dst] = an array of the values sources[args), in order
    SetLengthHeld,   // SetLength of the array in R[b.reg] to the Integer A; otherwise HostCallByRef
    InsertHeld,      // Insert of the text A into the text in R[b.reg] at the Integer sources[target + 2];
                     // otherwise HostCallByRef
    LateCheck,       // the path `item`, resolved at its first use, and the copy resolved for the
                     // instructions up to target2 agree (flag target of the code), or are made to
                     // agree by the value A; otherwise R[dst] = the path's value (sub 1: the
                     // assignment `statement` writes B through the path) and goto target2
    SetLengthAt,     // SetLength of the array at ptr to the Integer A (read where it is kept); otherwise
                     // the call statement `statement` runs by itself
    StoreVariantElement, // sources[target] into element A (B, sources[target2]) of the array that the
                         // Variant at ptr holds, by the rules of the path `item`
    XorInto,         // Xor into the variable at ptr, which takes every value as it is
    BitAndInto,      // BitAnd into it, the same way
    BitOrInto,       // BitOr into it, the same way
    XorInt,          // Xor into the Integer variable at ptr; other results (in R[dst]) by `statement`
    BitAndInt,       // BitAnd into it, the same way
    BitOrInt,        // BitOr into it, the same way
    MemberRead,      // R[dst] = the member that the path `item` reads of the object A, with sources[args)
    SetItem,         // the item `item` takes A by its setter (a with statement's object)
    End,             // the code's end
};

// What `sub` tells the operations that read it:
//   Store, StoreSlot           how the target takes a value as it is (Compiler::storeKind)
//   JumpCompare, CompareJump   bits 0-3 the CompareOp; bit 4: jump when the comparison holds
//   Exit                       bit 1: in a frame, the code ends (target is its End); bit 2: the
//                              list's test joined to it: a stop set before goes to target2
//   ForCheck, ForNext, ForLoop counting down
//   CallScript                 bit 1: arguments passed by reference go back; bit 2: inside a
//                              try ... except here; bit 4: the value is dropped, R[dst] unchanged;
//                              bit 8: some go back into the frame's registers; bit 16: each
//                              takes its value as it is where it was read (the one-pass call);
//                              bit 32: some of them are plain variables, not registers
//   StepVariable, ForStep      bit 1: minus one; bit 2: the variable takes Integers as they are
//   VbForInit                  a step was given, in R[dst + 2] already
//   StoreElement               the dimensions, 1 or 2
//   Raise                      2: inside a try ... except here
//   AddFinish                  the target takes every value as it is
//   DirectCall                 the function is a text's length, read without calling it
//   AppendSlot                 bit i: piece i joins (&) rather than adds (+)
//   HeldElement, StoreHeldElement, VariantElement, StoreVariantElement
//                              bit 1: a second index B; bit 2: a third index (for VariantElement
//                              in sources[target])
//
// Where an operation leaves its fast way:
//   ForStep          while a flag is set, a line handler or a value provider is there, or a
//                    value is no Integer: on, to the step and the comparison one by one
//   ForLoop          the loop variable is R[a.reg] when a.reg >= 0, otherwise at ptr
//   Raise            with no handler here nor in a compiled caller further up, the error
//                    leaves as the call raises it
//   FloatExpression  an operand not of its declared kind, a divisor zero or a value provider:
//                    on, into the instructions of the same assignment
//   VariantElement   no such element, or a value provider: the path `item` reads it
//   StoreVariantElement, StoreHeldElement, StoreElement
//                    no such element, an array shared with another value, the array written
//                    into its own element, or (StoreVariantElement) a value provider: the
//                    path's rules write it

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
// (an Integer variable), or always as it is (a Variant, an array, an object).
struct Back {
    enum Kind : unsigned char { Setter, Integers, AsItIs };
    TfsVariable* var = nullptr;
    Kind kind = Setter;
    // A parameter or local of the calling frame, in this register: takes the value as it is
    // (HostCallByRef: by the kind, as the local var would take it otherwise).
    int reg = -1;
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
    // Paths resolved at their first use, resolved again by the compiler as that use would
    // when their variable holds an array; and for each, whether the path itself was found
    // resolved the same way (LateCheck).
    std::vector<std::shared_ptr<TfsDesignator>> resolvedCopies;
    mutable std::vector<unsigned char> lateAgrees;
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
