#pragma once
// The off-screen images of the game and its colour table. The images are
// drawn off screen and shown by the window's paint boxes. The colour slots
// are fixed at start-up by buildPalette, which also rewrites the icon strip
// "rc1.bmp" as "rc1_.bmp" with the game's colour table; the colours drawn
// are the RGB values of the slots.
#include <QImage>
#include <QRgb>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qel::view {

// Colour slots of the game.
enum Slot : int {
    kOwnUnit = 1,
    kOwnSelected = 2,
    kOwnRange = 3,
    kOwnShotLine = 5,
    kOwnFlash = 6,
    kEnemyUnit = 8,
    kEnemyRange = 9,
    kEnemyShotLine = 10,
    kEnemyFlash = 11,
    kMapGrid = 13,
    kCompassLine = 14,
    kRadarGrid = 16,
    kCompassFill = 17,
};
constexpr QRgb kWhite = 0xFFFFFFFFu, kSilver = 0xFFC0C0C0u, kGrey = 0xFF808080u, kBlack = 0xFF000000u;

// The off-screen images, by what they show.
enum class Image : int {
    Map,              // the tactical map, the map view's size
    Radar,            // the radar as shown, 200 x 200
    Compass,          // the compass, 79 x 63
    Scene,            // the 3D star map, 220 x 220
    RadarBackground,  // the radar's cached background, 200 x 200
    AttackBar,        // the ability bars of the strength page, 71 x 7 each
    DefenceBar,
    MobilityBar,
    TitleText,        // the title caption and its mask, 220 x 40 each
    TitleMask,
};
constexpr int kImageCount = 10;

class BitmapStore {
public:
    BitmapStore() = default;
    BitmapStore(const BitmapStore&) = delete;
    BitmapStore& operator=(const BitmapStore&) = delete;

    QImage& image(Image which) { return images_[static_cast<size_t>(which)]; }
    const QImage& image(Image which) const { return images_[static_cast<size_t>(which)]; }

    // Fills the colour slots, the tones and the ramps, and derives
    // "rc1_.bmp" from "rc1.bmp" in dir (see the source comment). Returns an
    // empty string, or the message of a failed write of "rc1_.bmp" (naming
    // the file): the palette is complete either way.
    std::string buildPalette(const std::filesystem::path& dir);

    QRgb colour(int slot) const { return colors[static_cast<size_t>(slot)] | 0xFF000000u; }

    // The slots in use (123 fixed, then the icon strip's distinct colours; at most 235).
    std::int16_t colorCount = 0;
    std::array<QRgb, 256> colors{};
    std::array<QRgb, 7> spaceTones{};
    std::array<std::array<QRgb, 31>, 4> shadeRamps{};  // ramps 1..3

private:
    std::array<QImage, kImageCount> images_;
};

}  // namespace qel::view
