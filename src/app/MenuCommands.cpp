// The menu commands that open dialogs: save, load and the resumption of a
// loaded operation, settings, version, and the manual in a window of its own.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "app/MainWindow.h"
#include "app/GameFolder.h"
#include "app/SimulationHold.h"
#include "platform/Platform.h"
#include "state/FilesIo.h"
#include "state/SaveSlots.h"
#include "ui/ReplayBrowserDialog.h"
#include "ui/ResultDialog.h"
#include "ui/SettingsDialog.h"
#include "ui/SaveSlotDialog.h"
#include "ui/VersionDialog.h"
#include "view/GameText.h"

namespace qel {

using view::toQString;

namespace {

// Tells the main window when the manual window is hidden, so that a game
// held for the manual runs on even when no window takes the focus.
class ManualWatch : public QObject {
public:
    explicit ManualWatch(MainWindow* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::WindowDeactivate || e->type() == QEvent::WindowActivate ||
            e->type() == QEvent::Hide)
            later(form_);
        return false;
    }

public:
    // The hold follows the focus once the event that moved it is over: when
    // the main window's closing hides the manual, the main window is hidden
    // by then and nothing resumes.
    static void later(MainWindow* form) {
        QTimer::singleShot(0, form, [form] { form->syncManualHold(); });
    }

private:
    MainWindow* form_;
};

}  // namespace

void MainWindow::saveGame() {
    SimulationHold hold(battle_->timer());
    if (g_->outcome == kUndecided) {
        ui::SaveSlotDialog dialog(*g_, gameDir_, this);
        dialog.prepareSave();
        platform::showModal(dialog);
    }
    repaintScreens();
}

void MainWindow::loadGame() {
    SimulationHold hold(battle_->timer());
    // A loaded game ends the recording of the running operation here.
    std::optional<Replay> ending = replays_->snapshot();
    int result;
    {
        ui::SaveSlotDialog dialog(*g_, gameDir_, this);
        dialog.prepareLoad();
        result = platform::showModal(dialog);
    }
    repaintScreens();
    if (result != 1) return;
    hold.release();
    if (ending) replays_->finishWith(*ending);
    replays_->stopPlayback();
    title_->stopTimer();
    showScenarioCaption();
    hideScreen(Screen::Battle);
    refreshMenus();
    if (g_->gameMode == kModeOperation) {
        // The campaign goes on from the loaded operation.
        campaign_->resumedOperation();
        resumeStage();
    }
}

void MainWindow::resumeStage() {
    GameState& g = *g_;
    g.currentMusic = Text{};
    playMusic();
    prepareResumedOperation(g);
    showScreen(Screen::Battle);
    g.infoListStale = 1;
    g.infoUnit = 0;

    battle_->redrawMapAndRadar(true);
    g.paused = 0;
    battle_->refreshCommandPanel();

    showResultDialog(ResultKind::Resumed);
    // The battle goes on, recorded from here.
    beginBattle();
}

void MainWindow::openSettings() {
    GameState& g = *g_;
    SimulationHold hold(battle_->timer());
    const std::uint8_t musicWas = g.bgmEnabled;
    {
        ui::SettingsDialog dialog(g, gameDir_ / kSettingsFileName, this);
        dialog.prepare();
        platform::showModal(dialog);
    }
    repaintScreens();
    if (g.bgmEnabled != musicWas) playMusic();
    // A new speed takes effect at once in a running operation; a paused
    // one takes it when it resumes.
    platform::Timer& timer = battle_->timer();
    if (timer.interval() != 0 && g.paused == 0) timer.setInterval(g.gameSpeed + 1);
}

void MainWindow::showVersion() {
    SimulationHold hold(battle_->timer());
    {
        ui::VersionDialog dialog(this);
        platform::showModal(dialog);
    }
    repaintScreens();
}

void MainWindow::openReplay() {
    if (!replayAction_->isEnabled()) return;
    SimulationHold hold(battle_->timer());
    std::filesystem::path chosen;
    {
        ui::ReplayBrowserDialog dialog(replays_->folder(), this);
        dialog.prepare();
        if (platform::showModal(dialog) == 1) chosen = dialog.chosenFile();
    }
    repaintScreens();
    // A replay that plays runs the battle timer itself.
    if (!chosen.empty() && replays_->play(chosen)) hold.release();
}

void MainWindow::showManual() {
    const QString path = QString::fromStdString(
        (bundledPath(QCoreApplication::applicationDirPath().toStdString(), "manual") / "index.html").string());
    if (!QFileInfo(path).isFile()) {
        modalMessage(QStringLiteral("ヘルプ"), QStringLiteral("マニュアルが見つかりません: %1").arg(path));
        return;
    }
    if (!help_) {
        help_ = new QTextBrowser();
        help_->setObjectName(QStringLiteral("Manual"));
        help_->setWindowTitle(QStringLiteral("Qelvarin ヘルプ"));
        help_->resize(720, 560);
        help_->installEventFilter(new ManualWatch(this));
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { ManualWatch::later(this); });
        // Runs after the window's own activation handler: coming back to the
        // application in the manual window keeps the game held.
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { ManualWatch::later(this); });
    }
    help_->setSource(QUrl::fromLocalFile(path));
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void MainWindow::syncManualHold() {
    const bool manual = help_ && help_->isVisible() && help_->isActiveWindow();
    if (manual) {
        // Held exactly as a deactivation holds the game.
        manualHold_ = true;
        applicationDeactivated();
        return;
    }
    if (!manualHold_) return;
    // Back from the manual: to a window of ours, or the manual was closed.
    if (help_ && help_->isVisible() && QGuiApplication::focusWindow() == nullptr) return;
    manualHold_ = false;
    if (isVisible()) applicationActivated();  // not while the window closes
}

}  // namespace qel
