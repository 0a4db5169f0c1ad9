/*
 * Holds the statistics of a series of seeded runs, and the parameter sweep that repeats a series
 * over edited copies of the scenario files. Win rates get a Wilson score interval and an estimate
 * of how many runs would narrow it; DecisionTally groups decided runs by winning side and
 * condition; printSeriesWarnings merges warnings across runs. Each --sweep text becomes a
 * SweepRange whose SweepKey knows the allowed values, how to write a value into decoded stage or
 * unit data and, for some keys, the cap the battle applies. runSweep copies the data folder to a
 * temporary folder, rewrites the two files there through SweepFiles for each cell, calls the
 * series callback on that folder and prints one JSON document.
 */
#include "Series.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <random>
#include <regex>

#include "state/FilesIo.h"
#include "state/FilesUnitStage.h"

namespace qel::sim {

namespace fs = std::filesystem;
using tools::Json;

namespace {

// The two-sided normal quantile for 95 %, used both for the interval and for the runs estimate.
constexpr double kZ = 1.96;  // 95 %

double halfWidth(const Interval& i) {
    return (i.high - i.low) / 2;
}

}  // namespace

// Wilson score interval for wins out of n, clipped to 0..1; for n <= 0 it returns a default
// Interval. E.g. 6 wins of 10: p = 0.6, denominator 1.384, centre 0.572, half width 0.260,
// interval about 0.31–0.83.
Interval wilsonInterval(int wins, int n) {
    if (n <= 0) return {};
    const double p = static_cast<double>(wins) / n;
    const double z2 = kZ * kZ;
    const double denom = 1 + z2 / n;
    const double centre = (p + z2 / (2.0 * n)) / denom;
    const double half = kZ / denom * std::sqrt(p * (1 - p) / n + z2 / (4.0 * n * n));
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// Searches upward from n for the smallest run count whose interval, at the same win fraction, has
// a half width at most target; with no runs the fraction 0.5, the widest case, is assumed.
int runsForHalfWidth(int wins, int n, double target) {
    const double p = n > 0 ? static_cast<double>(wins) / n : 0.5;
    // Steps by one below 100 runs, then by one percent of m, so the answer may overshoot the exact
    // minimum by about that step; 100000 is returned when the search reaches its bound.
    for (int m = std::max(n, 1); m <= 100000; m = m < 100 ? m + 1 : m + std::max(1, m / 100)) {
        // Wins are rounded so the fraction p is kept at the larger count.
        const int w = static_cast<int>(std::lround(p * m));
        if (halfWidth(wilsonInterval(w, m)) <= target) return m;
    }
    return 100000;
}

// Returns nothing for an undecided run or one without a decision tick, so only decided runs are
// tallied.
std::optional<Decision> DecisionTally::classify(const GameState& g, const OperationRun& run) {
    if (run.outcome == OperationOutcome::Undecided || !run.decidedAt) return std::nullopt;
    // The winner's condition as the judge saw it; a double verdict goes to the own side.
    const int w = run.outcome == OperationOutcome::OwnWon ? 0 : 1;
    const size_t a = static_cast<size_t>(w), o = static_cast<size_t>(1 - w);
    std::string condition;
    // The checks run in this order, so a run meeting several conditions is named by the first:
    // flagship, then battery, then all fleets, then the time limit.
    if (g.winByFlagship[a] == 1 && g.flagshipDestroyed[a] == 1)
        condition = "flagship";
    else if (g.batteryTargetDestroyed[a] == 1)
        condition = "battery";
    else if (g.winByAllFleets[a] == 1 && g.allFleetsDestroyed[a] == 1)
        condition = "allFleets";
    else if (g.winByTime[o] == 1)
        condition = "timeLimit";
    else
        condition = "other";
    return Decision{w == 0 ? "own" : "enemy", condition, *run.decidedAt};
}

// Runs and decision ticks are summed per (side, condition) pair; toJson divides them for the mean.
void DecisionTally::add(const Decision& d) {
    Entry& e = entries_[{d.side, d.condition}];
    ++e.runs;
    e.timeSum += d.at;
}

// Prints each distinct warning once, in order of first appearance across runs, with how many runs
// gave it; a warning repeated within one run counts once for that run. E.g. over 3 runs, a warning
// from runs 0 and 2 prints "on 2 of 3 seeds".
void printSeriesWarnings(const std::vector<std::vector<RunWarning>>& perRun, const std::string& label) {
    const std::size_t runs = perRun.size();
    std::vector<RunWarning> order;
    std::map<RunWarning, int> seeds;
    for (const auto& run : perRun) {
        std::vector<RunWarning> seen;
        for (const RunWarning& w : run) {
            if (std::find(seen.begin(), seen.end(), w) != seen.end()) continue;
            seen.push_back(w);
            // seeds[w] counts runs; its first increment also fixes the print order.
            if (seeds[w]++ == 0) order.push_back(w);
        }
    }
    for (const RunWarning& w : order) {
        std::cerr << "warning: " << label << w.what;
        // With a single run no count is printed.
        if (runs > 1) {
            const int n = seeds[w];
            if (static_cast<std::size_t>(n) == runs)
                std::cerr << " on all " << runs << " seeds";
            else
                std::cerr << " on " << n << " of " << runs << " seeds";
        }
        if (!w.why.empty()) std::cerr << ": " << w.why;
        std::cerr << "\n";
    }
}

// Pairs with more runs come first; stable_sort keeps the container's order among equal counts.
// Every entry has at least one run, since add creates and increments it together, so the mean
// never divides by zero.
Json DecisionTally::toJson() const {
    std::vector<std::pair<std::pair<std::string, std::string>, Entry>> v(entries_.begin(), entries_.end());
    std::stable_sort(v.begin(), v.end(),
                     [](const auto& x, const auto& y) { return x.second.runs > y.second.runs; });
    Json out = Json::array();
    for (const auto& [key, e] : v)
        out.push_back(Json{{"side", key.first},
                           {"condition", key.second},
                           {"runs", e.runs},
                           {"meanDecidedAt", e.timeSum / e.runs}});
    return out;
}

// Always writes ownWinRate95; the warning fires only when asked and the half width exceeds 10
// points, e.g. 6 wins of 10 gives ±26.
void addInterval(Json& summary, int ownWins, int runs, const std::string& what, bool warn) {
    const Interval i = wilsonInterval(ownWins, runs);
    summary["ownWinRate95"] = Json::array({i.low, i.high});
    if (warn && runs > 0 && halfWidth(i) > 0.10) {
        std::cerr << "warning: " << what << "the own win rate " << std::lround(100.0 * ownWins / runs)
                  << " % has a 95 % interval of " << std::lround(100 * i.low) << "–"
                  << std::lround(100 * i.high) << " % (±" << std::lround(100 * halfWidth(i))
                  << " points); about " << runsForHalfWidth(ownWins, runs, 0.10)
                  << " runs would narrow it to ±10 points\n";
    }
}

// ---------------------------------------------------------------- sweeps

namespace {

// Every sweep error is a std::invalid_argument, caught in runSweep, which removes its work folder
// and returns 1.
[[noreturn]] void sweepFail(const std::string& msg) {
    throw std::invalid_argument(msg);
}

// Any text but "own" means the enemy side, index 1; the key patterns admit only own and enemy.
int sideOf(const std::string& s) {
    return s == "own" ? 0 : 1;
}

// Any unmatched field falls back to commander; the unit pattern admits only these five names.
std::int16_t& unitField(StageUnitEntry& e, const std::string& f) {
    if (f == "ships") return e.shipCount;
    if (f == "x") return e.x;
    if (f == "y") return e.y;
    if (f == "heading") return e.heading;
    return e.commander;
}

// Reads a whole file or throws with its path and the read problem.
std::vector<std::uint8_t> bytesOf(const fs::path& p) {
    Problem problem;
    auto b = readFileBytes(p, &problem);
    if (!b) sweepFail(p.string() + ": " + problem.text());
    return *b;
}

// The most values of one key, and the most pairs of values of two.
constexpr long kMaxSweepValues = 200;
constexpr std::size_t kMaxSweepCells = 400;

}  // namespace

// Matches the key against four patterns and returns its allowed range, an apply function that
// writes a value into decoded stage or unit data, and for ships and leadership a cap function; an
// unknown key throws with the list of forms.
SweepKey sweepKey(const std::string& key, int playerLeadership) {
    static const std::regex unit(
        R"((own|enemy)\.units\.(flagship|fleet[1-4]|battery[1-5])\.(ships|x|y|heading|commander))");
    static const std::regex side(R"((own|enemy)\.(fleet_ship_type|battery_ship_type|time_limit))");
    static const std::regex type(R"(ship_types\.([1-8])\.(attack|defence|mobility|durability|turn_rate))");
    static const std::regex commander(
        R"(commanders\.(own|enemy)\.(\d+)\.(attack|defence|mobility|leadership))");
    SweepKey s;
    s.key = key;
    auto range = [&](long lo, long hi) {
        s.lo = lo;
        s.hi = hi;
    };
    std::smatch k;
    if (std::regex_match(key, k, unit)) {
        const int sd = sideOf(k[1]);
        int slot = 0;
        const std::string slotName = k[2];
        // Unit slots: flagship 0, fleetN N (1–4), batteryN 4 + N (5–9); the digit after "fleet" or
        // "battery" is read directly.
        if (slotName.starts_with("fleet")) slot = slotName[5] - '0';
        if (slotName.starts_with("battery")) slot = 4 + (slotName[7] - '0');
        const std::string field = k[3];
        if (field == "ships") range(1, kMaxShips);
        if (field == "x" || field == "y") range(0, kFieldSize - 1);
        if (field == "heading") range(0, 359);
        if (field == "commander") range(1, kRosterSize);
        // The in-play check runs at apply time against the stage data being written, so a unit not
        // in use stops the sweep at its first cell.
        s.apply = [sd, slot, field](StageFileData& st, UnitFileData&, int v) {
            StageUnitEntry& e = st.units[static_cast<size_t>(sd)][static_cast<size_t>(slot)];
            if (e.inUse != 1) sweepFail("--sweep: that unit is not in play in this operation");
            unitField(e, field) = static_cast<std::int16_t>(v);
        };
        // A unit leads at most its commander's leadership in ships.
        if (field == "ships")
            s.cap = [sd, slot, playerLeadership](const StageFileData& st, const UnitFileData& u)
                -> std::optional<std::pair<int, std::string>> {
                // Reads the commander from the edited stage data, so in a grid it follows a
                // commander sweep of the same unit; a commander outside 1..kRosterSize gives no
                // cap.
                const int c = st.units[static_cast<size_t>(sd)][static_cast<size_t>(slot)].commander;
                if (c < 1 || c > kRosterSize) return std::nullopt;
                if (sd == 0 && c == 1) return std::pair{playerLeadership, std::string("the player's leadership, set by --player")};
                return std::pair{static_cast<int>(u.rosters[static_cast<size_t>(sd)][static_cast<size_t>(c)].leadership()),
                                 "commander " + std::to_string(c) + "'s leadership"};
            };
    } else if (std::regex_match(key, k, side)) {
        const int sd = sideOf(k[1]);
        const std::string field = k[2];
        if (field == "time_limit")
            range(1, INT32_MAX);
        else
            range(1, kShipTypes);
        // The time limit is stored before the on-clock check, but a failure throws before the
        // edited copy is written.
        s.apply = [sd, field](StageFileData& st, UnitFileData&, int v) {
            if (field == "time_limit") {
                st.timeLimit[sd] = v;
                if (st.winByTime[sd] != 1)
                    sweepFail("--sweep: that side is not on the clock (on_clock = false)");
            } else {
                (field == "fleet_ship_type" ? st.fleetShipType : st.batteryShipType)[sd] =
                    static_cast<std::int16_t>(v);
            }
        };
    } else if (std::regex_match(key, k, type)) {
        // The pattern admits types 1–8, used directly as the shipTypes index.
        const int t = std::stoi(k[1]);
        const std::string field = k[2];
        // Upper bounds per field: durability 32767, turn rate 360, mobility 100, attack and
        // defence 999; every field starts at 0.
        range(0, field == "durability"  ? 32767
                 : field == "turn_rate" ? 360
                 : field == "mobility"  ? 100
                                        : 999);
        s.apply = [t, field](StageFileData&, UnitFileData& u, int v) {
            ShipType& st = u.shipTypes[static_cast<size_t>(t)];
            auto x = static_cast<std::int16_t>(v);
            if (field == "attack") st.attack() = x;
            if (field == "defence") st.defence() = x;
            if (field == "mobility") st.mobility() = x;
            if (field == "durability") st.durability() = x;
            if (field == "turn_rate") st.turnRate() = x;
        };
    } else if (std::regex_match(key, k, commander)) {
        const int sd = sideOf(k[1]);
        // More than three digits is treated as 0, so stol cannot overflow and the range check
        // below refuses it.
        const long i = k[2].length() > 3 ? 0 : std::stol(k[2]);
        if (i < 1 || i > kRosterSize) sweepFail("--sweep: commander numbers are 1..20");
        const std::string field = k[3];
        // The own commander 1 is the player, whose abilities --player sets over the unit file's.
        if (sd == 0 && i == 1)
            sweepFail("--sweep " + key + ": the own commander 1 is the player, whose " + field +
                      " is set by --player L,A,D,M (the unit file's value is not used)");
        range(0, field == "leadership" ? kMaxShips : field == "mobility" ? 100 : 999);
        // Leadership beyond the most ships a unit of the commander has changes nothing.
        if (field == "leadership")
            s.cap = [sd, i](const StageFileData& st, const UnitFileData&) -> std::optional<std::pair<int, std::string>> {
                // The cap is the largest shipCount among in-play units of this commander on that
                // side, 0 if it leads none; in a grid it follows a ships sweep of one of those
                // units.
                int most = 0;
                for (const StageUnitEntry& e : st.units[static_cast<size_t>(sd)])
                    if (e.inUse == 1 && e.commander == i) most = std::max<int>(most, e.shipCount);
                return std::pair{most, "the most ships a unit of commander " + std::to_string(i) +
                                           " has in this operation"};
            };
        s.apply = [sd, i, field](StageFileData&, UnitFileData& u, int v) {
            CommanderRecord& c = u.rosters[static_cast<size_t>(sd)][static_cast<size_t>(i)];
            auto x = static_cast<std::int16_t>(v);
            if (field == "attack") c.attack() = x;
            if (field == "defence") c.defence() = x;
            if (field == "mobility") c.mobility() = x;
            if (field == "leadership") c.leadership() = x;
        };
    } else {
        sweepFail("--sweep: unknown key '" + key +
                  "' (own|enemy.units.SLOT.ships|x|y|heading|commander, own|enemy.fleet_ship_type, "
                  "own|enemy.battery_ship_type, own|enemy.time_limit, ship_types.T.attack|defence|mobility|"
                  "durability|turn_rate, commanders.own|enemy.N.attack|defence|mobility|leadership)");
    }
    return s;
}

// Parses KEY=FROM..TO[/STEP] into its values. E.g. enemy.units.flagship.ships=90..110/5 has (110 -
// 90) / 5 + 1 = 5 values: 90, 95, 100, 105, 110.
SweepRange parseSweepRange(const std::string& text, int playerLeadership) {
    // At most ten digits per number keeps stoll in range; the key part is only a character check,
    // and sweepKey decides whether it is known.
    static const std::regex form(R"(([a-z0-9_.]+)=(-?\d{1,10})\.\.(-?\d{1,10})(?:/(\d{1,10}))?)");
    std::smatch m;
    if (!std::regex_match(text, m, form))
        sweepFail(
            "--sweep wants KEY=FROM..TO or KEY=FROM..TO/STEP (e.g. enemy.units.flagship.ships=90..110/5), "
            "not '" +
            text + "'");
    const long long from = std::stoll(m[2]), to = std::stoll(m[3]), step = m[4].matched ? std::stoll(m[4]) : 1;
    if (step < 1 || to < from) sweepFail("--sweep: the range must go upward with a step of at least 1");
    // The count is checked before the key is resolved, so an over-long range is refused even for
    // an unknown key.
    if ((to - from) / step + 1 > kMaxSweepValues)
        sweepFail("--sweep: at most " + std::to_string(kMaxSweepValues) + " values");
    SweepRange r{sweepKey(m[1], playerLeadership), {}};
    // Only the ends are checked against the key's range; every stepped value lies between them, so
    // each fits an int.
    if (from < r.key.lo || to > r.key.hi)
        sweepFail("--sweep " + r.key.key + ": values " + std::to_string(r.key.lo) + ".." + std::to_string(r.key.hi));
    for (long long v = from; v <= to; v += step) r.values.push_back(static_cast<int>(v));
    return r;
}

// Decodes the operation's stage file and the scenario's unit file once; every write starts from
// copies of these.
SweepFiles::SweepFiles(const fs::path& data, int scenario, int operation)
    : stageName_(stageFileName(scenario, operation)), unitName_(unitFileName(scenario)) {
    // When the scenario has no unit file of its own, kFallbackUnitFileName is read, and the
    // rewritten copy is written under that name too.
    if (pathAbsent(data / unitName_)) unitName_ = kFallbackUnitFileName;
    Diagnostics diag;
    stage_ = decodeStageFile(bytesOf(data / stageName_), stageName_, diag);
    units_ = decodeUnitFile(bytesOf(data / unitName_), unitName_, diag);
}

// Applies every value to fresh copies, writes both files into dir and returns, per value in order,
// the cap it went past or nullopt.
std::vector<std::optional<std::pair<int, std::string>>> SweepFiles::write(
    const fs::path& dir, const std::vector<std::pair<const SweepKey*, int>>& values) const {
    StageFileData st = stage_;
    UnitFileData u = units_;
    for (const auto& [key, v] : values) key->apply(st, u, v);
    // The caps once every value is in place: one key's cap may be the other's value.
    std::vector<std::optional<std::pair<int, std::string>>> passed;
    for (const auto& [key, v] : values) {
        auto cap = key->cap ? key->cap(st, u) : std::nullopt;
        // Only a value strictly above its cap is reported; one equal to it is not.
        passed.push_back(cap && v > cap->first ? cap : std::nullopt);
    }
    Problem problem;
    // The stage file is written first; if the unit file then fails, the sweep stops with that
    // problem.
    if (!writeFileAtomically(dir / stageName_, encodeStageFile(st), &problem) ||
        !writeFileAtomically(dir / unitName_, encodeUnitFile(u), &problem))
        sweepFail(problem.text());
    return passed;
}

// Validates one or two ranges, builds the cells, runs `series` on the rewritten copy for each cell
// and prints a JSON document with one row per cell; returns 1 on any error or when `printed`
// rejects the document.
int runSweep(const std::vector<std::string>& texts, const fs::path& data, int scenario, int operation,
             int playerLeadership, const std::function<Json(const fs::path&, const std::string&)>& series,
             const std::function<bool(const Json&)>& printed) {
    fs::path work;
    try {
        std::vector<SweepRange> ranges;
        for (const std::string& t : texts) ranges.push_back(parseSweepRange(t, playerLeadership));
        // grid is computed before the count check, which refuses zero or more than two ranges.
        const bool grid = ranges.size() == 2;
        if (ranges.empty() || ranges.size() > 2) sweepFail("--sweep is given once, or twice for a grid of two keys");
        if (grid) {
            if (ranges[0].key.key == ranges[1].key.key) sweepFail("--sweep: the two keys of a grid must differ");
            const std::size_t cells = ranges[0].values.size() * ranges[1].values.size();
            if (cells > kMaxSweepCells)
                sweepFail("--sweep: a grid of at most " + std::to_string(kMaxSweepCells) + " pairs of values, not " +
                          std::to_string(ranges[0].values.size()) + " × " + std::to_string(ranges[1].values.size()) +
                          " = " + std::to_string(cells) + "; take a larger step");
        }
        const SweepFiles files(data, scenario, operation);

        // The campaign folder is copied once; each value rewrites the two files in the copy.
        std::random_device rd;
        // work is set before anything is copied, so the catch below can remove a half-built
        // folder.
        work = fs::temp_directory_path() / ("qelvarin-sweep-" + std::to_string(rd()));
        fs::create_directories(work);
        Problem listError;
        const auto entries = listFolder(data, &listError);
        if (!entries) sweepFail(listError.text());
        // Only regular files at the top of the data folder are copied; subfolders are not.
        for (const FolderEntry& e : *entries)
            if (e.info.file()) fs::copy_file(e.path, work / e.path.filename());

        // The cells: every value of the first key, each with every value of the second.
        std::vector<std::vector<int>> cells;
        // Cells run in row order: for a first key 90..95/5 and a second 1..2, the cells are
        // (90,1), (90,2), (95,1), (95,2).
        for (int a : ranges[0].values) {
            if (!grid) cells.push_back({a});
            else
                for (int b : ranges[1].values) cells.push_back({a, b});
        }
        // Grid rows and cap notes name the first key "a" and the second "b".
        static const char* const kNames[] = {"a", "b"};
        Json out;
        out["scenario"] = scenario;
        out["operation"] = operation;
        if (grid)
            out["sweep"] = Json::array({ranges[0].key.key, ranges[1].key.key});
        else
            out["sweep"] = ranges[0].key.key;
        Json rows = Json::array();
        // Per key, the lowest and highest cap some of its values went past.
        std::vector<std::optional<std::pair<int, std::string>>> lowest(ranges.size());
        std::vector<int> highest(ranges.size(), 0);
        for (const std::vector<int>& cell : cells) {
            std::vector<std::pair<const SweepKey*, int>> values;
            std::string label;
            for (std::size_t k = 0; k < cell.size(); ++k) {
                values.emplace_back(&ranges[k].key, cell[k]);
                label += ranges[k].key.key + " = " + std::to_string(cell[k]) + (k + 1 < cell.size() ? ", " : ": ");
            }
            // Each cell overwrites the same two files in work before its series runs, so cells run
            // one after another.
            const auto caps = files.write(work, values);
            Json j = series(work, label);
            // unpursuedObjectives is taken from the first cell only.
            if (rows.empty() && j.contains("unpursuedObjectives")) out["unpursuedObjectives"] = j["unpursuedObjectives"];
            Json row;
            if (grid) {
                row["a"] = cell[0];
                row["b"] = cell[1];
            } else {
                row["value"] = cell[0];
            }
            for (std::size_t k = 0; k < caps.size(); ++k) {
                if (!caps[k]) continue;
                if (grid)
                    row["cappedTo"][kNames[k]] = caps[k]->first;
                else
                    row["cappedTo"] = caps[k]->first;
                if (!lowest[k] || caps[k]->first < lowest[k]->first) lowest[k] = caps[k];
                highest[k] = std::max(highest[k], caps[k]->first);
            }
            // Only these fields of the series result are copied into a row, and only those it
            // contains.
            for (const char* f : {"runs", "ownWins", "enemyWins", "undecided", "ownWinRate", "ownWinRate95",
                                  "meanDecidedAt", "decidedBy"})
                if (j.contains(f)) row[f] = j[f];
            rows.push_back(row);
        }
        out["values"] = rows;
        for (std::size_t k = 0; k < ranges.size(); ++k) {
            if (!lowest[k]) continue;
            // Said once per key; the rows past the cap carry "cappedTo". In a grid the
            // cap of one key may follow the other's value.
            const auto& [cap, setBy] = *lowest[k];
            Json note{{"value", cap}, {"setBy", setBy}};
            std::string above = std::to_string(cap), to = std::to_string(cap);
            if (highest[k] != cap) {
                note["highest"] = highest[k];
                above = std::to_string(cap) + "–" + std::to_string(highest[k]);
                to = "that cap";
            }
            if (grid)
                out["cap"][kNames[k]] = note;
            else
                out["cap"] = note;
            std::cerr << "note: --sweep " << ranges[k].key.key << ": values above " << above << " (" << setBy
                      << ") are cut to " << to << " at the start of the battle, so they fight the same battle\n";
        }
        // The work folder is removed after the document is printed; the catch removes it on any
        // failure.
        std::cout << out.dump(1) << "\n";
        fs::remove_all(work);
        // Without a printed callback the status is 0; otherwise it is 0 only when the callback
        // accepts the document.
        return !printed || printed(out) ? 0 : 1;
    } catch (const std::exception& e) {
        // A failure of the cleanup is absorbed by ec, so the original message is still printed.
        std::error_code ec;
        if (!work.empty()) fs::remove_all(work, ec);
        std::cerr << "qelvarin-sim: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace qel::sim
