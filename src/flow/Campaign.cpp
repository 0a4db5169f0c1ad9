/*
 * Runs the campaign as event scripts, with a FlowHost doing all the showing. runScript loads the
 * records of one phase (1 a briefing, 2 an epilogue), and resume performs them until a click wait,
 * an end record or the last record. A click calls resume again at next_, so records_, next_ and
 * followUp_ carry the script across calls. finishScript then acts on followUp_: 1 starts the
 * operation, 2 moves to the next operation's briefing, and anything else ends the campaign.
 * operationDecided leads from a won operation to its epilogue, and endGame returns the host to the
 * title.
 */
#include "flow/Campaign.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "sim/Replay.h"
#include "state/FilesUnitStage.h"
#include "state/OperationJump.h"
#include "state/ScriptCommands.h"
#include "state/ScriptJoins.h"
#include "state/StageSetup.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

// An angle drawn in tenths of a degree (n steps of a half circle / 1800).
double drawAngle(GameState& g, int n) {
    // Each step of n is a tenth of a degree, so a draw of 900 gives pi/2.
    return g.random.next(n) * kPi / 1800.0;
}

// The decimal argument of a script record, blanks around it allowed.
std::optional<int> numberArgument(std::string_view arg) {
    while (!arg.empty() && arg.front() == ' ') arg.remove_prefix(1);
    while (!arg.empty() && arg.back() == ' ') arg.remove_suffix(1);
    // At most nine characters, which always fit an int. A minus sign gives a negative value that
    // is rejected below, and trailing non-digits fail the end check, so "12a" and "-5" both give
    // none.
    if (arg.empty() || arg.size() > 9) return std::nullopt;
    int v = 0;
    auto [p, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), v);
    if (ec != std::errc() || p != arg.data() + arg.size() || v < 0) return std::nullopt;
    return v;
}

Text textOf(std::string_view sjis) {
    Text t;
    t.setSjis(sjis);
    return t;
}

}  // namespace

void makeStars(GameState& g) {
    for (Vec3& s : g.starField) {
        const double a = drawAngle(g, 3600);
        const double b = drawAngle(g, 1800);
        // (cos a cos b, cos a sin b, sin a) is a unit vector, so every star lies on the sphere of
        // radius 100. Each star takes two draws, a then b, from the generator.
        s = Vec3{100 * std::cos(a) * std::cos(b), 100 * std::cos(a) * std::sin(b), 100 * std::sin(a)};
    }
}

void countOperations(GameState& g, const fs::path& dir) {
    g.operationCount = static_cast<std::uint8_t>(countStageFiles(dir, g.scenario));
    for (int p = 1; p <= g.operationCount; ++p) {
        const double a = drawAngle(g, 3600);
        const double b = drawAngle(g, 1800);
        // Points fill indices 1..operationCount with y doubled, so they spread over an ellipsoid.
        // Each operation takes two draws, so later draws depend on the count.
        g.operationPoints[static_cast<size_t>(p)] =
            Vec3{20 * std::cos(a) * std::cos(b), 2 * 20 * std::cos(a) * std::sin(b), 20 * std::sin(a)};
    }
}

std::vector<Text> strengthSummary(GameState& g) {
    PerSide<long> ships{}, batteries{};
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kSlots; ++j) {
            UnitRecord& u = g.unit(s, j);
            if (u.inUse() != 1) continue;
            // The cap changes the unit in the game state itself, so computing the summary also
            // trims ships.
            capShipsToLeadership(g, s, u);
            if (isFleetSlot(j))
                ships[static_cast<size_t>(s)] += u.shipCount();
            else
                ++batteries[static_cast<size_t>(s)];
        }
    }
    // Battery counts appear on both lines when either side has a battery: with 0 and 2 batteries
    // the lines end "砲台 0" and "砲台 2".
    const bool named = batteries[0] != 0 || batteries[1] != 0;
    std::vector<Text> lines;
    for (int s = 0; s < kSides; ++s) {
        std::string line = s == 0 ? "自軍戦力  艦艇 " : "敵軍戦力  艦艇 ";
        line += std::to_string(ships[static_cast<size_t>(s)]);
        if (named) line += "  砲台 " + std::to_string(batteries[static_cast<size_t>(s)]);
        lines.push_back(Text::fromUtf8(line));
    }
    return lines;
}

std::string captionLabel(std::string_view utf8) {
    return "［" + std::string(utf8) + "］";
}

std::string scenarioCaption(const Text& scenarioTitle) {
    return scenarioTitle.empty() ? std::string() : captionLabel(scenarioTitle.toUtf8());
}

Campaign::Campaign(GameState& g, FlowHost& host, fs::path dir) : g_(g), host_(host), dir_(std::move(dir)) {}

bool Campaign::stageExists(int operation) const {
    return operation >= 1 && operation <= g_.operationCount &&
           !pathAbsent(dir_ / stageFileName(g_.scenario, operation));
}

void Campaign::newGame() {
    // Without the unit file nothing can start. The reason is told, and end_ is set before endGame
    // because endGame leaves end_ as it is.
    if (!readUnitFile(g_, dir_, diag_)) {
        host_.notify("ユニットファイルがありません: " + unitFileName(g_.scenario));
        end_ = End::Failed;
        endGame();
        return;
    }
    startAtBriefing(1);
}

void Campaign::startAtBriefing(int operation) {
    end_ = End::None;
    missingOperation_ = 0;
    host_.setCaption(g_.scenarioTitle);
    g_.currentMusic = Text{};
    host_.musicChanged(g_);
    host_.hideScreen(g_, Screen::Battle);
    countOperations(g_, dir_);
    // The operation is set after countOperations, and runScript(1) then refuses it unless it lies
    // within the count and its stage file exists.
    g_.operation = static_cast<std::uint8_t>(operation);
    g_.gameMode = kModeStory;
    host_.refreshMenus(g_);
    // Scene 254 holds the camera still at 160 with the scene panel shown, and is set only when the
    // panel is not already up.
    if (!host_.sceneShown()) host_.setScene(g_, 254);
    runScript(1);
}

void Campaign::endWithMissingOperation(int operation, const std::string& readError) {
    end_ = End::NoOperation;
    missingOperation_ = operation;
    // There are two messages: one when the file is absent, one quoting its read error. Either way
    // the game ends.
    const std::string what = readError.empty() ? " がありません。" : " を読めません (" + readError + ")。";
    host_.notify("作戦 " + std::to_string(operation) + " のステージファイル " +
                 stageFileName(g_.scenario, operation) + what + "ゲームを終了します。");
    endGame();
}

void Campaign::runScript(int phase) {
    // A briefing leads into its operation: without the operation's files the
    // campaign cannot go on.
    if (phase == 1) {
        if (!stageExists(g_.operation)) {
            endWithMissingOperation(g_.operation);
            return;
        }
        // The file can still vanish or fail to read after the check; the
        // operation must not start on the previous operation's units then.
        const std::size_t warned = diag_.warnings.size();
        if (!readStageFiles(g_, dir_, diag_)) {
            endWithMissingOperation(g_.operation, diag_.warnings.size() > warned ? diag_.warnings.back().text()
                                                                                 : std::string("消えました"));
            return;
        }
    }
    g_.gameMode = kModeStory;
    host_.refreshMenus(g_);
    host_.showScriptLine(g_, Text{});

    // An absent script file leaves records_ empty, so resume finishes at once and the follow-up
    // runs. A missing briefing script therefore goes straight to the operation.
    records_.clear();
    const fs::path file = dir_ / scriptFileName(g_.scenario, g_.operation, phase);
    if (!pathAbsent(file)) {
        Problem problem;
        if (auto bytes = readFileBytes(file, &problem))
            records_ = decodeScriptFile(*bytes, file.filename().string(), diag_);
        else
            diag_.warn(file.filename().string(), "file", problem.text());
    }
    next_ = 0;
    phase_ = phase;
    // followUp_ starts as the phase itself, and only EndCampaign changes it, to 3.
    followUp_ = phase;
    state_ = State::Script;
    resume();
}

void Campaign::showSceneIfHidden() {
    // Text and clicks need a screen the player can see: a script that hid
    // both screens brings the scene panel back first.
    if (!host_.sceneShown()) host_.showScreen(g_, Screen::Scene);
}

void Campaign::perform(const Text& record, bool& stop) {
    const std::string_view arg = scriptArgument(record.sjis());
    switch (scriptCommandOf(record.sjis())) {
        case ScriptCommand::WaitForClick:
            // Cleared so that the abort check in resume after this record sees 0 and the wait
            // stands. An abort during the wait sets it again.
            g_.abortScript = 0;
            showSceneIfHidden();
            state_ = State::Waiting;
            host_.waitingForClick(g_);
            stop = true;  // resumed by click()
            break;
        case ScriptCommand::WriteText: {
            showSceneIfHidden();
            const Text line = textOf(arg);
            memoLog_.push_back(line);
            host_.showScriptLine(g_, line);
            break;
        }
        case ScriptCommand::SetMusic:
            g_.currentMusic = textOf(arg);
            musicLog_.push_back(g_.currentMusic);
            host_.musicChanged(g_);
            break;
        case ScriptCommand::ShowScene:
            host_.hideScreen(g_, Screen::Battle);
            host_.showScreen(g_, Screen::Scene);
            break;
        case ScriptCommand::HideScreens:
            host_.hideScreen(g_, Screen::Battle);
            host_.hideScreen(g_, Screen::Scene);
            break;
        case ScriptCommand::EndCampaign:
            followUp_ = 3;
            break;
        case ScriptCommand::ClearPicture:
            host_.picture(Text{}, 0);
            break;
        case ScriptCommand::Join:
            // Only a valid join number touches the roster: it sets status 1 on that entry of side
            // 0's roster.
            if (auto n = joinArgument(record)) g_.roster[0][static_cast<size_t>(*n)].status() = 1;
            break;
        case ScriptCommand::PictureLeft:
            host_.picture(textOf(arg), 1);
            break;
        case ScriptCommand::PictureRight:
            host_.picture(textOf(arg), 2);
            break;
        case ScriptCommand::SetScene:
            if (auto n = numberArgument(arg)) host_.setScene(g_, *n);
            break;
        case ScriptCommand::WriteStrength: {
            showSceneIfHidden();
            bool first = true;
            // The first line replaces the text box, the rest are appended below it, and all of
            // them go to the memo log.
            for (const Text& line : strengthSummary(g_)) {
                memoLog_.push_back(line);
                if (first)
                    host_.showScriptLine(g_, line);
                else
                    host_.appendScriptLine(g_, line);
                first = false;
            }
            break;
        }
        case ScriptCommand::EndScript:
            stop = true;
            // Skips the remaining records, but finishScript still runs with the current follow-up.
            next_ = records_.size();
            break;
        case ScriptCommand::Unknown:
            break;
    }
}

void Campaign::resume() {
    state_ = State::Script;
    while (next_ < records_.size()) {
        const Text& record = records_[next_++];
        // An empty record ends the script the same way EndScript does.
        if (record.empty()) {
            next_ = records_.size();
            break;
        }
        bool stop = false;
        perform(record, stop);
        // An abort raised while a record ran stops the script with no follow-up, because
        // finishScript is skipped.
        if (g_.abortScript == 1) {
            state_ = State::Ended;
            end_ = End::Aborted;
            return;
        }
        // A click wait returns with next_ already past the wait record, and click() resumes from
        // there.
        if (state_ == State::Waiting) return;
        if (stop) break;
    }
    finishScript();
}

void Campaign::click() {
    if (state_ != State::Waiting) return;
    resume();
}

// The flag is always set, but only a running or waiting script is ended here. An operation in
// progress keeps its state.
void Campaign::abort() {
    g_.abortScript = 1;
    if (busy()) {
        state_ = State::Ended;
        end_ = End::Aborted;
    }
}

void Campaign::finishScript() {
    records_.clear();
    next_ = 0;
    switch (followUp_) {
        case 1:
            host_.showScriptLine(g_, Text{});
            host_.hideScreen(g_, Screen::Battle);
            host_.hideScreen(g_, Screen::Scene);
            host_.clear3DView();
            host_.stopViewTimer();
            state_ = State::Operation;
            // If the host cannot set up the operation, the campaign ends as Failed.
            if (!host_.startOperation(g_)) {
                end_ = End::Failed;
                endGame();
            }
            break;
        case 2:
            // The next stage is checked before operation is raised, so after a missing one
            // g_.operation still names the finished operation.
            if (!stageExists(g_.operation + 1)) {
                endWithMissingOperation(g_.operation + 1);
                break;
            }
            ++g_.operation;
            runScript(1);
            break;
        default:
            host_.showScriptLine(g_, Text{});
            end_ = End::Complete;
            endGame();
            break;
    }
}

void Campaign::operationDecided(bool won) {
    // Ignored unless an operation is being fought, so a late or repeated report does nothing.
    if (state_ != State::Operation) return;
    if (won) {
        host_.hideScreen(g_, Screen::Battle);
        g_.gameMode = kModeTitle;
        host_.refreshMenus(g_);
        runScript(2);
    } else {
        end_ = End::Lost;
        endGame();
    }
}

void Campaign::resumedOperation() {
    records_.clear();
    next_ = 0;
    state_ = State::Operation;
    end_ = End::None;
}

bool Campaign::restartOperation(const std::vector<std::uint8_t>& start, Problem* error) {
    // Refused outside an operation, before anything is decoded.
    if (state_ != State::Operation) return report(error, Problem{{}, {}, 0, 0, "no operation is being fought"});
    // The game speed is saved around the decode and put back, so the player's speed outlives the
    // restored state.
    const std::int16_t speed = g_.gameSpeed;
    if (!decodeReplayState(g_, start, error)) return false;
    g_.gameSpeed = speed;
    end_ = End::None;
    return true;
}

// end_ is not set here; callers that end the campaign set it before calling.
void Campaign::endGame() {
    records_.clear();
    next_ = 0;
    host_.stopSimulation();
    host_.showScriptLine(g_, Text{});
    host_.clear3DView();
    host_.showScreen(g_, Screen::Scene);
    g_.gameMode = kModeTitle;
    host_.refreshMenus(g_);
    g_.currentMusic = Text{};
    host_.musicChanged(g_);
    host_.setCaption(Text{});
    // Scene 255 falls to setScene's default case, which is the camera's title state.
    host_.setScene(g_, 255);
    state_ = State::Ended;
}

}  // namespace qel
