// The writer of the campaign sources: a campaign as scenario.toml and
// operation<k>.toml files that read back to the same bytes.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "CampaignSource.h"
#include "SourceValues.h"

namespace qel::campaign {

using source::kCommanderNamed;
using source::kShipTypeNamed;
using source::kSideKeys;

namespace {

std::string quote(const std::string& s) {
    std::string o = "\"";
    for (unsigned char c : s) {
        if (c == '"')
            o += "\\\"";
        else if (c == '\\')
            o += "\\\\";
        else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", c);
            o += buf;
        } else
            o += static_cast<char>(c);
    }
    return o + "\"";
}

std::string utf8Of(const Text& t) {
    return t.toUtf8();
}

// Writes only nonzero words that are not named fields, as "reserved = { 3 = 7, 12 = -1 }", the
// form getReserved reads; nothing is written when all are zero.
template <std::size_t N>
void putReserved(std::ostream& o, const std::array<std::int16_t, N>& w, const std::vector<int>& named) {
    std::string items;
    for (std::size_t i = 0; i < N; ++i) {
        if (std::find(named.begin(), named.end(), static_cast<int>(i)) != named.end() || w[i] == 0) continue;
        items += (items.empty() ? "" : ", ") + std::to_string(i) + " = " + std::to_string(w[i]);
    }
    if (!items.empty()) o << "reserved = { " << items << " }\n";
}

// The keys of a record's field table: authored values always, the words the
// game writes during play only when they are set.
template <std::size_t N, std::size_t W>
void putFields(std::ostream& o, const RecordField (&table)[N], const std::array<std::int16_t, W>& w) {
    for (const RecordField& f : table)
        if (f.source == SourceUse::Always) o << f.key << " = " << w[static_cast<std::size_t>(f.word)] << "\n";
    // A WhenSet word of 0 is left out; reading uses fallback 0 for an absent key, so it reads back
    // as 0.
    for (const RecordField& f : table)
        if (f.source == SourceUse::WhenSet && w[static_cast<std::size_t>(f.word)] != 0)
            o << f.key << " = " << w[static_cast<std::size_t>(f.word)] << "\n";
}

// A record with no name and all words zero is not written; a commander with only a portrait still
// is.
bool isEmpty(const ShipType& s) {
    return s.name.empty() && std::all_of(s.w.begin(), s.w.end(), [](auto v) { return v == 0; });
}
bool isEmpty(const CommanderRecord& c) {
    return c.name.empty() && c.portrait == 0 &&
           std::all_of(c.w.begin(), c.w.end(), [](auto v) { return v == 0; });
}

// A multi-line literal is used only when every line is nonempty, holds no '\n', '\r' or "'''", and
// does not end in a quote that would run into the closing "'''"; otherwise each line becomes a
// quoted array item. An empty record stays literal with no lines.
void putScript(std::ostream& o, const char* key, const ScriptRecords& rec) {
    bool literal = true;
    for (const Text& t : rec) {
        std::string s = t.toUtf8();
        if (s.empty() || s.find('\n') != std::string::npos || s.find('\r') != std::string::npos ||
            s.find("'''") != std::string::npos || s.back() == '\'')
            literal = false;
    }
    if (literal) {
        o << key << " = '''\n";
        for (const Text& t : rec) o << t.toUtf8() << "\n";
        o << "'''\n";
    } else {
        o << key << " = [\n";
        for (const Text& t : rec) o << "  " << quote(t.toUtf8()) << ",\n";
        o << "]\n";
    }
}

// One text row per j with i across, reading cell i*kMapCells+j; kinds 0–9 are digits and 10–35
// letters, e.g. 11 gives 'b'.
std::string terrainPicture(const TerrainData& t) {
    std::string s;
    for (int j = 0; j < kMapCells; ++j) {
        for (int i = 0; i < kMapCells; ++i) {
            int v = t[static_cast<std::size_t>(i * kMapCells + j)];
            if (v > 35)
                throw std::runtime_error("terrain kind " + std::to_string(v) +
                                         " cannot be written as a picture");
            s += static_cast<char>(v < 10 ? '0' + v : 'a' + v - 10);
        }
        s += "\n";
    }
    return s;
}

// Mirrors getFlag: 0 and 1 as false and true, other bytes as numbers.
std::string flag(std::uint8_t v) {
    return v == 0 ? "false" : v == 1 ? "true" : std::to_string(v);
}

// A source the author keeps is replaced only once the new one is written whole.
void writeText(const fs::path& p, const std::string& s) {
    Problem problem;
    if (!writeFileAtomically(p, std::vector<std::uint8_t>(s.begin(), s.end()), &problem))
        throw std::runtime_error("cannot write " + problem.text());
}

}  // namespace

// Scenario n goes to srcDir/scenario<n>, each operation k to operation<k>.toml there; ship types
// and roster entries are written from index 1, so index 0 never appears.
void writeSource(const Campaign& c, const fs::path& srcDir) {
    for (const auto& [n, sc] : c) {
        fs::path dir = srcDir / ("scenario" + std::to_string(n));
        fs::create_directories(dir);
        std::ostringstream o;
        if (sc.info) {
            o << "title = " << quote(utf8Of(sc.info->title)) << "\n";
            o << "description = [\n";
            for (const Text& t : sc.info->description) o << "  " << quote(utf8Of(t)) << ",\n";
            o << "]\n";
        }
        if (sc.units) {
            const UnitFileData& u = *sc.units;
            for (int t = 1; t <= kShipTypes; ++t) {
                const ShipType& s = u.shipTypes[static_cast<std::size_t>(t)];
                if (isEmpty(s)) continue;
                o << "\n[ship_types." << t << "]\n"
                  << "name = " << quote(utf8Of(s.name)) << "\n";
                putFields(o, fields::kShipType, s.w);
                putReserved(o, s.w, kShipTypeNamed);
            }
            for (int side = 0; side < kSides; ++side) {
                for (int i = 1; i <= kRosterSize; ++i) {
                    const CommanderRecord& cr = u.rosters[static_cast<std::size_t>(side)][static_cast<std::size_t>(i)];
                    if (isEmpty(cr)) continue;
                    o << "\n[commanders." << kSideKeys[side] << "." << i << "]\n"
                      << "name = " << quote(utf8Of(cr.name)) << "\n"
                      << "portrait = " << cr.portrait << "\n";
                    putFields(o, fields::kCommander, cr.w);
                    putReserved(o, cr.w, kCommanderNamed);
                }
            }
        }
        // The directory is created even when neither info nor units exist; then only the operation
        // files are written.
        if (sc.info || sc.units) writeText(dir / "scenario.toml", o.str());

        for (const auto& [k, op] : sc.operations) {
            std::ostringstream s;
            const StageFileData& st = op.stage;
            s << "music = " << quote(utf8Of(st.music)) << "\n";
            if (!st.text2.empty()) s << "text2 = " << quote(utf8Of(st.text2)) << "\n";
            if (op.terrain) s << "terrain = '''\n" << terrainPicture(*op.terrain) << "'''\n";
            if (op.briefing) putScript(s, "briefing", *op.briefing);
            if (op.epilogue) putScript(s, "epilogue", *op.epilogue);
            for (int side = 0; side < kSides; ++side) {
                s << "\n[" << kSideKeys[side] << "]\n"
                  << "flagship = " << flag(st.winByFlagship[side]) << "\n"
                  << "all_fleets = " << flag(st.winByAllFleets[side]) << "\n";
                const auto& wb = st.winByBattery[side];
                // When every battery byte is 0 or 1, the 1-based numbers set are listed, e.g.
                // {1,0,1,0,0} gives [1, 3]; otherwise an inline table holds every value, "{ 1 = 0,
                // 2 = 2, … }".
                if (std::all_of(wb.begin(), wb.end(), [](auto v) { return v <= 1; })) {
                    s << "batteries = [";
                    bool first = true;
                    for (int b = 0; b < kBatteries; ++b)
                        if (wb[static_cast<std::size_t>(b)]) {
                            s << (first ? "" : ", ") << b + 1;
                            first = false;
                        }
                    s << "]\n";
                } else {
                    s << "batteries = {";
                    for (int b = 0; b < kBatteries; ++b)
                        s << (b ? ", " : " ") << b + 1 << " = " << int(wb[static_cast<std::size_t>(b)]);
                    s << " }\n";
                }
                s << "on_clock = " << flag(st.winByTime[side]) << "\n"
                  << "time_limit = " << st.timeLimit[side] << "\n"
                  << "fleet_ship_type = " << st.fleetShipType[side] << "\n"
                  << "battery_ship_type = " << st.batteryShipType[side] << "\n";
                for (int slot = 0; slot < kSlots; ++slot) {
                    const StageUnitEntry& e = st.units[static_cast<std::size_t>(side)][static_cast<std::size_t>(slot)];
                    // A slot is skipped when inUse, x, y, shipCount, heading and commander are all
                    // zero.
                    if (e.inUse == 0 && e.x == 0 && e.y == 0 && e.shipCount == 0 && e.heading == 0 &&
                        e.commander == 0)
                        continue;
                    s << "units." << kSlotKeys[slot] << " = {";
                    bool first = true;
                    for (const auto& f : fields::kStageUnit) {
                        if (f.member == &StageUnitEntry::inUse) continue;
                        s << (first ? " " : ", ") << f.key << " = " << e.*f.member;
                        first = false;
                    }
                    // in_use is left out when 1, written false for 0, and as its number otherwise.
                    if (e.inUse != 1)
                        s << ", in_use = " << (e.inUse == 0 ? "false" : std::to_string(e.inUse));
                    s << " }\n";
                }
            }
            writeText(dir / ("operation" + std::to_string(k) + ".toml"), s.str());
        }
    }
}

}  // namespace qel::campaign
