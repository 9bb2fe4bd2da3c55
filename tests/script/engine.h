#pragma once
// Running small programs in tests: every program runs twice, through its compiled form
// and through its statement objects, and both must agree.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

#include "platform/core/exceptions.h"
#include "print.h"
#include "script/bridges/register.h"
#include "script/core/script.h"
#include "script/core/vm.h"

namespace scripttest {

using orv::script::Value;

// A value as the tables write it: Null and Empty by name, anything else as its text.
inline QString describe(const Value& v)
{
    if (v.isNull())
        return QStringLiteral("Null");
    if (v.isEmpty())
        return QStringLiteral("Empty");
    if (v.isArray())
        return QStringLiteral("Array");
    return v.toString();
}

struct Outcome {
    bool compiled = false;
    QString error;    // compile error text
    QString pos;      // its position
    QString raised;   // message of a run-time error that reached the host
    QString raisedAt; // the position the script gave the host for it
    QString result;   // the variable asked for, described
    QString added;    // the names compiling and running added to the script's table, in its order
    bool operator==(const Outcome&) const = default;
};

inline void PrintTo(const Outcome& o, std::ostream* os)
{
    *os << "{compiled " << o.compiled << ", error \"" << o.error.toStdString() << "\" at " << o.pos.toStdString()
        << ", raised \"" << o.raised.toStdString() << "\" at " << o.raisedAt.toStdString() << ", result \"" << o.result.toStdString() << "\", added \""
        << o.added.toStdString() << "\"}";
}

// Prepares a script before its source is compiled (registrations of a test).
using Setup = std::function<void(orv::script::TfsScript&)>;

// What watches a run besides the program: nothing, a line handler, or a value provider that
// is asked for every variable read and always lets the variable answer for itself. Either
// watcher changes which shortcuts a run may take, never what it computes.
enum class Watcher { None, LineHandler, Provider };

inline Outcome runOnce(const QString& source, const QString& resultVar, const Setup& setup, bool compiled,
                       Watcher watcher = Watcher::None)
{
    orv::script::vm::setEnabled(compiled);
    Outcome o;
    orv::script::TfsScript script;
    script.AddRTTI();
    if (setup)
        setup(script);
    if (watcher == Watcher::LineHandler)
        script.SetOnRunLine([](orv::script::TfsScript*, const QString&, const QString&) {});
    // Set before the source is built: the builder hands it to every variable it makes.
    if (watcher == Watcher::Provider && !script.OnGetVarValue())
        script.SetOnGetVarValue([](const QString&, orv::script::TfsVarType, const Value&) { return Value::null(); });
    QHash<QString, int> registered;
    for (int i = 0; i < script.Count(); ++i)
        if (const orv::script::TfsCustomVariable* item = script.Items(i))
            ++registered[item->Name()];
    script.SetLines(orv::script::fsTextToLines(source));
    o.compiled = script.Compile();
    o.error = script.ErrorMsg();
    o.pos = script.ErrorPos();
    if (o.compiled) {
        try {
            script.Execute();
        } catch (const orv::platform::Exception& e) {
            o.raised = e.message();
            o.raisedAt = script.ErrorPos();
            EXPECT_EQ(script.ErrorMsg(), e.message()) << source.toStdString();
        }
        if (!resultVar.isEmpty())
            o.result = describe(script.Variables(resultVar));
    }
    for (int i = 0; i < script.Count(); ++i)
        if (const orv::script::TfsCustomVariable* item = script.Items(i); item && --registered[item->Name()] < 0)
            o.added += (item->Name().isEmpty() ? QStringLiteral("(unnamed)") : item->Name()) + u' ';
    orv::script::vm::setEnabled(true);
    return o;
}

// Compiles and runs the program; the result is the variable resultVar afterwards.
inline Outcome run(const QString& source, const QString& resultVar = QStringLiteral("r"), const Setup& setup = {})
{
    const Outcome fast = runOnce(source, resultVar, setup, true);
    const Outcome plain = runOnce(source, resultVar, setup, false);
    EXPECT_EQ(fast, plain) << "compiled and plain running differ for: " << source.toStdString();
    return fast;
}

// The same, run every way: compiled and through the statement objects, each with no
// watcher, a line handler and a value provider. All must agree.
inline Outcome runEveryWay(const QString& source, const QString& resultVar = QStringLiteral("r"), const Setup& setup = {})
{
    const Outcome first = runOnce(source, resultVar, setup, true);
    for (const bool compiled : {true, false})
        for (const Watcher watcher : {Watcher::None, Watcher::LineHandler, Watcher::Provider}) {
            if (compiled && watcher == Watcher::None)
                continue;
            static const char* const kWatchers[] = {"no watcher", "a line handler", "a value provider"};
            EXPECT_EQ(runOnce(source, resultVar, setup, compiled, watcher), first)
                << (compiled ? "compiled" : "plain") << " with " << kWatchers[int(watcher)]
                << " differs for: " << source.toStdString();
        }
    return first;
}

// The same every way (runEveryWay), then four more with a value provider that notes every
// variable it is asked for and answers for none: compiled or not, with a line handler or
// not, the provider is asked about the same variables as often.
inline Outcome runWatched(const QString& source, const QString& resultVar = QStringLiteral("r"),
                          const Setup& setup = {})
{
    const Outcome first = runEveryWay(source, resultVar, setup);
    QStringList firstAsked;
    for (const bool compiled : {true, false})
        for (const bool lineHandler : {false, true}) {
            QStringList asked;
            const auto watched = [&](orv::script::TfsScript& s) {
                if (setup)
                    setup(s);
                s.SetOnGetVarValue([&asked](const QString& name, orv::script::TfsVarType, const Value&) {
                    asked.append(name.toUpper());
                    return Value::null();
                });
            };
            const char* way = compiled ? (lineHandler ? "compiled with a line handler" : "compiled")
                                       : (lineHandler ? "plain with a line handler" : "plain");
            EXPECT_EQ(runOnce(source, resultVar, watched, compiled, lineHandler ? Watcher::LineHandler : Watcher::None), first)
                << "watched, " << way << ", differs for: " << source.toStdString();
            asked.sort();
            if (compiled && !lineHandler)
                firstAsked = asked;
            else
                EXPECT_EQ(asked, firstAsked) << "watched, " << way << ", asks otherwise for: " << source.toStdString();
        }
    return first;
}

inline QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// Runs a program of the given language; the result is its r.
inline Outcome runIn(const char* language, const char* source)
{
    return run(q(source), QStringLiteral("r"),
               [&](orv::script::TfsScript& s) { s.SetSyntaxType(QString::fromLatin1(language)); });
}

// The same for a program that must compile.
inline Outcome runCompiledIn(const char* language, const char* source)
{
    const Outcome o = runIn(language, source);
    EXPECT_TRUE(o.compiled) << source << ": " << o.error.toStdString() << " at " << o.pos.toStdString();
    return o;
}

// Tests whose programs use the host's classes: the bridges join the module registry for
// them only, as other tests register classes of the same names themselves.
class WithHostBridges : public ::testing::Test {
protected:
    void SetUp() override { orv::script::fsRegisterHostBridges(); }
    void TearDown() override { orv::script::fsUnregisterBridges(); }
};

// The program leaves `result` in r, and no error reaches the host.
inline void expectResult(const char* language, const char* source, const char* result)
{
    const Outcome o = runCompiledIn(language, source);
    EXPECT_EQ(o.raised, QString()) << source;
    EXPECT_EQ(o.result, q(result)) << language << ": " << source;
}

// A program of a language, what it leaves in r and the message of the error that reaches
// the host ("" for none).
struct LanguageCase {
    const char* language;
    const char* source;
    const char* result;
    const char* raised = "";
};

// Each program compiles, raises what it says and leaves its result, every way it runs,
// watched or not (runWatched).
template <size_t N>
inline void expectWatched(const LanguageCase (&cases)[N])
{
    for (const LanguageCase& c : cases) {
        const Outcome o = runWatched(q(c.source), QStringLiteral("r"), [&](orv::script::TfsScript& s) {
            s.SetSyntaxType(QString::fromLatin1(c.language));
        });
        EXPECT_TRUE(o.compiled) << c.source << ": " << o.error.toStdString() << " at " << o.pos.toStdString();
        EXPECT_EQ(o.raised, q(c.raised)) << c.source;
        EXPECT_EQ(o.result, q(c.result)) << c.source;
    }
}

} // namespace scripttest
