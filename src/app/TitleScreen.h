#pragma once
// The scene screen: the turning star map (the 3D view) on its 40 ms timer,
// the title caption with the title menu 「新規ゲーム」/「ロード」 under it, and
// the text box in which briefings and epilogues tell their story. A click on
// the scene goes on with a script that waits for it.
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <array>
#include <functional>

#include "platform/KeyState.h"
#include "platform/PaintBox.h"
#include "platform/Timer.h"
#include "state/GameState.h"
#include "view/BitmapStore.h"
#include "view/View3D.h"

namespace qel {

class TitleScreen : public QFrame {
    Q_OBJECT
public:
    enum class MenuItem { NewGame, Load };
    // What the scene asks of the window around it.
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual void titleMenuChosen(MenuItem item) = 0;
        virtual void sceneClicked() = 0;
    };

    TitleScreen(GameState& g, view::BitmapStore& store, Owner& owner, QWidget* parent);
    ~TitleScreen() override;

    platform::Timer& timer() { return timer_; }
    const platform::Timer& timer() const { return timer_; }
    // The keypad and Shift as held now.
    const platform::KeyState& keys() const { return keys_; }

    // Places the scene, the text box and the menu in the window's client area.
    void layout();
    // The camera scene n (flow/Camera.h); true when it asks for the title screen.
    bool setScene(int n);
    void clear();
    void hideMenu();
    void startTimer();
    void stopTimer();
    // Held while the application is inactive; given back on activation.
    void holdTimer();
    void resumeTimer();
    // The scene's step: the caption, the cursor and text box follow the camera,
    // then the camera moves and the view is drawn.
    void step();
    // Renders the 3D view and shows it, with the title menu.
    void draw();
    void drawCaption();
    // The script's text box: one line only, or one more line.
    void setText(const QString& text);
    void appendText(const QString& text);
    QString text() const;

    // True while a script waits for a click on the scene (with the camera
    // standing still the scene shows the click cursor).
    bool clickable() const { return clickable_; }
    void setClickable(bool on) { clickable_ = on; }
    // Lights a menu item as the mouse over it does.
    void highlight(MenuItem item);

    // Test seams: the mouse position in screen coordinates, and the 3D view's drawing.
    void setCursorSource(std::function<QPoint()> f) { cursorPosition_ = std::move(f); }
    void setDrawer(std::function<view::View3DMenu(GameState&, view::BitmapStore&)> f) { drawer_ = std::move(f); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    // A line of the script broken into lines of even width for the text box.
    QString balanced(const QString& text) const;
    void advanceCamera();
    bool menuItemHovered(const QLabel* label);
    void setMenuItemColour(int item, bool aqua);
    void resetMenuHighlight(bool first, bool second);
    void itemClicked(MenuItem item);

    GameState& g_;
    view::BitmapStore& store_;
    Owner& owner_;
    platform::Timer timer_;
    platform::KeyState keys_;
    std::function<QPoint()> cursorPosition_;
    std::function<view::View3DMenu(GameState&, view::BitmapStore&)> drawer_;

    platform::PaintBox* sceneView_ = nullptr;
    QPlainTextEdit* scriptText_ = nullptr;
    QString text_;  // the script's text as written, without the balancing's breaks
    QFrame* titleMenu_ = nullptr;
    QLabel* newGameItem_ = nullptr;
    QFrame* newGameFrame_ = nullptr;
    QLabel* loadItem_ = nullptr;
    QFrame* loadFrame_ = nullptr;

    bool clickable_ = false;
    bool cursorShown_ = false;
    bool failed_ = false;
    std::array<int, 2> menuColour_{-1, -1};  // per item: -1 unset, 0 blue, 1 aqua
    // The timer kept while the application is inactive.
    bool held_ = false;
    bool heldEnabled_ = false;
    int heldInterval_ = 0;
};

}  // namespace qel
