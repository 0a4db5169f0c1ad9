#pragma once
// qelvarin-sim --campaign: a whole scenario played without a window by a
// player who leaves every fleet to the computer.
#include <array>
#include <cstdint>
#include <filesystem>

#include "state/StageSetup.h"

namespace qel::sim {

struct CampaignOptions {
    std::filesystem::path data;
    int scenario = 1;
    std::uint32_t seed = 1;
    Abilities player = kBaseAbility;
    long steps = 200000;  // simulation steps per operation before it counts as undecided
    bool writeScores = false;
    bool checkInvariants = false;  // after every tick of every battle (InvariantWatch)
    int jobs = 1;                  // threads for the seeds of campaignSeries
    std::filesystem::path plot;    // campaignSeries draws its funnel there (--plot)
};

// Prints the JSON of one campaign; returns the exit status.
int campaignSingle(const CampaignOptions& o);
// Prints how many of `runs` seeds completed the campaign and where the
// others ended. The seeds are played on o.jobs threads; the output, and the
// score files written, are the same whatever their number.
int campaignSeries(const CampaignOptions& o, int runs);

}  // namespace qel::sim
