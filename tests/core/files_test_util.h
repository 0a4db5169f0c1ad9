/*
 * Helpers for the file tests. They locate the sample folder under the build-supplied
 * QEL_TEST_DATA_DIR and read or write whole files, turning I/O errors into gtest failures. They
 * also give each test its own scratch folder that is deleted afterwards, and a UTF-8 shortcut for
 * building Text values.
 */
#pragma once
// Helpers shared by the file tests: a scratch folder and the sample campaign.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "state/FilesIo.h"
#include "state/Text.h"

namespace qel::testutil {

namespace fs = std::filesystem;

inline fs::path sampleDir() {
    return fs::path(QEL_TEST_DATA_DIR) / "sample";
}

// A read failure records a non-fatal failure and yields empty bytes, so the calling test goes on
// and fails on its own checks rather than stopping here.
inline std::vector<std::uint8_t> sampleBytes(const std::string& name) {
    Problem error;
    auto b = readFileBytes(sampleDir() / name, &error);
    EXPECT_TRUE(b.has_value()) << error;
    return b ? *b : std::vector<std::uint8_t>{};
}

// A fresh folder removed again at the end of the test.
class ScratchDir {
public:
    // The name joins the process id, a process-wide counter and the test name. Parallel test
    // processes and several scratch folders in one test therefore get distinct paths. A leftover
    // folder with the same name is removed first.
    ScratchDir() {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "qel-files-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        if (info) name += std::string("-") + info->name();
        path_ = fs::temp_directory_path() / name;
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // Owner permissions are added back before removing, so a test that locked the folder still
    // gets it cleaned up. The error_code overloads keep the destructor from throwing.
    ~ScratchDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// ASSERT_TRUE inside a void helper returns only from this helper, so the calling test continues
// after a failed write.
inline void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& data) {
    Problem error;
    ASSERT_TRUE(writeFileAtomically(p, data, &error)) << error;
}

inline Text sj(const char* utf8) {
    return Text::fromUtf8(utf8);
}

}  // namespace qel::testutil
