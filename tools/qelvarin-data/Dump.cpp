// qelvarin-data dump: prints any file of the game as JSON with the record
// field names. The file type follows from the file name unless --type says
// otherwise. Warnings about the file go to stderr; the JSON shows the values
// as the game would use them (after its clamps).
#include <cctype>
#include <cstdio>
#include <iostream>
#include <memory>

#include "Commands.h"
#include "common/Json.h"
#include "state/FilesIo.h"
#include "state/FilesSave.h"
#include "state/FilesSmall.h"
#include "state/FilesUnitStage.h"

namespace qel::data {

namespace {

using tools::Json;

// One row of kTypes: the type name used by --type, the file name pattern, and the line shown in
// --help.
struct TypeRule {
    const char* type;
    const char* pattern;  // '#' stands for a decimal number
    const char* description;
};

// Name patterns of the game's files, most specific first.
const TypeRule kTypes[] = {
    {"settings", "s91.dat", "s91.dat             settings (game speed, music)"},
    {"lastEntries", "s92.dat", "s92.dat             last entries of the new-game dialog"},
    {"save", "s#.dat", "s1.dat .. s5.dat    save slot"},
    {"score", "sc#_#.dat", "sc<n>_<k>.dat       high-score table"},
    {"scenario", "c#.dat", "c<n>.dat            scenario title and description"},
    {"unit", "un#.dat", "un<n>.dat           ship types and commander rosters"},
    {"stage", "d#_#.dat", "d<n>_<k>.dat        stage (victory conditions, units)"},
    {"terrain", "m#_#.dat", "m<n>_<k>.dat        terrain grid"},
    {"script", "e#_#_#.dat", "e<n>_<k>_<p>.dat    event script"},
};

// Matches a lower-case name against a pattern; every '#' takes one or more
// digits, whose value (when it fits) goes to `numbers`.
bool matchName(const std::string& name, const char* pattern, std::vector<long>* numbers) {
    std::size_t i = 0;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '#') {
            if (i >= name.size() || name[i] != *p) return false;
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
        if (i == start) return false;
        // A run of more than 9 digits is recorded as -1 instead of being converted, so std::stol
        // cannot overflow.
        numbers->push_back(i - start <= 9 ? std::stol(name.substr(start, i - start)) : -1);
    }
    return i == name.size();
}

// Lowercasing lets "D1_2.DAT" match "d#_#.dat". kTypes order matters: "s91.dat" must reach the
// settings rule before "s#.dat". An empty result means no rule matched.
std::string typeFromName(const std::string& fileName) {
    std::string name = fileName;
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& t : kTypes) {
        std::vector<long> numbers;
        if (!matchName(name, t.pattern, &numbers)) continue;
        // Save slots are numbered 1..5.
        if (std::string(t.type) == "save" && (numbers[0] < 1 || numbers[0] > 5)) continue;
        return t.type;
    }
    return {};
}

bool knownType(const std::string& type) {
    for (const auto& t : kTypes)
        if (type == t.type) return true;
    return false;
}

void printWarnings(const Diagnostics& diag) {
    for (const auto& w : diag.warnings) std::fprintf(stderr, "warning: %s\n", w.text().c_str());
}

int fail(const std::string& message) {
    std::fprintf(stderr, "qelvarin-data dump: %s\n", message.c_str());
    return 1;
}

}  // namespace

void printDumpHelp() {
    std::printf(
        "Usage: qelvarin-data dump FILE [--type TYPE] [--no-ships]\n\n"
        "Prints FILE as JSON with the field names of the game's records. Texts are\n"
        "shown as UTF-8; values are shown as the game would use them, and every\n"
        "value it would correct is reported on stderr as a warning.\n\n"
        "The type follows from the file name:\n");
    for (const auto& t : kTypes) std::printf("  %-12s %s\n", t.type, t.description);
    std::printf(
        "\nOptions:\n"
        "  --type TYPE   read FILE as TYPE whatever its name\n"
        "  --no-ships    for a save file, leave out the ship records\n\n"
        "Exit status: 0 when the file was printed (warnings or not), 1 when it is\n"
        "missing, unreadable, of an unknown type or a refused save file, 2 for a\n"
        "usage error.\n");
}

// Flags may come before or after FILE. A repeated --type keeps the last value, and a lone "-"
// counts as FILE.
int runDump(const std::vector<std::string>& args) {
    std::string path, type;
    bool ships = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--type") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "qelvarin-data dump: --type needs a value\n");
                return 2;
            }
            type = args[++i];
        } else if (a.rfind("--type=", 0) == 0) {
            // "--type=" with nothing after it leaves type empty, so the file name decides.
            type = a.substr(7);
        } else if (a == "--no-ships") {
            ships = false;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            std::fprintf(stderr, "qelvarin-data dump: unknown option '%s'\n", a.c_str());
            return 2;
        } else if (path.empty()) {
            path = a;
        } else {
            std::fprintf(stderr, "qelvarin-data dump: only one FILE is accepted\n");
            return 2;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "Usage: qelvarin-data dump FILE [--type TYPE] [--no-ships]\n");
        return 2;
    }
    const fs::path file(path);
    const std::string name = file.filename().string();
    if (type.empty()) {
        type = typeFromName(name);
        // Unknown names and unknown types exit with code 1, not 2.
        if (type.empty()) return fail(name + ": unknown file type (use --type; see --help)");
    } else if (!knownType(type)) {
        return fail("unknown type '" + type + "' (see --help)");
    }

    Problem error;
    auto bytes = readFileBytes(file, &error);
    if (!bytes) return fail(error.text());

    Diagnostics diag;
    Json out;
    out["file"] = name;
    out["type"] = type;
    if (type == "unit") {
        out.update(tools::toJson(decodeUnitFile(*bytes, name, diag)));
    } else if (type == "stage") {
        out.update(tools::toJson(decodeStageFile(*bytes, name, diag)));
    } else if (type == "terrain") {
        // Cells are stored column by column (index x * kMapCells + y), so each row string below
        // picks one y across all x.
        TerrainData t = decodeTerrainFile(*bytes, name, diag);
        // cells[x][y] in file order; rows[y] reads like the terrain picture of the sources
        // (one string per row from the top, one character per column from the left).
        out["cells"] = tools::terrainToJson(t);
        Json rows = Json::array();
        for (int y = 0; y < kMapCells; ++y) {
            std::string row;
            for (int x = 0; x < kMapCells; ++x) {
                int kind = t[static_cast<size_t>(x * kMapCells + y)];
                // Kinds 0 to 9 print as digits and 10 to 35 as 'a' to 'z' (kind 11 gives 'b');
                // anything larger prints as '?'.
                row += kind < 10   ? static_cast<char>('0' + kind)
                       : kind < 36 ? static_cast<char>('a' + kind - 10)
                                   : '?';
            }
            rows.push_back(row);
        }
        out["rows"] = rows;
    } else if (type == "script") {
        out["records"] = tools::scriptToJson(decodeScriptFile(*bytes, name, diag));
    } else if (type == "scenario") {
        out.update(tools::toJson(decodeScenarioFile(*bytes)));
    } else if (type == "save") {
        auto g = std::make_unique<GameState>();
        // A refused save still prints the warnings gathered up to the refusal, then exits with
        // code 1.
        if (!decodeSaveFile(*g, *bytes, name, &error, &diag)) {
            printWarnings(diag);
            return fail(error.text());
        }
        out.update(tools::toJson(*g, ships));
    } else if (type == "score") {
        // A wrong size is only a warning; the bytes are still decoded and printed.
        if (bytes->size() != kScoreFileSize)
            diag.warn(
                name, "size",
                std::to_string(bytes->size()) + " bytes, a score file has " + std::to_string(kScoreFileSize));
        out["entries"] = tools::toJson(decodeScoreFile(*bytes));
    } else if (type == "settings") {
        out.update(tools::toJson(decodeSettings(std::string(bytes->begin(), bytes->end()), diag)));
    } else if (type == "lastEntries") {
        out.update(tools::toJson(decodeLastEntries(*bytes, diag)));
    }
    // Warnings go to stderr before the JSON is written to stdout.
    printWarnings(diag);
    std::cout << out.dump(2) << '\n';
    // A failed write to stdout turns into exit code 1 even though decoding succeeded.
    return std::cout.good() ? 0 : 1;
}

}  // namespace qel::data
