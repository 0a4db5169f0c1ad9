#pragma once
// The named words of each record, one list per record. GameState.h makes
// the accessors from these lists, the field tables (RecordFields.h) make the
// JSON views, the source keys and the limits from them, so a field's name
// and word index are written here once.
//
// Every entry is F(name, word, ...): `name` is the accessor and the field's
// name in the JSON views and messages, `word` its index in the record's word
// array. The records the readable sources hold add the source key, the row of
// the limits table (state/ValueLimits.h, namespace qel::limits) and when the
// decompiler writes the key (Always, or WhenSet for words the game writes
// during play, written only when not 0).

// One ship of a fleet or one gun of a battery (ShipRecord::w, word 0 first).
#define QEL_SHIP_FIELDS(F) \
    F(x, 1)                \
    F(y, 2)                \
    F(jitterX, 3)          \
    F(jitterY, 4)          \
    F(heading, 5)          \
    F(stationX, 9)         \
    F(stationY, 10)        \
    F(stationHeading, 11)  \
    F(alive, 15)           \
    F(shotPending, 16)     \
    F(type, 17)            \
    F(speed, 18)           \
    F(halfSpeed, 19)       \
    F(turnRate, 20)        \
    F(attack, 21)          \
    F(defence, 22)         \
    F(maxDurability, 23)   \
    F(durability, 24)      \
    F(offsetX, 26)         \
    F(offsetY, 27)         \
    F(shotPhase, 28)       \
    F(shotUnit, 29)        \
    F(shotShip, 30)        \
    F(shotRange, 31)       \
    F(shotAspect, 32)      \
    F(relativeHeading, 35) \
    F(reload, 36)

// The unit block (the index into UnitBlock::w, like the other records; its
// word(n) access counts from 1).
#define QEL_UNIT_BLOCK_FIELDS(F) \
    F(disorder, 1)               \
    F(stragglers, 2)             \
    F(destX, 4)                  \
    F(destY, 5)                  \
    F(orderedHeading, 6)         \
    F(x, 7)                      \
    F(y, 8)                      \
    F(slot, 9)                   \
    F(shipCount, 10)             \
    F(heading, 12)               \
    F(speed, 14)                 \
    F(halfSpeed, 15)             \
    F(forwardArc, 16)            \
    F(attackAllowed, 17)         \
    F(autoHeading, 18)           \
    F(target, 19)                \
    F(headingFixed, 20)          \
    F(formation, 22)             \
    F(inUse, 27)                 \
    F(turnRate, 28)              \
    F(direct, 31)                \
    F(commander, 34)

// A ship type of the unit file (ShipType::w).
#define QEL_SHIP_TYPE_FIELDS(F)                             \
    F(attack, 1, "attack", kAttack, Always)                 \
    F(defence, 2, "defence", kDefence, Always)              \
    F(mobility, 3, "mobility", kMobility, Always)           \
    F(durability, 4, "durability", kDurability, Always)     \
    F(turnRate, 5, "turn_rate", kTurnRate, Always)

// A commander of a roster (CommanderRecord::w).
#define QEL_COMMANDER_FIELDS(F)                                 \
    F(attack, 1, "attack", kAttack, Always)                     \
    F(defence, 2, "defence", kDefence, Always)                  \
    F(mobility, 3, "mobility", kMobility, Always)               \
    F(unitSlot, 7, "unit_slot", kUnitSlot, WhenSet)             \
    F(fleetSlot, 8, "fleet_slot", kFleetSlot, WhenSet)          \
    F(status, 9, "status", kStatus, Always)                     \
    F(leadership, 10, "leadership", kLeadership, Always)        \
    F(leadershipGain, 11, "leadership_gain", kWord, WhenSet)    \
    F(attackGain, 12, "attack_gain", kWord, WhenSet)            \
    F(defenceGain, 13, "defence_gain", kWord, WhenSet)          \
    F(mobilityGain, 14, "mobility_gain", kWord, WhenSet)
