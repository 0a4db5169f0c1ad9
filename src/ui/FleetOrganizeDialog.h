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

class FleetOrganizeDialog : public QDialog {
public:
    FleetOrganizeDialog(GameState& g, std::filesystem::path dir, QWidget* parent = nullptr);

    void prepare();
    void pageChanged();
    void candidateClicked();
    void fleetListClicked();
    void splitShipsChanged();
    void mergeShipsChanged();
    void executeClicked();
    void cancelClicked() { done(2); }
    // Esc answers as " 撤回 " does.
    void reject() override { cancelClicked(); }

    QTabBar* pageTabs = nullptr;
    QStackedWidget* pages = nullptr;
    QPushButton* executeButton = nullptr;  // 実行
    QPushButton* cancelButton = nullptr;  // 撤回
    // Split page.
    QLabel *newFleetNameLabel = nullptr, *splitShipsLabel = nullptr, *splitCommanderLabel = nullptr;
    QLabel *candidateLeadershipLabel = nullptr, *candidateAttackLabel = nullptr, *candidateDefenceLabel = nullptr, *candidateMobilityLabel = nullptr;
    QScrollBar* splitShipsBar = nullptr;
    QListWidget* candidateList = nullptr;
    platform::PaintBox* splitIconView = nullptr;
    // Merge page.
    QLabel *mergeShipsLabel = nullptr, *mergeFleetLabel = nullptr;
    QScrollBar* mergeShipsBar = nullptr;
    QListWidget* fleetList = nullptr;
    platform::PaintBox* mergeIconView = nullptr;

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
