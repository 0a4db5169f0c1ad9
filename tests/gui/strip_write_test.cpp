// The derived icon strip rc1_.bmp on a game folder that cannot take it (full,
// read-only): the window starts and plays on from the palette in memory, the
// old strip stays whole, no temporary file is left, and the player is told
// once, on the status line when the battle screen opens. Each case runs in a
// child process that sees a small tmpfs at the game folder, in a mount
// namespace of its own.
#include <gtest/gtest.h>
#include <sys/mount.h>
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
#include "small_disk.h"
#include "strip_file.h"
#include "widget_lookup.h"

using namespace qel;
namespace fs = std::filesystem;

namespace {

using qel::testsupport::fillDisk;
using qel::testsupport::onSmallDisk;

// An 8-bit strip of 16 x 16 pixels whose colour table starts with `colours`.
std::vector<std::uint8_t> strip(const std::vector<QRgb>& colours) {
    constexpr std::uint32_t kSide = 16;
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t i = 0; i < kSide * kSide; ++i) pixels.push_back(static_cast<std::uint8_t>(i % colours.size()));
    return qel::testsupport::makeStrip(colours, pixels, 8, kSide, kSide);
}

using qel::testsupport::readFile;
using qel::testsupport::writeFile;

enum class Disk { Writable, Full, ReadOnly };

// The sample campaign with an icon strip and an older derived strip, on the given
// disk; a main window is opened on it and an operation started. Empty when all holds.
std::string openWindowOn(const fs::path& dir, Disk disk) {
    fs::copy(QEL_TEST_DATA_DIR "/sample", dir, fs::copy_options::recursive);
    writeFile(dir / "rc1.bmp", strip({qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(10, 10, 200)}));
    // Valid, but not what the window derives: a rewrite would change its bytes.
    const std::vector<std::uint8_t> old = strip({qRgb(1, 2, 3), qRgb(4, 5, 6)});
    writeFile(dir / "rc1_.bmp", old);
    if (disk == Disk::Full) fillDisk(dir / "filler");
    if (disk == Disk::ReadOnly &&
        ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return std::string("SKIP: read-only remount: ") + std::strerror(errno);

    platform::setModalHook([](QDialog&) { return int(QDialog::Accepted); });
    auto form = std::make_unique<MainWindow>(dir);
    const std::string notice = form->pendingStripNotice();
    const bool kept = readFile(dir / "rc1_.bmp") == old;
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
    const std::string status = test::child<QLabel>(*form, "statusLine")->text().toStdString();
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
