// The victory sentence of a side, from the running game and from a stage file.
#include <gtest/gtest.h>

#include "state/FilesUnitStage.h"
#include "state/VictoryText.h"

using namespace qel;

TEST(VictoryText, SentencesOfTheConditions) {
    GameState g;
    g.winByFlagship[0] = 1;
    g.winByTime[0] = 1;
    g.timeLimit[0] = 3000;
    EXPECT_EQ(victoryText(g, 0).toUtf8(), "作戦時間3000以内に敵旗艦艦隊を撃破する。");
    g.winByBattery[1] = {0, 1, 0, 1, 0};
    EXPECT_EQ(victoryText(g, 1).toUtf8(), "敵砲台４または全敵艦隊を撃破する。");
    g.winByFlagship[1] = 1;
    EXPECT_EQ(victoryText(g, 1).toUtf8(), "敵砲台４または敵旗艦艦隊を撃破する。");
    GameState h;
    h.winByAllFleets[0] = 1;
    EXPECT_EQ(victoryText(h, 0).toUtf8(), "全敵艦隊を撃破する。");
}

// What check quotes from a stage file is what the player reads once the
// stage is applied, for every combination of the conditions.
TEST(VictoryText, StageFileAndRunningGameSayTheSame) {
    for (int mask = 0; mask < 16; ++mask) {
        StageFileData d;
        for (int s = 0; s < kSides; ++s) {
            d.winByFlagship[static_cast<size_t>(s)] = (mask & 1) ? 1 : 0;
            d.winByTime[static_cast<size_t>(s)] = (mask & 2) ? 1 : 0;
            d.timeLimit[static_cast<size_t>(s)] = 450 + s;
            if (mask & 4) d.winByBattery[static_cast<size_t>(s)][1] = 1;
            if (mask & 8) d.winByBattery[static_cast<size_t>(s)][4] = 1;
        }
        GameState g;
        applyStageFile(g, d);
        for (int s = 0; s < kSides; ++s)
            EXPECT_EQ(victoryText(d, s).toUtf8(), victoryText(g, s).toUtf8()) << "mask " << mask << " side " << s;
    }
}
