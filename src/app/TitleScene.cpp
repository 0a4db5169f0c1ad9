// The scene panel of the main window: the 3D star map driven by Timer2, the
// camera scenes, the title caption and its menu, and the window caption.
#include <QApplication>
#include <QCursor>
#include <cstdio>
#include <exception>

#include "app/MainWindow.h"
#include "flow/Camera.h"
#include "sim/Blink.h"
#include "view/Title.h"
#include "view/View3D.h"

namespace qel {

namespace {
constexpr int kViewInterval = 40;  // ms, 25 steps a second
}  // namespace

void TForm1::setScene(int n) {
    const SceneEffect e = qel::setScene(g_->camera, n);
    if (e.showTitleScreen) create_panel(2);
    // A moving camera always arrives: the timer runs whenever a scene moves it.
    if (e.startTimer) startViewTimer();
}

void TForm1::startViewTimer() {
    Timer2.setInterval(kViewInterval);
    Timer2.setEnabled(true);
}

void TForm1::stopViewTimer() {
    Timer2.setInterval(0);
    Timer2.setEnabled(false);
}

void TForm1::clear3DView() {
    Panel22->hide();
    resetMenuHighlight(false, false);
    if (QImage* img = pal_.Bitmap(4)) img->fill(view::kBlack);
    PaintBox4->update();
}

void TForm1::layoutTitleScreen() {
    const int cw = client->width(), ch = client->height();
    Panel6->setGeometry(client->rect());
    PaintBox4->move((cw - PaintBox4->width()) / 2, (ch - (PaintBox4->height() + Memo1->height())) / 2);
    const int below = PaintBox4->y() + PaintBox4->height() + 16;
    Memo1->move((cw - Memo1->width()) / 2, below);
    Panel22->move((cw - Panel22->width()) / 2, below);
}

void TForm1::title_of_game(const QString& text) {
    setWindowTitle(QStringLiteral("Qelvarin ") + (text.isEmpty() ? QString() : QStringLiteral("  ") + text));
}

void TForm1::drawTitleCaption() {
    pal_.UsePalette();
    view::drawTitleCaption(pal_);
    pal_.ReleasePalette();
}

// The 3D view's step: the caption is prepared, the scene panel's cursor and
// text box follow the camera (the text is shown only while it stands still),
// then the camera moves and the view is drawn.
void TForm1::Timer2Timer() {
    const Camera& c = g_->camera;
    if (screenShown[2]) drawTitleCaption();
    const bool clickCursor = sceneClickable && Panel6->isEnabled() && cameraStill(c);
    if (clickCursor != sceneCursorShown_) {
        sceneCursorShown_ = clickCursor;
        if (clickCursor)
            Panel6->setCursor(view::gameCursor(254));
        else
            Panel6->unsetCursor();
    }
    if (Panel6->isVisible() && Memo1->isVisible() != cameraStill(c)) Memo1->setVisible(cameraStill(c));
    advanceCamera();
}

void TForm1::advanceCamera() {
    CameraKeys k;
    for (int d = 1; d <= 9; ++d) k.keypad[static_cast<size_t>(d)] = keys.keypad(d);
    k.shift = keys.shift();
    qel::advanceCamera(g_->camera, k);
    // The star map's blink advances with each step, whatever draws the view.
    advanceStarMapBlink(*g_);
    draw3DView();
}

void TForm1::draw3DView() {
    view::View3DMenu menu = view::View3DMenu::Unchanged;
    try {
        menu = view3DDrawer ? view3DDrawer(*g_, pal_) : view::draw3DView(*g_, pal_);
    } catch (const std::exception& e) {
        // Only the view stops; the simulation and the rest of the window go on.
        stopViewTimer();
        if (!view3DFailed_) {
            view3DFailed_ = true;
            std::fprintf(stderr, "qelvarin: the 3D view stopped: %s\n", e.what());
            setWindowTitle(QStringLiteral("Error"));
        }
        return;
    } catch (...) {
        stopViewTimer();
        if (!view3DFailed_) {
            view3DFailed_ = true;
            std::fprintf(stderr, "qelvarin: the 3D view stopped\n");
            setWindowTitle(QStringLiteral("Error"));
        }
        return;
    }
    if (menu != view::View3DMenu::Unchanged) {
        // The menu belongs to the title alone: during a campaign no scene
        // brings it up.
        const bool title = menu == view::View3DMenu::Title && g_->gameMode == 0 && screenShown[2];
        if (Panel22->isVisibleTo(Panel6) != title) Panel22->setVisible(title);
        bool first = false, second = false;
        if (title && QApplication::activeWindow() == this) {
            first = menuItemHovered(Label20);
            second = menuItemHovered(Label44);
            if (first) setMenuItemColour(0, true);
            if (second) setMenuItemColour(1, true);
        }
        resetMenuHighlight(first, second);
    }
    PaintBox4->update();
}

bool TForm1::menuItemHovered(const QLabel* label) {
    const QPoint p = cursorPosition ? cursorPosition() : QCursor::pos();
    const QPoint tl = label->mapToGlobal(QPoint(0, 0));
    return p.x() > tl.x() && p.x() < tl.x() + label->width() && p.y() > tl.y() &&
           p.y() < tl.y() + label->height();
}

void TForm1::setMenuItemColour(int item, bool aqua) {
    int& now = menuColour_[static_cast<size_t>(item)];
    if (now == (aqua ? 1 : 0)) return;  // restyling costs: only on a change
    now = aqua ? 1 : 0;
    const QString colour = aqua ? QStringLiteral("#00ffff") : QStringLiteral("#0000ff");
    QFrame* shape = item == 0 ? Shape1 : Shape2;
    QLabel* label = item == 0 ? Label20 : Label44;
    shape->setStyleSheet(QStringLiteral("border: 1px solid %1;").arg(colour));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
}

void TForm1::resetMenuHighlight(bool first, bool second) {
    if (!first) setMenuItemColour(0, false);
    if (!second) setMenuItemColour(1, false);
}

void TForm1::holdViewTimer() {
    if (viewTimerHeld_) return;
    viewTimerHeld_ = true;
    viewTimerSavedEnabled_ = Timer2.enabled();
    viewTimerSavedInterval_ = Timer2.interval();
    Timer2.setInterval(0);
    Timer2.setEnabled(false);
    keys.clear();
}

void TForm1::resumeViewTimer() {
    // Only a hold is given back: the first activation after start has none.
    if (!viewTimerHeld_) return;
    viewTimerHeld_ = false;
    Timer2.setInterval(viewTimerSavedInterval_);
    Timer2.setEnabled(viewTimerSavedEnabled_);
}

}  // namespace qel
