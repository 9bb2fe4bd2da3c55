#include "platform/core/vectorstate.h"

#include <QHashFunctions>
#include <QStringView>

#if defined(__x86_64__) && defined(__GLIBC__)
#include <dlfcn.h>
#endif

namespace orv::platform {

#if defined(__x86_64__)
namespace {

// Built for AVX apart from the rest, and called only where the processor has it: the
// instruction does not exist before it.
[[gnu::target("avx"), gnu::noinline]] void clearUpperHalves() { __builtin_ia32_vzeroupper(); }

bool hasAvx()
{
    // libgcc's check includes whether the system saves the registers' upper halves.
    static const bool avx = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return avx;
}

} // namespace

void settleVectorRegisters()
{
    if (hasAvx())
        clearUpperHalves();
}
#else
void settleVectorRegisters() {}
#endif

} // namespace orv::platform

#if defined(__x86_64__) && defined(__GLIBC__)
// The program's own calls of Qt's hash of a text (every QHash and QSet keyed by a QString
// or a view of one, through their templates) come here rather than to the library: the
// library's function hashes, and the registers it leaves in use are cleared on the way
// back. The hash is the library's own, so a table filled here and searched inside Qt (or
// the other way round) still agrees.
size_t qHash(QStringView key, size_t seed) noexcept
{
    using Hash = size_t (*)(QStringView, size_t) noexcept;
    // The next definition after this one; never this one again (were the program's code
    // loaded after the library, that would call itself for ever).
    static const Hash library = [] {
        const auto next = reinterpret_cast<Hash>(::dlsym(RTLD_NEXT, "_Z5qHash11QStringViewm"));
        return next == static_cast<Hash>(&qHash) ? nullptr : next;
    }();
    // Without the library's symbol (a library built otherwise), what it does for a view:
    // hash its bytes.
    const size_t hash = library ? library(key, seed) : qHashBits(key.data(), size_t(key.size()) * sizeof(QChar), seed);
    orv::platform::settleVectorRegisters();
    return hash;
}
#endif
