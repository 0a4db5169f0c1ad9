#pragma once
// Where the game keeps its recordings: "replays/" of the game folder, files
// named "<yyyyMMdd>-<HHmmss>-s<N>-o<K>[-n].qrp", the newest kReplaysKept kept.
#include <filesystem>
#include <string>

#include "sim/Replay.h"

namespace qel {

constexpr int kReplaysKept = 50;
constexpr const char* kReplaySuffix = ".qrp";

// The replay folder of a game folder.
std::filesystem::path replayFolder(const std::filesystem::path& gameDir);

// True for names the game itself gives its recordings: only these are ever
// removed when old replays are pruned.
bool isOwnReplayName(const std::string& name);

// A free path in dir for a recording of (scenario, operation) made at the
// given time stamp ("yyyyMMdd-HHmmss"); "-2", "-3", … are added when taken.
std::filesystem::path newReplayPath(const std::filesystem::path& dir, const std::string& stamp, int scenario,
                                    int operation);

// Removes the game's own recordings beyond the newest `keep` (names start
// with the date, so they sort by age). Other files are never touched.
void pruneReplays(const std::filesystem::path& dir, int keep = kReplaysKept);

// Writes r under a new name in the replay folder of gameDir, then prunes the
// folder. The path written, or empty with *problem set.
std::filesystem::path storeReplay(const std::filesystem::path& gameDir, const std::string& stamp, const Replay& r,
                                  Problem* problem);

}  // namespace qel
