#pragma once
// The game folder: campaign files are read from it and saves, settings,
// scores and the derived icon strip written to it.
#include <filesystem>
#include <string>

namespace qel {

// --data DIR when given (it must exist); else $XDG_DATA_HOME/qelvarin
// (default ~/.local/share/qelvarin), created and seeded on first start (missing or empty) with
// the bundled campaign from <appDir>/campaign-data. Empty with an error when
// no folder can be had.
std::filesystem::path resolveGameFolder(const std::string& dataOption, const std::string& appDir,
                                        std::string* error);

}  // namespace qel
