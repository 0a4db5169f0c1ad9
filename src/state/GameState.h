#pragma once
// The running game: every record and program-wide variable in one struct.
// Records keep their 16-bit word layouts so that saves and word-range copies
// stay exact; named accessors give the fields their meaning.
#include <array>
#include <cstdint>
#include <vector>

#include "state/Geometry.h"
#include "state/Random.h"
#include "state/RecordLayout.h"
#include "state/Text.h"

namespace qel {

constexpr int kSides = 2;
constexpr int kSlots = 10;  // 0 flagship fleet, 1..4 fleets, 5..9 batteries
constexpr int kFleetSlots = 5;
constexpr int kBatteries = 5;
constexpr int kMaxShips = 500;   // ship indices 1..500; index 0 is never in play
constexpr int kRosterSize = 20;  // roster entries 1..20; entry 0 unused
constexpr int kShipTypes = 8;    // ship types 1..8; entry 0 unused
constexpr int kFleetRange = 280;
constexpr int kBatteryRange = 600;

inline bool isFleetSlot(int slot) {
    return slot >= 0 && slot <= 4;
}
inline bool isBatterySlot(int slot) {
    return slot >= 5 && slot <= 9;
}

// What the game is doing: the title screen, a story between operations
// (briefing, epilogue), or an operation on the battle screen.
enum GameMode : std::uint8_t { kModeTitle = 0, kModeStory = 1, kModeOperation = 2 };
// An operation is undecided until the tick that decides it.
enum Outcome : std::int16_t { kUndecided = -1, kDecided = 1 };

// Slot names, the same for both sides (UTF-8; stored as Shift-JIS).
extern const char* const kSlotNames[kSlots];

// One ship of a fleet or one gun of a battery: 41 words, word 0 first.
struct ShipRecord {
    std::array<std::int16_t, 41> w{};

    std::int16_t& word(int n) { return w[static_cast<size_t>(n)]; }
    std::int16_t word(int n) const { return w[static_cast<size_t>(n)]; }

#define QEL_FIELD(name, idx, ...) \
    std::int16_t& name() {         \
        return w[idx];             \
    }                              \
    std::int16_t name() const {    \
        return w[idx];             \
    }
    QEL_SHIP_FIELDS(QEL_FIELD)
};

// The unit block is numbered from word 1 to word 41; w[n - 1] holds word n.
struct UnitBlock {
    std::array<std::int16_t, 41> w{};

    std::int16_t& word(int n) { return w[static_cast<size_t>(n - 1)]; }
    std::int16_t word(int n) const { return w[static_cast<size_t>(n - 1)]; }

    QEL_UNIT_BLOCK_FIELDS(QEL_FIELD)
};

// One combat unit: its 501 ships, the unit block, the formation order and
// the slot name. The block's fields are reachable directly on the unit.
struct UnitRecord : UnitBlock {
    std::array<ShipRecord, kMaxShips + 1> ships{};
    std::array<std::int16_t, kMaxShips + 1> order{};
    Text name;

    UnitBlock& block() { return *this; }
    const UnitBlock& block() const { return *this; }
    // The live ship at formation position k (1..shipCount).
    ShipRecord& shipAt(int k) { return ships[static_cast<size_t>(order[static_cast<size_t>(k)])]; }
    const ShipRecord& shipAt(int k) const {
        return ships[static_cast<size_t>(order[static_cast<size_t>(k)])];
    }
};

struct ShipType {
    std::array<std::int16_t, 11> w{};
    Text name;

    QEL_SHIP_TYPE_FIELDS(QEL_FIELD)
};

struct CommanderRecord {
    std::array<std::int16_t, 21> w{};
    Text name;
    std::int16_t portrait = 0;

    QEL_COMMANDER_FIELDS(QEL_FIELD)
#undef QEL_FIELD
};

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

struct Camera {
    double tilt = 0, turn = 0, roll = 0, distance = 0, speed = 0, targetDistance = 0;
    std::uint8_t viewMode = 0;
};

template <typename T>
using PerSide = std::array<T, kSides>;

struct GameState {
    GameState();

    // --- units, ships, rosters, ship types ---
    std::vector<UnitRecord> unitStore;  // 20 records: side * 10 + slot
    UnitRecord& unit(int side, int slot) { return unitStore[static_cast<size_t>(side * kSlots + slot)]; }
    const UnitRecord& unit(int side, int slot) const {
        return unitStore[static_cast<size_t>(side * kSlots + slot)];
    }
    PerSide<std::array<CommanderRecord, kRosterSize + 1>> roster{};
    std::array<ShipType, kShipTypes + 1> shipTypes{};
    CommanderRecord& commanderOf(int side, int slot) {
        return roster[static_cast<size_t>(side)][static_cast<size_t>(unit(side, slot).commander())];
    }

    // --- campaign position and stage data ---
    std::uint8_t scenario = 1;
    Text scenarioTitle;
    std::uint8_t operation = 1;
    std::uint8_t operationCount = 0;
    std::uint8_t gameMode = kModeTitle;  // a GameMode
    Text stageMusic;
    Text stageText2;
    std::array<std::uint8_t, kMapCells * kMapCells> stageMap{};
    PerSide<std::int16_t> fleetShipType{};
    PerSide<std::int16_t> batteryShipType{};

    // --- victory conditions and progress ---
    PerSide<std::uint8_t> winByFlagship{};
    PerSide<std::uint8_t> winByAllFleets{};
    PerSide<std::array<std::uint8_t, kBatteries>> winByBattery{};
    PerSide<std::uint8_t> winByTime{};
    PerSide<std::int32_t> timeLimit{};
    PerSide<std::uint8_t> flagshipDestroyed{};
    PerSide<std::uint8_t> batteryTargetDestroyed{};
    PerSide<std::uint8_t> allFleetsDestroyed{};
    std::int32_t operationTime = 0;
    std::int16_t outcome = kUndecided;  // an Outcome
    std::uint8_t ownWins = 0, enemyWins = 0;

    // --- strength counters ---
    PerSide<std::int16_t> initialFleetShips{};
    PerSide<std::int16_t> fleetShips{};
    PerSide<std::int16_t> initialBatteries{};
    PerSide<std::int16_t> batteries{};

    // --- view, selection and control flags ---
    std::int16_t viewX = 0, viewY = 0;
    std::int32_t viewWidth = 640, viewHeight = 480;
    std::int16_t tracking = 0;
    std::int16_t gameSpeed = 100;
    std::uint8_t selectedSlot = 0;
    std::uint8_t paused = 0;
    std::uint8_t blinkPhase = 0;
    std::uint8_t mapRedrawRequest = 0, panelRefreshRequest = 0;
    std::int16_t infoUnit = 0;
    std::uint8_t infoListStale = 0;
    std::uint8_t abortScript = 0;
    std::uint8_t bgmEnabled = 1;
    Text currentMusic;
    std::uint8_t firstShow = 1;
    std::array<std::uint8_t, 100> scenarioNumbers{};

    // --- per-unit tables of the simulation and display ---
    PerSide<std::array<std::uint8_t, kFleetSlots>> rebuildFormation{};
    // Held in 16 bits: two thirds of a 500-ship fleet (333) does not fit a byte.
    PerSide<std::array<std::int16_t, kFleetSlots>> rebuildThreshold{};
    PerSide<std::array<std::uint8_t, kFleetSlots>> formationCooldown{};
    PerSide<std::array<std::uint8_t, kFleetSlots>> courseCooldown{};
    PerSide<std::array<std::uint8_t, kBatteries + 1>> batteryHit{};  // index 1..5
    std::array<std::uint8_t, 9> simPhases{};
    std::array<std::uint8_t, 9> drawPhases{};
    std::uint8_t tickPhase = 0;

    // --- 3D scene ---
    std::array<Vec3, 301> starField{};
    std::array<Vec3, 21> operationPoints{};
    Camera camera;

    // --- further program-wide variables ---
    std::uint8_t infoPage = 0;
    std::uint32_t statusTime = 0;
    std::uint8_t radarMouseUp = 1;
    std::uint8_t screenShown = 0;

    // The one random generator of the game.
    Random random;
};

// Puts every unit of both sides into its empty state and restores the tick
// phase tables and the slot names.
void resetUnits(GameState& g);

// The start-up values: resetUnits, scenario 1, operation 1, no game, no music,
// operation undecided.
void startUpState(GameState& g);

// Terrain kind of the cell holding map point (x, y); points outside
// 0..2000 are clamped to the edge.
int terrainAt(const GameState& g, int x, int y);

}  // namespace qel
