/*
 * Builds the three 425×109 pages of the information panel on one frame and draws the durability
 * charts. Each page starts hidden and its widgets sit at fixed positions. The paint boxes show
 * images held in the InfoPanel itself through raw pointers. durabilityStep gives one
 * pixel-per-ship scale for both sides, and drawDurabilityChart then paints one side into its image
 * with that scale.
 */
#include "ui/InfoPanel.h"

#include <cmath>

#include "platform/Canvas.h"

namespace qel::ui {

namespace {

// Every label is 15 pixels high; only the x, y and width vary.
QLabel* label(QWidget* parent, const QString& text, int x, int y, int w = 70) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 15);
    return l;
}

platform::PaintBox* box(QWidget* parent, int x, int y, int w, int h) {
    auto* b = new platform::PaintBox(parent);
    b->setGeometry(x, y, w, h);
    return b;
}

// Pages are created hidden and stacked at the same origin, so code that switches pages shows one
// at a time.
QFrame* page(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setGeometry(0, 0, 425, 109);
    f->hide();
    return f;
}

}  // namespace

InfoPanel::InfoPanel(QWidget* frame) {
    durabilityPage = page(frame);
    ownFleetTitle = label(durabilityPage, QStringLiteral("自艦隊 "), 8, 8, 50);
    ownShipsTitle = label(durabilityPage, QStringLiteral("総艦艇数"), 8, 24, 50);
    ownShipsLabel = label(durabilityPage, QString(), 60, 24, 40);
    ownDurabilityView = box(durabilityPage, 104, 8, 313, 34);
    enemyFleetTitle = label(durabilityPage, QStringLiteral("敵艦隊 "), 8, 58, 50);
    enemyShipsTitle = label(durabilityPage, QStringLiteral("総艦艇数"), 8, 74, 50);
    enemyShipsLabel = label(durabilityPage, QString(), 60, 74, 40);
    enemyDurabilityView = box(durabilityPage, 104, 58, 313, 34);
    ownDurabilityImage = QImage(313, 34, QImage::Format_RGB32);
    enemyDurabilityImage = QImage(313, 34, QImage::Format_RGB32);
    ownDurabilityImage.fill(Qt::black);
    enemyDurabilityImage.fill(Qt::black);
    // The views keep the addresses of members of this struct, so an InfoPanel must stay where it
    // was constructed for as long as its views paint.
    ownDurabilityView->image = &ownDurabilityImage;
    enemyDurabilityView->image = &enemyDurabilityImage;

    strengthPage = page(frame);
    unitList = new QListWidget(strengthPage);
    unitList->setGeometry(4, 4, 100, 101);
    unitNameLabel = label(strengthPage, QString(), 110, 4, 140);
    kindIconView = box(strengthPage, 110, 22, 32, 32);
    unitSizeTitle = label(strengthPage, QString(), 148, 22, 50);
    unitSizeLabel = label(strengthPage, QString(), 148, 38, 50);
    attackTitle = label(strengthPage, QStringLiteral("攻撃力"), 110, 58, 40);
    defenceTitle = label(strengthPage, QStringLiteral("防御力"), 110, 73, 40);
    mobilityTitle = label(strengthPage, QStringLiteral("機動力"), 110, 88, 40);
    attackBarView = box(strengthPage, 152, 62, 71, 7);
    defenceBarView = box(strengthPage, 152, 77, 71, 7);
    mobilityBarView = box(strengthPage, 152, 92, 71, 7);
    attackValueLabel = label(strengthPage, QString(), 228, 58, 30);
    defenceValueLabel = label(strengthPage, QString(), 228, 73, 30);
    mobilityValueLabel = label(strengthPage, QString(), 228, 88, 30);
    sideIconView = box(strengthPage, 262, 4, 32, 32);
    sideIcon = QImage(32, 32, QImage::Format_RGB32);
    kindIcon = QImage(32, 32, QImage::Format_RGB32);
    // The icons start in the button colour, so they blend into the page until something is drawn.
    sideIcon.fill(frame->palette().color(QPalette::Button));
    kindIcon.fill(frame->palette().color(QPalette::Button));
    sideIconView->image = &sideIcon;
    kindIconView->image = &kindIcon;
    // The commander's name on a line of its own under its title, wide
    // enough for the longest name.
    commanderTitle = label(strengthPage, QString(), 300, 4, 50);
    commanderNameLabel = label(strengthPage, QString(), 300, 19, 128);
    leadershipTitle = label(strengthPage, QString(), 300, 38, 50);
    leadershipLabel = label(strengthPage, QString(), 350, 38, 50);
    attackAbilityTitle = label(strengthPage, QString(), 300, 54, 50);
    attackAbilityLabel = label(strengthPage, QString(), 350, 54, 50);
    defenceAbilityTitle = label(strengthPage, QString(), 300, 70, 50);
    defenceAbilityLabel = label(strengthPage, QString(), 350, 70, 50);
    mobilityAbilityTitle = label(strengthPage, QString(), 300, 86, 50);
    mobilityAbilityLabel = label(strengthPage, QString(), 350, 86, 50);

    victoryPage = page(frame);
    ownConditionTitle = label(victoryPage, QStringLiteral("自軍  :"), 8, 10, 48);
    ownConditionLabel = label(victoryPage, QString(), 58, 10, 360);
    ownConditionLabel->setWordWrap(true);
    // The helper made these labels 15 pixels high. Widening them to 40 gives the word-wrapped
    // condition text room for more lines.
    ownConditionLabel->setGeometry(58, 10, 360, 40);
    ownConditionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    enemyConditionTitle = label(victoryPage, QStringLiteral("敵軍  :"), 8, 56, 48);
    enemyConditionLabel = label(victoryPage, QString(), 58, 56, 360);
    enemyConditionLabel->setWordWrap(true);
    enemyConditionLabel->setGeometry(58, 56, 360, 40);
    enemyConditionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QFont small = frame->font();
    small.setPixelSize(11);
    // findChildren searches recursively, so every widget on all three pages, and any other
    // descendant of frame at this point, gets the 11-pixel font.
    for (QWidget* w : frame->findChildren<QWidget*>()) w->setFont(small);
}

double durabilityStep(const GameState& g, int width) {
    // Uses the larger initial fleet of the two sides, so both charts share one scale.
    const int most = std::max(g.initialFleetShips[0], g.initialFleetShips[1]);
    // Both sides without fleet ships: one pixel per ship (nothing to chart).
    if (most <= 0) return 1.0;
    // Removes 18 pixels of spacing from the width. For a 313-pixel image and 500 ships the step is
    // 295 / 500 = 0.59; for 200 ships it would be 1.475, which is capped at 1.
    const double step = static_cast<double>(width - 3 * 6) / most;
    return step > 1 ? 1.0 : step;
}

void drawDurabilityChart(const GameState& g, int side, double step, QImage& image) {
    const int W = image.width(), H = image.height();
    platform::Canvas c(image);
    c.fillRect(0, 0, W, H, view::kBlack);
    // Own side in green, enemy side in red.
    const QRgb pen = side == 0 ? qRgb(0, 128, 0) : qRgb(128, 0, 0);
    c.setPen(pen);
    c.setFont(platform::gameFont(11, false));
    c.setTextColour(view::kWhite);
    double x = 3;
    for (int k = 0; k < kFleetSlots; ++k) {
        const UnitRecord& u = g.unit(side, k);
        // Fleet slots that are not in use get no columns and no label.
        if (u.inUse() != 1) continue;
        const int x0 = roundToInt(x);
        const int n = std::min<int>(u.shipCount(), kMaxShips);
        c.setPen(pen);
        for (int i = 1; i <= n; ++i) {
            // Scales durability to the image height: at H 34, durability 160 draws a full column
            // and 80 draws 17 pixels. The clamp keeps the line inside the image.
            const int d = u.shipAt(i).durability() * H / 160;
            c.moveTo(roundToInt(x), H);
            c.lineTo(roundToInt(x), H - 1 - std::clamp(d, -1, H));
            x += step;
        }
        c.clearBrush();
        // Slot 0 is labelled "F" and the others by their slot number, near the fleet's first
        // column.
        c.textOut(x0 - 2, 3, k == 0 ? QStringLiteral("F") : QString::number(k));
        // A fleet narrower than 11 pixels still takes 10. For example, 5 ships at step 1 span 5
        // pixels, so the next fleet starts at x0 + 10; wider fleets get a 3-pixel gap.
        if (roundToInt(x - x0) <= 10)
            x = x0 + 10;
        else
            x += 3;
    }
}

}  // namespace qel::ui
