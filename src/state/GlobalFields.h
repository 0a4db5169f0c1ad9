#pragma once
// The globals of GameState described once, as the records are in
// RecordLayout.h: for every program-wide variable its name and what it takes
// part in. The state hash, the replay's start state and the tools' JSON view
// of the globals are generated from this list; the save layout
// (FilesSave.cpp) is a file format of its own, and the Saved flag says which
// globals it holds (a test holds each flag to what the code does).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "state/GameState.h"

namespace qel {

// What a global takes part in (bits of GlobalField::use).
namespace global_use {
inline constexpr unsigned Saved = 1u << 0;        // held by a save file
inline constexpr unsigned Hashed = 1u << 1;       // in stateHash, in the order of the list
inline constexpr unsigned ReplayStart = 1u << 2;  // carried by a replay's start state after the save layout
inline constexpr unsigned ViewOnly = 1u << 3;     // decided by the window's view: replayHash counts it as 0
inline constexpr unsigned Shown = 1u << 4;        // in the tools' JSON view of the globals
}  // namespace global_use

// Every global: F(name, member, use, replay).
//   name    its name in the JSON views and messages
//   member  the member of GameState holding it
//   use     what it takes part in (global_use)
//   replay  its place in the replay's start state after the save layout (1 first, 0 not carried).
//           Per-side tables sharing a place are carried side by side: for each side, the tables
//           of one length element by element.
// The hashed globals are in the order the state hash has always read them:
// stored replays carry that hash, so the order and the set never change. The
// blink phase, the texts of the stage, the 3D scene and the window's own
// variables have never been hashed and stay out.
#define QEL_GLOBALS(F)                                                        \
    F(scenario, scenario, Saved | Hashed | Shown, 0)                          \
    F(scenarioTitle, scenarioTitle, Saved | Shown, 0)                         \
    F(operation, operation, Saved | Hashed | Shown, 0)                        \
    F(operationCount, operationCount, Saved | Hashed | Shown, 0)              \
    F(gameMode, gameMode, Saved | Hashed | Shown, 0)                          \
    F(stageMusic, stageMusic, Saved | Shown, 0)                               \
    F(stageText2, stageText2, Saved | Shown, 0)                               \
    F(stageMap, stageMap, Saved | Hashed, 0)                                  \
    F(fleetShipType, fleetShipType, Saved | Hashed | Shown, 0)                \
    F(batteryShipType, batteryShipType, Saved | Hashed | Shown, 0)            \
    F(winByFlagship, winByFlagship, Saved | Hashed | Shown, 0)                \
    F(winByAllFleets, winByAllFleets, Saved | Hashed | Shown, 0)              \
    F(winByBattery, winByBattery, Saved | Hashed | Shown, 0)                  \
    F(winByTime, winByTime, Saved | Hashed | Shown, 0)                        \
    F(timeLimit, timeLimit, Saved | Hashed | Shown, 0)                        \
    F(flagshipDestroyed, flagshipDestroyed, Saved | Hashed | Shown, 0)        \
    F(batteryTargetDestroyed, batteryTargetDestroyed, Saved | Hashed | Shown, 0) \
    F(allFleetsDestroyed, allFleetsDestroyed, Saved | Hashed | Shown, 0)      \
    F(operationTime, operationTime, Saved | Hashed | Shown, 0)                \
    F(outcome, outcome, Hashed | ReplayStart | Shown, 6)                      \
    F(ownWins, ownWins, Hashed | ReplayStart | Shown, 7)                      \
    F(enemyWins, enemyWins, Hashed | ReplayStart | Shown, 8)                  \
    F(initialFleetShips, initialFleetShips, Saved | Hashed | Shown, 0)        \
    F(fleetShips, fleetShips, Saved | Hashed | Shown, 0)                      \
    F(initialBatteries, initialBatteries, Saved | Hashed | Shown, 0)          \
    F(batteries, batteries, Saved | Hashed | Shown, 0)                        \
    F(viewX, viewX, Saved | Hashed | ViewOnly | Shown, 0)                     \
    F(viewY, viewY, Saved | Hashed | ViewOnly | Shown, 0)                     \
    F(viewWidth, viewWidth, Saved | Hashed | ViewOnly | Shown, 0)             \
    F(viewHeight, viewHeight, Saved | Hashed | ViewOnly | Shown, 0)           \
    F(tracking, tracking, Saved | Hashed | Shown, 0)                          \
    F(gameSpeed, gameSpeed, Hashed | ReplayStart | ViewOnly, 11)              \
    F(selectedSlot, selectedSlot, Saved | Hashed | Shown, 0)                  \
    F(paused, paused, Hashed | ReplayStart, 9)                                \
    F(blinkPhase, blinkPhase, ReplayStart, 10)                                \
    F(mapRedrawRequest, mapRedrawRequest, Hashed | ReplayStart | ViewOnly, 12) \
    F(panelRefreshRequest, panelRefreshRequest, Hashed | ReplayStart | ViewOnly, 13) \
    F(infoUnit, infoUnit, 0, 0)                                               \
    F(infoListStale, infoListStale, Hashed | ReplayStart | ViewOnly, 14)      \
    F(abortScript, abortScript, 0, 0)                                         \
    F(bgmEnabled, bgmEnabled, 0, 0)                                           \
    F(currentMusic, currentMusic, Hashed | ReplayStart, 15)                   \
    F(firstShow, firstShow, 0, 0)                                             \
    F(scenarioNumbers, scenarioNumbers, 0, 0)                                 \
    F(rebuildFormation, rebuildFormation, Saved | Hashed | Shown, 0)          \
    F(rebuildThreshold, rebuildThreshold, Hashed | ReplayStart, 5)            \
    F(formationCooldown, formationCooldown, Hashed | ReplayStart, 5)          \
    F(courseCooldown, courseCooldown, Hashed | ReplayStart, 5)                \
    F(batteryHit, batteryHit, Hashed | ReplayStart, 5)                        \
    F(simPhases, simPhases, Hashed | ReplayStart, 3)                          \
    F(drawPhases, drawPhases, Hashed | ReplayStart, 4)                        \
    F(tickPhase, tickPhase, Hashed | ReplayStart, 2)                          \
    F(starField, starField, 0, 0)                                             \
    F(operationPoints, operationPoints, Saved, 0)                             \
    F(camera, camera, 0, 0)                                                   \
    F(infoPage, infoPage, 0, 0)                                               \
    F(statusTime, statusTime, 0, 0)                                           \
    F(radarMouseUp, radarMouseUp, 0, 0)                                       \
    F(screenShown, screenShown, 0, 0)                                         \
    F(seed, random.seed, Hashed | ReplayStart, 1)

// One row of the list.
struct GlobalField {
    std::string_view name;
    unsigned use;
    int replay;
    constexpr bool has(unsigned u) const { return (use & u) != 0; }
};

namespace global_rows {
using namespace global_use;
#define QEL_GLOBAL_ROW(name, member, use, replay) GlobalField{#name, use, replay},
inline constexpr GlobalField kRows[] = {QEL_GLOBALS(QEL_GLOBAL_ROW)};
#undef QEL_GLOBAL_ROW
}  // namespace global_rows

inline constexpr auto& kGlobals = global_rows::kRows;

// The flags of one row as a type, so that a visitor can choose at compile time
// what to do with a value of that row.
template <unsigned Use, int Replay>
struct GlobalTag {
    static constexpr unsigned use = Use;
    static constexpr int replay = Replay;
    static constexpr bool has(unsigned u) { return (Use & u) != 0; }
};

// Calls visit(row, value, tag) for every global of `g` (const or not), in the
// order of the list.
template <typename State, typename Visit>
void forEachGlobal(State& g, Visit&& visit) {
    using namespace global_use;
    std::size_t row = 0;
#define QEL_VISIT_GLOBAL(name, member, use, replay) \
    visit(kGlobals[row++], g.member, GlobalTag<(use), (replay)>{});
    QEL_GLOBALS(QEL_VISIT_GLOBAL)
#undef QEL_VISIT_GLOBAL
}

// The same for two states side by side: visit(row, valueOfA, valueOfB, tag).
template <typename State, typename Visit>
void forEachGlobalPair(State& a, State& b, Visit&& visit) {
    using namespace global_use;
    std::size_t row = 0;
#define QEL_VISIT_GLOBAL_PAIR(name, member, use, replay) \
    visit(kGlobals[row++], a.member, b.member, GlobalTag<(use), (replay)>{});
    QEL_GLOBALS(QEL_VISIT_GLOBAL_PAIR)
#undef QEL_VISIT_GLOBAL_PAIR
}

// Whether T is a std::array (of any element type and size).
template <typename T>
struct IsStdArray : std::false_type {};
template <typename T, std::size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};
template <typename T>
inline constexpr bool kIsStdArray = IsStdArray<std::remove_cv_t<T>>::value;

}  // namespace qel
