#pragma once
// The victory conditions of a side as the one sentence the player reads (the
// information panel, the opening dialog) and the authoring tools quote.
#include <cstdint>
#include <string_view>

#include "state/FilesUnitStage.h"
#include "state/GameState.h"
#include "state/Text.h"

namespace qel {

// The sentence for one side's conditions ("敵" is its opponent):
// [作戦時間<limit>以内に][敵<battery>または](敵旗艦艦隊|全敵艦隊)を撃破する。
// `batterySjis` names the last battery the side must destroy (empty: none);
// without the flagship condition the sentence names all enemy fleets.
Text victorySentence(bool flagship, std::string_view batterySjis, bool onClock, std::int32_t timeLimit);

// The sentence of a side of the running game; the battery is named by the
// opponent's unit record.
Text victoryText(const GameState& g, int side);
// The sentence of a side as a stage file sets it; the battery is named by
// its slot name, as the game names it on every stage start.
Text victoryText(const StageFileData& d, int side);

}  // namespace qel
