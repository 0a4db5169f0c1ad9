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

#include "sim/Replay.h"
#include "state/GameState.h"

namespace qel::fuzz {

using Bytes = std::vector<std::uint8_t>;

// libFuzzer's own byte mutations (LLVMFuzzerMutate), for a custom mutator
// to fall back on.
using ByteMutator = std::size_t (*)(std::uint8_t* data, std::size_t size, std::size_t maxSize);

struct Target {
    const char* name;
    void (*run)(const Bytes& input);
    // A structure-aware mutator (LLVMFuzzerCustomMutator): changes the input
    // in place, field by field where it can, and returns its new size (at
    // most maxSize). nullptr: libFuzzer's byte mutations only.
    std::size_t (*mutate)(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed,
                          ByteMutator bytes) = nullptr;
};

// Every target, in a fixed order. A reader whose target fights a battle
// after decoding also has a decode-only target, "<name>_decode", which takes
// the same inputs and corpus and runs many times faster.
const std::vector<Target>& targets();
// The target of that name, or nullptr.
const Target* findTarget(std::string_view name);

// ---- shared by the targets and their mutators (Mutators.cpp) ----

// The battle the save and replay targets edit: the sample campaign's
// operation set up and fought for a while, its save, and its replay with a
// few orders.
const GameState& battleState();
const Bytes& battleSave();
const Replay& battleReplay();
// The bytes a replay edit input changes: the start state, then each event as
// four little-endian 32-bit words (tick, order kind, a, b).
Bytes replayEditBytes(const Replay& r);

// The structure-aware mutators. Save and replay inputs whose first byte is
// not 0 are edits (24-bit offset, length, bytes) to the battle's save or
// replay; these mutators add, change and drop edits of whole fields found
// through the record tables, with values inside, at and just past each
// field's limits. Stage inputs are whole files, decoded, changed field by
// field and encoded again.
std::size_t mutateSave(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed, ByteMutator bytes);
std::size_t mutateReplay(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed,
                         ByteMutator bytes);
std::size_t mutateStage(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed,
                        ByteMutator bytes);

}  // namespace qel::fuzz
