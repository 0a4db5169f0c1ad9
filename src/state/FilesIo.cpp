// File names of the game's files and the two whole-file operations every
// format goes through: a bounded read and an atomic write.
#include "state/FilesIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "state/FilesCheck.h"

namespace qel {

using filecheck::join;
using filecheck::num;

std::string scenarioFileName(int scenario) {
    return join({"c", num(scenario), ".dat"});
}
std::string unitFileName(int scenario) {
    return join({"un", num(scenario), ".dat"});
}
std::string terrainFileName(int scenario, int operation) {
    return join({"m", num(scenario), "_", num(operation), ".dat"});
}
std::string stageFileName(int scenario, int operation) {
    return join({"d", num(scenario), "_", num(operation), ".dat"});
}
std::string scriptFileName(int scenario, int operation, int part) {
    return join({"e", num(scenario), "_", num(operation), "_", num(part), ".dat"});
}
std::string saveFileName(int slot) {
    return join({"s", num(slot), ".dat"});
}
std::string scoreFileName(int scenario, int operation) {
    return join({"sc", num(scenario), "_", num(operation), ".dat"});
}

std::optional<std::vector<std::uint8_t>> readFileBytes(const fs::path& path, std::string* error,
                                                       std::size_t maxBytes) {
    auto fail = [&](const std::string& why) -> std::optional<std::vector<std::uint8_t>> {
        if (error) *error = path.string() + ": " + why;
        return std::nullopt;
    };
    std::error_code ec;
    auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return fail("file not found");
    if (!fs::is_regular_file(status)) return fail("not a regular file");
    auto size = fs::file_size(path, ec);
    if (ec) return fail("cannot determine the size: " + ec.message());
    if (size > maxBytes)
        return fail("file too large (" + std::to_string(size) + " bytes, at most " +
                    std::to_string(maxBytes) + " expected)");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(std::string("cannot open: ") + std::strerror(errno));
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    if (size > 0) in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size));
    // The file may have changed size since it was measured; keep what was read.
    data.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return fail("read error");
    return data;
}

bool writeFileAtomically(const fs::path& path, const std::vector<std::uint8_t>& data, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path.string() + ": " + why;
        return false;
    };
    fs::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    // The temporary file lives in the target's folder so the rename cannot
    // cross file systems; it is hidden and unique.
    std::string tmpl = (dir / join({".", path.filename().string(), ".tmp-XXXXXX"})).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return fail(std::string("cannot create a temporary file: ") + std::strerror(errno));
    const std::string tmpName(name.data());
    auto abandon = [&](const std::string& why) {
        int saved = errno;
        ::close(fd);
        ::unlink(tmpName.c_str());
        errno = saved;
        return fail(why + ": " + std::strerror(saved));
    };
    // mkstemp creates the file 0600; give it the usual permissions of a new file.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, static_cast<mode_t>(0666 & ~mask));

    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("write failed");
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return abandon("flush failed");
    if (::close(fd) != 0) {
        int saved = errno;
        ::unlink(tmpName.c_str());
        return fail(std::string("close failed: ") + std::strerror(saved));
    }
    if (::rename(tmpName.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmpName.c_str());
        return fail(std::string("cannot replace the file: ") + std::strerror(saved));
    }
    return true;
}

}  // namespace qel
