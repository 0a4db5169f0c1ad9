/*
 * Turns a music name into a path under the game folder, and returns empty for any name that could
 * reach outside it.
 */
#include "state/MusicName.h"

#include <string>

namespace qel {

std::filesystem::path musicRelativePath(const Text& name) {
    std::string s = name.toUtf8();
    for (char& c : s)
        if (c == '\\') c = '/';
    if (s.empty()) return {};
    const std::filesystem::path p(s);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return {};
    // Each path element is compared whole, so a ".." part is refused anywhere while a name such as
    // "a..b" passes.
    for (const auto& part : p)
        if (part == "..") return {};
    return p;
}

std::filesystem::path musicFileIn(const std::filesystem::path& gameDir, const Text& name) {
    std::filesystem::path relative = musicRelativePath(name);
    return relative.empty() ? relative : gameDir / relative;
}

}  // namespace qel
