/*
 * Reads a game folder's score files to build the tree of scenarios and operations that have
 * scores, and enters new scores into those files. scoreTree walks the scenario and operation
 * number ranges from ValueLimits and probes each file name with inspectPath. Node texts come from
 * scenario files. insertHighScore reads a table, inserts the score and writes the table back.
 * scoreRows turns a table into the texts of its five rows.
 */
#include "flow/HighScores.h"

#include <algorithm>
#include <system_error>

#include "state/FilesUnitStage.h"
#include "state/ValueLimits.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

// A path that exists but is not a regular file counts the same as a missing one.
bool isFile(const fs::path& p) {
    return inspectPath(p).file();
}

// At least two stage files: the search stops at the second.
bool severalOperations(const fs::path& dir, int scenario) {
    int found = 0;
    // Files for operations 1 and 3 bring found to 2 at j = 3, and the loop stops there instead of
    // probing every operation number.
    for (int j = int(limits::kOperation.lo); j <= limits::kOperation.hi && found < 2; ++j) found += isFile(dir / stageFileName(scenario, j));
    return found >= 2;
}

Text scenarioNodeText(const fs::path& dir, int scenario) {
    const fs::path path = dir / scenarioFileName(scenario);
    if (isFile(path)) {
        Diagnostics ignored;  // an unreadable file falls back to the number
        if (auto info = readScenarioFile(path, ignored)) return info->title;
    }
    // For example, scenario 12 without a readable scenario file gives "シナリオ１２".
    return Text::fromUtf8("シナリオ" + fullWidthNumber(scenario));
}

}  // namespace

std::string fullWidthNumber(int n) {
    static const char* const digits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
    std::string plain = std::to_string(n);
    std::string out;
    // Characters other than digits pass through unchanged, so -5 gives "-５".
    for (char c : plain) out += (c >= '0' && c <= '9') ? digits[c - '0'] : std::string(1, c);
    return out;
}

std::vector<ScoreTreeNode> scoreTree(const fs::path& dir) {
    std::vector<ScoreTreeNode> nodes;
    for (int i = int(limits::kScenario.lo); i <= limits::kScenario.hi; ++i) {
        // A scenario appears only if operation 1 has a score file. A scenario with scores for
        // operation 2 alone is left out of the tree.
        if (!isFile(dir / scoreFileName(i, 1))) continue;
        ScoreTreeNode node{scenarioNodeText(dir, i), i, 1, {}};
        // The parent keeps its scenario number, and operation kScenarioNode marks it as no score
        // file of its own. Children come in ascending operation order.
        if (severalOperations(dir, i)) {
            node.operation = kScenarioNode;
            for (int j = int(limits::kOperation.lo); j <= limits::kOperation.hi; ++j) {
                if (isFile(dir / scoreFileName(i, j)))
                    node.children.push_back({Text::fromUtf8("作戦" + fullWidthNumber(j)), i, j, {}});
            }
        }
        nodes.push_back(std::move(node));
    }
    return nodes;
}

int insertHighScore(const fs::path& dir, int scenario, int operation, const Text& name, int points,
                    const Text& dateText, Problem* problem) {
    const fs::path path = dir / scoreFileName(scenario, operation);
    auto table = readScoreFile(path, problem);
    // Writing now would replace scores that are only unreadable.
    if (!table) return -1;
    // 40000 becomes 32767 and -40000 becomes -32767, so -32768 is never stored.
    const auto clamped = static_cast<std::int16_t>(std::clamp(points, -32767, 32767));
    const int row = insertScore(*table, name, clamped, dateText);
    // The file is written whether or not the score was entered, so a short
    // file is rewritten in its full layout.
    if (!writeScoreFile(path, *table, problem)) return -1;
    return row;
}

std::array<ScoreRowTexts, 5> scoreRows(const ScoreTable& table) {
    std::array<ScoreRowTexts, 5> rows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The rank is filled before the used test, so an empty row still shows its number.
        rows[r].rank = std::to_string(r + 1);
        const ScoreEntry& e = table[r];
        // An entry with used 0 or less leaves the name, points and date cells empty.
        if (e.used <= 0) continue;
        rows[r].name = e.commanderName.toUtf8();
        rows[r].points = std::to_string(e.points);
        rows[r].date = e.date.toUtf8();
    }
    return rows;
}

}  // namespace qel
