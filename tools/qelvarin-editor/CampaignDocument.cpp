/*
 * Keeps the text of each campaign source file beside the campaign that the compile reader builds
 * from those texts. Every held text has a saved copy. The difference between the two is what
 * modified and save look at, and changedOnDisk compares the saved copy with the bytes on disk.
 * Changes go through problemOf before read() updates campaign_ and the file's warnings, so a
 * refused text leaves both the text and the campaign as they were.
 */
#include "CampaignDocument.h"

#include "state/FilesIo.h"

namespace qel::editor {

namespace {

std::string readAll(const fs::path& p) {
    Problem err;
    auto bytes = readFileBytes(p, &err);
    // A read failure becomes a SourceError naming the path and carrying the read error's text.
    if (!bytes) throw campaign::SourceError(Problem{p.string(), {}, Problem::kWholeFile, 0, err.text()});
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

CampaignDocument::CampaignDocument(const fs::path& srcDir) : folder_(srcDir) {
    // The folder as compile reads it: its layout rules (numbering, gaps,
    // scenario0) and every file's values.
    std::vector<Problem> ignored;
    // loadSource's own problems are not kept; each file's warnings come from the read below.
    campaign_ = campaign::loadSource(srcDir, ignored);
    for (const auto& [n, sc] : campaign_) {
        // Each scenario contributes its scenario.toml as operation 0, then one key per operation
        // file, for example {1,0}, {1,1}, {1,2}.
        std::vector<FileKey> keys{{n, 0}};
        for (const auto& [k, op] : sc.operations) keys.push_back({n, k});
        for (const FileKey& f : keys) {
            Source s;
            // text and saved start out equal, so nothing is modified right after opening.
            s.text = s.saved = readAll(pathOf(f));
            sources_[f] = std::move(s);
            // Read once more from the text held, for its own warnings (and so that
            // the campaign is what the held texts say, should the file have changed
            // between the two reads).
            read(f, sources_[f].text, sources_[f].warnings);
        }
    }
}

std::vector<FileKey> CampaignDocument::files() const {
    std::vector<FileKey> out;
    for (const auto& [f, s] : sources_) out.push_back(f);
    return out;
}

fs::path CampaignDocument::pathOf(const FileKey& f) const {
    // {2,0} maps to scenario2/scenario.toml and {2,3} to scenario2/operation3.toml under the
    // folder.
    const fs::path dir = folder_ / ("scenario" + std::to_string(f.scenario));
    return f.operation == 0 ? dir / "scenario.toml" : dir / ("operation" + std::to_string(f.operation) + ".toml");
}

const std::string& CampaignDocument::text(const FileKey& f) const {
    return sources_.at(f).text;
}

const std::vector<std::string>& CampaignDocument::warnings(const FileKey& f) const {
    return sources_.at(f).warnings;
}

void CampaignDocument::read(const FileKey& f, const std::string& text, std::vector<std::string>& warnings) {
    std::vector<Problem> w;
    // at() throws for a scenario the campaign does not have.
    campaign::ScenarioSource& sc = campaign_.at(f.scenario);
    if (f.operation == 0) {
        // The scenario file is parsed into a fresh value and only info and units are copied, so
        // the operations read from their own files stay.
        campaign::ScenarioSource fresh;
        fresh.number = f.scenario;
        campaign::parseScenarioSource(text, nameOf(f), fresh, w);
        sc.info = fresh.info;
        sc.units = fresh.units;
    } else {
        // An operation's file replaces that operation whole.
        sc.operations[f.operation] = campaign::parseOperationSource(text, nameOf(f), w);
    }
    warnings.clear();
    for (const Problem& p : w) warnings.push_back(p.text());
}

std::string CampaignDocument::problemWith(const FileKey& f, const std::string& text) const {
    const auto p = problemOf(f, text);
    return p ? p->text() : std::string();
}

// Parses into throwaway values, so checking never changes the document. Only SourceError becomes a
// problem; other exceptions pass through.
std::optional<Problem> CampaignDocument::problemOf(const FileKey& f, const std::string& text) const {
    try {
        std::vector<Problem> w;
        if (f.operation == 0) {
            campaign::ScenarioSource fresh;
            fresh.number = f.scenario;
            campaign::parseScenarioSource(text, nameOf(f), fresh, w);
        } else {
            (void)campaign::parseOperationSource(text, nameOf(f), w);
        }
        return std::nullopt;
    } catch (const campaign::SourceError& e) {
        return e.problem;
    }
}

void CampaignDocument::setText(const FileKey& f, std::string text) {
    // at() throws for a file the document does not hold, before anything changes.
    Source& s = sources_.at(f);
    // Checked before read(), which writes into campaign_, so a refused text reaches neither
    // campaign_ nor the held text.
    if (auto why = problemOf(f, text)) throw campaign::SourceError(*why);
    read(f, text, s.warnings);
    s.text = std::move(text);
}

bool CampaignDocument::modified() const {
    for (const auto& [f, s] : sources_)
        if (s.text != s.saved) return true;
    return false;
}

bool CampaignDocument::modified(const FileKey& f) const {
    const Source& s = sources_.at(f);
    return s.text != s.saved;
}

std::vector<FileKey> CampaignDocument::save() {
    std::vector<FileKey> written;
    for (auto& [f, s] : sources_) {
        // Files are written in FileKey order. A failing write throws after the earlier files have
        // already been marked saved.
        if (s.text == s.saved) continue;
        Problem err;
        if (!writeFileAtomically(pathOf(f), std::vector<std::uint8_t>(s.text.begin(), s.text.end()), &err))
            throw std::runtime_error(err.text());
        s.saved = s.text;
        written.push_back(f);
    }
    return written;
}

std::vector<FileKey> CampaignDocument::changedOnDisk() const {
    std::vector<FileKey> out;
    for (const auto& [f, s] : sources_) {
        Problem err;
        auto bytes = readFileBytes(pathOf(f), &err);
        // A file that can no longer be read counts as changed. The comparison is with saved, so
        // unsaved edits alone do not count.
        if (!bytes || std::string(bytes->begin(), bytes->end()) != s.saved) out.push_back(f);
    }
    return out;
}

void CampaignDocument::reload(const FileKey& f) {
    Source& s = sources_.at(f);
    std::string text = readAll(pathOf(f));
    // The disk text is checked before anything is replaced; on refusal the edits of the file stay.
    if (auto why = problemOf(f, text)) throw campaign::SourceError(*why);
    read(f, text, s.warnings);
    // Both copies take the disk text, so the file is unmodified afterwards.
    s.text = s.saved = std::move(text);
}

FileKey CampaignDocument::rosterFile(int scenario) const {
    const auto it = campaign_.find(scenario);
    // A scenario without units, or one not in the campaign, falls back to scenario0's file {0,0}.
    if (it != campaign_.end() && it->second.units) return {scenario, 0};
    return {0, 0};
}

}  // namespace qel::editor
