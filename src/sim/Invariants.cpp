/*
 * Checks a battle state against the rules each simulation step must keep and reports the first
 * break as a sentence. brokenInvariant walks each side's slots, testing units in play with
 * brokenUnit and idle ones with brokenIdleUnit, then tallies fleet ships and batteries against the
 * side's counters and finally checks the view. InvariantWatch keeps the in-play map and tick count
 * of its previous check, so a target lost since then still passes, and throws InvariantBroken on a
 * break.
 */
#include "sim/Invariants.h"

namespace qel {

namespace {

// Prefix of every message, for example side 1 slot 4 gives "side 1 slot 4: ".
std::string place(int side, int slot) {
    return "side " + std::to_string(side) + " slot " + std::to_string(slot) + ": ";
}

// A unit in play: its ship count, its formation list (distinct live ships)
// and the records behind it.
std::string brokenUnit(const GameState& g, int s, int j, const UnitsInPlay& before) {
    const UnitRecord& u = g.unit(s, j);
    const std::string where = place(s, j);
    const int n = u.shipCount();
    if (n < 1 || n > kMaxShips) return where + "ship count " + std::to_string(n);
    // Indexed by ship number; entry 0 is never set, because formation entries must name ships
    // 1..kMaxShips, so ship record 0 must be dead.
    std::array<bool, kMaxShips + 1> listed{};
    for (int k = 1; k <= n; ++k) {
        const int i = u.order[static_cast<size_t>(k)];
        if (i < 1 || i > kMaxShips || listed[static_cast<size_t>(i)])
            return where + "formation entry " + std::to_string(k) + " names ship " + std::to_string(i);
        listed[static_cast<size_t>(i)] = true;
    }
    for (int i = 0; i <= kMaxShips; ++i) {
        const ShipRecord& sh = u.ships[static_cast<size_t>(i)];
        // alive() must be exactly 1 for a listed ship and exactly 0 for any other, so a value
        // other than 0 or 1 is also reported.
        if (sh.alive() != (listed[static_cast<size_t>(i)] ? 1 : 0))
            return where + "alive flag of ship " + std::to_string(i) + " disagrees with the formation list";
        if (!listed[static_cast<size_t>(i)]) continue;
        if (sh.durability() > sh.maxDurability())
            return where + "ship " + std::to_string(i) + " durability above its maximum";
        if (sh.heading() < 0 || sh.heading() > 359)
            return where + "ship " + std::to_string(i) + " heading " + std::to_string(sh.heading());
    }
    if (u.disorder() < 0 || u.disorder() > 60) return where + "disorder " + std::to_string(u.disorder());
    if (u.heading() < 0 || u.heading() > 359) return where + "heading " + std::to_string(u.heading());
    // Only fleet centres must lie on the field; battery positions are not checked here.
    if (isFleetSlot(j) && (u.x() < 0 || u.x() > kFieldSize || u.y() < 0 || u.y() > kFieldSize))
        return where + "centre off the field";
    const int c = u.commander();
    if (c < 1 || c > kRosterSize) return where + "commander " + std::to_string(c);
    const int t = u.target();
    if (t != -1) {
        if (t < 0 || t >= kSlots) return where + "target " + std::to_string(t);
        // A target passes if its unit is in play now or was in play at the previous check.
        if (g.unit(1 - s, t).inUse() != 1 && !before[static_cast<size_t>(1 - s)][static_cast<size_t>(t)])
            return where + "target " + std::to_string(t) + " of the other side is not in play";
    }
    return {};
}

// A unit out of play holds no live ship.
std::string brokenIdleUnit(const GameState& g, int s, int j) {
    const UnitRecord& u = g.unit(s, j);
    for (int i = 0; i <= kMaxShips; ++i) {
        if (u.ships[static_cast<size_t>(i)].alive() != 0)
            return place(s, j) + "live ship " + std::to_string(i) + " in a unit out of play";
    }
    return {};
}

std::string brokenView(const GameState& g) {
    const auto onMap = [](int origin, std::int32_t size) {
        // A view at least as wide as the field must start at 0; otherwise the origin may run from
        // 0 to kFieldSize - size, so a view 100 narrower than the field may start anywhere in
        // 0..100.
        const int last = size >= kFieldSize ? 0 : kFieldSize - size;
        return origin >= 0 && origin <= last;
    };
    if (!onMap(g.viewX, g.viewWidth) || !onMap(g.viewY, g.viewHeight))
        return "view origin " + std::to_string(g.viewX) + "," + std::to_string(g.viewY) + " off the map";
    return {};
}

}  // namespace

UnitsInPlay unitsInPlay(const GameState& g) {
    UnitsInPlay in{};
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kSlots; ++j) in[static_cast<size_t>(s)][static_cast<size_t>(j)] = g.unit(s, j).inUse() == 1;
    }
    return in;
}

std::string brokenInvariant(const GameState& g, const UnitsInPlay& before) {
    for (int s = 0; s < kSides; ++s) {
        int fleetShips = 0, batteries = 0;
        for (int j = 0; j < kSlots; ++j) {
            const bool inPlay = g.unit(s, j).inUse() == 1;
            const std::string broken = inPlay ? brokenUnit(g, s, j, before) : brokenIdleUnit(g, s, j);
            if (!broken.empty()) return broken;
            if (!inPlay) continue;
            if (isFleetSlot(j))
                fleetShips += g.unit(s, j).shipCount();
            else
                ++batteries;
        }
        // The counters are compared only after every slot of the side has passed, so a unit fault
        // is reported before a counter mismatch.
        if (fleetShips != g.fleetShips[static_cast<size_t>(s)])
            return "side " + std::to_string(s) + ": fleet ship counter " +
                   std::to_string(g.fleetShips[static_cast<size_t>(s)]) + ", ships in play " +
                   std::to_string(fleetShips);
        if (batteries != g.batteries[static_cast<size_t>(s)])
            return "side " + std::to_string(s) + ": battery counter " +
                   std::to_string(g.batteries[static_cast<size_t>(s)]) + ", batteries in play " +
                   std::to_string(batteries);
    }
    return brokenView(g);
}

void InvariantWatch::operator()(const GameState& g, long ticks) {
    // A step is three ticks: a target lost in one tick is let go by the
    // command phase of the same step, so the facts hold between steps.
    if (ticks % 3 != 0) return;
    check(g, ticks);
}

void InvariantWatch::finish(const GameState& g) {
    // ticks_ + 1 only labels the message; if no check has run yet, ticks_ is -1, so this call only
    // records the baseline and checks nothing.
    check(g, ticks_ + 1);
}

void InvariantWatch::check(const GameState& g, long ticks) {
    // The first check has no previous step to judge, so it only records the baseline below.
    if (ticks_ >= 0) {
        const std::string broken = brokenInvariant(g, before_);
        if (!broken.empty())
            throw InvariantBroken(where_ + ", after tick " + std::to_string(ticks) + ": " + broken);
    }
    // Taken after the check, so the next check still accepts targets that were in play at this
    // one.
    before_ = unitsInPlay(g);
    ticks_ = ticks;
}

}  // namespace qel
