/*
 * Builds the new source texts the stage editor writes. Key-path builders name a side's values, its
 * unit slots and its commanders, and typed field text is turned into TOML values. Whole-file edits
 * place, add or remove a unit or replace the terrain rows through the campaign::edit functions,
 * each taking the current text and returning a new one. Two pure helpers work on the editor's
 * data: a flood fill over the terrain grid and a search for a free unit slot.
 */
#include "StageEdits.h"

#include <charconv>
#include <functional>

#include "CampaignSource.h"

namespace qel::editor {

namespace edit = campaign::edit;

namespace {
// Side 0 is written under "own" and side 1 under "enemy"; every path builder indexes this with
// `side`, so only 0 and 1 are valid.
const char* const kSides[kSides] = {"own", "enemy"};

// Strips spaces and tabs, not other whitespace, from both ends; a text of only blanks gives an
// empty string.
std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Accepts only a whole integer after trimming: " 12 " gives 12, while "12a", "" and a value out of
// the range of long long are refused, because from_chars must stop exactly at the end with no
// error.
bool parseInteger(const std::string& s, long long& v) {
    const std::string t = trimmed(s);
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return !t.empty() && ec == std::errc() && p == t.data() + t.size();
}
}  // namespace

KeyPath sidePath(int side, const std::string& key) {
    return {kSides[side], key};
}

KeyPath unitPath(int side, int slot) {
    return {kSides[side], "units", campaign::kSlotKeys[slot]};
}

KeyPath unitFieldPath(int side, int slot, const std::string& key) {
    KeyPath p = unitPath(side, slot);
    p.push_back(key);
    return p;
}

KeyPath commanderPath(int side, int number, const std::string& key) {
    return {"commanders", kSides[side], std::to_string(number), key};
}

std::string integerOrString(const std::string& typed) {
    long long v = 0;
    return parseInteger(typed, v) ? edit::integerText(v) : edit::stringText(typed);
}

std::string batteryListOrString(const std::string& typed) {
    std::vector<long long> values;
    std::string item;
    const std::string t = trimmed(typed);
    // A blank field means an empty list rather than a string.
    if (t.empty()) return "[]";
    // The loop runs one past the end so the last item is parsed too: "1, 3" splits into "1" and "
    // 3", each trimmed, giving [1, 3]; an empty item, as in "1,,3" or "1,", makes the whole text a
    // string.
    for (std::size_t i = 0; i <= t.size(); ++i) {
        if (i == t.size() || t[i] == ',') {
            long long v = 0;
            if (!parseInteger(item, v)) return edit::stringText(typed);
            values.push_back(v);
            item.clear();
        } else {
            item += t[i];
        }
    }
    return edit::integerListText(values);
}

std::string withValue(std::string_view text, const std::string& file, const KeyPath& path, const std::string& value) {
    return edit::setValue(text, file, path, value);
}

std::string withUnitAt(std::string_view text, const std::string& file, int side, int slot, int x, int y) {
    std::string t = edit::setValue(text, file, unitFieldPath(side, slot, "x"), edit::integerText(x));
    // Two edits in a row: y is set in the text that already holds the new x.
    return edit::setValue(t, file, unitFieldPath(side, slot, "y"), edit::integerText(y));
}

std::string withUnitAdded(std::string_view text, const std::string& file, int side, int slot,
                          const StageUnitEntry& e, const StageFileData& stage) {
    const std::vector<std::pair<std::string, std::string>> values = {
        {"x", edit::integerText(e.x)},
        {"y", edit::integerText(e.y)},
        {"ships", edit::integerText(e.shipCount)},
        {"heading", edit::integerText(e.heading)},
        {"commander", edit::integerText(e.commander)}};
    // The model: a unit of the same side in play (the nearest slot first), else of the other side.
    KeyPath like;
    // The model is the lowest-numbered slot in use other than `slot`, on this side first and then
    // on the other; with no unit in play anywhere `like` stays empty.
    for (int s : {side, 1 - side}) {
        for (int k = 0; k < kSlots && like.empty(); ++k)
            if (k != slot && stage.units[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)].inUse == 1)
                like = unitPath(s, k);
        if (!like.empty()) break;
    }
    // A slot left out of play in the file (in_use = false) is taken over whole.
    std::string t = edit::removeKey(text, file, unitPath(side, slot));
    return edit::addInlineTable(t, file, unitPath(side, slot), values, like);
}

std::string withUnitRemoved(std::string_view text, const std::string& file, int side, int slot) {
    return edit::removeKey(text, file, unitPath(side, slot));
}

std::vector<std::string> terrainRows(const TerrainData& t) {
    std::vector<std::string> rows;
    for (int y = 0; y < kMapCells; ++y) {
        std::string r;
        // The grid is stored column by column (index x * kMapCells + y), so row y gathers cell y
        // of each column; each cell becomes the character '0' plus its value.
        for (int x = 0; x < kMapCells; ++x) r += static_cast<char>('0' + t[static_cast<std::size_t>(x * kMapCells + y)]);
        rows.push_back(r);
    }
    return rows;
}

std::string withTerrain(std::string_view text, const std::string& file, const TerrainData& t) {
    return edit::setRows(text, file, {"terrain"}, terrainRows(t));
}

TerrainData filled(const TerrainData& t, int x, int y, int kind) {
    TerrainData out = t;
    auto at = [](int cx, int cy) { return static_cast<std::size_t>(cx * kMapCells + cy); };
    // A start outside the grid changes nothing.
    if (x < 0 || y < 0 || x >= kMapCells || y >= kMapCells) return out;
    const std::uint8_t from = t[at(x, y)];
    // Filling with the kind already there would change nothing; returning here also matters for
    // the loop below, which ends only because filled cells stop matching `from`.
    if (from == kind) return out;
    // An explicit stack rather than recursion; cells outside the grid or of another kind are
    // dropped when popped, and diagonal cells are never joined.
    std::vector<std::pair<int, int>> todo{{x, y}};
    while (!todo.empty()) {
        auto [cx, cy] = todo.back();
        todo.pop_back();
        if (cx < 0 || cy < 0 || cx >= kMapCells || cy >= kMapCells || out[at(cx, cy)] != from) continue;
        out[at(cx, cy)] = static_cast<std::uint8_t>(kind);
        todo.insert(todo.end(), {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}});
    }
    return out;
}

int freeSlot(const StageFileData& stage, int side, bool fleet) {
    // Scans from slot 0 for the first slot of the asked kind whose inUse is not 1.
    for (int k = 0; k < kSlots; ++k)
        if (isFleetSlot(k) == fleet && stage.units[static_cast<std::size_t>(side)][static_cast<std::size_t>(k)].inUse != 1)
            return k;
    return -1;
}

}  // namespace qel::editor
