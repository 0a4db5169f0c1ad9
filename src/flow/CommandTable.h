#pragma once
// The command panel as one table: a row per button with its caption, hint,
// key, place and the order it gives (or none, when the window acts on it),
// and one function of the game state that gives every text and every
// button's pressed and enabled state. The window builds its buttons from the
// rows, the mouse and the keys press them through the same handler, and the
// hints read the rows; no text or state of the panel is decided elsewhere.
#include <array>
#include <optional>
#include <string>

#include "sim/Orders.h"
#include "state/GameState.h"

namespace qel {

enum class PanelButton {
    Organize,
    Pause,
    DirectCommand,
    DelegateCommand,
    HoldFire,
    OpenFire,
    CloseFormation,
    NormalFormation,
    OpenFormation,
    HeadingFixed,
    HeadingNormal,
    HeadingAuto,
    FleetF,
    Fleet1,
    Fleet2,
    Fleet3,
    Fleet4,
    DurabilityPage,
    StrengthPage,
    VictoryPage,
    CloseInfo,
    MapInfo,
    Tracking,
};
constexpr int kPanelButtons = 23;

// Buttons that act together: a group of radio buttons, or what the window
// does with a press.
enum class PanelGroup { Organize, Pause, Command, Attack, Formation, Heading, Fleet, InfoPage, MapInfo, Tracking };

// Which part of the panel a refresh renews; the labels of the selected fleet's
// modes are renewed by every refresh.
enum class PanelPart { All, Fleets, Formation, Pause, Modes };

struct PanelRow {
    PanelButton id;
    const char* name;     // the control's name
    const char* caption;  // UTF-8
    const char* hint;     // UTF-8, shown while paused
    char key;             // the key that presses it (an upper-case letter, a digit or ' '), 0: none
    PanelGroup group;
    bool bottomBar;  // in the bottom bar, else in the command panel
    int x, y, w, h;
    bool checkable;
    // The order a press gives in the state g (none: the window acts), and the
    // status text after the fleet's name once it is given.
    std::optional<Order> (*order)(const GameState& g);
    const char* status;
};

const std::array<PanelRow, kPanelButtons>& panelRows();
const PanelRow& panelRow(PanelButton b);
// The fleet button of fleet slot 0..4, and back (-1 for other buttons).
PanelButton fleetButton(int slot);
int fleetSlotOf(PanelButton b);

struct PanelButtonState {
    bool enabled = true;
    bool pressed = false;
};

// Everything the panel shows for a game state (UTF-8 texts).
struct CommandPanelView {
    std::string fleetName, shipCount, operationTime, target;
    std::string commandMode, attackMode, formation, headingMode, viewMode, mapInfo;
    std::string pauseCaption;
    std::array<PanelButtonState, kPanelButtons> buttons{};
    const PanelButtonState& operator[](PanelButton b) const { return buttons[static_cast<size_t>(b)]; }
};

// The fleet receiving orders: a selection outside the fleet slots (never made
// by the game itself) stands for the flagship fleet.
int selectedFleetSlot(const GameState& g);

CommandPanelView commandPanelView(const GameState& g, bool detailedMapInfo);

}  // namespace qel
