// check DIR: reads every file of a compiled campaign folder and reports each
// problem on one line as "file: field: message".
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "CampaignSource.h"
#include "Commands.h"
#include "SourcePlace.h"
#include "Suggest.h"
#include "state/Bmp.h"
#include "state/ByteIO.h"
#include "state/MusicName.h"
#include "state/RecordFields.h"
#include "state/ScriptCommands.h"
#include "state/VictoryText.h"

namespace qel::campaign {

namespace {

// The first n characters of a UTF-8 text, control characters shown as '?'.
std::string firstCharacters(const std::string& utf8, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size() && n > 0; --n) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        out += c < 0x20 || c == 0x7F ? std::string("?") : utf8.substr(i, len);
        i += len;
    }
    return out;
}

// Why a record is no script command, and what was likely meant.
std::string unknownCommandMessage(const std::string& utf8) {
    if (!utf8.empty() && (utf8[0] == ' ' || utf8[0] == '\t'))
        return "unknown script command '" + firstCharacters(utf8, 3) +
               "' (a line must start with its command: remove the blanks in front)";
    // The command as written: '&' and the digits after it, half- or full-width.
    bool fullWidth = false;
    const std::string half = halfWidth(utf8, &fullWidth);
    std::size_t end = half.empty() || half[0] != '&' ? 0 : 1;
    while (end < half.size() && end < 3 && std::isdigit(static_cast<unsigned char>(half[end]))) ++end;
    std::string message = "unknown script command '" + firstCharacters(utf8, end >= 2 ? end : 3) + "'";
    const std::string code = half.substr(0, end);
    if (fullWidth && scriptCommandOf(code) != ScriptCommand::Unknown)
        return message + " (full-width characters: write the half-width '" + code + "')";
    // "&2" for "&02": a one-digit command.
    if (code.size() == 2) {
        const std::string padded = "&0" + code.substr(1);
        if (scriptCommandOf(padded) != ScriptCommand::Unknown)
            return message + " (did you mean '" + padded + "'? commands have two digits)";
    }
    return message + " (known: " + knownScriptCommands() + ")";
}

// Units of one side closer than this start with their ships on top of each other.
constexpr int kStackedDistance = 60;

class Checker {
public:
    Checker(fs::path dir, fs::path sources) : dir_(std::move(dir)), sources_(std::move(sources)) {}

    std::vector<Problem> problems;
    std::vector<Problem> advice;

    void run() {
        std::set<int> scenarios;
        std::map<int, std::set<int>> stages;
        Problem error;
        const auto entries = listFolder(dir_, &error);
        if (!entries) {
            add(error.file, "-", error.message);
            return;
        }
        for (const FolderEntry& e : *entries) {
            std::string name = e.path.filename().string();
            if (auto n = parseNumberedName(name, "c", 1)) scenarios.insert((*n)[0]);
            if (auto d = parseNumberedName(name, "d", 2)) {
                scenarios.insert((*d)[0]);
                stages[(*d)[0]].insert((*d)[1]);
            }
        }
        if (scenarios.empty()) add(dir_.string(), "-", "no scenario or stage files");
        for (int n : scenarios) checkScenario(n, stages[n]);
        checkIcons();
    }

private:
    fs::path dir_;
    fs::path sources_;  // the campaign sources the folder was built from; empty when unknown
    std::set<std::string> musicChecked_;

    // A problem or advice; a field that came from a source also names its source place.
    Problem located(const std::string& file, const std::string& field, const std::string& msg) const {
        std::string place = qel::data::sourcePlace(file, field, sources_);
        return Problem{file, field, 0, 0, place.empty() ? msg : msg + " [source: " + place + "]"};
    }
    void add(const std::string& file, const std::string& field, const std::string& msg) {
        problems.push_back(located(file, field, msg));
    }
    void advise(const std::string& file, const std::string& field, const std::string& msg) {
        advice.push_back(located(file, field, "warning: " + msg));
    }

    // The bytes of a file of the folder. An absent file adds `ifMissing` when
    // one is given; a file that is there but cannot be read (a folder, a
    // symbolic link loop, no permission) always adds why, and the check goes
    // on with the rest of the folder.
    std::optional<std::vector<std::uint8_t>> bytes(const std::string& name,
                                                   const std::string& ifMissing = {}) {
        if (pathAbsent(dir_ / name)) {
            if (!ifMissing.empty()) add(name, "-", ifMissing);
            return std::nullopt;
        }
        Problem problem;
        auto b = readFileBytes(dir_ / name, &problem);
        if (!b) add(name, "-", "cannot read: " + problem.text());
        return b;
    }

    // The readers' warnings name their file and field too.
    void addDiagnostics(const Diagnostics& d) {
        for (const Problem& w : d.warnings) add(w.file, w.field, w.message);
    }

    // A music file named by a stage or a script: a file the game plays (musicRelativePath).
    void checkMusic(const std::string& file, const std::string& field, const Text& t) {
        if (t.empty()) return;
        const std::string name = t.toUtf8();
        const fs::path relative = musicRelativePath(t);
        if (relative.empty()) {
            add(file, field, "music file '" + name + "' " + std::string(kMusicNameRule));
            return;
        }
        const std::string path = relative.generic_string();
        // bytes() names a file that is there but cannot be read; a folder or
        // nothing at that name is a file the game cannot play.
        if (pathAbsent(dir_ / relative) || inspectPath(dir_ / relative).kind == PathKind::Folder) {
            add(file, field, "music file '" + name + "' is not in the folder" + musicHint());
            return;
        }
        if (!musicChecked_.insert(path).second) return;
        auto b = bytes(path);
        if (b && (b->size() < 14 || std::memcmp(b->data(), "MThd", 4) != 0))
            add(path, "header", "not a Standard MIDI File");
    }

    // What the author can do about a missing music file: the names that are there (a misspelt
    // name is the usual cause) and how the bundled songs are made.
    std::string musicHint() {
        std::vector<std::string> present;
        for (const FolderEntry& e : listFolder(dir_, nullptr).value_or(std::vector<FolderEntry>{})) {
            std::string n = e.path.filename().string();
            std::string ext = e.path.extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            if (ext == ".mid") present.push_back(n);
        }
        std::sort(present.begin(), present.end());
        if (present.empty())
            return " (no .mid file at all: make them with 'qelvarin-assets all SRC DIR' or copy them in)";
        std::string list;
        for (const std::string& n : present) list += (list.empty() ? "" : ", ") + n;
        return " (present: " + list + ")";
    }

    static std::optional<int> decimal(std::string_view s) {
        if (s.empty() || s.size() > 5) return std::nullopt;
        int v = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + (c - '0');
        }
        return v;
    }

    // The argument follows the command without a blank ("&083", not "&08 3").
    static std::string spaceHint(std::string_view arg) {
        return !arg.empty() && (arg[0] == ' ' || arg[0] == '\t')
                   ? " (write the number right after the command)"
                   : "";
    }

    struct ScriptFacts {
        bool present = false;
        bool endsCampaign = false;
    };

    // Checks one script and applies its "&08" to the own roster's availability. `scene` tells
    // whether the star-map panel is shown when the script starts and is left as the script leaves
    // it: the game shows it for the first briefing and hides the battle screen before an epilogue
    // without showing it, so only "&04" makes the texts visible and the clicks possible there.
    ScriptFacts checkScript(int n, int k, int phase, std::array<int, kRosterSize + 1>& status, bool& scene) {
        ScriptFacts facts;
        std::string name = scriptFileName(n, k, phase);
        auto b = bytes(name, phase == 1 ? "briefing script missing" : "epilogue script missing");
        if (!b) return facts;
        facts.present = true;
        if (b->size() % 256 != 0) add(name, "size", "not a whole number of 256-byte records (truncated)");
        Diagnostics diag;
        ScriptRecords rec = decodeScriptFile(*b, name, diag);
        addDiagnostics(diag);
        ScriptCommand previous = ScriptCommand::Unknown;
        for (size_t i = 0; i < rec.size(); ++i) {
            const Text& t = rec[i];
            if (t.empty()) break;
            std::string field = "record " + std::to_string(i + 1);
            std::string_view s = t.sjis();
            const ScriptCommand cmd = scriptCommandOf(s);
            std::string_view arg = scriptArgument(s);
            if (cmd == ScriptCommand::Unknown) {
                add(name, field, unknownCommandMessage(t.toUtf8()));
                continue;
            }
            if (cmd == ScriptCommand::EndScript) break;
            // The text box holds one "&02" line: a second one right after it replaces the
            // first before the player can read it.
            if (cmd == ScriptCommand::WriteText && previous == ScriptCommand::WriteText)
                add(name, field,
                    "replaces the text of record " + std::to_string(i) +
                        " at once (put \"&01\" between them)");
            previous = cmd;
            if (cmd == ScriptCommand::ShowScene) scene = true;
            if (cmd == ScriptCommand::HideScreens) scene = false;
            // The game brings the star-map panel up by itself for a text or a click while no
            // screen is shown, so the player sees it and can go on; it is advice, since that
            // is seldom the scene change the author meant. Said once per script.
            if ((cmd == ScriptCommand::WaitForClick || cmd == ScriptCommand::WriteText ||
                 cmd == ScriptCommand::WriteStrength) &&
                !scene) {
                advise(name, field,
                       std::string(cmd == ScriptCommand::WaitForClick ? "waits for a click" : "writes text") +
                           " while no screen is shown: the game brings up the star-map panel here to show "
                           "it (start the script with \"&04\" to choose the scene yourself)");
                scene = true;
            }
            if (cmd == ScriptCommand::SetMusic) {
                Text m;
                m.setSjis(arg);
                checkMusic(name, field, m);
            } else if (cmd == ScriptCommand::EndCampaign) {
                if (phase == 1)
                    add(name, field, "\"&06\" in a briefing ends the campaign before the operation");
                facts.endsCampaign = true;
            } else if (cmd == ScriptCommand::Join) {
                auto v = decimal(arg);
                if (!v || *v < 1 || *v > kRosterSize)
                    add(name, field,
                        "\"&08\" needs a commander number 1..20, not '" + std::string(arg) + "'" +
                            spaceHint(arg));
                else
                    status[static_cast<size_t>(*v)] = 1;
            } else if (cmd == ScriptCommand::SetScene) {
                auto v = decimal(arg);
                if (!v || *v > 255)
                    add(name, field,
                        "\"&12\" needs a scene number 0..5 or 254, not '" + std::string(arg) + "'" +
                            spaceHint(arg));
                else if (*v > 5 && *v != 254)
                    add(name, field,
                        "\"&12\" scene " + std::to_string(*v) + " does nothing (scenes 0..5 and 254)");
            }
        }
        return facts;
    }

    void checkScenario(int n, const std::set<int>& ops) {
        // Scenario file: title and description lines.
        std::string cName = scenarioFileName(n);
        if (!limits::kScenario.contains(n)) add(cName, "-", "scenario numbers are " + limits::kScenario.rangeText());
        if (auto b = bytes(cName, "scenario file missing: the scenario cannot be chosen")) {
            size_t start = 0, lineNo = 1;
            for (size_t i = 0; i <= b->size(); ++i) {
                if (i == b->size() || (*b)[i] == '\n') {
                    size_t len = i - start - ((i > start && (*b)[i - 1] == '\r') ? 1 : 0);
                    if (len > 255) add(cName, "line " + std::to_string(lineNo), "longer than 255 bytes");
                    start = i + 1;
                    ++lineNo;
                }
            }
            ScenarioInfo info = decodeScenarioFile(*b);
            if (info.title.empty())
                add(cName, "title", "empty: the scenario has no name in the new-game dialog");
        }

        // Unit file, or the shared fallback.
        std::string uName = unitFileName(n);
        if (pathAbsent(dir_ / uName)) uName = kFallbackUnitFileName;
        UnitFileData units;
        bool haveUnits = false;
        if (auto b = bytes(uName)) {
            if (b->size() != kUnitFileSize)
                add(uName, "size",
                    std::to_string(b->size()) + " bytes, expected " + std::to_string(kUnitFileSize));
            Diagnostics diag;
            units = decodeUnitFile(*b, uName, diag);
            addDiagnostics(diag);
            haveUnits = true;
            checkUnits(uName, units);
        } else if (pathAbsent(dir_ / uName)) {
            add(unitFileName(n), "-", "unit file missing (and no un0.dat)");
        }

        // Operations in campaign order.
        if (ops.empty()) {
            add(cName, "operations", "no stage files d" + std::to_string(n) + "_<k>.dat");
            return;
        }
        int count = std::min(*ops.rbegin(), 20);
        if (*ops.rbegin() > 20)
            add(stageFileName(n, *ops.rbegin()), "-", "operations above 20 are never played");
        std::array<int, kRosterSize + 1> status{};
        if (haveUnits)
            for (int i = 1; i <= kRosterSize; ++i)
                status[static_cast<size_t>(i)] = units.rosters[0][static_cast<size_t>(i)].status();
        status[1] = 1;  // the player's own commander
        bool ended = false;
        bool scene = true;  // a new game shows the star map before the first briefing
        for (int k = 1; k <= count; ++k) {
            if (!ops.count(k)) {
                add(stageFileName(n, k), "-",
                    "missing: operation " + std::to_string(k) + " of " + std::to_string(count) +
                        " has no stage file");
                // Its scripts are still read when they are there, so that a commander who joins
                // in them is not reported again as unavailable in a later operation.
                if (!pathAbsent(dir_ / scriptFileName(n, k, 1))) checkScript(n, k, 1, status, scene);
                scene = false;
                if (!pathAbsent(dir_ / scriptFileName(n, k, 2)) && checkScript(n, k, 2, status, scene).endsCampaign)
                    ended = true;
                continue;
            }
            if (ended)
                add(stageFileName(n, k), "-",
                    "never played: an earlier epilogue ends the campaign with \"&06\"");
            checkScript(n, k, 1, status, scene);
            checkStage(n, k, haveUnits ? &units : nullptr, status);
            checkTerrain(n, k);
            scene = false;  // the operation ends with neither screen shown
            ScriptFacts epi = checkScript(n, k, 2, status, scene);
            if (epi.endsCampaign) ended = true;
            if (k == count && epi.present && !epi.endsCampaign)
                add(scriptFileName(n, k, 2), "-", "the last epilogue does not end the campaign with \"&06\"");
        }
    }

    // The decoder has already bounded every value by what the game accepts
    // (and said so); what is left to report is advice: values the game
    // computes with but that make no sense in a scenario.
    template <std::size_t N, std::size_t W>
    void checkAdvice(const std::string& file, const std::string& record, const RecordField (&table)[N],
                     const std::array<std::int16_t, W>& words) {
        for (const RecordField& f : table) {
            const int v = words[static_cast<size_t>(f.word)];
            if (f.limit->advised(v)) continue;
            // Built from sources, compile has already said so at the source line.
            if (!sources_.empty()) continue;
            advise(file, record + std::string(f.name),
                   std::to_string(v) + " is outside the advised " + f.limit->advisedText() + " (" +
                       std::string(f.limit->advice) + "; the game accepts " + f.limit->rangeText() + ")");
        }
    }

    void checkUnits(const std::string& file, const UnitFileData& u) {
        for (int t = 1; t <= kShipTypes; ++t)
            checkAdvice(file, "shipType[" + std::to_string(t) + "].", fields::kShipType,
                        u.shipTypes[static_cast<size_t>(t)].w);
        for (int side = 0; side < kSides; ++side)
            for (int i = 1; i <= kRosterSize; ++i)
                checkAdvice(file, "roster[" + std::to_string(side) + "][" + std::to_string(i) + "].",
                            fields::kCommander, u.rosters[static_cast<size_t>(side)][static_cast<size_t>(i)].w);
    }

    // Advice on the start of a battle: units set up on top of each other, units
    // that start within firing range of an enemy, a time limit that decides nothing.
    void lintStart(const std::string& name, const StageFileData& st) {
        struct Placed {
            int side, slot, x, y;
        };
        std::vector<Placed> placed;
        for (int s = 0; s < kSides; ++s)
            for (int slot = 0; slot < kSlots; ++slot) {
                const StageUnitEntry& e = st.units[static_cast<size_t>(s)][static_cast<size_t>(slot)];
                if (e.inUse == 1) placed.push_back({s, slot, e.x, e.y});
            }
        auto field = [](const Placed& p) {
            return "unit[" + std::to_string(p.side) + "][" + std::to_string(p.slot) + "]";
        };
        auto unitName = [](const Placed& p) {
            return std::string(p.side == 0 ? "the own " : "the enemy's ") + kSlotKeys[p.slot];
        };
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (std::size_t j = i + 1; j < placed.size(); ++j) {
                const Placed &a = placed[i], &b = placed[j];
                const double d = std::hypot(a.x - b.x, a.y - b.y);
                const std::string apart = std::to_string(static_cast<int>(d));
                if (a.side == b.side && d < kStackedDistance)
                    advise(name, field(b) + ".x",
                           unitName(b) + " starts " + apart + " from " + unitName(a) + ": their ships overlap (set "
                           "them at least " + std::to_string(kStackedDistance) + " apart)");
                else if (a.side != b.side && d < kFleetRange)
                    advise(name, field(b) + ".x",
                           unitName(b) + " starts " + apart + " from " + unitName(a) + ", within firing range (" +
                               std::to_string(kFleetRange) + "): they fire from the first moment");
            }
        for (int s = 0; s < kSides; ++s)
            if (st.winByTime[s] != 1 && st.timeLimit[s] != 0)
                advise(name, "timeLimit[" + std::to_string(s) + "]",
                       std::to_string(st.timeLimit[s]) +
                           " decides nothing: this side is not on the clock (set on_clock = true, or leave "
                           "time_limit out)");
    }

    void checkTerrain(int n, int k) {
        std::string name = terrainFileName(n, k);
        auto b = bytes(name);
        if (!b) return;  // optional: the previous map stays
        if (b->size() != kTerrainFileSize)
            add(name, "size",
                std::to_string(b->size()) + " bytes, expected " + std::to_string(kTerrainFileSize));
        for (size_t i = 0; i < std::min(b->size(), kTerrainFileSize); ++i) {
            if ((*b)[i] > 4) {
                add(name, "cell x" + std::to_string(i / kMapCells) + " y" + std::to_string(i % kMapCells),
                    "terrain kind " + std::to_string((*b)[i]) + " is outside 0..4");
            }
        }
    }

    void checkStage(int n, int k, const UnitFileData* units, const std::array<int, kRosterSize + 1>& status) {
        std::string name = stageFileName(n, k);
        auto b = bytes(name);
        if (!b) return;
        if (b->size() != kStageFileSize)
            add(name, "size",
                std::to_string(b->size()) + " bytes, expected " + std::to_string(kStageFileSize));
        // The switches as they stand in the file (the decoder may clamp them).
        ByteReader r(*b);
        auto rawSwitch = [&](size_t off, const std::string& field) {
            r.seek(off);
            int v = r.u8();
            if (v > 1) add(name, field, std::to_string(v) + " is not 0 or 1");
        };
        for (int s = 0; s < kSides; ++s) {
            std::string ss = "[" + std::to_string(s) + "]";
            rawSwitch(0 + static_cast<size_t>(s), "winByFlagship" + ss);
            rawSwitch(2 + static_cast<size_t>(s), "winByAllFleets" + ss);
            rawSwitch(4 + static_cast<size_t>(s), "winByTime" + ss);
            for (int j = 0; j < kBatteries; ++j)
                rawSwitch(14 + static_cast<size_t>(s * 5 + j),
                          "winByBattery" + ss + "[" + std::to_string(j) + "]");
        }
        Diagnostics diag;
        StageFileData st = decodeStageFile(*b, name, diag);
        addDiagnostics(diag);
        checkMusic(name, "stageMusic", st.music);

        auto inPlay = [&](int side, int slot) {
            return st.units[static_cast<size_t>(side)][static_cast<size_t>(slot)].inUse == 1;
        };
        for (int s = 0; s < kSides; ++s) {
            std::string ss = "[" + std::to_string(s) + "]";
            if (st.winByTime[s] == 1 && st.timeLimit[s] < 1)
                add(name, "timeLimit" + ss, "a side on the clock needs a time limit of at least 1");
            bool fleets = false, batteries = false;
            for (int slot = 0; slot < kSlots; ++slot) {
                if (inPlay(s, slot)) (isFleetSlot(slot) ? fleets : batteries) = true;
            }
            auto typeOk = [&](const std::string& field, int t) {
                if (!limits::kShipTypeInPlay.contains(t)) {
                    add(name, field + ss,
                        "ship type " + std::to_string(t) + " is outside " + limits::kShipTypeInPlay.rangeText());
                } else if (units && units->shipTypes[static_cast<size_t>(t)].durability() < 1) {
                    add(name, field + ss,
                        "ship type " + std::to_string(t) + " has no durability (empty entry?)");
                }
            };
            if (fleets) typeOk("fleetShipType", st.fleetShipType[s]);
            if (batteries) typeOk("batteryShipType", st.batteryShipType[s]);
            if (!fleets && !batteries) add(name, s == 0 ? "own units" : "enemy units", "no unit in play");

            std::map<int, int> fleetOf;  // commander -> fleet slot
            for (int slot = 0; slot < kSlots; ++slot) {
                const StageUnitEntry& e = st.units[static_cast<size_t>(s)][static_cast<size_t>(slot)];
                std::string f = "unit" + ss + "[" + std::to_string(slot) + "].";
                if (e.inUse != 0 && e.inUse != 1)
                    add(name, f + "inUse", std::to_string(e.inUse) + " is not 0 or 1");
                if (e.inUse != 1) continue;
                for (const auto& field : fields::kStageUnit) {
                    if (field.member == &StageUnitEntry::inUse) continue;
                    const int v = e.*field.member;
                    if (!field.inPlay->contains(v))
                        add(name, f + std::string(field.name),
                            std::to_string(v) + " is outside " + field.inPlay->rangeText());
                }
                if (e.commander < 1 || e.commander > kRosterSize || !units) continue;
                const CommanderRecord& c =
                    units->rosters[static_cast<size_t>(s)][static_cast<size_t>(e.commander)];
                bool player = s == 0 && e.commander == 1;
                std::string who = "commander " + std::to_string(e.commander);
                if (!player && c.leadership() < 1)
                    add(name, f + "commander",
                        who + " has leadership " + std::to_string(c.leadership()) +
                            " and cannot lead any ship" +
                            (c.name.empty() ? std::string(" (the roster has no commander ") +
                                                  std::to_string(e.commander) + " on this side)"
                                            : std::string()));
                if (s == 0 && isFleetSlot(slot) && !player && status[static_cast<size_t>(e.commander)] == 0)
                    add(name, f + "commander",
                        who +
                            " is not available (status 0; no \"&08\" before this "
                            "operation): the fleet stays out of play");
                // Stage set-up cuts a unit to its commander's leadership; more ships in the file
                // are never seen. The player's leadership is chosen in the new-game dialog and
                // grows, so the player's own units are not judged here.
                if (!player && c.leadership() >= 1 && e.shipCount > c.leadership())
                    add(name, f + "shipCount",
                        std::to_string(e.shipCount) + " ships, but " + who + " can lead only " +
                            std::to_string(c.leadership()) + " (leadership): write at most " +
                            std::to_string(c.leadership()) + " or give the unit a commander with more");
                if (isFleetSlot(slot)) {
                    auto [it, fresh] = fleetOf.emplace(e.commander, slot);
                    if (!fresh)
                        add(name, f + "commander",
                            who + " already leads the fleet in slot " + std::to_string(it->second));
                }
            }
        }
        lintStart(name, st);
        // The own flagship fleet must be in play (and its commander available).
        const StageUnitEntry& flag = st.units[0][0];
        if (flag.inUse != 1)
            add(name, "unit[0][0].inUse",
                "the own flagship fleet is not in play: every operation needs an own flagship fleet "
                "(units.flagship in [own], with in_use left out or true)");

        // Every own victory condition must be reachable, and there must be one.
        bool any = false;
        if (st.winByFlagship[0] == 1) {
            any = true;
            if (!inPlay(1, 0)) add(name, "winByFlagship[0]", "the enemy flagship fleet is not in play");
        }
        if (st.winByAllFleets[0] == 1) {
            any = true;
            bool f = false;
            for (int slot = 0; slot < kFleetSlots; ++slot) f = f || inPlay(1, slot);
            if (!f) add(name, "winByAllFleets[0]", "the enemy has no fleet in play");
        }
        for (int s = 0; s < kSides; ++s)
            for (int j = 0; j < kBatteries; ++j) {
                if (st.winByBattery[s][static_cast<size_t>(j)] != 1) continue;
                if (s == 0) any = true;
                if (!inPlay(1 - s, 5 + j))
                    add(name, "winByBattery[" + std::to_string(s) + "][" + std::to_string(j) + "]",
                        std::string(s == 0 ? "enemy" : "own") + " battery " + std::to_string(j + 1) +
                            " is not in play");
            }
        if (st.winByTime[1] == 1) any = true;
        // The opening dialog describes a side without the flagship condition as having to
        // destroy all enemy fleets; the stage should then really have that condition.
        for (int s = 0; s < kSides; ++s) {
            if (st.winByFlagship[s] == 0 && st.winByAllFleets[s] == 0 && (s == 1 || any))
                add(name, "winByAllFleets[" + std::to_string(s) + "]",
                    "0, but the victory text shown to the player will say \"" + victoryText(st, s).toUtf8() +
                        "\" (set the flagship or the all-fleets condition)");
        }
        if (!any) add(name, "victory", "the own side has no victory condition: the operation cannot be won");
    }

    void checkIcons() {
        const std::string make = " (make it with 'qelvarin-assets all SRC DIR' or copy it in)";
        auto strip = bytes("rc1.bmp", "icon strip missing: no unit icons are shown" + make);
        auto mask = bytes("rc1m.bmp", "icon mask missing: no unit icons are shown" + make);
        auto le = [](const std::vector<std::uint8_t>& b, size_t o, int n) {
            std::uint32_t v = 0;
            for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[o + static_cast<size_t>(i)];
            return v;
        };
        if (strip) {
            const auto& b = *strip;
            const std::size_t reported = problems.size();
            const std::string offset = std::to_string(bmp::kPixelOffset8);
            if (b.size() < bmp::kPixelOffset8 || b[0] != 'B' || b[1] != 'M') {
                add("rc1.bmp", "header", "not a bitmap with a " + offset + "-byte header and colour table");
            } else {
                if (le(b, 10, 4) != bmp::kPixelOffset8)
                    add("rc1.bmp", "bfOffBits", "pixel data must start at byte " + offset);
                if (le(b, 14, 4) != bmp::kInfoHeaderBytes)
                    add("rc1.bmp", "biSize",
                        "information header must be " + std::to_string(bmp::kInfoHeaderBytes) + " bytes");
                if (le(b, 28, 2) != 8) add("rc1.bmp", "biBitCount", "must be an 8-bit bitmap");
                if (le(b, 30, 4) != 0) add("rc1.bmp", "biCompression", "must be uncompressed");
                if (static_cast<std::int32_t>(le(b, 18, 4)) < 192 ||
                    static_cast<std::int32_t>(le(b, 22, 4)) < 32)
                    add("rc1.bmp", "size", "must hold six 32 x 32 icons in a row (192 x 32)");
                std::uint32_t size = le(b, 2, 4);
                if (size != b.size()) add("rc1.bmp", "bfSize", "does not match the file size");
                if (size > bmp::kPixelOffset8 && size - bmp::kPixelOffset8 > bmp::kMaxPixelBytes)
                    add("rc1.bmp", "pixels",
                        "more than " + std::to_string(bmp::kMaxPixelBytes) + " pixel bytes");
                std::set<std::uint32_t> seen;
                bool repeated = false;
                for (int i = 0; i < 256; ++i) {
                    std::uint32_t c = le(b, bmp::kHeaderBytes + 4 * static_cast<size_t>(i), 3);
                    if (!seen.insert(c).second) {
                        repeated = true;
                    } else if (repeated) {
                        add("rc1.bmp", "colour table",
                            "entry " + std::to_string(i) + " is a new colour after a repeat");
                        break;
                    }
                }
            }
            // Whatever the fields above let through, the game reads the strip
            // with this check: a strip it refuses shows no icons.
            bmp::Strip8 read;
            Problem why;
            if (problems.size() == reported && !bmp::readStrip8(b, read, &why))
                add("rc1.bmp", "header", "the game does not take it (" + why.text() + "): no unit icons are shown");
        }
        if (mask) {
            const auto& b = *mask;
            if (b.size() < 62 || b[0] != 'B' || b[1] != 'M') {
                add("rc1m.bmp", "header", "not a bitmap");
            } else {
                if (le(b, 28, 2) != 1) add("rc1m.bmp", "biBitCount", "the mask must be monochrome (1 bit)");
                if (strip && strip->size() >= 26 &&
                    (le(b, 18, 4) != le(*strip, 18, 4) || le(b, 22, 4) != le(*strip, 22, 4)))
                    add("rc1m.bmp", "size", "must have the size of rc1.bmp");
            }
        }
    }
};

}  // namespace

}  // namespace qel::campaign

namespace qel::data {

using qel::campaign::Checker;

void printCheckHelp() {
    std::printf(
        "Usage: qelvarin-data check DIR\n\n"
        "Reads every file of the campaign folder DIR and prints one line per problem as\n"
        "\"file: field: message\": values out of range, unknown script commands, missing scripts,\n"
        "a last epilogue without \"&06\", missing music files, stages whose own flagship fleet is\n"
        "not in play, commanders who cannot lead, units with more ships than their commander\n"
        "can lead, unreachable victory conditions, a broken icon strip. Exit status 1 when\n"
        "anything is wrong; otherwise prints OK and exits with 0.\n\n"
        "Warnings (advice) are printed too and do not fail: values outside the advised\n"
        "range, script clicks or texts while no screen is shown, units of one side starting\n"
        "on top of each other or within an enemy's firing range, a time limit on a side\n"
        "that is not on the clock.\n");
}

CheckReport checkFolder(const fs::path& dir, const fs::path& sources) {
    Checker ch(dir, sources);
    try {
        ch.run();
    } catch (const std::exception& e) {
        ch.problems.push_back(Problem{"-", "-", 0, 0, e.what()});
    }
    return {std::move(ch.problems), std::move(ch.advice)};
}

int runCheck(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::cerr << "usage: qelvarin-data check DIR\n";
        return 2;
    }
    if (const PathInfo d = inspectPath(args[0]); !d.folder()) {
        std::cout << args[0] << ": -: " << (d.absent() || d.file() ? std::string("not a folder") : d.problem)
                  << "\n";
        return 1;
    }
    const CheckReport report = checkFolder(args[0]);
    for (const Problem& p : report.problems) std::cout << p << "\n";
    for (const Problem& a : report.advice) std::cout << a << "\n";
    if (!report.problems.empty()) return 1;
    std::cout << (report.advice.empty() ? "OK\n" : "OK (with warnings)\n");
    return 0;
}

}  // namespace qel::data
