// The list of the game's globals says for each one whether a save holds it,
// the state hash reads it, a replay's start state carries it and whether the
// replay hash counts it as 0. Each flag is held here to what the code does:
// a global is changed and the save, the hashes and the start state are
// compared with those of the unchanged state.
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "sim/Replay.h"
#include "sim/StateHash.h"
#include "sim_fixture.h"
#include "state/FilesSave.h"
#include "state/GlobalFields.h"

using namespace qel;
using namespace qel::testing;

namespace {

// Another value of the same type: the last element of an array, the first
// coordinate of a point, a text made empty or not.
template <typename V>
void change(V& v) {
    if constexpr (kIsStdArray<V>) {
        change(v[v.size() - 1]);
    } else if constexpr (std::is_same_v<V, Text>) {
        v = Text::fromUtf8(v.empty() ? "x" : "");
    } else if constexpr (std::is_same_v<V, Vec3>) {
        v.x += 1;
    } else if constexpr (std::is_same_v<V, Camera>) {
        v.tilt += 1;
    } else {
        static_assert(std::is_integral_v<V>);
        v = static_cast<V>(v ^ 1);
    }
}

void changeGlobal(GameState& g, std::size_t index) {
    std::size_t row = 0;
    forEachGlobal(g, [&](const GlobalField&, auto& v, auto) {
        if (row++ == index) change(v);
    });
}

}  // namespace

TEST(GlobalsList, EveryFlagIsWhatTheCodeDoes) {
    using namespace global_use;
    auto base = std::make_unique<GameState>();
    setUpBattle(*base, standardBattle(), 99u);
    HeadlessHost host;
    runSteps(*base, host, 40);
    const auto save = encodeSaveFile(*base);
    const auto start = encodeReplayState(*base);
    const std::uint64_t hash = stateHash(*base), replay = replayHash(*base);
    for (std::size_t i = 0; i < std::size(kGlobals); ++i) {
        const GlobalField& f = kGlobals[i];
        SCOPED_TRACE(std::string(f.name));
        auto g = std::make_unique<GameState>(*base);
        changeGlobal(*g, i);
        EXPECT_EQ(encodeSaveFile(*g) != save, f.has(Saved));
        EXPECT_EQ(stateHash(*g) != hash, f.has(Hashed));
        EXPECT_EQ(replayHash(*g) != replay, f.has(Hashed) && !f.has(ViewOnly));
        EXPECT_EQ(encodeReplayState(*g) != start, f.has(Saved) || f.has(ReplayStart));
        EXPECT_EQ(f.replay != 0, f.has(ReplayStart));
        // What the replay checks is what the replay restores.
        if (f.has(Hashed)) EXPECT_TRUE(f.has(Saved) || f.has(ReplayStart));
    }
}
