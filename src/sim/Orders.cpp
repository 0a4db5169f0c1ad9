/*
 * Checks and applies the player's orders. orderRefusal checks the kind, checks the selected fleet
 * for the kinds that act on it, and checks each value's range; for split and merge it asks the
 * Organize functions, so only what the dialog would offer passes. applyOrder calls it first and
 * then writes the order into the state. orderName, orderKindNamed and describeOrder share one name
 * table indexed by kind minus one.
 */
#include "sim/Orders.h"

#include <algorithm>
#include <array>

#include "sim/Organize.h"
#include "sim/Values.h"

namespace qel {

namespace {

// Indexed by kind minus one, in the enum's order. A new kind needs its name added here at the same
// position, or names and kinds fall out of step.
constexpr std::array<const char*, kOrderKinds> kNames = {
    "select",   "course", "heading", "formation", "headingMode", "attack", "command",
    "tracking", "view",   "split",   "merge",     "pause",       "seed",
};

// The kinds that act on the selected fleet, so that fleet must be in play. The other kinds act on
// the game as a whole.
bool needsFleet(OrderKind k) {
    switch (k) {
        case OrderKind::Course:
        case OrderKind::Heading:
        case OrderKind::Formation:
        case OrderKind::HeadingMode:
        case OrderKind::Attack:
        case OrderKind::Command:
        case OrderKind::Split:
        case OrderKind::Merge:
            return true;
        default:
            return false;
    }
}

// Builds the range message. For example, field "x", value 2100 and bounds 0 and 2000 give "x 2100
// is outside 0..2000".
std::string outside(const char* field, long v, long lo, long hi) {
    return std::string(field) + " " + std::to_string(v) + " is outside " + std::to_string(lo) + ".." +
           std::to_string(hi);
}

}  // namespace

const char* orderName(OrderKind kind) {
    // Heading (3) reads kNames[2], "heading". A value outside 1..kOrderKinds, such as 0 or 14,
    // yields "unknown" instead of reading past the table.
    const int i = static_cast<int>(kind) - 1;
    return i >= 0 && i < kOrderKinds ? kNames[static_cast<size_t>(i)] : "unknown";
}

std::optional<OrderKind> orderKindNamed(std::string_view name) {
    // Searches the table in order and returns the matching index plus one, the inverse of
    // orderName. Any name not in the table, "unknown" included, gives nullopt.
    for (int i = 0; i < kOrderKinds; ++i)
        if (name == kNames[static_cast<size_t>(i)]) return static_cast<OrderKind>(i + 1);
    return std::nullopt;
}

std::string describeOrder(const Order& o) {
    std::string s = orderName(o.kind);
    switch (o.kind) {
        case OrderKind::Course:
        case OrderKind::View:
        case OrderKind::Split:
        case OrderKind::Merge:
            // These kinds carry two values, so both are printed.
            return s + " " + std::to_string(o.a) + " " + std::to_string(o.b);
        case OrderKind::Seed:
            // The seed is printed as unsigned, so a seed at or above 2^31 does not appear
            // negative.
            return s + " " + std::to_string(static_cast<std::uint32_t>(o.a));
        default:
            return s + " " + std::to_string(o.a);
    }
}

std::string orderRefusal(const GameState& g, const Order& o) {
    const int kind = static_cast<int>(o.kind);
    // The kind is checked first, because the switches below expect one of the listed kinds.
    if (kind < 1 || kind > kOrderKinds) return "unknown order " + std::to_string(kind);
    if (o.kind == OrderKind::Select) {
        if (o.a < 0 || o.a >= kFleetSlots) return outside("slot", o.a, 0, kFleetSlots - 1);
        // Select is checked only against the slot it names; it needs no fleet to be selected
        // already.
        if (g.unit(0, o.a).inUse() != 1) return "fleet " + std::to_string(o.a) + " is not in play";
        return {};
    }
    const int sel = g.selectedSlot;
    // A selection outside the fleet slots, or a selected fleet out of play, refuses only the fleet
    // kinds. Tracking, view, pause and seed still pass.
    if (needsFleet(o.kind) && (sel >= kFleetSlots || g.unit(0, sel).inUse() != 1))
        return "the selected fleet " + std::to_string(sel) + " is not in play";
    switch (o.kind) {
        case OrderKind::Course:
            // Both bounds are inclusive, so the field's far edge is a valid course point.
            if (o.a < 0 || o.a > kFieldSize) return outside("x", o.a, 0, kFieldSize);
            if (o.b < 0 || o.b > kFieldSize) return outside("y", o.b, 0, kFieldSize);
            return {};
        case OrderKind::Heading:
            if (o.a < 0 || o.a > 360) return outside("degrees", o.a, 0, 360);
            return {};
        case OrderKind::Formation:
        case OrderKind::HeadingMode:
            if (o.a < 0 || o.a > 2) return outside("value", o.a, 0, 2);
            return {};
        case OrderKind::Attack:
        case OrderKind::Command:
        case OrderKind::Tracking:
        case OrderKind::Pause:
            if (o.a != 0 && o.a != 1) return outside("value", o.a, 0, 1);
            return {};
        case OrderKind::View:
            // The origin is clamped to the field; only values no drag could
            // come near are refused.
            if (o.a < -kFieldSize || o.a > 2 * kFieldSize)
                return outside("x", o.a, -kFieldSize, 2 * kFieldSize);
            if (o.b < -kFieldSize || o.b > 2 * kFieldSize)
                return outside("y", o.b, -kFieldSize, 2 * kFieldSize);
            return {};
        case OrderKind::Split: {
            // Split and merge accept only a commander or target that the Organize candidate lists
            // hold, then 1 up to that pair's maximum. For example, a 10-ship fleet and a commander
            // with leadership 6 allow 1..6, because splitMaximum takes the least of 10 - 1, 6 and
            // kMaxShips.
            const auto c = splitCandidates(g, sel);
            if (std::find(c.begin(), c.end(), o.a) == c.end())
                return "commander " + std::to_string(o.a) + " cannot lead a fleet split off fleet " +
                       std::to_string(sel);
            const int most = splitMaximum(g, sel, o.a);
            if (o.b < 1 || o.b > most) return outside("ships", o.b, 1, most);
            return {};
        }
        case OrderKind::Merge: {
            const auto c = mergeCandidates(g, sel);
            if (std::find(c.begin(), c.end(), o.a) == c.end())
                return "fleet " + std::to_string(sel) + " cannot join fleet " + std::to_string(o.a);
            const int most = mergeMaximum(g, sel, o.a);
            if (o.b < 1 || o.b > most) return outside("ships", o.b, 1, most);
            return {};
        }
        // Seed has no range: any 32-bit value is accepted.
        default:
            return {};
    }
}

bool applyOrder(GameState& g, const Order& o, Problem* why) {
    std::string refusal = orderRefusal(g, o);
    // On refusal nothing in the state has been written. The reason goes into `why`.
    if (!refusal.empty()) return report(why, Problem{{}, {}, 0, 0, std::move(refusal)});
    const int sel = g.selectedSlot;
    // The index is clamped so the reference stays inside the unit table even when the selection
    // lies past it. Only the fleet kinds use `u`, and for those the fleet was checked to be in
    // play.
    UnitRecord& u = g.unit(0, std::min(sel, kSlots - 1));
    // Narrowing to 16 bits loses nothing for the values orderRefusal accepted.
    auto i16 = [](std::int32_t v) { return static_cast<std::int16_t>(v); };
    switch (o.kind) {
        case OrderKind::Select:
            // Reselecting the fleet already selected requests no redraw.
            if (o.a != sel) {
                g.selectedSlot = static_cast<std::uint8_t>(o.a);
                g.mapRedrawRequest = 1;
            }
            break;
        case OrderKind::Course:
            // The fleet turns toward its new course unless its heading is
            // fixed or turned automatically toward a target it has.
            if (u.headingFixed() == 0 && (u.autoHeading() == 0 || u.target() == -1))
                u.orderedHeading() = i16(degreesRounded(bearingTo(o.a - u.x(), o.b - u.y())));
            u.destX() = i16(o.a);
            u.destY() = i16(o.b);
            break;
        case OrderKind::Heading:
            // A heading order always leaves the fleet in the normal heading mode.
            u.orderedHeading() = i16(o.a);
            u.autoHeading() = 0;
            u.headingFixed() = 0;
            g.panelRefreshRequest = 1;
            break;
        case OrderKind::Formation: {
            const int old = u.formation();
            u.formation() = i16(o.a);
            // Disorder rises only when the formation really changes.
            if (u.formation() != old) raiseDisorder(g, 0, sel, kFormationChange);
            // Re-laid at the next simulation step even when unchanged.
            g.rebuildFormation[0][static_cast<size_t>(sel)] = 1;
            break;
        }
        case OrderKind::HeadingMode:
            if (o.a == kHeadingFixed) {
                u.headingFixed() = 1;
                u.autoHeading() = 0;
                u.orderedHeading() = u.heading();  // hold the heading of this moment
            } else if (o.a == kHeadingAuto) {
                u.autoHeading() = 1;
                u.headingFixed() = 0;
            } else {
                u.headingFixed() = 0;
                u.autoHeading() = 0;
            }
            break;
        case OrderKind::Attack:
            u.attackAllowed() = i16(o.a);
            break;
        case OrderKind::Command:
            u.direct() = i16(o.a);
            break;
        case OrderKind::Tracking:
            g.tracking = i16(o.a);
            g.mapRedrawRequest = 1;
            break;
        case OrderKind::View: {
            // Moving the view by hand ends tracking for good. The low bound
            // is applied first, as the radar does.
            g.viewX = clampViewOrigin(o.a, g.viewWidth);
            g.viewY = clampViewOrigin(o.b, g.viewHeight);
            g.tracking = 0;
            g.mapRedrawRequest = 1;
            break;
        }
        case OrderKind::Split:
            // Set here as well as inside splitFleet and mergeFleet. Those functions repeat the
            // checks orderRefusal has already passed.
            g.infoListStale = 1;
            splitFleet(g, sel, o.a, o.b);
            break;
        case OrderKind::Merge:
            g.infoListStale = 1;
            mergeFleet(g, sel, o.a, o.b);
            break;
        case OrderKind::Pause:
            g.paused = static_cast<std::uint8_t>(o.a);
            if (o.a == 1) g.blinkPhase = 1;  // the selected fleet is drawn highlighted
            break;
        case OrderKind::Seed:
            g.random.seed = static_cast<std::uint32_t>(o.a);
            break;
    }
    return true;
}

}  // namespace qel
