#pragma once
// The value limits of every field read from outside input, in one table.
// Each row says which values the game accepts and what happens to a value
// outside them; the file decoders, the save verifier and the authoring tools
// (check, compile) all bound their values through these rows, so a range is
// written once.
//
// A row may also carry an advised range: values the game accepts and
// computes with, but that make no sense in a scenario (a commander leading
// more ships than any unit can hold). Only the authoring tools look at it,
// and they say that it is advice.
#include <cstdint>
#include <string>
#include <string_view>

#include "state/GameState.h"

namespace qel {

// What a reader of a data file does with a value outside a row's range. The
// save verifier refuses a save with any value outside its row, whatever the
// row does in a data file: a save is the game's own writing, so a value out of
// range means a damaged file.
enum class Outside : std::uint8_t {
    Clamp,    // the nearest bound is used
    Replace,  // the row's replacement is used
    Wrap,     // wrapped into the range (angles keep their meaning)
    LeaveOut, // the unit the value belongs to is left out of play
    Refuse,   // the whole file is refused (saves are loaded whole or not at all)
};

struct ValueLimit {
    long long lo = 0, hi = 0;
    Outside outside = Outside::Clamp;
    long long replacement = 0;
    // The advised range; equal to lo..hi when there is no advice.
    long long advisedLo = 0, advisedHi = 0;
    // Why the advised range is narrower (empty when there is no advice).
    std::string_view advice;

    constexpr bool contains(long long v) const { return v >= lo && v <= hi; }
    constexpr bool advised(long long v) const { return v >= advisedLo && v <= advisedHi; }
    constexpr bool hasAdvice() const { return advisedLo != lo || advisedHi != hi; }
    // "lo..hi" and "advisedLo..advisedHi" as the messages write them.
    std::string rangeText() const { return std::to_string(lo) + ".." + std::to_string(hi); }
    std::string advisedText() const { return std::to_string(advisedLo) + ".." + std::to_string(advisedHi); }
    // The value a reader puts in place of v (v itself when it is in range).
    // Only meaningful for Clamp, Replace and Wrap.
    constexpr long long bounded(long long v) const {
        if (contains(v)) return v;
        switch (outside) {
            case Outside::Clamp:
                return v < lo ? lo : hi;
            case Outside::Replace:
                return replacement;
            case Outside::Wrap: {
                const long long n = hi - lo + 1;
                return lo + (((v - lo) % n) + n) % n;
            }
            default:
                return v;
        }
    }
};

// A row without advice.
constexpr ValueLimit limitOf(long long lo, long long hi, Outside outside, long long replacement = 0) {
    return ValueLimit{lo, hi, outside, replacement, lo, hi, {}};
}

namespace limits {

// ---- unit file: ship types and commanders ----
// Abilities and ship-type values are added together into 16-bit ship words
// (commander attack + ship-type attack, speeds + 2, ...). Bounding each part
// keeps every sum far from overflow; real data stays in the tens.
inline constexpr ValueLimit kAttack = limitOf(0, 1000, Outside::Clamp);
inline constexpr ValueLimit kDefence = limitOf(0, 1000, Outside::Clamp);
inline constexpr ValueLimit kMobility{0,   1000, Outside::Clamp, 0, 0, 100,
                                      "the battle's movement is made for mobility up to 100"};
inline constexpr ValueLimit kDurability = limitOf(0, 1000, Outside::Clamp);
inline constexpr ValueLimit kTurnRate{0,   1000, Outside::Clamp, 0, 0, 360,
                                      "a ship never turns more than a full circle in one step"};
// Leadership caps a unit's ship count and grows after each won operation;
// the accepted range leaves room for a long campaign.
inline constexpr ValueLimit kLeadership{0,   10000, Outside::Clamp, 0, 0, kMaxShips,
                                        "nobody can lead more than 500 ships"};
// unitSlot names a slot of the unit table: -1 (none) or 0..9; any other
// value means "none".
inline constexpr ValueLimit kUnitSlot = limitOf(-1, kSlots - 1, Outside::Replace, -1);
// fleetSlot names a fleet slot 0..4; any other value becomes 0.
inline constexpr ValueLimit kFleetSlot = limitOf(0, kFleetSlots - 1, Outside::Replace, 0);
// status: 1 available, -1 lost, 0 not available. Anything else is not 1 and
// so already meant "not available": it becomes 0.
inline constexpr ValueLimit kStatus = limitOf(-1, 1, Outside::Replace, 0);

// ---- stage file ----
// Time limits count simulation steps; the bound keeps operationTime + 1
// comfortably inside 32 bits.
inline constexpr ValueLimit kTimeLimit = limitOf(0, 1000000000, Outside::Clamp);
// inUse is a flag; any value but 0 and 1 leaves the unit out (0).
inline constexpr ValueLimit kInUse = limitOf(0, 1, Outside::Replace, 0);
// Ship counts: 0..500 (the ship list holds 500); a unit in play needs one.
inline constexpr ValueLimit kShipCount = limitOf(0, kMaxShips, Outside::Clamp);
inline constexpr ValueLimit kShipCountInPlay = limitOf(1, kMaxShips, Outside::LeaveOut);
// A unit in play needs a roster entry 1..20; out of play its commander word
// still lands in the unit record, so it stays a valid index 0..20.
inline constexpr ValueLimit kCommanderInPlay = limitOf(1, kRosterSize, Outside::LeaveOut);
inline constexpr ValueLimit kCommander = limitOf(0, kRosterSize, Outside::Replace, 0);
// Positions lie on the 2000 x 2000 field: 0..1999.
inline constexpr ValueLimit kPosition = limitOf(0, kFieldSize - 1, Outside::Clamp);
// Headings are whole degrees.
inline constexpr ValueLimit kHeading = limitOf(0, 359, Outside::Wrap);
// Ship types index the ship-type table 0..8; a side with fleets (or
// batteries) in play needs a real type 1..8, otherwise type 1 is used.
inline constexpr ValueLimit kShipType = limitOf(0, kShipTypes, Outside::Replace, 0);
inline constexpr ValueLimit kShipTypeInPlay = limitOf(1, kShipTypes, Outside::Replace, 1);

// ---- terrain file ----
// Terrain kinds 0..4 index the movement and colour tables; an unknown kind
// becomes open space (0).
inline constexpr ValueLimit kTerrain = limitOf(0, 4, Outside::Replace, 0);

// ---- settings and the new-game dialog's last entries ----
// Game speed sets the timer interval.
inline constexpr ValueLimit kGameSpeed = limitOf(0, 1000, Outside::Clamp);
// The dialog hands out four bonus points; last entries with a count outside
// are dropped for the fresh distribution.
inline constexpr ValueLimit kBonusPoints = limitOf(0, 4, Outside::Refuse);

// ---- save file: values the game itself wrote, refused when out of range ----
inline constexpr ValueLimit kScenario = limitOf(1, 99, Outside::Refuse);
inline constexpr ValueLimit kOperation = limitOf(1, 99, Outside::Refuse);
inline constexpr ValueLimit kOperationCount = limitOf(0, 20, Outside::Refuse);
inline constexpr ValueLimit kGameMode = limitOf(0, 2, Outside::Refuse);
inline constexpr ValueLimit kSelectedSlot = limitOf(0, kFleetSlots - 1, Outside::Refuse);
// Strength counters: five fleets of 500 ships, five batteries.
inline constexpr ValueLimit kFleetShips = limitOf(0, kFleetSlots * kMaxShips, Outside::Refuse);
inline constexpr ValueLimit kBatteryCount = limitOf(0, kBatteries, Outside::Refuse);
// A saved time limit is refused only where the clock could not count to it.
inline constexpr ValueLimit kSavedTimeLimit = limitOf(0, INT32_MAX, Outside::Refuse);
// A ship turns two degrees a step more than its unit (whose rate is its type's,
// at most kTurnRate.hi); a negative rate would turn a heading off the circle.
inline constexpr ValueLimit kSavedShipTurnRate = limitOf(0, 1002, Outside::Refuse);
inline constexpr ValueLimit kOperationTime = limitOf(0, INT32_MAX - 1, Outside::Refuse);
inline constexpr ValueLimit kSlot = limitOf(0, kSlots - 1, Outside::Refuse);
inline constexpr ValueLimit kTarget = limitOf(-1, kSlots - 1, Outside::Refuse);
inline constexpr ValueLimit kFormation = limitOf(0, 2, Outside::Refuse);
inline constexpr ValueLimit kOrderEntry = limitOf(0, kMaxShips, Outside::Refuse);
inline constexpr ValueLimit kShipIndex = limitOf(1, kMaxShips, Outside::Refuse);

// ---- a raw 16-bit word (words the game writes during play, reserved words) ----
inline constexpr ValueLimit kWord = limitOf(-32768, 32767, Outside::Refuse);

}  // namespace limits

}  // namespace qel
