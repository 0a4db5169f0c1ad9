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
    explicit InfoPanel(QWidget* Panel4);

    QFrame *Panel8 = nullptr, *Panel9 = nullptr, *Panel10 = nullptr;
    // Page 1: durability charts.
    QLabel *Label15 = nullptr, *Label5 = nullptr, *Label9 = nullptr;
    QLabel *Label18 = nullptr, *Label14 = nullptr, *Label10 = nullptr;
    platform::PaintBox *Image4 = nullptr, *Image5 = nullptr;
    QImage image4, image5;
    // Page 2: strength.
    QListWidget* ListBox1 = nullptr;
    QLabel *Label21 = nullptr, *Label22 = nullptr, *Label26 = nullptr;
    platform::PaintBox *PaintBox2 = nullptr, *PaintBox3 = nullptr;
    QImage icon2, icon3;
    platform::PaintBox *PaintBox8 = nullptr, *PaintBox9 = nullptr, *PaintBox10 = nullptr;
    QLabel *Label23 = nullptr, *Label24 = nullptr, *Label25 = nullptr;  // 攻撃力 防御力 機動力
    QLabel *Label27 = nullptr, *Label28 = nullptr, *Label29 = nullptr;
    QLabel *Label30 = nullptr, *Label31 = nullptr, *Label32 = nullptr, *Label33 = nullptr, *Label34 = nullptr,
           *Label35 = nullptr, *Label36 = nullptr, *Label37 = nullptr, *Label38 = nullptr, *Label39 = nullptr;
    std::vector<int> infoUnits;
    // Page 3: victory conditions.
    QLabel *Label40 = nullptr, *Label41 = nullptr, *Label19 = nullptr, *Label43 = nullptr;
};

// The durability chart of one side: one column per live ship, fleets 3
// pixels apart and at least 10 wide. step: pixels per ship (at most 1).
void drawDurabilityChart(const GameState& g, int side, double step, QImage& image);
// Pixels per ship shared by both charts of the given width.
double durabilityStep(const GameState& g, int width);

// The victory sentence of page 3 is the core's (state/VictoryText.h).
using qel::victoryText;

}  // namespace qel::ui
