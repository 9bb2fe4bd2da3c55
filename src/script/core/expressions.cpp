/*
 * Builds and evaluates the expression trees of scripts. TfsExpression receives operands and
 * operators in source order through AddConst, AddDesignator, AddSet and AddOperator, and places
 * each one by priority under a blank root, tracking the current node as it goes. Finalize then
 * drops the blank root, checks the depth, resolves and checks operand kinds, and caches each
 * operator's operands in Operand records through Prepare. Evaluation calls GetValue on the root,
 * and each operator node reads its cached operands. Optimize can strip an assignment's own target
 * from a root +, -, * or / so that the caller applies the operation in place.
 */
#include "script/core/expressions.h"

#include <QVarLengthArray>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "platform/core/reflection.h"
#include "script/core/objects.h"
#include "script/core/script.h"
#include "script/core/typerules.h"
#include "script/front/messages.h"

namespace orv::script {

using orv::script::CompareOp;
using orv::script::Value;

// ---------------------------------------------------------------------------------------
// Nodes

TfsExpressionNode::~TfsExpressionNode()
{
    // Each node owns both of its children and deleting recurses, which is why the expression's
    // destructor uses freeTree instead.
    delete FLeft;
    delete FRight;
}

void TfsExpressionNode::AddNode(TfsExpressionNode* Node)
{
    // Fills the left slot first, then the right. AddOperand refuses a node whose current parent
    // already has both slots full, before calling this.
    if (!FLeft)
        FLeft = Node;
    else if (!FRight)
        FRight = Node;
    Node->FParent = this;
}

void TfsExpressionNode::RemoveNode(TfsExpressionNode* Node)
{
    // Only unlinks the child. The removed node keeps its parent pointer, and the caller now owns
    // it.
    if (FLeft == Node)
        FLeft = nullptr;
    else if (FRight == Node)
        FRight = nullptr;
}

namespace {

TfsVarType kindOfValue(const Value& v)
{
    // Maps a constant's run-time type to the kind used in type checks. Every type not listed
    // counts as an integer.
    switch (v.type()) {
    case orv::script::varBoolean:
        return fvtBool;
    case orv::script::varSingle:
    case orv::script::varDouble:
    case orv::script::varCurrency:
        return fvtFloat;
    case orv::script::varInt64:
        return fvtInt64;
    case orv::script::varOleStr:
    case orv::script::varString:
    case orv::script::varUString:
        return fvtString;
    default:
        return fvtInt;
    }
}

} // namespace

TfsOperandNode::TfsOperandNode(const Value& AValue)
{
    FShape = Shape::Constant;
    FValue = AValue;
    FTyp = kindOfValue(AValue);
}

Value TfsDesignatorNode::GetValue()
{
    // Reads the storage directly unless the providing variable has an OnGetVarValue handler set.
    // In that case the variable's own GetValue is used.
    if (FDirect && (!FProvided || !FProvided->OnGetVarValue()))
        return *FDirect;
    return FVar->GetValue();
}

TfsSetNode::TfsSetNode(TfsSetExpression* ASetExpression) : TfsOperandNode(Value()), FSetExpression(ASetExpression)
{
    FShape = Shape::Other;
    // A set's kind is fvtVariant. Its value is built as a fresh array on every read.
    FTyp = fvtVariant;
}

TfsSetNode::~TfsSetNode()
{
    delete FSetExpression;
}

Value TfsSetNode::GetValue()
{
    return FSetExpression->GetValue();
}

// ---------------------------------------------------------------------------------------
// Sets

bool TfsSetExpression::Check(const Value& Value)
{
    using orv::script::CompareOp;
    // Items are single values or ranges, and a range takes three slots: low, an empty slot, high.
    // For items 1, empty, 5 and the value 3, 3 is neither below 1 nor above 5, so the check is
    // true. A failed range makes i skip to after its high end.
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        TfsCustomExpression* item = Items(i);
        if (!item)
            continue;
        if (i + 2 < n && !Items(i + 1) && Items(i + 2)) {
            if (!orv::script::compare(CompareOp::Less, Value, item->GetValue())
                && !orv::script::compare(CompareOp::Greater, Value, Items(i + 2)->GetValue()))
                return true;
            i += 2;
            continue;
        }
        if (orv::script::compare(CompareOp::Equal, Value, item->GetValue()))
            return true;
    }
    return false;
}

Value TfsSetExpression::GetValue()
{
    // An empty set gives an array with bounds 0..-1, that is, with no elements.
    if (Count() == 0)
        return Value::createArray({{0, -1}});
    Value array = Value::createArray({{0, Count() - 1}});
    for (int i = 0; i < Count(); ++i)
        array.elementRef({i}) = Items(i) ? Items(i)->GetValue() : Value::null();
    return array;
}

} // namespace orv::script

namespace orv::script {

// Describes how to read an operand. Constants and params point at their value. Variables point at
// their storage, with the variable kept for the getter check. Designator nodes and designators
// resolve to the variable they stand for. Other shapes leave direct empty, with only item set.
Operand Operand::of(TfsCustomVariable* item)
{
    Operand o;
    o.item = item;
    if (!item)
        return o;
    switch (item->ItemShape()) {
    case TfsCustomVariable::Shape::Constant:
        o.direct = item->PValue();
        return o;
    case TfsCustomVariable::Shape::DesignatorNode:
        return of(static_cast<TfsDesignatorNode*>(item)->Var());
    case TfsCustomVariable::Shape::Designator:
        // A designator that resolves to no single place keeps only item.
        if (TfsCustomVariable* place = placeOfPath(item))
            return of(place);
        return o;
    case TfsCustomVariable::Shape::Variable:
    case TfsCustomVariable::Shape::StringVariable:
        o.direct = item->Storage();
        o.provided = item;
        return o;
    case TfsCustomVariable::Shape::Param:
        o.direct = item->PValue();
        return o;
    default:
        return o;
    }
}

Operand operandOf(TfsCustomExpression* expression)
{
    // An expression is described by its root's operand rather than by itself.
    if (auto* e = dynamic_cast<TfsExpression*>(expression))
        return e->RootOperand();
    return Operand::of(expression);
}

} // namespace orv::script

namespace orv::script {

void TfsOperatorNode::Prepare()
{
    // Children are prepared first, so the whole subtree is ready. Finalize runs this only when
    // type checking found no error.
    if (FLeft)
        FLeft->Prepare();
    if (FRight)
        FRight->Prepare();
    FL = orv::script::Operand::of(FLeft);
    FR = orv::script::Operand::of(FRight);
}

// Lower numbers bind tighter. AddOperator climbs past every parent whose number is at most the new
// operator's. "(" at 6 stops that climb, and the blank root at 7 is never passed.
int TfsOperatorNode::Priority() const
{
    switch (FOp) {
    case opNone: return 7;
    case opLeftBracket: return 6;
    case opRightBracket: return 5;
    case opGreat: case opLess: case opLessEq: case opGreatEq: case opNonEq: case opEq: case opIn: case opIs:
        return 4;
    case opPlus: case opMinus: case opOr: case opXor:
        return 3;
    case opMul: case opDivFloat: case opDivInt: case opMod: case opAnd: case opShl: case opShr:
        return 2;
    case opNot: case opUnMinus:
        return 1;
    }
    return 7;
}

namespace {

inline bool compareValues(CompareOp op, const Value& a, const Value& b)
{
    // Fast path for two plain integers. Other types go to the general compare.
    if (a.type() == orv::script::varInteger && b.type() == orv::script::varInteger) {
        const int x = a.asInt(), y = b.asInt();
        switch (op) {
        case CompareOp::Equal: return x == y;
        case CompareOp::NotEqual: return x != y;
        case CompareOp::Less: return x < y;
        case CompareOp::LessOrEqual: return x <= y;
        case CompareOp::Greater: return x > y;
        case CompareOp::GreaterOrEqual: return x >= y;
        }
    }
    return orv::script::compare(op, a, b);
}

class TNoneNode : public TfsOperatorNode {
public:
    TNoneNode() : TfsOperatorNode(opNone) {}
    // Serves as the blank root and as the name " ", forwarding its left child.
    Value GetValue() override { return FLeft->GetValue(); }
};

// Binary nodes read both operands (left first) and apply one operation.
#define ORV_BINARY_NODE(Name, Code, Expr)                                                   \
    class Name : public TfsOperatorNode {                                                  \
    public:                                                                                \
        Name() : TfsOperatorNode(Code) {}                                                  \
        Value GetValue() override                                                          \
        {                                                                                  \
            Value ta, tb;                                                                  \
            const Value& a = FL.getBefore(FR, ta);                                         \
            const Value& b = FR.get(tb);                                                   \
            return Expr;                                                                   \
        }                                                                                  \
    };

ORV_BINARY_NODE(TGreatNode, opGreat, Value(compareValues(CompareOp::Greater, a, b)))
ORV_BINARY_NODE(TLessNode, opLess, Value(compareValues(CompareOp::Less, a, b)))
ORV_BINARY_NODE(TLessEqNode, opLessEq, Value(compareValues(CompareOp::LessOrEqual, a, b)))
ORV_BINARY_NODE(TGreatEqNode, opGreatEq, Value(compareValues(CompareOp::GreaterOrEqual, a, b)))
ORV_BINARY_NODE(TNonEqNode, opNonEq, Value(compareValues(CompareOp::NotEqual, a, b)))
ORV_BINARY_NODE(TEqNode, opEq, Value(compareValues(CompareOp::Equal, a, b)))
ORV_BINARY_NODE(TMinusNode, opMinus, orv::script::subtract(a, b))
ORV_BINARY_NODE(TMulNode, opMul, orv::script::multiply(a, b))
ORV_BINARY_NODE(TDivIntNode, opDivInt, orv::script::intDivide(a, b))
ORV_BINARY_NODE(TModNode, opMod, orv::script::modulo(a, b))
ORV_BINARY_NODE(TDivFloatNode, opDivFloat, orv::script::binaryOp(orv::script::BinaryOp::Divide, a, b))
ORV_BINARY_NODE(TXorNode, opXor, orv::script::binaryOp(orv::script::BinaryOp::Xor, a, b))
ORV_BINARY_NODE(TShlNode, opShl, orv::script::binaryOp(orv::script::BinaryOp::Shl, a, b))
ORV_BINARY_NODE(TShrNode, opShr, orv::script::binaryOp(orv::script::BinaryOp::Shr, a, b))
#undef ORV_BINARY_NODE

class TPlusNode : public TfsOperatorNode {
public:
    TPlusNode() : TfsOperatorNode(opPlus) {}
    Value GetValue() override
    {
        Value ta, tb;
        const Value& a = FL.getBefore(FR, ta);
        const Value& b = FR.get(tb);
        // Two texts are joined in place. When a was computed into ta it is moved; otherwise it
        // refers to stored data and is copied, so the variable itself stays unchanged.
        if (a.isText() && b.isText()) {
            // A text computed here grows in place: a chain of pieces is not copied anew
            // for each of them.
            Value r = &a == &ta ? std::move(ta) : a;
            orv::script::addInPlace(r, b);
            return r;
        }
        return orv::script::add(a, b);
    }
};

class TStrCatNode : public TfsOperatorNode {
public:
    // Shares opPlus for priority and for the kind checks. FStrCat marks it, so ResolveTypes and
    // Optimize treat it as joining rather than adding.
    TStrCatNode() : TfsOperatorNode(opPlus) { FStrCat = true; }
    Value GetValue() override
    {
        Value ta, tb;
        const Value& a = FL.getBefore(FR, ta);
        const Value& b = FR.get(tb);
        return orv::script::joinTexts(a, b, ta);
    }
};

class TAndNode : public TfsOperatorNode {
public:
    TAndNode() : TfsOperatorNode(opAnd) {}
    Value GetValue() override
    {
        Value a = FL.value();
        // With FOptimizeBool, which ResolveTypes sets when both sides are Boolean, a false left
        // side is returned without evaluating the right. Other kinds always evaluate both sides.
        if (FOptimizeBool)
            return orv::script::isTrue(a) ? FR.value() : a;
        Value tb;
        return orv::script::binaryOp(orv::script::BinaryOp::And, a, FR.get(tb));
    }
};

class TOrNode : public TfsOperatorNode {
public:
    TOrNode() : TfsOperatorNode(opOr) {}
    Value GetValue() override
    {
        Value a = FL.value();
        // The Boolean shortcut mirrors the one in and: a true left side is returned and the right
        // side is never read.
        if (FOptimizeBool)
            return orv::script::isTrue(a) ? a : FR.value();
        Value tb;
        return orv::script::binaryOp(orv::script::BinaryOp::Or, a, FR.get(tb));
    }
};

class TNotNode : public TfsOperatorNode {
public:
    TNotNode() : TfsOperatorNode(opNot) {}
    Value GetValue() override
    {
        Value ta;
        return orv::script::logicalNot(FL.get(ta));
    }
};

class TUnMinusNode : public TfsOperatorNode {
public:
    TUnMinusNode() : TfsOperatorNode(opUnMinus) {}
    Value GetValue() override
    {
        Value ta;
        return orv::script::negate(FL.get(ta));
    }
};

class TLeftBracketNode : public TfsOperatorNode {
public:
    // Brackets exist only while the tree is built. AddOperator removes a matched pair, and
    // ResolveTypes rejects any that are left over.
    TLeftBracketNode() : TfsOperatorNode(opLeftBracket) {}
};

class TRightBracketNode : public TfsOperatorNode {
public:
    TRightBracketNode() : TfsOperatorNode(opRightBracket) {}
};

class TInNode : public TfsOperatorNode {
public:
    TInNode() : TfsOperatorNode(opIn) {}
    Value GetValue() override
    {
        // A set literal is checked slot by slot, without building its array.
        if (auto* set = dynamic_cast<TfsSetNode*>(FRight))
            return Value(set->SetExpression()->Check(FL.value()));
        const Value v = FL.value();
        const Value array = FR.value();
        if (!array.isArray())
            return Value(false);
        // An array uses the set layout, where a null element between two values marks a range. An
        // array with more than one dimension gives n = 0 and so false.
        const auto items = array.elements();
        const size_t n = array.dimCount() == 1 ? items.size() : 0;
        for (size_t i = 0; i < n; ++i) {
            // With items 1, null, 5 and v = 7: 7 is above 5, so the range fails, and i moves past
            // the 5.
            if (i + 2 < n && items[i + 1].isNull()) {
                if (!orv::script::compare(CompareOp::Less, v, items[i])
                    && !orv::script::compare(CompareOp::Greater, v, items[i + 2]))
                    return Value(true);
                i += 2;
                continue;
            }
            if (orv::script::compare(CompareOp::Equal, v, items[i]))
                return Value(true);
        }
        return Value(false);
    }
};

class TIsNode : public TfsOperatorNode {
public:
    TIsNode() : TfsOperatorNode(opIs) {}
    Value GetValue() override
    {
        // Only a value holding an object can pass. The right side must be a designator headed by a
        // class variable whose class reference is set.
        const orv::platform::rtti::Object* object = orv::script::valueObject(FL.value());
        if (!object)
            return Value(false);
        auto* node = dynamic_cast<TfsDesignatorNode*>(FRight);
        TfsClassVariable* cls = node ? dynamic_cast<TfsClassVariable*>(headOfPath(node->Designator())) : nullptr;
        if (!cls || !cls->ClassRef())
            return Value(false);
        return Value(object->classInfo().inheritsFrom(*cls->ClassRef()));
    }
};

bool sameName(const QString& op, const char* name)
{
    const qsizetype n = qsizetype(std::strlen(name));
    if (op.size() != n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        // Lowercase ASCII letters are raised to capitals, so "and", "And" and "AND" all match.
        // Every name passed here is written in capitals.
        char16_t c = op[i].unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
        if (c != char16_t(name[i]))
            return false;
    }
    return true;
}

// Chooses the node class from the operator's text, compared without regard to case.
TfsOperatorNode* makeOperator(const QString& op)
{
    struct Same {
        const QString& op;
        bool operator==(const char* name) const { return sameName(op, name); }
    } name{op};
    if (name == " ") return new TNoneNode;
    if (name == ">") return new TGreatNode;
    if (name == "<") return new TLessNode;
    if (name == "<=") return new TLessEqNode;
    if (name == ">=") return new TGreatEqNode;
    if (name == "<>") return new TNonEqNode;
    if (name == "=") return new TEqNode;
    if (name == "+") return new TPlusNode;
    if (name == "STRCAT") return new TStrCatNode;
    if (name == "-") return new TMinusNode;
    if (name == "OR") return new TOrNode;
    if (name == "XOR") return new TXorNode;
    if (name == "*") return new TMulNode;
    if (name == "/") return new TDivFloatNode;
    if (name == "DIV") return new TDivIntNode;
    if (name == "MOD") return new TModNode;
    if (name == "AND") return new TAndNode;
    if (name == "SHL") return new TShlNode;
    if (name == "SHR") return new TShrNode;
    if (name == "(") return new TLeftBracketNode;
    if (name == ")") return new TRightBracketNode;
    if (name == "NOT") return new TNotNode;
    if (name == "UNMINUS") return new TUnMinusNode;
    if (name == "IN") return new TInNode;
    if (name == "IS") return new TIsNode;
    // The builder passes no other names; an unknown one acts as a blank.
    return new TNoneNode;
}

bool isComparison(TfsOperatorType op)
{
    return op == opGreat || op == opLess || op == opLessEq || op == opGreatEq || op == opNonEq || op == opEq;
}

// Frees a tree without recursing, so that a tree too deep to evaluate can still go.
void freeTree(TfsExpressionNode* root)
{
    // Depth-first with an explicit stack. Both children are unlinked before the delete, so the
    // node's destructor does not free them a second time.
    std::vector<TfsExpressionNode*> pending{root};
    while (!pending.empty()) {
        TfsExpressionNode* node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        pending.push_back(node->Left());
        pending.push_back(node->Right());
        if (node->Left())
            node->RemoveNode(node->Left());
        if (node->Right())
            node->RemoveNode(node->Right());
        delete node;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// The expression

TfsExpression::TfsExpression(TfsScript* Script) : TfsCustomExpression(QString(), fvtInt, QString()), FScript(Script)
{
    FShape = Shape::Expression;
    // The blank root gives the first operand or operator a parent from the start. Finalize later
    // replaces it with its child.
    FNode = new TNoneNode;
    FCurNode = FNode;
}

TfsExpression::~TfsExpression()
{
    freeTree(FNode);
}

void TfsExpression::SetValue(const Value& Value)
{
    // Only an expression that is one writable designator takes a value. Any other expression
    // ignores it.
    if (FIsReadOnly)
        return;
    if (auto* node = dynamic_cast<TfsDesignatorNode*>(FNode))
        node->Path()->SetValue(Value);
}

void TfsExpression::AddOperand(TfsExpressionNode* Node)
{
    Node->SetSourcePos(FSourcePos);
    // The new operand fills the current node's next free slot and then becomes current, so a
    // following operator climbs from it.
    if (FCurNode->Left() && FCurNode->Right()) {
        // Two operands in a row: only a hand-made program has them.
        delete Node;
        throw orv::platform::Exception(fsMessage(TfsMessage::SIncompatibleTypes));
    }
    FCurNode->AddNode(Node);
    FCurNode = Node;
}

void TfsExpression::AddConst(const Value& AValue)
{
    AddOperand(new TfsOperandNode(AValue));
}

void TfsExpression::AddDesignator(TfsDesignator* ADesignator)
{
    AddOperand(new TfsDesignatorNode(ADesignator));
}

void TfsExpression::AddSet(TfsSetExpression* ASet)
{
    AddOperand(new TfsSetNode(ASet));
}

void TfsExpression::AddOperator(const QString& Op)
{
    TfsOperatorNode* node = makeOperator(Op);
    node->SetSourcePos(FSourcePos);
    // Prefix operators and "(" open a new level. They hang under the current node, and whatever
    // follows goes beneath them.
    if (node->FOp == opLeftBracket || node->FOp == opUnMinus || node->FOp == opNot) {
        FCurNode->AddNode(node);
        FCurNode = node;
        return;
    }
    if (node->FOp == opRightBracket) {
        TfsExpressionNode* n = FCurNode;
        // Climbs past every node with priority 5 or lower, stopping at a "(" or at the top.
        while (n->Priority() <= 5 && n->Parent())
            n = n->Parent();
        // When no matching "(" is found, the ")" is simply dropped.
        if (n->Priority() == 6 && n->Parent()) {
            // The bracketed subtree takes the place of its "(".
            TfsExpressionNode* parent = n->Parent();
            TfsExpressionNode* inner = n->Left();
            const bool wasLeft = parent->Left() == n;
            if (inner)
                n->RemoveNode(inner);
            if (wasLeft)
                parent->FLeft = inner;
            else
                parent->FRight = inner;
            if (inner)
                inner->FParent = parent;
            delete n;
            // Later operators climb from the subtree's root. "(a+b)*c" thus binds the whole
            // bracket as the left side of *.
            FCurNode = inner ? inner : parent;
        }
        delete node;
        return;
    }
    TfsExpressionNode* reached;
    TfsExpressionNode* passed;
    // No operand has come yet, so the operator goes straight under the blank root.
    if (FCurNode == FNode) {
        FNode->AddNode(node);
        FCurNode = node;
        return;
    }
    // Right after "(" there is no operand to pass, so the operator goes directly under the
    // bracket.
    if (FCurNode->Priority() == 6) {
        reached = FCurNode;
        passed = nullptr;
    } else {
        reached = FCurNode->Parent();
        passed = FCurNode;
    }
    const int priority = node->Priority();
    // Climbs while the reached node binds at least as tightly. Equal priorities therefore group
    // left: "a-b-c" becomes (a-b)-c. For "a+b*c", + (3) does not bind as tightly as * (2), so *
    // stays under +.
    while (reached->Priority() <= priority && reached->Parent()) {
        passed = reached;
        reached = reached->Parent();
    }
    // The passed subtree becomes the new operator's left operand.
    if (passed) {
        reached->RemoveNode(passed);
        // Keep the slot: the operator takes the place of the node it passed.
        if (!reached->FLeft)
            reached->FLeft = node;
        else
            reached->FRight = node;
        node->FParent = reached;
        node->AddNode(passed);
    } else {
        reached->AddNode(node);
    }
    FCurNode = node;
}

// Counts the tree's levels without recursion. It stops early once MaxDepth is exceeded, and the
// result then only shows that the limit was passed.
int TfsExpression::Depth() const
{
    int deepest = 0;
    QVarLengthArray<std::pair<const TfsExpressionNode*, int>, 32> pending{{FNode, 1}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        deepest = std::max(deepest, depth);
        if (deepest > MaxDepth)
            break;
        pending.push_back({node->Left(), depth + 1});
        pending.push_back({node->Right(), depth + 1});
    }
    return deepest;
}

// Works bottom-up: children first, then whether the operator accepts their kinds, then the
// operator's own kind. The first rejected operator's position goes to ErrorPos; later rejections
// leave it unchanged.
void TfsExpression::ResolveTypes(TfsExpressionNode* Node, QString& ErrorPos)
{
    if (Node->ItemShape() != Shape::Operator)
        return; // operands carry their own types
    auto* op = static_cast<TfsOperatorNode*>(Node);
    // Only a hand-made program can leave an operator without its operands.
    const bool prefix = op->FOp == opNot || op->FOp == opUnMinus;
    if (!op->FLeft || (!prefix && !op->FRight) || op->FOp == opLeftBracket || op->FOp == opRightBracket)
        throw orv::platform::Exception(fsMessage(TfsMessage::SIncompatibleTypes));
    TfsVarType leftKind = fvtVariant, rightKind = fvtVariant;
    QString leftName, rightName;
    if (op->FLeft) {
        ResolveTypes(op->FLeft, ErrorPos);
        leftKind = op->FLeft->Typ();
        leftName = op->FLeft->TypeName();
    }
    if (op->FRight) {
        ResolveTypes(op->FRight, ErrorPos);
        rightKind = op->FRight->Typ();
        rightName = op->FRight->TypeName();
    }
    // Both sides are Boolean, so and and or may short-circuit at run time.
    if (leftKind == fvtBool && rightKind == fvtBool)
        op->FOptimizeBool = true;

    const TfsOperatorType code = op->FOp;
    bool accepted;
    if (code == opIs && leftKind == fvtClass && rightKind == fvtClass) {
        accepted = true;
    } else {
        accepted = fsKindsCompatible(leftKind, leftName, rightKind, rightName, FScript);
        if (accepted) {
            // Beyond general compatibility, Boolean, text, class and array left sides allow only
            // some operators. A Boolean left side, for example, rejects + but still allows
            // joining.
            switch (leftKind) {
            case fvtBool:
                accepted = code == opNonEq || code == opEq || code == opOr || code == opXor || code == opAnd
                           || code == opNot || op->IsStrCat();
                break;
            case fvtChar:
            case fvtString:
                accepted = isComparison(code) || code == opPlus || code == opIn;
                break;
            case fvtClass:
            case fvtArray:
                accepted = code == opEq || code == opNonEq;
                break;
            default:
                break;
            }
        }
    }
    // The result kind starts as the left side's and is then widened. Int with float gives float,
    // and / on two integers gives float, so 7 / 2 is a float. Comparisons, in and is give Boolean.
    TfsVarType kind = leftKind;
    if (accepted) {
        const bool leftInt = leftKind == fvtInt, rightInt = rightKind == fvtInt;
        if ((leftInt && rightKind == fvtFloat) || (leftKind == fvtFloat && rightInt))
            kind = fvtFloat;
        if ((leftKind == fvtFloat && rightKind == fvtInt64) || (leftKind == fvtInt64 && rightKind == fvtFloat))
            kind = fvtFloat;
        if (code == opDivFloat && (leftInt || leftKind == fvtInt64) && (rightInt || rightKind == fvtInt64))
            kind = fvtFloat;
        if (isComparison(code) || code == opIn || code == opIs)
            kind = fvtBool;
        // Joining gives a text whatever the operands; the kind of a non-text left side
        // would claim a number.
        if (op->IsStrCat())
            kind = leftKind == fvtString || leftKind == fvtChar ? fvtString : fvtVariant;
    } else if (ErrorPos.isEmpty()) {
        ErrorPos = op->SourcePos();
        // A blank stands for an error without a known position, so a non-empty result still
        // signals the error.
        if (ErrorPos.isEmpty())
            ErrorPos = QStringLiteral(" ");
    }
    op->SetTyp(kind);
    // The type name is kept only while the kind is still the left side's.
    op->SetTypeName(kind == leftKind ? leftName : QString());
}

QString TfsExpression::Finalize()
{
    // Checked before anything recursive, since ResolveTypes and Prepare recurse over the tree.
    if (Depth() > MaxDepth)
        throw orv::platform::Exception(orv::script::expressionTooComplexText());
    // The blank root gives way to the real one.
    TfsExpressionNode* root = FNode->Left();
    if (!root)
        throw orv::platform::Exception(fsMessage(TfsMessage::SIncompatibleTypes));
    FNode->RemoveNode(root);
    root->FParent = nullptr;
    delete FNode;
    FNode = root;
    FCurNode = FNode;
    QString errorPos;
    ResolveTypes(FNode, errorPos);
    FTyp = FNode->Typ();
    FTypeName = FNode->TypeName();
    auto* designatorNode = dynamic_cast<TfsDesignatorNode*>(FNode);
    // Only a bare designator that is not read-only can be assigned to through SetValue.
    FIsReadOnly = !designatorNode || designatorNode->Path()->IsReadOnly();
    // Prepare runs only for a tree without type errors. The caller gets the error position, which
    // is empty on success.
    if (errorPos.isEmpty())
        FNode->Prepare();
    return errorPos;
}

namespace {

// The variable a designator node refers to, when it is a variable designator.
TfsCustomVariable* variableOf(TfsExpressionNode* node)
{
    auto* d = dynamic_cast<TfsDesignatorNode*>(node);
    return d ? variableOfPath(d->Designator()) : nullptr;
}

} // namespace

// For an assignment to Designator: when the root is +, -, * or / and the target itself is one of
// its sides, the tree is cut to the other side and the operator is returned. "x := x + 1" then
// becomes adding 1 in place. A blank means no change was made.
QString TfsExpression::Optimize(TfsDesignator* Designator)
{
    TfsCustomVariable* target = variableOfPath(Designator);
    if (!target)
        return QStringLiteral(" ");
    auto* root = dynamic_cast<TfsOperatorNode*>(FNode);
    if (!root || !root->FLeft || !root->FRight)
        return QStringLiteral(" ");
    const TfsOperatorType code = root->FOp;
    if (code != opPlus && code != opMinus && code != opMul && code != opDivFloat)
        return QStringLiteral(" ");
    // A plus-assignment adds; joining texts is no addition ("3" & 5 is "35", not 8).
    if (root->IsStrCat())
        return QStringLiteral(" ");
    auto take = [&](TfsExpressionNode* keep) {
        root->RemoveNode(keep);
        keep->FParent = nullptr;
        delete root;
        FNode = keep;
        FCurNode = keep;
        FTyp = keep->Typ();
        FTypeName = keep->TypeName();
        auto* d = dynamic_cast<TfsDesignatorNode*>(keep);
        FIsReadOnly = !d || d->Path()->IsReadOnly();
    };
    // A target on the left works for all four operators, because x - y and x / y keep their order.
    if (variableOf(root->FLeft) == target) {
        take(root->FRight);
        switch (code) {
        case opPlus: return QStringLiteral("+");
        case opMinus: return QStringLiteral("-");
        case opMul: return QStringLiteral("*");
        default: return QStringLiteral("/");
        }
    }
    // A target on the right works only for + and *, which commute. Text and variant targets are
    // excluded, since + on texts joins them, and there the order matters.
    if ((code == opPlus || code == opMul) && variableOf(root->FRight) == target && target->Typ() != fvtString
        && target->Typ() != fvtVariant) {
        take(root->FLeft);
        return code == opPlus ? QStringLiteral("+") : QStringLiteral("*");
    }
    return QStringLiteral(" ");
}

// The one item this expression stands for. That is the variable behind a bare designator, or its
// path when it resolves to none, or the node itself for any other operand node; otherwise it is
// null.
TfsCustomVariable* TfsExpression::SingleItem() const
{
    if (auto* d = dynamic_cast<TfsDesignatorNode*>(FNode)) {
        if (TfsCustomVariable* variable = variableOfPath(d->Designator()))
            return variable;
        return d->Path();
    }
    if (dynamic_cast<TfsOperandNode*>(FNode))
        return FNode;
    return nullptr;
}

} // namespace orv::script
