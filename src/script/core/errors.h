#pragma once
// Run-time errors: the place where one arose, noted by the statements it passes and taken
// by the run that reports it, and the one form every error takes for scripts and hosts.
#include <QString>

#include <exception>

namespace orv::script {

// A run-time error and the place it arose.
struct ErrorPlace {
    std::exception_ptr error;
    QString unit, pos;
};
// The place noted on this thread. Code that raises and handles errors of its own while
// another one goes on (a finally part) saves it and puts it back.
ErrorPlace& errorPlace();

// The place a run-time error passed first: the innermost statement running when it arose.
// Called while the error is being handled; a later call for the same error keeps the place.
void noteErrorPlace(const QString& unit, const QString& pos);
// The place noted for the error being handled, taken (false when none was noted for it).
bool takeErrorPlace(QString& unit, QString& pos);
// The class name of a platform error as scripts see it ("EConvertError", "Exception").
QString exceptionClassName(const std::exception& e);
// Inside a catch block: throws the error being handled as one of the engine's errors, so
// that scripts can catch it and hosts see nothing else. Memory that ran out becomes
// EOutOfMemory "Out of memory", a standard exception an Exception with its text, anything
// else "External exception".
[[noreturn]] void rethrowAsScriptError();

} // namespace orv::script
