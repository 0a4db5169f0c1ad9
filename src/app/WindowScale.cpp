#include "app/WindowScale.h"

#include <QActionGroup>
#include <QWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "app/MainWindow.h"

namespace qel::scale {

namespace {

int g_current = 1;
QString g_notice;

// The window's size at x1 apart from the client: the menu bar grows with the
// scale, the frame drawn by the desktop does not.
constexpr int kClientWidth = 640, kClientHeight = 480, kMenuBar = 24, kFrame = 40;

QSettings settings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("qelvarin"),
                     QStringLiteral("qelvarin"));
}

int parseScale(const char* text) {
    if (!text || std::strlen(text) != 1 || text[0] < '1' || text[0] > '0' + kMaxScale) return -1;
    return text[0] - '0';
}

}  // namespace

int largestFitting(const QSize& available) {
    for (int s = kMaxScale; s > 1; --s)
        if (kClientWidth * s <= available.width() &&
            (kClientHeight + kMenuBar) * s + kFrame <= available.height())
            return s;
    return 1;
}

std::optional<int> savedScale() {
    bool ok = false;
    const int s = settings().value(QStringLiteral("window/scale")).toInt(&ok);
    if (!ok || s < 1 || s > kMaxScale) return std::nullopt;
    return s;
}

void saveScale(int s) {
    if (s < 1 || s > kMaxScale) return;
    settings().setValue(QStringLiteral("window/scale"), s);
}

int scaleOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scale") == 0) return i + 1 < argc ? parseScale(argv[i + 1]) : -1;
        if (std::strncmp(argv[i], "--scale=", 8) == 0) return parseScale(argv[i] + 8);
    }
    return 0;
}

int chooseScale(int asked, const QSize& available, QString* notice) {
    const int fit = largestFitting(available);
    if (notice) notice->clear();
    if (asked <= 0) return fit;
    if (asked <= fit) return asked;
    if (notice)
        *notice = QStringLiteral("表示倍率×%1のウィンドウはこの画面（%2×%3）に収まらないため、×%4で開きました。")
                      .arg(asked)
                      .arg(available.width())
                      .arg(available.height())
                      .arg(fit);
    return fit;
}

int applyBeforeApplication(int& argc, char** argv) {
    const int option = scaleOption(argc, argv);
    if (option < 0) return -1;
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) return g_current = 1;
    const int asked = option != 0 ? option : savedScale().value_or(0);
    int s = 1;
    if (asked != 1) {
        // The screen is known only to an application object: a short-lived
        // one measures it before the game's own is made with the factor.
        // It gets a copy of the arguments, so the Qt options it takes out
        // (-platform, -display) still reach the game's application.
        QSize available(kClientWidth, kClientHeight + kMenuBar + kFrame);
        {
            std::vector<char*> args(argv, argv + argc);
            int n = argc;
            QGuiApplication probe(n, args.data());
            if (QScreen* screen = QGuiApplication::primaryScreen())
                available = screen->availableGeometry().size() * screen->devicePixelRatio();
        }
        s = chooseScale(asked, available, &g_notice);
        // Told once for a choice on a screen of a size: the next start on the
        // same screen opens at the same scale without a word.
        if (!g_notice.isEmpty()) {
            const QString key = QStringLiteral("%1@%2x%3").arg(asked).arg(available.width()).arg(available.height());
            QSettings store = settings();
            if (store.value(QStringLiteral("window/scaleNotice")).toString() == key)
                g_notice.clear();
            else
                store.setValue(QStringLiteral("window/scaleNotice"), key);
        }
    }
    if (s != 1) qputenv("QT_SCALE_FACTOR", QByteArray::number(s));
    return g_current = s;
}

int currentScale() {
    return g_current;
}

QString takeScaleNotice() {
    return std::exchange(g_notice, QString());
}

QPoint clampToArea(QPoint wanted, const QSize& size, const QRect& available) {
    const int x = std::max(std::min(wanted.x(), available.right() + 1 - size.width()), available.left());
    const int y = std::max(std::min(wanted.y(), available.bottom() + 1 - size.height()), available.top());
    return {x, y};
}

void restorePosition(QWidget& window) {
    const QVariant v = settings().value(QStringLiteral("window/position"));
    if (!v.canConvert<QPoint>()) return;
    // Stored in device pixels: the same place on the screen at every scale.
    const QPoint stored = v.toPoint();
    const QPoint wanted(stored.x() / g_current, stored.y() / g_current);
    QScreen* screen = QGuiApplication::screenAt(wanted);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // The frame is the desktop's: before the window is shown its size is
    // known only from a window shown before, else a usual title bar.
    QSize size = window.frameGeometry().size();
    if (size == window.size()) size += QSize(0, kFrame / g_current);
    window.move(clampToArea(wanted, size, screen->availableGeometry()));
}

void savePosition(const QWidget& window) {
    settings().setValue(QStringLiteral("window/position"), window.pos() * g_current);
}

void installScaleMenu(MainWindow& form, QMenu* fileMenu, QAction* before) {
    auto* menu = new QMenu(QStringLiteral("表示倍率(&Z)"), &form);
    menu->setObjectName(QStringLiteral("scaleMenu"));
    fileMenu->insertMenu(before, menu);
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    const int chosen = savedScale().value_or(currentScale());
    for (int s = 1; s <= kMaxScale; ++s) {
        QAction* a = menu->addAction(QStringLiteral("×%1").arg(s));
        a->setObjectName(QStringLiteral("scale%1").arg(s));
        a->setCheckable(true);
        a->setChecked(s == chosen);
        group->addAction(a);
        QObject::connect(a, &QAction::triggered, &form, [&form, s] {
            saveScale(s);
            if (s == currentScale()) return;
            // What the next start will open with on the screen the window is on now.
            int fit = s;
            if (QScreen* screen = form.screen())
                fit = largestFitting(screen->availableGeometry().size() * screen->devicePixelRatio());
            const QString text =
                s <= fit ? QStringLiteral("表示倍率を×%1にしました。次回の起動から有効になります。").arg(s)
                         : QStringLiteral("表示倍率を×%1にしました。この画面には×%2までしか収まらないため、"
                                          "次回の起動では×%2で開きます。")
                               .arg(s)
                               .arg(fit);
            form.modalMessage(QStringLiteral("表示倍率"), text);
        });
    }
    menu->addSeparator();
    QAction* note = menu->addAction(QStringLiteral("次回の起動から有効"));
    note->setEnabled(false);
}

}  // namespace qel::scale
