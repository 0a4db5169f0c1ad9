#pragma once
// The campaign without a window: the event-script runner and the flow from a
// new game through briefing, operation, result and epilogue to the next
// operation and the end of the campaign.
//
// The runner is resumable: when a script waits for a click it returns, and
// click() resumes it. No loop ever spins while the player reads. Whoever
// shows the game (the main window, a test, qelvarin-sim) implements FlowHost
// and calls the entry points below; operationDecided is called after the
// simulation tick has returned and the result has been shown, never inside
// the tick.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flow/FlowHost.h"
#include "state/FilesIo.h"
#include "state/GameState.h"

namespace qel {

// Fills the 301 points of the star sphere (radius 100) from the generator.
void makeStars(GameState& g);

// operationCount: the highest k in 1..99 with a stage file of the current
// scenario, at most 20 (0 without any); then a star-map point for each
// operation, drawn from the generator.
void countOperations(GameState& g, const std::filesystem::path& dir);

// The strength summary of the coming operation: each unit in play has its
// ship count capped at its commander's leadership, then the two lines
// "自軍戦力  艦艇 N[  砲台 B]" and "敵軍戦力  …" (batteries named only when a
// side has any).
std::vector<Text> strengthSummary(GameState& g);

// The window caption's label in the game's brackets: "［label］" (UTF-8).
std::string captionLabel(std::string_view utf8);
// The caption's scenario part: the title as captionLabel, empty without a title.
std::string scenarioCaption(const Text& scenarioTitle);

class Campaign {
public:
    enum class State {
        Idle,       // title, or nothing started
        Script,     // a script is running (only inside a call)
        Waiting,    // a script waits for a click
        Operation,  // an operation is being fought
        Ended,      // the campaign has ended (back on the title)
    };
    enum class End {
        None,
        Complete,     // "&06" in an epilogue
        Lost,         // an operation was lost
        NoOperation,  // the next operation has no stage file
        Aborted,      // the window closed while a script ran
        Failed,       // the unit file or a stage could not be set up
    };

    Campaign(GameState& g, FlowHost& host, std::filesystem::path dir);

    // A new game after the new-game dialog has set the scenario, its title
    // and the player's commander: reads the unit file, counts the operations
    // and runs the first briefing.
    void newGame();
    // Starts at the briefing of `operation` of the current scenario, as a
    // player reaching it would see it: the caller has read the unit file and
    // applied what the earlier scripts did (prepareJumpToOperation). Counts
    // the operations and runs that briefing; the operation follows it.
    void startAtBriefing(int operation);
    // The player clicked the scene panel: a waiting script goes on.
    void click();
    // The operation has been decided and its result shown: after a win the
    // epilogue runs (then the next briefing), after a loss the game ends.
    void operationDecided(bool won);
    // An operation resumed from a save is running.
    void resumedOperation();
    // The operation being fought is played again from the state it started
    // with (`start`, as encodeReplayState holds it: the roster, the units and
    // the generator as they were), the campaign going on with it. The game
    // speed stays the player's. False with the reason, and the state
    // untouched, when the bytes do not decode or no operation is being fought.
    bool restartOperation(const std::vector<std::uint8_t>& start, Problem* error);
    // The window is closing: a waiting script ends without any follow-up.
    void abort();
    // Back to the title (the end of a game).
    void endGame();

    State state() const { return state_; }
    bool waiting() const { return state_ == State::Waiting; }
    // A script runs or waits: nothing else may start meanwhile.
    bool busy() const { return state_ == State::Script || state_ == State::Waiting; }
    End end() const { return end_; }
    // The operation that had no stage file (End::NoOperation).
    int missingOperation() const { return missingOperation_; }

    // What the scripts wrote into the text box and the music they set, in
    // order, since the last take (qelvarin-sim --campaign prints them).
    std::vector<Text> takeMemoLog() { return std::exchange(memoLog_, {}); }
    std::vector<Text> takeMusicLog() { return std::exchange(musicLog_, {}); }
    const Diagnostics& diagnostics() const { return diag_; }

private:
    void runScript(int phase);
    void resume();
    void perform(const Text& record, bool& stop);
    void finishScript();
    void showSceneIfHidden();
    void endWithMissingOperation(int operation, const std::string& readError = {});
    bool stageExists(int operation) const;

    GameState& g_;
    FlowHost& host_;
    std::filesystem::path dir_;
    Diagnostics diag_;
    State state_ = State::Idle;
    End end_ = End::None;
    int missingOperation_ = 0;

    // The running script.
    std::vector<Text> records_;
    std::size_t next_ = 0;
    int phase_ = 0;
    int followUp_ = 0;

    std::vector<Text> memoLog_;
    std::vector<Text> musicLog_;
};

}  // namespace qel
