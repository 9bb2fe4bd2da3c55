// The libraries the fuzz targets exercise carry libFuzzer's edge counters when they are
// built beside the tests (ORVANTA_FUZZ_TARGETS). Each instrumented file announces its
// counters through these two calls as it loads. A fuzz target links libFuzzer, whose own
// definitions take the place of these; the tests and the program link the same libraries
// and count nothing.
#include <cstdint>

extern "C" {
__attribute__((weak)) void __sanitizer_cov_8bit_counters_init(std::uint8_t*, std::uint8_t*) {}
__attribute__((weak)) void __sanitizer_cov_pcs_init(const std::uintptr_t*, const std::uintptr_t*) {}
}
