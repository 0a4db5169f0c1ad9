#pragma once
// The player's orders as values. The command panel, the map, the compass,
// the radar and the split/merge dialog build an Order and apply it here; the
// scripted battles of qelvarin-sim and the replays apply the same values.
// Applying an order only writes fields of the state: nothing moves until the
// next tick acts on them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "state/GameState.h"
#include "state/Problem.h"

namespace qel {

enum class OrderKind : std::uint8_t {
    Select = 1,   // a: own fleet slot 0..4
    Course,       // a, b: map point 0..2000
    Heading,      // a: whole degrees 0..360 (360 means the same as 0)
    Formation,    // a: 0 normal, 1 close, 2 spread (the unit's formation field)
    HeadingMode,  // a: kHeadingNormal, kHeadingFixed or kHeadingAuto
    Attack,       // a: 1 may fire, 0 holds fire and repairs
    Command,      // a: 1 direct command, 0 delegated to the computer
    Tracking,     // a: 1 keep the selected fleet in the middle of the view
    View,         // a, b: the view origin a radar drag sets (clamped to the field)
    Split,        // a: roster index of the new fleet's commander, b: ships
    Merge,        // a: fleet slot to join, b: ships
    Pause,        // a: 1 paused, 0 running (recorded by the window; not scriptable)
    Seed,         // a: the generator's seed, set outside the battle (replays only)
};
constexpr int kOrderKinds = static_cast<int>(OrderKind::Seed);

enum HeadingModeValue { kHeadingNormal = 0, kHeadingFixed = 1, kHeadingAuto = 2 };

struct Order {
    OrderKind kind = OrderKind::Select;
    std::int32_t a = 0, b = 0;

    static Order select(int slot) { return {OrderKind::Select, slot, 0}; }
    static Order course(int x, int y) { return {OrderKind::Course, x, y}; }
    static Order heading(int degrees) { return {OrderKind::Heading, degrees, 0}; }
    static Order formation(int f) { return {OrderKind::Formation, f, 0}; }
    static Order headingMode(int m) { return {OrderKind::HeadingMode, m, 0}; }
    static Order attack(bool on) { return {OrderKind::Attack, on ? 1 : 0, 0}; }
    static Order command(bool direct) { return {OrderKind::Command, direct ? 1 : 0, 0}; }
    static Order tracking(bool on) { return {OrderKind::Tracking, on ? 1 : 0, 0}; }
    static Order view(int x, int y) { return {OrderKind::View, x, y}; }
    static Order split(int commander, int ships) { return {OrderKind::Split, commander, ships}; }
    static Order merge(int target, int ships) { return {OrderKind::Merge, target, ships}; }
    static Order pause(bool on) { return {OrderKind::Pause, on ? 1 : 0, 0}; }
    static Order seed(std::uint32_t s) { return {OrderKind::Seed, static_cast<std::int32_t>(s), 0}; }

    friend bool operator==(const Order&, const Order&) = default;
};

// The name of a kind as the orders files spell it ("select", "course", ...).
const char* orderName(OrderKind kind);
std::optional<OrderKind> orderKindNamed(std::string_view name);

// Why the window could not give this order now (a fleet not in play, a value
// out of range, a split or merge the dialog would not offer), or an empty
// text when it could.
std::string orderRefusal(const GameState& g, const Order& o);

// Applies the order to the selected own fleet (or to the game, for the
// selection, tracking, view, pause and seed) with exactly the effects of the
// window's controls. Returns false, changing nothing, when orderRefusal
// names a reason (given in `why`).
bool applyOrder(GameState& g, const Order& o, Problem* why = nullptr);

// A readable form for messages: "course 120 400".
std::string describeOrder(const Order& o);

}  // namespace qel
