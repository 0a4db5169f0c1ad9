#pragma once
// Building the icon strip and the music of a campaign from their text
// sources, shared by qelvarin-assets and 'qelvarin-data build'. Each asset is
// built on its own: a missing or broken icon source does not keep the music
// from being built, nor the other way round.
#include <algorithm>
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

// A file of the sources taken as it is (a decompiled campaign's pictures and
// music); the game reads it through the same checks first.
inline void copyPrebuilt(const fs::path& from, const fs::path& to) {
    Problem problem;
    auto bytes = readFileBytes(from, &problem, 16u << 20);
    if (!bytes) throw std::runtime_error(problem.text());
    writeAssetBytes(to, *bytes);
}

// The icon strip and its mask as pictures (art/rc1.bmp, art/rc1m.bmp), as
// decompile writes them; returns their paths in outDir.
inline std::vector<fs::path> copyIcons(const fs::path& artDir, const fs::path& outDir) {
    Problem problem;
    auto strip = readFileBytes(artDir / "rc1.bmp", &problem);
    bmp::Strip8 checked;
    if (!strip || !bmp::readStrip8(*strip, checked, &problem))
        throw std::runtime_error((artDir / "rc1.bmp").string() + ":0: not an icon strip the game reads (" +
                                 problem.text() + ")");
    if (pathAbsent(artDir / "rc1m.bmp"))
        throw std::runtime_error((artDir / "rc1m.bmp").string() + ":0: missing: the strip needs its mask");
    fs::create_directories(outDir);
    copyPrebuilt(artDir / "rc1.bmp", outDir / "rc1.bmp");
    copyPrebuilt(artDir / "rc1m.bmp", outDir / "rc1m.bmp");
    return {outDir / "rc1.bmp", outDir / "rc1m.bmp"};
}

// art/icons.txt -> rc1.bmp, rc1m.bmp (or art/rc1.bmp and art/rc1m.bmp as they
// are); every music/NAME.txt -> NAME.mid, and every music/NAME.mid as it is.
inline AssetReport buildAllAssets(const fs::path& src, const fs::path& outDir) {
    AssetReport r;
    const fs::path art = src / "art" / "icons.txt";
    if (pathAbsent(art) && !pathAbsent(src / "art" / "rc1.bmp")) {
        try {
            for (auto& p : copyIcons(src / "art", outDir)) r.written.push_back(p);
        } catch (const std::exception& e) {
            r.errors.push_back(e.what());
        }
    } else if (pathAbsent(art)) {
        r.errors.push_back(art.string() +
                           ":0: missing: the icon strip rc1.bmp and its mask rc1m.bmp are not built "
                           "(write art/icons.txt, or put the pictures in art/rc1.bmp and art/rc1m.bmp)");
    } else {
        try {
            for (auto& p : buildIcons(art, outDir)) r.written.push_back(p);
        } catch (const std::exception& e) {
            r.errors.push_back(e.what());
        }
    }
    const fs::path music = src / "music";
    std::vector<fs::path> songs, midis;
    if (isFolder(music)) {
        Problem error;
        const auto entries = listFolder(music, &error);
        if (!entries) r.errors.push_back(error.text());
        for (const FolderEntry& e : entries.value_or(std::vector<FolderEntry>{})) {
            if (e.path.extension() == ".txt") songs.push_back(e.path);
            if (e.path.extension() == ".mid") midis.push_back(e.path);
        }
    }
    std::sort(songs.begin(), songs.end());
    std::sort(midis.begin(), midis.end());
    if (songs.empty() && midis.empty())
        r.errors.push_back((music / "*.txt").string() + ":0: no song sources: no music is built");
    for (const fs::path& m : midis) {
        const fs::path out = outDir / m.filename();
        try {
            if (std::find_if(songs.begin(), songs.end(), [&](const fs::path& s) { return s.stem() == m.stem(); }) !=
                songs.end())
                throw std::runtime_error(m.string() + ":0: " + m.stem().string() + ".txt makes the same file: keep one of them");
            Problem problem;
            auto bytes = readFileBytes(m, &problem, 16u << 20);
            if (!bytes) throw std::runtime_error(problem.text());
            if (bytes->size() < 14 || std::string(bytes->begin(), bytes->begin() + 4) != "MThd")
                throw std::runtime_error(m.string() + ":0: not a Standard MIDI File");
            writeAssetBytes(out, *bytes);
            r.written.push_back(out);
        } catch (const std::exception& e) {
            r.errors.push_back(e.what());
        }
    }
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
