#pragma once
// Designators: the compiled form of a name path (a variable, a call, a chain of object,
// members, indexes and calls), one step per name or index, each naming the item it
// reaches and holding the argument expressions written after it. The common shapes (a
// plain variable, a character of a text variable, an element of an array variable) have
// shortcut classes that skip the general walk.
#include <QString>
#include <memory>

#include "script/core/expressions.h"
#include "script/core/items.h"

namespace orv::script {

class TfsScript;
class TfsXMLItem;

enum TfsDesignatorKind { dkOther, dkVariable, dkStringArray, dkArray };

class TfsDesignatorItem : public TfsItemList {
public:
    TfsDesignatorItem() = default;
    ~TfsDesignatorItem() override;

    // The argument expressions of the step.
    TfsCustomExpression* Items(int Index) const { return static_cast<TfsCustomExpression*>(FItems[size_t(Index)]); }
    bool Flag() const { return FFlag; }
    void SetFlag(bool Value) { FFlag = Value; }
    TfsCustomVariable* Ref() const { return FRef; }
    void SetRef(TfsCustomVariable* Value) { FRef = Value; }
    const QString& SourcePos() const { return FSourcePos; }
    void SetSourcePos(const QString& Value) { FSourcePos = Value; }
    // The step owns its item (a component reached by name that no table holds).
    void SetOwnsRef(bool Value) { FOwnsRef = Value; }
    // How to read the arguments, made at the first call.
    const std::vector<orv::script::Operand>& Arguments()
    {
        if (FArgumentsFor != int(FItems.size())) [[unlikely]]
            PrepareArguments();
        return FArguments;
    }

private:
    friend class TfsDesignator;
    enum class Role : unsigned char { Plain, Designator, Procedure, Helper, Constructor };
    void PrepareArguments();

    bool FFlag = false;
    TfsCustomVariable* FRef = nullptr;
    QString FSourcePos;
    bool FOwnsRef = false;
    Role FRole = Role::Plain;
    std::vector<orv::script::Operand> FArguments;
    int FArgumentsFor = -1; // the argument count FArguments was made for
};

class TfsDesignator : public TfsCustomVariable {
public:
    explicit TfsDesignator(TfsScript* AProgram);
    ~TfsDesignator() override;
    orv::script::Value GetValue() override;
    void SetValue(const orv::script::Value& Value) override;
    orv::script::Value* Storage() override { return nullptr; }

    TfsDesignatorItem* Items(int Index) const { return static_cast<TfsDesignatorItem*>(FItems[size_t(Index)]); }
    // A TfsVariableDesignator: reading and writing it is reading and writing its variable.
    virtual bool IsVariableShortcut() const { return false; }
    TfsDesignatorItem* LastStep() const { return FItems.empty() ? nullptr : Items(Count() - 1); }
    void InsertStep(int Index, TfsDesignatorItem* Step) { FItems.insert(FItems.begin() + Index, Step); }
    // Frees the steps from Count on.
    void TruncateSteps(int Count);
    // The item of a path that is one name without arguments (a parameter, a constant),
    // which reading the path reads as it is; nullptr for any other path.
    TfsCustomVariable* PlainItem() const;
    // The one step of a call of a host function, arguments or none; nullptr otherwise.
    TfsDesignatorItem* PlainCall() const;
    // The step of a path that is one call of a script procedure, or nullptr.
    TfsDesignatorItem* ProcedureCall() const;
    // Calls the procedure of such a step; what reading the path does.
    static orv::script::Value CallProcedure(TfsDesignatorItem* Step);
    // The same with the arguments read already; their values move into the parameters.
    // Those passed by reference are left in Args, and written back through the step's
    // arguments unless the caller writes them itself. Kept, when given, says for each
    // argument where a caller that writes it back itself keeps it (nullptr: nowhere the
    // call could lend it from), in place of the variable the argument names.
    static orv::script::Value CallWith(TfsDesignatorItem* Step, orv::script::Value* Args, size_t Count,
                                       bool WriteBack = true, orv::script::Value* const* Kept = nullptr);
    // A path that is a Variant variable indexed through the script's array helper by
    // indexes of which only the first may run code: the variable and the index
    // expressions; reading it (Write nullptr) or writing it with the indexes computed
    // already (the second one, read only for an array of two dimensions, may be nullptr).
    bool IsElementOfVariant();
    TfsCustomVariable* VariantOf() const { return Items(0)->Ref(); }
    TfsCustomExpression* VariantIndex() const { return Items(1)->Items(0); }
    TfsCustomExpression* VariantIndex2() const { return Items(1)->Count() > 1 ? Items(1)->Items(1) : nullptr; }
    orv::script::Value ElementOfVariantAt(const orv::script::Value& Index, const orv::script::Value* Second,
                                          const orv::script::Value* Third, const orv::script::Value* Write);
    // The same where a routine's frame holds the variable's value in Held (a register),
    // read or written by the same rules with the indexes computed already (Third: the
    // third, when the path gives one).
    orv::script::Value ElementHeld(orv::script::Value& Held, const orv::script::Value& Index,
                                   const orv::script::Value* Second, const orv::script::Value* Third,
                                   const orv::script::Value* Write);
    // The member step of a path that is a variable and one member of what it holds, when
    // reading the path reads that member (a property, a method with its arguments); nullptr
    // for any other path.
    TfsDesignatorItem* MemberRead() const;
    // The member of such a path read (Write nullptr) or written, with the variable's value and
    // the member's arguments computed already, as the walk reads and writes it.
    orv::script::Value MemberWith(const orv::script::Value& Object, const orv::script::Value* Args, int Count,
                                  const orv::script::Value* Write);
    // Fixes kind, type name, read-only flag and shape once the steps are built.
    void Finalize();
    // Takes over the steps and the shape of another designator.
    void Borrow(TfsDesignator* ADesignator);

    TfsDesignatorKind Kind() const { return FKind; }
    TfsScript* MainProg() const { return FMainProg; }
    TfsScript* Prog() const { return FProgram; }
    TfsCustomVariable* Ref1() const { return FRef1; }
    TfsDesignatorItem* Ref2() const { return FRef2; }
    TfsXMLItem* LateBindingXmlSource() const { return FLateBindingXmlSource.get(); }
    // The path to resolve at the first use, with the declaration rule of its language.
    void SetLateBindingXmlSource(std::unique_ptr<TfsXMLItem> Source, bool NeedDeclareVars);
    // A path resolved at its first use, resolved now as that use would with its variable
    // holding Held (nullptr: what the variable keeps); the copy leaves this path as it is,
    // and the script too: where the use would add a symbol to it, the copy raises. A path
    // the value does not resolve raises the error its first use would.
    void ResolveHolding(orv::script::Value* Held);
    std::unique_ptr<TfsDesignator> ResolvedCopyHolding(orv::script::Value* Held);

protected:
    orv::script::Value Walk(const orv::script::Value* Write);
    // A Variant variable indexed once through the script's array helper, read or written.
    orv::script::Value ElementOfVariant(const orv::script::Value* Write);
    orv::script::Value ElementAt(const orv::script::Value& Index, const orv::script::Value* Second,
                                 const orv::script::Value* Third, const orv::script::Value* Write,
                                 const orv::script::Value* Provided);
    orv::script::Value ElementByHelper(orv::script::Value* Held, const orv::script::Value& Index,
                                       const orv::script::Value* Second, const orv::script::Value* Third,
                                       const orv::script::Value* Write, const orv::script::Value* Provided);
    orv::script::Value MemberOfVariable(const orv::script::Value* Write);
    static orv::script::Value Enter(TfsDesignatorItem* Step, orv::script::Value* Args, size_t Count,
                                    orv::script::Value* const* Kept);
    orv::script::Value WalkSteps(const orv::script::Value* Write);
    void ResolveLateBinding();

    TfsDesignatorKind FKind = dkOther;
    TfsScript* FMainProg;
    TfsScript* FProgram;
    TfsCustomVariable* FRef1 = nullptr;
    TfsDesignatorItem* FRef2 = nullptr;
    // The path is a Variant variable indexed through the script's array helper; it is read
    // by its indexes when those after the first run no code (for the argument count given).
    bool FElementOfVariant = false;
    int FConstantsFrom = -1;
    bool FConstantIndexes = false;
    // The path is a variable and one member of what it holds, by value (one argument at
    // most, when it is read).
    bool FMemberOfVariable = false;
    std::unique_ptr<TfsXMLItem> FLateBindingXmlSource;
    bool FLateNeedDeclareVars = true;
};

class TfsVariableDesignator : public TfsDesignator {
public:
    using TfsDesignator::TfsDesignator;
    bool IsVariableShortcut() const override { return true; }
    orv::script::Value GetValue() override { return FRefItem->GetValue(); }
    void SetValue(const orv::script::Value& Value) override { FRefItem->SetValue(Value); }
};

class TfsStringDesignator : public TfsDesignator {
public:
    using TfsDesignator::TfsDesignator;
    orv::script::Value GetValue() override;
    void SetValue(const orv::script::Value& Value) override;
};

class TfsArrayDesignator : public TfsDesignator {
public:
    using TfsDesignator::TfsDesignator;
    orv::script::Value GetValue() override;
    void SetValue(const orv::script::Value& Value) override;

private:
    int Indexes(int* Out);
};

// After a call of a host routine: its first count parameters taken by value let go of
// the texts and arrays they were given.
void releaseParams(TfsCustomVariable* routine, int count);

} // namespace orv::script
