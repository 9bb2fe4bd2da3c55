#pragma once
// The window a print shows while it waits for the printer to finish the job: what it waits
// for, and a Cancel button that withdraws the job. The rest of the program takes no input
// meanwhile, so nothing starts a second print under the first.
#include "report/print/printservice.h"

#include <memory>

namespace orv::report {

std::unique_ptr<JobWait> frxMakeJobWaitWindow();

} // namespace orv::report
