// The scene panel of the main window: the 3D star map driven by sceneTimer, the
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

void MainWindow::setScene(int n) {
    const SceneEffect e = qel::setScene(g_->camera, n);
    if (e.showTitleScreen) showScreen(Screen::Scene);
    // A moving camera always arrives: the timer runs whenever a scene moves it.
    if (e.startTimer) startViewTimer();
}

void MainWindow::startViewTimer() {
    sceneTimer.setInterval(kViewInterval);
    sceneTimer.setEnabled(true);
}

void MainWindow::stopViewTimer() {
    sceneTimer.setInterval(0);
    sceneTimer.setEnabled(false);
}

void MainWindow::clear3DView() {
    titleMenu->hide();
    resetMenuHighlight(false, false);
    if (QImage* img = &store_.image(view::Image::Scene)) img->fill(view::kBlack);
    sceneView->update();
}

void MainWindow::layoutTitleScreen() {
    const int cw = client->width(), ch = client->height();
    sceneScreen->setGeometry(client->rect());
    sceneView->move((cw - sceneView->width()) / 2, (ch - (sceneView->height() + scriptText->height())) / 2);
    const int below = sceneView->y() + sceneView->height() + 16;
    scriptText->move((cw - scriptText->width()) / 2, below);
    titleMenu->move((cw - titleMenu->width()) / 2, below);
}

void MainWindow::setWindowCaption(const QString& text) {
    setWindowTitle(QStringLiteral("Qelvarin ") + (text.isEmpty() ? QString() : QStringLiteral("  ") + text));
}

void MainWindow::drawTitleCaption() {
    view::drawTitleCaption(store_);
}

// The 3D view's step: the caption is prepared, the scene panel's cursor and
// text box follow the camera (the text is shown only while it stands still),
// then the camera moves and the view is drawn.
void MainWindow::sceneStep() {
    const Camera& c = g_->camera;
    if (isShown(Screen::Scene)) drawTitleCaption();
    const bool clickCursor = sceneClickable && sceneScreen->isEnabled() && cameraStill(c);
    if (clickCursor != sceneCursorShown_) {
        sceneCursorShown_ = clickCursor;
        if (clickCursor)
            sceneScreen->setCursor(view::gameCursor(254));
        else
            sceneScreen->unsetCursor();
    }
    if (sceneScreen->isVisible() && scriptText->isVisible() != cameraStill(c)) scriptText->setVisible(cameraStill(c));
    advanceCamera();
}

void MainWindow::advanceCamera() {
    CameraKeys k;
    for (int d = 1; d <= 9; ++d) k.keypad[static_cast<size_t>(d)] = keys.keypad(d);
    k.shift = keys.shift();
    qel::advanceCamera(g_->camera, k);
    // The star map's blink advances with each step, whatever draws the view.
    advanceStarMapBlink(*g_);
    draw3DView();
}

void MainWindow::draw3DView() {
    view::View3DMenu menu = view::View3DMenu::Unchanged;
    try {
        menu = view3DDrawer ? view3DDrawer(*g_, store_) : view::draw3DView(*g_, store_);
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
        const bool title = menu == view::View3DMenu::Title && g_->gameMode == kModeTitle && isShown(Screen::Scene);
        if (titleMenu->isVisibleTo(sceneScreen) != title) titleMenu->setVisible(title);
        bool first = false, second = false;
        if (title && QApplication::activeWindow() == this) {
            first = menuItemHovered(newGameItem);
            second = menuItemHovered(loadItem);
            if (first) setMenuItemColour(0, true);
            if (second) setMenuItemColour(1, true);
        }
        resetMenuHighlight(first, second);
    }
    sceneView->update();
}

bool MainWindow::menuItemHovered(const QLabel* label) {
    const QPoint p = cursorPosition ? cursorPosition() : QCursor::pos();
    const QPoint tl = label->mapToGlobal(QPoint(0, 0));
    return p.x() > tl.x() && p.x() < tl.x() + label->width() && p.y() > tl.y() &&
           p.y() < tl.y() + label->height();
}

void MainWindow::setMenuItemColour(int item, bool aqua) {
    int& now = menuColour_[static_cast<size_t>(item)];
    if (now == (aqua ? 1 : 0)) return;  // restyling costs: only on a change
    now = aqua ? 1 : 0;
    const QString colour = aqua ? QStringLiteral("#00ffff") : QStringLiteral("#0000ff");
    QFrame* shape = item == 0 ? newGameFrame : loadFrame;
    QLabel* label = item == 0 ? newGameItem : loadItem;
    shape->setStyleSheet(QStringLiteral("border: 1px solid %1;").arg(colour));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
}

void MainWindow::resetMenuHighlight(bool first, bool second) {
    if (!first) setMenuItemColour(0, false);
    if (!second) setMenuItemColour(1, false);
}

void MainWindow::holdViewTimer() {
    if (viewTimerHeld_) return;
    viewTimerHeld_ = true;
    viewTimerSavedEnabled_ = sceneTimer.enabled();
    viewTimerSavedInterval_ = sceneTimer.interval();
    sceneTimer.setInterval(0);
    sceneTimer.setEnabled(false);
    keys.clear();
}

void MainWindow::resumeViewTimer() {
    // Only a hold is given back: the first activation after start has none.
    if (!viewTimerHeld_) return;
    viewTimerHeld_ = false;
    sceneTimer.setInterval(viewTimerSavedInterval_);
    sceneTimer.setEnabled(viewTimerSavedEnabled_);
}

}  // namespace qel
