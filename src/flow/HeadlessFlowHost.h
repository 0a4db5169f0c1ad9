#pragma once
// A flow host without a window: keeps what a window would show (the text
// box's lines, the shown screens, the camera) and sets an operation up when
// a briefing ends, so tests and qelvarin-sim can play a campaign through.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "flow/Camera.h"
#include "flow/FlowHost.h"
#include "state/GameState.h"
#include "state/StageSetup.h"

namespace qel {

class HeadlessFlowHost : public FlowHost {
public:
    explicit HeadlessFlowHost(std::filesystem::path dir) : dir_(std::move(dir)) {}

    void showScriptLine(GameState&, const Text& line) override { memo = {line.toUtf8()}; }
    void appendScriptLine(GameState&, const Text& line) override { memo.push_back(line.toUtf8()); }
    void musicChanged(GameState&) override { ++musicChanges; }
    void showScreen(GameState&, Screen s) override {
        shown = {};
        shown[static_cast<size_t>(s)] = true;
    }
    void hideScreen(GameState&, Screen s) override { shown[static_cast<size_t>(s)] = false; }
    bool sceneShown() const override { return shown[static_cast<size_t>(Screen::Scene)]; }
    void setScene(GameState& g, int n) override {
        scenes.push_back(n);
        if (qel::setScene(g.camera, n).showTitleScreen) showScreen(g, Screen::Scene);
    }
    void refreshMenus(GameState& g) override { menuMode = g.gameMode; }
    void setCaption(const Text& title) override { caption = title.toUtf8(); }
    void waitingForClick(GameState&) override {
        ++clicksAwaited;
        clickWhileHidden = clickWhileHidden || !shown[2];
    }
    void stopSimulation() override { ++simulationStops; }
    bool startOperation(GameState& g) override {
        Diagnostics diag;
        const bool ok = enterOperation(g, dir_, diag);
        if (ok) {
            g.gameMode = kModeOperation;
            shown = {};
            shown[1] = true;
            ++operationsStarted;
        }
        return ok;
    }
    void notify(const std::string& utf8) override { notices.push_back(utf8); }

    std::vector<std::string> memo;  // the text box's lines
    std::array<bool, 3> shown{};    // [1] battle screen, [2] scene panel
    std::vector<int> scenes;
    int menuMode = -1;
    std::string caption;
    int musicChanges = 0;
    int clicksAwaited = 0;
    bool clickWhileHidden = false;
    int simulationStops = 0;
    int operationsStarted = 0;
    std::vector<std::string> notices;

private:
    std::filesystem::path dir_;
};

}  // namespace qel
