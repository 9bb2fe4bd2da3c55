#pragma once
// Turns statement lists into instructions (instructions.h). One compiler writes one
// compiled form; its passes are spread over the files named below, and share the
// registers handed out and the instructions written so far.
#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "script/core/vm/instructions.h"

namespace orv::script {

class TfsAssignmentStmt;
class TfsCallStmt;
class TfsCaseStmt;
class TfsCppForStmt;
class TfsDesignator;
class TfsForStmt;
class TfsIfStmt;
class TfsOperatorNode;
class TfsRepeatStmt;
class TfsSetExpression;
class TfsTryStmt;
class TfsVbForStmt;
class TfsWhileStmt;
class TfsWithStmt;

} // namespace orv::script

namespace orv::script::vm {

class Compiler {
public:
    explicit Compiler(Code& code) : FCode(code) {}

    // A statement list run where its items keep their values (compile_statements.cpp).
    void compileTop(TfsStatement* list);

    // The body of a procedure with its parameters, Result and locals in the first
    // registers: parameters in their order, then Result, then the variables
    // (compile_frames.cpp).
    void compileRoutine(TfsProcVariable* proc);

    // ---- whether running statements can reach a variable (reach.cpp)

    // The routines met while one question is answered, with their answers; a routine
    // still being looked at counts as leaving the variable alone (a routine that calls
    // itself): if it does not, the question's answer is no all the same.
    struct Visit {
        std::vector<std::pair<const TfsProcVariable*, bool>> routines;
    };

    static bool leavesAlone(TfsStatement* list, const TfsCustomVariable* var, Visit& visit, int depth = 0);

private:
    static bool itemLeavesAlone(TfsCustomVariable* item, const TfsCustomVariable* var, Visit& visit, int depth);
    static bool stepLeavesAlone(TfsCustomVariable* ref, const TfsCustomVariable* var, Visit& visit, int depth);

    // ---- writing instructions and handing out registers

    int put(Op op)
    {
        Instr in;
        in.op = op;
        in.loops = (unsigned char)std::min(FLoops, 255);
        FCode.instrs.push_back(in);
        return int(FCode.instrs.size()) - 1;
    }
    Instr& at(int index) { return FCode.instrs[size_t(index)]; }
    int here() const { return int(FCode.instrs.size()); }
    // The registers of an instruction's operands are free again once it has read them:
    // its result takes the first of them.
    void freeFrom(int base) { FNextReg = base; }
    int reg()
    {
        const int r = FNextReg++;
        FCode.registers = std::max(FCode.registers, FNextReg);
        return r;
    }
    static Source inRegister(int r)
    {
        Source s;
        s.reg = r;
        return s;
    }
    // The register of a local of the procedure being compiled into a frame, or -1.
    int slotOf(const Value* storage) const
    {
        if (!FFrame || !storage)
            return -1;
        const auto it = FSlots.find(storage);
        return it == FSlots.end() ? -1 : it->second;
    }
    // Code that may look at the items of the locals: the procedure runs without a frame,
    // and compiling it into one stops here.
    struct NotFrameable {};
    void unknown()
    {
        if (FFrame)
            throw NotFrameable();
    }

    // ---- statements (compile_statements.cpp)

    void compileList(TfsStatement* list);
    int line(TfsStatement* s);
    void behind(int l);
    int conditionJump(TfsCustomVariable* condition, bool whenTrue);
    void exec(TfsStatement* s);
    bool appendsToSlot(const TfsAssignmentStmt* a) const;
    void compileAppend(TfsAssignmentStmt* a);
    void compileStatement(TfsStatement* s, TfsStatement* list);
    void compileAssignment(TfsAssignmentStmt* a);
    void compileCppFor(TfsCppForStmt* f);
    void compileVbFor(TfsVbForStmt* f);
    void compileIf(TfsIfStmt* f);
    void compileWhile(TfsWhileStmt* w);
    void compileRepeat(TfsRepeatStmt* r);
    void compileFor(TfsForStmt* f);
    void compileTry(TfsTryStmt* t);
    void compileWith(TfsWithStmt* w);
    void compileCase(TfsCaseStmt* c);
    int caseTable(TfsCaseStmt* c);
    bool storeElement(TfsAssignmentStmt* a, const Source& v);
    void storeVariantElement(TfsDesignator* d, const Source& v);
    bool compound(TfsAssignmentStmt* a, Op op);
    bool step(TfsCallStmt* c);
    bool setLengthAt(TfsCallStmt* c);
    static unsigned char storeKind(const TfsAssignmentStmt* a);

    // ---- expressions and calls into operands (compile_expressions.cpp)

    Source kept(TfsCustomVariable* item, bool laterRunsCode);
    Source expression(TfsCustomVariable* item);
    static bool keptInPlace(TfsCustomVariable* item);
    int variantIndex3(TfsDesignator* d);
    Source variantElement(TfsDesignator* d);
    int variantIndexes(TfsDesignator* d, Op op, int& third);
    TfsDesignator* resolvedAsElement(TfsDesignator* d);
    Source lateElement(TfsDesignator* d, TfsDesignator* copy);
    int lateCheck(TfsDesignator* d);
    Source arrayOf(TfsSetExpression* set);
    std::pair<Source, Source> operands(TfsCustomVariable* left, TfsCustomVariable* right);
    static bool runsCode(TfsCustomVariable* item);
    Source eval(TfsCustomVariable* item);
    static TfsMethodHelper* plainHostMethod(TfsDesignator* designator);
    static bool takesReference(const TfsMethodHelper* method);
    static TfsMethodHelper* hostFunction(TfsDesignator* designator);
    static TfsMethodHelper* raisingProcedure(TfsDesignator* designator);
    static TfsMethodHelper* referenceBuiltIn(TfsDesignator* designator);
    Source hostCall(TfsDesignatorItem* step, TfsMethodHelper* method, TfsScript* prog);
    std::vector<Source> arguments(TfsDesignatorItem* step);
    Source memberRead(TfsDesignator* d, TfsDesignatorItem* step);
    Source hostCallByReference(TfsDesignatorItem* step, TfsMethodHelper* method, TfsScript* prog);
    static bool plainCall(TfsDesignatorItem* step);
    static TfsVariable* plainVariable(TfsCustomVariable* argument);
    static Back back(TfsVariable* var);
    static bool referenceCall(TfsDesignatorItem* step);
    Source call(TfsDesignatorItem* step, Op op);
    Source operation(TfsOperatorNode* op);
    int floatExpression(TfsCustomVariable* item, Value* target);
    int floatCompound(TfsCustomVariable* var, TfsCustomVariable* item, Op op, Value* target);
    int floatInstruction(FloatProgram&& program, bool integer, Value* target);
    int floatOperand(TfsCustomVariable* item, FloatStep& step, bool& integer);
    bool floatSteps(TfsCustomVariable* item, FloatProgram& program, int& depth, int& most, bool& integer);
    bool floatOperation(TfsCustomVariable* leftItem, TfsCustomVariable* rightItem, int operation,
                        FloatProgram& program, int& depth, int& most, bool& integer);
    static Op floating(Op op);
    static Op generic(Op op);
    void shortCircuit(TfsOperatorNode* op, int r);
    bool computedInto(const Source& s, int r);

    // ---- a procedure's body in a frame (compile_frames.cpp)

    void compileFrame(TfsProcVariable* proc);
    quint64 readsOf(const Instr& in) const;
    bool resultRead() const;
    bool writtenBeforeRead() const;

    Code& FCode;
    int FLoops = 0;
    int FExcepts = 0;
    int FNextReg = 0;
    int FTerminatedTest = -1;
    // Where the last short circuit joins its two ways.
    int FJoin = -1;
    bool FFrame = false;
    int FFirstVariable = 0;
    std::unordered_map<const Value*, int> FSlots;
};

} // namespace orv::script::vm
