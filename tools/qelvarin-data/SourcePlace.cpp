/*
 * Maps a field of a compiled data file to where an author wrote it in the readable sources.
 * sourcePlace recognises the data file by the numbered name parseNumberedName reads (c, un, d, m
 * and e names) and builds the scenario.toml or operation<k>.toml path from its numbers. It then
 * matches the field name against regexes and appends the table, key, battery or terrain cell.
 * Data-file field names become source keys through a fixed map or the record field tables. For
 * script records it can reread the operation source through scriptRecordLines to give a line
 * number.
 */
#include "SourcePlace.h"

#include <cstdio>
#include <map>
#include <regex>

#include "CampaignSource.h"
#include "state/RecordFields.h"

namespace qel::data {

namespace {

// Side 0 is own; any other number, 1 included, names [enemy].
const char* sideKey(int s) {
    return s == 0 ? "[own]" : "[enemy]";
}

// Field names of the stage file's side values -> keys of the sources.
std::string sourceKey(const std::string& field) {
    // Built once on first call; a name not listed is returned as it stands, so only these stage
    // fields are renamed, e.g. "timeLimit" becomes "time_limit".
    static const std::map<std::string, std::string> keys = {{"winByFlagship", "flagship"},
                                                            {"winByAllFleets", "all_fleets"},
                                                            {"winByTime", "on_clock"},
                                                            {"timeLimit", "time_limit"},
                                                            {"fleetShipType", "fleet_ship_type"},
                                                            {"batteryShipType", "battery_ship_type"},
                                                            {"stageMusic", "music"},
                                                            {"stageText2", "text2"}};
    auto it = keys.find(field);
    return it == keys.end() ? field : it->second;
}

// The source key of a record's field, from its field table (the name itself
// when the table has no such field).
template <typename Table>
std::string keyOf(const Table& table, const std::string& name) {
    // A linear search of the table's rows by name; the first row that matches gives its key.
    for (const auto& f : table)
        if (f.name == name) return std::string(f.key);
    return name;
}

}  // namespace

std::string sourcePlace(const std::string& file, const std::string& field, const std::filesystem::path& sources) {
    using campaign::parseNumberedName;
    std::smatch m;
    // c names carry one number, the scenario: "title" and "line N" or "description" fields point
    // into scenario.toml, and any other field points at the file alone.
    if (auto n = parseNumberedName(file, "c", 1)) {
        std::string f = "scenario" + std::to_string((*n)[0]) + "/scenario.toml";
        if (field == "title") return f + " title";
        if (field.starts_with("line ") || field == "description") return f + " description";
        return f;
    }
    std::optional<std::vector<int>> u = parseNumberedName(file, "un", 1);
    // un0.dat is accepted by name as well as through the parser; both lead to
    // scenario<n>/scenario.toml, with n = 0 for it.
    if (u || file == "un0.dat") {
        std::string f = "scenario" + std::to_string(u ? (*u)[0] : 0) + "/scenario.toml";
        static const std::regex type(R"(shipTypes?\[(\d+)\]\.?(\w*))");
        static const std::regex roster(R"((?:roster|commander)\[([01])\]\[(\d+)\]\.?(\w*))");
        // "shipTypes[3].<member>" gives "[ship_types.3]" plus the member's source key;
        // "shipType[3]" with no member stops at the table.
        if (std::regex_match(field, m, type))
            return f + " [ship_types." + m[1].str() + "]" +
                   (m[2].length() ? " " + keyOf(fields::kShipType, m[2]) : "");
        // roster[1][12] and commander[1][12] both map to [commanders.enemy.12]: the first index
        // picks the side, 0 own and 1 enemy.
        if (std::regex_match(field, m, roster))
            return f + " [commanders." + (m[1] == "0" ? "own." : "enemy.") + m[2].str() + "]" +
                   (m[3].length() ? " " + keyOf(fields::kCommander, m[3]) : "");
        return f;
    }
    if (auto d = parseNumberedName(file, "d", 2)) {
        std::string f =
            "scenario" + std::to_string((*d)[0]) + "/operation" + std::to_string((*d)[1]) + ".toml";
        static const std::regex unit(R"(unit\[([01])\]\[(\d)\]\.(\w+))");
        static const std::regex battery(R"(winByBattery\[([01])\]\[(\d)\])");
        static const std::regex sided(R"((\w+)\[([01])\])");
        // A unit that is not in play may have no entry at all: the place is the unit's.
        if (std::regex_match(field, m, unit) && m[3] == "inUse")
            return f + " " + sideKey(std::stoi(m[1])) + " units." + campaign::kSlotKeys[std::stoi(m[2])];
        if (std::regex_match(field, m, unit))
            return f + " " + sideKey(std::stoi(m[1])) + " units." + campaign::kSlotKeys[std::stoi(m[2])] +
                   "." + keyOf(fields::kStageUnit, m[3]);
        // Battery indexes count from 0 in the field and from 1 in the source: winByBattery[0][2]
        // reads "[own] batteries (battery 3)", the number the reader's batteries list takes.
        if (std::regex_match(field, m, battery))
            return f + " " + sideKey(std::stoi(m[1])) + " batteries (battery " +
                   std::to_string(std::stoi(m[2]) + 1) + ")";
        // Any other sided field, e.g. timeLimit[1], becomes "[enemy] time_limit" through
        // sourceKey.
        if (std::regex_match(field, m, sided))
            return f + " " + sideKey(std::stoi(m[2])) + " " + sourceKey(m[1]);
        if (field == "own units" || field == "victory") return f + " [own]";
        if (field == "enemy units") return f + " [enemy]";
        if (field == "stageMusic" || field == "stageText2") return f + " " + sourceKey(field);
        return f;
    }
    if (auto t = parseNumberedName(file, "m", 2)) {
        std::string f =
            "scenario" + std::to_string((*t)[0]) + "/operation" + std::to_string((*t)[1]) + ".toml";
        static const std::regex cell(R"(cell x(\d+) y(\d+))");
        // Cells count from 0 and x is the column: "cell x4 y0" is terrain row 1, column 5, the
        // same layout the reader stores.
        if (std::regex_match(field, m, cell))
            return f + " terrain row " + std::to_string(std::stoi(m[2]) + 1) + ", column " +
                   std::to_string(std::stoi(m[1]) + 1);
        return f + " terrain";
    }
    if (auto e = parseNumberedName(file, "e", 3)) {
        const std::string toml = "scenario" + std::to_string((*e)[0]) + "/operation" + std::to_string((*e)[1]) + ".toml";
        // The third number picks the script: 1 is the briefing, any other value the epilogue.
        const std::string key = (*e)[2] == 1 ? "briefing" : "epilogue";
        static const std::regex record(R"(record (\d+))");
        if (std::regex_match(field, m, record)) {
            const std::size_t n = std::stoul(m[1].str());
            // With a sources folder, record n (from 1) becomes its line in the file. An n out of
            // range, or no lines because the file no longer parses, falls back to the counted text
            // below.
            if (!sources.empty()) {
                const std::vector<int> lines = campaign::scriptRecordLines(sources / toml, key);
                if (n >= 1 && n <= lines.size()) return toml + ":" + std::to_string(lines[n - 1]) + " (" + key + ")";
            }
            return toml + " " + key + ", record " + m[1].str() + " (counting the lines that are not blank)";
        }
        return toml + " " + key;
    }
    return "";
}

}  // namespace qel::data
