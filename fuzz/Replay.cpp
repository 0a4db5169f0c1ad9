// Replays files through the fuzz targets once each, the way `make test`
// checks the corpora and the regression inputs under the sanitizers:
//   fuzz_replay TARGET DIR|FILE...
//   fuzz_replay --mutate N TARGET DIR|FILE...
// Prints how many files were run; a crash is reported by the sanitizers.
// With --mutate, each file is also changed N times in a row by the target's
// structure-aware mutator and every result run: the mutators' own check
// (they must find their fields and give inputs the target takes).
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "targets/Targets.h"

namespace fs = std::filesystem;

namespace {

// Stands in for libFuzzer's byte mutations: one byte changed.
std::size_t flipOneByte(std::uint8_t* data, std::size_t size, std::size_t) {
    static unsigned n = 0;
    if (size > 0) data[(n * 7919u) % size] ^= static_cast<std::uint8_t>(1u << (n % 8));
    ++n;
    return size;
}

}  // namespace

int main(int argc, char** argv) {
    int mutations = 0;
    if (argc >= 3 && std::string(argv[1]) == "--mutate") {
        mutations = std::atoi(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: fuzz_replay [--mutate N] TARGET DIR|FILE...\n");
        return 2;
    }
    const qel::fuzz::Target* t = qel::fuzz::findTarget(argv[1]);
    if (!t) {
        std::fprintf(stderr, "fuzz_replay: no target named %s\n", argv[1]);
        return 2;
    }
    std::vector<fs::path> files;
    for (int i = 2; i < argc; ++i) {
        const fs::path p = argv[i];
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            for (const auto& e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
        } else if (fs::is_regular_file(p, ec)) {
            files.push_back(p);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "fuzz_replay: no files to replay for %s\n", t->name);
        return 1;
    }
    std::sort(files.begin(), files.end());
    long mutated = 0, changed = 0;
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        const qel::fuzz::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "fuzz_replay: cannot read %s\n", f.c_str());
            return 1;
        }
        t->run(bytes);
        if (mutations > 0 && t->mutate) {
            const std::size_t maxSize = std::max<std::size_t>(bytes.size() * 2, 4096);
            qel::fuzz::Bytes m = bytes;
            for (int i = 0; i < mutations; ++i) {
                const qel::fuzz::Bytes before = m;
                m.resize(maxSize);
                const std::size_t n = t->mutate(m.data(), before.size(), maxSize, static_cast<unsigned>(i), flipOneByte);
                if (n > maxSize) {
                    std::fprintf(stderr, "fuzz_replay: %s: the mutator gave %zu bytes, more than %zu\n", t->name, n, maxSize);
                    return 1;
                }
                m.resize(n);
                changed += m != before;
                t->run(m);
                ++mutated;
            }
        }
    }
    std::printf("%s: %zu files replayed", t->name, files.size());
    if (mutations > 0) std::printf(", %ld mutated inputs run, %ld changed by the mutator", mutated, changed);
    std::printf("\n");
    if (mutations > 0 && t->mutate && changed * 2 < mutated) {
        std::fprintf(stderr, "fuzz_replay: %s: the mutator left most inputs unchanged\n", t->name);
        return 1;
    }
    return 0;
}
