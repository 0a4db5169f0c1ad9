#pragma once
// The commands of the event scripts (briefings and epilogues): a record is a
// three-character command code followed by its argument. The campaign flow
// runs them, `qelvarin-data check` knows them and the join scan looks for
// them through this one table.
#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

enum class ScriptCommand : std::uint8_t {
    Unknown,       // not a command: the flow skips it, check reports it
    WaitForClick,  // &01
    WriteText,     // &02 text
    SetMusic,      // &03 music name (empty stops the music)
    ShowScene,     // &04
    HideScreens,   // &05
    EndCampaign,   // &06 (in an epilogue)
    ClearPicture,  // &07
    Join,          // &08 own roster entry 1..20
    PictureLeft,   // &10 picture
    PictureRight,  // &11 picture
    SetScene,      // &12 scene number
    WriteStrength, // &14
    EndScript,     // &99
};

// The command of a record, by its first three bytes.
ScriptCommand scriptCommandOf(std::string_view record);
// The argument of a record: what follows the three command bytes.
std::string_view scriptArgument(std::string_view record);
// The code of a command ("&03"); empty for Unknown.
std::string_view scriptCommandCode(ScriptCommand command);
// Every known code, for messages: "&01..&08, &10, &11, &12, &14, &99".
std::string knownScriptCommands();

}  // namespace qel
