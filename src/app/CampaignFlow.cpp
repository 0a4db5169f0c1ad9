// The main window's half of the campaign: the scene's text box and clicks,
// the title's menu, the new-game command, what follows a decided operation,
// and the flow host through which the core campaign shows itself.
#include <QDateTime>
#include <cstdio>

#include "app/MainWindow.h"
#include "app/SimulationHold.h"
#include "flow/HighScores.h"
#include "platform/Platform.h"
#include "ui/HighScoreDialog.h"
#include "ui/NewGameDialog.h"
#include "ui/ResultDialog.h"
#include "view/GameText.h"

namespace qel {

using view::toQString;

// ---------------------------------------------------------------- text box and clicks

void MainWindow::showScriptLine(GameState&, const Text& line) {
    title_->setText(toQString(line));
}

void MainWindow::appendScriptLine(GameState&, const Text& line) {
    title_->appendText(toQString(line));
}

void MainWindow::setScene(GameState&, int n) {
    if (title_->setScene(n)) showScreen(Screen::Scene);
}

void MainWindow::waitingForClick(GameState&) {
    title_->setClickable(true);
    // The scene goes on moving while the player reads.
    title_->startTimer();
}

void MainWindow::sceneClicked() {
    if (!title_->clickable() || !campaign_->waiting()) return;
    title_->setClickable(false);
    title_->stopTimer();
    title_->unsetCursor();
    campaign_->click();
}

// The title's menu works only on the title, never while a script runs.
void MainWindow::titleMenuChosen(TitleScreen::MenuItem item) {
    if (g_->gameMode != kModeTitle || campaign_->busy()) return;
    if (item == TitleScreen::MenuItem::Load && !loadAction_->isEnabled()) return;
    title_->highlight(item);
    if (item == TitleScreen::MenuItem::NewGame)
        newGame();
    else
        loadAction_->trigger();
}

// ---------------------------------------------------------------- new game

void MainWindow::newGame() {
    if (campaign_->busy()) return;
    SimulationHold hold(battle_->timer());
    // A battle in progress is not dropped without a word.
    if (g_->gameMode == kModeOperation && !replays_->playing() &&
        !platform::askQuestion(this, QStringLiteral("新規ゲーム"),
                               QStringLiteral("戦闘中の作戦は失われます。新しいゲームを始めますか？"),
                               QStringLiteral("新規ゲームへ"), QStringLiteral("戦闘を続ける"))) {
        repaintScreens();
        return;
    }
    // A new game replaces the state: the end of the running operation's
    // recording is taken before the dialog can start one.
    std::optional<Replay> ending = replays_->snapshot();
    ui::NewGameDialog dialog(this);
    dialog.prepare(*g_, gameDir_);
    const int result = platform::showModal(dialog);
    repaintScreens();
    if (result != 1) return;
    // The running operation, if any, is dropped.
    hold.release();
    dropRunningOperation(ending);
    campaign_->newGame();
}

void MainWindow::dropRunningOperation(const std::optional<Replay>& ending) {
    battle_->stop();
    if (ending) replays_->finishWith(*ending);
    replays_->stopPlayback();
}

void MainWindow::showHighScores() {
    SimulationHold hold(battle_->timer());
    ui::HighScoreDialog dialog(gameDir_, this);
    dialog.fillHighScoreTree(-1, -1);
    platform::showModal(dialog);
}

int MainWindow::showResultDialog(ResultKind kind, const ResultInfo& result) {
    ui::ResultDialog dialog(this);
    dialog.prepare(kind, *g_, result);
    return platform::showModal(dialog);
}

// ---------------------------------------------------------------- operation end

// The tick has returned: a win enters its points into the score file, then
// the result is shown; the campaign goes on with the epilogue or ends.
void MainWindow::afterOperation(bool won) {
    GameState& g = *g_;
    const int points = battle_->pendingPoints();
    ResultInfo result{points, -1, gameDir_};
    if (won) {
        Problem error;
        result.highScoreRow = insertHighScore(gameDir_, g.scenario, g.operation, g.roster[0][1].name, points,
                                              ui::scoreDate(QDateTime::currentDateTime()), &error);
        if (!error.message.empty())
            modalMessage(QStringLiteral("ハイスコア"),
                         QStringLiteral("ハイスコアを書き込めませんでした: %1").arg(QString::fromStdString(error.text())));
    }
    result.canRetry = !won && !operationStart_.empty();
    const int answer = showResultDialog(won ? ResultKind::Won : ResultKind::Lost, result);
    if (!won && answer == ui::kRetryAnswer && retryOperation()) return;
    campaign_->operationDecided(won);
}

// ---------------------------------------------------------------- flow host

bool MainWindow::startOperation(GameState& g) {
    startStage();
    return g.gameMode == kModeOperation;
}

void MainWindow::notify(const std::string& utf8) {
    modalMessage(QStringLiteral("Qelvarin"), QString::fromStdString(utf8));
}

// ---------------------------------------------------------------- --briefing

bool MainWindow::restartAt(int scenario, int operation, bool briefing) {
    dropRunningOperation(replays_->snapshot());
    campaign_->abort();
    return briefing ? startBriefing(scenario, operation) : startOperation(scenario, operation);
}

bool MainWindow::startBriefing(int scenario, int operation) {
    if (campaign_->busy() || !jumpToOperation(scenario, operation)) return false;
    campaign_->startAtBriefing(operation);
    return campaign_->state() != Campaign::State::Ended;
}

}  // namespace qel
