// The reader of the campaign sources: scenario.toml (title, description,
// ship types, commanders) and operation<k>.toml (stage, terrain, scripts),
// each value checked where it was written.
#include <algorithm>
#include <cctype>
#include <sstream>

#include "CampaignSource.h"
#include "SourceValues.h"
#include "state/MusicName.h"
#include "state/ScriptCommands.h"
#include "state/TextEncoding.h"
#include "state/ValueLimits.h"

namespace qel::campaign {

using namespace source;

namespace {

// The allowed keys are the ship-type field table's plus name and reserved. The name is read as
// text, the numeric fields through the same field table, then the reserved words.
void loadShipType(const toml::node& t, ShipType& s) {
    onlyRecordKeys(t, fields::kShipType, {"name", "reserved"});
    s.name = getText(t, "name");
    // The ranges of the limits table (decoders and check read the same rows).
    getFields(t, fields::kShipType, s.w);
    getReserved(t, s.w, kShipTypeNamed);
}

// The game's lists show a commander's name of up to 10 full-width characters (the
// new-game field's length; 20 bytes of Shift-JIS, a half-width character takes one byte
// and half the width). More is cut off.
constexpr std::size_t kCommanderNameShownBytes = 20;
// The new-game dialog's scenario list is 284 pixels wide at a 12-pixel font: about 22
// full-width characters of a title are seen; the rest is clipped.
constexpr std::size_t kScenarioTitleShownBytes = 44;

// Warns when a text is longer than the place that shows it.
void warnIfCut(const toml::node& v, const Text& text, std::size_t shownBytes, const std::string& what,
               const std::string& where) {
    // Lengths are compared in Shift-JIS bytes. A commander name of 12 full-width characters is 24
    // bytes, over the 20 shown, so it is warned about. The message quotes the text as cut by
    // sjisCut at 20 bytes and says about 10 characters.
    std::string_view sj = text.sjis();
    if (sj.size() <= shownBytes) return;
    Text shown;
    shown.setSjis(sj.substr(0, sjisCut(sj, shownBytes)));
    warn(v, "the " + what + " '" + text.toUtf8() + "' is longer than " + where + " shows (about " +
                std::to_string(shownBytes / 2) + " full-width characters): players read '" + shown.toUtf8() + "'");
}

void loadCommander(const toml::node& t, CommanderRecord& c) {
    onlyRecordKeys(t, fields::kCommander, {"name", "portrait", "reserved"});
    // The bounds -32768..32767 are exactly the int16 range, so the cast keeps any value within
    // them.
    auto w = [&](const char* key) { return static_cast<std::int16_t>(getInt(t, key, -32768, 32767, 0)); };
    c.name = getText(t, "name");
    // The cut-off warning is raised only for a name actually written in the file.
    if (const toml::node* n = child(t, "name")) warnIfCut(*n, c.name, kCommanderNameShownBytes, "name", "the strength panel");
    c.portrait = w("portrait");
    getFields(t, fields::kCommander, c.w);
    getReserved(t, c.w, kCommanderNamed);
}

// Tables keyed by entry number: [ship_types.3], [commanders.own.12].
template <typename F>
void forNumbered(const toml::node& t, int lo, int hi, F f) {
    // Both callers pass lo = 1, so a key that is not a plain decimal number, left at -1 here,
    // fails the range check below.
    if (!t.is_table()) fail(t, "expected a table of numbered entries");
    for (const auto& [key, v] : *t.as_table()) {
        const std::string k = keyText(key);
        int n = -1;
        try {
            std::size_t used = 0;
            // stoi accepts a numeric prefix, so used must cover the whole key. "12" gives 12.
            // "12a" stops after 2 of 3 characters and becomes -1. A key too large for int throws
            // and stays -1.
            n = std::stoi(k, &used);
            if (used != k.size()) n = -1;
        } catch (...) {
        }
        if (n < lo || n > hi)
            fail(v, "entry '" + k + "' must be a number " + std::to_string(lo) + ".." + std::to_string(hi));
        if (!v.is_table()) fail(v, "entry '" + k + "' must be a table");
        f(n, v);
    }
}

// A music name the game would not play is refused, as check refuses it.
void requirePlayableMusic(const Text& name, const toml::node& v, const std::string& what, int lineOffset = 0) {
    // An empty name means no music and passes. A non-empty name whose musicRelativePath is empty
    // is refused, with the message placed lineOffset lines into the value.
    if (!name.empty() && musicRelativePath(name).empty())
        throw SourceError(
            atText(v, lineOffset, what + ": music file '" + name.toUtf8() + "' " + std::string(kMusicNameRule)));
}

// The music name of a "&03" record.
void requirePlayableScriptMusic(const Text& record, const toml::node& v, const std::string& what,
                                int lineOffset = 0) {
    // Only records whose command is SetMusic carry a music name; their argument is taken as
    // Shift-JIS bytes and checked like the stage music.
    if (scriptCommandOf(record.sjis()) != ScriptCommand::SetMusic) return;
    Text name;
    name.setSjis(scriptArgument(record.sjis()));
    requirePlayableMusic(name, v, what, lineOffset);
}

// Two forms give records. In a multi-line string each record's line number is passed on, so
// messages point at that record's own line. In an array each element carries its own position.
ScriptRecords loadScript(const toml::node& v, const std::string& what) {
    ScriptRecords records;
    if (v.is_string()) {
        // One record per line; blank lines are skipped (an empty record would end the script).
        std::istringstream in(stringOf(v));
        std::string line;
        int lineNo = 1;  // the text starts on the line after the opening quotes
        while (std::getline(in, line)) {
            // A CRLF file leaves \r at the end of each line; it is cut so that a line holding only
            // \r counts as blank and gives no record.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Only lines with no characters are skipped; a line of spaces stays a record.
            if (!line.empty()) {
                records.push_back(toText(line, v, what, lineNo));
                requirePlayableScriptMusic(records.back(), v, what, lineNo);
            }
            ++lineNo;
        }
    } else if (v.is_array()) {
        for (const toml::node& e : *v.as_array()) {
            if (!e.is_string()) fail(e, what + ": every record must be a string");
            // An array has no blank lines to skip, so an empty element is refused instead.
            if (stringOf(e).empty()) fail(e, what + ": an empty record would end the script");
            records.push_back(toText(stringOf(e), e, what));
            requirePlayableScriptMusic(records.back(), e, what);
        }
    } else {
        fail(v, what + " must be a multi-line string or an array of strings");
    }
    return records;
}

// Rows are the non-blank lines with spaces and tabs trimmed from both ends, so indentation and
// surrounding blank lines do not matter; each row keeps its source line for messages.
TerrainData loadTerrain(const toml::node& v) {
    if (!v.is_string()) fail(v, "terrain must be a multi-line string of 21 rows of 21 digits");
    std::istringstream in(stringOf(v));
    std::string line;
    std::vector<std::string> rows;
    std::vector<int> rowLines;  // source line of each row
    // A multi-line string starting with a line break begins on the line after the key.
    const int first = lineOf(v) + 1;
    for (int lineNo = first; std::getline(in, line); ++lineNo) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto a = line.find_first_not_of(" \t");
        if (a == std::string::npos) continue;
        line = line.substr(a, line.find_last_not_of(" \t") - a + 1);
        rows.push_back(line);
        rowLines.push_back(lineNo);
    }
    // The row count is checked before any row, so a missing or extra row is reported once for the
    // whole value.
    if (rows.size() != kMapCells)
        fail(v, "terrain needs 21 rows of 21 digits, found " + std::to_string(rows.size()) + " rows");
    TerrainData t{};
    for (int j = 0; j < kMapCells; ++j) {
        const std::string& r = rows[static_cast<std::size_t>(j)];
        const int rowLine = rowLines[static_cast<std::size_t>(j)];
        const std::string row = "terrain row " + std::to_string(j + 1);
        // Bytes 0x80 and up are checked before the length: a full-width digit takes several bytes,
        // and the length message would hide the real cause.
        for (char c : r)
            if (static_cast<unsigned char>(c) >= 0x80)
                throw SourceError(Problem{fileOf(v), {}, rowLine, 1,
                                          row + ": only the half-width digits 0..4 may be used (a full-width digit?)"});
        if (r.size() != kMapCells)
            throw SourceError(Problem{fileOf(v), {}, rowLine, 1,
                                      row + " has " + std::to_string(r.size()) + " characters, needs 21 digits 0..4"});
        for (int i = 0; i < kMapCells; ++i) {
            char c = r[static_cast<std::size_t>(i)];
            // The map knows kinds 0..4; any other value would be drawn and moved through as
            // something the author did not write.
            int kind = (c >= '0' && c <= '4') ? c - '0' : -1;
            if (kind < 0)
                throw SourceError(Problem{fileOf(v), {}, rowLine, i + 1,
                                          row + ", column " + std::to_string(i + 1) + ": '" + c +
                                              "' is not a terrain kind (digits 0..4: 0 space, 1 dust, 2 star "
                                              "cluster, 3 nebula, 4 asteroids)"});
            // Row j is y, column i is x: the picture looks like the map.
            t[static_cast<std::size_t>(i * kMapCells + j)] = static_cast<std::uint8_t>(kind);
        }
    }
    return t;
}

// in_use defaults to 1, so a unit written without it is in play. true and false give 1 and 0, and
// an integer is taken as written through the int16 read.
void loadUnit(const toml::node& v, StageUnitEntry& e) {
    onlyKeys(v, {"x", "y", "ships", "heading", "commander", "in_use"});
    auto w = [&](const char* key) { return static_cast<std::int16_t>(getInt(v, key, -32768, 32767, 0)); };
    e.inUse = 1;
    if (const toml::node* iu = child(v, "in_use"))
        e.inUse = iu->is_boolean() ? (iu->as_boolean()->get() ? 1 : 0) : w("in_use");
    // A unit in play is read by the stage set-up; values it would clamp or misread are refused
    // here, where they were written. Units out of play keep whatever the file held.
    const bool inPlay = e.inUse == 1;
    for (const auto& f : fields::kStageUnit) {
        // in_use is already set above, and its boolean form is handled only there.
        if (f.member == &StageUnitEntry::inUse) continue;
        const std::string key(f.key);
        // Each remaining field row carries its in-play limit, which is applied only to units with
        // in_use = 1.
        const ValueLimit& limit = *f.inPlay;
        if (inPlay) {
            const toml::node* n = child(v, key);
            if (!n)
                fail(v, "unit without '" + key + "' (" + std::string(f.meaning) + ", " + limit.rangeText() + ")");
            // Only integer values are range-checked here; a value of another type is left to the
            // int16 read below.
            if (n->is_integer() && !limit.contains(integerOf(*n)))
                fail(*n, "'" + key + "' = " + std::to_string(integerOf(*n)) + " is outside " + limit.rangeText() +
                             " (" + std::string(f.meaning) + ")");
        }
        // Each remaining field is stored whether the unit is in play or not; a unit out of play
        // skips the missing-key check.
        e.*f.member = w(key.c_str());
    }
}

void loadSide(const toml::node& t, StageFileData& s, int side) {
    // A plain key written after a table header belongs to that table in TOML.
    for (const char* plain : {"music", "text2", "terrain", "briefing", "epilogue"})
        if (const toml::node* v = child(t, plain))
            fail(*v, std::string("'") + plain + "' is read here as part of [" +
                         (side == 0 ? "own" : "enemy") +
                         "]: write the plain keys (music, text2, terrain, briefing, epilogue) before [own] "
                         "and [enemy]");
    // The plain keys were refused above with their own message, so this list holds only side keys.
    onlyKeys(t, {"flagship", "all_fleets", "batteries", "on_clock", "time_limit", "fleet_ship_type",
                 "battery_ship_type", "units"});
    s.winByFlagship[side] = getFlag(t, "flagship");
    s.winByAllFleets[side] = getFlag(t, "all_fleets");
    s.winByTime[side] = getFlag(t, "on_clock");
    const ValueLimit& time = limits::kTimeLimit;
    // time_limit is read within kTimeLimit with 0 when absent, so on_clock without a time_limit is
    // caught just below.
    s.timeLimit[side] = static_cast<std::int32_t>(getLimited(t, "time_limit", time, 0));
    // The message points at time_limit when it is written, and at the side table when it is
    // missing.
    if (s.winByTime[side] == 1 && s.timeLimit[side] < 1)
        fail(child(t, "time_limit") ? *child(t, "time_limit") : t,
             "a side with on_clock = true needs a 'time_limit' of 1.." + std::to_string(time.hi) +
                 " (simulation steps)");
    s.fleetShipType[side] = static_cast<std::int16_t>(getLimited(t, "fleet_ship_type", limits::kShipType, 0));
    s.batteryShipType[side] = static_cast<std::int16_t>(getLimited(t, "battery_ship_type", limits::kShipType, 0));
    if (const toml::node* b = child(t, "batteries")) {
        // A list such as [1, 3] sets switches 0 and 2 of this side to 1. Repeating a number sets
        // it again, and switches not listed are not touched.
        if (b->is_array()) {
            // Battery numbers 1..5 of the other side.
            for (const toml::node& e : *b->as_array()) {
                if (!e.is_integer() || integerOf(e) < 1 || integerOf(e) > 5)
                    fail(e, "battery numbers are 1..5");
                s.winByBattery[side][static_cast<std::size_t>(integerOf(e) - 1)] = 1;
            }
        } else if (b->is_table()) {
            // Raw switches: { 1 = 1, 3 = 2 } (values other than 0 and 1 as they stand in the file).
            for (const auto& [key, v] : *b->as_table()) {
                // { 2 = 7 } stores 7 in switch 1; the key must be a single digit 1..5, so "02" is
                // refused.
                const std::string k = keyText(key);
                if (k.size() != 1 || k[0] < '1' || k[0] > '5') fail(v, "battery numbers are 1..5");
                if (!v.is_integer() || integerOf(v) < 0 || integerOf(v) > 255) fail(v, "switch value 0..255");
                s.winByBattery[side][static_cast<std::size_t>(k[0] - '1')] =
                    static_cast<std::uint8_t>(integerOf(v));
            }
        } else {
            fail(*b, "'batteries' must be a list of battery numbers 1..5");
        }
    }
    if (const toml::node* u = child(t, "units")) {
        if (!u->is_table()) fail(*u, "'units' must be a table");
        for (const auto& [key, v] : *u->as_table()) {
            const std::string k = keyText(key);
            int slot = -1;
            // The key is looked up in kSlotKeys, and its index there is the slot.
            for (int i = 0; i < kSlots; ++i)
                if (k == kSlotKeys[i]) slot = i;
            if (slot < 0)
                fail(v, "unknown unit slot '" + k + "' (flagship, fleet1..fleet4, battery1..battery5)");
            if (!v.is_table()) fail(v, "unit '" + k + "' must be a table");
            loadUnit(v, s.units[side][static_cast<std::size_t>(slot)]);
        }
        // Units in play need the ship type of their kind (1..8).
        bool fleets = false, batteries = false;
        // Checked only after all units are read, because the need depends on which slots are in
        // play; a slot whose in_use is other than 1 does not count.
        for (int slot = 0; slot < kSlots; ++slot)
            if (s.units[side][static_cast<std::size_t>(slot)].inUse == 1)
                (isFleetSlot(slot) ? fleets : batteries) = true;
        // 0 is what an absent fleet_ship_type leaves, so a side with a fleet in play must name its
        // type.
        if (fleets && s.fleetShipType[side] == 0)
            fail(t, "[" + std::string(kSideKeys[side]) +
                        "] has fleets: 'fleet_ship_type' must be a ship type 1..8");
        if (batteries && s.batteryShipType[side] == 0)
            fail(t, "[" + std::string(kSideKeys[side]) +
                        "] has batteries: 'battery_ship_type' must be a ship type 1..8");
    }
}

// Title, description and ship data are each optional here; loadScenario applies the rules on what
// a scenario must hold.
void loadScenarioRoot(const toml::table& root, ScenarioSource& sc) {
    onlyKeys(root, {"title", "description", "ship_types", "commanders"});
    // description is read only under a title: one written without a title passes the key check but
    // is never read.
    if (child(root, "title")) {
        ScenarioInfo info;
        info.title = getText(root, "title");
        warnIfCut(*child(root, "title"), info.title, kScenarioTitleShownBytes, "title",
                  "the new-game dialog's scenario list");
        if (const toml::node* d = child(root, "description")) {
            if (!d->is_array()) fail(*d, "'description' must be an array of lines");
            const toml::array& lines = *d->as_array();
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const toml::node& line = lines[i];
                if (!line.is_string()) fail(line, "description lines must be strings");
                // An empty line ends the description; it may only close it.
                if (stringOf(line).empty() && i + 1 != lines.size())
                    fail(line, "an empty description line would end the description here");
                info.description.push_back(toText(stringOf(line), line, "description"));
            }
        }
        sc.info = info;
    }
    // sc.units is set only when one of the two tables is written; without both it stays unset.
    if (child(root, "ship_types") || child(root, "commanders")) {
        UnitFileData u;
        if (const toml::node* st = child(root, "ship_types"))
            forNumbered(*st, 1, kShipTypes, [&](int n, const toml::node& v) {
                loadShipType(v, u.shipTypes[static_cast<std::size_t>(n)]);
            });
        if (const toml::node* cm = child(root, "commanders")) {
            if (!cm->is_table()) fail(*cm, "'commanders' must be a table");
            onlyKeys(*cm, {"own", "enemy"});
            // Side 0 is own and 1 is enemy through kSideKeys; each roster's entries are numbered
            // 1..kRosterSize.
            for (int side = 0; side < kSides; ++side)
                if (const toml::node* r = child(*cm, kSideKeys[side]))
                    forNumbered(*r, 1, kRosterSize, [&](int n, const toml::node& v) {
                        loadCommander(v, u.rosters[static_cast<std::size_t>(side)][static_cast<std::size_t>(n)]);
                    });
        }
        sc.units = u;
    }
}

OperationSource loadOperationRoot(const toml::table& root) {
    onlyKeys(root, {"music", "text2", "terrain", "briefing", "epilogue", "own", "enemy"});
    OperationSource op;
    op.stage.music = getText(root, "music");
    // The music check runs only when a music key is written.
    if (const toml::node* m = child(root, "music")) requirePlayableMusic(op.stage.music, *m, "music");
    op.stage.text2 = getText(root, "text2");
    if (const toml::node* t = child(root, "terrain")) op.terrain = loadTerrain(*t);
    if (const toml::node* b = child(root, "briefing")) op.briefing = loadScript(*b, "briefing");
    if (const toml::node* e = child(root, "epilogue")) op.epilogue = loadScript(*e, "epilogue");
    for (int side = 0; side < kSides; ++side) {
        if (const toml::node* s = child(root, kSideKeys[side])) {
            if (!s->is_table()) fail(*s, std::string("'") + kSideKeys[side] + "' must be a table");
            loadSide(*s, op.stage, side);
        }
    }
    return op;
}

ScenarioSource loadScenario(const fs::path& dir, int number) {
    ScenarioSource sc;
    sc.number = number;
    fs::path main = dir / "scenario.toml";
    if (pathAbsent(main))
        throw SourceError(Problem{main.string(), {}, Problem::kWholeFile, 0,
                                  "missing: every scenario folder needs its scenario.toml (" +
                                      (number == 0 ? std::string("ship types and commanders")
                                                   : std::string("title, description, ship types and commanders")) +
                                      ")"});
    // scenario.toml is parsed before the folder is listed, so its errors are raised first.
    parseScenarioSource(readText(main), main.string(), sc);
    Problem listError;
    const auto entries = listFolder(dir, &listError);
    if (!entries) throw SourceError(Problem{listError.file, {}, Problem::kWholeFile, 0, listError.message});
    for (const FolderEntry& e : *entries) {
        std::string name = e.path.filename().string();
        if (name == "scenario.toml") continue;
        // The name is given to parseNumberedName as operation<k>.dat, the .dat form loadSource
        // also uses. Names of five characters or fewer, or not ending in .toml, are passed as an
        // empty name.
        auto k = parseNumberedName(
            name.size() > 5 && name.ends_with(".toml") ? name.substr(0, name.size() - 5) + ".dat" : "",
            "operation", 1);
        if (!k) {
            // An unrecognised .toml file is an error; files with other extensions are ignored.
            if (e.path.extension() == ".toml")
                throw SourceError(Problem{e.path.string(), {}, Problem::kWholeFile, 0,
                                          "not a scenario.toml or operation<k>.toml file"});
            continue;
        }
        int op = (*k)[0];
        if (op < 1 || op > 20)
            throw SourceError(Problem{e.path.string(), {}, Problem::kWholeFile, 0,
                                      "operation numbers are 1..20 (the game plays no more)"});
        // sc.operations iterates in order of number, which the gap check below relies on.
        sc.operations[op] = parseOperationSource(readText(e.path), e.path.string());
    }
    // Operations are played from 1 upward: a gap ends the campaign there.
    int expected = 1;
    // With operations 1, 2 and 4, the check stops at 4 while expecting 3, and names
    // operation3.toml with the range 1..4.
    for (const auto& [k, op] : sc.operations) {
        if (k != expected)
            throw SourceError(Problem{(dir / ("operation" + std::to_string(expected) + ".toml")).string(), {},
                                      Problem::kWholeFile, 0,
                                      "missing: operations are numbered 1.." +
                                          std::to_string(sc.operations.rbegin()->first) + " without gaps"});
        ++expected;
    }
    // scenario0 may hold only ship types and commanders: a title or any operation file is refused.
    if (number == 0 && (sc.info || !sc.operations.empty()))
        throw SourceError(Problem{dir.string(), {}, Problem::kWholeFile, 0,
                                  "scenario0 is never played: it holds only the ship types and commanders shared "
                                  "through un0.dat (no title, no operations); number a playable scenario " +
                                      limits::kScenario.rangeText()});
    // An empty set is the only way to reach here without operation1, because any other first
    // number already failed the gap check.
    if (number >= 1 && sc.operations.empty())
        throw SourceError(Problem{(dir / "operation1.toml").string(), {}, Problem::kWholeFile, 0,
                                  "missing: a scenario needs at least operation1.toml"});
    if (number >= 1 && !sc.info)
        throw SourceError(Problem{main.string(), {}, 1, 1,
                                  "no 'title': the scenario could not be chosen in the new-game dialog"});
    return sc;
}

}  // namespace

OperationSource parseOperationSource(std::string_view text, const std::string& fileName) {
    return loadOperationRoot(parseText(text, fileName));
}

// Lines follow loadScript's rules, so entry n matches record n; lineOf(*v) + lineNo counts from
// the line after the key, where the string's text begins.
std::vector<int> scriptRecordLines(const fs::path& operationFile, const std::string& key) {
    std::vector<int> lines;
    try {
        const toml::table root = parseText(readText(operationFile), operationFile.string());
        const toml::node* v = child(root, key);
        if (!v) return lines;
        if (v->is_string()) {
            // As loadScript reads it: one record per line that is not blank.
            std::istringstream in(stringOf(*v));
            std::string line;
            for (int lineNo = 1; std::getline(in, line); ++lineNo) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (!line.empty()) lines.push_back(lineOf(*v) + lineNo);
            }
        } else if (const toml::array* a = v->as_array()) {
            // An array element is placed by its own position.
            for (const toml::node& e : *a) lines.push_back(lineOf(e));
        }
    } catch (const std::exception&) {
        // A source that no longer reads has no lines to give; the place stays the record's.
        lines.clear();
    }
    return lines;
}

void parseScenarioSource(std::string_view text, const std::string& fileName, ScenarioSource& sc) {
    loadScenarioRoot(parseText(text, fileName), sc);
}

OperationSource parseOperationSource(std::string_view text, const std::string& fileName,
                                     std::vector<Problem>& warnings) {
    // The sink is constructed before the plain overload runs and lasts until it returns, so it
    // spans every warning raised by that parse.
    WarningSink sink(&warnings);
    return parseOperationSource(text, fileName);
}

void parseScenarioSource(std::string_view text, const std::string& fileName, ScenarioSource& sc,
                         std::vector<Problem>& warnings) {
    WarningSink sink(&warnings);
    parseScenarioSource(text, fileName, sc);
}

Campaign loadSource(const fs::path& srcDir, std::vector<Problem>& warnings) {
    WarningSink sink(&warnings);
    return loadSource(srcDir);
}

Campaign loadSource(const fs::path& srcDir) {
    Campaign c;
    const PathInfo src = inspectPath(srcDir);
    // Anything but a folder fails: absent paths and plain files get "not a folder", and other
    // kinds get their own problem text.
    if (!src.folder())
        throw SourceError(Problem{srcDir.string(), {}, Problem::kWholeFile, 0,
                                  src.absent() || src.file() ? std::string("not a folder") : src.problem});
    Problem listError;
    const auto entries = listFolder(srcDir, &listError);
    if (!entries) throw SourceError(Problem{listError.file, {}, Problem::kWholeFile, 0, listError.message});
    for (const FolderEntry& e : *entries) {
        std::string name = e.path.filename().string();
        // Folder names are given to parseNumberedName with .dat appended, the form it reads.
        auto n = parseNumberedName(name + ".dat", "scenario", 1);
        // A non-folder entry is skipped unless it has a scenario name and could not be reached,
        // which is an error naming it.
        if (!e.info.folder()) {
            // A scenario folder that cannot be entered is named, not skipped.
            if (n && e.info.kind == PathKind::Unreachable)
                throw SourceError(Problem{e.path.string(), {}, Problem::kWholeFile, 0, e.info.problem});
            continue;
        }
        if (!n) {
            // A misnamed scenario folder would silently drop the whole scenario.
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            // Only folders whose lower-cased name starts with "scenario" but did not parse are
            // refused; any other folder is skipped.
            if (lower.starts_with("scenario"))
                throw SourceError(Problem{e.path.string(), {}, Problem::kWholeFile, 0,
                                          "not read: scenario folders are named scenario<n> in lower case, n " +
                                              limits::kScenario.rangeText() +
                                              " (or 0 for the shared un0.dat) without leading zeros (scenario3)"});
            continue;
        }
        // Scenarios 1..99 are played; scenario0 only supplies the shared un0.dat.
        if ((*n)[0] != 0 && !limits::kScenario.contains((*n)[0]))
            throw SourceError(Problem{e.path.string(), {}, Problem::kWholeFile, 0,
                                      "scenario numbers are " + limits::kScenario.rangeText() +
                                          " (and scenario0 for the shared un0.dat)"});
        // c is keyed by scenario number, and each folder is read in full before the next.
        c[(*n)[0]] = loadScenario(e.path, (*n)[0]);
    }
    if (c.empty()) throw SourceError(Problem{srcDir.string(), {}, Problem::kWholeFile, 0, "no scenario<n> folders"});
    return c;
}

}  // namespace qel::campaign
