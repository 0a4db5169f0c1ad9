/*
 * Replays the join records of event scripts onto the own roster. joinArgument accepts only a Join
 * record whose trimmed argument is a decimal number from 1 to kRosterSize. applyScriptJoins reads
 * and decodes one file, then sets status 1 on each named own-side entry. applyJoinsBeforeOperation
 * walks the scripts of operations 1 through K in play order.
 */
#include "state/ScriptJoins.h"

#include <string>

#include "state/FilesUnitStage.h"
#include "state/ScriptCommands.h"

namespace qel {

std::optional<int> joinArgument(const Text& record) {
    if (scriptCommandOf(record.sjis()) != ScriptCommand::Join) return std::nullopt;
    std::string_view s = scriptArgument(record.sjis());
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // Rejecting more than three characters before the digit loop keeps n small. For example, " 12
    // " trims to "12" and gives 12.
    if (s.empty() || s.size() > 3) return std::nullopt;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > kRosterSize) return std::nullopt;
    return n;
}

int applyScriptJoins(GameState& g, const std::filesystem::path& file, Diagnostics& diag) {
    // A missing file adds no warning, while an unreadable one is warned below. Both return 0.
    if (pathAbsent(file)) return 0;
    Problem problem;
    auto bytes = readFileBytes(file, &problem);
    if (!bytes) {
        diag.warn(file.filename().string(), "file", problem.text());
        return 0;
    }
    int applied = 0;
    for (const Text& record : decodeScriptFile(*bytes, file.filename().string(), diag)) {
        // Records after an empty record or the end command are never applied.
        if (record.length() == 0 || scriptCommandOf(record.sjis()) == ScriptCommand::EndScript) break;
        if (auto n = joinArgument(record)) {
            // Index 0 is the own side, and n indexes the roster directly, since joinArgument keeps
            // it within 1..kRosterSize.
            g.roster[0][static_cast<size_t>(*n)].status() = 1;
            ++applied;
        }
    }
    return applied;
}

void applyJoinsBeforeOperation(GameState& g, const std::filesystem::path& dir, int operation,
                               Diagnostics& diag) {
    for (int k = 1; k <= operation; ++k) {
        applyScriptJoins(g, dir / scriptFileName(g.scenario, k, 1), diag);
        // With operation 3 the order is (1,1), (1,2), (2,1), (2,2), (3,1), so the last operation's
        // second file is never read.
        if (k < operation) applyScriptJoins(g, dir / scriptFileName(g.scenario, k, 2), diag);
    }
}

}  // namespace qel
