/*
 * Builds the scene panel (the paint box for the 3D view, the script text box and the two-item
 * title menu) and drives it from its own timer. Each tick runs step, which draws the caption,
 * updates the click cursor and the text box's visibility from the camera, moves the camera and the
 * star map's blink, then renders through draw. The rendered result decides whether the menu shows
 * and which item is lit by the mouse. Clicks reach the Owner through eventFilter and the paint
 * box's onClick. holdTimer and resumeTimer save and restore the timer's state across inactivity.
 */
#include "app/TitleScreen.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <cstdio>
#include <exception>

#include "ui/Widgets.h"
#include "flow/Camera.h"
#include "sim/Blink.h"
#include "view/Title.h"

namespace qel {

namespace {

constexpr int kViewInterval = 40;  // ms, 25 steps a second

QFrame* frame(QWidget* parent, const char* name) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    return f;
}

}  // namespace

// The timer starts stopped with interval 0 and runs only once setScene or startTimer enables it;
// the screen stays hidden until its owner shows it.
TitleScreen::TitleScreen(GameState& g, view::BitmapStore& store, Owner& owner, QWidget* parent)
    : QFrame(parent), g_(g), store_(store), owner_(owner) {
    setObjectName("sceneScreen");
    build();
    sceneView_->image = &store_.image(view::Image::Scene);
    timer_.setInterval(0);
    timer_.setEnabled(false);
    timer_.onTimer = [this] { step(); };
    // As an application-wide filter, keys_ sees keypad and Shift events whichever widget has the
    // focus.
    qApp->installEventFilter(&keys_);
    hide();
}

// The timer's callback captures this, so it is disabled before the widgets go.
TitleScreen::~TitleScreen() {
    timer_.setEnabled(false);
}

void TitleScreen::build() {
    setStyleSheet(QStringLiteral("QFrame#sceneScreen { background: black; }"));
    sceneView_ = new platform::PaintBox(this);
    sceneView_->setObjectName("sceneView");
    sceneView_->setGeometry(0, 0, 220, 220);
    scriptText_ = new QPlainTextEdit(this);
    scriptText_->setObjectName("scriptText");
    scriptText_->setReadOnly(true);
    scriptText_->setFrameShape(QFrame::NoFrame);
    scriptText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scriptText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scriptText_->setTextInteractionFlags(Qt::NoTextInteraction);
    scriptText_->setFocusPolicy(Qt::NoFocus);
    scriptText_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: silver; }"));
    scriptText_->setGeometry(0, 236, 400, 65);
    // Clicks on the text box count as clicks on the scene.
    scriptText_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The menu is given the text box's place; layout moves both to the same spot below the view.
    titleMenu_ = frame(this, "titleMenu");
    titleMenu_->setStyleSheet(QStringLiteral("QFrame#titleMenu { background: black; }"));
    titleMenu_->setGeometry(0, 236, 97, 49);
    newGameFrame_ = frame(titleMenu_, "newGameFrame");
    newGameFrame_->setGeometry(0, 0, 97, 23);
    newGameItem_ = new QLabel(QStringLiteral("新規ゲーム"), titleMenu_);
    newGameItem_->setObjectName("newGameItem");
    newGameItem_->setAlignment(Qt::AlignCenter);
    newGameItem_->setGeometry(2, 2, 93, 19);
    loadFrame_ = frame(titleMenu_, "loadFrame");
    loadFrame_->setGeometry(0, 26, 97, 23);
    loadItem_ = new QLabel(QStringLiteral("ロード"), titleMenu_);
    loadItem_->setObjectName("loadItem");
    loadItem_->setAlignment(Qt::AlignCenter);
    loadItem_->setGeometry(2, 28, 93, 19);
    // Everything starts blue while menuColour_ holds -1, so the first setMenuItemColour call for
    // each item always restyles.
    for (QFrame* shape : {newGameFrame_, loadFrame_}) shape->setStyleSheet(QStringLiteral("border: 1px solid blue;"));
    for (QLabel* l : {newGameItem_, loadItem_}) l->setStyleSheet(QStringLiteral("color: blue;"));
    titleMenu_->hide();
    sceneView_->onClick = [this](platform::PaintBox*, QPoint) { owner_.sceneClicked(); };
    // These filters make eventFilter see left-button releases on the frame and on both labels.
    for (QObject* o : std::initializer_list<QObject*>{this, newGameItem_, loadItem_}) o->installEventFilter(this);
}

// A release on a menu label is consumed as a choice, while one on the frame itself reports a scene
// click and still passes on to QFrame's own handling.
bool TitleScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == newGameItem_) {
            itemClicked(MenuItem::NewGame);
            return true;
        }
        if (watched == loadItem_) {
            itemClicked(MenuItem::Load);
            return true;
        }
        if (watched == this) owner_.sceneClicked();
    }
    return QFrame::eventFilter(watched, event);
}

// The menu's items work only while it is shown.
void TitleScreen::itemClicked(MenuItem item) {
    if (!titleMenu_->isVisible()) return;
    owner_.titleMenuChosen(item);
}

void TitleScreen::highlight(MenuItem item) {
    setMenuItemColour(item == MenuItem::NewGame ? 0 : 1, true);
}

// Only the timer is handled here; showing the title screen is left to the caller through the
// returned flag.
bool TitleScreen::setScene(int n) {
    const SceneEffect e = qel::setScene(g_.camera, n);
    // A moving camera always arrives: the timer runs whenever a scene moves it.
    if (e.startTimer) startTimer();
    return e.showTitleScreen;
}

void TitleScreen::startTimer() {
    timer_.setInterval(kViewInterval);
    timer_.setEnabled(true);
}

void TitleScreen::stopTimer() {
    timer_.setInterval(0);
    timer_.setEnabled(false);
}

void TitleScreen::hideMenu() {
    titleMenu_->hide();
}

// Both items go back to blue, so the next menu draw starts unlit.
void TitleScreen::clear() {
    titleMenu_->hide();
    resetMenuHighlight(false, false);
    store_.image(view::Image::Scene).fill(view::kBlack);
    sceneView_->update();
}

// The view and the text box are centred together as one block. For example, with a 640×480 client,
// view (x, y) = (210, 97), below = 333, text box x = 120 and menu x = 271.
void TitleScreen::layout() {
    QWidget* client = parentWidget();
    const int cw = client->width(), ch = client->height();
    setGeometry(client->rect());
    sceneView_->move((cw - sceneView_->width()) / 2, (ch - (sceneView_->height() + scriptText_->height())) / 2);
    const int below = sceneView_->y() + sceneView_->height() + 16;
    scriptText_->move((cw - scriptText_->width()) / 2, below);
    titleMenu_->move((cw - titleMenu_->width()) / 2, below);
}

void TitleScreen::drawCaption() {
    view::drawTitleCaption(store_);
}

// text_ keeps the raw line for text(), while the box gets the balanced version, centred; the box
// shows only while the camera stands still, and step keeps that true later.
void TitleScreen::setText(const QString& text) {
    text_ = text;
    scriptText_->setVisible(cameraStill(g_.camera));
    scriptText_->clear();
    scriptText_->appendPlainText(balanced(text));
    scriptText_->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    scriptText_->repaint();
}

// text_ joins the raw lines with '\n'; the box gets the new line as its own paragraph.
void TitleScreen::appendText(const QString& text) {
    text_ += QLatin1Char('\n') + text;
    scriptText_->setVisible(cameraStill(g_.camera));
    scriptText_->appendPlainText(balanced(text));
    scriptText_->repaint();
}

QString TitleScreen::balanced(const QString& text) const {
    // The box's text width, less two pixels so that the box never wraps a
    // line the balancing kept whole.
    const int width = scriptText_->width() - 2 * scriptText_->frameWidth() -
                      2 * static_cast<int>(scriptText_->document()->documentMargin()) - 2;
    // The Unicode line separator breaks a line without starting a new paragraph, so each script
    // line stays one block.
    return ui::balancedLines(text, scriptText_->font(), width).join(QChar(QChar::LineSeparator));
}

QString TitleScreen::text() const {
    return text_;
}

// The cursor is changed only when the wanted state differs from cursorShown_, so a 40 ms tick does
// not reset it every time.
void TitleScreen::step() {
    const Camera& c = g_.camera;
    if (!isHidden()) drawCaption();
    const bool clickCursor = clickable_ && isEnabled() && cameraStill(c);
    if (clickCursor != cursorShown_) {
        cursorShown_ = clickCursor;
        if (clickCursor)
            setCursor(view::gameCursor(254));
        else
            unsetCursor();
    }
    if (isVisible() && scriptText_->isVisible() != cameraStill(c)) scriptText_->setVisible(cameraStill(c));
    advanceCamera();
}

void TitleScreen::advanceCamera() {
    CameraKeys k;
    // Only the keypad digits 1 to 9 are copied, into the matching indices.
    for (int d = 1; d <= 9; ++d) k.keypad[static_cast<size_t>(d)] = keys_.keypad(d);
    k.shift = keys_.shift();
    qel::advanceCamera(g_.camera, k);
    // The star map's blink advances with each step, whatever draws the view.
    advanceStarMapBlink(g_);
    draw();
}

void TitleScreen::draw() {
    view::View3DMenu menu = view::View3DMenu::Unchanged;
    const char* failure = nullptr;
    std::string what;
    // Exceptions from the drawer are caught here so that the failure is handled in one place
    // below.
    try {
        menu = drawer_ ? drawer_(g_, store_) : view::draw3DView(g_, store_);
    } catch (const std::exception& e) {
        what = e.what();
        // The message is copied into what, which outlives the catch block, so failure still points
        // at valid text after it.
        failure = what.c_str();
    } catch (...) {
        // An empty string marks an exception that carries no message.
        failure = "";
    }
    if (failure) {
        // Only the view stops; the simulation and the rest of the window go on.
        stopTimer();
        // The timer is stopped on every failure, but the log line and the title change happen once
        // per screen.
        if (!failed_) {
            failed_ = true;
            if (*failure)
                std::fprintf(stderr, "qelvarin: the 3D view stopped: %s\n", failure);
            else
                std::fprintf(stderr, "qelvarin: the 3D view stopped\n");
            window()->setWindowTitle(QStringLiteral("Error"));
        }
        return;
    }
    // Unchanged leaves the menu's visibility and highlight exactly as they were.
    if (menu != view::View3DMenu::Unchanged) {
        // The menu belongs to the title alone: during a campaign no scene
        // brings it up.
        const bool title = menu == view::View3DMenu::Title && g_.gameMode == kModeTitle && !isHidden();
        if (titleMenu_->isVisibleTo(this) != title) titleMenu_->setVisible(title);
        bool first = false, second = false;
        // Items light only while this window is the active one; otherwise resetMenuHighlight turns
        // both back to blue.
        if (title && QApplication::activeWindow() == window()) {
            first = menuItemHovered(newGameItem_);
            second = menuItemHovered(loadItem_);
            if (first) setMenuItemColour(0, true);
            if (second) setMenuItemColour(1, true);
        }
        resetMenuHighlight(first, second);
    }
    sceneView_->update();
}

// The test is strict, so the label's edge pixels count as outside: a label at global x 100 with
// width 93 is hit only for x 101 to 192.
bool TitleScreen::menuItemHovered(const QLabel* label) {
    const QPoint p = cursorPosition_ ? cursorPosition_() : QCursor::pos();
    const QPoint tl = label->mapToGlobal(QPoint(0, 0));
    return p.x() > tl.x() && p.x() < tl.x() + label->width() && p.y() > tl.y() && p.y() < tl.y() + label->height();
}

// menuColour_ caches each item's current colour; item 0 is the new-game pair and any other value
// is the load pair.
void TitleScreen::setMenuItemColour(int item, bool aqua) {
    int& now = menuColour_[static_cast<size_t>(item)];
    if (now == (aqua ? 1 : 0)) return;  // restyling costs: only on a change
    now = aqua ? 1 : 0;
    const QString colour = aqua ? QStringLiteral("#00ffff") : QStringLiteral("#0000ff");
    QFrame* shape = item == 0 ? newGameFrame_ : loadFrame_;
    QLabel* label = item == 0 ? newGameItem_ : loadItem_;
    shape->setStyleSheet(QStringLiteral("border: 1px solid %1;").arg(colour));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
}

void TitleScreen::resetMenuHighlight(bool first, bool second) {
    if (!first) setMenuItemColour(0, false);
    if (!second) setMenuItemColour(1, false);
}

// A second hold is ignored, so it cannot overwrite the saved state with the stopped one. Keys are
// cleared so that keys held down when the application lost focus do not stay pressed.
void TitleScreen::holdTimer() {
    if (held_) return;
    held_ = true;
    heldEnabled_ = timer_.enabled();
    heldInterval_ = timer_.interval();
    stopTimer();
    keys_.clear();
}

// The interval is restored before the enabled state, so the timer restarts at its saved rate.
void TitleScreen::resumeTimer() {
    // Only a hold is given back: the first activation after start has none.
    if (!held_) return;
    held_ = false;
    timer_.setInterval(heldInterval_);
    timer_.setEnabled(heldEnabled_);
}

}  // namespace qel
