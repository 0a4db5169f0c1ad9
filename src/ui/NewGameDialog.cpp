#include "ui/NewGameDialog.h"

#include <QPainter>
#include <QPainterPath>
#include <QTime>

#include "platform/Platform.h"
#include "ui/Widgets.h"
#include "view/GameText.h"
#include "view/Icons.h"

namespace qel::ui {

namespace {

// The glyphs of the point buttons: a triangle pointing up (give a point to
// the ability) or down (take it back into the pool).
QIcon pointGlyph(bool give) {
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath path;
    if (give) {
        path.moveTo(6, 1);
        path.lineTo(11, 10);
        path.lineTo(1, 10);
    } else {
        path.moveTo(1, 2);
        path.lineTo(11, 2);
        path.lineTo(6, 11);
    }
    path.closeSubpath();
    const QColor colour = give ? QColor(0, 96, 0) : QColor(128, 0, 0);
    p.fillPath(path, colour);
    p.end();
    return QIcon(pm);
}

// The first character of s that Shift-JIS (CP932) cannot hold; empty when
// there is none.
QString firstUnencodable(const QString& s) {
    for (char32_t c : s.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        if (!utf8ToSjis(one.toStdString())) return one;
    }
    return {};
}

}  // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral(" 新規ゲーム "));
    constexpr int margin = 8, groupWidth = 300;

    GroupBox1 = new QGroupBox(QStringLiteral("司令官の能力値"), this);
    GroupBox1->setGeometry(margin, margin, groupWidth, 180);
    lineLabel(GroupBox1, QStringLiteral("姓名"), 12, 24, 32);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setGeometry(48, 22, 140, 22);
    Edit1->setMaxLength(10);
    PaintBox1 = new platform::PaintBox(GroupBox1);
    PaintBox1->setGeometry(252, 18, 32, 32);
    portrait = QImage(32, 32, QImage::Format_RGB32);
    PaintBox1->image = &portrait;

    const QString names[4] = {QStringLiteral("統率力"), QStringLiteral("攻撃力"), QStringLiteral("防御力"),
                              QStringLiteral("機動力")};
    QLabel** bases[4] = {&Label11, &Label12, &Label13, &Label14};
    QLabel** bonuses[4] = {&Label1, &Label3, &Label4, &Label5};
    const QIcon give = pointGlyph(true), take = pointGlyph(false);
    for (int row = 0; row < 4; ++row) {
        const int y = 56 + row * 24;
        lineLabel(GroupBox1, names[row], 12, y, 56);
        *bases[row] = lineLabel(GroupBox1, QString(), 70, y, 36, Qt::AlignRight);
        lineLabel(GroupBox1, QStringLiteral("+"), 110, y, 12, Qt::AlignHCenter);
        *bonuses[row] = lineLabel(GroupBox1, QString(), 124, y, 36, Qt::AlignRight);
        (*bonuses[row])->setStyleSheet(QStringLiteral("color: maroon"));
        for (int kind = 0; kind < 2; ++kind) {
            auto* b = new QToolButton(GroupBox1);
            b->setGeometry(176 + kind * 26, y - 1, 22, 20);
            b->setIcon(kind == 0 ? give : take);
            b->setToolTip(kind == 0 ? QStringLiteral("ボーナスを1ポイント割り振る")
                                    : QStringLiteral("ボーナスを1ポイント戻す"));
            b->setFocusPolicy(Qt::NoFocus);
            speedButtons[static_cast<std::size_t>(kind * 4 + row)] = b;
            connect(b, &QToolButton::clicked, this, [this, b] { SpeedButton1Click(b); });
        }
    }
    lineLabel(GroupBox1, QStringLiteral("Bonus"), 12, 152, 56);
    Label10 = lineLabel(GroupBox1, QString(), 124, 152, 36, Qt::AlignRight);
    PaintBox2 = new platform::PaintBox(GroupBox1);
    PaintBox2->setGeometry(176, 154, 104, 14);
    pool = QImage(104, 14, QImage::Format_RGB32);
    PaintBox2->image = &pool;

    GroupBox2 = new QGroupBox(QStringLiteral("シナリオ選択"), this);
    GroupBox2->setGeometry(margin, 196, groupWidth, 196);
    ListBox1 = new QListWidget(GroupBox2);
    ListBox1->setGeometry(8, 20, groupWidth - 16, 72);
    Memo1 = new QPlainTextEdit(GroupBox2);
    Memo1->setGeometry(8, 98, groupWidth - 16, 90);
    Memo1->setReadOnly(true);

    BitBtn1 = new QPushButton(QStringLiteral(" 開始 "), this);
    BitBtn2 = new QPushButton(QStringLiteral(" 撤回 "), this);
    BitBtn1->setGeometry(margin + groupWidth - 2 * 84 - 8, 400, 84, 26);
    BitBtn2->setGeometry(margin + groupWidth - 84, 400, 84, 26);
    BitBtn1->setEnabled(false);
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    setFixedSize(margin * 2 + groupWidth, BitBtn1->geometry().bottom() + 1 + 8);

    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { sci(false); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { sci(true); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TForm2::init_game(GameState& g, const std::filesystem::path& gameDir) {
    g_ = &g;
    dir_ = gameDir;
    const QTime now = QTime::currentTime();
    g.random.seed = newGameSeed(now.hour(), now.minute(), now.second(), now.msec() / 10);

    Diagnostics diag;
    const QSignalBlocker block(ListBox1);
    ListBox1->clear();
    scenarios_ = listScenarios(gameDir, diag);
    g.scenarioNumbers.fill(0);
    for (std::size_t i = 0; i < scenarios_.size(); ++i) {
        g.scenarioNumbers[i] = static_cast<std::uint8_t>(scenarios_[i].number);
        ListBox1->addItem(view::toQString(scenarios_[i].title));
    }
    groupBox1Tag = groupBox2Tag = 0;
    // A missing or damaged file gives the fresh entries (pool 4, no name).
    Diagnostics ignored;
    entries_ = readLastEntries(gameDir / kLastEntriesFileName, ignored);
    {
        const QSignalBlocker quiet(Edit1);
        Edit1->setText(view::toQString(entries_.name));
    }
    Edit1Change();
    val_commander();
    Label11->setText(QStringLiteral("%1").arg(kBaseAbility[0]));
    Label12->setText(QStringLiteral("%1").arg(kBaseAbility[1]));
    Label13->setText(QStringLiteral("%1").arg(kBaseAbility[2]));
    Label14->setText(QStringLiteral("%1").arg(kBaseAbility[3]));
    Memo1->clear();
    drawPortrait();
    BitBtn1->setEnabled(false);
    report(diag);
}

void TForm2::val_commander() {
    QLabel* bonuses[4] = {Label1, Label3, Label4, Label5};
    for (int row = 0; row < 4; ++row)
        bonuses[row]->setText(QString::number(abilityBonus(entries_, row)) + ' ');
    Label10->setText(QString::number(entries_.pool) + ' ');
    drawPool();
    PaintBox2->update();
}

void TForm2::drawPool() {
    const QColor face = palette().color(QPalette::Button);
    pool.fill(face);
    QPainter p(&pool);
    p.setPen(QColor(128, 0, 0));
    p.setBrush(QColor(128, 0, 0));
    const int w = pool.width(), h = pool.height(), q = w / 4;
    // One block per point left, as the rectangles (l, t) - (r, b) of the pool.
    for (int i = 1; i <= std::min(entries_.pool, 4); ++i) {
        const int l = (i - 1) * q + 1, t = 1, r = q * i, b = h - 1;
        p.drawRect(QRect(l, t, r - l - 1, b - t - 1));
    }
}

void TForm2::drawPortrait() {
    const QRgb face = palette().color(QPalette::Button).rgb();
    portrait.fill(face);
    view::drawUnitIcon(0, 0, portrait, dir_, face);
    PaintBox1->update();
}

void TForm2::sci(bool startNow) {
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= static_cast<int>(scenarios_.size())) return;
    Diagnostics diag;
    const auto lines = scenarioDescription(dir_, scenarios_[static_cast<std::size_t>(row)].number, diag);
    Memo1->clear();
    for (const Text& line : lines) Memo1->appendPlainText(view::toQString(line));
    Memo1->moveCursor(QTextCursor::Start);
    groupBox2Tag = 1;
    report(diag);
    if (groupBox1Tag == 1) {
        BitBtn1->setEnabled(true);
        if (startNow) BitBtn1->click();
    }
}

void TForm2::SpeedButton1Click(QToolButton* sender) {
    for (int k = 0; k < 8; ++k) {
        if (speedButtons[static_cast<std::size_t>(k)] != sender) continue;
        if (k < 4) {
            givePoint(entries_, k);
        } else {
            takePoint(entries_, k - 4);
        }
    }
    val_commander();
}

void TForm2::Edit1Change() {
    if (!Edit1->text().isEmpty()) {
        groupBox1Tag = 1;
        if (groupBox2Tag == 1) BitBtn1->setEnabled(true);
    } else {
        groupBox1Tag = 0;
        BitBtn1->setEnabled(false);
    }
}

void TForm2::BitBtn1Click() {
    const int row = ListBox1->currentRow();
    if (!g_ || Edit1->text().isEmpty() || row < 0 || row >= static_cast<int>(scenarios_.size())) return;
    Text name;
    if (!view::fromQString(Edit1->text(), name)) {
        const QString bad = firstUnencodable(Edit1->text());
        platform::showMessage(this, windowTitle(),
                              bad.isEmpty() ? QStringLiteral("この名前は長すぎます。")
                                            : QStringLiteral("「%1」は名前に使えない文字です。").arg(bad));
        Edit1->setFocus();
        return;
    }
    entries_.name = name;
    const ScenarioEntry& chosen = scenarios_[static_cast<std::size_t>(row)];
    startNewGame(*g_, chosen.number, chosen.title, name, entries_);
    std::string error;
    if (!writeLastEntries(dir_ / kLastEntriesFileName, entries_, &error)) {
        platform::showMessage(
            this, windowTitle(),
            QStringLiteral("入力内容を保存できませんでした。\n%1").arg(QString::fromStdString(error)));
    }
    done(1);
}

void TForm2::BitBtn2Click() {
    done(2);
}

void TForm2::reject() {
    BitBtn2Click();
}

void TForm2::report(const Diagnostics& diag) {
    if (diag.warnings.empty()) return;
    QString text = QStringLiteral("シナリオファイルに問題があります。");
    for (const std::string& w : diag.warnings) text += '\n' + QString::fromStdString(w);
    platform::showMessage(this, windowTitle(), text);
}

}  // namespace qel::ui
