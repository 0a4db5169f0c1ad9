/*
 * Builds the replay browser's list by reading each replay file of a folder and loading its start
 * state into a fresh GameState, then copying the summary fields from both. The load helper is
 * shared by listing and by verifyReplayFile, so a file that fails to list also fails to verify.
 * Verification is a separate, later call per summary because it re-runs the whole replay headless.
 */
#include "flow/ReplayList.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>

#include "flow/GameSpeed.h"
#include "sim/Replay.h"
#include "sim/ReplayFolder.h"
#include "state/FilesIo.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

// The replay and its start state, or the reason they cannot be had.
bool load(const fs::path& file, std::optional<Replay>& replay, std::unique_ptr<GameState>& start,
          std::string* error) {
    // On success both outputs are filled and true returned; on failure error gets the problem's
    // text, and replay may still hold a replay that was read.
    Problem problem;
    replay = readReplayFile(file, &problem);
    if (replay) {
        start = std::make_unique<GameState>();
        startUpState(*start);
        if (loadReplayStart(*start, *replay, &problem)) return true;
        // The start state's problems name a part of the replay; the file goes first.
        const std::string name = file.filename().string();
        problem.file = problem.file.empty() ? name : name + ": " + problem.file;
    }
    *error = problem.text();
    return false;
}

}  // namespace

std::vector<ReplaySummary> listReplays(const fs::path& folder) {
    struct Found {
        fs::path path;
        fs::file_time_type time;
    };
    std::vector<Found> found;
    // The folder's own listing helper: a folder that cannot be read lists nothing.
    for (const FolderEntry& e : listFolder(folder, nullptr).value_or(std::vector<FolderEntry>{})) {
        if (e.path.extension() != kReplaySuffix || !e.info.file()) continue;
        // With an error code, a time that cannot be read gives file_time_type::min(), so such a
        // file sorts after all others instead of throwing.
        std::error_code ec;
        found.push_back({e.path, fs::last_write_time(e.path, ec)});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        // Equal times fall back to the file name, descending, so the order is the same on every
        // listing.
        return a.time != b.time ? a.time > b.time : a.path.filename() > b.path.filename();
    });
    std::vector<ReplaySummary> out;
    for (const Found& f : found) {
        ReplaySummary s;
        s.file = f.path;
        std::optional<Replay> replay;
        std::unique_ptr<GameState> start;
        if (!load(f.path, replay, start, &s.problem)) {
            out.push_back(std::move(s));
            continue;
        }
        s.readable = true;
        s.scenarioTitle = start->scenarioTitle.toUtf8();
        s.scenario = replay->scenario;
        s.operation = replay->operation;
        s.ticks = replay->endTick;
        s.decided = replay->decided;
        out.push_back(std::move(s));
    }
    return out;
}

void verifyReplayFile(ReplaySummary& s) {
    s.checked = true;
    std::optional<Replay> replay;
    std::unique_ptr<GameState> g;
    std::string error;
    // checked is set before loading, so an unreadable file ends checked but not verified, with
    // winner left as it was.
    if (!load(s.file, replay, g, &error)) {
        s.verified = false;
        return;
    }
    HeadlessHost host;
    const ReplayVerdict v = verifyReplay(*replay, *g, host);
    s.verified = v.verified;
    s.winner = v.run.outcome == OperationOutcome::OwnWon ? 0 : v.run.outcome == OperationOutcome::EnemyWon ? 1 : -1;
}

std::string replayLengthText(std::uint32_t ticks) {
    // Each tick counts kDefaultGameSpeed + 1 milliseconds, and the total is rounded to the nearest
    // second: 61 499 ms gives 61 s and 61 500 ms gives 62 s, shown as 1 and 02.
    const std::uint64_t ms = static_cast<std::uint64_t>(ticks) * (kDefaultGameSpeed + 1);
    const std::uint64_t seconds = (ms + 500) / 1000;
    char text[48];
    std::snprintf(text, sizeof text, "%llu分%02llu秒", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

}  // namespace qel
