#pragma once
// The window scale "表示倍率" (x1, x2, x3) and the window's position, kept in
// the desktop's settings place (QSettings: ~/.config/qelvarin/qelvarin.ini),
// never in the game folder. The scale is Qt's own scale factor, set before
// the application object exists: every window and dialog is laid out in the
// game's pixels and drawn that many times larger, images pixel for pixel
// (no smoothing) and text at the larger size. It changes what is shown only.
#include <QPoint>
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

// Before QApplication: picks the scale (the option, else the saved choice
// when it fits, else the largest that fits the primary screen) and sets
// QT_SCALE_FACTOR. A QT_SCALE_FACTOR the user has set is left alone.
// Returns the scale in force, or -1 after a malformed --scale.
int applyBeforeApplication(int& argc, char** argv);

// The scale this run uses (1 unless applyBeforeApplication chose another).
int currentScale();

// The window's saved top-left corner, restored only when it lies on a screen.
void restorePosition(QWidget& window);
void savePosition(const QWidget& window);

// The File menu's entry "表示倍率" (x1/x2/x3): saves the choice, which takes
// effect at the next start, as the entry and its message say. It goes into
// the File menu before the given entry.
void installScaleMenu(MainWindow& form, QMenu* fileMenu, QAction* before);

}  // namespace scale
}  // namespace qel
