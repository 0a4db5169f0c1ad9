#pragma once
// The battle screen: the tactical map, the information panel below it, the
// command panel on the right (radar, compass, order buttons) and the bottom
// bar with the status line. It hosts the simulation tick (TickHost) on its
// battle timer and turns the player's clicks and keys into orders, which go
// through the replay controller into the core. It holds no rule of its own.
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/PaintBox.h"
#include "platform/Timer.h"
#include "sim/Orders.h"
#include "sim/TickHost.h"
#include "state/GameState.h"
#include "ui/CommandPanel.h"
#include "ui/InfoPanel.h"
#include "view/BitmapStore.h"
#include "view/MapView.h"
#include "view/ThreadedMapPainter.h"
#include "view/Radar.h"

namespace qel {

class ReplayController;

class BattleScreen : public QFrame, public TickHost {
    Q_OBJECT
public:
    // What the battle screen asks of the window around it.
    class Owner {
    public:
        virtual ~Owner() = default;
        // The tick decided the operation and has returned: show the result.
        virtual void operationDecided(bool won) = 0;
        // The stage's music changed.
        virtual void stageMusicChanged() = 0;
    };

    BattleScreen(GameState& g, view::BitmapStore& store, ReplayController& replays, std::filesystem::path gameDir,
                 Owner& owner, QWidget* parent);
    ~BattleScreen() override;

    // The panels as they stand, for inspection (the window's tests).
    const ui::CommandPanel& commandPanel() const { return *panel_; }
    const ui::InfoPanel& infoPanel() const { return *info_; }

    platform::Timer& timer() { return timer_; }
    const platform::Timer& timer() const { return timer_; }
    // The map's painter (its thread switched off and on by the benchmarks).
    view::ThreadedMapPainter& mapPainter() { return map_; }
    // Frame pacing: when ticks come faster than the display shows frames,
    // the map is drawn at most once per `interval` (a frame a tick would
    // draw sooner is kept, and drawn when its time comes unless a newer one
    // replaced it; the radar and compass of such ticks are drawn with it).
    // A zero interval draws every frame (the default).
    void setFramePacing(std::chrono::microseconds interval);

    // ---- shown by the window ----
    // The screen opens: information panel closed, hints off, fleet buttons
    // released, and a notice waiting for the status line (if any) shown.
    void opened(const QString& notice);
    // Lays the screen out in the window's client area and redraws the map.
    void layout();
    // The map's layers, the radar and (withCompass) the compass, drawn now.
    void redrawMapAndRadar(bool withCompass = false);
    // What a repaint of the window redraws: the map, the radar and the
    // strength page's bars.
    void repaint();
    // The map view's size as the screen lays it out with the panel closed,
    // for a client area of the given size.
    static QSize mapViewSize(QSize client);
    void showStatusMessage(const QString& text);
    // The status line's text without its leading blank.
    QString statusText() const;

    // ---- the battle's timer ----
    // Runs at the game speed.
    void run();
    void stop();
    // Held while the application is inactive; given back on activation.
    void holdForDeactivation();
    void resumeAfterActivation();

    // ---- the player's actions (mouse and keyboard reach the same handlers) ----
    void refreshCommandPanel(PanelPart part = PanelPart::All);
    void fleetButtonClicked(int slot);
    void formationButtonClicked(PanelButton button);
    void modeButtonClicked(PanelButton button);
    void pauseClicked();
    void organizeClicked();
    void infoPageButtonClicked(PanelButton button);
    void compassClicked(QPoint pos);
    void mapClicked(QPoint pos);
    void radarPressed(QPoint pos);
    void radarDragged(QPoint pos);
    void radarReleased();
    void unitListClicked();
    // The press of a command button (as the mouse gives it).
    void press(PanelButton button);
    // An arrow key: the view moves by (dx, dy) radar pixels.
    void moveView(int dx, int dy);
    // + (direction 1) and - (-1): the game speed one step faster or slower,
    // at once and kept in the settings file; the status line names it.
    void changeSpeed(int direction);
    // Shows the pause caption and hints of a replay held by the viewer.
    void showReplayHeld(bool held);

    // ---- one simulation step, recorded or replayed ----
    void tick();
    // A step of the simulation with this screen as its host (replays).
    void simulate();

    // ---- TickHost ----
    void drawTerrain(GameState&) override;
    void drawRadar(GameState&) override;
    void drawShips(GameState&) override;
    void drawShot(GameState&, int fromX, int fromY, int toX, int toY, int side, int targetSlot,
                  int phase) override;
    void drawBatteries(GameState& g) override;
    void showMap(GameState&) override;
    void drawCompass(GameState&) override;
    void refreshCommandPanel(GameState&) override { refreshCommandPanel(PanelPart::All); }
    void refreshInfoPanel(GameState&) override;
    void setStatusText(const std::string& utf8) override;
    std::uint32_t tickCount() override;
    void setTimerInterval(int ms) override;
    void setTimerEnabled(bool on) override;
    void beep() override;
    void showOperationResult(GameState&, bool won) override;
    void operationClosed(GameState&, bool won) override;
    void musicChanged(GameState&) override { owner_.stageMusicChanged(); }
    // The points of the won operation being closed (0 after a loss).
    int pendingPoints() const { return pendingPoints_; }


private:
    void build();
    void connectControls();
    void drawMapLayers();
    // Every radar drawing: advances the blink phase, then draws the radar.
    void paintRadar();
    void oneShotRedraw();
    // Draws the frame the pacing kept, if any, and shows it.
    void showKeptFrame();
    void drawOwedPanels();
    void showUnitDetails(int side, int slot, bool full);
    void drawAbilityBars(int side, int slot);
    void showVictoryConditions();
    UnitRecord& selectedUnit();
    QString selectedName();
    bool giveOrder(const Order& o);

    GameState& g_;
    view::BitmapStore& store_;
    ReplayController& replays_;
    std::filesystem::path gameDir_;
    Owner& owner_;
    platform::Timer timer_;
    view::RadarPainter radar_;
    view::ThreadedMapPainter map_;
    // Frame pacing: the interval, when the map was last drawn, and the
    // timer that draws a kept frame when its time comes.
    std::chrono::microseconds frameInterval_{0};
    std::chrono::steady_clock::time_point lastFrame_{};
    QTimer keptFrameTimer_;
    // Radar and compass left for the kept frame.
    bool radarOwed_ = false;
    bool compassOwed_ = false;
    int pendingPoints_ = 0;

    QFrame* mapArea_ = nullptr;
    QFrame* mapFrame_ = nullptr;
    platform::PaintBox* mapView_ = nullptr;
    QFrame* infoFrame_ = nullptr;
    std::unique_ptr<ui::InfoPanel> info_;
    QFrame* bottomBar_ = nullptr;
    QFrame* bottomButtons_ = nullptr;
    QFrame* statusArea_ = nullptr;
    QFrame* statusSpacer_ = nullptr;
    QLabel* statusLine_ = nullptr;
    std::unique_ptr<ui::CommandPanel> panel_;

    // The timer kept while the application is inactive.
    bool haveSavedTimer_ = false;
    bool savedTimerEnabled_ = false;
    int savedTimerInterval_ = 0;
    // The radar drag: timer and pause state kept while the button is held.
    bool dragging_ = false;
    bool dragTimerEnabled_ = false;
    std::uint8_t dragPaused_ = 0;
};

}  // namespace qel
