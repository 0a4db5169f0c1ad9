// The battlefield arithmetic every layer shares: its edge cases are where the
// copies it replaced used to differ.
#include "state/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace qel {
namespace {

TEST(Geometry, PiIsTheClosestDouble) {
    EXPECT_EQ(kPi, std::numbers::pi);
    EXPECT_EQ(kTwoPi, 2 * std::numbers::pi);
    EXPECT_EQ(kMapCells, 21);
}

TEST(Geometry, RoundingGoesHalfToEvenBothWays) {
    const struct {
        double v;
        int rounded;
    } cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {-0.5, 0}, {-1.5, -2},
                 {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-7.0, -7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(roundToInt(c.v), c.rounded);
        EXPECT_EQ(roundHalfEven(c.v), static_cast<double>(c.rounded));
    }
    EXPECT_TRUE(std::signbit(roundHalfEven(-0.5)));  // the double keeps the sign of zero
}

// roundToInt rounds without a library call; it must give what
// static_cast<int>(std::nearbyint(v)) gives for every v whose rounded value
// fits an int. Checked at every integer of a wide range with its halves and
// the doubles right beside them (where a rounding trick would slip), at both
// ends of the int range, and at random doubles of every magnitude inside it.
TEST(Geometry, RoundToIntAgreesWithTheLibraryOverItsDomain) {
    auto library = [](double v) { return static_cast<int>(std::nearbyint(v)); };
    long mismatches = 0;
    auto check = [&](double v) {
        if (roundToInt(v) != library(v) && ++mismatches <= 5) ADD_FAILURE() << "v = " << v;
    };
    for (int i = -(1 << 21); i <= (1 << 21); ++i) {
        const double x = i;
        for (double v : {x, x + 0.5, x - 0.5, x + 0.25, x - 0.25}) {
            check(v);
            check(std::nextafter(v, HUGE_VAL));
            check(std::nextafter(v, -HUGE_VAL));
        }
    }
    const double ends[] = {2147483647.0, 2147483647.4999998, 2147483646.5, -2147483648.0,
                           -2147483648.5, -2147483647.5, 1e-300, -1e-300, 0.49999999999999994,
                           -0.49999999999999994, 4503599627370495.5 / (1 << 22)};
    for (double v : ends) check(v);
    // Random bit patterns kept to |v| < 2^31: every exponent, every mantissa.
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int n = 0; n < 4'000'000; ++n) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        double v;
        std::memcpy(&v, &x, sizeof v);
        if (!(std::fabs(v) < 2147483647.0)) continue;
        check(v);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(Geometry, WrappingAddsOrSubtractsOneTurn) {
    const struct {
        double in, out;
    } radians[] = {
        {0.0, 0.0},          {kTwoPi, 0.0},  {-0.25, kTwoPi - 0.25}, {kTwoPi + 1, 1.0},
        {kPi, kPi},          {-kTwoPi, 0.0},  // exactly one turn below: one correction suffices
        {-kTwoPi - 1, -1.0},                  // further out: one turn only, still below 0
    };
    for (const auto& c : radians) {
        SCOPED_TRACE(c.in);
        EXPECT_DOUBLE_EQ(wrapRadians(c.in), c.out);
    }
    // A tiny negative angle wraps to the top of the range, not to 0.
    EXPECT_EQ(wrapRadians(-1e-300), kTwoPi);

    const struct {
        double in, out;
    } degrees[] = {{0, 0}, {360, 0}, {-1, 359}, {359.5, 359.5}, {540, 180}, {-360, 0}};
    for (const auto& c : degrees) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(wrapDegrees(c.in), c.out);
    }

    const struct {
        int in, once, any;
    } whole[] = {{0, 0, 0},       {359, 359, 359}, {360, 0, 0},     {-1, 359, 359},    {-360, 0, 0},
                 {719, 359, 359}, {720, 360, 0},   {-361, -1, 359}, {32767, 32407, 7}, {-32768, -32408, 352}};
    for (const auto& c : whole) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(wrapDegreesOnce(c.in), c.once);
        EXPECT_EQ(wrapDegreesAny(c.in), c.any);
    }
}

TEST(Geometry, DegreesAndRadians) {
    EXPECT_DOUBLE_EQ(radiansOf(180), kPi);
    EXPECT_DOUBLE_EQ(degreesOf(kPi), 180.0);
    EXPECT_EQ(degreesRounded(kTwoPi - 1e-9), 360);  // a bearing just under a full turn
    EXPECT_EQ(degreesRounded(radiansOf(270)), 270);
    EXPECT_EQ(distanceOf(3, -4), 5.0);
}

TEST(Geometry, TerrainCellClampsToTheField) {
    const struct {
        int x, y;
        std::size_t cell;
    } cases[] = {{0, 0, 0},         {99, 99, 0},       {100, 0, 21},    {0, 100, 1},
                 {1999, 1999, 418}, {2000, 2000, 440}, {-50, 2500, 20}, {32767, -32768, 420}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(terrainCellIndex(c.x, c.y), c.cell);
    }
}

TEST(Geometry, ViewOriginStaysOnTheField) {
    const struct {
        std::int64_t origin, size;
        int out;
    } cases[] = {
        {-1, 640, 0},      {0, 640, 0},    {1360, 640, 1360}, {1361, 640, 1360},
        {5000, 640, 1360}, {100, 2000, 0}, {100, 2100, -100},  // the far edge wins for a view wider than the
                                                               // field
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.origin << " size " << c.size);
        EXPECT_EQ(clampViewOrigin(c.origin, c.size), c.out);
    }
    EXPECT_EQ(viewOriginCentredOn(1000, 640), 680);
    EXPECT_EQ(viewOriginCentredOn(100, 640), 0);
    EXPECT_EQ(viewOriginCentredOn(1900, 480), 1520);
    EXPECT_EQ(viewOriginCentredOn(1000, 641), 680);  // an odd size rounds the half down
}

TEST(Geometry, MapViewSizeLeavesTheFrameAndStaysInRange) {
    const struct {
        int panel, width, height;
    } cases[] = {{645, 640, 637}, {0, 10, 10}, {-30, 10, 10}, {14, 10, 10}, {16, 11, 10}, {3000, 2000, 2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        EXPECT_EQ(mapViewWidth(c.panel), c.width);
        EXPECT_EQ(mapViewHeight(c.panel), c.height);
    }
}

}  // namespace
}  // namespace qel
