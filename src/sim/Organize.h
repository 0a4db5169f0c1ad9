#pragma once
// Fleet organisation of the own side: splitting ships off a fleet into a new
// fleet under a new commander, and sending ships of a fleet to join another
// fleet nearby. Plain functions over the GameState: the split/merge dialog
// only chooses their arguments, and tests, tools and replays call them the
// same way. Only the own side (0) and its fleet slots 0..4 take part.
#include <vector>

#include "state/GameState.h"

namespace qel {

// The fleet slot a split of `slot` would fill: the lowest free slot among
// 1..4 (slot 0 keeps its meaning as the flagship fleet's, even after that
// fleet is lost), or -1 when no split is possible (the fleet is not in play,
// has fewer than two ships, or 1..4 are all taken).
int splitSlotFor(const GameState& g, int slot);

// Roster indices (2..12) of the commanders who can lead a fleet split off
// `slot`, in roster order: available (status 1), leading no unit, attached to
// that fleet, and able to lead at least one ship. Empty when splitSlotFor is -1.
std::vector<int> splitCandidates(const GameState& g, int slot);

// The most ships `commander` can take from `slot`: the parent keeps one ship
// and the new commander gets no more than they can lead (at most 500).
int splitMaximum(const GameState& g, int slot, int commander);

// Splits the last `ships` ships of the formation order of fleet `slot` off
// into a new fleet in splitSlotFor(slot) under `commander`, 20 map units
// behind the parent, holding fire, in the normal formation and under direct
// command. Returns the new fleet's slot, or -1 (nothing changed) when the
// arguments are not among those offered above.
int splitFleet(GameState& g, int slot, int commander, int ships);

// Fleet slots that `slot` can send ships to, in slot order: other own fleets
// in play closer than 200 map units with room for at least one more ship.
// The flagship fleet never gives away its last ship, so a one-ship flagship
// fleet has none.
std::vector<int> mergeCandidates(const GameState& g, int slot);

// Room in fleet `target`: what its commander can lead, never above 500,
// minus the ships it has.
int mergeRoom(const GameState& g, int target);

// The most ships `slot` can send to `target`: the room there; a fleet that
// fits whole may join whole, except the flagship fleet, which keeps one ship.
int mergeMaximum(const GameState& g, int slot, int target);

// Sends the first `ships` ships of the formation order of `slot` to join
// `target`. A fleet that joins whole leaves play: its commanders pass to the
// joined fleet, and the joined fleet becomes the selected one. Returns false
// (nothing changed) when the arguments are not among those offered above.
bool mergeFleet(GameState& g, int slot, int target, int ships);

}  // namespace qel
