// Save slots: the byte layout of a saved game and its verification. A save
// file is read into a scratch copy of the state and checked whole; only a
// file that passes every check replaces the running game.
#include "state/FilesSave.h"

#include <concepts>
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
// reader or a writer adapter, so both directions share the table. The walk
// has no branch that depends on the data, so the fuzzing build leaves its
// loop counters untraced (they are most of a fuzzed save's time).
template <typename Io, typename State>
QEL_UNTRACED void transferSave(Io& io, State& g) {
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

// Checks a loaded state: run() returns true when it is sound, else false
// with the first problem's field and message. Headings are wrapped into
// 0..359 on the way (they are angles, so wrapping keeps their meaning). Every
// check reads its range from the limits table; a value outside it refuses the
// save. A field's name is built only for the message of a value that fails,
// since a save holds some 20,000 checked values.
class SaveCheck {
public:
    SaveCheck(GameState& g, const std::string& file, Diagnostics* diag) : g_(g), file_(file), diag_(diag) {}

    bool run() {
        if (!globals() || !commanders()) return false;
        for (int s = 0; s < kSides; ++s)
            if (!side(s)) return false;
        return true;
    }
    const std::string& field() const { return field_; }
    std::string message() const { return why_.str(); }

private:
    static std::string nameOf(const char* name) { return name; }
    static std::string nameOf(const std::string& name) { return name; }
    template <typename Name>
        requires std::invocable<const Name&>
    static std::string nameOf(const Name& name) {
        return name();
    }

    template <typename Name>
    bool range(long long v, const ValueLimit& limit, const Name& name) {
        if (limit.contains(v)) return true;
        field_ = nameOf(name);
        why_ << v << " is outside " << limit.rangeText();
        return false;
    }
    template <typename Name>
    void wrap(std::int16_t& h, const Name& name) {
        if (limits::kHeading.contains(h)) return;
        Diagnostics ignored;
        filecheck::bound(limits::kHeading, h, diag_ ? *diag_ : ignored, file_, nameOf(name));
    }

    // Campaign position, counters and the terrain.
    bool globals() {
        if (!range(g_.scenario, limits::kScenario, "scenario") ||
            !range(g_.operation, limits::kOperation, "operation") ||
            !range(g_.operationCount, limits::kOperationCount, "operationCount") ||
            !range(g_.gameMode, limits::kGameMode, "gameMode") ||
            !range(g_.selectedSlot, limits::kSelectedSlot, "selectedSlot"))
            return false;
        for (int s = 0; s < kSides; ++s) {
            const auto k = static_cast<size_t>(s);
            auto sd = [s](const char* name) { return [name, s] { return join({name, "[", num(s), "]"}); }; };
            if (!range(g_.initialFleetShips[k], limits::kFleetShips, sd("initialFleetShips")) ||
                !range(g_.fleetShips[k], limits::kFleetShips, sd("fleetShips")) ||
                !range(g_.initialBatteries[k], limits::kBatteryCount, sd("initialBatteries")) ||
                !range(g_.batteries[k], limits::kBatteryCount, sd("batteries")) ||
                !range(g_.timeLimit[k], limits::kSavedTimeLimit, sd("timeLimit")))
                return false;
        }
        if (!range(g_.operationTime, limits::kOperationTime, "operationTime")) return false;
        for (std::size_t i = 0; i < g_.stageMap.size(); ++i)
            if (!range(g_.stageMap[i], limits::kTerrain, [i] { return "stageMap[" + std::to_string(i) + "]"; }))
                return false;
        return true;
    }

    // Commanders: the slot words index the unit table.
    bool commanders() {
        for (int s = 0; s < kSides; ++s) {
            for (int i = 1; i <= kRosterSize; ++i) {
                auto& c = g_.roster[static_cast<size_t>(s)][static_cast<size_t>(i)];
                for (const RecordField& field : fields::kCommander) {
                    if (field.limit != &limits::kUnitSlot && field.limit != &limits::kFleetSlot) continue;
                    if (!range(c.w[static_cast<size_t>(field.word)], *field.limit, [&] {
                            return "roster[" + std::to_string(s) + "][" + std::to_string(i) + "]." +
                                   std::string(field.name);
                        }))
                        return false;
                }
            }
        }
        return true;
    }

    // One side's units and the ship types its units in play need.
    bool side(int s) {
        bool fleets = false, batteries = false;
        for (int j = 0; j < kSlots; ++j) {
            if (!unitWords(s, j)) return false;
            if (g_.unit(s, j).inUse() != 1) continue;
            (isFleetSlot(j) ? fleets : batteries) = true;
            if (!unitInPlay(s, j)) return false;
        }
        auto sd = [s](const char* name) { return [name, s] { return join({name, "[", num(s), "]"}); }; };
        return range(g_.fleetShipType[static_cast<size_t>(s)],
                     fleets ? limits::kShipTypeInPlay : limits::kShipType, sd("fleetShipType")) &&
               range(g_.batteryShipType[static_cast<size_t>(s)],
                     batteries ? limits::kShipTypeInPlay : limits::kShipType, sd("batteryShipType"));
    }

    // The words every unit record must hold within range, in play or not.
    bool unitWords(int s, int j) {
        const UnitRecord& u = g_.unit(s, j);
        auto f = [s, j](const char* field) { return [=] { return unitName(s, j) + "." + field; }; };
        const bool inUse = u.inUse() == 1;
        if (!range(u.inUse(), limits::kInUse, f("inUse")) ||
            !range(u.shipCount(), inUse ? limits::kShipCountInPlay : limits::kShipCount, f("shipCount")) ||
            !range(u.commander(), inUse ? limits::kCommanderInPlay : limits::kCommander, f("commander")) ||
            !range(u.slot(), limits::kSlot, f("slot")) || !range(u.target(), limits::kTarget, f("target")) ||
            !range(u.formation(), limits::kFormation, f("formation")))
            return false;
        for (int k = 0; k <= kMaxShips; ++k)
            if (!range(u.order[static_cast<size_t>(k)], limits::kOrderEntry, [=] { return orderName(s, j, k); }))
                return false;
        for (int k = 1; k <= kMaxShips; ++k) {
            const ShipRecord& sh = u.ships[static_cast<size_t>(k)];
            if (sh.shotPending() != 0 &&
                (!range(sh.shotUnit(), limits::kSlot, [=] { return shipName(s, j, k) + "shotUnit"; }) ||
                 !range(sh.shotShip(), limits::kShipIndex, [=] { return shipName(s, j, k) + "shotShip"; })))
                return false;
        }
        return true;
    }

    // A unit in play: its turn rate, its headings and the live list (distinct
    // ships 1..500, each alive, and no other ship of the unit alive).
    bool unitInPlay(int s, int j) {
        UnitRecord& u = g_.unit(s, j);
        auto f = [s, j](const char* field) { return [=] { return unitName(s, j) + "." + field; }; };
        if (!range(u.turnRate(), limits::kTurnRate, f("turnRate"))) return false;
        wrap(u.heading(), f("heading"));
        wrap(u.orderedHeading(), f("orderedHeading"));
        std::array<bool, kMaxShips + 1> listed{};
        for (int k = 1; k <= u.shipCount(); ++k) {
            const int idx = u.order[static_cast<size_t>(k)];
            if (!range(idx, limits::kShipIndex, [=] { return orderName(s, j, k); })) return false;
            if (listed[static_cast<size_t>(idx)]) {
                field_ = orderName(s, j, k);
                why_ << "ship " << idx << " appears twice in the formation order";
                return false;
            }
            listed[static_cast<size_t>(idx)] = true;
            ShipRecord& sh = u.ships[static_cast<size_t>(idx)];
            auto sf = [=](const char* field) { return [=] { return shipName(s, j, idx) + field; }; };
            if (sh.alive() != 1) {
                field_ = shipName(s, j, idx) + "alive";
                why_ << "a ship in the formation order is not alive";
                return false;
            }
            if (!range(sh.type(), limits::kShipTypeInPlay, sf("type")) ||
                !range(sh.turnRate(), limits::kSavedShipTurnRate, sf("turnRate")))
                return false;
            wrap(sh.heading(), sf("heading"));
            wrap(sh.stationHeading(), sf("stationHeading"));
            wrap(sh.relativeHeading(), sf("relativeHeading"));
        }
        for (int k = 1; k <= kMaxShips; ++k) {
            if (u.ships[static_cast<size_t>(k)].alive() != 0 && !listed[static_cast<size_t>(k)]) {
                field_ = shipName(s, j, k) + "alive";
                why_ << "a live ship is missing from the formation order";
                return false;
            }
        }
        return true;
    }

    static std::string orderName(int s, int j, int k) {
        return unitName(s, j) + ".order[" + std::to_string(k) + "]";
    }
    static std::string shipName(int s, int j, int k) {
        return unitName(s, j) + ".ship[" + std::to_string(k) + "].";
    }

    GameState& g_;
    const std::string& file_;
    Diagnostics* diag_;
    std::string field_;
    std::ostringstream why_;
};

}  // namespace

std::vector<std::uint8_t> encodeSaveFile(const GameState& g) {
    WriteIo io;
    io.w.data().reserve(kSaveFileSize);
    transferSave(io, g);
    return std::move(io.w.data());
}

std::optional<Problem> decodeSaveLayout(GameState& g, const std::vector<std::uint8_t>& bytes,
                                        const std::string& fileName, Diagnostics* diag) {
    if (bytes.size() != kSaveFileSize)
        return Problem{fileName, "size", 0, 0,
                       join({num(static_cast<long long>(bytes.size())), " bytes, a save file has ",
                             num(static_cast<long long>(kSaveFileSize))})};
    // The scratch copy keeps everything a save does not hold (star field,
    // camera, random generator, settings); resetUnits restores what it
    // restores on every load.
    auto staged = std::make_unique<GameState>(g);
    resetUnits(*staged);
    ByteReader r(bytes);
    ReadIo io{r};
    transferSave(io, *staged);
    Diagnostics local;
    SaveCheck check(*staged, fileName, diag ? diag : &local);
    if (!check.run()) return Problem{fileName, check.field(), 0, 0, check.message()};
    g = std::move(*staged);
    return std::nullopt;
}

bool decodeSaveFile(GameState& g, const std::vector<std::uint8_t>& bytes, const std::string& fileName,
                    Problem* problem, Diagnostics* diag) {
    std::optional<Problem> p = decodeSaveLayout(g, bytes, fileName, diag);
    if (!p) return true;
    p->message += "; the save was not loaded";
    return report(problem, std::move(*p));
}

bool writeSaveFile(const GameState& g, const fs::path& path, Problem* problem) {
    return writeFileAtomically(path, encodeSaveFile(g), problem);
}

bool readSaveFile(GameState& g, const fs::path& path, Problem* problem, Diagnostics* diag) {
    // Anything much larger than a save is refused before it is read.
    auto bytes = readFileBytes(path, problem, kSaveFileSize * 2);
    if (!bytes) return false;
    return decodeSaveFile(g, *bytes, path.filename().string(), problem, diag);
}

}  // namespace qel
