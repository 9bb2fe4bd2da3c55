#pragma once
// The check at start of the folder the program works in: archives and settings rely on
// record locks reaching every workstation that uses the folder.
#include <QString>

namespace orv::shell {

// The warning shown when the program folder lies where locks do not reach the other
// workstations.
extern const QString kUnsharedLocksWarning;

// Shows kUnsharedLocksWarning when the program folder lies on such a file system; returns
// whether it did.
bool warnIfLocksNotShared();

} // namespace orv::shell
