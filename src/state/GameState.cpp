/*
 * Sets up the contents of a GameState. The constructor allocates the twenty unit records, indexed
 * side * 10 + slot, and empties them through resetUnits. startUpState runs resetUnits again and
 * then puts the campaign back at its start.
 */
#include "state/GameState.h"

#include <algorithm>

namespace qel {

const char* const kSlotNames[kSlots] = {"旗艦艦隊", "第１艦隊", "第２艦隊", "第３艦隊", "第４艦隊",
                                        "砲台１",   "砲台２",   "砲台３",   "砲台４",   "砲台５"};

GameState::GameState() : unitStore(static_cast<size_t>(kSides * kSlots)) {
    resetUnits(*this);
}

void resetUnits(GameState& g) {
    // The slot names are converted from UTF-8 once, on the first call, and every later reset
    // copies them from this table.
    static const std::array<Text, kSlots> names = [] {
        std::array<Text, kSlots> n{};
        for (int i = 0; i < kSlots; ++i) n[static_cast<size_t>(i)] = Text::fromUtf8(kSlotNames[i]);
        return n;
    }();
    for (auto& side : g.rebuildFormation) side.fill(0);
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kSlots; ++j) {
            UnitRecord& u = g.unit(s, j);
            u.w.fill(0);
            u.target() = -1;
            // The loop runs to kMaxShips inclusive, so all 501 entries are set. The order becomes
            // the identity, so shipAt(k) reads ships[k] until something reorders it.
            for (int k = 0; k <= kMaxShips; ++k) {
                u.order[static_cast<size_t>(k)] = static_cast<std::int16_t>(k);
                u.ships[static_cast<size_t>(k)].w.fill(0);
            }
            u.name = names[static_cast<size_t>(j)];
        }
    }
    g.drawPhases.fill(1);
    g.simPhases = {1, 0, 0, 1, 0, 0, 1, 0, 0};
}

void startUpState(GameState& g) {
    resetUnits(g);
    g.scenario = 1;
    g.operation = 1;
    g.gameMode = kModeTitle;
    g.currentMusic = Text{};
    g.outcome = kUndecided;
}

int terrainAt(const GameState& g, int x, int y) {
    // Centres are kept in 0..2000, so cell 20 is reached only on the far edge.
    return g.stageMap[terrainCellIndex(x, y)];
}

}  // namespace qel
