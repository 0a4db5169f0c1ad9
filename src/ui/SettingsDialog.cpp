/*
 * Builds the settings dialog at fixed pixel positions and keeps it in step with the game state it
 * holds by reference. prepare loads the game's speed and music flag into the controls with the
 * slider's signals blocked, so the speed counts as unmoved until the player touches the slider.
 * From then on, chosenSpeed and the label follow the step under the slider. The apply button
 * writes both values into the game and the settings file and closes with result 1, while the
 * cancel button closes with 2 and leaves the game as it was.
 */
#include "ui/SettingsDialog.h"

#include <QLabel>
#include <QSignalBlocker>
#include <algorithm>

#include "platform/Platform.h"
#include "flow/GameSpeed.h"
#include "state/FilesSmall.h"

namespace qel::ui {

SettingsDialog::SettingsDialog(GameState& g, std::filesystem::path settingsFile, QWidget* parent)
    : QDialog(parent), g_(g), file_(std::move(settingsFile)) {
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowTitle(QStringLiteral("設定"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    soundGroup = new QGroupBox(QStringLiteral("サウンド"), this);
    soundGroup->setGeometry(8, 8, 240, 52);
    musicCheck = new QCheckBox(QStringLiteral("ＢＧＭを演奏する"), soundGroup);
    musicCheck->setObjectName(QStringLiteral("musicCheck"));
    musicCheck->setGeometry(16, 22, 200, 20);
    speedGroup = new QGroupBox(QStringLiteral("ゲームスピード"), this);
    speedGroup->setGeometry(8, 68, 240, 72);
    speedSlider = new QScrollBar(Qt::Horizontal, speedGroup);
    speedSlider->setObjectName(QStringLiteral("speedSlider"));
    speedSlider->setGeometry(16, 24, 208, 17);
    // Slider positions are indices into kSpeedSteps, from 0 to size - 1. A page step of 1 makes a
    // click in the trough move exactly one step.
    speedSlider->setRange(0, static_cast<int>(kSpeedSteps.size()) - 1);
    speedSlider->setPageStep(1);
    auto* slow = new QLabel(QStringLiteral("遅い"), speedGroup);
    slow->setGeometry(16, 46, 40, 16);
    speedLabel = new QLabel(speedGroup);
    speedLabel->setObjectName(QStringLiteral("speedLabel"));
    speedLabel->setGeometry(120 - 40, 46, 80, 16);
    speedLabel->setAlignment(Qt::AlignCenter);
    auto* fast = new QLabel(QStringLiteral("速い"), speedGroup);
    fast->setGeometry(224 - 40, 46, 40, 16);
    fast->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Any value change outside prepare's blocker, whether by drag, click or keyboard, marks the
    // speed as the player's choice and relabels it.
    connect(speedSlider, &QScrollBar::valueChanged, this, [this] {
        speedMoved_ = true;
        showSpeed();
    });
    applyButton = new QPushButton(QStringLiteral(" 更新 "), this);
    applyButton->setObjectName(QStringLiteral("applyButton"));
    applyButton->setGeometry(40, 150, 81, 25);
    applyButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral(" 撤回 "), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setGeometry(135, 150, 81, 25);
    connect(applyButton, &QPushButton::clicked, this, [this] { applyClicked(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelClicked(); });
    // Twice the sound group's left edge plus its width; the button's bottom plus 8.
    setFixedSize(2 * soundGroup->x() + soundGroup->width(), applyButton->y() + applyButton->height() + 8);
}

void SettingsDialog::prepare() {
    {
        // The blocker keeps valueChanged from running the handler, which would set speedMoved_ and
        // label the step's speed instead of the game's own.
        const QSignalBlocker quiet(speedSlider);
        speedSlider->setValue(nearestSpeedStep(g_.gameSpeed));
    }
    speedMoved_ = false;
    showSpeed();
    musicCheck->setChecked(g_.bgmEnabled != 0);
}

int SettingsDialog::chosenSpeed() const {
    if (!speedMoved_) return g_.gameSpeed;
    // The clamp bounds the slider value to the table's index range 0 to size - 1 before it is used
    // as an index.
    return kSpeedSteps[static_cast<std::size_t>(std::clamp(speedSlider->value(), 0, static_cast<int>(kSpeedSteps.size()) - 1))]
        .gameSpeed;
}

void SettingsDialog::showSpeed() {
    speedLabel->setText(QString::fromStdString(qel::speedLabel(chosenSpeed())));
}

void SettingsDialog::applyClicked() {
    g_.gameSpeed = static_cast<std::int16_t>(chosenSpeed());
    g_.bgmEnabled = musicCheck->isChecked() ? 1 : 0;
    Problem error;
    if (!writeSettings(file_, Settings{g_.gameSpeed, g_.bgmEnabled != 0}, &error)) {
        // The new values stay in force for this run; the dialog stays open.
        platform::showMessage(
            this, QStringLiteral("設定"),
            QStringLiteral("設定を保存できませんでした。\n\n%1").arg(QString::fromStdString(error.text())));
        return;
    }
    // Result 1 marks an apply, as cancelClicked's 2 marks a cancel. It is reached only after the
    // settings file was written.
    done(1);
}

}  // namespace qel::ui
