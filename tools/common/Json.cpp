/*
 * Turns the game's records, files and whole game state into ordered JSON for the tools. Record
 * words go out through the field tables of state/RecordFields.h via putFields, so each object's
 * keys follow its table's order, and texts go out through toJson(Text). Larger views are built
 * from smaller ones: toJson(GameState) starts from globalsToJson, then adds the terrain grid, the
 * units from unitsToJson, the rosters, the ship types and the operation points.
 */
#include "common/Json.h"

#include <algorithm>
#include <type_traits>

#include "state/GlobalFields.h"
#include "state/RecordFields.h"

namespace qel::tools {

namespace {

// Each element is cast to int, so enum or narrow element types come out as plain JSON numbers.
template <typename T, std::size_t N>
Json arrayOf(const std::array<T, N>& a) {
    Json j = Json::array();
    for (const auto& v : a) j.push_back(static_cast<int>(v));
    return j;
}

template <typename T>
Json perSide(const PerSide<T>& a) {
    // Only elements 0 and 1 are read; widening to long long keeps unsigned or wide values
    // unchanged.
    return Json::array({static_cast<long long>(a[0]), static_cast<long long>(a[1])});
}

// A global's value: an integer, a text, or an array of them.
template <typename V>
Json valueToJson(const V& v) {
    // Recursive: every element of a std::array goes through valueToJson again, so arrays of arrays
    // become nested JSON arrays and text elements become strings.
    if constexpr (kIsStdArray<V>) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(valueToJson(e));
        return a;
    } else if constexpr (std::is_same_v<V, Text>) {
        return v.toUtf8();
    } else {
        // A Shown global of any other type fails to compile instead of being converted silently.
        static_assert(std::is_integral_v<V>, "a global shown holds integers or texts");
        return v;
    }
}

// The named words of a record, in the order of its field table.
template <typename Field, std::size_t N, typename Words>
void putFields(Json& j, const Field (&table)[N], const Words& w) {
    // Each field's word index picks the value from w. Because the object is ordered, keys keep the
    // table's order, and a name repeated in a table keeps only the last word.
    for (const Field& f : table) j[std::string(f.name)] = w[static_cast<std::size_t>(f.word)];
}

}  // namespace

Json toJson(const Text& t) {
    return t.toUtf8();
}

Json toJson(const ShipRecord& s, int index) {
    Json j;
    // Set before the fields so that "index" comes first in the ordered output.
    j["index"] = index;
    putFields(j, fields::kShip, s.w);
    return j;
}

Json toJson(const UnitBlock& b) {
    Json j;
    putFields(j, fields::kUnitBlock, b.w);
    return j;
}

Json toJson(const CommanderRecord& c, int index) {
    Json j;
    if (index >= 0) j["index"] = index;
    j["name"] = toJson(c.name);
    // Keys come out in this order: index, name, portrait, then the table fields.
    j["portrait"] = c.portrait;
    putFields(j, fields::kCommander, c.w);
    return j;
}

Json toJson(const ShipType& t, int index) {
    Json j;
    if (index >= 0) j["index"] = index;
    j["name"] = toJson(t.name);
    putFields(j, fields::kShipType, t.w);
    return j;
}

Json toJson(const StageUnitEntry& e) {
    Json j;
    // Stage unit fields hold a pointer to member rather than a word index, so each value is read
    // through e.*f.member.
    for (const auto& f : fields::kStageUnit) j[std::string(f.name)] = e.*f.member;
    return j;
}

// The per-side values a stage file sets and the running game keeps under the
// same names: the victory conditions and the ship types.
template <typename Stage>
void putStageConditions(Json& j, const Stage& d) {
    j["winByFlagship"] = perSide(d.winByFlagship);
    j["winByAllFleets"] = perSide(d.winByAllFleets);
    j["winByTime"] = perSide(d.winByTime);
    j["timeLimit"] = perSide(d.timeLimit);
    // winByBattery holds an array per side, so it is nested as [side][entry].
    j["winByBattery"] = Json::array({arrayOf(d.winByBattery[0]), arrayOf(d.winByBattery[1])});
    j["fleetShipType"] = perSide(d.fleetShipType);
    j["batteryShipType"] = perSide(d.batteryShipType);
}

Json toJson(const StageFileData& d) {
    Json j;
    putStageConditions(j, d);
    j["stageMusic"] = toJson(d.music);
    j["stageText2"] = toJson(d.text2);
    Json units = Json::array();
    for (int s = 0; s < kSides; ++s) {
        Json side = Json::array();
        for (int k = 0; k < kSlots; ++k) {
            Json u = toJson(d.units[static_cast<size_t>(s)][static_cast<size_t>(k)]);
            // The 0-based slot number is added after the entry's own fields.
            u["slot"] = k;
            side.push_back(u);
        }
        units.push_back(side);
    }
    j["units"] = units;
    return j;
}

Json terrainToJson(const TerrainData& t) {
    Json rows = Json::array();
    for (int i = 0; i < kMapCells; ++i) {
        Json row = Json::array();
        // Row-major: cell i * kMapCells + k goes to json[i][k]; with 21 cells, index 44 gives i =
        // 2, k = 2.
        for (int k = 0; k < kMapCells; ++k) row.push_back(t[static_cast<size_t>(i * kMapCells + k)]);
        rows.push_back(row);
    }
    return rows;
}

Json toJson(const UnitFileData& d) {
    Json j;
    Json types = Json::array();
    // Starts at 1, so entry 0 of shipTypes is left out here, while the game state view includes
    // it.
    for (int t = 1; t <= kShipTypes; ++t) types.push_back(toJson(d.shipTypes[static_cast<size_t>(t)], t));
    j["shipTypes"] = types;
    Json rosters = Json::array();
    for (int s = 0; s < kSides; ++s) {
        Json r = Json::array();
        // Roster entries are 1-based; entry 0 is skipped.
        for (int i = 1; i <= kRosterSize; ++i)
            r.push_back(toJson(d.rosters[static_cast<size_t>(s)][static_cast<size_t>(i)], i));
        rosters.push_back(r);
    }
    j["rosters"] = rosters;
    return j;
}

Json toJson(const ScoreTable& t) {
    Json rows = Json::array();
    for (std::size_t k = 0; k < t.size(); ++k) {
        const ScoreEntry& e = t[k];
        Json j;
        // Rows are numbered from 1: k = 0 gives row 1.
        j["row"] = static_cast<int>(k + 1);
        j["used"] = e.used;
        j["commanderName"] = toJson(e.commanderName);
        j["points"] = e.points;
        j["date"] = toJson(e.date);
        rows.push_back(j);
    }
    return rows;
}

Json toJson(const Settings& s) {
    Json j;
    j["gameSpeed"] = s.gameSpeed;
    // Written as 1 or 0 rather than true or false.
    j["bgmEnabled"] = s.bgmEnabled ? 1 : 0;
    return j;
}

Json toJson(const LastEntries& e) {
    Json j;
    // The points array is read in this order: leadership, attack, defence, mobility.
    j["leadershipPoints"] = e.points[0];
    j["attackPoints"] = e.points[1];
    j["defencePoints"] = e.points[2];
    j["mobilityPoints"] = e.points[3];
    j["pool"] = e.pool;
    j["name"] = toJson(e.name);
    return j;
}

Json toJson(const ScenarioInfo& s) {
    Json j;
    j["title"] = toJson(s.title);
    Json d = Json::array();
    for (const auto& t : s.description) d.push_back(toJson(t));
    j["description"] = d;
    return j;
}

Json scriptToJson(const ScriptRecords& r) {
    Json out = Json::array();
    for (const auto& t : r) {
        Json j;
        const std::string_view raw = t.sjis();
        // The cut is taken on the Shift-JIS bytes before decoding. A record of two bytes gives
        // both bytes as the command and an empty argument.
        const std::size_t cut = std::min<std::size_t>(3, raw.size());
        j["command"] = sjisToUtf8(raw.substr(0, cut));
        j["argument"] = sjisToUtf8(raw.substr(cut));
        j["text"] = toJson(t);
        out.push_back(j);
    }
    return out;
}

Json unitsToJson(const GameState& g, bool includeShips) {
    Json sides = Json::array();
    for (int s = 0; s < kSides; ++s) {
        Json side = Json::array();
        for (int k = 0; k < kSlots; ++k) {
            const UnitRecord& u = g.unit(s, k);
            Json j;
            j["side"] = s;
            j["name"] = toJson(u.name);
            // Merges the block's fields after side and name; a block field with the same name
            // would replace them.
            j.update(toJson(u.block()));
            // Ships are listed only for units whose inUse() is exactly 1.
            if (includeShips && u.inUse() == 1) {
                Json ships = Json::array();
                // The live list only: shipCount is bounded here as well, so a
                // damaged state still prints.
                const int n = std::clamp<int>(u.shipCount(), 0, kMaxShips);
                for (int p = 1; p <= n; ++p) {
                    // order is read at positions 1..n, and each position names a ship index.
                    // Indices outside 0..kMaxShips are skipped so that they never index ships.
                    const int idx = u.order[static_cast<size_t>(p)];
                    if (idx < 0 || idx > kMaxShips) continue;
                    ships.push_back(toJson(u.ships[static_cast<size_t>(idx)], idx));
                }
                j["ships"] = ships;
            }
            side.push_back(j);
        }
        sides.push_back(side);
    }
    return sides;
}

Json globalsToJson(const GameState& g) {
    Json j;
    forEachGlobal(g, [&](const GlobalField& f, const auto& v, auto tag) {
        // The tag's has() is evaluated at compile time, so globals not marked Shown are never
        // converted, and the static_assert in valueToJson applies only to shown ones.
        if constexpr (decltype(tag)::has(global_use::Shown)) j[std::string(f.name)] = valueToJson(v);
    });
    return j;
}

Json toJson(const GameState& g, bool includeShips) {
    // Globals go first so their keys lead the object; a later key with the same name would
    // overwrite one of them.
    Json j = globalsToJson(g);
    j["stageMap"] = terrainToJson(g.stageMap);
    j["units"] = unitsToJson(g, includeShips);
    Json rosters = Json::array();
    for (int s = 0; s < kSides; ++s) {
        Json r = Json::array();
        for (int i = 1; i <= kRosterSize; ++i)
            r.push_back(toJson(g.roster[static_cast<size_t>(s)][static_cast<size_t>(i)], i));
        rosters.push_back(r);
    }
    j["rosters"] = rosters;
    Json types = Json::array();
    for (int t = 0; t <= kShipTypes; ++t) types.push_back(toJson(g.shipTypes[static_cast<size_t>(t)], t));
    j["shipTypes"] = types;
    Json points = Json::array();
    for (std::size_t p = 0; p < g.operationPoints.size(); ++p) {
        const Vec3& v = g.operationPoints[p];
        // Operation points are numbered from 0, and each object carries its own index next to x, y
        // and z.
        points.push_back(Json{{"index", static_cast<int>(p)}, {"x", v.x}, {"y", v.y}, {"z", v.z}});
    }
    j["operationPoints"] = points;
    return j;
}

}  // namespace qel::tools
