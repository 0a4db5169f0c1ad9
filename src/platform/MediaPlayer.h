#pragma once
// The music player: MIDI files played through FluidSynth with a General MIDI
// soundfont. open waits until the file is loaded, play reports the end of
// the piece through onNotify (true = played to its end), close stops. On a
// machine without an audio device or soundfont it stays silent, says so once
// on standard error, and never blocks or crashes.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_audio_driver_t;
struct _fluid_player_t;

namespace qel::platform {

class MediaPlayer : public QObject {
    Q_OBJECT
public:
    explicit MediaPlayer(QObject* parent = nullptr);
    ~MediaPlayer() override;

    // Whether a piece starts over at its end by itself. FluidSynth's player
    // reports the end of a piece only once the last notes have died away
    // (seconds after the last beat), so restarting on the notification
    // leaves a gap; a looping player jumps back at the end of the tracks.
    // A looping piece is never reported as finished. Off by default.
    void setLoop(bool on);
    bool loop() const { return loop_; }
    // Opens a MIDI file (closing any open one). False when it cannot be read.
    bool open(const QString& path);
    bool isOpen() const { return open_; }
    QString fileName() const { return fileName_; }
    // Plays from the start (or from where it stopped); the end is notified.
    void play();
    void close();
    bool silent() const { return silent_; }
    // Play requests on an open file, sounding or silent.
    int plays() const { return plays_; }

    std::function<void(bool success)> onNotify;

    // The soundfont found on this machine, or empty.
    static std::string findSoundfont();
    // Renders the first frames of a MIDI file to memory with the game's
    // synth settings and returns the peak sample, or -1 when the file or the
    // soundfont cannot be loaded. For checks without an audio device.
    static float renderPeak(const QString& path, int frames);
    // Renders a MIDI file to memory as the game plays it (looping or not)
    // and returns the peak of each window of windowFrames frames at 44.1 kHz;
    // empty when the file or the soundfont cannot be loaded.
    static std::vector<float> renderLevels(const QString& path, int windows, int windowFrames, bool loop);

private:
    bool ensureSynth();
    void poll();

    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;
    _fluid_audio_driver_t* driver_ = nullptr;
    _fluid_player_t* player_ = nullptr;
    bool triedSynth_ = false;
    bool silent_ = false;
    bool open_ = false;
    bool playing_ = false;
    bool loop_ = false;
    int plays_ = 0;
    QString fileName_;
    QTimer poll_;
};

}  // namespace qel::platform
