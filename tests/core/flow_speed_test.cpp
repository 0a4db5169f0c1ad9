// The game speed's steps, names and the +/- stepping.
#include <gtest/gtest.h>

#include <string>

#include "flow/GameSpeed.h"

using namespace qel;

TEST(GameSpeed, StepsAreNamedByTheirMultipleOfTheDefault) {
    for (const SpeedStep& s : kSpeedSteps) {
        EXPECT_EQ(speedLabel(s.gameSpeed), s.label);
        if (s.gameSpeed == 0) continue;
        // The label's multiple within 3 % of the timer's.
        const double named = std::stod(std::string(s.label).substr(std::string("×").size()));
        EXPECT_NEAR(speedMultiple(s.gameSpeed) / named, 1.0, 0.03) << s.label;
    }
    // Speeds from the settings file that are no step: the multiple, and the nearest step.
    const struct {
        int speed;
        const char* label;
        int nearest;
    } cases[] = {{1000, "×0.1", 0}, {300, "×0.34", 0}, {120, "×0.83", 1}, {80, "×1.2", 3}, {5, "×17", 6}, {20, "×4.8", 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(speedLabel(c.speed), c.label) << c.speed;
        EXPECT_EQ(nearestSpeedStep(c.speed), c.nearest) << c.speed;
    }
}

TEST(GameSpeed, PlusAndMinusGoStepByStepAndStayAtTheEnds) {
    const struct {
        int from, direction, to;
    } cases[] = {
        {100, +1, 66}, {100, -1, 134}, {24, +1, 0},   {0, +1, 0},    {201, -1, 201}, {0, -1, 24},
        {1000, +1, 201}, {1000, -1, 201}, {80, +1, 66}, {80, -1, 100}, {120, +1, 100}, {120, -1, 134},
    };
    for (const auto& c : cases) EXPECT_EQ(steppedSpeed(c.from, c.direction), c.to) << c.from << " " << c.direction;
}
