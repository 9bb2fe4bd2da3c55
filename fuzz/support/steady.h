// What keeps a fuzz target's runs of one input the same from run to run and from machine
// to machine, so that a search from a fixed seed finds the same inputs every time: a
// fixed clock and GUIDs, and a watch on runs measured in processor time.
#pragma once

namespace orv::fuzz {

// Installs a clock that always says 29/02/2024 14:30:15, for every date and time the
// code under test reads (report dates, the documents' creation time), and a source of
// GUIDs that always gives the same one (a PDF file's identifier, which its encryption
// keys mix in).
void fixServices();

// A watch that ends a run that has gone on too long, measured by the processor time of
// the thread that runs it: a busy machine slows a run without making it spend more of
// that, so the same input is ended or let be on any machine. Its code carries no edge
// counters: when the watch thread wakes is chance, and what chance reaches must not look
// like new coverage to the fuzzer.

// Watches the calling thread from now on; when it has spent `seconds` of processor time
// before runEnded(), the watch calls stop(context) from its own thread, once.
void runStarted(void (*stop)(void*), void* context, double seconds);
// Ends the watch of the run; true when it had to stop the run.
bool runEnded();

} // namespace orv::fuzz
