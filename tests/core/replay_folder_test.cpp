// The replay folder keeps the game's newest recordings by their age, also
// when several were written within one second.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "sim/ReplayFolder.h"

namespace fs = std::filesystem;

TEST(ReplayFolder, PruningKeepsTheNewestOfOneSecondByTheirNumber) {
    const fs::path dir = fs::temp_directory_path() / ("qel-replay-folder-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Eleven recordings of one operation within one second, in the order the
    // game names them, after one of the second before and a file of the player's.
    const std::string stamp = "20261213-130000";
    std::ofstream(dir / "20261213-125959-s1-o1.qrp") << "older";
    std::ofstream(dir / "mine.qrp") << "kept";
    for (int n = 1; n <= 11; ++n)
        std::ofstream(dir / (stamp + "-s1-o1" + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".qrp")) << n;
    qel::pruneReplays(dir, 3);
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{stamp + "-s1-o1-11.qrp", stamp + "-s1-o1-10.qrp", stamp + "-s1-o1-9.qrp",
                                           "mine.qrp"}));
    fs::remove_all(dir);
}
