#include "ui/SaveSlotDialog.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include "platform/Platform.h"
#include "state/FilesIo.h"
#include "state/FilesSave.h"
#include "state/SaveSlots.h"
#include "ui/Widgets.h"

namespace qel::ui {

namespace {

constexpr int kButtonWidth = 260;
constexpr int kButtonHeight = 30;
const char16_t* const kDigits[] = {u"１", u"２", u"３", u"４", u"５"};

// The hourglass while a slot file is read or written, back to the default
// however the copy ends.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

SaveSlotDialog::SaveSlotDialog(GameState& g, std::filesystem::path dir, QWidget* parent)
    : QDialog(parent), g_(g), dir_(std::move(dir)) {
    setObjectName(QStringLiteral("SaveSlotDialog"));
    for (int i = 0; i < kSaveSlots; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("slotButton%1").arg(i + 1));
        b->setGeometry(0, i * kButtonHeight, kButtonWidth, kButtonHeight);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, b] { slotClicked(b); });
        slotButtons[static_cast<size_t>(i)] = b;
    }
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setGeometry(0, kSaveSlots * kButtonHeight, kButtonWidth, kButtonHeight);
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, this, [this] { closeClicked(); });
    setFixedSize(kButtonWidth, (kSaveSlots + 1) * kButtonHeight);
}

std::filesystem::path SaveSlotDialog::slotPath(int slot) const {
    return dir_ / saveFileName(slot);
}

QString SaveSlotDialog::slotCaption(int slot, const std::filesystem::path& file) {
    const QString name = QStringLiteral(" データ") + QString::fromUtf16(kDigits[slot - 1]);
    const QFileInfo info(QString::fromStdString(file.string()));
    if (!info.isFile()) return name + QLatin1Char(' ');
    return name + QStringLiteral("  ") + dateTimeText(info.lastModified()) + QLatin1Char(' ');
}

void SaveSlotDialog::captions() {
    for (int i = 1; i <= kSaveSlots; ++i) {
        QPushButton* b = slotButtons[static_cast<size_t>(i - 1)];
        const std::filesystem::path p = slotPath(i);
        b->setText(slotCaption(i, p));
        std::error_code ec;
        b->setEnabled(mode == 1 || std::filesystem::is_regular_file(p, ec));
    }
}

void SaveSlotDialog::prepareSave() {
    mode = 1;
    setWindowTitle(QStringLiteral("データセーブ"));
    closeButton->setText(QStringLiteral(" セーブ終了 "));
    captions();
}

void SaveSlotDialog::prepareLoad() {
    mode = 2;
    setWindowTitle(QStringLiteral("データロード"));
    closeButton->setText(QStringLiteral(" ロード中止 "));
    captions();
}

void SaveSlotDialog::slotClicked(QPushButton* sender) {
    int slot = 0;
    for (int i = 0; i < kSaveSlots; ++i)
        if (sender == slotButtons[static_cast<size_t>(i)]) slot = i + 1;
    if (slot == 0) return;
    const std::filesystem::path path = slotPath(slot);
    const QString name = QStringLiteral("データ") + QString::fromUtf16(kDigits[slot - 1]);
    Problem error;
    if (mode == 1) {
        bool ok;
        {
            BusyCursor busy;
            ok = writeSaveFile(g_, path, &error);
        }
        if (!ok)
            platform::showMessage(
                this, QStringLiteral("セーブ"),
                QStringLiteral("%1にセーブできませんでした。以前のデータはそのまま残っています。\n\n%2")
                    .arg(name, QString::fromStdString(error.text())));
        prepareSave();  // the slot shows its new date and time
    } else if (mode == 2) {
        bool ok;
        {
            BusyCursor busy;
            ok = loadSavedOperation(g_, path, &error);
        }
        if (!ok) {
            platform::showMessage(
                this, QStringLiteral("ロード"),
                QStringLiteral("%1をロードできませんでした。現在のゲームはそのまま続きます。\n\n%2")
                    .arg(name, QString::fromStdString(error.text())));
            prepareLoad();
            return;
        }
        done(1);
    }
}

void SaveSlotDialog::closeClicked() {
    done(2);
}

}  // namespace qel::ui
