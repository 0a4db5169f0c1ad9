#pragma once
// The information panel below the map: the durability chart, the strength
// page with its unit list, and the victory conditions of both sides.
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <vector>

#include "platform/PaintBox.h"
#include "state/GameState.h"
#include "state/VictoryText.h"
#include "view/BitmapStore.h"

namespace qel::ui {

struct InfoPanel {
    explicit InfoPanel(QWidget* frame);

    QFrame *durabilityPage = nullptr, *strengthPage = nullptr, *victoryPage = nullptr;
    // Page 1: durability charts.
    QLabel *ownFleetTitle = nullptr, *ownShipsTitle = nullptr, *ownShipsLabel = nullptr;
    QLabel *enemyFleetTitle = nullptr, *enemyShipsTitle = nullptr, *enemyShipsLabel = nullptr;
    platform::PaintBox *ownDurabilityView = nullptr, *enemyDurabilityView = nullptr;
    QImage ownDurabilityImage, enemyDurabilityImage;
    // Page 2: strength.
    QListWidget* unitList = nullptr;
    QLabel *unitNameLabel = nullptr, *unitSizeTitle = nullptr, *unitSizeLabel = nullptr;
    platform::PaintBox *sideIconView = nullptr, *kindIconView = nullptr;
    QImage sideIcon, kindIcon;
    platform::PaintBox *attackBarView = nullptr, *defenceBarView = nullptr, *mobilityBarView = nullptr;
    QLabel *attackTitle = nullptr, *defenceTitle = nullptr, *mobilityTitle = nullptr;  // 攻撃力 防御力 機動力
    QLabel *attackValueLabel = nullptr, *defenceValueLabel = nullptr, *mobilityValueLabel = nullptr;
    QLabel *commanderTitle = nullptr, *leadershipTitle = nullptr, *commanderNameLabel = nullptr, *leadershipLabel = nullptr, *attackAbilityTitle = nullptr,
           *defenceAbilityTitle = nullptr, *mobilityAbilityTitle = nullptr, *attackAbilityLabel = nullptr, *defenceAbilityLabel = nullptr, *mobilityAbilityLabel = nullptr;
    std::vector<int> listedUnits;
    // Page 3: victory conditions.
    QLabel *ownConditionTitle = nullptr, *ownConditionLabel = nullptr, *enemyConditionTitle = nullptr, *enemyConditionLabel = nullptr;
};

// The durability chart of one side: one column per live ship, fleets 3
// pixels apart and at least 10 wide. step: pixels per ship (at most 1).
void drawDurabilityChart(const GameState& g, int side, double step, QImage& image);
// Pixels per ship shared by both charts of the given width.
double durabilityStep(const GameState& g, int width);

// The victory sentence of page 3 is the core's (state/VictoryText.h).
using qel::victoryText;

}  // namespace qel::ui
