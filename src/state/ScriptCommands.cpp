/*
 * Maps the three-character script codes to commands through one table. scriptCommandOf looks a
 * code up, scriptCommandCode finds the code for a command, and knownScriptCommands lists every
 * code for messages. The table must stay sorted by code number, because the listing only collapses
 * runs of adjacent entries.
 */
#include "state/ScriptCommands.h"

#include <array>
#include <utility>

namespace qel {

namespace {

constexpr std::array<std::pair<std::string_view, ScriptCommand>, 13> kCommands{{
    {"&01", ScriptCommand::WaitForClick},
    {"&02", ScriptCommand::WriteText},
    {"&03", ScriptCommand::SetMusic},
    {"&04", ScriptCommand::ShowScene},
    {"&05", ScriptCommand::HideScreens},
    {"&06", ScriptCommand::EndCampaign},
    {"&07", ScriptCommand::ClearPicture},
    {"&08", ScriptCommand::Join},
    {"&10", ScriptCommand::PictureLeft},
    {"&11", ScriptCommand::PictureRight},
    {"&12", ScriptCommand::SetScene},
    {"&14", ScriptCommand::WriteStrength},
    {"&99", ScriptCommand::EndScript},
}};

}  // namespace

ScriptCommand scriptCommandOf(std::string_view record) {
    // A record shorter than three characters is compared whole, so it matches no code and gives
    // Unknown.
    const std::string_view code = record.substr(0, 3);
    for (const auto& [c, command] : kCommands)
        if (c == code) return command;
    return ScriptCommand::Unknown;
}

std::string_view scriptArgument(std::string_view record) {
    return record.size() > 3 ? record.substr(3) : std::string_view{};
}

std::string_view scriptCommandCode(ScriptCommand command) {
    for (const auto& [c, known] : kCommands)
        if (known == command) return c;
    // Unknown has no table row, so it falls through to an empty code.
    return {};
}

std::string knownScriptCommands() {
    // A run of four or more consecutive numbers is written as a range.
    auto number = [](std::string_view c) { return (c[1] - '0') * 10 + (c[2] - '0'); };
    std::string out;
    std::size_t i = 0;
    while (i < kCommands.size()) {
        std::size_t j = i;
        while (j + 1 < kCommands.size() && number(kCommands[j + 1].first) == number(kCommands[j].first) + 1) ++j;
        for (std::size_t k = i; k <= j; ++k) {
            // In a run of four or more, only its first and last codes are printed, joined by "..".
            // The three-code run &10, &11, &12 stays comma-separated.
            if (j - i >= 3 && k > i && k < j) continue;
            if (!out.empty()) out += (j - i >= 3 && k == j) ? ".." : ", ";
            out += kCommands[k].first;
        }
        i = j + 1;
    }
    return out;
}

}  // namespace qel
