#include "sim/Organize.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "sim/Values.h"
#include "state/StageSetup.h"

namespace qel {

namespace {

constexpr int kOwn = 0;
// Roster entries 1..12 can lead fleets; entry 1 is the player.
constexpr int kFleetCommanders = 12;
// A fleet sends ships only to fleets closer than this (map units).
constexpr int kMergeDistance = 200;

bool fleetInPlay(const GameState& g, int slot) {
    if (!isFleetSlot(slot)) return false;
    const UnitRecord& u = g.unit(kOwn, slot);
    return u.inUse() == 1 && u.shipCount() >= 1 && u.shipCount() <= kMaxShips && u.commander() >= 1 &&
           u.commander() <= kRosterSize;
}

const CommanderRecord* commanderOf(const GameState& g, int slot) {
    const int c = g.unit(kOwn, slot).commander();
    if (c < 1 || c > kRosterSize) return nullptr;
    return &g.roster[kOwn][static_cast<size_t>(c)];
}

// The ship fields that travel with a ship from one fleet to another.
void moveShip(ShipRecord& from, ShipRecord& to) {
    to.alive() = 1;
    to.x() = from.x();
    to.y() = from.y();
    to.jitterX() = from.jitterX();
    to.jitterY() = from.jitterY();
    to.heading() = from.heading();
    to.durability() = from.durability();
    from.alive() = 0;
}

}  // namespace

int splitSlotFor(const GameState& g, int slot) {
    if (!fleetInPlay(g, slot) || g.unit(kOwn, slot).shipCount() <= 1) return -1;
    for (int f = 1; f < kFleetSlots; ++f)
        if (g.unit(kOwn, f).inUse() != 1) return f;
    return -1;
}

std::vector<int> splitCandidates(const GameState& g, int slot) {
    std::vector<int> out;
    if (splitSlotFor(g, slot) < 0) return out;
    for (int j = 2; j <= kFleetCommanders; ++j) {
        const CommanderRecord& c = g.roster[kOwn][static_cast<size_t>(j)];
        if (c.status() == 1 && c.unitSlot() == -1 && c.fleetSlot() == slot && c.leadership() >= 1)
            out.push_back(j);
    }
    return out;
}

int splitMaximum(const GameState& g, int slot, int commander) {
    if (splitSlotFor(g, slot) < 0 || commander < 1 || commander > kRosterSize) return 0;
    const int lead = g.roster[kOwn][static_cast<size_t>(commander)].leadership();
    return std::max(0, std::min({g.unit(kOwn, slot).shipCount() - 1, lead, kMaxShips}));
}

int splitFleet(GameState& g, int s, int c, int N) {
    const int n = splitSlotFor(g, s);
    if (n < 0) return -1;
    const std::vector<int> offered = splitCandidates(g, s);
    if (std::find(offered.begin(), offered.end(), c) == offered.end()) return -1;
    if (N < 1 || N > splitMaximum(g, s, c)) return -1;

    g.infoListStale = 1;
    UnitRecord& u = g.unit(kOwn, s);
    UnitRecord& w = g.unit(kOwn, n);

    // A clean record: every word of the block and of the ships cleared, the
    // formation order the identity.
    w.block().w.fill(0);
    for (int i = 0; i <= kMaxShips; ++i) {
        w.ships[static_cast<size_t>(i)].w.fill(0);
        w.order[static_cast<size_t>(i)] = static_cast<std::int16_t>(i);
    }
    w.inUse() = 1;

    // The new fleet falls back to the point 20 map units behind the parent.
    w.x() = u.x();
    w.y() = u.y();
    const double theta = radiansOf(u.heading());
    w.destX() = static_cast<std::int16_t>(u.x() + roundToInt(20.0 * std::sin(theta)));
    w.destY() = static_cast<std::int16_t>(u.y() - roundToInt(20.0 * std::cos(theta)));

    w.disorder() = u.disorder();
    w.slot() = static_cast<std::int16_t>(n);
    w.shipCount() = static_cast<std::int16_t>(N);
    w.heading() = u.heading();
    w.orderedHeading() = u.heading();

    // Holding fire, normal formation, under the player's direct command.
    w.attackAllowed() = 0;
    w.autoHeading() = 0;
    w.target() = -1;
    w.headingFixed() = 0;
    w.formation() = 0;
    w.direct() = 1;
    w.commander() = static_cast<std::int16_t>(c);

    CommanderRecord& cr = g.roster[kOwn][static_cast<size_t>(c)];
    cr.unitSlot() = static_cast<std::int16_t>(n);
    cr.fleetSlot() = static_cast<std::int16_t>(n);

    // The ships split off are the last N of the parent's formation order.
    u.shipCount() = static_cast<std::int16_t>(u.shipCount() - N);
    const int m = u.shipCount();
    for (int i = m + 1; i <= m + N; ++i) u.shipAt(i).alive() = 0;
    for (int i = 1; i <= N; ++i) moveShip(u.shipAt(m + i), w.ships[static_cast<size_t>(i)]);

    equipUnit(g, kOwn, n);
    equipUnit(g, kOwn, s);
    layoutFormation(g, kOwn, n);
    placeStations(g, kOwn, n);
    g.rebuildFormation[kOwn][static_cast<size_t>(n)] = 1;
    g.rebuildFormation[kOwn][static_cast<size_t>(s)] = 1;
    return n;
}

int mergeRoom(const GameState& g, int target) {
    if (!fleetInPlay(g, target)) return 0;
    const CommanderRecord* c = commanderOf(g, target);
    if (!c) return 0;
    // Whatever the commander could lead, a fleet holds at most 500 ships.
    return std::min<int>(c->leadership(), kMaxShips) - g.unit(kOwn, target).shipCount();
}

std::vector<int> mergeCandidates(const GameState& g, int s) {
    std::vector<int> out;
    if (!fleetInPlay(g, s)) return out;
    const UnitRecord& u = g.unit(kOwn, s);
    if (s == 0 && u.shipCount() <= 1) return out;
    for (int j = 0; j < kFleetSlots; ++j) {
        if (j == s || !fleetInPlay(g, j)) continue;
        const UnitRecord& v = g.unit(kOwn, j);
        const std::int32_t dx = v.x() - u.x(), dy = v.y() - u.y();
        if (dx * dx + dy * dy < kMergeDistance * kMergeDistance && mergeRoom(g, j) >= 1) out.push_back(j);
    }
    return out;
}

int mergeMaximum(const GameState& g, int s, int t) {
    const std::vector<int> offered = mergeCandidates(g, s);
    if (std::find(offered.begin(), offered.end(), t) == offered.end()) return 0;
    const int room = mergeRoom(g, t);
    const int have = g.unit(kOwn, s).shipCount();
    if (have - room >= 1) return room;
    return s == 0 ? have - 1 : have;
}

bool mergeFleet(GameState& g, int s, int t, int N) {
    if (N < 1 || N > mergeMaximum(g, s, t)) return false;
    g.infoListStale = 1;
    UnitRecord& u = g.unit(kOwn, s);
    UnitRecord& v = g.unit(kOwn, t);
    const bool whole = N == u.shipCount();

    if (whole) {
        // The commanders attached to the dissolved fleet pass to the joined one.
        CommanderRecord& own = g.roster[kOwn][static_cast<size_t>(u.commander())];
        own.unitSlot() = -1;
        own.fleetSlot() = static_cast<std::int16_t>(t);
        for (int j = 1; j <= kFleetCommanders; ++j) {
            CommanderRecord& c = g.roster[kOwn][static_cast<size_t>(j)];
            if (c.fleetSlot() == s) c.fleetSlot() = static_cast<std::int16_t>(t);
        }
    }

    // Renumber the receiver's ships so that its live ships are 1..k in list
    // order and the newcomers can follow them at k + 1... Ship word 0 and
    // unit word 1 are left as they are; the unit block is kept whole.
    const int k = v.shipCount();
    {
        std::vector<std::array<std::int16_t, 40>> kept(static_cast<size_t>(k));
        for (int i = 1; i <= k; ++i)
            std::copy(v.shipAt(i).w.begin() + 1, v.shipAt(i).w.end(),
                      kept[static_cast<size_t>(i - 1)].begin());
        for (int i = 1; i <= kMaxShips; ++i) {
            std::fill(v.ships[static_cast<size_t>(i)].w.begin() + 1, v.ships[static_cast<size_t>(i)].w.end(),
                      0);
            v.order[static_cast<size_t>(i)] = static_cast<std::int16_t>(i);
        }
        for (int i = 1; i <= k; ++i)
            std::copy(kept[static_cast<size_t>(i - 1)].begin(), kept[static_cast<size_t>(i - 1)].end(),
                      v.ships[static_cast<size_t>(i)].w.begin() + 1);
    }

    // The joined fleet takes the ship-weighted mean disorder, rounded toward zero.
    v.disorder() = static_cast<std::int16_t>((u.disorder() * N + v.disorder() * k) / (N + k));

    // The ships sent are the first N of the parent's formation order.
    for (int i = 1; i <= N; ++i) moveShip(u.shipAt(i), v.ships[static_cast<size_t>(k + i)]);
    if (!whole) {
        for (int i = 1; i <= u.shipCount() - N; ++i)
            u.order[static_cast<size_t>(i)] = u.order[static_cast<size_t>(N + i)];
        u.shipCount() = static_cast<std::int16_t>(u.shipCount() - N);
    }
    v.shipCount() = static_cast<std::int16_t>(k + N);
    if (whole) {
        u.inUse() = 0;
        // The player now commands the joined fleet.
        if (g.selectedSlot == s) g.selectedSlot = static_cast<std::uint8_t>(t);
    }

    equipUnit(g, kOwn, t);
    layoutFormation(g, kOwn, t);
    placeStations(g, kOwn, t);
    g.rebuildFormation[kOwn][static_cast<size_t>(whole ? t : s)] = 1;
    g.rebuildFormation[kOwn][static_cast<size_t>(t)] = 1;
    return true;
}

}  // namespace qel
