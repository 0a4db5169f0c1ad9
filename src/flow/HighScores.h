#pragma once
// The high-score tables without a window: the tree of the scenarios and
// operations that have score files, and the entry of a new score.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "state/FilesSmall.h"

namespace qel {

// A number in full-width digits without leading zeros: 12 -> "１２".
std::string fullWidthNumber(int n);

// Operation number of the parent node of a scenario of several operations.
inline constexpr int kScenarioNode = 255;

// One node of the score tree: its text and the score file it stands for.
struct ScoreTreeNode {
    Text text;
    int scenario = 0;
    int operation = 0;  // kScenarioNode for the parent of several operations
    std::vector<ScoreTreeNode> children;
};
// The top-level nodes for scenarios 1..99 whose score file of operation 1
// exists. The text is the scenario file's first line, else "シナリオ" and the
// number in full-width digits. A scenario with at least two stage files
// becomes a parent node (operation kScenarioNode) with a child "作戦<j>" for
// every operation j = 1..99 that has a score file; any other becomes one
// node for operation 1.
std::vector<ScoreTreeNode> scoreTree(const std::filesystem::path& dir);

// Enters a score into the score file of (scenario, operation) in dir and
// writes the file atomically. Returns the row 1..5 the score took, or -1
// when it was lower than five existing scores, or when the file could not be
// read or written: problem then says why and the old file is kept as it was.
// Points are clamped to the file's range (-32767..32767).
int insertHighScore(const std::filesystem::path& dir, int scenario, int operation, const Text& name,
                    int points, const Text& dateText, Problem* problem);

// The cells of the score table, rows 1..5 (index 0..4): rank, commander,
// points, date. The rank is always the row number; the other cells are
// empty for an entry not in use.
struct ScoreRowTexts {
    std::string rank, name, points, date;  // UTF-8
};
std::array<ScoreRowTexts, 5> scoreRows(const ScoreTable& table);

}  // namespace qel
