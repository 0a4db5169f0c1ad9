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
    setMenuItemColour(0, true);
    K1Click();
}

void TForm1::Label44Click() {
    if (g_->gameMode != 0 || campaign_->busy() || !Panel22->isVisible() || !K2->isEnabled()) return;
    setMenuItemColour(1, true);
    K2->trigger();
}

// ---------------------------------------------------------------- new game

void TForm1::K1Click() {
    if (campaign_->busy()) return;
    const bool wasEnabled = Timer1.enabled();
    Timer1.setEnabled(false);
    // The dialog seeds the generator: the end of the running operation's
    // recording is taken before it.
    std::optional<Replay> ending = recordingSnapshot();
    ui::TForm2 dialog(this);
    dialog.init_game(*g_, gameDir_);
    const int result = platform::showModal(dialog);
    rep_sc();
    if (result != 1) {
        Timer1.setEnabled(wasEnabled);
        return;
    }
    // The running operation, if any, is dropped.
    Timer1.setInterval(0);
    if (ending) {
        recorder_.abandon();
        writeReplay(*ending);
    }
    stopPlayback();
    campaign_->newGame();
}

void TForm1::K5Click() {
    const bool wasEnabled = Timer1.enabled();
    Timer1.setEnabled(false);
    ui::TForm6 dialog(gameDir_, this);
    dialog.fillHighScoreTree(-1, -1);
    platform::showModal(dialog);
    Timer1.setEnabled(wasEnabled);
}

int TForm1::showResult(int kind, const ResultInfo& result) {
    ui::TForm4 dialog(this);
    dialog.infom(kind, *g_, result);
    return platform::showModal(dialog);
}

// ---------------------------------------------------------------- operation end

// The tick has returned: a win enters its points into the score file, then
// the result is shown; the campaign goes on with the epilogue or ends.
void TForm1::afterOperation(bool won) {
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
    showResult(won ? 2 : 3, result);
    campaign_->operationDecided(won);
}

// ---------------------------------------------------------------- flow host

void TForm1::setCaption(const Text& scenarioTitle) {
    title_of_game(QString::fromStdString(scenarioCaption(scenarioTitle)));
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

// ---------------------------------------------------------------- --briefing

bool TForm1::startBriefing(int scenario, int operation) {
    if (campaign_->busy() || !jumpToOperation(scenario, operation)) return false;
    campaign_->startAtBriefing(operation);
    return campaign_->state() != Campaign::State::Ended;
}

}  // namespace qel
