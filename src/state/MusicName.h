#pragma once
// Music names from the data files (a stage's music, a script's "&03"): the
// one rule by which the game finds the file to play, `qelvarin-data check`
// accepts a name and `compile` writes one.
#include <filesystem>
#include <string_view>

#include "state/Text.h"

namespace qel {

// The file a music name names, relative to the game folder: a relative path,
// '\' read as '/', so "battle1.mid" and "music\battle1.mid" both play. Empty
// for a name the game does not play: the empty name, an absolute path, a
// drive or root, or a ".." part, any of which could leave the game folder.
std::filesystem::path musicRelativePath(const Text& name);

// The music file inside gameDir; empty when the name does not play.
std::filesystem::path musicFileIn(const std::filesystem::path& gameDir, const Text& name);

// What the authoring tools say of a name musicRelativePath refuses.
inline constexpr std::string_view kMusicNameRule =
    "must be a relative path inside the game folder (no drive, no leading '/' or '\\', no '..')";

}  // namespace qel
