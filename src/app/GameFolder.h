#pragma once
// The game folder: campaign files are read from it and saves, settings,
// scores and the derived icon strip written to it.
#include <filesystem>
#include <string>

namespace qel {

// What the game ships beside itself ("campaign-data", "manual"): in the build
// folder it lies beside the program, in an installed tree under
// <prefix>/share/qelvarin while the program is <prefix>/bin/qelvarin, so the
// tree can be installed under any prefix. The path beside the program when
// neither exists.
std::filesystem::path bundledPath(const std::string& appDir, const std::string& name);

// --data DIR when given (it must exist); else $XDG_DATA_HOME/qelvarin
// (default ~/.local/share/qelvarin), created and seeded on first start (missing or empty) with
// the bundled campaign (bundledPath "campaign-data"). Empty with an error when
// no folder can be had.
std::filesystem::path resolveGameFolder(const std::string& dataOption, const std::string& appDir,
                                        std::string* error);

}  // namespace qel
