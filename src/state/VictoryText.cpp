/*
 * Builds a side's victory sentence in Shift-JIS from its three conditions; the two victoryText
 * overloads differ only in where the battery's name comes from, the running game's unit records or
 * the stage file's slot names.
 */
#include "state/VictoryText.h"

#include <string>

namespace qel {

namespace {

// A literal with no CP932 form becomes an empty piece rather than an error.
std::string sjis(const char* utf8) {
    return utf8ToSjis(utf8).value_or(std::string());
}

// The last battery 1..5 marked as a condition (0: none).
int lastBattery(const std::array<std::uint8_t, kBatteries>& flags) {
    // Later marked batteries overwrite earlier ones, so flags marking 2 and 4 give 4.
    int b = 0;
    for (int j = 1; j <= kBatteries; ++j)
        if (flags[static_cast<size_t>(j - 1)] == 1) b = j;
    return b;
}

}  // namespace

Text victorySentence(bool flagship, std::string_view batterySjis, bool onClock, std::int32_t timeLimit) {
    std::string t;
    if (onClock) t = sjis("作戦時間") + std::to_string(timeLimit) + sjis("以内に");
    if (!batterySjis.empty()) {
        t += sjis("敵") + std::string(batterySjis) +
             sjis(flagship ? "または敵旗艦艦隊を撃破する。" : "または全敵艦隊を撃破する。");
    } else {
        t += sjis(flagship ? "敵旗艦艦隊を撃破する。" : "全敵艦隊を撃破する。");
    }
    Text out;
    out.setSjis(t);
    return out;
}

Text victoryText(const GameState& g, int side) {
    const size_t s = static_cast<size_t>(side);
    const int b = lastBattery(g.winByBattery[s]);
    // Batteries 1..5 are the opponent's slots 5..9, so battery 2 names slot 6.
    std::string_view battery = b > 0 ? g.unit(1 - side, b + 4).name.sjis() : std::string_view{};
    return victorySentence(g.winByFlagship[s] == 1, battery, g.winByTime[s] == 1, g.timeLimit[s]);
}

Text victoryText(const StageFileData& d, int side) {
    const size_t s = static_cast<size_t>(side);
    const int b = lastBattery(d.winByBattery[s]);
    const std::string battery = b > 0 ? sjis(kSlotNames[b + 4]) : std::string();
    return victorySentence(d.winByFlagship[s] == 1, battery, d.winByTime[s] == 1, d.timeLimit[s]);
}

}  // namespace qel
