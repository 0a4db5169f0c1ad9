/*
 * Plays MIDI music through FluidSynth: one synth and audio driver are made lazily on the first
 * open and then kept, and each open creates a player for its file on that synth. When there is no
 * soundfont or no audio device, or QEL_NO_AUDIO is set, open and play still succeed, so callers go
 * on unchanged. A 100 ms timer watches a playing player and calls onNotify(true) when it finishes.
 * renderLevels and renderPeak build a separate synth without a driver to measure a file's loudness
 * offline.
 */
#include "platform/MediaPlayer.h"

#include <fluidsynth.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace qel::platform {

namespace {
// FluidSynth logs every failed audio backend; keep only real errors quiet.
void quietLog(int, const char*, void*) {}
}  // namespace

MediaPlayer::MediaPlayer(QObject* parent) : QObject(parent) {
    poll_.setInterval(100);
    connect(&poll_, &QTimer::timeout, this, &MediaPlayer::poll);
}

MediaPlayer::~MediaPlayer() {
    // Players go first, then the driver that pulls from the synth, then the synth and its
    // settings.
    close();
    if (driver_) delete_fluid_audio_driver(driver_);
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
}

std::string MediaPlayer::findSoundfont() {
    namespace fs = std::filesystem;
    std::vector<fs::path> dirs;
    if (const char* env = std::getenv("QEL_SOUNDFONT"); env && *env) {
        // An existing QEL_SOUNDFONT path wins over every searched folder.
        if (std::error_code ec; fs::exists(env, ec)) return env;
    }
    const char* xdg = std::getenv("XDG_DATA_DIRS");
    std::string list = xdg && *xdg ? xdg : "/usr/local/share:/usr/share";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        // Empty entries are skipped: "a::b" searches a/sounds/sf2 and b/sounds/sf2.
        if (end > start) dirs.emplace_back(fs::path(list.substr(start, end - start)) / "sounds/sf2");
        start = end + 1;
    }
    // The game's own installation prefix (<prefix>/bin/qelvarin).
    if (QCoreApplication::instance())
        dirs.emplace_back(fs::path(QCoreApplication::applicationDirPath().toStdString()) /
                          "../share/sounds/sf2");
    dirs.emplace_back("/usr/share/sounds/sf2");
    dirs.emplace_back("/usr/share/soundfonts");
    for (const auto& d : dirs) {
        // Folders are tried in order and, within each folder, these names in order; the first
        // existing file is returned, otherwise an empty string.
        for (const char* name : {"TimGM6mb.sf2", "FluidR3_GM.sf2", "default-GM.sf2"}) {
            std::error_code ec;
            if (fs::exists(d / name, ec)) return (d / name).string();
        }
    }
    return {};
}

namespace {
constexpr double kGain = 1.0;  // FluidSynth's default 0.2 is too quiet for the game's music
}

namespace {
// A player for one file; -1 loops for ever, 1 plays once.
fluid_player_t* newPlayer(fluid_synth_t* synth, const QString& path, bool loop) {
    fluid_player_t* player = new_fluid_player(synth);
    if (!player) return nullptr;
    if (fluid_player_add(player, path.toLocal8Bit().constData()) == FLUID_FAILED) {
        delete_fluid_player(player);
        return nullptr;
    }
    fluid_player_set_loop(player, loop ? -1 : 1);
    return player;
}
}  // namespace

std::vector<float> MediaPlayer::renderLevels(const QString& path, int windows, int windowFrames, bool loop) {
    std::vector<float> levels;
    const std::string sf = findSoundfont();
    // Any missing input gives an empty result rather than levels of silence.
    if (sf.empty() || !QFileInfo(path).isFile() || windows <= 0 || windowFrames <= 0) return levels;
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.gain", kGain);
    fluid_settings_setnum(settings, "synth.sample-rate", 44100.0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (synth && fluid_synth_sfload(synth, sf.c_str(), 1) != FLUID_FAILED) {
        fluid_player_t* player = newPlayer(synth, path, loop);
        if (player && fluid_player_play(player) == FLUID_OK) {
            // Without an audio driver the player advances as the synth renders.
            std::vector<float> left(static_cast<size_t>(windowFrames)), right(left.size());
            levels.reserve(static_cast<size_t>(windows));
            for (int w = 0; w < windows; ++w) {
                // Each window renders windowFrames stereo frames and keeps the largest absolute
                // sample of either channel.
                fluid_synth_write_float(synth, windowFrames, left.data(), 0, 1, right.data(), 0, 1);
                float peak = 0;
                for (size_t i = 0; i < left.size(); ++i)
                    peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
                levels.push_back(peak);
            }
            fluid_player_stop(player);
        }
        if (player) delete_fluid_player(player);
    }
    if (synth) delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return levels;
}

float MediaPlayer::renderPeak(const QString& path, int frames) {
    // Frames are rounded up to whole 512-frame windows, so 1000 frames render 2 windows, or 1024
    // frames; -1 means nothing could be rendered.
    const auto levels = renderLevels(path, (frames + 511) / 512, 512, false);
    if (levels.empty()) return -1;
    return *std::max_element(levels.begin(), levels.end());
}

bool MediaPlayer::ensureSynth() {
    if (synth_) return true;
    if (triedSynth_) return false;
    // Set before any attempt, so a failed setup is not retried on each open.
    triedSynth_ = true;
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
        fluid_set_log_function(level, quietLog, nullptr);
    }
    const std::string sf = findSoundfont();
    const char* off = std::getenv("QEL_NO_AUDIO");
    // Any non-empty QEL_NO_AUDIO other than "0" turns music off.
    if (sf.empty() || (off && *off && std::string(off) != "0")) {
        std::fprintf(stderr, "qelvarin: %s; music is off\n",
                     sf.empty() ? "no General MIDI soundfont found" : "audio switched off");
        silent_ = true;
        return false;
    }
    settings_ = new_fluid_settings();
    fluid_settings_setnum(settings_, "synth.gain", kGain);
    synth_ = new_fluid_synth(settings_);
    if (!synth_ || fluid_synth_sfload(synth_, sf.c_str(), 1) == FLUID_FAILED) {
        std::fprintf(stderr, "qelvarin: the soundfont %s could not be loaded; music is off\n", sf.c_str());
        silent_ = true;
        return false;
    }
    driver_ = new_fluid_audio_driver(settings_, synth_);
    if (!driver_) {
        std::fprintf(stderr, "qelvarin: no audio device; music is off\n");
        // The synth is kept without a driver and true is still returned; open checks driver_ and
        // stays silent.
        silent_ = true;
    }
    return true;
}

bool MediaPlayer::open(const QString& path) {
    close();
    if (!QFileInfo(path).isFile()) return false;
    fileName_ = path;
    open_ = true;
    // open returns false only when path is not a file; a silent setup or an unplayable file still
    // counts as open.
    if (!ensureSynth() || !driver_) return true;  // silent: open succeeds, nothing sounds
    player_ = newPlayer(synth_, path, loop_);
    if (!player_) {
        std::fprintf(stderr, "qelvarin: %s is not a playable MIDI file\n", path.toLocal8Bit().constData());
    }
    return true;
}

void MediaPlayer::play() {
    if (!open_) return;
    // plays_ counts every play of an open file, silent ones included.
    ++plays_;
    if (!player_) return;  // silent
    if (fluid_player_get_status(player_) == FLUID_PLAYER_DONE) {
        // Rewind: a finished player is replaced by a fresh one on the same file.
        fluid_player_stop(player_);
        fluid_player_join(player_);
        delete_fluid_player(player_);
        player_ = newPlayer(synth_, fileName_, loop_);
        if (!player_) return;
    }
    fluid_player_play(player_);
    playing_ = true;
    poll_.start();
}

void MediaPlayer::setLoop(bool on) {
    loop_ = on;
    if (player_) fluid_player_set_loop(player_, on ? -1 : 1);
}

void MediaPlayer::poll() {
    if (!player_ || !playing_) {
        poll_.stop();
        return;
    }
    if (fluid_player_get_status(player_) == FLUID_PLAYER_DONE) {
        playing_ = false;
        poll_.stop();
        // Only a player that reaches its end notifies; close stops the timer, so closing never
        // calls onNotify.
        if (onNotify) onNotify(true);
    }
}

void MediaPlayer::close() {
    poll_.stop();
    playing_ = false;
    if (player_) {
        fluid_player_stop(player_);
        fluid_player_join(player_);
        delete_fluid_player(player_);
        player_ = nullptr;
        // All channels are silenced, so notes that the stopped player left sounding are cut off.
        if (synth_) fluid_synth_all_sounds_off(synth_, -1);
    }
    open_ = false;
    fileName_.clear();
}

}  // namespace qel::platform
