#pragma once
// Stage set-up: turns the raw stage data of an operation into a battlefield
// ready to run, and the formation operations shared with the tick and the
// fleet split/merge dialog.
#include <array>
#include <filesystem>

#include "state/FilesIo.h"
#include "state/GameState.h"
#include "state/Geometry.h"

namespace qel {

// Derives a unit's speeds, turn rate and ship values from its commander and
// its side's ship type (unit in play only).
void equipUnit(GameState& g, int side, int slot);
// Places the unit's live ships in its formation (unit frame) and, for a
// fleet, sets rebuildThreshold.
void layoutFormation(GameState& g, int side, int slot);
// Turns the formation places into map stations around the unit's centre.
void placeStations(GameState& g, int side, int slot);
// The station of one ship of unit u, whose heading has cosine ch and sine sh
// (placeStations for a single ship: the tick places each ship's station
// just before moving it).
inline void placeStation(const UnitRecord& u, double ch, double sh, ShipRecord& s) {
    const double ox = s.offsetX(), oy = s.offsetY();
    s.stationX() = static_cast<std::int16_t>(roundToInt(u.x() + ox * ch - oy * sh));
    s.stationY() = static_cast<std::int16_t>(roundToInt(u.y() + ox * sh + oy * ch));
    int h = u.heading() + s.relativeHeading();
    if (h >= 360) h -= 360;
    if (h < 0) h += 360;
    s.stationHeading() = static_cast<std::int16_t>(h);
}

// Centres the view on the own flagship fleet, clamped to the field.
void centreViewOnFlagship(GameState& g);

// What a starting or resuming operation begins with: the tick phase, the
// blink, the fleets' cooldowns and rebuild thresholds (half their ships), no
// battery hits, no verdict, no redraw requests.
void resetBattleCounters(GameState& g);

// The state half of an operation's start after the stage files have been
// read into the state: steps from the commanders' reset through the view
// (leadership cap, commanders, equipment, formations, stations, counters,
// flags, view centred on the own flagship fleet).
void finishStageSetUp(GameState& g, int viewWidth, int viewHeight);

// The map view of the game window at its default size (a 640 x 480 client
// area) with the information panel closed. Hosts without a window lay their
// view out so; the window passes the size its layout gives.
inline constexpr int kDefaultViewWidth = 427;
inline constexpr int kDefaultViewHeight = 452;

// The start of the operation whose stage files are already in the state
// (read by readStageFiles or applied from decoded files): finishStageSetUp,
// then the view state every operation starts from, whatever the previous
// one left: the flagship fleet selected, not paused, the information panel
// closed, the stage's music as the current music, the map to be drawn in full
// at the first tick.
void enterStagedOperation(GameState& g, int viewWidth = kDefaultViewWidth, int viewHeight = kDefaultViewHeight);

// The state half of the start of the current operation (g.scenario,
// g.operation), the one used by the window, the headless flow host, the
// tools and the fuzz targets: units reset, stage files read, then
// enterStagedOperation. Returns false when the stage file is missing
// (nothing is then in play). The host sets gameMode 2 when the battle
// begins (the window after its opening dialog); the window half (panels,
// first picture, opening dialog, timer, music, menus) belongs to the caller.
bool enterOperation(GameState& g, const std::filesystem::path& dir, Diagnostics& diag,
                    int viewWidth = kDefaultViewWidth, int viewHeight = kDefaultViewHeight);

// A commander's four abilities in the order the new-game dialog lists them:
// 統率力, 攻撃力, 防御力, 機動力.
enum AbilityRow { kLeadershipRow = 0, kAttackRow = 1, kDefenceRow = 2, kMobilityRow = 3 };
using Abilities = std::array<int, 4>;
// A new player commander's abilities before bonus points, by row.
inline constexpr Abilities kBaseAbility{120, 4, 4, 4};
// What one bonus point adds to each row.
inline constexpr Abilities kPointValue{5, 2, 2, 1};

// The player's commander as the new-game dialog's start button sets it:
// points given to leadership, attack, defence and mobility.
void setPlayerCommander(GameState& g, const Text& name, int leadershipPoints, int attackPoints,
                        int defencePoints, int mobilityPoints);
// The player's commander's four abilities set directly (the tools' --player).
void setPlayerAbilities(GameState& g, const Abilities& abilities);

// A unit leads at most its commander's leadership in ships (none for a
// negative leadership); a unit whose commander is not a roster entry 1..20
// keeps its count. The stage set-up and the briefing's strength summary cap so.
void capShipsToLeadership(GameState& g, int side, UnitRecord& unit);

}  // namespace qel
