#pragma once
// Field tables of the records that outside files hold: for every named word
// its name (accessor, JSON view, messages), word index, source key and row
// of the limits table. The decoders, the save verifier, the JSON views of
// the tools, the readable sources (compile and decompile) and check all
// iterate these tables, so a field is described once (RecordLayout.h).
#include <array>
#include <cstdint>
#include <string_view>

#include "state/FilesUnitStage.h"
#include "state/RecordLayout.h"
#include "state/ValueLimits.h"

namespace qel {

// When the decompiler writes a source key.
enum class SourceUse : std::uint8_t {
    Always,   // an authored value: always written
    WhenSet,  // a word the game writes during play: written only when not 0
};

// One named word of a record.
struct RecordField {
    std::string_view name;    // accessor and JSON name: "turnRate"
    int word;                 // index into the record's word array
    std::string_view key;     // key in the readable sources: "turn_rate"
    const ValueLimit* limit;  // what the game accepts (and advises)
    SourceUse source;
};

// Word-only view of a record without source keys (ship records, unit blocks).
struct WordField {
    std::string_view name;
    int word;
};

namespace fields {

#define QEL_RECORD_FIELD(name, word, key, limit, use) \
    RecordField{#name, word, key, &limits::limit, SourceUse::use},
#define QEL_WORD_FIELD(name, word) WordField{#name, word},

inline constexpr RecordField kShipType[] = {QEL_SHIP_TYPE_FIELDS(QEL_RECORD_FIELD)};
inline constexpr RecordField kCommander[] = {QEL_COMMANDER_FIELDS(QEL_RECORD_FIELD)};
inline constexpr WordField kShip[] = {QEL_SHIP_FIELDS(QEL_WORD_FIELD)};
inline constexpr WordField kUnitBlock[] = {QEL_UNIT_BLOCK_FIELDS(QEL_WORD_FIELD)};

#undef QEL_RECORD_FIELD
#undef QEL_WORD_FIELD

// One value of a stage file's unit entry. Out of play an entry keeps what
// the file holds (only its commander is bounded, `limit`); in play each value
// is bounded by `inPlay`.
struct StageUnitField {
    std::string_view name;  // JSON name and the decoder's field name
    std::string_view key;   // key in a unit's inline table of the sources
    std::int16_t StageUnitEntry::*member;
    const ValueLimit* limit;   // every entry (nullptr: none)
    const ValueLimit* inPlay;  // a unit in play
    std::string_view meaning;  // for the source's messages
};

// In file order (every entry holds these six words).
inline constexpr StageUnitField kStageUnit[] = {
    {"x", "x", &StageUnitEntry::x, nullptr, &limits::kPosition, "position on the 2000 x 2000 map"},
    {"y", "y", &StageUnitEntry::y, nullptr, &limits::kPosition, "position on the 2000 x 2000 map"},
    {"shipCount", "ships", &StageUnitEntry::shipCount, &limits::kShipCount, &limits::kShipCountInPlay,
     "ships of a fleet or guns of a battery"},
    {"heading", "heading", &StageUnitEntry::heading, nullptr, &limits::kHeading,
     "degrees: 0 down, 90 left, 180 up, 270 right"},
    {"inUse", "in_use", &StageUnitEntry::inUse, &limits::kInUse, &limits::kInUse, "1 in play, 0 not used"},
    {"commander", "commander", &StageUnitEntry::commander, &limits::kCommander, &limits::kCommanderInPlay,
     "commander number of this side"},
};

// The row of kStageUnit of a member.
constexpr const StageUnitField& stageUnitField(std::int16_t StageUnitEntry::*member) {
    for (const auto& f : kStageUnit)
        if (f.member == member) return f;
    return kStageUnit[0];
}

}  // namespace fields

}  // namespace qel
