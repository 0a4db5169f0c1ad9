// The campaign's data files: unit file, terrain file, stage file, scenario
// text and event scripts. The program only reads them (the encoders serve
// the tools and the tests). Values that later index memory or bound loops are
// clamped here, each clamp with a warning naming the file and the field.
#include "state/FilesUnitStage.h"

#include <algorithm>
#include <system_error>

#include "state/ByteIO.h"
#include "state/FilesCheck.h"
#include "state/FilesIo.h"
#include "state/RecordFields.h"

namespace qel {

using filecheck::bound;
using filecheck::boundNamed;
using filecheck::checkSize;

namespace {

std::string side(int s) {
    return filecheck::join({"[", filecheck::num(s), "]"});
}

// The data files of a campaign are small; anything near this size is not one.
constexpr std::size_t kMaxDataFileBytes = 1u << 20;

}  // namespace

// ---------------------------------------------------------------- unit file

UnitFileData decodeUnitFile(const std::vector<std::uint8_t>& bytes, const std::string& file,
                            Diagnostics& diag) {
    checkSize(bytes.size(), kUnitFileSize, diag, file);
    UnitFileData d;
    ByteReader r(bytes);
    for (int t = 1; t <= kShipTypes; ++t) {
        ShipType& st = d.shipTypes[static_cast<size_t>(t)];
        st.name = r.text();
        for (auto& w : st.w) w = r.s16();
        // Every named word by its row of the limits table.
        for (const RecordField& field : fields::kShipType)
            boundNamed(*field.limit, st.w[static_cast<size_t>(field.word)], diag, file, [&] {
                return "shipType[" + std::to_string(t) + "]." + std::string(field.name);
            });
    }
    for (int s = 0; s < kSides; ++s) {
        for (int i = 1; i <= kRosterSize; ++i) {
            CommanderRecord& c = d.rosters[static_cast<size_t>(s)][static_cast<size_t>(i)];
            c.portrait = r.s16();
            c.name = r.text();
            for (auto& w : c.w) w = r.s16();
            // The named words the game reads at stage set-up; the gains
            // are words the game writes itself and are taken as they stand.
            for (const RecordField& field : fields::kCommander)
                if (field.limit != &limits::kWord)
                    boundNamed(*field.limit, c.w[static_cast<size_t>(field.word)], diag, file, [&] {
                        return "roster" + side(s) + "[" + std::to_string(i) + "]." + std::string(field.name);
                    });
        }
    }
    return d;
}

std::vector<std::uint8_t> encodeUnitFile(const UnitFileData& d) {
    ByteWriter w;
    w.data().reserve(kUnitFileSize);
    for (int t = 1; t <= kShipTypes; ++t) {
        const ShipType& st = d.shipTypes[static_cast<size_t>(t)];
        w.text(st.name);
        for (auto v : st.w) w.s16(v);
    }
    for (int s = 0; s < kSides; ++s) {
        for (int i = 1; i <= kRosterSize; ++i) {
            const CommanderRecord& c = d.rosters[static_cast<size_t>(s)][static_cast<size_t>(i)];
            w.s16(c.portrait);
            w.text(c.name);
            for (auto v : c.w) w.s16(v);
        }
    }
    return std::move(w.data());
}

bool readUnitFile(GameState& g, const fs::path& dir, Diagnostics& diag) {
    std::string name = unitFileName(g.scenario);
    if (pathAbsent(dir / name)) name = kFallbackUnitFileName;
    if (pathAbsent(dir / name)) return false;
    Problem problem;
    auto bytes = readFileBytes(dir / name, &problem, kMaxDataFileBytes);
    if (!bytes) {
        diag.warn(name, "file", problem.text());
        return false;
    }
    applyUnitFile(g, decodeUnitFile(*bytes, name, diag));
    return true;
}

void applyUnitFile(GameState& g, const UnitFileData& d) {
    // The player's own commander survives the read: words 1..20 and the name.
    CommanderRecord& player = g.roster[0][1];
    const auto keptWords = player.w;
    const Text keptName = player.name;
    for (int t = 1; t <= kShipTypes; ++t)
        g.shipTypes[static_cast<size_t>(t)] = d.shipTypes[static_cast<size_t>(t)];
    for (int s = 0; s < kSides; ++s)
        for (int i = 1; i <= kRosterSize; ++i)
            g.roster[static_cast<size_t>(s)][static_cast<size_t>(i)] =
                d.rosters[static_cast<size_t>(s)][static_cast<size_t>(i)];
    // Word 0 and the portrait come from the file; everything else stays the player's.
    std::copy(keptWords.begin() + 1, keptWords.end(), player.w.begin() + 1);
    player.name = keptName;
}

// ------------------------------------------------------------- terrain file

TerrainData decodeTerrainFile(const std::vector<std::uint8_t>& bytes, const std::string& file,
                              Diagnostics& diag) {
    checkSize(bytes.size(), kTerrainFileSize, diag, file);
    TerrainData t{};
    int bad = 0, firstBad = -1;
    for (std::size_t i = 0; i < kTerrainFileSize; ++i) {
        std::uint8_t v = i < bytes.size() ? bytes[i] : 0;
        // Terrain kinds index the movement and colour tables (limits::kTerrain).
        // One warning covers the whole grid.
        if (!limits::kTerrain.contains(v)) {
            if (bad++ == 0) firstBad = static_cast<int>(i);
            v = static_cast<std::uint8_t>(limits::kTerrain.bounded(v));
        }
        t[i] = v;
    }
    if (bad > 0)
        diag.warn(file, "cell[" + std::to_string(firstBad) + "]",
                  std::to_string(bad) + " cell(s) hold a terrain kind outside " + limits::kTerrain.rangeText() +
                      "; they become " + std::to_string(limits::kTerrain.replacement));
    return t;
}

std::vector<std::uint8_t> encodeTerrainFile(const TerrainData& data) {
    return {data.begin(), data.end()};
}

// --------------------------------------------------------------- stage file

StageFileData decodeStageFile(const std::vector<std::uint8_t>& bytes, const std::string& file,
                              Diagnostics& diag) {
    checkSize(bytes.size(), kStageFileSize, diag, file);
    StageFileData d;
    ByteReader r(bytes);
    for (int s = 0; s < kSides; ++s) d.winByFlagship[static_cast<size_t>(s)] = r.u8();
    for (int s = 0; s < kSides; ++s) d.winByAllFleets[static_cast<size_t>(s)] = r.u8();
    for (int s = 0; s < kSides; ++s) d.winByTime[static_cast<size_t>(s)] = r.u8();
    for (int s = 0; s < kSides; ++s) {
        std::int32_t v = r.s32();
        // Time limits count simulation steps (limits::kTimeLimit).
        v = bound(limits::kTimeLimit, v, diag, file, "timeLimit" + side(s));
        d.timeLimit[static_cast<size_t>(s)] = v;
    }
    for (int s = 0; s < kSides; ++s)
        for (auto& b : d.winByBattery[static_cast<size_t>(s)]) b = r.u8();
    d.music = r.text();
    d.text2 = r.text();
    for (int s = 0; s < kSides; ++s) d.fleetShipType[static_cast<size_t>(s)] = r.s16();
    for (int s = 0; s < kSides; ++s) d.batteryShipType[static_cast<size_t>(s)] = r.s16();
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kSlots; ++j) {
            StageUnitEntry& e = d.units[static_cast<size_t>(s)][static_cast<size_t>(j)];
            e.x = r.s16();
            e.y = r.s16();
            e.shipCount = r.s16();
            e.heading = r.s16();
            e.inUse = r.s16();
            e.commander = r.s16();
        }
    }

    // Unit entries. A unit's ship count bounds the loops over its ships and
    // its commander indexes the roster, so both are bounded for every entry;
    // positions and headings only matter for units that take part.
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kSlots; ++j) {
            StageUnitEntry& e = d.units[static_cast<size_t>(s)][static_cast<size_t>(j)];
            // Field names are made only for a warning (see boundNamed).
            auto named = [&](std::string_view name) {
                return "unit" + side(s) + "[" + std::to_string(j) + "]." + std::string(name);
            };
            auto fieldName = [&](std::int16_t StageUnitEntry::*m) { return named(fields::stageUnitField(m).name); };
            auto nameOf = [&](std::int16_t StageUnitEntry::*m) { return [&, m] { return fieldName(m); }; };
            // inUse is a flag; any value but 0 and 1 leaves the unit out (0).
            boundNamed(limits::kInUse, e.inUse, diag, file, nameOf(&StageUnitEntry::inUse));
            // The ship count bounds the loops over the unit's ships.
            boundNamed(limits::kShipCount, e.shipCount, diag, file, nameOf(&StageUnitEntry::shipCount));
            if (e.inUse == 1) {
                // A unit in play needs a roster entry and at least one ship;
                // without them it is left out of play.
                if (!limits::kCommanderInPlay.contains(e.commander)) {
                    diag.warn(file, fieldName(&StageUnitEntry::commander),
                              std::to_string(e.commander) + " is outside " +
                                  limits::kCommanderInPlay.rangeText() + "; the unit is left out of play");
                    e.inUse = 0;
                    e.commander = 0;
                } else if (!limits::kShipCountInPlay.contains(e.shipCount)) {
                    diag.warn(file, fieldName(&StageUnitEntry::shipCount),
                              "a unit in play has no ships; it is left out of play");
                    e.inUse = 0;
                }
            }
            if (e.inUse == 1) {
                // Positions and headings only matter for units that take part.
                for (const auto& field : fields::kStageUnit)
                    if (field.inPlay->outside != Outside::LeaveOut && field.member != &StageUnitEntry::inUse)
                        boundNamed(*field.inPlay, e.*field.member, diag, file, [&] { return named(field.name); });
            } else {
                // Out of play the entry plays no part, but its commander word
                // still lands in the unit record: keep it a valid index.
                boundNamed(limits::kCommander, e.commander, diag, file, nameOf(&StageUnitEntry::commander));
            }
        }
    }

    // Ship types index the ship-type table 0..8; a side with fleets (or
    // batteries) in play needs a real type 1..8, otherwise type 1 is used.
    for (int s = 0; s < kSides; ++s) {
        bool fleets = false, batteries = false;
        for (int j = 0; j < kSlots; ++j) {
            if (d.units[static_cast<size_t>(s)][static_cast<size_t>(j)].inUse != 1) continue;
            (isFleetSlot(j) ? fleets : batteries) = true;
        }
        auto fix = [&](std::int16_t& type, bool needed, const std::string& field) {
            bound(needed ? limits::kShipTypeInPlay : limits::kShipType, type, diag, file, field);
        };
        fix(d.fleetShipType[static_cast<size_t>(s)], fleets, "fleetShipType" + side(s));
        fix(d.batteryShipType[static_cast<size_t>(s)], batteries, "batteryShipType" + side(s));
    }
    return d;
}

std::vector<std::uint8_t> encodeStageFile(const StageFileData& d) {
    ByteWriter w;
    for (auto v : d.winByFlagship) w.u8(v);
    for (auto v : d.winByAllFleets) w.u8(v);
    for (auto v : d.winByTime) w.u8(v);
    for (auto v : d.timeLimit) w.s32(v);
    for (const auto& sideFlags : d.winByBattery) w.bytes(sideFlags);
    w.text(d.music);
    w.text(d.text2);
    for (auto v : d.fleetShipType) w.s16(v);
    for (auto v : d.batteryShipType) w.s16(v);
    for (const auto& sideUnits : d.units) {
        for (const auto& e : sideUnits) {
            w.s16(e.x);
            w.s16(e.y);
            w.s16(e.shipCount);
            w.s16(e.heading);
            w.s16(e.inUse);
            w.s16(e.commander);
        }
    }
    return std::move(w.data());
}

void applyStageFile(GameState& g, const StageFileData& d) {
    // 3. Victory conditions and time limits; their progress and the clock restart.
    g.winByFlagship = d.winByFlagship;
    g.winByAllFleets = d.winByAllFleets;
    g.winByTime = d.winByTime;
    g.timeLimit = d.timeLimit;
    g.winByBattery = d.winByBattery;
    g.flagshipDestroyed = {0, 0};
    g.batteryTargetDestroyed = {0, 0};
    g.allFleetsDestroyed = {0, 0};
    g.operationTime = 0;
    // 4. Music, second text, ship types.
    g.stageMusic = d.music;
    g.stageText2 = d.text2;
    g.fleetShipType = d.fleetShipType;
    g.batteryShipType = d.batteryShipType;
    // 5. The six words of every unit entry.
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kSlots; ++j) {
            const StageUnitEntry& e = d.units[static_cast<size_t>(s)][static_cast<size_t>(j)];
            UnitRecord& u = g.unit(s, j);
            u.x() = e.x;
            u.y() = e.y;
            u.shipCount() = e.shipCount;
            u.heading() = e.heading;
            u.inUse() = e.inUse;
            u.commander() = e.commander;
        }
    }
}

bool readStageFiles(GameState& g, const fs::path& dir, Diagnostics& diag) {
    // 1. The terrain file is optional; without it stageMap stays as it is.
    // One that is there but cannot be read is warned about.
    const std::string terrainName = terrainFileName(g.scenario, g.operation);
    if (!pathAbsent(dir / terrainName)) {
        Problem problem;
        auto bytes = readFileBytes(dir / terrainName, &problem, kMaxDataFileBytes);
        if (!bytes)
            diag.warn(terrainName, "file", problem.text());
        else
            g.stageMap = decodeTerrainFile(*bytes, terrainName, diag);
    }
    // 2. Without a stage file nothing else changes.
    const std::string stageName = stageFileName(g.scenario, g.operation);
    if (pathAbsent(dir / stageName)) return false;
    Problem problem;
    auto bytes = readFileBytes(dir / stageName, &problem, kMaxDataFileBytes);
    if (!bytes) {
        diag.warn(stageName, "file", problem.text());
        return false;
    }
    applyStageFile(g, decodeStageFile(*bytes, stageName, diag));
    return true;
}

// ------------------------------------------------------------ scenario file

namespace {

// Splits a text file into lines. Lines end with CR LF (a lone LF or CR is
// accepted too); a Ctrl-Z byte ends the text as in old DOS files. Each line
// is cut to 255 bytes; `longLines` counts the lines that were cut.
std::vector<Text> splitLines(const std::vector<std::uint8_t>& bytes, bool* endsWithBreak, int* longLines) {
    std::vector<Text> lines;
    std::string cur;
    bool open = false;
    *endsWithBreak = false;
    auto flush = [&] {
        Text t;
        t.setSjis(cur);
        if (cur.size() > 255) ++*longLines;
        lines.push_back(t);
        cur.clear();
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = static_cast<char>(bytes[i]);
        if (c == '\x1A') break;
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            flush();
            open = false;
            continue;
        }
        cur.push_back(c);
        open = true;
    }
    if (open) flush();
    *endsWithBreak = !open;
    return lines;
}

ScenarioInfo scenarioFromLines(const std::vector<Text>& lines) {
    ScenarioInfo info;
    if (lines.empty()) return info;
    info.title = lines[0];
    for (std::size_t i = 1; i < lines.size(); ++i) {
        info.description.push_back(lines[i]);
        if (lines[i].empty()) break;  // the description ends at the first empty line
    }
    return info;
}

}  // namespace

ScenarioInfo decodeScenarioFile(const std::vector<std::uint8_t>& bytes) {
    bool endsWithBreak = false;
    int longLines = 0;
    return scenarioFromLines(splitLines(bytes, &endsWithBreak, &longLines));
}

std::optional<ScenarioInfo> readScenarioFile(const fs::path& path, Diagnostics& diag) {
    const std::string file = path.filename().string();
    Problem problem;
    auto bytes = readFileBytes(path, &problem, kMaxDataFileBytes);
    if (!bytes) {
        diag.warn(file, "file", problem.text());
        return std::nullopt;
    }
    bool endsWithBreak = false;
    int longLines = 0;
    auto lines = splitLines(*bytes, &endsWithBreak, &longLines);
    if (longLines > 0)
        diag.warn(file, "lines", std::to_string(longLines) + " line(s) longer than 255 bytes were cut");
    return scenarioFromLines(lines);
}

std::vector<std::uint8_t> encodeScenarioFile(const ScenarioInfo& info) {
    std::vector<std::uint8_t> out;
    auto line = [&](const Text& t) {
        auto s = t.sjis();
        out.insert(out.end(), s.begin(), s.end());
        out.push_back('\r');
        out.push_back('\n');
    };
    line(info.title);
    for (const auto& t : info.description) line(t);
    return out;
}

// -------------------------------------------------------------- event script

ScriptRecords decodeScriptFile(const std::vector<std::uint8_t>& bytes, const std::string& file,
                               Diagnostics& diag) {
    ScriptRecords records;
    // readFileBytes bounds the file, so the record count is bounded too.
    const std::size_t count = (bytes.size() + 255) / 256;
    records.reserve(count);
    ByteReader r(bytes);
    for (std::size_t i = 0; i < count; ++i) records.push_back(r.text());
    if (bytes.size() % 256 != 0)
        diag.warn(file, "record[" + std::to_string(count - 1) + "]",
                  "the last record is short (" + std::to_string(bytes.size() % 256) +
                      " of 256 bytes); the missing part reads as zeros");
    return records;
}

std::vector<std::uint8_t> encodeScriptFile(const ScriptRecords& records) {
    ByteWriter w;
    for (const auto& t : records) w.text(t);
    return std::move(w.data());
}

}  // namespace qel
