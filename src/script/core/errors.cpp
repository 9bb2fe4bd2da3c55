/*
 * Keeps, per thread, the place where the run-time error now being handled first passed, and turns
 * any exception into one of the engine's errors. noteErrorPlace and takeErrorPlace share the
 * thread_local record that errorPlace returns. The record is tied to one error by its
 * exception_ptr, so both calls only work inside a handler, where std::current_exception names that
 * error.
 */
#include "script/core/errors.h"

#include <new>
#include <stdexcept>

#include "platform/core/exceptions.h"
#include "script/core/stack.h"
#include "script/core/value.h"

namespace orv::script {

using namespace orv::platform;

ErrorPlace& errorPlace()
{
    // Each thread keeps its own record, so runs on different threads never see each other's place.
    thread_local ErrorPlace place;
    return place;
}

void noteErrorPlace(const QString& unit, const QString& pos)
{
    ErrorPlace& place = errorPlace();
    std::exception_ptr error = std::current_exception();
    // The same error passing outer statements keeps the place where it arose.
    if (place.error == error)
        return;
    place.error = std::move(error);
    place.unit = unit;
    place.pos = pos;
}

bool takeErrorPlace(QString& unit, QString& pos)
{
    ErrorPlace& place = errorPlace();
    // A record left by another error, or no record at all, does not match. The record is cleared
    // either way, so a stale place is never reported for a later error.
    const bool noted = place.error && place.error == std::current_exception();
    if (noted) {
        unit = place.unit;
        pos = place.pos;
    }
    place = ErrorPlace();
    return noted;
}

QString exceptionClassName(const std::exception& e)
{
    // The first listed class the error is an instance of gives the name. Anything else, a plain
    // Exception included, is named "Exception".
    if (dynamic_cast<const EConvertError*>(&e))
        return QStringLiteral("EConvertError");
    if (dynamic_cast<const ERangeError*>(&e))
        return QStringLiteral("ERangeError");
    if (dynamic_cast<const EVariantError*>(&e))
        return QStringLiteral("EVariantError");
    if (dynamic_cast<const EDivByZero*>(&e))
        return QStringLiteral("EDivByZero");
    if (dynamic_cast<const EZeroDivide*>(&e))
        return QStringLiteral("EZeroDivide");
    if (dynamic_cast<const EFileError*>(&e))
        return QStringLiteral("EFileError");
    if (dynamic_cast<const EStackOverflow*>(&e))
        return QStringLiteral("EStackOverflow");
    if (dynamic_cast<const EOutOfMemory*>(&e))
        return QStringLiteral("EOutOfMemory");
    return QStringLiteral("Exception");
}

void rethrowAsScriptError()
{
    try {
        // Rethrows the error being handled so the handlers below can sort it by type. Outside a
        // handler, throw; calls std::terminate.
        throw;
    } catch (const orv::platform::Exception&) {
        // Engine errors already have the script form and pass unchanged.
        throw;
    } catch (const std::bad_alloc&) {
        outOfMemory();
    } catch (const std::length_error&) {
        // A length_error counts as running out of memory too.
        outOfMemory();
    } catch (const std::exception& e) {
        throw orv::platform::Exception(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        throw orv::platform::Exception(QStringLiteral("External exception"));
    }
}

} // namespace orv::script
