#pragma once
// Unit icons cut from the icon strip with its mask, and the ability bars.
#include <QImage>
#include <filesystem>

#include "view/BitmapStore.h"
#include "view/Compass.h"

namespace qel::view {

// Draws icon (side 0/1, kind 0 commander, 1 fleet, 2 battery) at (0, 0) of
// dst, transparent on the face colour. The files are decoded again only when
// they change on disk; false (dst untouched) when either is missing or too
// small to hold the icon.
bool drawUnitIcon(int side, int kind, QImage& dst, const std::filesystem::path& dir, QRgb face);

// One bar: black, then columns 0..length in the ramp's steps (rows 1..height-2).
void drawAbilityBar(BitmapStore& pal, int kind, int width, int height, int length, QImage& bitmap);

// The value that fills an ability bar: the bars of the strength page and of
// the heading compass show attack / 95, defence / 100 and mobility / 18 of
// their width.
constexpr double kAttackBarDivisor = 95.0;
constexpr double kDefenceBarDivisor = 100.0;
constexpr double kMobilityBarDivisor = 18.0;

// Bar lengths in pixels for a bar of the given width, rounded half to even.
struct BarLengths {
    int attack = 0, defence = 0, mobility = 0;
};
BarLengths abilityBarLengths(const AbilityValues& v, int width);

}  // namespace qel::view
