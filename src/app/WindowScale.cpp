#include "app/WindowScale.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/MainWindow.h"

namespace qel::scale {

namespace {

int g_current = 1;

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

int applyBeforeApplication(int& argc, char** argv) {
    const int option = scaleOption(argc, argv);
    if (option < 0) return -1;
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) return g_current = 1;
    int s = option;
    if (s == 0) {
        const std::optional<int> saved = savedScale();
        if (saved == 1) {
            s = 1;
        } else {
            // The screen is known only to an application object: a short-lived
            // one measures it before the game's own is made with the factor.
            // It gets a copy of the arguments, so the Qt options it takes out
            // (-platform, -display) still reach the game's application.
            int fit = 1;
            {
                std::vector<char*> args(argv, argv + argc);
                int n = argc;
                QGuiApplication probe(n, args.data());
                if (QScreen* screen = QGuiApplication::primaryScreen())
                    fit = largestFitting(screen->availableGeometry().size());
            }
            s = saved ? std::min(*saved, fit) : fit;
        }
    }
    if (s != 1) qputenv("QT_SCALE_FACTOR", QByteArray::number(s));
    return g_current = s;
}

int currentScale() {
    return g_current;
}

void restorePosition(QWidget& window) {
    const QVariant v = settings().value(QStringLiteral("window/position"));
    if (!v.canConvert<QPoint>()) return;
    const QPoint p = v.toPoint();
    // Only a corner that lies on a screen now: the screens may have changed.
    if (QGuiApplication::screenAt(p) && QGuiApplication::screenAt(p + QPoint(40, 40))) window.move(p);
}

void savePosition(const QWidget& window) {
    settings().setValue(QStringLiteral("window/position"), window.pos());
}

void installScaleMenu(MainWindow& form, QMenu* fileMenu, QAction* before) {
    auto* menu = new QMenu(QStringLiteral("表示倍率(&Z)"), &form);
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
            if (s != currentScale())
                form.modalMessage(
                    QStringLiteral("表示倍率"),
                    QStringLiteral("表示倍率を×%1にしました。次回の起動から有効になります。").arg(s));
        });
    }
    menu->addSeparator();
    QAction* note = menu->addAction(QStringLiteral("次回の起動から有効"));
    note->setEnabled(false);
}

}  // namespace qel::scale
