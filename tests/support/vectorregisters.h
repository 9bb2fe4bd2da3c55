#pragma once
// Reading, and spoiling on purpose, whether the upper halves of the processor's 256-bit
// vector registers are in use: what the program must clear before its own code runs.
#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace orv::test {

#if defined(__x86_64__)
// Whether the processor tells which parts of its register state are in use (XGETBV with
// ECX = 1) and has the registers at all.
inline bool canReadVectorState()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX))
        return false;
    if (!__get_cpuid_count(0xD, 1, &a, &b, &c, &d))
        return false;
    return (a & (1u << 2)) != 0;
}

inline bool upperHalvesInUse()
{
    unsigned low = 0, high = 0;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return (low & (1u << 2)) != 0;
}

// Leaves them in use, as a library routine that returns without clearing them does (the
// compiler would clear them on the way out of a function of its own). Only where
// canReadVectorState().
[[gnu::naked, gnu::noinline]] inline void spoilUpperHalves()
{
    asm("vpcmpeqd %ymm0, %ymm0, %ymm0\n\tret");
}
#else
inline bool canReadVectorState() { return false; }
inline bool upperHalvesInUse() { return false; }
inline void spoilUpperHalves() {}
#endif

} // namespace orv::test
