#pragma once
// The save-slot dialog: five slot buttons and a leave button in one column.
// In save mode (mode 1) every slot can be written; in load mode (mode 2) only
// slots holding a file can be chosen, and a chosen slot that loads closes the
// dialog with result 1. Load mode also offers the automatic save taken when
// the last operation started (never written through this dialog). Each button
// names the scenario, the operation and its time beside the file's date.
#include <QDialog>
#include <QPushButton>
#include <array>
#include <filesystem>

#include "state/GameState.h"

namespace qel::ui {

class SaveSlotDialog : public QDialog {
public:
    SaveSlotDialog(GameState& g, std::filesystem::path dir, QWidget* parent = nullptr);

    void prepareSave();
    void prepareLoad();
    void slotClicked(QPushButton* sender);
    void closeClicked();
    // Esc answers as the cancel button does.
    void reject() override { closeClicked(); }

    int mode = 0;                                // 1 save, 2 load
    std::array<QPushButton*, 5> slotButtons{};
    QPushButton* autoSaveButton = nullptr;  // load mode only
    QPushButton* closeButton = nullptr;

    // The automatic save of the game folder `dir`, in the save layout.
    static std::filesystem::path autoSavePath(const std::filesystem::path& dir);
    // The caption of a slot's button (slot 0: the automatic save): with the
    // file's modification time (local time), then the scenario's title, the
    // operation and its time, when the file exists; short otherwise. A file
    // that does not read as a save says so in place of the game.
    static QString slotCaption(int slot, const std::filesystem::path& file);

private:
    void captions();
    void arrange(bool withAutoSave);
    std::filesystem::path slotPath(int slot) const;

    GameState& g_;
    std::filesystem::path dir_;
};

}  // namespace qel::ui
