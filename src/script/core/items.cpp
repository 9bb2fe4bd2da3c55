/*
 * Implements the items a script works with: plain and string variables, parameters, script
 * routines, and helpers that reach array elements, string characters, object properties, host
 * methods, components and events, plus the class descriptions that hold those helpers. Reads and
 * writes go through GetValue and SetValue; typed variables convert what they store, and a value
 * provider set on a variable may answer reads in place of the stored value. A helper acts on the
 * parent value or parent reference set on it before each read or write, and on its parameter items
 * filled beforehand. A routine runs its body in its own local script, whose parent is the
 * enclosing script, and each call starts from a fresh Result. Class descriptions find members by
 * name, following their ancestors by name through the program.
 */
#include "script/core/items.h"

#include <algorithm>

#include "platform/core/exceptions.h"
#include "platform/core/reflection.h"
#include "platform/core/vectorstate.h"
#include "script/core/objects.h"
#include "script/core/script.h"
#include "script/core/stack.h"
#include "script/core/statements.h"
#include "script/core/typerules.h"
#include "script/core/vm.h"
#include "script/front/messages.h"

namespace orv::script {

using orv::script::Value;
namespace rtti = orv::platform::rtti;

} // namespace orv::script

namespace orv::script {

QString upperName(const QString& name)
{
    // Most names are empty (expression nodes) or in upper case already: those are shared,
    // not copied.
    const qsizetype n = name.size();
    // first ends at the first character that upper-casing would change; if none is found the input
    // is returned as it is.
    qsizetype first = 0;
    for (const QChar* q = name.constData(); first < n; ++first) {
        const char16_t c = q[first].unicode();
        // ASCII is tested by range; other units go through QChar::toUpper, and surrogate halves
        // are never changed, so characters outside the Basic Multilingual Plane keep their case.
        if (c < 128 ? (c >= u'a' && c <= u'z') : (!QChar::isSurrogate(c) && QChar::toUpper(char32_t(c)) != c))
            break;
    }
    if (first == n)
        return name;
    // Writing through data() detaches out from name, so the caller's string is untouched; the loop
    // starts at first because every earlier unit was already checked.
    QString out = name;
    char16_t* p = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = first; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 128) {
            // Subtracting 32 maps 'a'..'z' onto 'A'..'Z', e.g. 'q' (113) becomes 'Q' (81).
            if (c >= u'a' && c <= u'z')
                p[i] = char16_t(c - 32);
        } else if (!QChar::isSurrogate(c)) {
            p[i] = char16_t(QChar::toUpper(char32_t(c)));
        }
    }
    return out;
}

} // namespace orv::script

// ---------------------------------------------------------------------------------------
// Lists and the base item

namespace orv::script {

// The list owns its items and deletes each one with it.
TfsItemList::~TfsItemList()
{
    for (orv::script::ScriptObject* item : FItems)
        delete item;
}

// The vector is swapped out first, so the list already reads empty when Changed runs and while the
// items are being deleted.
void TfsItemList::Clear()
{
    std::vector<orv::script::ScriptObject*> items;
    items.swap(FItems);
    Changed();
    for (orv::script::ScriptObject* item : items)
        delete item;
}

// Detaches only the first match and does not delete it, so the caller owns it afterwards; Changed
// fires only when something was removed.
void TfsItemList::Remove(orv::script::ScriptObject* Item)
{
    const auto it = std::find(FItems.begin(), FItems.end(), Item);
    if (it != FItems.end()) {
        FItems.erase(it);
        Changed();
    }
}

// The upper-case name is computed once here; later changes to FName do not update it unless the
// caller sets it again.
TfsCustomVariable::TfsCustomVariable(const QString& AName, TfsVarType ATyp, const QString& ATypeName)
    : FTyp(ATyp), FName(AName), FTypeName(ATypeName), FUppercaseName(orv::script::upperName(AName))
{
}

TfsCustomVariable::~TfsCustomVariable()
{
    // A set getter counts in Providers, so an item destroyed while one is still set takes itself
    // out of that count.
    if (FOnGetVarValue)
        --Providers;
}

Value TfsCustomVariable::GetValue()
{
    return FValue;
}

void TfsCustomVariable::SetValue(const Value& Value)
{
    // Writes to a read-only item are dropped without an error.
    if (!FIsReadOnly)
        FValue = Value;
}

// Counts non-optional parameters wherever they stand, e.g. (a, optional b, c) gives 2.
int TfsCustomVariable::GetNumberOfRequiredParams() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (!Params(i)->IsOptional())
            ++n;
    return n;
}

QString TfsCustomVariable::GetFullTypeName() const
{
    // Class and enum kinds report their declared type name; every kind not listed, fvtVariant
    // included, reports Variant.
    switch (FTyp) {
    case fvtInt: return QStringLiteral("Integer");
    case fvtBool: return QStringLiteral("Boolean");
    case fvtFloat: return QStringLiteral("Extended");
    case fvtChar: return QStringLiteral("Char");
    case fvtString: return QStringLiteral("String");
    case fvtClass:
    case fvtEnum: return FTypeName;
    case fvtArray: return QStringLiteral("Array");
    case fvtInt64: return QStringLiteral("Int64");
    default: return QStringLiteral("Variant");
    }
}

// ---------------------------------------------------------------------------------------
// Variables

namespace {

// A value already of the target kind is returned unchanged and nothing is converted; fvtString
// accepts any text value, and fvtChar and every other unlisted kind pass through as they are.
Value convertToKind(const Value& v, TfsVarType kind)
{
    switch (kind) {
    case fvtInt:
        return v.type() == orv::script::varInteger ? v : Value(v.toInt());
    case fvtBool:
        return v.type() == orv::script::varBoolean ? v : Value(v.toBool());
    case fvtFloat:
        return v.type() == orv::script::varDouble ? v : Value(v.toDouble());
    case fvtString:
        return v.isText() ? v : Value(v.toString());
    case fvtInt64:
        return v.type() == orv::script::varInt64 ? v : Value::fromInt64(v.toInt64());
    default:
        return v;
    }
}

} // namespace

// The provider gets the stored value as well; a null answer means it has nothing to say, and the
// stored value is returned.
Value TfsVariable::GetValue()
{
    if (!FOnGetVarValue)
        return FValue;
    Value v = FOnGetVarValue(FName, FTyp, FValue);
    return v.isNull() ? FValue : v;
}

void TfsVariable::SetValue(const Value& Value)
{
    if (FIsReadOnly)
        return;
    // Variant, class, array and enum variables store whatever they are given; the other kinds
    // convert first, e.g. an fvtInt variable given a double stores its toInt().
    if (FTyp == fvtVariant || FTyp == fvtClass || FTyp == fvtArray || FTyp == fvtEnum)
        FValue = Value;
    else
        FValue = convertToKind(Value, FTyp);
}

// The same conversion rule as SetValue, applied without storing and without regard to the
// read-only flag.
Value TfsVariable::Converted(const Value& Value) const
{
    if (FTyp == fvtVariant || FTyp == fvtClass || FTyp == fvtArray || FTyp == fvtEnum)
        return Value;
    return convertToKind(Value, FTyp);
}

TfsStringVariable::TfsStringVariable(const QString& AName, TfsVarType ATyp, const QString& ATypeName)
    : TfsVariable(AName, ATyp, ATypeName), FStr(QString())
{
    // A string variable keeps its text in FStr, not in FValue.
    FShape = Shape::StringVariable;
}

Value TfsStringVariable::GetValue()
{
    if (!FOnGetVarValue)
        return FStr;
    Value v = FOnGetVarValue(FName, FTyp, FStr);
    if (v.isNull())
        return FStr;
    // A provider's answer is forced to text, so a reader always gets text back; a null answer
    // falls back to FStr.
    return v.isText() ? v : Value(v.toString());
}

void TfsStringVariable::SetValue(const Value& Value)
{
    // Stores into FStr through Converted.
    FStr = Converted(Value);
}

Value TfsStringVariable::Converted(const Value& Value) const
{
    // Only varUString is kept as it is; any other value, other text kinds included, goes through
    // toString.
    return Value.type() == orv::script::varUString ? Value : orv::script::Value(Value.toString());
}

TfsParamItem::TfsParamItem(const QString& AName, TfsVarType ATyp, const QString& ATypeName, bool AIsOptional,
                           bool AIsVarParam)
    : TfsCustomVariable(AName, ATyp, ATypeName), FIsOptional(AIsOptional), FIsVarParam(AIsVarParam)
{
    FShape = Shape::Param;
}

// ---------------------------------------------------------------------------------------
// Script procedures

TfsProcVariable::TfsProcVariable(const QString& AName, TfsVarType ATyp, const QString& ATypeName,
                                 TfsScript* AParent, bool AIsFunc)
    : TfsCustomVariable(AName, ATyp, ATypeName), FIsFunc(AIsFunc), FProgram(new TfsScript())
{
    // A routine can never be assigned to; FProgram is its local scope, whose parent is AParent,
    // and it takes the parent's late-binding setting.
    FShape = Shape::Procedure;
    FIsReadOnly = true;
    FProgram->SetParent(AParent);
    if (AParent)
        FProgram->SetUseClassLateBinding(AParent->UseClassLateBinding());
    if (FIsFunc) {
        // A function gets a Result variable of its own kind in the local scope, and FRefItem
        // points to it so each call can reset and read it.
        auto* result = new TfsVariable(QStringLiteral("Result"), ATyp, ATypeName);
        FRefItem = result;
        FProgram->Add(QStringLiteral("Result"), result);
        // Unassigned through the setter: the empty value of the function's kind.
        result->SetValue(Value());
        // FResultStart is a snapshot of that empty value; every call copies it back into Result
        // before running.
        FResultStart = *result->PValue();
    }
}

TfsProcVariable::~TfsProcVariable()
{
    // The parameters belong to this item; the local script must not free them.
    for (int i = 0; i < Count(); ++i)
        FProgram->Remove(Params(i));
    // Deleting the local script frees Result and every other local still held by it.
    delete FProgram;
}

quint64 TfsProcVariable::LocalsVersion() const
{
    // Compare with FLocalsVersion: once they differ, FLocals was built from an older local table
    // and has to be collected again.
    return FProgram->TableVersion();
}

void TfsProcVariable::CollectLocals()
{
    // Keeps the storage of variables and parameters only, in table order, and records the table
    // version they were taken from.
    FLocals.clear();
    for (int i = 0; i < FProgram->Count(); ++i) {
        TfsCustomVariable* item = FProgram->Items(i);
        if (dynamic_cast<TfsVariable*>(item) || dynamic_cast<TfsParamItem*>(item))
            FLocals.push_back(item->Storage());
    }
    FLocalsVersion = FProgram->TableVersion();
}

Value TfsProcVariable::GetValue()
{
    // The stack check runs before anything else, so deep recursion fails before any state is
    // changed.
    orv::script::checkStack();
    TfsScript* head = nullptr;
    // head is the nearest script up the parent chain that is a main program; its running program
    // is switched for the call.
    for (TfsScript* s = FProgram; s; s = s->Parent()) {
        if (s->MainProg()) {
            head = s;
            break;
        }
    }
    // Restore undoes the activation, the running program and the executing flag on every exit,
    // exceptions included; saving the old flag rather than clearing it keeps an outer recursive
    // call marked as executing.
    struct Restore {
        TfsProcVariable* proc;
        bool executing;
        TfsScript* head;
        TfsScript* running;
        ~Restore()
        {
            TfsScript* p = proc->FProgram;
            p->SetActivation(false);
            if (head)
                head->SetProgRunning(running);
            proc->FExecuting = executing;
        }
    } restore{this, FExecuting, head, head ? head->ProgRunning() : nullptr};

    FExecuting = true;
    // Each call starts Result from the snapshot taken at construction, so a value left by an
    // earlier call is not returned by this one.
    if (FIsFunc) {
        if (FRefItem->IsReadOnly()) [[unlikely]]
            FRefItem->SetValue(Value());
        else
            *FRefItem->PValue() = FResultStart;
    }
    if (head)
        head->SetProgRunning(FProgram);
    // Activating the local script before the run gives the body its locals for this call.
    FProgram->SetActivation(true);
    // As at the start of a whole run: hosts call routines from their events and reports.
    orv::platform::settleVectorRegisters();
    try {
        orv::script::vm::runRoutine(this);
    } catch (...) {
        // Hosts call routines through here too (events, report expressions).
        orv::script::rethrowAsScriptError();
    }
    // A procedure returns null; a function returns Result, through its getter only when a provider
    // is set.
    if (!FIsFunc)
        return Value::null();
    return FRefItem->HasProvider() ? FRefItem->GetValue() : *FRefItem->PValue();
}

// ---------------------------------------------------------------------------------------
// Helpers

TfsObject TfsCustomHelper::ParentObject() const
{
    // A helper with no parent value has no object.
    return FParentValue.isNull() ? nullptr : orv::script::valueObject(FParentValue);
}

// Resolves the member at call time from the object's run-time class: its class chain is walked
// from the most derived class up, and the first script class description with a member of that
// name wins.
TfsCustomHelper* TfsLateMemberHelper::Member()
{
    const TfsObject object = ParentObject();
    if (!object)
        throw orv::platform::Exception(orv::script::invalidObjectReferenceText());
    if (FProgram)
        for (const orv::platform::rtti::ClassInfo* info = &object->classInfo(); info; info = info->parent())
            if (TfsClassVariable* cls = FProgram->FindClass(info->name()))
                if (TfsCustomHelper* member = cls->Find(FName)) {
                    // The shared member is pointed at this helper's object and program on every
                    // call, overwriting what an earlier call left there.
                    member->SetParentRef(FParentRef);
                    member->SetParentValue(FParentValue);
                    member->SetProg(FProgram);
                    return member;
                }
    // No object raises an invalid-reference error; an object whose classes have no such member
    // raises an undeclared-identifier error.
    throw orv::platform::Exception(fsMessage(TfsMessage::SIdUndeclared) + u'\'' + FName + u'\'');
}

Value TfsLateMemberHelper::GetValue() { return Member()->GetValue(); }

void TfsLateMemberHelper::SetValue(const Value& Value) { Member()->SetValue(Value); }

TfsArrayHelper::TfsArrayHelper(const QString& AName, int DimCount, TfsVarType Typ, const QString& TypeName)
    : TfsCustomHelper(AName, Typ, TypeName)
{
    // A negative DimCount means dimensions unknown in advance: one required index and two optional
    // ones, for arrays of up to three dimensions.
    if (DimCount < 0) {
        Add(new TfsParamItem(QString(), fvtVariant, QString(), false, false));
        Add(new TfsParamItem(QString(), fvtVariant, QString(), true, false));
        Add(new TfsParamItem(QString(), fvtVariant, QString(), true, false));
    } else {
        for (int i = 0; i < DimCount; ++i)
            Add(new TfsParamItem(QString(), fvtVariant, QString(), false, false));
    }
}

// Writes go through the parent reference's storage when there is one, so they land in the variable
// itself; otherwise the helper's own copy FParentValue is used.
Value* TfsArrayHelper::ParentArray()
{
    if (FParentRef)
        if (Value* storage = FParentRef->Storage())
            return storage;
    return &FParentValue;
}

int TfsArrayHelper::Indexes(int* Out, const Value& Array)
{
    // Only as many indexes as the array has dimensions are read: an optional index the
    // script left out holds no number.
    const int n = std::min(Count(), std::max(Array.dimCount(), 1));
    for (int i = 0; i < n; ++i)
        Out[i] = Params(i)->PValue()->toInt();
    return n;
}

Value TfsArrayHelper::ReadElement(const Value& Array, const int* Indexes, int Count)
{
    // A value that is no array, or one of more than three dimensions, reads as null.
    const int dims = Array.dimCount();
    if (dims < 1 || dims > 3)
        return Value::null();
    // e.g. a two-dimensional array read with one index gives Count 1 against dims 2 and raises a
    // range error.
    if (Count != dims)
        throw orv::platform::ERangeError(orv::script::rangeErrorText());
    return Array.element(std::span<const int>(Indexes, size_t(Count)));
}

void TfsArrayHelper::WriteElement(Value& Array, const int* Indexes, int Count, const Value& Value)
{
    const int dims = Array.dimCount();
    // Writing into a value that is no array, or one of more than three dimensions, is ignored.
    if (dims < 1 || dims > 3)
        return;
    if (Count != dims)
        throw orv::platform::ERangeError(orv::script::rangeErrorText());
    // The array written into one of its own elements: the element takes a copy of the
    // array as it was, made when the array stops sharing its elements with this value.
    if (&Value == &Array) [[unlikely]] {
        // The local copy is a different object from Array, so the recursive call takes the plain
        // path below.
        const orv::script::Value before = Value;
        WriteElement(Array, Indexes, Count, before);
        return;
    }
    Array.elementRef(std::span<const int>(Indexes, size_t(Count))) = Value;
}

Value TfsArrayHelper::GetValue()
{
    const Value& array = *ParentArray();
    int indexes[3];
    const int n = Indexes(indexes, array);
    return ReadElement(array, indexes, n);
}

void TfsArrayHelper::SetValue(const Value& Value)
{
    orv::script::Value& array = *ParentArray();
    int indexes[3];
    const int n = Indexes(indexes, array);
    WriteElement(array, indexes, n, Value);
}

TfsStringHelper::TfsStringHelper() : TfsCustomHelper(QStringLiteral("__StringHelper"), fvtChar, QString())
{
    Add(new TfsParamItem(QString(), fvtVariant, QString(), false, false));
}

// Positions are 1-based: for "abc", 2 gives "b", and 0 or 4 raise a range error.
Value TfsStringHelper::CharAt(const QString& Text, qint64 Position)
{
    if (Position < 1 || Position > Text.size())
        throw orv::platform::ERangeError(orv::script::rangeErrorText());
    return Value(QString(Text[qsizetype(Position - 1)]));
}

void TfsStringHelper::SetCharAt(QString& Text, qint64 Position, const Value& Value)
{
    const QString value = Value.toString();
    // Only the first character of the value is stored, e.g. position 1 of "abc" set to "xy" gives
    // "xbc"; an empty value raises a range error.
    if (Position < 1 || Position > Text.size() || value.isEmpty())
        throw orv::platform::ERangeError(orv::script::rangeErrorText());
    Text[qsizetype(Position - 1)] = value[0];
}

Value TfsStringHelper::GetValue()
{
    const Value& parent = FParentValue;
    const qint64 position = Params(0)->PValue()->toInt64();
    // Text parents are read without going through toString.
    return CharAt(parent.isText() ? parent.text() : parent.toString(), position);
}

void TfsStringHelper::SetValue(const Value& Value)
{
    // The change is made on a copy and the whole string is written back through the parent
    // reference; with no reference it goes nowhere.
    QString text = FParentValue.toString();
    SetCharAt(text, Params(0)->PValue()->toInt64(), Value);
    if (FParentRef)
        FParentRef->SetValue(orv::script::Value(text));
}

// ---------------------------------------------------------------------------------------
// Properties

Value TfsPropertyHelper::ReadPublished(TfsObject Instance)
{
    // A property that is missing or cannot be read gives null.
    const platform::rtti::PropInfo* prop = Instance->classInfo().findProperty(FName);
    if (!prop || !prop->isReadable())
        return Value::null();
    const QVariant v = prop->read(*Instance);
    // The QVariant is mapped by property kind: integers, enumerations and sets become int,
    // characters a one-character string; any kind not listed gives null.
    switch (prop->kind) {
    case platform::rtti::Kind::Integer:
    case platform::rtti::Kind::Enumeration:
    case platform::rtti::Kind::Set:
        return Value(int(v.toLongLong()));
    case platform::rtti::Kind::Class:
        return orv::script::objectValue(v.value<platform::rtti::Object*>());
    case platform::rtti::Kind::Char:
    case platform::rtti::Kind::WChar:
        return Value(QString(QChar(char16_t(v.toLongLong()))));
    case platform::rtti::Kind::Float:
        return Value(v.toDouble());
    case platform::rtti::Kind::String:
        return Value(v.toString());
    case platform::rtti::Kind::Variant:
        return orv::script::variantToValue(v);
    default:
        return Value::null();
    }
}

void TfsPropertyHelper::WritePublished(TfsObject Instance, const Value& Value)
{
    // A property the class does not have is ignored.
    const platform::rtti::PropInfo* prop = Instance->classInfo().findProperty(FName);
    if (!prop)
        return;
    QVariant v;
    switch (prop->kind) {
    case platform::rtti::Kind::Integer:
    case platform::rtti::Kind::Enumeration:
    case platform::rtti::Kind::Set:
    case platform::rtti::Kind::Int64:
        // A Boolean helper writes 1 when the value equals true and 0 otherwise.
        if (FTyp == fvtBool)
            v = qint64(orv::script::equals(Value, orv::script::Value(true)) ? 1 : 0);
        else
            v = qint64(Value.toInt());
        break;
    case platform::rtti::Kind::Class:
        v = QVariant::fromValue(orv::script::valueObject(Value));
        break;
    case platform::rtti::Kind::Char:
    case platform::rtti::Kind::WChar: {
        const QString text = Value.toString();
        // A character property takes the first code unit of the text, or 0 for empty text.
        v = qint64(text.isEmpty() ? 0 : text[0].unicode());
        break;
    }
    case platform::rtti::Kind::Float:
        v = Value.toDouble();
        break;
    case platform::rtti::Kind::String:
        v = Value.toString();
        break;
    case platform::rtti::Kind::Variant:
        v = orv::script::valueToVariant(Value);
        break;
    default:
        // Kinds not listed are not written.
        return;
    }
    prop->write(*Instance, v);
}

Value TfsPropertyHelper::GetValue()
{
    const TfsObject instance = ParentObject();
    Value result = Value::null();
    // Published properties are read through reflection and need an object; otherwise the first
    // getter set answers, and with none the result stays null.
    if (FIsPublished) {
        if (instance)
            result = ReadPublished(instance);
    } else if (FOnGetValue) {
        result = FOnGetValue(instance, FClassRef, FUppercaseName);
    } else if (FOnGetValueNew) {
        result = FOnGetValueNew(instance, FClassRef, FUppercaseName, this);
    }
    // A Boolean property always returns a Boolean: null, empty or a value equal to 0 give false,
    // anything else true, e.g. 5 gives true.
    if (FTyp == fvtBool && result.type() != orv::script::varBoolean)
        result = Value(!result.isNull() && !result.isEmpty() && !orv::script::equals(result, Value(0)));
    return result;
}

void TfsPropertyHelper::SetValue(const Value& Value)
{
    // Read-only properties ignore writes; the write path follows the same order as GetValue.
    if (FIsReadOnly)
        return;
    const TfsObject instance = ParentObject();
    if (FIsPublished) {
        // A published property of nil has nowhere to go.
        if (instance)
            WritePublished(instance, Value);
    } else if (FOnSetValue) {
        FOnSetValue(instance, FClassRef, FUppercaseName, Value);
    } else if (FOnSetValueNew) {
        FOnSetValueNew(instance, FClassRef, FUppercaseName, Value, this);
    }
}

// ---------------------------------------------------------------------------------------
// Methods

TfsMethodHelper::TfsMethodHelper(const QString& Syntax, TfsScript* Script)
    : TfsCustomHelper(QString(), fvtVariant, QString()), FSyntax(Syntax)
{
    FShape = Shape::Method;
    // The parsed declaration only supplies name, type and parameters; each parameter is moved out
    // of it, so the temporary frees none of them when it is destroyed.
    std::unique_ptr<TfsCustomVariable> declared(fsParseDeclaration(Syntax, Script));
    FName = declared->Name();
    FUppercaseName = orv::script::upperName(FName);
    FTyp = declared->Typ();
    FTypeName = declared->TypeName();
    FIsMacro = declared->IsMacro();
    while (declared->Count() > 0) {
        TfsParamItem* p = declared->Params(0);
        declared->Remove(p);
        Add(p);
    }
    FIsReadOnly = true;
    if (Count() > 0)
        FVarArray = Value::createArray({{0, Count() - 1}});
}

TfsObject TfsMethodHelper::Instance() const
{
    // An object set by a constructor call takes precedence over the parent value.
    if (FConstructed)
        return FConstructed;
    return ParentObject();
}

const QString& TfsMethodHelper::MemberName(const char* Suffix)
{
    // Suffix[1] tells ".GET" from ".SET"; each name is built once and cached, e.g. "ITEMS.GET".
    QString& name = Suffix[1] == 'G' ? FGetName : FSetName;
    if (name.isEmpty())
        name = FUppercaseName + QLatin1String(Suffix);
    return name;
}

Value TfsMethodHelper::GetValue()
{
    const TfsObject instance = Instance();
    // Index properties call the host under NAME.GET; plain methods under their upper-case name.
    const QString& name = FIndexMethod ? MemberName(".GET") : FUppercaseName;
    if (FOnCall) {
        // Parameter values are copied into the argument array before the call, and var parameters
        // copy back what the host left at their index, if the array still has that index.
        for (int i = 0; i < Count(); ++i)
            FVarArray.elementRef({i}) = *Params(i)->PValue();
        Value result = FOnCall(instance, FClassRef, name, FVarArray);
        for (int i = 0; i < Count(); ++i)
            if (Params(i)->IsVarParam() && FVarArray.isArray() && i <= FVarArray.highBound(1))
                Params(i)->SetValue(FVarArray.element({i}));
        return result;
    }
    if (FOnCallNew)
        return FOnCallNew(instance, FClassRef, name, this);
    // With no callback set the call returns a byte 0.
    return Value::fromByte(0);
}

void TfsMethodHelper::SetValue(const Value& Value)
{
    // Only index properties can be written; plain methods ignore the write.
    if (!FIndexMethod)
        return;
    const TfsObject instance = Instance();
    const QString& name = MemberName(".SET");
    if (FOnCall) {
        // The old callback gets Count+1 arguments with the value last, e.g. Items[i] := v sends
        // [i, v].
        orv::script::Value args = orv::script::Value::createArray({{0, Count()}});
        for (int i = 0; i < Count(); ++i)
            args.elementRef({i}) = *Params(i)->PValue();
        args.elementRef({Count()}) = Value;
        FOnCall(instance, FClassRef, name, args);
    } else if (FOnCallNew) {
        // The new callback reads the value through VParam(Count); Reset clears FSetValue
        // afterwards, on an exception too.
        struct Reset {
            orv::script::Value& v;
            ~Reset() { v = orv::script::Value::null(); }
        } reset{FSetValue};
        FSetValue = Value;
        FOnCallNew(instance, FClassRef, name, this);
    }
}

Value TfsMethodHelper::GetVParam(int Index)
{
    // Index Count is the value being written; any other index outside 0..Count-1 gives null.
    if (Index == Count())
        return FSetValue;
    if (Index < 0 || Index > Count())
        return Value::null();
    return *Params(Index)->PValue();
}

const Value& TfsMethodHelper::VParam(int Index)
{
    // Returns a reference; out-of-range indexes share one static null value.
    if (Index >= 0 && Index < Count()) [[likely]]
        return *Params(Index)->PValue();
    if (Index == Count())
        return FSetValue;
    static const Value none = Value::null();
    return none;
}

void TfsMethodHelper::SetVParam(int Index, const Value& Value)
{
    // Only real parameters can be set; index Count and anything outside the range are ignored.
    if (Index >= 0 && Index < Count())
        Params(Index)->SetValue(Value);
}

// ---------------------------------------------------------------------------------------
// Components and events

TfsComponentHelper::TfsComponentHelper(orv::platform::Component* Component)
    : TfsCustomHelper(Component->Name(), fvtClass, Component->ClassName()), FComponent(Component)
{
}

Value TfsComponentHelper::GetValue()
{
    // Each read gives the component as an object value.
    return orv::script::objectValue(FComponent);
}

TfsEventHelper::TfsEventHelper(const QString& AName, TfsEventClass AEvent)
    : TfsCustomHelper(AName, fvtString, QString()), FEvent(AEvent)
{
}

Value TfsEventHelper::GetValue()
{
    // An event reads as empty text.
    return Value(QString());
}

void TfsEventHelper::SetValue(const Value& Value)
{
    const TfsObject instance = ParentObject();
    const QString text = Value.toString();
    QVariant handler;
    // The text "0" clears the handler with an empty QVariant; any other text must name a script
    // routine, or an event error is raised.
    if (text != u"0") {
        TfsCustomVariable* item = FProgram ? FProgram->Find(text) : nullptr;
        auto* proc = dynamic_cast<TfsProcVariable*>(item);
        if (!proc)
            throw orv::platform::Exception(fsMessage(TfsMessage::SEventError));
        // FEvent builds the adapter that calls the routine; adding it unnamed to the program hands
        // it to the program's list.
        TfsCustomEvent* adapter = FEvent(instance, proc);
        FProgram->Add(QString(), adapter);
        handler = adapter->GetMethod();
    }
    if (!instance)
        return;
    if (const platform::rtti::PropInfo* prop = instance->classInfo().findProperty(FName))
        prop->write(*instance, handler);
}

void TfsCustomEvent::CallHandler(const std::vector<TfsVarRec>& Params)
{
    // A handler already running is not entered again; the event is dropped.
    if (FHandler->Executing())
        return;
    // Only as many arguments as both sides have are copied: extra arguments are ignored, and
    // parameters with no argument keep what they held.
    const int n = std::min(FHandler->Count(), int(Params.size()));
    for (int i = 0; i < n; ++i)
        FHandler->Params(i)->SetValue(fsVarRecToValue(Params[size_t(i)]));
    FHandler->GetValue();
}

// ---------------------------------------------------------------------------------------
// Class descriptions

namespace {

// Maps a published property's kind onto a script kind; enumerations named Boolean or bool (in any
// case) become fvtBool, sets are treated as enums, and kinds not listed, Integer and Int64
// included, become fvtInt.
void publishedKind(const platform::rtti::PropInfo& p, TfsVarType& kind, QString& typeName)
{
    typeName = p.typeName;
    switch (p.kind) {
    case platform::rtti::Kind::Char:
    case platform::rtti::Kind::WChar:
        kind = fvtChar;
        break;
    case platform::rtti::Kind::Enumeration:
        if (p.typeName.compare(u"Boolean", Qt::CaseInsensitive) == 0
            || p.typeName.compare(u"bool", Qt::CaseInsensitive) == 0)
            kind = fvtBool;
        else
            kind = fvtEnum;
        break;
    case platform::rtti::Kind::Float:
        kind = fvtFloat;
        break;
    case platform::rtti::Kind::String:
        kind = fvtString;
        break;
    case platform::rtti::Kind::Set:
        kind = fvtEnum;
        break;
    case platform::rtti::Kind::Class:
        kind = fvtClass;
        // Class properties take the name of their property class when reflection knows it.
        if (const platform::rtti::ClassInfo* c = p.propertyClass())
            typeName = c->name();
        break;
    case platform::rtti::Kind::Variant:
        kind = fvtVariant;
        break;
    case platform::rtti::Kind::Int64:
        kind = fvtInt64;
        break;
    default:
        kind = fvtInt;
        break;
    }
}

} // namespace

TfsClassVariable::TfsClassVariable(TfsClass AClass, const QString& Ancestor)
    : TfsCustomVariable(AClass ? AClass->name() : QString(), fvtClass, AClass ? AClass->name() : QString()),
      FAncestor(Ancestor), FClassRef(AClass)
{
    FShape = Shape::Class;
    // The one optional parameter carries the operand of a type cast such as TFoo(x).
    Add(new TfsParamItem(QString(), fvtVariant, QString(), true, false));
    if (!AClass)
        return;
    // Each published property other than an event becomes a property helper, read-only when it
    // cannot be written.
    for (const platform::rtti::PropInfo* p : AClass->properties()) {
        // Event properties are bound through the members the modules add for them.
        if (p->kind == platform::rtti::Kind::Method)
            continue;
        TfsVarType kind;
        QString typeName;
        publishedKind(*p, kind, typeName);
        auto* helper = new TfsPropertyHelper(p->name, kind, typeName);
        helper->SetIsPublished(true);
        helper->SetClassRef(AClass);
        helper->SetIsReadOnly(!p->isWritable());
        FMembers.Add(helper);
    }
}

TfsClassVariable::~TfsClassVariable() = default;

Value TfsClassVariable::GetValue()
{
    // A type cast changes nothing at run time; without one the class names no object.
    Value* cast = Params(0)->PValue();
    // The cast operand is returned and cleared, so a later use without a cast reads 0.
    Value result = cast->isNull() ? Value(0) : *cast;
    *cast = Value::null();
    return result;
}

TfsCustomHelper* TfsClassVariable::Members(int Index) const
{
    return static_cast<TfsCustomHelper*>(FMembers.Item(Index));
}

TfsMethodHelper* TfsClassVariable::AddMember(TfsMethodHelper* Helper)
{
    // The description takes ownership of the helper and binds it to its class.
    Helper->SetClassRef(FClassRef);
    FMembers.Add(Helper);
    return Helper;
}

TfsMethodHelper* TfsClassVariable::AddMethod(const QString& Syntax, const TfsCallMethodEvent& CallEvent)
{
    // The member's declaration is parsed in this class's program.
    auto* m = new TfsMethodHelper(Syntax, FProgram);
    m->SetOnCall(CallEvent);
    return AddMember(m);
}

TfsMethodHelper* TfsClassVariable::AddMethod(const QString& Syntax, const TfsCallMethodNewEvent& CallEvent)
{
    auto* m = new TfsMethodHelper(Syntax, FProgram);
    m->SetOnCallNew(CallEvent);
    return AddMember(m);
}

QString TfsClassVariable::ConstructorSyntax(const QString& Syntax)
{
    const qsizetype blank = Syntax.indexOf(u' ');
    // Keeps the text after the first blank, e.g. "constructor Create(a: Integer)" gives "function
    // Create(a: Integer): Constructor"; with no blank it gives "function: Constructor".
    return QStringLiteral("function") + (blank < 0 ? QString() : Syntax.mid(blank)) + QStringLiteral(": Constructor");
}

TfsMethodHelper* TfsClassVariable::AddConstructor(const QString& Syntax, const TfsCallMethodEvent& CallEvent)
{
    return AddMethod(ConstructorSyntax(Syntax), CallEvent);
}

TfsMethodHelper* TfsClassVariable::AddConstructor(const QString& Syntax, const TfsCallMethodNewEvent& CallEvent)
{
    return AddMethod(ConstructorSyntax(Syntax), CallEvent);
}

TfsPropertyHelper* TfsClassVariable::AddProperty(const QString& Name, const QString& Typ,
                                                 const TfsGetValueEvent& GetEvent, const TfsSetValueEvent& SetEvent)
{
    auto* p = new TfsPropertyHelper(Name, fsNameToVarType(Typ, FProgram), Typ);
    p->SetClassRef(FClassRef);
    p->SetOnGetValue(GetEvent);
    p->SetOnSetValue(SetEvent);
    // A property with no setter is read-only.
    p->SetIsReadOnly(!SetEvent);
    FMembers.Add(p);
    return p;
}

TfsPropertyHelper* TfsClassVariable::AddPropertyEx(const QString& Name, const QString& Typ,
                                                   const TfsGetValueNewEvent& GetEvent,
                                                   const TfsSetValueNewEvent& SetEvent)
{
    auto* p = new TfsPropertyHelper(Name, fsNameToVarType(Typ, FProgram), Typ);
    p->SetClassRef(FClassRef);
    p->SetOnGetValueNew(GetEvent);
    p->SetOnSetValueNew(SetEvent);
    p->SetIsReadOnly(!SetEvent);
    FMembers.Add(p);
    return p;
}

QString TfsClassVariable::IndexPropertySyntax(const QString& Name, const QString& Params, const QString& Typ)
{
    QStringList params;
    int i = 0;
    // e.g. Name "Items", Params "Integer, String", Typ "Variant" gives "function Items(p0:
    // Integer; p1: String): Variant"; empty entries are skipped.
    for (const QString& type : Params.split(u',', Qt::SkipEmptyParts))
        params << QStringLiteral("p%1: %2").arg(i++).arg(type.trimmed());
    return QStringLiteral("function ") + Name + u'(' + params.join(QStringLiteral("; ")) + QStringLiteral("): ") + Typ;
}

TfsMethodHelper* TfsClassVariable::AddIndexProperty(const QString& Name, const QString& Params, const QString& Typ,
                                                    const TfsCallMethodEvent& CallEvent, bool AReadOnly)
{
    TfsMethodHelper* m = AddMethod(IndexPropertySyntax(Name, Params, Typ), CallEvent);
    m->SetIsReadOnly(AReadOnly);
    // The index flag makes reads and writes call the host under NAME.GET and NAME.SET.
    m->SetIndexMethod(true);
    return m;
}

TfsMethodHelper* TfsClassVariable::AddIndexProperty(const QString& Name, const QString& Params, const QString& Typ,
                                                    const TfsCallMethodNewEvent& CallEvent, bool AReadOnly)
{
    TfsMethodHelper* m = AddMethod(IndexPropertySyntax(Name, Params, Typ), CallEvent);
    m->SetIsReadOnly(AReadOnly);
    m->SetIndexMethod(true);
    return m;
}

TfsMethodHelper* TfsClassVariable::AddDefaultProperty(const QString& Name, const QString& Params, const QString& Typ,
                                                      const TfsCallMethodEvent& CallEvent, bool AReadOnly)
{
    TfsMethodHelper* m = AddIndexProperty(Name, Params, Typ, CallEvent, AReadOnly);
    // The last default property added is the one kept.
    FDefProperty = m;
    return m;
}

TfsMethodHelper* TfsClassVariable::AddDefaultProperty(const QString& Name, const QString& Params, const QString& Typ,
                                                      const TfsCallMethodNewEvent& CallEvent, bool AReadOnly)
{
    TfsMethodHelper* m = AddIndexProperty(Name, Params, Typ, CallEvent, AReadOnly);
    FDefProperty = m;
    return m;
}

TfsEventHelper* TfsClassVariable::AddEvent(const QString& Name, TfsEventClass AEvent)
{
    auto* e = new TfsEventHelper(Name, AEvent);
    e->SetClassRef(FClassRef);
    FMembers.Add(e);
    return e;
}

TfsComponentHelper* TfsClassVariable::AddComponent(orv::platform::Component* Component)
{
    // Components are not bound to the class reference.
    auto* c = new TfsComponentHelper(Component);
    FMembers.Add(c);
    return c;
}

TfsCustomHelper* TfsClassVariable::Find(const QString& Name)
{
    // The ancestor chain is followed by name; a chain that names itself again stops.
    TfsClassVariable* cls = this;
    // Names compare without regard to case; own members are searched before ancestors. The guard
    // of 256 steps also ends a chain that loops through several classes.
    for (int guard = 0; cls && guard < 256; ++guard) {
        for (int i = 0; i < cls->FMembers.Count(); ++i) {
            auto* m = static_cast<TfsCustomHelper*>(cls->FMembers.Item(i));
            if (m->Name().compare(Name, Qt::CaseInsensitive) == 0)
                return m;
        }
        // The search stops at a class with no ancestor name or no program, and ends with nullptr
        // when FindClass finds no class of that name.
        if (cls->FAncestor.isEmpty() || !cls->FProgram)
            break;
        TfsClassVariable* next = cls->FProgram->FindClass(cls->FAncestor);
        if (next == cls)
            break;
        cls = next;
    }
    return nullptr;
}

} // namespace orv::script
