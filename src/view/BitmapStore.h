#pragma once
// The off-screen bitmaps of the game and its colour table. Ten images,
// addressed 1..10, are drawn off screen and copied into the window's paint
// boxes. The colour slots are fixed at start-up by buildPalette, which also
// rewrites the icon strip "rc1.bmp" as "rc1_.bmp" with the game's colour
// table. On a true-colour display the logical palette is bookkeeping only;
// the colours drawn are the RGB values of the slots.
#include <QImage>
#include <QRgb>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qel::view {

// The program's own doubly linked list: nodes are owned, items are not.
class TList_ {
public:
    struct Node {
        void* Data = nullptr;
        Node* Prev = nullptr;
        Node* Next = nullptr;
    };
    TList_() = default;
    ~TList_();
    TList_(const TList_&) = delete;
    TList_& operator=(const TList_&) = delete;

    bool Add(void* item);
    void Reset() { Current = First; }
    void Advance() {
        if (Current) Current = Current->Next;
    }
    void* CurrentData() const { return Current ? Current->Data : nullptr; }
    void* Item(std::int32_t n);

    Node* First = nullptr;
    Node* Last = nullptr;
    Node* Current = nullptr;
};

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

class TPal {
public:
    explicit TPal(int bitmapCount = 10);
    ~TPal();
    TPal(const TPal&) = delete;
    TPal& operator=(const TPal&) = delete;

    // Bitmap 1..bitmapCount, nullptr beyond.
    QImage* Bitmap(int index);
    void SetColorCount(int n) { colorCount = static_cast<std::int16_t>(n < 0 ? 0 : n > 236 ? 236 : n); }
    void UsePalette(std::uintptr_t dc = 0);
    void ReleasePalette();

    // Fills the colour slots, the tones and the ramps, and derives
    // "rc1_.bmp" from "rc1.bmp" in dir (see the source comment). Returns an
    // empty string, or the message of a failed write of "rc1_.bmp" (naming
    // the file): the palette is complete either way.
    std::string buildPalette(const std::filesystem::path& dir);

    QRgb colour(int slot) const { return colors[static_cast<size_t>(slot)] | 0xFF000000u; }

    std::uintptr_t targetDC = 0;
    bool paletteActive = false;
    std::int16_t bitmapCount = 0;
    TList_ bitmaps;
    TList_ savedPalettes;
    std::int16_t colorCount = 0;
    std::array<std::array<std::uint8_t, 4>, 256> entries{};
    std::array<QRgb, 256> colors{};
    std::array<QRgb, 7> spaceTones{};
    std::array<std::array<QRgb, 31>, 4> shadeRamps{};  // ramps 1..3
    // Logical palettes alive (0 or 1): the platform object that Use/Release manage.
    int livePalettes = 0;

private:
    std::vector<QRgb> palette_;  // the current logical palette's colours
};

}  // namespace qel::view
