#pragma once
// The edits the stage editor makes, as new texts of a source file: each is a
// source-preserving edit (SourceEdit.h) of the keys the compile reader reads.
// The caller hands the result to CampaignDocument::setText, which refuses
// what compile would refuse.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "SourceEdit.h"
#include "state/FilesUnitStage.h"
#include "state/GameState.h"

namespace qel::editor {

using campaign::edit::KeyPath;

KeyPath sidePath(int side, const std::string& key);
KeyPath unitPath(int side, int slot);
KeyPath unitFieldPath(int side, int slot, const std::string& key);
KeyPath commanderPath(int side, int number, const std::string& key);

// The TOML text for what an author typed into an integer field: the number,
// or the text as a string (compile then says the key must be an integer).
std::string integerOrString(const std::string& typed);
// The battery list typed as "1, 3": [1, 3]; anything else as a string.
std::string batteryListOrString(const std::string& typed);

std::string withValue(std::string_view text, const std::string& file, const KeyPath& path, const std::string& value);
std::string withUnitAt(std::string_view text, const std::string& file, int side, int slot, int x, int y);
// A new unit in `slot`, written like the side's other units (or the other side's).
std::string withUnitAdded(std::string_view text, const std::string& file, int side, int slot,
                          const StageUnitEntry& e, const StageFileData& stage);
std::string withUnitRemoved(std::string_view text, const std::string& file, int side, int slot);
// The 21 rows of digits, row y from the top, column x from the left.
std::vector<std::string> terrainRows(const TerrainData& t);
std::string withTerrain(std::string_view text, const std::string& file, const TerrainData& t);
// The cells of the region of one kind around (x, y) (4-neighbours), set to `kind`.
TerrainData filled(const TerrainData& t, int x, int y, int kind);

// The first free slot of the kind of `slot` on a side (fleets 1..4 after the
// flagship, batteries 1..5), or -1 when the side holds its limit.
int freeSlot(const StageFileData& stage, int side, bool fleet);

}  // namespace qel::editor
