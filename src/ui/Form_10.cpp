/*
 * Builds the settings dialog with a background-music check box and a game-speed scroll bar.
 * option_ini copies the game state into the controls and needs to run before the dialog is shown.
 * 更新 copies them back into GameState, writes the settings file and closes with 1, while 撤回 and Esc
 * close with 2 without touching the state.
 */
#include "ui/Form_10.h"

#include <QLabel>

#include "platform/Platform.h"
#include "state/FilesSmall.h"

namespace qel::ui {

TForm10::TForm10(GameState& g, std::filesystem::path settingsFile, QWidget* parent)
    : QDialog(parent), g_(g), file_(std::move(settingsFile)) {
    setObjectName(QStringLiteral("TForm10"));
    setWindowTitle(QStringLiteral("設定"));
    // These flags leave a fixed-size window whose title bar has only the system menu and the close
    // button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    GroupBox1 = new QGroupBox(QStringLiteral("サウンド"), this);
    GroupBox1->setGeometry(8, 8, 240, 52);
    CheckBox1 = new QCheckBox(QStringLiteral("ＢＧＭを演奏する"), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(16, 22, 200, 20);
    GroupBox2 = new QGroupBox(QStringLiteral("ゲームスピード"), this);
    GroupBox2->setGeometry(8, 68, 240, 72);
    ScrollBar1 = new QScrollBar(Qt::Horizontal, GroupBox2);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setGeometry(16, 24, 208, 17);
    // The bar holds gameSpeed directly: 0 to 1000, moving 50 per page step, with 速い at its left
    // end and 遅い at its right, so smaller values are labelled faster.
    ScrollBar1->setRange(0, 1000);
    ScrollBar1->setPageStep(50);
    auto* fast = new QLabel(QStringLiteral("速い"), GroupBox2);
    fast->setGeometry(16, 46, 40, 16);
    auto* slow = new QLabel(QStringLiteral("遅い"), GroupBox2);
    slow->setGeometry(224 - 40, 46, 40, 16);
    slow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BitBtn1 = new QPushButton(QStringLiteral(" 更新 "), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(40, 150, 81, 25);
    // As the default button, 更新 also answers Enter.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral(" 撤回 "), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(135, 150, 81, 25);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    // Twice the sound group's left edge plus its width; the button's bottom plus 8.
    setFixedSize(2 * GroupBox1->x() + GroupBox1->width(), BitBtn1->y() + BitBtn1->height() + 8);
}

void TForm10::option_ini() {
    // The controls show the state only after this call; the constructor does not read g_.
    ScrollBar1->setValue(g_.gameSpeed);
    CheckBox1->setChecked(g_.bgmEnabled != 0);
}

void TForm10::BitBtn1Click() {
    // The bar's 0..1000 range fits in std::int16_t, so the cast keeps the value.
    g_.gameSpeed = static_cast<std::int16_t>(ScrollBar1->value());
    g_.bgmEnabled = CheckBox1->isChecked() ? 1 : 0;
    std::string error;
    // The state is updated before the write is tried, so the file only ever receives values
    // already in force.
    if (!writeSettings(file_, Settings{g_.gameSpeed, g_.bgmEnabled != 0}, &error)) {
        // The new values stay in force for this run; the dialog stays open.
        platform::showMessage(
            this, QStringLiteral("設定"),
            QStringLiteral("設定を保存できませんでした。\n\n%1").arg(QString::fromStdString(error)));
        return;
    }
    done(1);
}

}  // namespace qel::ui
