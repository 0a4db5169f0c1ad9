// qelvarin-assets: builds the campaign's icon strip and music from their text sources.
//   qelvarin-assets icons ART.txt OUTDIR     writes OUTDIR/rc1.bmp and OUTDIR/rc1m.bmp
//   qelvarin-assets music SONG.txt OUT.mid   writes one Standard MIDI File
//   qelvarin-assets all CAMPAIGNDIR OUTDIR   art/icons.txt and every music/*.txt
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "IconStrip.h"
#include "Midi.h"

namespace fs = std::filesystem;
using namespace qel::assets;

namespace {

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    fs::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, p);
}

void buildIcons(const fs::path& art, const fs::path& outDir) {
    IconArt a = parseIconArt(readText(art), art.string());
    fs::create_directories(outDir);
    writeBytes(outDir / "rc1.bmp", encodeIconStrip(a));
    writeBytes(outDir / "rc1m.bmp", encodeIconMask(a));
}

void buildSong(const fs::path& src, const fs::path& out) {
    MidiSong s = parseSong(readText(src), src.string());
    if (out.has_parent_path()) fs::create_directories(out.parent_path());
    writeBytes(out, encodeSong(s));
}

int usage() {
    std::cerr << "usage: qelvarin-assets icons ART.txt OUTDIR\n"
                 "       qelvarin-assets music SONG.txt OUT.mid\n"
                 "       qelvarin-assets all CAMPAIGNDIR OUTDIR\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return usage();
    std::string cmd = argv[1];
    try {
        if (cmd == "icons") {
            buildIcons(argv[2], argv[3]);
        } else if (cmd == "music") {
            buildSong(argv[2], argv[3]);
        } else if (cmd == "all") {
            fs::path src = argv[2], out = argv[3];
            buildIcons(src / "art" / "icons.txt", out);
            for (const auto& e : fs::directory_iterator(src / "music"))
                if (e.path().extension() == ".txt")
                    buildSong(e.path(), out / (e.path().stem().string() + ".mid"));
        } else {
            return usage();
        }
    } catch (const std::exception& e) {
        std::cerr << "qelvarin-assets: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
