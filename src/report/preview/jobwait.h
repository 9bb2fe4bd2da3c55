#pragma once
// The window a print shows while it waits for the printer to finish the job, titled for
// the print: what it waits for, in full however long the printer's name, and Annulla,
// which asks to withdraw the job. The rest of the program takes no input meanwhile, so
// nothing starts a second print under the first.
#include "report/print/printservice.h"

#include <memory>

namespace orv::report {

std::unique_ptr<JobWait> frxMakeJobWaitWindow(const QString& Title);

} // namespace orv::report
