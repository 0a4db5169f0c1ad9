#pragma once
// JSON views of the game's records and files for the command-line tools.
// Field names are those of the records; texts are given as UTF-8. Every
// function is a pure view: nothing is read or written but the argument.
#include <nlohmann/json.hpp>

#include "state/FilesSmall.h"
#include "state/FilesUnitStage.h"
#include "state/GameState.h"

namespace qel::tools {

using Json = nlohmann::ordered_json;

// A text as UTF-8 (bytes Shift-JIS cannot decode become U+FFFD).
Json toJson(const Text& t);

// One ship: every named field plus its index in the unit's ship list,
// supplied by the caller.
Json toJson(const ShipRecord& s, int index);
// The unit block: every named field.
Json toJson(const UnitBlock& b);
// A commander; `index` is the roster entry (omitted when negative).
Json toJson(const CommanderRecord& c, int index = -1);
// A ship type; `index` is the table entry (omitted when negative).
Json toJson(const ShipType& t, int index = -1);

Json toJson(const StageUnitEntry& e);
Json toJson(const StageFileData& d);
// The terrain grid as 21 arrays of 21 kinds in file order:
// json[i][j] is the cell whose x lies in [100 i, 100 i + 99] and whose y
// lies in [100 j, 100 j + 99]. (GameState::stageMap has the same type.)
Json terrainToJson(const TerrainData& t);
// Ship types 1..8 and both rosters 1..20.
Json toJson(const UnitFileData& d);
Json toJson(const ScoreTable& t);
Json toJson(const Settings& s);
Json toJson(const LastEntries& e);
Json toJson(const ScenarioInfo& s);
// Records in file order, each split into its command (first three
// characters) and argument, with the whole record's text.
Json scriptToJson(const ScriptRecords& r);

// Units: every unit's block and slot name; with `includeShips` the live
// ships of every unit in play, in formation order (each with its index).
Json unitsToJson(const GameState& g, bool includeShips = true);
// The globals of a game state marked Shown in state/GlobalFields.h (the
// campaign position, victory conditions and progress, strength counters and
// view), in the order of that list.
Json globalsToJson(const GameState& g);
// A whole game state as a save file holds it: globals, units (and ships),
// both rosters 1..20, ship types 0..8 and operationPoints 0..20.
Json toJson(const GameState& g, bool includeShips = true);

}  // namespace qel::tools
