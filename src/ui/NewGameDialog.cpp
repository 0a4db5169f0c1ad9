/*
 * Builds the new-game dialog and keeps its state while the player edits it. prepare must run
 * before the dialog is shown: it stores the GameState pointer and game directory, lists the
 * scenarios, and restores the last name and point spread. The name edit updates the preview and
 * the start state. A list row shows the scenario's description, and a double-click may start the
 * game directly. The eight point buttons move points between the pool and the abilities. Start
 * converts the name, seeds and starts the game, saves the entries and closes with 1; cancel,
 * Escape and the close box all close with 2.
 */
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
    // A 12×12 transparent pixmap with antialiasing off, so the triangle has hard pixel edges at
    // button size.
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
    // Goes through UCS-4 so a character outside the BMP is tested whole, not as two surrogate
    // halves. Each character is converted alone, and the first one that fails is returned.
    for (char32_t c : s.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        if (!utf8ToSjis(one.toStdString())) return one;
    }
    return {};
}

}  // namespace

NewGameDialog::NewGameDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral(" 新規ゲーム "));
    constexpr int margin = 8, groupWidth = 300;

    commanderGroup = new QGroupBox(QStringLiteral("司令官の能力値"), this);
    commanderGroup->setGeometry(margin, margin, groupWidth, 204);
    lineLabel(commanderGroup, QStringLiteral("姓名"), 12, 24, 32);
    nameEdit = new QLineEdit(commanderGroup);
    nameEdit->setGeometry(48, 22, 140, 22);
    // The limit counts UTF-16 units of the edit's text, not encoded bytes.
    nameEdit->setMaxLength(10);
    portraitView = new platform::PaintBox(commanderGroup);
    portraitView->setGeometry(252, 18, 32, 32);
    portrait = QImage(32, 32, QImage::Format_RGB32);
    portraitView->image = &portrait;

    const QString names[4] = {QStringLiteral("統率力"), QStringLiteral("攻撃力"), QStringLiteral("防御力"),
                              QStringLiteral("機動力")};
    // Pointers to the member pointers, so the loop can assign each row's labels to its named
    // member.
    QLabel** bases[4] = {&baseLeadershipLabel, &baseAttackLabel, &baseDefenceLabel, &baseMobilityLabel};
    QLabel** bonuses[4] = {&bonusLeadershipLabel, &bonusAttackLabel, &bonusDefenceLabel, &bonusMobilityLabel};
    const QIcon give = pointGlyph(true), take = pointGlyph(false);
    for (int row = 0; row < 4; ++row) {
        // Rows sit at y 56, 80, 104 and 128.
        const int y = 56 + row * 24;
        lineLabel(commanderGroup, names[row], 12, y, 56);
        *bases[row] = lineLabel(commanderGroup, QString(), 70, y, 36, Qt::AlignRight);
        lineLabel(commanderGroup, QStringLiteral("+"), 110, y, 12, Qt::AlignHCenter);
        *bonuses[row] = lineLabel(commanderGroup, QString(), 124, y, 36, Qt::AlignRight);
        (*bonuses[row])->setStyleSheet(QStringLiteral("color: maroon"));
        for (int kind = 0; kind < 2; ++kind) {
            auto* b = new QToolButton(commanderGroup);
            b->setGeometry(176 + kind * 26, y - 1, 22, 20);
            b->setIcon(kind == 0 ? give : take);
            b->setToolTip(kind == 0 ? QStringLiteral("ボーナスを1ポイント割り振る")
                                    : QStringLiteral("ボーナスを1ポイント戻す"));
            b->setFocusPolicy(Qt::NoFocus);
            // Index kind * 4 + row, the layout pointButtonClicked decodes; for example, the take
            // button of row 1 is index 5.
            pointButtons[static_cast<std::size_t>(kind * 4 + row)] = b;
            // The lambda captures the button, so one handler can tell the eight buttons apart.
            connect(b, &QToolButton::clicked, this, [this, b] { pointButtonClicked(b); });
        }
    }
    lineLabel(commanderGroup, QStringLiteral("Bonus"), 12, 152, 56);
    poolLabel = lineLabel(commanderGroup, QString(), 124, 152, 36, Qt::AlignRight);
    // The name as the game's lists show it, in a box as wide as the longest
    // name any of them holds.
    lineLabel(commanderGroup, QStringLiteral("表示"), 12, 176, 32);
    // Starts 10 pixels wide; the resize below sets the real width.
    namePreview = lineLabel(commanderGroup, QString(), 48, 176, 10);
    namePreview->setObjectName(QStringLiteral("namePreview"));
    namePreview->setFrameShape(QFrame::Panel);
    namePreview->setFrameShadow(QFrame::Sunken);
    namePreview->setIndent(3);
    // The longest name plus both frame edges, the 3-pixel indent on each side and 2 pixels of
    // slack.
    namePreview->resize(longestNameWidth(namePreview->font()) + 2 * namePreview->frameWidth() + 2 * 3 + 2,
                        namePreview->height());
    // Plain text, so a name that looks like markup is shown exactly as typed.
    namePreview->setTextFormat(Qt::PlainText);
    poolView = new platform::PaintBox(commanderGroup);
    poolView->setGeometry(176, 154, 104, 14);
    pool = QImage(104, 14, QImage::Format_RGB32);
    poolView->image = &pool;

    scenarioGroup = new QGroupBox(QStringLiteral("シナリオ選択"), this);
    scenarioGroup->setGeometry(margin, 220, groupWidth, 196);
    scenarioList = new QListWidget(scenarioGroup);
    scenarioList->setGeometry(8, 20, groupWidth - 16, 72);
    scenarioText = new QPlainTextEdit(scenarioGroup);
    scenarioText->setGeometry(8, 98, groupWidth - 16, 90);
    scenarioText->setReadOnly(true);

    startButton = new QPushButton(QStringLiteral(" 開始 "), this);
    cancelButton = new QPushButton(QStringLiteral(" 撤回 "), this);
    // Both buttons end at the group's right edge, 308: start at x 132, cancel at x 224.
    startButton->setGeometry(margin + groupWidth - 2 * 84 - 8, 424, 84, 26);
    cancelButton->setGeometry(margin + groupWidth - 84, 424, 84, 26);
    // Fills the 120 pixels left of the buttons.
    missingLabel = lineLabel(this, QString(), margin, 428, groupWidth - 2 * 84 - 12);
    {
        QFont small = missingLabel->font();
        small.setPixelSize(11);
        missingLabel->setFont(small);
    }
    missingLabel->setObjectName(QStringLiteral("missingLabel"));
    missingLabel->setStyleSheet(QStringLiteral("color: maroon"));
    // Stays disabled until updateStart finds both a name and a scenario.
    startButton->setEnabled(false);
    startButton->setAutoDefault(false);
    // Return in the name field starts the game once nothing is missing.
    startButton->setDefault(true);
    // Without this, a focused cancel button would take Return away from start.
    cancelButton->setAutoDefault(false);
    // 316 wide and 458 high: the buttons' bottom at 449, plus one, plus an 8-pixel margin.
    setFixedSize(margin * 2 + groupWidth, startButton->geometry().bottom() + 1 + 8);

    connect(nameEdit, &QLineEdit::textChanged, this, [this] { nameChanged(); });
    connect(scenarioList, &QListWidget::currentRowChanged, this, [this] { showScenario(false); });
    // A double-click shows the scenario and asks to start at once.
    connect(scenarioList, &QListWidget::itemDoubleClicked, this, [this] { showScenario(true); });
    connect(startButton, &QPushButton::clicked, this, [this] { startClicked(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelClicked(); });
}

void NewGameDialog::prepare(GameState& g, const std::filesystem::path& gameDir) {
    g_ = &g;
    dir_ = gameDir;

    Diagnostics diag;
    // Keeps clear() and addItem from firing currentRowChanged, which would mark a scenario as
    // selected. The blocker lasts until prepare returns.
    const QSignalBlocker block(scenarioList);
    scenarioList->clear();
    scenarios_ = listScenarios(gameDir, diag);
    // Slot i holds the number of list row i; slots past the listed scenarios stay 0.
    g.scenarioNumbers.fill(0);
    for (std::size_t i = 0; i < scenarios_.size(); ++i) {
        g.scenarioNumbers[i] = static_cast<std::uint8_t>(scenarios_[i].number);
        scenarioList->addItem(view::toQString(scenarios_[i].title));
    }
    // Resets both flags, so a dialog that is shown again starts with nothing chosen.
    nameEntered = scenarioSelected = 0;
    // A missing or damaged file gives the fresh entries (pool 4, no name).
    Diagnostics ignored;
    entries_ = readLastEntries(gameDir / kLastEntriesFileName, ignored);
    {
        // Mutes textChanged while the restored name is set; nameChanged is then called once
        // explicitly.
        const QSignalBlocker quiet(nameEdit);
        nameEdit->setText(view::toQString(entries_.name));
    }
    nameChanged();
    showPoints();
    baseLeadershipLabel->setText(QStringLiteral("%1").arg(kBaseAbility[0]));
    baseAttackLabel->setText(QStringLiteral("%1").arg(kBaseAbility[1]));
    baseDefenceLabel->setText(QStringLiteral("%1").arg(kBaseAbility[2]));
    baseMobilityLabel->setText(QStringLiteral("%1").arg(kBaseAbility[3]));
    scenarioText->clear();
    drawPortrait();
    updateStart();
    // File warnings are shown after the dialog is filled, in one message.
    report(diag);
}

void NewGameDialog::updateStart() {
    const bool name = nameEntered == 1, scenario = scenarioSelected == 1;
    startButton->setEnabled(name && scenario);
    // Four cases: nothing missing gives an empty label; otherwise it names the scenario, the name,
    // or both.
    missingLabel->setText(name ? (scenario ? QString() : QStringLiteral("シナリオが未選択"))
                               : (scenario ? QStringLiteral("姓名が未入力") : QStringLiteral("姓名とシナリオが未定")));
}

void NewGameDialog::showPoints() {
    QLabel* bonuses[4] = {bonusLeadershipLabel, bonusAttackLabel, bonusDefenceLabel, bonusMobilityLabel};
    for (int row = 0; row < 4; ++row)
        bonuses[row]->setText(QString::number(abilityBonus(entries_, row)) + ' ');
    poolLabel->setText(QString::number(entries_.pool) + ' ');
    drawPool();
    poolView->update();
}

void NewGameDialog::drawPool() {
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

void NewGameDialog::drawPortrait() {
    const QRgb face = palette().color(QPalette::Button).rgb();
    portrait.fill(face);
    // Draws the icon into the portrait image over the button colour, so its background matches the
    // dialog.
    view::drawUnitIcon(0, 0, portrait, dir_, face);
    portraitView->update();
}

void NewGameDialog::showScenario(bool startNow) {
    const int row = scenarioList->currentRow();
    // Does nothing when no row is current or the row has no scenario entry.
    if (row < 0 || row >= static_cast<int>(scenarios_.size())) return;
    Diagnostics diag;
    const auto lines = scenarioDescription(dir_, scenarios_[static_cast<std::size_t>(row)].number, diag);
    scenarioText->clear();
    for (const Text& line : lines) scenarioText->appendPlainText(view::toQString(line));
    scenarioText->moveCursor(QTextCursor::Start);
    // Once set, this stays 1 until prepare resets it.
    scenarioSelected = 1;
    report(diag);
    updateStart();
    if (nameEntered == 1 && startNow) startButton->click();
}

void NewGameDialog::pointButtonClicked(QToolButton* sender) {
    // Give buttons 0..3 add a point to row k; take buttons 4..7 remove one from row k - 4. For
    // example, k 6 takes a point back from row 2.
    for (int k = 0; k < 8; ++k) {
        if (pointButtons[static_cast<std::size_t>(k)] != sender) continue;
        if (k < 4) {
            givePoint(entries_, k);
        } else {
            takePoint(entries_, k - 4);
        }
    }
    // Redraws even when givePoint or takePoint left the entries unchanged.
    showPoints();
}

void NewGameDialog::nameChanged() {
    // Any non-empty text counts as entered; only the empty string gives 0.
    nameEntered = nameEdit->text().isEmpty() ? 0 : 1;
    namePreview->setText(nameEdit->text());
    updateStart();
}

void NewGameDialog::startClicked() {
    const int row = scenarioList->currentRow();
    // Returns without effect if prepare has not run, the name is empty, or no scenario row is
    // current.
    if (!g_ || nameEdit->text().isEmpty() || row < 0 || row >= static_cast<int>(scenarios_.size())) return;
    Text name;
    // If every character converts on its own but the whole name still fails, firstUnencodable
    // returns empty and the player is told the name is too long.
    if (!view::fromQString(nameEdit->text(), name)) {
        const QString bad = firstUnencodable(nameEdit->text());
        platform::showMessage(this, windowTitle(),
                              bad.isEmpty() ? QStringLiteral("この名前は長すぎます。")
                                            : QStringLiteral("「%1」は名前に使えない文字です。").arg(bad));
        nameEdit->setFocus();
        return;
    }
    entries_.name = name;
    const ScenarioEntry& chosen = scenarios_[static_cast<std::size_t>(row)];
    // The new game is seeded when it starts, never while the dialog is only
    // open: a cancelled dialog leaves a running battle exactly as it was.
    const QTime now = QTime::currentTime();
    // Seeds from hour, minute, second and hundredths of a second (msec / 10, range 0..99).
    g_->random.seed = newGameSeed(now.hour(), now.minute(), now.second(), now.msec() / 10);
    startNewGame(*g_, chosen.number, chosen.title, name, entries_);
    Problem error;
    // The game has already started, so a failed save only warns, and the dialog still closes with
    // 1.
    if (!writeLastEntries(dir_ / kLastEntriesFileName, entries_, &error)) {
        platform::showMessage(
            this, windowTitle(),
            QStringLiteral("入力内容を保存できませんでした。\n%1").arg(QString::fromStdString(error.text())));
    }
    done(1);
}

void NewGameDialog::cancelClicked() {
    // 2 tells a cancel apart from start's 1.
    done(2);
}

void NewGameDialog::reject() {
    // Routes QDialog's default reject, which would close with 0, to the same result 2.
    cancelClicked();
}

void NewGameDialog::report(const Diagnostics& diag) {
    // No warnings means no message. Otherwise each warning gets its own line under the heading.
    if (diag.warnings.empty()) return;
    QString text = QStringLiteral("シナリオファイルに問題があります。");
    for (const Problem& w : diag.warnings) text += '\n' + QString::fromStdString(w.text());
    platform::showMessage(this, windowTitle(), text);
}

}  // namespace qel::ui
