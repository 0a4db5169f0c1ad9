// File names of the game's files and the two whole-file operations every
// format goes through: a bounded read and an atomic write.
#include "state/FilesIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

PathInfo inspectPath(const fs::path& path) {
    PathInfo info;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) {
        // ENOENT and ENOTDIR come back as not_found: nothing is there.
        if (status.type() == fs::file_type::not_found) {
            info.problem = "file not found";
            return info;
        }
        info.kind = PathKind::Unreachable;
        switch (ec.value()) {
            case ELOOP:
                info.problem = "symbolic link loop";
                break;
            case EACCES:
                info.problem = "permission denied: a folder on the way to it cannot be searched";
                break;
            case ENAMETOOLONG:
                info.problem = "name too long";
                break;
            default:
                info.problem = "cannot be looked at: " + ec.message();
        }
        return info;
    }
    switch (status.type()) {
        case fs::file_type::not_found:
            info.problem = "file not found";
            return info;
        case fs::file_type::regular:
            info.kind = PathKind::File;
            info.size = fs::file_size(path, ec);
            if (ec) {
                info.kind = PathKind::Unreachable;
                info.problem = "cannot determine the size: " + ec.message();
            }
            return info;
        case fs::file_type::directory:
            info.kind = PathKind::Folder;
            info.problem = "a folder, not a regular file";
            return info;
        default:
            info.kind = PathKind::Other;
            info.problem = "not a regular file";
            return info;
    }
}

std::optional<std::vector<FolderEntry>> listFolder(const fs::path& dir, Problem* problem) {
    auto fail = [&](const std::string& why) -> std::optional<std::vector<FolderEntry>> {
        report(problem, Problem{dir.string(), {}, 0, 0, why});
        return std::nullopt;
    };
    const PathInfo self = inspectPath(dir);
    if (self.kind != PathKind::Folder)
        return fail(self.kind == PathKind::File ? std::string("not a folder") : self.problem);
    std::vector<FolderEntry> entries;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return fail("cannot list the folder: " + ec.message());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return fail("cannot list the folder: " + ec.message());
        const fs::path p = it->path();
        entries.push_back({p, inspectPath(p)});
    }
    if (ec) return fail("cannot list the folder: " + ec.message());
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.path < b.path; });
    return entries;
}

std::optional<std::vector<std::uint8_t>> readFileBytes(const fs::path& path, Problem* problem,
                                                       std::size_t maxBytes) {
    auto fail = [&](const std::string& why) -> std::optional<std::vector<std::uint8_t>> {
        report(problem, Problem{path.string(), {}, 0, 0, why});
        return std::nullopt;
    };
    const PathInfo info = inspectPath(path);
    if (!info.file()) return fail(info.problem);
    const std::uintmax_t size = info.size;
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

bool writeFileAtomically(const fs::path& path, const std::vector<std::uint8_t>& data, Problem* problem) {
    auto fail = [&](const std::string& why) { return report(problem, Problem{path.string(), {}, 0, 0, why}); };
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
    // A file system that keeps 0600 (or has no permissions) still holds a
    // sound file, so a refusal here does not stop the write.
    mode_t mask = ::umask(0);
    ::umask(mask);
    (void)::fchmod(fd, static_cast<mode_t>(0666 & ~mask));

    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("write failed");
        }
        done += static_cast<std::size_t>(n);
    }
    // The data reaches the disk before the name points at it: otherwise a crash
    // or power loss just after the rename can leave an empty or partial file
    // under the name on common file systems.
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
    // The rename itself is an entry of the folder: synced, it survives a
    // power loss too. A folder that may be written but not read cannot be
    // opened, and file systems that cannot sync a folder say EINVAL; the
    // rename is then as durable as they make it.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return true;
    if (::fsync(dirFd) != 0 && errno != EINVAL) {
        const int saved = errno;
        ::close(dirFd);
        return fail(std::string("the file was replaced but the folder could not be synced: ") +
                    std::strerror(saved));
    }
    ::close(dirFd);
    return true;
}

}  // namespace qel
