#pragma once
// The window scale "表示倍率" (x1, x2, x3) and the window's position, kept in
// the desktop's settings place (QSettings: ~/.config/qelvarin/qelvarin.ini),
// never in the game folder. The scale is Qt's own scale factor, set before
// the application object exists: every window and dialog is laid out in the
// game's pixels and drawn that many times larger, images pixel for pixel
// (no smoothing) and text at the larger size. It changes what is shown only.
#include <QPoint>
#include <QRect>
#include <QString>
#include <QSize>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace qel {

class MainWindow;

namespace scale {

constexpr int kMaxScale = 3;

// The largest scale (1..3) at which the window (640 x 480 client, menu bar
// and frame) fits into a screen's available area.
int largestFitting(const QSize& available);

// The player's choice (1..3); none when never chosen or when the stored value
// is not 1, 2 or 3 (it is then ignored).
std::optional<int> savedScale();
void saveScale(int scale);

// "--scale N" (or "--scale=N") of the command line: N in 1..3, 0 when absent,
// -1 when malformed.
int scaleOption(int argc, char** argv);

// The scale a run opens with: the one asked for (the --scale option, else the
// saved choice; 0 for neither) when it fits the screen's available area (in
// device pixels), else the largest that fits. `notice` gets what the player
// is told when the scale asked for does not fit (empty otherwise).
int chooseScale(int asked, const QSize& available, QString* notice);

// Before QApplication: picks the scale (chooseScale with the option, else the
// saved choice, on the primary screen) and sets QT_SCALE_FACTOR. A
// QT_SCALE_FACTOR the user has set is left alone. Returns the scale in force,
// or -1 after a malformed --scale.
int applyBeforeApplication(int& argc, char** argv);

// The scale this run uses (1 unless applyBeforeApplication chose another).
int currentScale();
// What the player is told about the scale of this run, once (empty when the
// scale asked for was taken, or the notice was already given for that choice
// on a screen of that size).
QString takeScaleNotice();

// Where a window of `size` (with its frame, in the scale's pixels) goes so
// that the whole of it lies in `available` (the available geometry of the
// screen it lands on, in the same pixels): the wanted corner moved in as
// little as it takes; a window larger than the area keeps its top-left corner
// on the area.
QPoint clampToArea(QPoint wanted, const QSize& size, const QRect& available);

// The window's saved top-left corner, kept in device pixels so that it means
// the same place at every scale, restored clamped to the available geometry
// of the screen it lands on (the primary screen when it lands on none).
void restorePosition(QWidget& window);
void savePosition(const QWidget& window);

// The File menu's entry "表示倍率" (x1/x2/x3): saves the choice, which takes
// effect at the next start, as the entry and its message say. It goes into
// the File menu before the given entry.
void installScaleMenu(MainWindow& form, QMenu* fileMenu, QAction* before);

}  // namespace scale
}  // namespace qel
