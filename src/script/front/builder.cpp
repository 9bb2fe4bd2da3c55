// The second half of compiling: the intermediate program becomes the interpreter's
// objects inside a script (symbols, statements, expressions, designators), with every
// semantic check of the compiler.
#include <memory>

#include "platform/core/exceptions.h"
#include "platform/core/reflection.h"
#include "script/core/designators.h"
#include "script/core/expressions.h"
#include "script/core/objects.h"
#include "script/core/script.h"
#include "script/core/stack.h"
#include "script/core/statements.h"
#include "script/core/typerules.h"
#include "script/front/grammar.h"
#include "script/front/ilparser.h"
#include "script/front/messages.h"

namespace orv::script {

using orv::script::Value;

namespace {

// An attribute's value as written (escaped), without making a text: the builder reads
// positions and names of every element, often more than once.
QStringView propView(const TfsXMLItem* item, QLatin1StringView name)
{
    // Scans the element's attribute text for name="...". Example: text=\"a b\" pos=\"3:4\" with
    // name pos: at i=0 "text" does not match, the skip moves i past the whole value "a b" (so its
    // inner blank is never taken for an attribute start), and at i=11 pos=" matches and "3:4" is
    // returned.
    const QString& text = item->Text();
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype t = text.size(), n = name.size();
    const char* want = name.data();
    // The loop needs room for the name, the equals sign and the opening quote after i.
    for (qsizetype i = 0; i + n + 2 <= t; ++i) {
        // An attribute starts the text or follows a blank; values hold no quote.
        if (i > 0 && p[i - 1] != u' ')
            continue;
        qsizetype k = 0;
        while (k < n && p[i + k] == char16_t(want[k]))
            ++k;
        if (k == n && p[i + n] == u'=' && p[i + n + 1] == u'"') {
            const qsizetype start = i + n + 2;
            qsizetype end = start;
            // A value with no closing quote runs to the end of the text.
            while (end < t && p[end] != u'"')
                ++end;
            return QStringView(p + start, end - start);
        }
        // Skip the rest of this attribute's value.
        while (i < t && p[i] != u'"')
            ++i;
        ++i;
        while (i < t && p[i] != u'"')
            ++i;
    }
    // An empty view means the attribute is absent; callers treat empty and absent alike.
    return {};
}

QString textOf(const TfsXMLItem* item)
{
    const QStringView raw = propView(item, QLatin1StringView("text"));
    // Unescaping only when an ampersand is present: most texts are copied as they stand.
    return raw.contains(u'&') ? fsUnescapeXMLText(raw.toString()) : raw.toString();
}

// The position attribute: first in a construct's element ("pos=... pos1=..."), last in a
// token's ("text=... pos=...").
QStringView posView(const TfsXMLItem* item)
{
    const QString& text = item->Text();
    const qsizetype t = text.size();
    const QChar* c = text.constData();
    // Fast path for a leading pos="; a leading pos1=" does not match because the fourth character
    // must be the equals sign.
    if (t >= 5 && c[0] == u'p' && c[1] == u'o' && c[2] == u's' && c[3] == u'=' && c[4] == u'"') {
        const qsizetype end = text.indexOf(u'"', 5);
        return QStringView(text).mid(5, (end < 0 ? t : end) - 5);
    }
    if (t < 8 || text[t - 1] != u'"')
        return propView(item, QLatin1StringView("pos"));
    // Fast path for a trailing value: the quote opening the last value must follow ` pos="` (six
    // characters, hence open >= 6). Anything else goes to the general scan.
    const qsizetype open = text.lastIndexOf(u'"', t - 2);
    if (open < 6 || QStringView(text).mid(open - 5, 6) != u" pos=\"")
        return propView(item, QLatin1StringView("pos"));
    return QStringView(text).mid(open + 1, t - open - 2);
}

QString posOf(const TfsXMLItem* item)
{
    return posView(item).toString();
}

// "line:col" read without making texts; false for anything else.
bool readPosition(QStringView pos, QPoint& point)
{
    int values[2] = {0, 0};
    int part = 0, digits = 0;
    for (QChar c : pos) {
        // The colon is accepted once, and only after at least one digit of the line.
        if (c == u':' && part == 0 && digits > 0) {
            part = 1;
            digits = 0;
        } else if (c >= u'0' && c <= u'9' && digits < 9) {
            values[part] = values[part] * 10 + (c.unicode() - u'0');
            ++digits;
        } else {
            return false;
        }
    }
    if (part != 1 || digits == 0)
        return false;
    // x is the column and y the line: "12:5" gives QPoint(5, 12). "12", ":5" and "12:" give false
    // and leave point unchanged.
    point = QPoint(values[1], values[0]);
    return true;
}

bool named(const TfsXMLItem* item, QLatin1StringView name)
{
    // Asked many times of every element: compared by hand, without the general
    // comparison of texts of two encodings.
    const QString& n = item->Name();
    if (n.size() != name.size())
        return false;
    const QChar* p = n.constData();
    // The Latin-1 character is widened through unsigned char, so names with bytes above 127
    // compare by code point and not through a negative char.
    for (qsizetype i = 0; i < n.size(); ++i)
        if (p[i].unicode() != char16_t(static_cast<unsigned char>(name[i].toLatin1())))
            return false;
    return true;
}

QString quoted(const QString& name)
{
    return u'\'' + name + u'\'';
}

} // namespace

void TfsILParser::fail(const QString& message) const
{
    // fail never returns: ParseILScript catches the exception and records the message with
    // errorPos() and the current unit.
    throw orv::platform::Exception(message);
}

void TfsILParser::examine(const TfsXMLItem* item)
{
    // Only elements with a position become the error item; elements without one leave the last
    // positioned element in place. The position text is made only when an error is reported.
    if (!posView(item).isEmpty()) {
        FErrorItem = item;
        FErrorPosMade = false;
    }
}

const QString& TfsILParser::errorPos()
{
    if (!FErrorPosMade) {
        // Without an examined element the position is empty.
        FErrorPos = FErrorItem ? posOf(FErrorItem) : QString();
        FErrorPosMade = true;
    }
    return FErrorPos;
}

void TfsILParser::setErrorPos(const QString& pos)
{
    // A position set here stays in force until the next examine of a positioned element replaces
    // it.
    FErrorPos = pos;
    FErrorPosMade = true;
}

void TfsILParser::addCodeLine(const TfsXMLItem* element)
{
    // Statements of one line follow each other: the line is recorded once for them.
    const QStringView pos = posView(element);
    const qsizetype colon = pos.indexOf(u':');
    const QStringView line = colon < 0 ? QStringView() : pos.left(colon);
    // The first call always records, because FCodeLineKnown is reset by ParseILScript.
    if (FCodeLineKnown && line == FLastCodeLine && FUnitName == FLastCodeUnit)
        return;
    FProgram->AddCodeLine(FUnitName, pos.toString());
    FLastCodeLine = line.toString();
    FLastCodeUnit = FUnitName;
    FCodeLineKnown = true;
}

void TfsILParser::checkAssignment(const TfsCustomVariable* target, const TfsCustomVariable* source) const
{
    if (!fsAssignmentCompatible(target, source, FProgram))
        fail(fsMessage(TfsMessage::SIncompatibleTypes) + QStringLiteral(": '") + target->GetFullTypeName()
             + QStringLiteral("', '") + source->GetFullTypeName() + u'\'');
}

void TfsILParser::ParseILScript()
{
    // Every per-build state is reset, so a second build starts with no with entries, no recorded
    // line, no unit and no error item.
    FWithList.clear();
    FCodeLineKnown = false;
    FProgram->SetErrorUnit(QString());
    FUnitName.clear();
    setErrorPos(QString());
    FErrorItem = nullptr;
    try {
        buildProgram(FILScript->Root(), FProgram);
        // Success clears any error position left on the program.
        FProgram->SetErrorPos(QString());
    } catch (const orv::platform::Exception& e) {
        FProgram->SetErrorMsg(e.message());
        FProgram->SetErrorPos(errorPos());
        FProgram->SetErrorUnit(FUnitName);
    }
    // Cleared after a failure too, since a throw leaves the with entries of the open with
    // statements behind.
    FWithList.clear();
}

// ---------------------------------------------------------------------------------------
// Programs and routines

void TfsILParser::buildProgram(TfsXMLItem* element, TfsScript* scope)
{
    // FProgRoot is where resolveType looks for the program's type names. It is saved and restored
    // so a routine body or a unit sees its own types element while it is built.
    TfsXMLItem* keep = FProgRoot;
    FProgRoot = element;
    // All routines are declared before any statement is built, so a call may come before the
    // routine's body in the text.
    declareRoutines(element, scope);
    for (int i = 0; i < element->Count(); ++i)
        buildStatement(element->Items(i), scope->Statement(), scope);
    FProgRoot = keep;
}

void TfsILParser::declareRoutines(TfsXMLItem* element, TfsScript* scope)
{
    // Declarations are searched only at this level and inside compound statements, not inside
    // other statements.
    for (int i = 0; i < element->Count(); ++i) {
        TfsXMLItem* child = element->Items(i);
        if (named(child, QLatin1StringView("compoundstmt")))
            declareRoutines(child, scope);
        else if (named(child, QLatin1StringView("procedure")) || named(child, QLatin1StringView("function")))
            declareRoutine(child, scope);
    }
}

void TfsILParser::declareRoutine(TfsXMLItem* element, TfsScript* scope)
{
    examine(element);
    QString name, typeName;
    // The kind of a procedure is fvtInt; a function without a type element is a Variant.
    TfsVarType kind = fvtInt;
    bool isFunc = false;
    TfsXMLItem* nameItem;
    if (named(element, QLatin1StringView("procedure"))) {
        nameItem = element->Items(0);
    } else {
        const int typeIndex = element->Find(QStringLiteral("type"));
        if (typeIndex >= 0) {
            examine(element->Items(typeIndex));
            typeName = textOf(element->Items(typeIndex));
            kind = resolveType(typeName);
        } else {
            kind = fvtVariant;
        }
        // Only a type written "void" (in any case) makes it a procedure. With no type element
        // typeName is empty, so the routine counts as a function.
        isFunc = typeName.compare(u"void", Qt::CaseInsensitive) != 0;
        // Find returns -1 when there is no name element; max turns that into the first child.
        nameItem = element->Items(std::max(0, element->Find(QStringLiteral("name"))));
    }
    examine(nameItem);
    name = textOf(nameItem);
    // The name is checked in the enclosing script only; parameters are checked in the routine's
    // own script below.
    if (scope->FindLocal(name))
        fail(fsMessage(TfsMessage::SIdRedeclared) + quoted(name));
    auto* proc = new TfsProcVariable(name, kind, typeName, scope, isFunc);
    proc->SetSourcePos(posOf(element));
    proc->SetSourceUnit(FUnitName);
    scope->Add(name, proc);

    const int paramsIndex = element->Find(QStringLiteral("parameters"));
    if (paramsIndex < 0)
        return;
    TfsXMLItem* params = element->Items(paramsIndex);
    // A varparams element makes the next var group pass by reference; inside a group a varparam
    // element makes only the next identifier pass by reference.
    bool nextByRef = false;
    for (int i = 0; i < params->Count(); ++i) {
        TfsXMLItem* group = params->Items(i);
        examine(group);
        if (named(group, QLatin1StringView("varparams"))) {
            nextByRef = true;
            continue;
        }
        if (!named(group, QLatin1StringView("var")))
            continue;
        const bool groupByRef = nextByRef;
        nextByRef = false;
        bool nameByRef = false;
        for (int k = 0; k < group->Count(); ++k) {
            TfsXMLItem* item = group->Items(k);
            if (named(item, QLatin1StringView("varparam"))) {
                nameByRef = true;
                continue;
            }
            if (!named(item, QLatin1StringView("ident")))
                continue;
            examine(item);
            const QString paramName = textOf(item);
            if (proc->Prog()->FindLocal(paramName))
                fail(fsMessage(TfsMessage::SIdRedeclared) + quoted(paramName));
            auto* param = static_cast<TfsParamItem*>(
                makeVariable(group, paramName, nullptr, proc->Prog(), true, groupByRef || nameByRef));
            nameByRef = false;
            // The default is the value makeVariable left: the converted default expression, or the
            // type's zero value.
            param->SetDefValue(*param->PValue());
            proc->Add(param);
            // Added both to the routine's parameter list (for argument checks) and to its script
            // (so the body finds it by name).
            proc->Prog()->Add(paramName, param);
        }
    }
}

void TfsILParser::buildRoutineBody(TfsXMLItem* element, TfsScript* scope)
{
    TfsXMLItem* nameItem = named(element, QLatin1StringView("procedure"))
                               ? element->Items(0)
                               : element->Items(std::max(0, element->Find(QStringLiteral("name"))));
    // The routine declared in the first pass is found again by name. A symbol of the same name
    // that is not a procedure fails as undeclared.
    auto* proc = dynamic_cast<TfsProcVariable*>(scope->Find(textOf(nameItem)));
    if (!proc) {
        examine(nameItem);
        fail(fsMessage(TfsMessage::SIdUndeclared) + quoted(textOf(nameItem)));
    }
    buildProgram(element, proc->Prog());
}

// ---------------------------------------------------------------------------------------
// Statements

void TfsILParser::buildChildren(TfsXMLItem* element, TfsStatement* list, TfsScript* scope)
{
    for (int i = 0; i < element->Count(); ++i)
        buildStatement(element->Items(i), list, scope);
}

void TfsILParser::buildStatement(TfsXMLItem* element, TfsStatement* list, TfsScript* scope)
{
    // A stored program may nest deeper than the parser lets source text nest.
    orv::script::checkStack();
    // Elements not named below are skipped without error.
    auto is = [&](const char* n) { return named(element, QLatin1StringView(n)); };
    if (is("assignstmt")) {
        buildAssignment(element, list, scope);
    } else if (is("callstmt")) {
        buildCall(element, list, scope);
    } else if (is("ifstmt")) {
        buildIf(element, list, scope);
    } else if (is("casestmt")) {
        buildCase(element, list, scope);
    } else if (is("forstmt")) {
        buildFor(element, list, scope);
    } else if (is("vbforstmt")) {
        buildVbFor(element, list, scope);
    } else if (is("cppforstmt")) {
        buildCppFor(element, list, scope);
    } else if (is("whilestmt")) {
        buildWhile(element, list, scope);
    } else if (is("repeatstmt")) {
        buildRepeat(element, list, scope);
    } else if (is("trystmt")) {
        buildTry(element, list, scope);
    } else if (is("break") || is("continue") || is("exit")) {
        examine(element);
        const QString pos = posOf(element);
        TfsStatement* statement;
        if (is("break"))
            statement = new TfsBreakStmt(scope, FUnitName, pos);
        else if (is("continue"))
            statement = new TfsContinueStmt(scope, FUnitName, pos);
        else
            statement = new TfsExitStmt(scope, FUnitName, pos);
        list->Add(statement);
        addCodeLine(element);
    } else if (is("return")) {
        buildReturn(element, list, scope);
    } else if (is("with")) {
        buildWith(element, list, scope);
    } else if (is("delete")) {
        buildDelete(element, list, scope);
    } else if (is("compoundstmt")) {
        buildChildren(element, list, scope);
    } else if (is("uses")) {
        buildUses(element, scope);
    } else if (is("var")) {
        buildVar(element, list, scope);
    } else if (is("const")) {
        buildConst(element, scope);
    } else if (is("procedure") || is("function")) {
        // A routine's body is built where its element stands, after every routine has been
        // declared.
        buildRoutineBody(element, scope);
    }
}

void TfsILParser::buildAssignment(TfsXMLItem* element, TfsStatement* list, TfsScript* scope)
{
    examine(element);
    // The first child is the target; an optional modificator (the operator of a compound
    // assignment) comes second, and the value last.
    std::unique_ptr<TfsDesignator> target(DoDesignator(element->Items(0), scope));
    QString op = QStringLiteral(" ");
    int valueIndex = 1;
    if (named(element->Items(1), QLatin1StringView("modificator"))) {
        examine(element->Items(1));
        op = textOf(element->Items(1));
        valueIndex = 2;
    }
    std::unique_ptr<TfsExpression> expr(buildExpression(element->Items(valueIndex), scope));
    // Read-only is checked after the value is built, so the value's own errors are reported first.
    if (target->IsReadOnly())
        fail(fsMessage(TfsMessage::SLeftCantAssigned));
    checkAssignment(target.get(), expr.get());
    // A plain assignment may still become a compound one: Optimize may return an operator when the
    // value has the form target op x.
    if (op == u" ")
        op = expr->Optimize(target.get());
    const QString pos = posOf(element);
    std::unique_ptr<TfsAssignmentStmt> statement;
    // Only the first character selects the statement; an empty operator is a plain assignment.
    switch (op.isEmpty() ? u' ' : op[0].unicode()) {
    case u'*': statement = std::make_unique<TfsAssignMulStmt>(scope, FUnitName, pos); break;
    case u'+': statement = std::make_unique<TfsAssignPlusStmt>(scope, FUnitName, pos); break;
    case u'-': statement = std::make_unique<TfsAssignMinusStmt>(scope, FUnitName, pos); break;
    case u'/': statement = std::make_unique<TfsAssignDivStmt>(scope, FUnitName, pos); break;
    default: statement = std::make_unique<TfsAssignmentStmt>(scope, FUnitName, pos); break;
    }
    statement->SetDesignator(target.release());
    statement->SetExpression(expr.release());
    statement->Optimize();
    addStatement(std::move(statement), list, element);
}

void TfsILParser::buildCall(TfsXMLItem* element, TfsStatement* list, TfsScript* scope)
{
    auto statement = newStatement<TfsCallStmt>(element, scope);
    statement->SetDesignator(DoDesignator(element->Items(0), scope));
    if (element->Count() > 1) {
        examine(element->Items(1));
        statement->SetModificator(textOf(element->Items(1)));
        // A modificator writes back to the path, so the path must be assignable.
        if (statement->Designator()->IsReadOnly())
            fail(fsMessage(TfsMessage::SLeftCantAssigned));
    }
    addStatement(std::move(statement), list, element);
}

void TfsILParser::buildIf(TfsXMLItem* element, TfsStatement* list, TfsScript* scope)
{
    auto statement = newStatement<TfsIfStmt>(element, scope);
    statement->SetCondition(buildExpression(element->Items(0), scope));
    for (int i = 1; i < element->Count(); ++i) {
        TfsXMLItem* child = element->Items(i);
        // The then statements go into the if statement's own list and the else statements into its
        // ElseStmt list, the layout leavesAlone walks.
        if (named(child, QLatin1StringView("thenstmt")))
            buildChildren(child, statement.get(), scope);
        else if (named(child, QLatin1StringView("elsestmt")))
            buildChildren(child, statement->ElseStmt(), scope);
    }
    addStatement(std::move(statement), list, element);
}

void TfsILParser::buildCase(TfsXMLItem* element, TfsStatement* list, TfsScript* scope)
{
    auto statement = newStatement<TfsCaseStmt>(element, scope);
    statement->SetCondition(buildExpression(element->Items(0), scope));
    const int n = element->Count();
    for (int i = 1; i < n; ++i) {
        TfsXMLItem* child = element->Items(i);
        if (!named(child, QLatin1StringView("caseselector")))
            continue;
        examine(child);
        // A selector whose statement is empty has nothing to run: its values fall
        // through to the else branch.
        if (child->Count() != 2)
            continue;
        auto selector = std::make_unique<TfsCaseSelector>(scope, FUnitName, posOf(child));
        selector->SetSetExpression(buildSet(child->Items(0), scope));
        buildStatement(child->Items(1), selector.get(), scope);
        statement->Add(selector.release());
    }
    // A last child that is not a selector is the else statement. Example: condition, two selectors
    // and a statement (n = 4) build the else branch from child 3.
    if (n > 1 && !named(element->Items(n - 1), QLatin1StringView("caseselector")))
        buildStatement(element->Items(n - 1), statement->ElseStmt(), scope);
    addStatement(std::move(statement), list, element);
}

namespace {

bool numericLoopVariable(TfsCustomVariable* item)
{
    // Only plain variables qualify, so a null symbol, a parameter or a member found through a with
    // statement fails.
    if (!dynamic_cast<TfsVariable*>(item))
        return false;
    const TfsVarType k = item->Typ();
    // Only the numeric kinds, and Variant, may drive a loop.
    return k == fvtInt || k == fvtFloat || k == fvtVariant || k == fvtInt64;
}

} // namespace

template <class S>
std::unique_ptr<S> TfsILParser::newStatement(TfsXMLItem* element, TfsScript* scope)
{
    // examine runs first, so an error while building the statement points at its element.
    examine(element);
    return std::make_unique<S>(scope, FUnitName, posOf(element));
}

void TfsILParser::addStatement(std::unique_ptr<TfsStatement> statement, TfsStatement* list, TfsXMLItem* element)
{
    // The list takes ownership before the code line is recorded.
    list->Add(statement.release());
    addCodeLine(element);
}

TfsCustomVariable* TfsILParser::loopVariable(TfsXMLItem* element, TfsScript* scope)
{
    examine(element);
    TfsXMLItem* ident = element->Items(0);
    examine(ident);
    bool late = false;
    // No designator is passed, so a member of a with statement's object gets no with step here and
    // fails the numeric check as a helper.
    TfsCustomVariable* variable = findFirstName(textOf(ident), scope, nullptr, nullptr, late);
    if (!numericLoopVariable(variable))
        fail(fsMessage(TfsMessage::SForError));
    return variable;
}

void TfsILParser::buildFor(TfsXMLItem* element, TfsStatement* list, TfsScript* scope)
{
    TfsCustomVariable* variable = loopVariable(element, scope);
    auto statement = std::make_unique<TfsForStmt>(scope, FUnitName, posOf(element));
    statement->SetVariable(variable);
    statement->SetBeginValue(buildExpression(element->Items(1), scope));
    checkAssignment(variable, statement->BeginValue());
    // Children: variable, begin, an optional downto marker, end, then an optional body. With
    // downto, the end moves from child 2 to child 3 and the body to child 4.
    int endIndex = 2;
    if (named(element->Items(2), QLatin1StringView("downto"))) {
        statement->SetDown(true);
        endIndex = 3;
    }
    statement->SetEndValue(buildExpression(element->Items(endIndex), scope));
    // Both bounds must be assignable to the loop variable, since the loop stores them in it.
    checkAssignment(variable, statement->EndValue());
    if (element->Count() > endIndex + 1)
        buildStatement(element->Items(endIndex + 1), statement.get(), scope);
    addStatement(std::move(statement), list, element);
}

void TfsILParser::buildVbFor(TfsXMLItem* element, TfsStatement* list, TfsScript* scope)
{
    TfsCustomVariable* variable = loopVariable(element, scope);
    auto statement = std::make_unique<TfsVbForStmt>(scope, FUnitName, posOf(element));
    statement->SetVariable(variable);
    // The guard frees the expression when checkAssignment throws; only a checked expression is
    // handed to the statement.
    auto check = [&](TfsXMLItem* item) {
        TfsExpression* e = buildExpression(item, scope);
        std::unique_ptr<TfsExpression> guard(e);
        checkAssignment(variable, e);
        return guard.release();
    };
    statement->SetBeginValue(check(element->Items(1)));
    statement->SetEndValue(check(element->Items(2)));
    int next = 3;
    // A fourth child named expr is the step; otherwise the fourth child, if any, is the body.
    if (element->Count() >= 4 && named(element->Items(3), QLatin1StringView("expr"))) {
        statement->SetStep(check(element->Items(3)));
        next = 4;
    }
    if (element->Count() > next)
        buildStatement(element->Items(next), statement.get(), scope);
    addStatement(std::move(statement), list, element);
}

void TfsILParser::buildCppFor(TfsXMLItem* element, TfsStatement* list, TfsScript* scope)
{
    auto statement = newStatement<TfsCppForStmt>(element, scope);
    // Children: first statement, condition, second statement and an optional body, each going to
    // its own list.
    buildStatement(element->Items(0), statement->FirstStmt(), scope);
    statement->SetExpression(buildExpression(element->Items(1), scope));
    buildStatement(element->Items(2), statement->SecondStmt(), scope);
    if (element->Count() > 3)
        buildStatement(element->Items(3), statement.get(), scope);
    addStatement(std::move(statement), list, element);
}

void TfsILParser::buildWhile(TfsXMLItem* element, TfsStatement* list, TfsScript* scope)
{
    auto statement = newStatement<TfsWhileStmt>(element, scope);
    statement->SetCondition(buildExpression(element->Items(0), scope));
    if (element->Count() > 1)
        buildStatement(element->Items(1), statement.get(), scope);
    addStatement(std::move(statement), list, element);
}

void TfsILParser::buildRepeat(TfsXMLItem* element, TfsStatement* list, TfsScript* scope)
{
    auto statement = newStatement<TfsRepeatStmt>(element, scope);
    const int n = element->Count();
    int conditionIndex = n - 1;
    // The condition is the last child, or the one before it when an inverse marker ends the
    // element. Every earlier child is the body. Example: body, condition, inverse (n = 3) builds
    // the condition from child 1 and the body from child 0.
    if (n > 0 && named(element->Items(n - 1), QLatin1StringView("inverse"))) {
        statement->SetInverseCondition(true);
        conditionIndex = n - 2;
    }
    statement->SetCondition(buildExpression(element->Items(conditionIndex), scope));
    for (int i = 0; i < conditionIndex; ++i)
        buildStatement(element->Items(i), statement.get(), scope);
    addStatement(std::move(statement), list, element);
}

void TfsILParser::buildTry(TfsXMLItem* element, TfsStatement* list, TfsScript* scope)
{
    auto statement = newStatement<TfsTryStmt>(element, scope);
    for (int i = 0; i < element->Count(); ++i) {
        TfsXMLItem* child = element->Items(i);
        if (named(child, QLatin1StringView("exceptstmt"))) {
            // except and finally both go into the ExceptStmt list; only the IsExcept flag tells
            // the two apart.
            statement->SetIsExcept(true);
            buildChildren(child, statement->ExceptStmt(), scope);
        } else if (named(child, QLatin1StringView("finallystmt"))) {
            // Any other child is part of the try body, the statement's own list.
            buildChildren(child, statement->ExceptStmt(), scope);
        } else {
            buildStatement(child, statement.get(), scope);
        }
    }
    addStatement(std::move(statement), list, element);
}

void TfsILParser::buildReturn(TfsXMLItem* element, TfsStatement* list, TfsScript* scope)
{
    examine(element);
    // With a value, the element is given a leading path naming Result, at the value's position, so
    // it has the shape of an assignment. buildAssignment then builds Result := value. The XML tree
    // is changed in place.
    if (element->Count() == 1) {
        auto* path = new TfsXMLItem;
        path->SetName(QStringLiteral("dsgn"));
        TfsXMLItem* node = path->Add();
        node->SetName(QStringLiteral("node"));
        node->SetProp(QStringLiteral("text"), QStringLiteral("Result"));
        node->SetProp(QStringLiteral("pos"), posOf(element->Items(0)));
        element->InsertItem(0, path);
        buildAssignment(element, list, scope);
    }
    // The exit is added with or without a value, so the routine ends here.
    list->Add(new TfsExitStmt(scope, FUnitName, posOf(element)));
    addCodeLine(element);
}

void TfsILParser::buildWith(TfsXMLItem* element, TfsStatement* list, TfsScript* scope)
{
    examine(element);
    const size_t open = FWithList.size();
    // Close cuts FWithList back when this function leaves, by return or by throw, so the with
    // names are seen only inside this statement's body.
    struct Close {
        std::vector<WithEntry>& list;
        size_t size;
        ~Close() { list.resize(size); }
    } close{FWithList, open};
    const int n = element->Count();
    // The last child is the body, unless the body is empty: a path is never a statement.
    const int paths = n > 0 && named(element->Items(n - 1), QLatin1StringView("dsgn")) ? n : n - 1;
    for (int i = 0; i < paths; ++i) {
        std::unique_ptr<TfsDesignator> path(DoDesignator(element->Items(i), scope));
        if (path->Typ() != fvtClass && path->Typ() != fvtVariant)
            fail(fsMessage(TfsMessage::SClassRequired));
        QString name;
        // The hidden variable takes the lowest k whose name is neither in the scope nor among the
        // open with entries, compared ignoring case. Example: a with inside a with gets
        // _WithList_1 when _WithList_0 is taken.
        for (int k = 0;; ++k) {
            name = QStringLiteral("_WithList_%1").arg(k);
            bool taken = scope->FindLocal(name) != nullptr;
            for (const WithEntry& e : FWithList)
                taken = taken || e.name.compare(name, Qt::CaseInsensitive) == 0;
            if (!taken)
                break;
        }
        auto* variable = new TfsVariable(name, path->Typ(), path->TypeName());
        // The hidden variable lives in the scope; each with statement stores its path's object
        // there when it runs.
        scope->Add(name, variable);
        auto* statement = new TfsWithStmt(scope, FUnitName, posOf(element));
        statement->SetVariable(variable);
        statement->SetDesignator(path.release());
        list->Add(statement);
        FWithList.push_back({name, statement, variable});
    }
    if (paths < n)
        buildStatement(element->Items(n - 1), list, scope);
    addCodeLine(element);
}

void TfsILParser::buildDelete(TfsXMLItem* element, TfsStatement* list, TfsScript* scope)
{
    auto statement = newStatement<TfsCallStmt>(element, scope);
    // emFree makes DoDesignator append a call of Free to the path.
    statement->SetDesignator(DoDesignator(element->Items(0), scope, emFree));
    addStatement(std::move(statement), list, element);
}

void TfsILParser::buildUses(TfsXMLItem* element, TfsScript* scope)
{
    const QString keep = FUnitName;
    // Positions and errors inside the unit are given to its name until the unit is built.
    FUnitName = element->GetProp(QStringLiteral("unit"));
    QString il;
    // A host callback may give the unit's IL text; when it gives none, the unit's elements inside
    // the uses element are built instead.
    if (FProgram->OnGetILUnit())
        FProgram->OnGetILUnit()(*FProgram, FUnitName, il);
    if (!il.isEmpty()) {
        TfsXMLDocument document;
        document.LoadFromBytes(il.toUtf8());
        buildProgram(document.Root(), scope);
    } else {
        for (int i = 0; i < element->Count(); ++i)
            buildProgram(element->Items(i), scope);
    }
    // The outer unit's name is restored only when the build succeeds; after a throw ParseILScript
    // reports the unit that failed.
    FUnitName = keep;
}

// ---------------------------------------------------------------------------------------
// Declarations

TfsVarType TfsILParser::resolveType(QString& typeName)
{
    // A type name may be an alias: it is looked up first in the types element of the program being
    // built, else in the grammar's types. The target replaces typeName for the caller.
    const TfsXMLItem* types = nullptr;
    if (FProgRoot) {
        const int i = FProgRoot->Find(QStringLiteral("types"));
        if (i >= 0)
            types = FProgRoot->Items(i);
    }
    if (!types && FGrammar)
        types = &FGrammar->types();
    if (types) {
        const int i = types->Find(typeName);
        if (i >= 0)
            typeName = types->Items(i)->GetProp(QStringLiteral("type"));
    }
    const TfsVarType kind = fsNameToVarType(typeName, FProgram);
    // A class type must be a class the program knows.
    if (kind == fvtClass && !FProgram->FindClass(typeName))
        fail(fsMessage(TfsMessage::SUnknownType) + quoted(typeName));
    return kind;
}

void TfsILParser::buildVar(TfsXMLItem* element, TfsStatement* list, TfsScript* scope)
{
    examine(element);
    for (int i = 0; i < element->Count(); ++i) {
        TfsXMLItem* ident = element->Items(i);
        if (!named(ident, QLatin1StringView("ident")))
            continue;
        examine(ident);
        const QString name = textOf(ident);
        if (scope->FindLocal(name))
            fail(fsMessage(TfsMessage::SIdRedeclared) + quoted(name));
        // An initializer becomes a statement in list at this place (see makeVariable).
        TfsCustomVariable* variable = makeVariable(element, name, list, scope, false, false);
        scope->Add(name, variable);
    }
}

TfsCustomVariable* TfsILParser::makeVariable(TfsXMLItem* element, const QString& name, TfsStatement* list,
                                             TfsScript* scope, bool isParam, bool byRef)
{
    // Taken before the type element is examined, so the variable's source position is that of the
    // element examined last before it, usually its identifier.
    const QString entryPos = errorPos();
    const int typeIndex = element->Find(QStringLiteral("type"));
    QString typeName = typeIndex >= 0 ? textOf(element->Items(typeIndex)) : QStringLiteral("Variant");
    // nameFirst: the type is not the first child (as in "a, b: integer"), so every child after the
    // name belongs to it. With the type first (as in "int a[3] = 1, b"), the next identifier ends
    // this name's part.
    const bool nameFirst = typeIndex != 0;
    if (typeIndex >= 0)
        examine(element->Items(typeIndex));
    TfsVarType kind = resolveType(typeName);
    Value initial;
    switch (kind) {
    case fvtBool: initial = Value(false); break;
    case fvtChar:
    case fvtString: initial = Value(QString()); break;
    case fvtArray:
    case fvtVariant:
    case fvtEnum:
    case fvtConstructor: initial = Value::null(); break;
    default: initial = Value(0); break;
    }

    // Example: type, ident a, array, init, ident b with the type first. For a, from = 1 and the
    // scan takes the array and the init, stopping at b. A name not found leaves from at -1 and
    // skips the scan.
    int from = -1;
    for (int i = 0; i < element->Count(); ++i) {
        if (textOf(element->Items(i)).compare(name, Qt::CaseInsensitive) == 0) {
            from = i;
            break;
        }
    }
    TfsXMLItem* init = nullptr;
    TfsCustomVariable* helper = nullptr;
    for (int i = from + 1; from >= 0 && i < element->Count(); ++i) {
        TfsXMLItem* child = element->Items(i);
        if (!nameFirst && named(child, QLatin1StringView("ident")))
            break;
        if (named(child, QLatin1StringView("array"))) {
            makeArray(child, nullptr, scope, kind, typeName, initial, helper);
            // An array declaration turns the variable into an array whose elements have the
            // declared kind; the initial value is the array made by makeArray.
            kind = fvtArray;
        } else if (named(child, QLatin1StringView("init"))) {
            init = child;
        }
    }
    // A parameter's default is computed now and stored through a temporary of the declared type,
    // so it is converted as an assignment to such a variable would convert it.
    if (init && isParam) {
        // A default is computed now, converted as a variable of the declared type would.
        examine(init);
        std::unique_ptr<TfsExpression> expr(buildExpression(init->Items(0), scope));
        TfsVariable temp(QString(), kind, typeName);
        checkAssignment(&temp, expr.get());
        temp.SetValue(expr->GetValue());
        initial = temp.GetValue();
    }

    std::unique_ptr<TfsCustomVariable> variable;
    if (isParam)
        variable = std::make_unique<TfsParamItem>(name, kind, typeName, init != nullptr, byRef);
    else if (kind == fvtChar || kind == fvtString)
        variable = std::make_unique<TfsStringVariable>(name, kind, typeName);
    else
        variable = std::make_unique<TfsVariable>(name, kind, typeName);
    variable->SetValue(initial);
    // The array helper, or null, is how a path indexes this variable later (see DoDesignator).
    variable->SetRefItem(helper);
    variable->SetSourcePos(entryPos);
    variable->SetSourceUnit(FUnitName);
    variable->SetOnGetVarValue(FProgram->OnGetVarValue());

    // A local's initializer becomes an assignment placed where the declaration stands, so it runs
    // each time the list runs to that point, after the earlier statements.
    if (init && list) {
        examine(init);
        auto statement = std::make_unique<TfsAssignmentStmt>(scope, FUnitName, posOf(element));
        auto target = std::make_unique<TfsVariableDesignator>(scope);
        auto* step = new TfsDesignatorItem;
        step->SetRef(variable.get());
        target->Add(step);
        target->Finalize();
        std::unique_ptr<TfsExpression> expr(buildExpression(init->Items(0), scope));
        checkAssignment(variable.get(), expr.get());
        statement->SetDesignator(target.release());
        statement->SetExpression(expr.release());
        statement->Optimize();
        list->Add(statement.release());
    }
    return variable.release();
}

void TfsILParser::makeArray(TfsXMLItem* array, TfsCustomVariable*, TfsScript* scope, TfsVarType elementKind,
                            const QString& elementType, Value& initial, TfsCustomVariable*& helper)
{
    examine(array);
    std::vector<orv::script::ArrayBounds> bounds;
    for (int i = 0; i < array->Count(); ++i) {
        TfsXMLItem* dim = array->Items(i);
        if (!named(dim, QLatin1StringView("dim")))
            continue;
        examine(dim);
        std::vector<TfsXMLItem*> exprs;
        for (int k = 0; k < dim->Count(); ++k)
            if (named(dim->Items(k), QLatin1StringView("expr")))
                exprs.push_back(dim->Items(k));
        // «array[5] of T»: the range the parser tried first leaves the size behind once
        // more at the same place; it is one size, not two bounds.
        if (exprs.size() == 2 && posView(exprs[0]) == posView(exprs[1])
            && exprs[0]->GetProp(QStringLiteral("pos1")) == exprs[1]->GetProp(QStringLiteral("pos1")))
            exprs.pop_back();
        // One expression is a size: 5 gives bounds 0..4. Two give the bounds as written. The
        // values are computed at build time, so they must not depend on the program running.
        if (exprs.size() == 1) {
            const int size = evaluateNow(exprs[0], scope).toInt();
            bounds.push_back({0, size - 1});
        } else if (exprs.size() >= 2) {
            const int low = evaluateNow(exprs[0], scope).toInt();
            const int high = evaluateNow(exprs[1], scope).toInt();
            bounds.push_back({low, high});
        }
    }
    // An array element without dimensions still gets one dimension, 0..0.
    if (bounds.empty())
        bounds.push_back({0, 0});
    initial = Value::createArray(std::span<const orv::script::ArrayBounds>(bounds));
    auto* arrayHelper = new TfsArrayHelper(QString(), int(bounds.size()), elementKind, elementType);
    // The helper is unnamed; the scope keeps it, and the variable refers to it through its
    // RefItem.
    scope->Add(QString(), arrayHelper);
    helper = arrayHelper;
}

void TfsILParser::buildConst(TfsXMLItem* element, TfsScript* scope)
{
    examine(element);
    TfsXMLItem* ident = element->Items(0);
    examine(ident);
    const QString name = textOf(ident);
    if (scope->FindLocal(name))
        fail(fsMessage(TfsMessage::SIdRedeclared) + quoted(name));
    std::unique_ptr<TfsExpression> expr(buildExpression(element->Items(1), scope));
    // A constant's value is computed at build time and stored in a read-only variable of the
    // expression's type.
    const Value value = expr->GetValue();
    auto* constant = new TfsVariable(name, expr->Typ(), expr->TypeName());
    constant->SetValue(value);
    constant->SetIsReadOnly(true);
    constant->SetSourcePos(posOf(ident));
    constant->SetSourceUnit(FUnitName);
    scope->Add(name, constant);
}

// ---------------------------------------------------------------------------------------
// Expressions and sets

Value TfsILParser::evaluateNow(TfsXMLItem* element, TfsScript* scope)
{
    // The expression is built, evaluated once and freed; only its value remains.
    std::unique_ptr<TfsExpression> expr(buildExpression(element, scope));
    return expr->GetValue();
}

TfsExpression* TfsILParser::buildExpression(TfsXMLItem* element, TfsScript* scope)
{
    auto expr = std::make_unique<TfsExpression>(FProgram);
    addExpressionItems(expr.get(), element, scope);
    // An argument's errors are reported where it ends.
    expr->SetSourcePos(errorPos());
    expr->SetSource(sourceOf(element));
    // Finalize returns the position of a type error, or empty; that position becomes the error
    // position.
    const QString bad = expr->Finalize();
    if (!bad.isEmpty()) {
        setErrorPos(bad);
        fail(fsMessage(TfsMessage::SIncompatibleTypes));
    }
    return expr.release();
}

void TfsILParser::addExpressionItems(TfsExpression* expr, TfsXMLItem* element, TfsScript* scope)
{
    orv::script::checkStack();
    const int n = element->Count();
    for (int i = 0; i < n; ++i) {
        TfsXMLItem* child = element->Items(i);
        // Every child is examined, so an error while adding it points at that child.
        examine(child);
        if (named(child, QLatin1StringView("op"))) {
            const QString op = textOf(child);
            // An operator left over from an alternative the parser gave up.
            if (op != u")" && i == n - 1)
                continue;
            // Operators report type errors: they get their own position.
            expr->SetSourcePos(errorPos());
            expr->AddOperator(op);
        } else if (named(child, QLatin1StringView("number")) || named(child, QLatin1StringView("string"))) {
            expr->AddConst(fsConstantValue(textOf(child)));
        } else if (named(child, QLatin1StringView("dsgn"))) {
            expr->AddDesignator(DoDesignator(child, scope));
        } else if (named(child, QLatin1StringView("set"))) {
            expr->AddSet(buildSet(child, scope));
        } else if (named(child, QLatin1StringView("new"))) {
            expr->AddDesignator(DoDesignator(child->Items(0), scope, emCreate));
        } else if (named(child, QLatin1StringView("expr"))) {
            // A nested expr is flattened into the same expression; its items follow those before
            // it.
            addExpressionItems(expr, child, scope);
        }
    }
}

TfsSetExpression* TfsILParser::buildSet(TfsXMLItem* element, TfsScript* scope)
{
    examine(element);
    auto set = std::make_unique<TfsSetExpression>();
    for (int i = 0; i < element->Count(); ++i) {
        TfsXMLItem* child = element->Items(i);
        if (named(child, QLatin1StringView("expr")))
            set->Add(buildExpression(child, scope));
        else if (named(child, QLatin1StringView("range")))
            set->Add(nullptr);
    }
    return set.release();
}

QString TfsILParser::sourceOf(const TfsXMLItem* expr)
{
    // Positions of an included unit count in the unit's own text, which is gone by now.
    if (!FUnitName.isEmpty())
        return QString();
    QPoint from, to;
    // Both ends must be "line:col": pos starts the expression and pos1 ends it.
    if (!readPosition(posView(expr), from)
        || !readPosition(propView(expr, QLatin1StringView("pos1")), to))
        return QString();
    const int start = FParser.GetPlainPosition(from);
    const int end = FParser.GetPlainPosition(to);
    // Plain positions count from 1 and the end is exclusive. Example: start 10, end 15 gives five
    // characters from index 9. Positions outside the text give no source.
    if (start < 1 || end < start || end - 1 > FParser.Size())
        return QString();
    return FParser.Text().mid(start - 1, end - start);
}

// ---------------------------------------------------------------------------------------
// Name paths

TfsCustomVariable* TfsILParser::findFirstName(const QString& name, TfsScript* scope, TfsDesignator* designator,
                                              TfsXMLItem* path, bool& lateBound)
{
    lateBound = false;
    // With entries are searched innermost first. An entry counts only when the scope's own symbol
    // of that name is its hidden variable, so an entry of another scope is passed over.
    for (auto it = FWithList.rbegin(); it != FWithList.rend(); ++it) {
        if (scope->FindLocal(it->name) != it->variable)
            continue;
        if (it->variable->Typ() == fvtVariant) {
            // A name found in scope, or a lookup without a designator, stops the with search and
            // falls to the plain lookup below.
            if (scope->Find(name) || !designator)
                break;
            // The object is known only when the with statement runs.
            designator->LastStep()->SetRef(it->variable);
            designator->Finalize();
            auto copy = std::make_unique<TfsXMLItem>();
            copy->Assign(path);
            auto* first = new TfsXMLItem;
            first->SetName(QStringLiteral("node"));
            first->SetProp(QStringLiteral("text"), it->name);
            copy->InsertItem(0, first);
            designator->SetLateBindingXmlSource(std::move(copy), FNeedDeclareVars);
            lateBound = true;
            return it->variable;
        }
        TfsClassVariable* cls = scope->FindClass(it->variable->TypeName());
        if (!cls)
            continue;
        if (TfsCustomHelper* member = cls->Find(name)) {
            if (designator) {
                auto* withStep = new TfsDesignatorItem;
                withStep->SetSourcePos(designator->LastStep()->SourcePos());
                withStep->SetRef(it->variable);
                // A member of a class with object: the path gets a step reading the hidden
                // variable, inserted before the step being resolved.
                designator->InsertStep(designator->Count() - 1, withStep);
            }
            return member;
        }
    }
    if (TfsCustomVariable* item = scope->Find(name))
        return item;
    // When declarations are not required and the build is not ahead of use, an unknown name
    // becomes a new Variant variable of the program.
    if (!FNeedDeclareVars && !FAheadOfUse) {
        auto* variable = new TfsVariable(name, fvtVariant, QStringLiteral("Variant"));
        FProgram->Add(name, variable);
        return variable;
    }
    fail(fsMessage(TfsMessage::SIdUndeclared) + quoted(name));
}

TfsDesignator* TfsILParser::DoDesignator(TfsXMLItem* xi, TfsScript* Prog, TfsEmitOp EmitOp)
{
    auto R = std::make_unique<TfsDesignator>(Prog);
    bool first = true;
    const int n = xi->Count();
    for (int i = 0; i < n; ++i) {
        TfsXMLItem* child = xi->Items(i);
        examine(child);
        // An expression child is an argument or index of the last step; none may come before the
        // first name.
        if (named(child, QLatin1StringView("expr"))) {
            if (!R->LastStep())
                fail(fsMessage(TfsMessage::SVarRequired));
            R->LastStep()->Add(buildExpression(child, Prog));
            continue;
        }
        if (named(child, QLatin1StringView("addr"))) {
            // An addr element must be the path's only other child. The path becomes one step
            // reading a new unnamed text holding that child's text.
            if (n != 2 || FAheadOfUse)
                fail(fsMessage(TfsMessage::SVarRequired));
            TfsXMLItem* target = xi->Items(1);
            examine(target);
            auto* text = new TfsStringVariable(QString(), fvtString, QString());
            text->SetValue(Value(textOf(target)));
            Prog->Add(QString(), text);
            auto* step = new TfsDesignatorItem;
            step->SetSourcePos(errorPos());
            step->SetRef(text);
            R->Add(step);
            break;
        }
        if (!named(child, QLatin1StringView("node")))
            continue;
        const QString member = textOf(child);

        if (first) {
            first = false;
            auto* step = new TfsDesignatorItem;
            step->SetSourcePos(errorPos());
            R->Add(step);
            bool late = false;
            TfsCustomVariable* symbol = findFirstName(member, Prog, R.get(), xi, late);
            // A late-bound first name ends the build here: the rest of the path is resolved at run
            // time.
            if (late)
                return R.release();
            step->SetRef(symbol);
            // emCreate requires the first name to be a class, and appends a call of its Create.
            if (EmitOp == emCreate) {
                auto* cls = dynamic_cast<TfsClassVariable*>(symbol);
                if (!cls)
                    fail(fsMessage(TfsMessage::SClassRequired));
                TfsCustomHelper* create = cls->Find(QStringLiteral("Create"));
                if (!create)
                    fail(fsMessage(TfsMessage::SIdUndeclared) + quoted(QStringLiteral("Create")));
                auto* createStep = new TfsDesignatorItem;
                createStep->SetSourcePos(errorPos());
                createStep->SetRef(create);
                R->Add(createStep);
            }
            continue;
        }

        TfsDesignatorItem* previous = R->LastStep();
        TfsCustomVariable* prevSymbol = previous->Ref();
        auto step = std::make_unique<TfsDesignatorItem>();
        step->SetSourcePos(errorPos());

        auto* method = dynamic_cast<TfsMethodHelper*>(prevSymbol);
        // The first node after an indexed property must be the opening bracket; the flag records
        // it was seen, so later nodes resolve against the property's type.
        if (method && method->IndexMethod() && !previous->Flag()) {
            // The brackets of an indexed property: its indexes follow.
            previous->SetFlag(true);
            setErrorPos(previous->SourcePos());
            if (member != u"[")
                fail(fsMessage(TfsMessage::SIndexRequired));
            continue;
        }

        TfsVarType kind = prevSymbol->Typ();
        if (dynamic_cast<TfsLateMemberHelper*>(prevSymbol) && member != u"[") {
            // A member of a member found at run time is found at run time too.
            step->SetRef(new TfsLateMemberHelper(member));
            step->SetOwnsRef(true);
            R->Add(step.release());
            continue;
        }
        if (kind == fvtVariant) {
            // What a Variant holds now decides what follows it. Only values a symbol
            // stores are looked at: reading a function or a host member here would run it.
            const Value current = prevSymbol->Storage() ? prevSymbol->GetValue() : Value::null();
            // With no value yet the whole path is resolved at run time from a copy of its XML.
            if (current.isNull() || current.isEmpty()) {
                R->Finalize();
                auto copy = std::make_unique<TfsXMLItem>();
                copy->Assign(xi);
                R->SetLateBindingXmlSource(std::move(copy), FNeedDeclareVars);
                return R.release();
            }
            if (current.isText()) {
                kind = fvtString;
            } else if (current.isArray()) {
                if (member != u"[")
                    fail(fsMessage(TfsMessage::SIndexRequired));
                step->SetRef(Prog->Find(QStringLiteral("__ArrayHelper")));
                step->SetFlag(true);
                if (!step->Ref())
                    fail(fsMessage(TfsMessage::SArrayRequired));
                R->Add(step.release());
                continue;
            } else {
                // Anything else must be a live object; a number that is none is no object.
                orv::platform::rtti::Object* object = nullptr;
                if (!orv::script::tryValueObject(current, object))
                    fail(orv::script::invalidObjectReferenceText());
                if (!object)
                    fail(fsMessage(TfsMessage::SIdUndeclared) + quoted(member));
                kind = fvtClass;
                // The symbol's type name is set to the class of the object it holds now; later
                // paths through it see that class.
                prevSymbol->SetTypeName(object->ClassName());
            }
        }

        switch (kind) {
        case fvtString:
            // A text may only be indexed; the string helper reads characters.
            if (member != u"[")
                fail(fsMessage(TfsMessage::SStringError));
            step->SetRef(Prog->Find(QStringLiteral("__StringHelper")));
            step->SetFlag(true);
            if (!step->Ref())
                fail(fsMessage(TfsMessage::SStringError));
            break;
        case fvtClass: {
            TfsClassVariable* cls = Prog->FindClass(prevSymbol->TypeName());
            if (!cls)
                fail(fsMessage(TfsMessage::SUnknownType) + quoted(prevSymbol->TypeName()));
            // Brackets after an object go to its class's default property.
            if (member == u"[") {
                step->SetFlag(true);
                if (!cls->DefProperty())
                    fail(fsMessageFormat(TfsMessage::SClassError, prevSymbol->TypeName()));
                step->SetRef(cls->DefProperty());
                break;
            }
            if (TfsCustomHelper* m = cls->Find(member)) {
                step->SetRef(m);
                break;
            }
            const Value current = prevSymbol->Storage() ? prevSymbol->GetValue() : Value::null();
            orv::platform::rtti::Object* object = nullptr;
            const bool live = orv::script::tryValueObject(current, object);
            // A path through an object reference that is nil, built while the program is not
            // running and with class late binding on, keeps only its first step and becomes a
            // Variant path resolved at run time.
            if (live && !object && !Prog->IsRunning() && Prog->UseClassLateBinding()) {
                R->TruncateSteps(1);
                R->Finalize();
                R->SetTyp(fvtVariant);
                auto copy = std::make_unique<TfsXMLItem>();
                copy->Assign(xi);
                R->SetLateBindingXmlSource(std::move(copy), FNeedDeclareVars);
                return R.release();
            }
            // A component owned by the object, found by name, becomes a step holding that
            // component as a value.
            if (auto* owner = dynamic_cast<orv::platform::Component*>(object)) {
                if (orv::platform::Component* owned = owner->FindComponent(member)) {
                    auto* holder = new TfsCustomVariable(QString(), fvtClass, owned->ClassName());
                    *holder->PValue() = orv::script::objectValue(owned);
                    step->SetRef(holder);
                    step->SetOwnsRef(true);
                    break;
                }
            }
            if (dynamic_cast<TfsCustomHelper*>(prevSymbol)) {
                // A call or property gives an object of its declared class or of any
                // class below it: the member is looked for in the object's own class
                // when the path runs.
                step->SetRef(new TfsLateMemberHelper(member));
                step->SetOwnsRef(true);
                break;
            }
            fail(fsMessage(TfsMessage::SIdUndeclared) + quoted(member));
        }
        default:
            if (kind != fvtArray || !prevSymbol->RefItem())
                fail(fsMessage(TfsMessage::SArrayRequired));
            step->SetRef(prevSymbol->RefItem());
            // Array elements are reached through the array's helper. The flag marks an index step;
            // a step without the bracket keeps the flag false.
            step->SetFlag(member == u"[");
            break;
        }
        R->Add(step.release());
    }

    if (EmitOp == emFree) {
        TfsDesignatorItem* last = R->LastStep();
        // Free may be added only after a step of class or Variant type; it is the Free of TObject.
        if (!last || (last->Ref()->Typ() != fvtClass && last->Ref()->Typ() != fvtVariant))
            fail(fsMessage(TfsMessage::SClassRequired));
        TfsClassVariable* root = Prog->FindClass(QStringLiteral("TObject"));
        TfsCustomHelper* free = root ? root->Find(QStringLiteral("Free")) : nullptr;
        if (!free)
            fail(fsMessage(TfsMessage::SIdUndeclared) + quoted(QStringLiteral("Free")));
        auto* step = new TfsDesignatorItem;
        step->SetSourcePos(last->SourcePos());
        step->SetRef(free);
        R->Add(step);
    }
    if (R->Count() == 0)
        fail(fsMessage(TfsMessage::SVarRequired));

    R->Finalize();
    // A path of a simple kind is replaced by a shortcut designator that takes over its steps; any
    // other kind stays as built.
    if (R->Kind() != dkOther) {
        std::unique_ptr<TfsDesignator> shortcut;
        switch (R->Kind()) {
        case dkVariable: shortcut = std::make_unique<TfsVariableDesignator>(Prog); break;
        case dkStringArray: shortcut = std::make_unique<TfsStringDesignator>(Prog); break;
        default: shortcut = std::make_unique<TfsArrayDesignator>(Prog); break;
        }
        shortcut->Borrow(R.get());
        R = std::move(shortcut);
    }
    // Arguments are checked on the final designator, after any shortcut has taken over the steps.
    checkArguments(R.get());
    return R.release();
}

void TfsILParser::checkArguments(TfsDesignator* designator)
{
    for (int i = 0; i < designator->Count(); ++i) {
        TfsDesignatorItem* step = designator->Items(i);
        TfsCustomVariable* symbol = step->Ref();
        // A step whose symbol is itself a designator has no parameters to check.
        if (dynamic_cast<TfsDesignator*>(symbol))
            continue;
        setErrorPos(step->SourcePos());
        const int given = step->Count();
        if (given < symbol->GetNumberOfRequiredParams())
            fail(fsMessage(TfsMessage::SNotEnoughParams));
        if (given > symbol->Count())
            fail(fsMessage(TfsMessage::STooManyParams));
        // Missing arguments are filled with their parameters' defaults. Example: three parameters,
        // one required, one given: two constant expressions are added.
        for (int j = given; j < symbol->Count(); ++j) {
            auto expr = std::make_unique<TfsExpression>(FProgram);
            expr->SetSourcePos(step->SourcePos());
            expr->AddConst(symbol->Params(j)->DefValue());
            expr->Finalize();
            step->Add(expr.release());
        }
        // Only given arguments are checked; the defaults were converted when they were declared.
        for (int j = 0; j < given; ++j) {
            TfsCustomExpression* arg = step->Items(j);
            // An argument with its own position reports there; otherwise the step's position
            // stands.
            if (!arg->SourcePos().isEmpty())
                setErrorPos(arg->SourcePos());
            checkAssignment(symbol->Params(j), arg);
        }
    }
}

} // namespace orv::script
