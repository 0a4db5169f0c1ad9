#pragma once
// Stage set-up: turns the raw stage data of an operation into a battlefield
// ready to run, and the formation operations shared with the tick and the
// fleet split/merge dialog.
#include <filesystem>

#include "state/FilesIo.h"
#include "state/GameState.h"

namespace qel {

// Derives a unit's speeds, turn rate and ship values from its commander and
// its side's ship type (unit in play only).
void equipUnit(GameState& g, int side, int slot);
// Places the unit's live ships in its formation (unit frame) and, for a
// fleet, sets rebuildThreshold.
void layoutFormation(GameState& g, int side, int slot);
// Turns the formation places into map stations around the unit's centre.
void placeStations(GameState& g, int side, int slot);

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

// The state half of an operation's start: reset, stage files, leadership cap,
// commanders, equipment, formations, stations, counters, flags and the view
// of a viewWidth x viewHeight map view. Returns false when the stage file is
// missing (nothing is then in play). The window half (panels, first picture,
// opening dialog, timer, music, menus) belongs to the caller.
bool setUpStage(GameState& g, const std::filesystem::path& dir, int viewWidth, int viewHeight,
                Diagnostics& diag);

// The player's commander as the new-game dialog's start button sets it:
// points given to leadership, attack, defence and mobility.
void setPlayerCommander(GameState& g, const Text& name, int leadershipPoints, int attackPoints,
                        int defencePoints, int mobilityPoints);

}  // namespace qel
