// libFuzzer entry point of one target; QEL_FUZZ_TARGET names it.
#include <cstdio>
#include <cstdlib>

#include "targets/Targets.h"

namespace {

// Looks the target up once, on the first input, and keeps the pointer in a function-local static;
// an unknown name aborts the run instead of fuzzing nothing.
const qel::fuzz::Target& target() {
    static const qel::fuzz::Target* t = [] {
        const qel::fuzz::Target* found = qel::fuzz::findTarget(QEL_FUZZ_TARGET);
        if (!found) {
            std::fprintf(stderr, "no fuzz target named %s\n", QEL_FUZZ_TARGET);
            std::abort();
        }
        return found;
    }();
    return *t;
}

}  // namespace

// The bytes are copied into a Bytes vector for the target, and the return value is always 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    target().run(qel::fuzz::Bytes(data, data + size));
    return 0;
}

#ifdef QEL_FUZZ_CUSTOM_MUTATOR
// The target's structure-aware mutator; LLVMFuzzerMutate is libFuzzer's own.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    // Targets without their own mutator fall back to libFuzzer's byte mutation; the others get it
    // passed in to use for their own changes.
    if (!target().mutate) return LLVMFuzzerMutate(data, size, maxSize);
    return target().mutate(data, size, maxSize, seed, LLVMFuzzerMutate);
}
#endif
