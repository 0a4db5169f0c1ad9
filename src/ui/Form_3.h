#pragma once
// The save-slot dialog: five slot buttons and a leave button in one column.
// In save mode (Tag 1) every slot can be written; in load mode (Tag 2) only
// slots holding a file can be chosen, and a chosen slot that loads closes the
// dialog with result 1.
#include <QDialog>
#include <QPushButton>
#include <array>
#include <filesystem>

#include "state/GameState.h"

namespace qel::ui {

class TForm3 : public QDialog {
public:
    TForm3(GameState& g, std::filesystem::path dir, QWidget* parent = nullptr);

    void save_ini();
    void load_ini();
    void BitBtn1Click(QPushButton* sender);
    void BitBtn6Click();
    // Esc answers as the cancel button does.
    void reject() override { BitBtn6Click(); }

    int Tag = 0;                                // 1 save, 2 load
    std::array<QPushButton*, 5> slotButtons{};  // BitBtn1..BitBtn5
    QPushButton* BitBtn6 = nullptr;

    // The caption of a slot's button: long with the file's modification time
    // (local time) when the file exists, short otherwise.
    static QString slotCaption(int slot, const std::filesystem::path& file);

private:
    void captions();
    std::filesystem::path slotPath(int slot) const;

    GameState& g_;
    std::filesystem::path dir_;
};

}  // namespace qel::ui
