// The derived icon strip rc1_.bmp on a game folder that cannot take it (full,
// read-only): the window starts and plays on from the palette in memory, the
// old strip stays whole, no temporary file is left, and the player is told
// once, on the status line when the battle screen opens. Each case runs in a
// child process that sees a small tmpfs at the game folder, in a mount
// namespace of its own.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDialog>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "app/MainWindow.h"
#include "platform/Platform.h"

using namespace qel;
namespace fs = std::filesystem;

namespace {

// An 8-bit strip of 16 x 16 pixels whose colour table starts with `colours`.
std::vector<std::uint8_t> strip(const std::vector<QRgb>& colours) {
    constexpr int kSide = 16;
    std::vector<std::uint8_t> b(1078, 0);
    auto put32 = [&](size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, 1078 + kSide * kSide);
    put32(10, 1078);
    put32(14, 40);
    put32(18, kSide);
    put32(22, kSide);
    b[26] = 1;
    b[28] = 8;
    for (size_t i = 0; i < colours.size(); ++i) {
        b[54 + 4 * i] = static_cast<std::uint8_t>(qBlue(colours[i]));
        b[54 + 4 * i + 1] = static_cast<std::uint8_t>(qGreen(colours[i]));
        b[54 + 4 * i + 2] = static_cast<std::uint8_t>(qRed(colours[i]));
    }
    for (int i = 0; i < kSide * kSide; ++i) b.push_back(static_cast<std::uint8_t>(i % colours.size()));
    return b;
}

void write(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream o(p, std::ios::binary);
    o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `body` in a child process that sees an empty tmpfs of `bytes` bytes at
// `dir`, in a mount namespace of its own (entered as root, or as the user
// through a user namespace); as tests/core/failing_disk_test.cpp does. Returns
// the body's answer, or "SKIP: ..." where the system allows no such namespace.
std::string onSmallDisk(const fs::path& dir, std::size_t bytes, const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return std::string("pipe: ") + std::strerror(errno);
    const pid_t pid = ::fork();
    if (pid < 0) return std::string("fork: ") + std::strerror(errno);
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(120);  // a child that hangs is killed, and the parent reports it
        auto answer = [&](const std::string& s) {
            [[maybe_unused]] auto n = ::write(fds[1], s.data(), s.size());
            ::_exit(0);
        };
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWNS) != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                answer(std::string("SKIP: no mount namespace: ") + std::strerror(errno));
            auto put = [](const char* file, const std::string& text) { std::ofstream(file) << text; };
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

// Fills the disk holding `file` to its last byte.
void fillDisk(const fs::path& file) {
    std::ofstream out(file, std::ios::binary);
    const std::vector<char> block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
    out.clear();
    out.close();
    std::ofstream tail(file, std::ios::binary | std::ios::app);
    while (tail.put('x') && tail.flush()) {
    }
}

enum class Disk { Writable, Full, ReadOnly };

// The sample campaign with an icon strip and an older derived strip, on the given
// disk; a main window is opened on it and an operation started. Empty when all holds.
std::string openWindowOn(const fs::path& dir, Disk disk) {
    fs::copy(QEL_TEST_DATA_DIR "/sample", dir, fs::copy_options::recursive);
    write(dir / "rc1.bmp", strip({qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(10, 10, 200)}));
    // Valid, but not what the window derives: a rewrite would change its bytes.
    const std::vector<std::uint8_t> old = strip({qRgb(1, 2, 3), qRgb(4, 5, 6)});
    write(dir / "rc1_.bmp", old);
    if (disk == Disk::Full) fillDisk(dir / "filler");
    if (disk == Disk::ReadOnly &&
        ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return std::string("SKIP: read-only remount: ") + std::strerror(errno);

    platform::setModalHook([](QDialog&) { return int(QDialog::Accepted); });
    auto form = std::make_unique<TForm1>(dir);
    const std::string notice = form->pendingStripNotice();
    const bool kept = read(dir / "rc1_.bmp") == old;
    if (disk == Disk::Writable) {
        if (!notice.empty()) return "a writable folder gave a notice: " + notice;
        if (kept) return "a writable folder did not get the derived strip";
        return {};
    }
    if (notice.find((dir / "rc1_.bmp").string()) == std::string::npos)
        return "the notice does not name rc1_.bmp: '" + notice + "'";
    if (!kept) return "the old rc1_.bmp was not kept whole";
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find(".tmp-") != std::string::npos) return "left behind " + name;
    }
    // Told on the status line when the battle screen opens, and only then.
    if (!form->startOperation(1, 1)) return "the operation did not start";
    const std::string status = form->Panel13->text().toStdString();
    if (status.find("rc1_.bmp") == std::string::npos) return "the status line does not tell: '" + status + "'";
    if (!form->pendingStripNotice().empty()) return "the notice is still pending after it was shown";
    return {};
}

}  // namespace

TEST(StripWrite, AGameFolderThatCannotTakeTheDerivedStripIsToldOnce) {
    const struct {
        const char* name;
        Disk disk;
    } cases[] = {{"writable", Disk::Writable}, {"full", Disk::Full}, {"read-only", Disk::ReadOnly}};
    for (const auto& c : cases) {
        QTemporaryDir tmp;
        const fs::path dir(tmp.path().toStdString());
        const std::string result = onSmallDisk(dir, 4u << 20, [&] { return openWindowOn(dir, c.disk); });
        if (result.starts_with("SKIP: ")) GTEST_SKIP() << c.name << ": " << result.substr(6);
        EXPECT_EQ(result, "") << c.name;
    }
}
