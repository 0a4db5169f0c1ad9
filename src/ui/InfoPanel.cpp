#include "ui/InfoPanel.h"

#include <cmath>

#include "platform/Canvas.h"

namespace qel::ui {

namespace {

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

QFrame* page(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setGeometry(0, 0, 425, 109);
    f->hide();
    return f;
}

}  // namespace

InfoPanel::InfoPanel(QWidget* Panel4) {
    Panel8 = page(Panel4);
    Label15 = label(Panel8, QStringLiteral("自艦隊 "), 8, 8, 50);
    Label5 = label(Panel8, QStringLiteral("総艦艇数"), 8, 24, 50);
    Label9 = label(Panel8, QString(), 60, 24, 40);
    Image4 = box(Panel8, 104, 8, 313, 34);
    Label18 = label(Panel8, QStringLiteral("敵艦隊 "), 8, 58, 50);
    Label14 = label(Panel8, QStringLiteral("総艦艇数"), 8, 74, 50);
    Label10 = label(Panel8, QString(), 60, 74, 40);
    Image5 = box(Panel8, 104, 58, 313, 34);
    image4 = QImage(313, 34, QImage::Format_RGB32);
    image5 = QImage(313, 34, QImage::Format_RGB32);
    image4.fill(Qt::black);
    image5.fill(Qt::black);
    Image4->image = &image4;
    Image5->image = &image5;

    Panel9 = page(Panel4);
    ListBox1 = new QListWidget(Panel9);
    ListBox1->setGeometry(4, 4, 100, 101);
    Label21 = label(Panel9, QString(), 110, 4, 140);
    PaintBox3 = box(Panel9, 110, 22, 32, 32);
    Label22 = label(Panel9, QString(), 148, 22, 50);
    Label26 = label(Panel9, QString(), 148, 38, 50);
    Label23 = label(Panel9, QStringLiteral("攻撃力"), 110, 58, 40);
    Label24 = label(Panel9, QStringLiteral("防御力"), 110, 73, 40);
    Label25 = label(Panel9, QStringLiteral("機動力"), 110, 88, 40);
    PaintBox8 = box(Panel9, 152, 62, 71, 7);
    PaintBox9 = box(Panel9, 152, 77, 71, 7);
    PaintBox10 = box(Panel9, 152, 92, 71, 7);
    Label27 = label(Panel9, QString(), 228, 58, 30);
    Label28 = label(Panel9, QString(), 228, 73, 30);
    Label29 = label(Panel9, QString(), 228, 88, 30);
    PaintBox2 = box(Panel9, 262, 4, 32, 32);
    icon2 = QImage(32, 32, QImage::Format_RGB32);
    icon3 = QImage(32, 32, QImage::Format_RGB32);
    icon2.fill(Panel4->palette().color(QPalette::Button));
    icon3.fill(Panel4->palette().color(QPalette::Button));
    PaintBox2->image = &icon2;
    PaintBox3->image = &icon3;
    Label30 = label(Panel9, QString(), 300, 4, 50);
    Label32 = label(Panel9, QString(), 350, 4, 75);
    Label31 = label(Panel9, QString(), 300, 22, 50);
    Label33 = label(Panel9, QString(), 350, 22, 50);
    Label34 = label(Panel9, QString(), 300, 38, 50);
    Label37 = label(Panel9, QString(), 350, 38, 50);
    Label35 = label(Panel9, QString(), 300, 54, 50);
    Label38 = label(Panel9, QString(), 350, 54, 50);
    Label36 = label(Panel9, QString(), 300, 70, 50);
    Label39 = label(Panel9, QString(), 350, 70, 50);

    Panel10 = page(Panel4);
    Label40 = label(Panel10, QStringLiteral("自軍  :"), 8, 10, 48);
    Label41 = label(Panel10, QString(), 58, 10, 360);
    Label41->setWordWrap(true);
    Label41->setGeometry(58, 10, 360, 40);
    Label41->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label19 = label(Panel10, QStringLiteral("敵軍  :"), 8, 56, 48);
    Label43 = label(Panel10, QString(), 58, 56, 360);
    Label43->setWordWrap(true);
    Label43->setGeometry(58, 56, 360, 40);
    Label43->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QFont small = Panel4->font();
    small.setPixelSize(11);
    for (QWidget* w : Panel4->findChildren<QWidget*>()) w->setFont(small);
}

double durabilityStep(const GameState& g, int width) {
    const int most = std::max(g.initialFleetShips[0], g.initialFleetShips[1]);
    // Both sides without fleet ships: one pixel per ship (nothing to chart).
    if (most <= 0) return 1.0;
    const double step = static_cast<double>(width - 3 * 6) / most;
    return step > 1 ? 1.0 : step;
}

void drawDurabilityChart(const GameState& g, int side, double step, QImage& image) {
    const int W = image.width(), H = image.height();
    platform::Canvas c(image);
    c.fillRect(0, 0, W, H, view::kBlack);
    const QRgb pen = side == 0 ? qRgb(0, 128, 0) : qRgb(128, 0, 0);
    c.setPen(pen);
    c.setFont(platform::gameFont(11, false));
    c.setTextColour(view::kWhite);
    double x = 3;
    for (int k = 0; k < kFleetSlots; ++k) {
        const UnitRecord& u = g.unit(side, k);
        if (u.inUse() != 1) continue;
        const int x0 = roundToInt(x);
        const int n = std::min<int>(u.shipCount(), kMaxShips);
        c.setPen(pen);
        for (int i = 1; i <= n; ++i) {
            const int d = u.shipAt(i).durability() * H / 160;
            c.moveTo(roundToInt(x), H);
            c.lineTo(roundToInt(x), H - 1 - std::clamp(d, -1, H));
            x += step;
        }
        c.clearBrush();
        c.textOut(x0 - 2, 3, k == 0 ? QStringLiteral("F") : QString::number(k));
        if (roundToInt(x - x0) <= 10)
            x = x0 + 10;
        else
            x += 3;
    }
}

}  // namespace qel::ui
