#pragma once
// The readers of outside bytes, each as one function that takes a whole file
// and goes on with it as the game or the tool would. The libFuzzer entry
// points (fuzz/FuzzMain.cpp) and the replay runner of `make test`
// (fuzz/Replay.cpp) call the same functions, so every input found by a fuzz
// run is replayed under the sanitizers exactly as it was fuzzed.
//
// A target never catches a crash: it returns normally for every input, and
// anything else (a sanitizer report, an uncaught exception, an abort) is a
// finding.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qel::fuzz {

using Bytes = std::vector<std::uint8_t>;

struct Target {
    const char* name;
    void (*run)(const Bytes& input);
};

// Every target, in a fixed order.
const std::vector<Target>& targets();
// The target of that name, or nullptr.
const Target* findTarget(std::string_view name);

}  // namespace qel::fuzz
