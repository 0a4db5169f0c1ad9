// The limits table and the field tables: what a reader does outside a row's
// range, and that the decoders bound every field by its row.
#include <gtest/gtest.h>

#include <string>

#include "state/FilesIo.h"
#include "state/FilesSmall.h"
#include "state/FilesUnitStage.h"
#include "state/RecordFields.h"
#include "state/ValueLimits.h"

using namespace qel;

TEST(ValueLimits, OutsideTheRangeEachRowDoesWhatItSays) {
    struct Case {
        const char* what;
        ValueLimit limit;
        long long in, out;
    };
    const Case cases[] = {
        {"clamp below", limits::kAttack, -7, 0},
        {"clamp above", limits::kLeadership, 12000, 10000},
        {"inside stays", limits::kLeadership, 600, 600},
        {"replace below", limits::kUnitSlot, -2, -1},
        {"replace above", limits::kStatus, 5, 0},
        {"wrap negative", limits::kHeading, -90, 270},
        {"wrap a full turn and more", limits::kHeading, 725, 5},
        {"wrap exactly 360", limits::kHeading, 360, 0},
        {"ship type a side needs", limits::kShipTypeInPlay, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.limit.bounded(c.in), c.out) << c.what;
}

TEST(ValueLimits, AdviceIsNarrowerThanWhatTheGameAccepts) {
    // The advised range only ever narrows the accepted one, and only rows
    // with advice have a reason to show.
    auto sound = [](const RecordField& f) {
        const ValueLimit& l = *f.limit;
        EXPECT_GE(l.advisedLo, l.lo) << f.name;
        EXPECT_LE(l.advisedHi, l.hi) << f.name;
        EXPECT_EQ(l.hasAdvice(), !l.advice.empty()) << f.name;
    };
    for (const RecordField& f : fields::kShipType) sound(f);
    for (const RecordField& f : fields::kCommander) sound(f);
    EXPECT_TRUE(limits::kLeadership.contains(600));
    EXPECT_FALSE(limits::kLeadership.advised(600));
}

// Every named word of the unit file's records, written one beyond each end of
// its row, is read back as its row says, with a warning naming the field.
TEST(ValueLimits, UnitFileDecoderBoundsEveryFieldByItsRow) {
    for (long long side : {-1, 1}) {
        UnitFileData d;
        for (const RecordField& f : fields::kShipType)
            d.shipTypes[3].w[static_cast<size_t>(f.word)] =
                static_cast<std::int16_t>(side < 0 ? f.limit->lo - 1 : f.limit->hi + 1);
        for (const RecordField& f : fields::kCommander)
            if (f.limit != &limits::kWord)
                d.rosters[1][7].w[static_cast<size_t>(f.word)] =
                    static_cast<std::int16_t>(side < 0 ? f.limit->lo - 1 : f.limit->hi + 1);
        Diagnostics diag;
        UnitFileData c = decodeUnitFile(encodeUnitFile(d), "un1.dat", diag);
        auto warned = [&](const std::string& field) {
            for (const auto& w : diag.warnings)
                if (w.text().rfind("un1.dat: " + field + ": ", 0) == 0) return true;
            return false;
        };
        for (const RecordField& f : fields::kShipType) {
            const auto raw = d.shipTypes[3].w[static_cast<size_t>(f.word)];
            EXPECT_EQ(c.shipTypes[3].w[static_cast<size_t>(f.word)], f.limit->bounded(raw)) << f.name;
            EXPECT_TRUE(warned("shipType[3]." + std::string(f.name))) << f.name;
        }
        for (const RecordField& f : fields::kCommander) {
            if (f.limit == &limits::kWord) continue;
            const auto raw = d.rosters[1][7].w[static_cast<size_t>(f.word)];
            EXPECT_EQ(c.rosters[1][7].w[static_cast<size_t>(f.word)], f.limit->bounded(raw)) << f.name;
            EXPECT_TRUE(warned("roster[1][7]." + std::string(f.name))) << f.name;
        }
    }
}

// A unit in play written one beyond its rows: positions clamp, the heading
// wraps, and the names in the warnings are those of the field table.
TEST(ValueLimits, StageDecoderBoundsUnitsInPlayByTheirRows) {
    StageFileData d;
    StageUnitEntry& e = d.units[0][0];
    e.inUse = 1;
    e.commander = 1;
    e.shipCount = 501;
    e.x = -1;
    e.y = 2000;
    e.heading = 361;
    d.fleetShipType[0] = 1;
    Diagnostics diag;
    StageFileData c = decodeStageFile(encodeStageFile(d), "d1_1.dat", diag);
    const StageUnitEntry& r = c.units[0][0];
    EXPECT_EQ(r.inUse, 1);
    EXPECT_EQ(r.shipCount, limits::kShipCount.hi);
    EXPECT_EQ(r.x, limits::kPosition.lo);
    EXPECT_EQ(r.y, limits::kPosition.hi);
    EXPECT_EQ(r.heading, 1);
    for (const char* field : {"shipCount", "x", "y", "heading"}) {
        bool found = false;
        for (const auto& w : diag.warnings) found = found || w.text().rfind(std::string("d1_1.dat: unit[0][0].") + field, 0) == 0;
        EXPECT_TRUE(found) << field;
    }
}
