#pragma once
// What the replay browser shows of a replay file: the operation it records,
// how long it runs, how it ended and whether it verifies. Reading a file
// never touches the running game: the start state is loaded into a scratch
// state of its own.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qel {

struct ReplaySummary {
    std::filesystem::path file;
    bool readable = false;
    std::string problem;        // why the file cannot be played (readable false)
    std::string scenarioTitle;  // UTF-8, from the start state
    int scenario = 0, operation = 0;
    std::uint32_t ticks = 0;  // ticks recorded
    bool decided = false;     // the operation was decided (else left before its end)
    // Filled by verifyReplayFile.
    bool checked = false;
    bool verified = false;
    int winner = -1;  // 0 own side, 1 the enemy, -1 undecided or not checked
};

// The replay files (*.qrp) of a folder, newest file first, each summarised
// without verification. A missing folder lists nothing.
std::vector<ReplaySummary> listReplays(const std::filesystem::path& folder);
// Re-runs the replay headless from its start state and fills the check fields.
void verifyReplayFile(ReplaySummary& s);

// The recording's length as the battle's time at the default speed, "m分ss秒".
std::string replayLengthText(std::uint32_t ticks);

}  // namespace qel
