#pragma once
// The walks through the program's windows on a real X server: registered only in the
// process the on-screen tests start on their server (main.cpp), so that they never run,
// nor are listed, anywhere else.

namespace orv::test::onscreen {

// The suite's name, for the filter of the process that runs the walks.
inline constexpr char kWalkSuite[] = "Walk";

void registerWalks();

} // namespace orv::test::onscreen
