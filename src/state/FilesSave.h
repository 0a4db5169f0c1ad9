#pragma once
// The save file: the whole GameState, verified in full before it is applied.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state/FilesIo.h"
#include "state/GameState.h"

namespace qel {

// ---- save file (857856 bytes) ----
constexpr std::size_t kSaveFileSize = 857856;
std::vector<std::uint8_t> encodeSaveFile(const GameState& g);
// Verifies the whole layout first (size, counts, indices, orders); on success
// resets the units and applies it. On failure the state is left untouched
// and the problem names the file and the field. (A replay's start state
// begins with this layout.)
std::optional<Problem> decodeSaveLayout(GameState& g, const std::vector<std::uint8_t>& bytes,
                                        const std::string& fileName, Diagnostics* diag = nullptr);
// A save file: decodeSaveLayout, its problem saying the save was not loaded.
bool decodeSaveFile(GameState& g, const std::vector<std::uint8_t>& bytes, const std::string& fileName,
                    Problem* problem, Diagnostics* diag = nullptr);
bool writeSaveFile(const GameState& g, const fs::path& path, Problem* problem);
// `diag`, when given, receives a warning for every heading wrapped into 0..359.
bool readSaveFile(GameState& g, const fs::path& path, Problem* problem, Diagnostics* diag = nullptr);

}  // namespace qel
