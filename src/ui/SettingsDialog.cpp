#include "ui/SettingsDialog.h"

#include <QLabel>

#include "platform/Platform.h"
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
    speedSlider->setRange(0, 1000);
    speedSlider->setPageStep(50);
    auto* fast = new QLabel(QStringLiteral("速い"), speedGroup);
    fast->setGeometry(16, 46, 40, 16);
    auto* slow = new QLabel(QStringLiteral("遅い"), speedGroup);
    slow->setGeometry(224 - 40, 46, 40, 16);
    slow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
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
    speedSlider->setValue(g_.gameSpeed);
    musicCheck->setChecked(g_.bgmEnabled != 0);
}

void SettingsDialog::applyClicked() {
    g_.gameSpeed = static_cast<std::int16_t>(speedSlider->value());
    g_.bgmEnabled = musicCheck->isChecked() ? 1 : 0;
    Problem error;
    if (!writeSettings(file_, Settings{g_.gameSpeed, g_.bgmEnabled != 0}, &error)) {
        // The new values stay in force for this run; the dialog stays open.
        platform::showMessage(
            this, QStringLiteral("設定"),
            QStringLiteral("設定を保存できませんでした。\n\n%1").arg(QString::fromStdString(error.text())));
        return;
    }
    done(1);
}

}  // namespace qel::ui
