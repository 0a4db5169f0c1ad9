#pragma once
// The game speed as the player chooses it: a few steps named as multiples of
// the default speed (the battle timer's interval is gameSpeed + 1 ms, 101 ms
// by default) and the fastest, where the timer runs every millisecond.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace qel {

struct SpeedStep {
    int gameSpeed;      // as GameState::gameSpeed and the settings file hold it
    const char* label;  // UTF-8
};

inline constexpr int kDefaultGameSpeed = 100;
// Slowest first.
inline constexpr std::array<SpeedStep, 8> kSpeedSteps = {{
    {201, "×0.5"},
    {134, "×0.75"},
    {kDefaultGameSpeed, "×1"},
    {66, "×1.5"},
    {50, "×2"},
    {33, "×3"},
    {24, "×4"},
    {0, "最速"},
}};

// How many times faster than the default a speed runs.
inline double speedMultiple(int gameSpeed) {
    return (kDefaultGameSpeed + 1.0) / (gameSpeed + 1.0);
}

// The step nearest to a speed (by ratio), for a speed from the settings file
// that is no step of its own.
inline int nearestSpeedStep(int gameSpeed) {
    int best = 0;
    double bestDistance = 1e9;
    for (int i = 0; i < static_cast<int>(kSpeedSteps.size()); ++i) {
        const double d =
            std::fabs(std::log(speedMultiple(kSpeedSteps[static_cast<std::size_t>(i)].gameSpeed) / speedMultiple(gameSpeed)));
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// The speed's name: its step's label, else the multiple with two figures.
inline std::string speedLabel(int gameSpeed) {
    for (const SpeedStep& s : kSpeedSteps)
        if (s.gameSpeed == gameSpeed) return s.label;
    char text[32];
    std::snprintf(text, sizeof text, "×%.2g", speedMultiple(gameSpeed));
    return text;
}

// The next step faster (direction +1) or slower (-1) than a speed, staying at
// the ends.
inline int steppedSpeed(int gameSpeed, int direction) {
    const int last = static_cast<int>(kSpeedSteps.size()) - 1;
    int i = nearestSpeedStep(gameSpeed);
    // A speed between two steps goes to the nearer step in its direction first.
    const double here = speedMultiple(gameSpeed), nearest = speedMultiple(kSpeedSteps[static_cast<std::size_t>(i)].gameSpeed);
    const bool onStep = kSpeedSteps[static_cast<std::size_t>(i)].gameSpeed == gameSpeed;
    if (onStep || (direction > 0 ? nearest <= here : nearest >= here)) i += direction > 0 ? 1 : -1;
    if (i < 0) i = 0;
    if (i > last) i = last;
    return kSpeedSteps[static_cast<std::size_t>(i)].gameSpeed;
}

}  // namespace qel
