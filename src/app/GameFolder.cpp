/*
 * Finds the folder the game reads campaign files from and writes to, and finds the files shipped
 * with the program. resolveGameFolder uses the given option if there is one; otherwise it builds a
 * per-user folder, creates it and, on first start, copies in the bundled campaign that bundledPath
 * finds. Failures return an empty path, with a message if an error pointer is given.
 */
#include "app/GameFolder.h"

#include <cstdlib>
#include <system_error>

namespace qel {

namespace fs = std::filesystem;

// For example, appDir /opt/q/bin gives /opt/q/share/qelvarin/name after normalising.
fs::path bundledPath(const std::string& appDir, const std::string& name) {
    std::error_code ec;
    const fs::path beside = fs::path(appDir) / name;
    if (fs::exists(beside, ec)) return beside;
    const fs::path installed = fs::path(appDir) / ".." / "share" / "qelvarin" / name;
    if (fs::exists(installed, ec)) return installed.lexically_normal();
    return beside;
}

fs::path resolveGameFolder(const std::string& dataOption, const std::string& appDir, std::string* error) {
    std::error_code ec;
    if (!dataOption.empty()) {
        fs::path p(dataOption);
        if (!fs::is_directory(p, ec)) {
            if (error) *error = "the game folder " + dataOption + " does not exist";
            return {};
        }
        return fs::absolute(p, ec);
    }
    fs::path base;
    // A relative XDG_DATA_HOME is skipped in favour of HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".local" / "share";
    } else {
        if (error) *error = "neither XDG_DATA_HOME nor HOME is set; use --data DIR";
        return {};
    }
    const fs::path dir = base / "qelvarin";
    // First start: the folder is missing or still empty.
    const bool fresh = !fs::exists(dir, ec) || fs::is_empty(dir, ec);
    fs::create_directories(dir, ec);
    if (ec) {
        if (error) *error = "cannot create " + dir.string() + ": " + ec.message();
        return {};
    }
    const fs::path bundled = bundledPath(appDir, "campaign-data");
    // A missing bundled campaign is not an error: the empty folder is returned.
    if (fresh && fs::is_directory(bundled, ec)) {
        // Seeds the folder with the bundled campaign; existing files are never overwritten.
        fs::copy(bundled, dir, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
        if (ec) {
            if (error) *error = "cannot copy the bundled campaign into " + dir.string() + ": " + ec.message();
            return {};
        }
    }
    return dir;
}

}  // namespace qel
