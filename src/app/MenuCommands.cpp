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
#include "platform/Platform.h"
#include "state/FilesIo.h"
#include "state/SaveSlots.h"
#include "ui/Form_10.h"
#include "ui/Form_3.h"
#include "ui/Form_5.h"
#include "view/GameText.h"

namespace qel {

using view::toQString;

namespace {

// Tells the main window when the manual window is hidden, so that a game
// held for the manual runs on even when no window takes the focus.
class ManualWatch : public QObject {
public:
    explicit ManualWatch(TForm1* form) : QObject(form), form_(form) {}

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
    static void later(TForm1* form) {
        QTimer::singleShot(0, form, [form] { form->syncManualHold(); });
    }

private:
    TForm1* form_;
};

}  // namespace

void TForm1::KS1Click() {
    const bool wasEnabled = Timer1.enabled();
    Timer1.setEnabled(false);
    if (g_->outcome == -1) {
        ui::TForm3 dialog(*g_, gameDir_, this);
        dialog.save_ini();
        platform::showModal(dialog);
    }
    rep_sc();
    Timer1.setEnabled(wasEnabled);
}

void TForm1::K2Click() {
    const bool wasEnabled = Timer1.enabled();
    Timer1.setEnabled(false);
    // A loaded game ends the recording of the running operation here.
    std::optional<Replay> ending = recordingSnapshot();
    int result;
    {
        ui::TForm3 dialog(*g_, gameDir_, this);
        dialog.load_ini();
        result = platform::showModal(dialog);
    }
    rep_sc();
    if (result != 1) {
        Timer1.setEnabled(wasEnabled);
        return;
    }
    if (ending) {
        recorder_.abandon();
        writeReplay(*ending);
    }
    stopPlayback();
    stopViewTimer();
    title_of_game(QString::fromStdString(scenarioCaption(g_->scenarioTitle)));
    free_panel(1);
    menu_reset();
    if (g_->gameMode == 2) {
        // The campaign goes on from the loaded operation.
        campaign_->resumedOperation();
        stage_game();
    }
}

void TForm1::stage_game() {
    GameState& g = *g_;
    g.currentMusic = Text{};
    bgm();
    prepareResumedOperation(g);
    create_panel(1);
    g.infoListStale = 1;
    g.infoUnit = 0;

    redrawMapAndRadar(true);
    g.paused = 0;
    com_win(0);

    showResumeNotice();
    // The battle goes on, recorded from here.
    beginBattle();
}

void TForm1::showResumeNotice() {
    showResult(4);
}

void TForm1::K3Click() {
    GameState& g = *g_;
    const bool wasEnabled = Timer1.enabled();
    Timer1.setEnabled(false);
    const std::uint8_t music = g.bgmEnabled;
    {
        ui::TForm10 dialog(g, gameDir_ / kSettingsFileName, this);
        dialog.option_ini();
        platform::showModal(dialog);
    }
    rep_sc();
    if (g.bgmEnabled != music) bgm();
    // A new speed takes effect at once in a running operation; a paused
    // one takes it when it resumes.
    if (Timer1.interval() != 0 && g.paused == 0) Timer1.setInterval(g.gameSpeed + 1);
    Timer1.setEnabled(wasEnabled);
}

void TForm1::K4Click() {
    const bool wasEnabled = Timer1.enabled();
    Timer1.setEnabled(false);
    {
        ui::TForm5 dialog(this);
        platform::showModal(dialog);
    }
    rep_sc();
    Timer1.setEnabled(wasEnabled);
}

void TForm1::KH2Click() {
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

void TForm1::syncManualHold() {
    const bool manual = help_ && help_->isVisible() && help_->isActiveWindow();
    if (manual) {
        // Held exactly as a deactivation holds the game.
        manualHold_ = true;
        AppOnDeactivate();
        return;
    }
    if (!manualHold_) return;
    // Back from the manual: to a window of ours, or the manual was closed.
    if (help_ && help_->isVisible() && QGuiApplication::focusWindow() == nullptr) return;
    manualHold_ = false;
    if (isVisible()) AppOnActivate();  // not while the window closes
}

}  // namespace qel
