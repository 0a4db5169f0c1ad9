#pragma once
// Building the icon strip and the music of a campaign from their text
// sources, shared by qelvarin-assets and 'qelvarin-data build'. Each asset is
// built on its own: a missing or broken icon source does not keep the music
// from being built, nor the other way round.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "IconStrip.h"
#include "Midi.h"
#include "state/FilesIo.h"

namespace qel::assets {

namespace fs = std::filesystem;

inline std::string readSourceText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Written to a temporary file and renamed into place (as every file of the
// game is written), so a failed write leaves the old file whole.
inline void writeAssetBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    Problem problem;
    if (!writeFileAtomically(p, bytes, &problem)) throw std::runtime_error("cannot write " + problem.text());
}

// Writes outDir/rc1.bmp and outDir/rc1m.bmp; returns their paths.
inline std::vector<fs::path> buildIcons(const fs::path& art, const fs::path& outDir) {
    IconArt a = parseIconArt(readSourceText(art), art.string());
    fs::create_directories(outDir);
    std::vector<std::uint8_t> strip = encodeIconStrip(a);
    // The game reads the strip through the same checks; a strip it would
    // treat as absent is never written.
    bmp::Strip8 checked;
    Problem why;
    if (!bmp::readStrip8(strip, checked, &why))
        throw std::runtime_error(art.string() + ": the strip built from it breaks the 8-bit layout (" +
                                 why.text() + ")");
    writeAssetBytes(outDir / "rc1.bmp", strip);
    writeAssetBytes(outDir / "rc1m.bmp", encodeIconMask(a));
    return {outDir / "rc1.bmp", outDir / "rc1m.bmp"};
}

inline void buildSong(const fs::path& src, const fs::path& out) {
    MidiSong s = parseSong(readSourceText(src), src.string());
    if (out.has_parent_path()) fs::create_directories(out.parent_path());
    writeAssetBytes(out, encodeSong(s));
}

struct AssetReport {
    std::vector<fs::path> written;
    std::vector<std::string> errors;  // one message per asset that could not be built
};

// art/icons.txt -> rc1.bmp, rc1m.bmp; every music/NAME.txt -> NAME.mid.
inline AssetReport buildAllAssets(const fs::path& src, const fs::path& outDir) {
    AssetReport r;
    const fs::path art = src / "art" / "icons.txt";
    if (pathAbsent(art)) {
        r.errors.push_back(art.string() +
                           ":0: missing: the icon strip rc1.bmp and its mask rc1m.bmp are not built");
    } else {
        try {
            for (auto& p : buildIcons(art, outDir)) r.written.push_back(p);
        } catch (const std::exception& e) {
            r.errors.push_back(e.what());
        }
    }
    const fs::path music = src / "music";
    std::vector<fs::path> songs;
    if (isFolder(music)) {
        Problem error;
        const auto entries = listFolder(music, &error);
        if (!entries) r.errors.push_back(error.text());
        for (const FolderEntry& e : entries.value_or(std::vector<FolderEntry>{}))
            if (e.path.extension() == ".txt") songs.push_back(e.path);
    }
    std::sort(songs.begin(), songs.end());
    if (songs.empty())
        r.errors.push_back((music / "*.txt").string() + ":0: no song sources: no music is built");
    for (const fs::path& s : songs) {
        const fs::path out = outDir / (s.stem().string() + ".mid");
        try {
            buildSong(s, out);
            r.written.push_back(out);
        } catch (const std::exception& e) {
            r.errors.push_back(e.what());
        }
    }
    return r;
}

}  // namespace qel::assets
