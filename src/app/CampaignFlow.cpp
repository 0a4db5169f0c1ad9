// The main window's half of the campaign: the scene panel's text box and
// clicks, the new-game command, what follows a decided operation, and the
// flow host through which the core campaign shows itself.
#include <QDateTime>
#include <QTimer>
#include <cstdio>

#include "app/MainWindow.h"
#include "flow/Camera.h"
#include "flow/HighScores.h"
#include "platform/Platform.h"
#include "state/OperationJump.h"
#include "state/StageSetup.h"
#include "ui/HighScoreDialog.h"
#include "ui/NewGameDialog.h"
#include "ui/ResultDialog.h"
#include "view/GameText.h"

namespace qel {

using view::toQString;

// ---------------------------------------------------------------- text box

void MainWindow::setScriptText(const QString& text) {
    scriptText->setVisible(cameraStill(g_->camera));
    scriptText->clear();
    scriptText->appendPlainText(text);
    scriptText->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    scriptText->repaint();
}

void MainWindow::appendScriptText(const QString& text) {
    scriptText->setVisible(cameraStill(g_->camera));
    scriptText->appendPlainText(text);
    scriptText->repaint();
}

void MainWindow::showScriptLine(GameState&, const Text& line) {
    setScriptText(toQString(line));
}

void MainWindow::appendScriptLine(GameState&, const Text& line) {
    appendScriptText(toQString(line));
}

// ---------------------------------------------------------------- clicks

void MainWindow::waitingForClick(GameState&) {
    sceneClickable = true;
    // The scene goes on moving while the player reads.
    startViewTimer();
}

void MainWindow::sceneClicked() {
    if (!sceneClickable || !campaign_->waiting()) return;
    sceneClickable = false;
    stopViewTimer();
    sceneScreen->unsetCursor();
    campaign_->click();
}

// The title's menu labels work only on the title, never while a script runs.
void MainWindow::newGameItemClicked() {
    if (g_->gameMode != kModeTitle || campaign_->busy() || !titleMenu->isVisible()) return;
    setMenuItemColour(0, true);
    newGame();
}

void MainWindow::loadItemClicked() {
    if (g_->gameMode != kModeTitle || campaign_->busy() || !titleMenu->isVisible() || !loadAction->isEnabled()) return;
    setMenuItemColour(1, true);
    loadAction->trigger();
}

// ---------------------------------------------------------------- new game

void MainWindow::newGame() {
    if (campaign_->busy()) return;
    const bool wasEnabled = battleTimer.enabled();
    battleTimer.setEnabled(false);
    // The dialog seeds the generator: the end of the running operation's
    // recording is taken before it.
    std::optional<Replay> ending = recordingSnapshot();
    ui::NewGameDialog dialog(this);
    dialog.prepare(*g_, gameDir_);
    const int result = platform::showModal(dialog);
    repaintScreens();
    if (result != 1) {
        battleTimer.setEnabled(wasEnabled);
        return;
    }
    // The running operation, if any, is dropped.
    battleTimer.setInterval(0);
    if (ending) {
        recorder_.abandon();
        writeReplay(*ending);
    }
    stopPlayback();
    campaign_->newGame();
}

void MainWindow::showHighScores() {
    const bool wasEnabled = battleTimer.enabled();
    battleTimer.setEnabled(false);
    ui::HighScoreDialog dialog(gameDir_, this);
    dialog.fillHighScoreTree(-1, -1);
    platform::showModal(dialog);
    battleTimer.setEnabled(wasEnabled);
}

int MainWindow::showResultDialog(int kind, const ResultInfo& result) {
    ui::ResultDialog dialog(this);
    dialog.prepare(kind, *g_, result);
    return platform::showModal(dialog);
}

// ---------------------------------------------------------------- operation end

// The tick has returned: a win enters its points into the score file, then
// the result is shown; the campaign goes on with the epilogue or ends.
void MainWindow::afterOperation(bool won) {
    GameState& g = *g_;
    ResultInfo result{pendingPoints_, -1, gameDir_};
    if (won) {
        std::string error;
        result.highScoreRow =
            insertHighScore(gameDir_, g.scenario, g.operation, g.roster[0][1].name, pendingPoints_,
                            ui::scoreDate(QDateTime::currentDateTime()), &error);
        if (!error.empty())
            modalMessage(
                QStringLiteral("ハイスコア"),
                QStringLiteral("ハイスコアを書き込めませんでした: %1").arg(QString::fromStdString(error)));
    }
    showResultDialog(won ? 2 : 3, result);
    campaign_->operationDecided(won);
}

// ---------------------------------------------------------------- flow host

void MainWindow::setCaption(const Text& scenarioTitle) {
    setWindowCaption(scenarioTitle.empty()
                      ? QString()
                      : QStringLiteral("［") + toQString(scenarioTitle) + QStringLiteral("］"));
}

void MainWindow::stopSimulation() {
    battleTimer.setInterval(0);
    battleTimer.setEnabled(false);
}

bool MainWindow::startOperation(GameState& g) {
    startStage();
    return g.gameMode == kModeOperation;
}

void MainWindow::notify(const std::string& utf8) {
    modalMessage(QStringLiteral("Qelvarin"), QString::fromStdString(utf8));
}

// ---------------------------------------------------------------- --briefing

bool MainWindow::startBriefing(int scenario, int operation) {
    if (campaign_->busy() || !jumpToOperation(scenario, operation)) return false;
    campaign_->startAtBriefing(operation);
    return campaign_->state() != Campaign::State::Ended;
}

}  // namespace qel
