#pragma once
// The fleet split/merge dialog of the selected own fleet: the page
// "艦隊分割" chooses a commander and a number of ships for a new fleet, the
// page "艦隊合流" a nearby fleet and a number of ships to send to it. The
// choices offered and the changes made are the core's (sim/Organize.h).
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/PaintBox.h"
#include "sim/Orders.h"
#include "state/GameState.h"

namespace qel::ui {

class TForm8 : public QDialog {
public:
    TForm8(GameState& g, std::filesystem::path dir, QWidget* parent = nullptr);

    void initVal();
    void TabSet1Click();
    void ListBox2Click();
    void ListBox1Click();
    void ScrollBar1Scroll();
    void ScrollBar2Scroll();
    void BitBtn1Click();
    void BitBtn2Click() { done(2); }
    // Esc answers as " 撤回 " does.
    void reject() override { BitBtn2Click(); }

    QTabBar* TabSet1 = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QPushButton* BitBtn1 = nullptr;  // 実行
    QPushButton* BitBtn2 = nullptr;  // 撤回
    // Split page.
    QLabel *Label5 = nullptr, *Label6 = nullptr, *Label8 = nullptr;
    QLabel *Label16 = nullptr, *Label10 = nullptr, *Label11 = nullptr, *Label12 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    QListWidget* ListBox2 = nullptr;
    platform::PaintBox* Image1 = nullptr;
    // Merge page.
    QLabel *Label14 = nullptr, *Label7 = nullptr;
    QScrollBar* ScrollBar2 = nullptr;
    QListWidget* ListBox1 = nullptr;
    platform::PaintBox* Image2 = nullptr;

    // Gives the split or merge order; the main window's giveOrder records it.
    // Without one the order is applied to the state directly.
    std::function<bool(const Order&)> give;

    // The dialog's choices: -1 until made (splitSlot -1: no split possible).
    int splitCommander = -1, splitSlot = -1, mergeTarget = -1;
    std::vector<int> splitCandidates, mergeCandidates;

private:
    void icon(platform::PaintBox* box, QImage& img, int kind);

    GameState& g_;
    std::filesystem::path dir_;
    int slot_ = 0;
    QImage icon1_, icon2_;
};

}  // namespace qel::ui
