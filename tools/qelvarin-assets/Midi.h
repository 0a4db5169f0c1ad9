#pragma once
// Standard MIDI Files from a small text notation.
//
// Notation (UTF-8 text; a word starting with '#' starts a comment up to the end of the line):
//   name TEXT                      title stored in the file (ASCII)
//   tempo BPM                      quarter notes per minute
//   bar N                          sixteenths per bar: 16 = 4/4, 12 = 3/4, 8 = 2/4 (a multiple of 4)
//   track NAME channel C program P [velocity V] [volume V]
//                                  starts a part; the lines after it hold its notes
//   note tokens                    PITCH:LEN  a note, LEN in sixteenths (default: the previous LEN)
//                                  P1+P2+P3:LEN  a chord
//                                  r:LEN      a rest
//                                  |          a bar line: the part must stand on a bar boundary here
// PITCH is a note name with octave (C4 is middle C, MIDI 60): C D E F G A B,
// optionally followed by # or b, e.g. F#3, Bb4; or a MIDI number n36 (drums).
//
// Every part must be a whole number of bars long, and all parts equally long:
// the file then loops cleanly when played again from the start. Every note
// ends within the piece (a note-off for every note-on), and the end-of-track
// mark of every track sits exactly on the final bar line.
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qel::assets {

constexpr int kTicksPerQuarter = 480;
constexpr int kTicksPerSixteenth = kTicksPerQuarter / 4;

struct MidiEvent {
    std::uint32_t tick = 0;
    int order = 0;  // at equal ticks: 0 note-off, 1 others, 2 note-on
    std::vector<std::uint8_t> bytes;
};

struct MidiPart {
    std::string name;
    int channel = 0, program = 0, velocity = 90, volume = 100;
    std::vector<MidiEvent> events;
    std::uint32_t length = 0;  // ticks
};

struct MidiSong {
    std::string name;
    int tempo = 120;
    int bar = 16;
    std::vector<MidiPart> parts;
    std::uint32_t length = 0;  // ticks, equal for all parts
};

inline int parsePitch(const std::string& p) {
    if (p.size() >= 2 && p[0] == 'n') {
        int v = std::stoi(p.substr(1));
        if (v < 0 || v > 127) throw std::runtime_error("MIDI note out of range: " + p);
        return v;
    }
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (p.empty() || p[0] < 'A' || p[0] > 'G') throw std::runtime_error("bad pitch: " + p);
    int v = base[p[0] - 'A'];
    size_t i = 1;
    if (i < p.size() && p[i] == '#') {
        ++v;
        ++i;
    } else if (i < p.size() && p[i] == 'b') {
        --v;
        ++i;
    }
    if (i >= p.size()) throw std::runtime_error("pitch without octave: " + p);
    int octave = std::stoi(p.substr(i));
    int note = (octave + 1) * 12 + v;
    if (note < 0 || note > 127) throw std::runtime_error("pitch out of range: " + p);
    return note;
}

inline MidiSong parseSong(const std::string& text, const std::string& fileName) {
    MidiSong song;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    int lastLen = 4;
    auto fail = [&](const std::string& msg) {
        throw std::runtime_error(fileName + ":" + std::to_string(lineNo) + ": " + msg);
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // A comment starts with '#' at the start of a word ("C#4" is a pitch).
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line.erase(i);
                break;
            }
        }
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        try {
            if (first == "name") {
                std::getline(words >> std::ws, song.name);
                for (char c : song.name)
                    if (static_cast<unsigned char>(c) >= 0x80) fail("name must be ASCII");
            } else if (first == "tempo") {
                if (!(words >> song.tempo) || song.tempo < 20 || song.tempo > 300) fail("tempo 20..300");
            } else if (first == "bar") {
                if (!(words >> song.bar) || song.bar < 4 || song.bar > 32 || song.bar % 4 != 0)
                    fail("bar must be a multiple of 4 sixteenths, 4..32");
            } else if (first == "track") {
                MidiPart part;
                words >> part.name;
                std::string key;
                int value = 0;
                while (words >> key >> value) {
                    if (key == "channel" && value >= 0 && value <= 15)
                        part.channel = value;
                    else if (key == "program" && value >= 0 && value <= 127)
                        part.program = value;
                    else if (key == "velocity" && value >= 1 && value <= 127)
                        part.velocity = value;
                    else if (key == "volume" && value >= 0 && value <= 127)
                        part.volume = value;
                    else
                        fail("bad track setting " + key);
                }
                song.parts.push_back(part);
            } else {
                if (song.parts.empty()) fail("notes before the first track");
                MidiPart& part = song.parts.back();
                std::istringstream tokens(line);
                std::string tok;
                const auto barTicks = static_cast<std::uint32_t>(song.bar * kTicksPerSixteenth);
                while (tokens >> tok) {
                    if (tok == "|") {
                        if (part.length % barTicks != 0)
                            fail("bar line off the bar boundary in track " + part.name + ": this bar holds " +
                                 std::to_string(part.length % barTicks / kTicksPerSixteenth) +
                                 " sixteenths, a bar has " + std::to_string(song.bar));
                        continue;
                    }
                    std::string pitches = tok;
                    if (auto colon = tok.find(':'); colon != std::string::npos) {
                        pitches = tok.substr(0, colon);
                        lastLen = std::stoi(tok.substr(colon + 1));
                        if (lastLen < 1 || lastLen > 64) fail("length 1..64 sixteenths: " + tok);
                    }
                    const auto dur = static_cast<std::uint32_t>(lastLen * kTicksPerSixteenth);
                    if (pitches != "r") {
                        std::istringstream ps(pitches);
                        std::string p;
                        while (std::getline(ps, p, '+')) {
                            int pitch = 0;
                            try {
                                pitch = parsePitch(p);
                            } catch (const std::runtime_error& e) {
                                fail(std::string(e.what()) +
                                     " (pitches are A..G with # or b and an octave, "
                                     "like F#5, or n36 for a MIDI number)");
                            }
                            auto note = static_cast<std::uint8_t>(pitch);
                            auto ch = static_cast<std::uint8_t>(part.channel);
                            part.events.push_back({part.length,
                                                   2,
                                                   {static_cast<std::uint8_t>(0x90 | ch), note,
                                                    static_cast<std::uint8_t>(part.velocity)}});
                            // Ended slightly before the next note so that repeated notes re-strike.
                            part.events.push_back(
                                {part.length + dur - 10, 0, {static_cast<std::uint8_t>(0x80 | ch), note, 0}});
                        }
                    }
                    part.length += dur;
                }
            }
        } catch (const std::invalid_argument&) {
            fail("bad number");
        } catch (const std::out_of_range&) {
            fail("number too large");
        }
    }
    if (song.parts.empty()) fail("no tracks");
    const auto barTicks = static_cast<std::uint32_t>(song.bar * kTicksPerSixteenth);
    song.length = song.parts.front().length;
    for (const MidiPart& p : song.parts) {
        if (p.length == 0 || p.length % barTicks != 0)
            throw std::runtime_error(fileName + ": track " + p.name + " does not end on a bar line");
        if (p.length != song.length)
            throw std::runtime_error(fileName + ": track " + p.name + " is " +
                                     std::to_string(p.length / barTicks) + " bars long, the first track " +
                                     std::to_string(song.length / barTicks) +
                                     ": every track must be equally long");
    }
    return song;
}

namespace detail {
inline void putVarLen(std::vector<std::uint8_t>& o, std::uint32_t v) {
    std::uint8_t buf[5];
    int n = 0;
    buf[n++] = static_cast<std::uint8_t>(v & 0x7F);
    while ((v >>= 7) != 0) buf[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
    while (n > 0) o.push_back(buf[--n]);
}
inline void putBE(std::vector<std::uint8_t>& o, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) o.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
inline std::vector<std::uint8_t> metaText(std::uint8_t type, const std::string& s) {
    std::vector<std::uint8_t> b{0xFF, type};
    putVarLen(b, static_cast<std::uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return b;
}
inline void putTrack(std::vector<std::uint8_t>& o, std::vector<MidiEvent> events, std::uint32_t end) {
    std::stable_sort(events.begin(), events.end(), [](const MidiEvent& a, const MidiEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    events.push_back({end, 3, {0xFF, 0x2F, 0x00}});  // end of track on the last bar line
    std::vector<std::uint8_t> body;
    std::uint32_t now = 0;
    for (const MidiEvent& e : events) {
        putVarLen(body, e.tick - now);
        now = e.tick;
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    o.insert(o.end(), {'M', 'T', 'r', 'k'});
    putBE(o, static_cast<std::uint32_t>(body.size()), 4);
    o.insert(o.end(), body.begin(), body.end());
}
}  // namespace detail

// Format 1: a conductor track (title, tempo, metre) and one track per part.
inline std::vector<std::uint8_t> encodeSong(const MidiSong& song) {
    std::vector<std::uint8_t> o{'M', 'T', 'h', 'd'};
    detail::putBE(o, 6, 4);
    detail::putBE(o, 1, 2);
    detail::putBE(o, static_cast<std::uint32_t>(song.parts.size() + 1), 2);
    detail::putBE(o, kTicksPerQuarter, 2);

    std::vector<MidiEvent> conductor;
    conductor.push_back({0, 1, detail::metaText(0x03, song.name)});
    const std::uint32_t usPerQuarter = 60000000u / static_cast<std::uint32_t>(song.tempo);
    conductor.push_back(
        {0,
         1,
         {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(usPerQuarter >> 16),
          static_cast<std::uint8_t>(usPerQuarter >> 8), static_cast<std::uint8_t>(usPerQuarter)}});
    conductor.push_back({0, 1, {0xFF, 0x58, 0x04, static_cast<std::uint8_t>(song.bar / 4), 2, 24, 8}});
    detail::putTrack(o, conductor, song.length);

    for (const MidiPart& p : song.parts) {
        std::vector<MidiEvent> ev = p.events;
        auto ch = static_cast<std::uint8_t>(p.channel);
        ev.push_back({0, 1, detail::metaText(0x03, p.name)});
        ev.push_back({0, 1, {static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(p.program)}});
        ev.push_back({0, 1, {static_cast<std::uint8_t>(0xB0 | ch), 7, static_cast<std::uint8_t>(p.volume)}});
        detail::putTrack(o, ev, song.length);
    }
    return o;
}

}  // namespace qel::assets
