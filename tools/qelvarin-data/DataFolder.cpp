// The compiled campaign folder: the data files of a campaign written,
// removed when their sources are gone, and read back.
#include <algorithm>

#include "CampaignSource.h"

namespace qel::campaign {

namespace {

// Warns about two losses when a Text goes into the sources: nonzero bytes after the text, and text
// whose Shift-JIS bytes do not survive a round trip through UTF-8. The scan starts one past
// length(), so the byte right after the text is not looked at.
void note(Diagnostics& diag, const std::string& file, const std::string& field, const Text& t) {
    // Only the text itself is kept; bytes behind the length are not carried by the sources.
    for (std::size_t i = static_cast<std::size_t>(t.length()) + 1; i < t.bytes.size(); ++i) {
        if (t.bytes[i] != 0) {
            diag.warn(file, field, "bytes behind the text are not kept by the sources");
            // One warning per field is enough, so the scan stops at the first nonzero byte.
            break;
        }
    }
    // The text goes to UTF-8 and back. When the conversion fails or gives other bytes than the
    // original, the warning is raised.
    if (utf8ToSjis(t.toUtf8()).value_or("") != std::string(t.sjis()))
        diag.warn(file, field, "text is not valid Shift-JIS; the sources keep it as U+FFFD");
}

}  // namespace

// Strips the prefix and ".dat", splits the middle at '_' and takes each part as 1 to 3 decimal
// digits without a leading zero. Numbers are returned only when there are exactly `parts` of them.
// Example: "d12_3.dat" with prefix "d" and 2 parts gives {12, 3}, while "d012_3.dat", "d12.dat"
// and "d1_x.dat" give nullopt.
std::optional<std::vector<int>> parseNumberedName(const std::string& name, const std::string& prefix,
                                                  int parts) {
    if (!name.starts_with(prefix) || !name.ends_with(".dat")) return std::nullopt;
    std::string mid = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    std::vector<int> out;
    std::string cur;
    // The loop runs one step past the end, so the last part is closed the same way as the parts
    // ended by '_'. An empty middle such as "c.dat" leaves cur empty and is refused.
    for (std::size_t i = 0; i <= mid.size(); ++i) {
        if (i == mid.size() || mid[i] == '_') {
            // Decimal without leading zeros, as the game builds the names.
            if (cur.empty() || cur.size() > 3 || (cur.size() > 1 && cur[0] == '0')) return std::nullopt;
            // The 3-digit cap keeps std::stoi far from overflow.
            out.push_back(std::stoi(cur));
            cur.clear();
        } else if (mid[i] >= '0' && mid[i] <= '9') {
            cur += mid[i];
        } else {
            return std::nullopt;
        }
    }
    if (static_cast<int>(out.size()) != parts) return std::nullopt;
    return out;
}

// Creates DIR and writes each present part with an atomic write, collecting the names in writing
// order. The first failed write throws, and files written before it stay in place.
std::vector<std::string> writeData(const Campaign& c, const fs::path& dir) {
    fs::create_directories(dir);
    std::vector<std::string> written;
    auto put = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        Problem problem;
        if (!writeFileAtomically(dir / name, bytes, &problem))
            throw std::runtime_error("cannot write " + problem.text());
        written.push_back(name);
    };
    for (const auto& [n, sc] : c) {
        if (sc.info) put(scenarioFileName(n), encodeScenarioFile(*sc.info));
        if (sc.units)
            put(n == 0 ? std::string(kFallbackUnitFileName) : unitFileName(n), encodeUnitFile(*sc.units));
        for (const auto& [k, op] : sc.operations) {
            // The stage file is written for every operation; terrain and the two scripts are
            // written only when present.
            put(stageFileName(n, k), encodeStageFile(op.stage));
            if (op.terrain) put(terrainFileName(n, k), encodeTerrainFile(*op.terrain));
            if (op.briefing) put(scriptFileName(n, k, 1), encodeScriptFile(*op.briefing));
            if (op.epilogue) put(scriptFileName(n, k, 2), encodeScriptFile(*op.epilogue));
        }
    }
    return written;
}

// Files are candidates only when they are plain files in DIR; a failed listing counts as an empty
// folder, so nothing is removed. A candidate is removed when it was not written this run, matches
// a campaign name pattern and its scenario is in c. Example: with c holding scenario 2, a leftover
// e2_1_2.dat is removed while e3_1_2.dat is kept.
std::vector<std::string> removeStaleData(const Campaign& c, const fs::path& dir,
                                         const std::vector<std::string>& written) {
    std::vector<std::string> removed;
    std::vector<fs::path> candidates;
    for (const FolderEntry& e : listFolder(dir, nullptr).value_or(std::vector<FolderEntry>{}))
        if (e.info.file()) candidates.push_back(e.path);
    for (const fs::path& p : candidates) {
        std::string name = p.filename().string();
        if (std::find(written.begin(), written.end(), name) != written.end()) continue;
        std::optional<std::vector<int>> n;
        for (auto [prefix, parts] : {std::pair{"c", 1}, {"un", 1}, {"d", 2}, {"m", 2}, {"e", 3}}) {
            // The first pattern that matches decides; later prefixes are not tried once n is set.
            if (!n) n = parseNumberedName(name, prefix, parts);
        }
        // Only files of the scenarios just compiled: other scenarios, saves, scores and
        // settings in the folder are left alone.
        if (!n || !c.count((*n)[0])) continue;
        // Without an error_code, std::filesystem::remove throws on failure, so one stubborn file
        // stops the whole compile after earlier removals.
        fs::remove(p);
        removed.push_back(name);
    }
    return removed;
}

// Works in two passes. Plain files first: c, un and d files create scenarios and operations. Then
// terrain and script files are looked up by name for each operation found. An m or e file without
// its d file is therefore never read.
Campaign readData(const fs::path& dir, Diagnostics& diag) {
    Campaign c;
    auto bytesOf = [&](const fs::path& p) {
        Problem problem;
        auto b = readFileBytes(p, &problem);
        if (!b) throw std::runtime_error(p.filename().string() + ": " + problem.text());
        return *b;
    };
    Problem listError;
    const auto entries = listFolder(dir, &listError);
    if (!entries) throw std::runtime_error(listError.text());
    std::vector<fs::path> files;
    for (const FolderEntry& e : *entries) {
        if (e.info.file()) {
            files.push_back(e.path);
            continue;
        }
        // A campaign file that cannot be read stops the decompile with its name:
        // the sources would silently lack it.
        const std::string name = e.path.filename().string();
        for (auto [prefix, parts] : {std::pair{"c", 1}, {"un", 1}, {"d", 2}, {"m", 2}, {"e", 3}})
            if (parseNumberedName(name, prefix, parts)) throw std::runtime_error(name + ": " + e.info.problem);
    }
    for (const fs::path& p : files) {
        std::string name = p.filename().string();
        if (auto n = parseNumberedName(name, "c", 1)) {
            // operator[] creates the scenario, and its number is set by whichever of the three
            // file kinds comes first, so the order of the listing does not matter.
            ScenarioSource& sc = c[(*n)[0]];
            sc.number = (*n)[0];
            ScenarioInfo info = decodeScenarioFile(bytesOf(p));
            // The description ends at its first empty line; the sources keep the lines up to
            // it and the empty line itself (written as a last "").
            auto end = std::find_if(info.description.begin(), info.description.end(),
                                    [](const Text& t) { return t.empty(); });
            if (end != info.description.end()) {
                if (end + 1 != info.description.end())
                    diag.warn(name, "description", "lines after the first empty line are not kept");
                // Example: description lines {"A", "B", "", "C"} become {"A", "B", ""}, with a
                // warning about "C".
                info.description.erase(end + 1, info.description.end());
            }
            note(diag, name, "title", info.title);
            for (const Text& t : info.description) note(diag, name, "description", t);
            sc.info = info;
        } else if (auto u = parseNumberedName(name, "un", 1)) {
            ScenarioSource& sc = c[(*u)[0]];
            sc.number = (*u)[0];
            sc.units = decodeUnitFile(bytesOf(p), name, diag);
            // Ship types are indexed from 1 to kShipTypes, and roster members from 1 to
            // kRosterSize, so index 0 is not checked.
            for (int t = 1; t <= kShipTypes; ++t)
                note(diag, name, "shipTypes[" + std::to_string(t) + "].name",
                     sc.units->shipTypes[static_cast<std::size_t>(t)].name);
            for (int s = 0; s < kSides; ++s)
                for (int i = 1; i <= kRosterSize; ++i)
                    note(diag, name, "commander[" + std::to_string(s) + "][" + std::to_string(i) + "].name",
                         sc.units->rosters[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)].name);
        } else if (auto d = parseNumberedName(name, "d", 2)) {
            ScenarioSource& sc = c[(*d)[0]];
            sc.number = (*d)[0];
            OperationSource& op = sc.operations[(*d)[1]];
            op.stage = decodeStageFile(bytesOf(p), name, diag);
            note(diag, name, "stageMusic", op.stage.music);
            note(diag, name, "stageText2", op.stage.text2);
        }
    }
    // Terrain and scripts belong to the operations found above.
    for (auto& [n, sc] : c) {
        for (auto& [k, op] : sc.operations) {
            fs::path m = dir / terrainFileName(n, k);
            if (!pathAbsent(m)) op.terrain = decodeTerrainFile(bytesOf(m), m.filename().string(), diag);
            for (int phase = 1; phase <= 2; ++phase) {
                fs::path e = dir / scriptFileName(n, k, phase);
                if (pathAbsent(e)) continue;
                std::string name = e.filename().string();
                ScriptRecords rec = decodeScriptFile(bytesOf(e), name, diag);
                auto end = std::find_if(rec.begin(), rec.end(), [](const Text& t) { return t.empty(); });
                if (end != rec.end() && end + 1 != rec.end())
                    diag.warn(name, "records", "records after an empty record are never run and not kept");
                // Unlike the description, the empty record itself is dropped as well. {"x", "",
                // "y"} becomes {"x"} with a warning; {"x", ""} becomes {"x"} without one.
                rec.erase(end, rec.end());
                for (const Text& t : rec) note(diag, name, "record", t);
                (phase == 1 ? op.briefing : op.epilogue) = rec;
            }
        }
    }
    return c;
}

}  // namespace qel::campaign
