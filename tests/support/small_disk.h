#pragma once
// A disk that fails, for the tests of every writer: a small tmpfs mounted
// in a private mount namespace of a forked child (entered as root, or as the
// user through a user namespace), and a way to fill it to its last byte.
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace qel::testsupport {

namespace fs = std::filesystem;

// Runs `body` in a child process that sees an empty tmpfs of `bytes` bytes at
// `dir`, in a mount namespace of its own (entered as root, or as the user
// through a user namespace). Returns the body's answer, or "SKIP: ..." where
// the system allows no such namespace.
inline std::string onSmallDisk(const fs::path& dir, std::size_t bytes, const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return std::string("pipe: ") + std::strerror(errno);
    const pid_t pid = ::fork();
    if (pid < 0) return std::string("fork: ") + std::strerror(errno);
    if (pid == 0) {
        ::close(fds[0]);
        auto answer = [&](const std::string& s) {
            [[maybe_unused]] auto n = ::write(fds[1], s.data(), s.size());
            ::_exit(0);
        };
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWNS) != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                answer(std::string("SKIP: no mount namespace: ") + std::strerror(errno));
            auto put = [](const char* file, const std::string& text) {
                std::ofstream(file) << text;
            };
            put("/proc/self/setgroups", "deny");
            put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
            put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            answer(std::string("SKIP: private mounts: ") + std::strerror(errno));
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
            answer(std::string("SKIP: tmpfs: ") + std::strerror(errno));
        answer(body());
    }
    ::close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return "the child process died (status " + std::to_string(status) + ")";
    return out;
}

// Fills the disk holding `dir` to its last byte.
inline void fillDisk(const fs::path& file) {
    std::ofstream out(file, std::ios::binary);
    const std::vector<char> block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
    out.clear();
    out.close();
    // What did not fit in whole blocks, byte by byte.
    std::ofstream tail(file, std::ios::binary | std::ios::app);
    while (tail.put('x') && tail.flush()) {
    }
}

}  // namespace qel::testsupport
