// The main window's half of the campaign: the scene panel's text box and
// clicks, the new-game command, what follows a decided operation, and the
// flow host through which the core campaign shows itself.
#include <QTimer>

#include "app/MainWindow.h"
#include "flow/Camera.h"
#include "platform/Platform.h"
#include "state/StageSetup.h"

namespace qel {

using platform::toQString;

// ---------------------------------------------------------------- text box

void TForm1::WriteMemo(const QString& text) {
    Memo1->setVisible(cameraStill(g_->camera));
    Memo1->clear();
    Memo1->appendPlainText(text);
    Memo1->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    Memo1->repaint();
}

void TForm1::WriteMemo2(const QString& text) {
    Memo1->setVisible(cameraStill(g_->camera));
    Memo1->appendPlainText(text);
    Memo1->repaint();
}

void TForm1::writeMemo(GameState&, const Text& line) {
    WriteMemo(toQString(line));
}

void TForm1::writeMemo2(GameState&, const Text& line) {
    WriteMemo2(toQString(line));
}

// ---------------------------------------------------------------- clicks

void TForm1::waitingForClick(GameState&) {
    sceneClickable = true;
    // The scene goes on moving while the player reads.
    startViewTimer();
}

void TForm1::PaintBox4Click() {
    if (!sceneClickable || !campaign_->waiting()) return;
    sceneClickable = false;
    stopViewTimer();
    Panel6->unsetCursor();
    campaign_->click();
}

// The title's menu labels work only on the title, never while a script runs.
void TForm1::Label20Click() {
    if (g_->gameMode != 0 || campaign_->busy() || !Panel22->isVisible()) return;
    Label20->setStyleSheet(QStringLiteral("color: aqua;"));
    Shape1->setStyleSheet(QStringLiteral("border: 1px solid aqua;"));
    K1Click();
}

void TForm1::Label44Click() {
    if (g_->gameMode != 0 || campaign_->busy() || !Panel22->isVisible() || !K2->isEnabled()) return;
    Label44->setStyleSheet(QStringLiteral("color: aqua;"));
    Shape2->setStyleSheet(QStringLiteral("border: 1px solid aqua;"));
    K2->trigger();
}

// ---------------------------------------------------------------- new game

void TForm1::K1Click() {
    if (campaign_->busy()) return;
    const bool wasEnabled = Timer1.enabled();
    Timer1.setEnabled(false);
    GameState& g = *g_;
    // TODO(dialog): replaced by the new-game dialog.
    resetUnits(g);
    g.scenario = 1;
    g.scenarioTitle = Text::fromUtf8("ケルヴァリン回廊戦記");
    setPlayerCommander(g, Text::fromUtf8("司令官"), 0, 0, 0, 0);
    const bool accepted = true;
    rep_sc();
    if (!accepted) {
        Timer1.setEnabled(wasEnabled);
        return;
    }
    Timer1.setInterval(0);
    campaign_->newGame();
}

// ---------------------------------------------------------------- operation end

void TForm1::afterOperation(bool won) {
    platform::showMessage(this, won ? QStringLiteral("作戦成功") : QStringLiteral("作戦失敗"),
                          won ? QStringLiteral("%1 points ").arg(pendingPoints_) : QString());
    campaign_->operationDecided(won);
}

// ---------------------------------------------------------------- flow host

void TForm1::setCaption(const Text& scenarioTitle) {
    title_of_game(scenarioTitle.empty()
                      ? QString()
                      : QStringLiteral("［") + toQString(scenarioTitle) + QStringLiteral("］"));
}

void TForm1::stopSimulation() {
    Timer1.setInterval(0);
    Timer1.setEnabled(false);
}

bool TForm1::startOperation(GameState& g) {
    stage_ini();
    return g.gameMode == 2;
}

void TForm1::notify(const std::string& utf8) {
    modalMessage(QStringLiteral("Qelvarin"), QString::fromStdString(utf8));
}

}  // namespace qel
