// Save slots: the byte layout of a saved game and its verification. A save
// file is read into a scratch copy of the state and checked whole; only a
// file that passes every check replaces the running game.
#include "state/FilesSave.h"

#include <memory>
#include <sstream>

#include "state/ByteIO.h"
#include "state/FilesCheck.h"
#include "state/FilesIo.h"
#include "state/RecordFields.h"
#include "state/Real48.h"

namespace qel {

namespace {

using filecheck::join;
using filecheck::num;

std::string unitName(int s, int j) {
    return join({"unit[", num(s), "][", num(j), "]"});
}

// Every field of the layout, read or written in one order. `Io` is either a
// reader or a writer adapter, so both directions share the table.
template <typename Io, typename State>
void transferSave(Io& io, State& g) {
    for (int s = 0; s < kSides; ++s)
        for (int j = 0; j < kSlots; ++j)
            for (int k = 1; k <= kMaxShips; ++k)
                for (auto& w : g.unit(s, j).ships[static_cast<size_t>(k)].w) io.s16(w);
    for (int s = 0; s < kSides; ++s)
        for (int j = 0; j < kSlots; ++j)
            for (auto& w : g.unit(s, j).block().w) io.s16(w);
    for (int s = 0; s < kSides; ++s)
        for (int j = 0; j < kSlots; ++j)
            for (auto& w : g.unit(s, j).order) io.s16(w);
    for (int s = 0; s < kSides; ++s) {
        for (int i = 1; i <= kRosterSize; ++i) {
            auto& c = g.roster[static_cast<size_t>(s)][static_cast<size_t>(i)];
            io.text(c.name);
            io.s16(c.portrait);
            for (auto& w : c.w) io.s16(w);
        }
    }
    io.u8(g.selectedSlot);
    for (auto& side : g.rebuildFormation)
        for (auto& b : side) io.u8(b);
    for (auto& v : g.initialFleetShips) io.s16(v);
    for (auto& v : g.initialBatteries) io.s16(v);
    for (auto& v : g.fleetShips) io.s16(v);
    for (auto& v : g.batteries) io.s16(v);
    for (auto& v : g.winByFlagship) io.u8(v);
    for (auto& side : g.winByBattery)
        for (auto& b : side) io.u8(b);
    for (auto& v : g.winByAllFleets) io.u8(v);
    for (auto& v : g.winByTime) io.u8(v);
    for (auto& v : g.timeLimit) io.s32(v);
    for (auto& v : g.flagshipDestroyed) io.u8(v);
    for (auto& v : g.batteryTargetDestroyed) io.u8(v);
    for (auto& v : g.allFleetsDestroyed) io.u8(v);
    io.s32(g.operationTime);
    io.u8(g.gameMode);
    io.u8(g.operation);
    io.u8(g.operationCount);
    io.s16(g.viewX);
    io.s16(g.viewY);
    io.s16(g.tracking);
    io.s32(g.viewWidth);
    io.s32(g.viewHeight);
    for (auto& b : g.stageMap) io.u8(b);
    for (auto& v : g.fleetShipType) io.s16(v);
    for (auto& v : g.batteryShipType) io.s16(v);
    io.u8(g.scenario);
    io.text(g.stageMusic);
    io.text(g.stageText2);
    io.text(g.scenarioTitle);
    for (auto& t : g.shipTypes) {
        io.text(t.name);
        for (auto& w : t.w) io.s16(w);
    }
    for (auto& p : g.operationPoints) {
        io.real(p.x);
        io.real(p.y);
        io.real(p.z);
    }
}

struct WriteIo {
    ByteWriter w;
    void u8(std::uint8_t v) { w.u8(v); }
    void s16(std::int16_t v) { w.s16(v); }
    void s32(std::int32_t v) { w.s32(v); }
    void text(const Text& t) { w.text(t); }
    void real(double v) { w.bytes(doubleToReal48(v)); }
};

struct ReadIo {
    ByteReader& r;
    void u8(std::uint8_t& v) { v = r.u8(); }
    void s16(std::int16_t& v) { v = r.s16(); }
    void s32(std::int32_t& v) { v = r.s32(); }
    void text(Text& t) { t = r.text(); }
    void real(double& v) { v = real48ToDouble(r.bytes<6>()); }
};

// Checks a loaded state. Returns an empty string when it is sound, else the
// first problem as "field: message". Headings are wrapped into 0..359 on the
// way (they are angles, so wrapping keeps their meaning).
std::string verify(GameState& g, const std::string& file, Diagnostics* diag) {
    std::ostringstream why;
    // Every check reads its range from the limits table; a value outside it
    // refuses the save.
    auto range = [&](long long v, const ValueLimit& limit, const std::string& field) {
        if (limit.contains(v)) return true;
        why << field << ": " << v << " is outside " << limit.rangeText();
        return false;
    };
    auto wrap = [&](std::int16_t& h, const std::string& field) {
        Diagnostics ignored;
        filecheck::bound(limits::kHeading, h, diag ? *diag : ignored, file, field);
    };

    // Campaign position and control values.
    if (!range(g.scenario, limits::kScenario, "scenario")) return why.str();
    if (!range(g.operation, limits::kOperation, "operation")) return why.str();
    if (!range(g.operationCount, limits::kOperationCount, "operationCount")) return why.str();
    if (!range(g.gameMode, limits::kGameMode, "gameMode")) return why.str();
    if (!range(g.selectedSlot, limits::kSelectedSlot, "selectedSlot")) return why.str();
    for (int s = 0; s < kSides; ++s) {
        const std::string sd = join({"[", num(s), "]"});
        if (!range(g.initialFleetShips[static_cast<size_t>(s)], limits::kFleetShips, "initialFleetShips" + sd) ||
            !range(g.fleetShips[static_cast<size_t>(s)], limits::kFleetShips, "fleetShips" + sd) ||
            !range(g.initialBatteries[static_cast<size_t>(s)], limits::kBatteryCount, "initialBatteries" + sd) ||
            !range(g.batteries[static_cast<size_t>(s)], limits::kBatteryCount, "batteries" + sd) ||
            !range(g.timeLimit[static_cast<size_t>(s)], limits::kSavedTimeLimit, "timeLimit" + sd))
            return why.str();
    }
    if (!range(g.operationTime, limits::kOperationTime, "operationTime")) return why.str();
    for (std::size_t i = 0; i < g.stageMap.size(); ++i)
        if (!range(g.stageMap[i], limits::kTerrain, "stageMap[" + std::to_string(i) + "]")) return why.str();

    // Commanders: the slot words index the unit table.
    for (int s = 0; s < kSides; ++s) {
        for (int i = 1; i <= kRosterSize; ++i) {
            auto& c = g.roster[static_cast<size_t>(s)][static_cast<size_t>(i)];
            const std::string f = "roster[" + std::to_string(s) + "][" + std::to_string(i) + "].";
            for (const RecordField& field : fields::kCommander) {
                if (field.limit != &limits::kUnitSlot && field.limit != &limits::kFleetSlot) continue;
                if (!range(c.w[static_cast<size_t>(field.word)], *field.limit, f + std::string(field.name)))
                    return why.str();
            }
        }
    }

    // Units, their formation orders and ships.
    for (int s = 0; s < kSides; ++s) {
        bool fleets = false, batteries = false;
        for (int j = 0; j < kSlots; ++j) {
            UnitRecord& u = g.unit(s, j);
            const std::string f = unitName(s, j) + ".";
            const bool inUse = u.inUse() == 1;
            if (!range(u.inUse(), limits::kInUse, f + "inUse")) return why.str();
            if (!range(u.shipCount(), inUse ? limits::kShipCountInPlay : limits::kShipCount, f + "shipCount")) return why.str();
            if (!range(u.commander(), inUse ? limits::kCommanderInPlay : limits::kCommander, f + "commander")) return why.str();
            if (!range(u.slot(), limits::kSlot, f + "slot")) return why.str();
            if (!range(u.target(), limits::kTarget, f + "target")) return why.str();
            if (!range(u.formation(), limits::kFormation, f + "formation")) return why.str();
            for (int k = 0; k <= kMaxShips; ++k)
                if (!range(u.order[static_cast<size_t>(k)], limits::kOrderEntry, f + "order[" + std::to_string(k) + "]"))
                    return why.str();
            for (int k = 1; k <= kMaxShips; ++k) {
                const ShipRecord& sh = u.ships[static_cast<size_t>(k)];
                const std::string sf = f + "ship[" + std::to_string(k) + "].";
                if (sh.shotPending() != 0 && (!range(sh.shotUnit(), limits::kSlot, sf + "shotUnit") ||
                                              !range(sh.shotShip(), limits::kShipIndex, sf + "shotShip")))
                    return why.str();
            }
            if (!inUse) continue;
            (isFleetSlot(j) ? fleets : batteries) = true;
            if (!range(u.turnRate(), limits::kTurnRate, f + "turnRate")) return why.str();
            wrap(u.heading(), f + "heading");
            wrap(u.orderedHeading(), f + "orderedHeading");
            // The live list: distinct ships 1..500, each alive, and no other
            // ship of the unit alive.
            std::array<bool, kMaxShips + 1> listed{};
            for (int k = 1; k <= u.shipCount(); ++k) {
                const int idx = u.order[static_cast<size_t>(k)];
                const std::string of = f + "order[" + std::to_string(k) + "]";
                if (!range(idx, limits::kShipIndex, of)) return why.str();
                if (listed[static_cast<size_t>(idx)]) {
                    why << of << ": ship " << idx << " appears twice in the formation order";
                    return why.str();
                }
                listed[static_cast<size_t>(idx)] = true;
                ShipRecord& sh = u.ships[static_cast<size_t>(idx)];
                const std::string sf = f + "ship[" + std::to_string(idx) + "].";
                if (sh.alive() != 1) {
                    why << sf << "alive: a ship in the formation order is not alive";
                    return why.str();
                }
                if (!range(sh.type(), limits::kShipTypeInPlay, sf + "type") ||
                    !range(sh.turnRate(), limits::kSavedShipTurnRate, sf + "turnRate"))
                    return why.str();
                wrap(sh.heading(), sf + "heading");
                wrap(sh.stationHeading(), sf + "stationHeading");
                wrap(sh.relativeHeading(), sf + "relativeHeading");
            }
            for (int k = 1; k <= kMaxShips; ++k) {
                if (u.ships[static_cast<size_t>(k)].alive() != 0 && !listed[static_cast<size_t>(k)]) {
                    why << f << "ship[" << k << "].alive: a live ship is missing from the formation order";
                    return why.str();
                }
            }
        }
        const std::string sd = join({"[", num(s), "]"});
        if (!range(g.fleetShipType[static_cast<size_t>(s)], fleets ? limits::kShipTypeInPlay : limits::kShipType,
                   "fleetShipType" + sd) ||
            !range(g.batteryShipType[static_cast<size_t>(s)],
                   batteries ? limits::kShipTypeInPlay : limits::kShipType, "batteryShipType" + sd))
            return why.str();
    }
    return {};
}

}  // namespace

std::vector<std::uint8_t> encodeSaveFile(const GameState& g) {
    WriteIo io;
    io.w.data().reserve(kSaveFileSize);
    transferSave(io, g);
    return std::move(io.w.data());
}

bool decodeSaveFile(GameState& g, const std::vector<std::uint8_t>& bytes, const std::string& fileName,
                    std::string* error, Diagnostics* diag) {
    auto fail = [&](const std::string& why) {
        if (error) *error = fileName + ": " + why + "; the save was not loaded";
        return false;
    };
    if (bytes.size() != kSaveFileSize)
        return fail("size: " + std::to_string(bytes.size()) + " bytes, a save file has " +
                    std::to_string(kSaveFileSize));
    // The scratch copy keeps everything a save does not hold (star field,
    // camera, random generator, settings); resetUnits restores what it
    // restores on every load.
    auto staged = std::make_unique<GameState>(g);
    resetUnits(*staged);
    ByteReader r(bytes);
    ReadIo io{r};
    transferSave(io, *staged);
    Diagnostics local;
    std::string why = verify(*staged, fileName, diag ? diag : &local);
    if (!why.empty()) return fail(why);
    g = std::move(*staged);
    return true;
}

bool writeSaveFile(const GameState& g, const fs::path& path, std::string* error) {
    return writeFileAtomically(path, encodeSaveFile(g), error);
}

bool readSaveFile(GameState& g, const fs::path& path, std::string* error, Diagnostics* diag) {
    std::string readError;
    // Anything much larger than a save is refused before it is read.
    auto bytes = readFileBytes(path, &readError, kSaveFileSize * 2);
    if (!bytes) {
        if (error) *error = readError;
        return false;
    }
    return decodeSaveFile(g, *bytes, path.filename().string(), error, diag);
}

}  // namespace qel
