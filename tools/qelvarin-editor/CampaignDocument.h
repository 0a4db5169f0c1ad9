#pragma once
// The campaign sources open in the stage editor: the text of every
// scenario.toml and operation<k>.toml as the author wrote it, and the campaign
// as compile reads those texts. Every change is a new text that the compile
// reader must accept first, so a refused edit carries compile's own message
// and the document never holds what compile would refuse. Saving writes only
// the files that changed, each atomically; a file changed on disk by someone
// else since it was read is reported, not overwritten unasked.
#include <compare>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CampaignSource.h"
#include "SourceEdit.h"

namespace qel::editor {

namespace fs = std::filesystem;

// One source file: operation 0 is the scenario's scenario.toml.
struct FileKey {
    int scenario = 0;
    int operation = 0;
    friend auto operator<=>(const FileKey&, const FileKey&) = default;
};

class CampaignDocument {
public:
    // Reads the folder through the compile reader (loadSource); throws
    // SourceError with its message when compile would refuse it.
    explicit CampaignDocument(const fs::path& srcDir);

    const fs::path& folder() const { return folder_; }
    const campaign::Campaign& campaign() const { return campaign_; }
    std::vector<FileKey> files() const;
    fs::path pathOf(const FileKey& f) const;
    // The name messages use for a file (the path as opened).
    std::string nameOf(const FileKey& f) const { return pathOf(f).string(); }
    const std::string& text(const FileKey& f) const;
    // The reader's warnings about a file's current text ("file:line:column: warning: ...").
    const std::vector<std::string>& warnings(const FileKey& f) const;

    // Takes a new text for a file after the compile reader accepted it. Throws
    // SourceError with compile's message (the document is then unchanged).
    void setText(const FileKey& f, std::string text);
    // What setText would say about a text, without taking it: "" when accepted.
    std::string problemWith(const FileKey& f, const std::string& text) const;
    // The same as a problem value (nullopt when the text reads).
    std::optional<Problem> problemOf(const FileKey& f, const std::string& text) const;

    bool modified() const;
    bool modified(const FileKey& f) const;
    // Writes every modified file atomically; returns the files written. Throws
    // std::runtime_error naming the file that could not be written (the
    // files written before it stay written and count as saved).
    std::vector<FileKey> save();
    // Files whose bytes on disk are no longer those read or saved last.
    std::vector<FileKey> changedOnDisk() const;
    // Reads a file again from disk, dropping the edits of it. Throws
    // SourceError when compile would refuse the file on disk.
    void reload(const FileKey& f);
    // The file that holds the roster of a scenario (its own scenario.toml, or
    // scenario0's when the scenario has no ship types and commanders).
    FileKey rosterFile(int scenario) const;

private:
    struct Source {
        std::string text, saved;
        std::vector<std::string> warnings;
    };
    void read(const FileKey& f, const std::string& text, std::vector<std::string>& warnings);

    fs::path folder_;
    campaign::Campaign campaign_;
    std::map<FileKey, Source> sources_;
};

}  // namespace qel::editor
