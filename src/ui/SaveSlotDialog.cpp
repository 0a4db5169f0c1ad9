/*
 * Lays out the slot buttons, an automatic-save button and a leave button in one 420-pixel column,
 * and sets mode, title and captions through prepareSave or prepareLoad, which must run before use.
 * A click maps its button to a slot number (0 for the automatic save), then writes g_ to that
 * slot's file or loads it into g_. A failure shows a message and re-prepares the same mode; a load
 * that succeeds closes with 1, leaving closes with 2.
 */
#include "ui/SaveSlotDialog.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <memory>

#include "platform/Platform.h"
#include "state/FilesIo.h"
#include "state/FilesSave.h"
#include "state/SaveSlots.h"
#include "ui/Widgets.h"
#include "view/GameText.h"

namespace qel::ui {

namespace {

constexpr int kButtonWidth = 420;
constexpr int kButtonHeight = 30;
// Full-width digits indexed by slot - 1 for slots 1 to 5.
const char16_t* const kDigits[] = {u"１", u"２", u"３", u"４", u"５"};

}  // namespace

SaveSlotDialog::SaveSlotDialog(GameState& g, std::filesystem::path dir, QWidget* parent)
    : QDialog(parent), g_(g), dir_(std::move(dir)) {
    setObjectName(QStringLiteral("SaveSlotDialog"));
    for (int i = 0; i < kSaveSlots; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("slotButton%1").arg(i + 1));
        b->setGeometry(0, i * kButtonHeight, kButtonWidth, kButtonHeight);
        b->setAutoDefault(false);
        // Capturing b lets slotClicked find the slot by pointer comparison.
        connect(b, &QPushButton::clicked, this, [this, b] { slotClicked(b); });
        slotButtons[static_cast<size_t>(i)] = b;
    }
    autoSaveButton = new QPushButton(this);
    autoSaveButton->setObjectName(QStringLiteral("autoSaveButton"));
    autoSaveButton->setAutoDefault(false);
    connect(autoSaveButton, &QPushButton::clicked, this, [this] { slotClicked(autoSaveButton); });
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, this, [this] { closeClicked(); });
    arrange(false);
}

// Slot rows come first, then the optional automatic-save row, then close. With kSaveSlots rows of
// 30 pixels, load mode puts the automatic save at 150 and close at 180 in a 210-pixel dialog; save
// mode puts close at 150 in 180 pixels.
void SaveSlotDialog::arrange(bool withAutoSave) {
    int row = kSaveSlots;
    autoSaveButton->setVisible(withAutoSave);
    if (withAutoSave) autoSaveButton->setGeometry(0, row++ * kButtonHeight, kButtonWidth, kButtonHeight);
    closeButton->setGeometry(0, row++ * kButtonHeight, kButtonWidth, kButtonHeight);
    setFixedSize(kButtonWidth, row * kButtonHeight);
}

std::filesystem::path SaveSlotDialog::autoSavePath(const std::filesystem::path& dir) {
    return dir / "autosave.dat";
}

std::filesystem::path SaveSlotDialog::slotPath(int slot) const {
    return slot == 0 ? autoSavePath(dir_) : dir_ / saveFileName(slot);
}

QString SaveSlotDialog::slotCaption(int slot, const std::filesystem::path& file) {
    const QString name = slot == 0 ? QStringLiteral(" 作戦開始時")
                                   : QStringLiteral(" データ") + QString::fromUtf16(kDigits[slot - 1]);
    const QFileInfo info(QString::fromStdString(file.string()));
    // With no file, the caption is only the slot's name.
    if (!info.isFile()) return name + QLatin1Char(' ');
    QString text = name + QStringLiteral("  ") + dateTimeText(info.lastModified());
    // The game it holds, read into a scratch state (the running game is not touched).
    auto scratch = std::make_unique<GameState>();
    // A file that fails to read keeps its date and says it is unreadable.
    if (!readSaveFile(*scratch, file, nullptr)) return text + QStringLiteral("  （読めないデータ）");
    const QString title = view::toQString(scratch->scenarioTitle).trimmed();
    if (!title.isEmpty()) text += QStringLiteral("  ") + title;
    // Operation number and time appear only for a save in operation mode.
    if (scratch->gameMode == kModeOperation)
        text += QStringLiteral("  作戦%1  時間 %2").arg(scratch->operation).arg(scratch->operationTime);
    return text + QLatin1Char(' ');
}

void SaveSlotDialog::captions() {
    // Runs one past the slots because index 0 is the automatic-save button, captioned even when
    // hidden.
    for (int i = 0; i <= kSaveSlots; ++i) {
        QPushButton* b = i == 0 ? autoSaveButton : slotButtons[static_cast<size_t>(i - 1)];
        const std::filesystem::path p = slotPath(i);
        b->setText(slotCaption(i, p));
        std::error_code ec;
        // Save mode enables every slot; load mode only existing regular files. The error_code
        // keeps a failed check from throwing and counts as no file.
        b->setEnabled(mode == 1 || std::filesystem::is_regular_file(p, ec));
    }
}

void SaveSlotDialog::prepareSave() {
    mode = 1;
    setWindowTitle(QStringLiteral("データセーブ"));
    closeButton->setText(QStringLiteral(" セーブ終了 "));
    arrange(false);
    captions();
}

void SaveSlotDialog::prepareLoad() {
    mode = 2;
    setWindowTitle(QStringLiteral("データロード"));
    closeButton->setText(QStringLiteral(" ロード中止 "));
    arrange(true);
    captions();
}

void SaveSlotDialog::slotClicked(QPushButton* sender) {
    int slot = -1;
    for (int i = 0; i < kSaveSlots; ++i)
        if (sender == slotButtons[static_cast<size_t>(i)]) slot = i + 1;
    // The automatic save is only ever loaded here.
    if (sender == autoSaveButton && mode == 2) slot = 0;
    if (slot < 0) return;
    const std::filesystem::path path = slotPath(slot);
    const QString name = slot == 0 ? QStringLiteral("作戦開始時のデータ")
                                   : QStringLiteral("データ") + QString::fromUtf16(kDigits[slot - 1]);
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
        // Runs after success and failure alike; the dialog stays open to save again.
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
            // Captions are refreshed and the dialog stays open; the current game goes on.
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
