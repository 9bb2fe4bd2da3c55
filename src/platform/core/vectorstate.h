#pragma once
// The upper halves of the processor's 256-bit vector registers. The program is built for
// the plain x86-64 instruction set, whose SSE instructions use only the lower halves; while
// some code has left the upper halves in use without clearing them, each such instruction
// has to merge with them and waits on whatever last wrote the whole register, so that
// ordinary copies and conversions run several times slower (an IntToStr of eight digits
// in a script took three times as long as one of seven).
//
// Qt's hash of a text leaves them so on processors with AES on vector registers (its
// 256-bit path returns without clearing them), and every QHash or QSet keyed by a text
// hashes: vectorstate.cpp takes the program's calls of that hash through a wrapper that
// clears them after it.

namespace orv::platform {

// Clears the upper halves where the processor has them; nothing where it has no AVX.
void settleVectorRegisters();

} // namespace orv::platform
