/*
 * Lists, as readable lines, where two game states differ. It compares each global marked Hashed,
 * leaving out ViewOnly ones on request, then every unit's words, order and ships, every roster
 * entry's words and portrait, and every ship type's words. Differences collects the lines up to a
 * limit, counts the rest, and names record words from the field tables. verifyReplay uses it to
 * show how a replayed state departs from a recorded one.
 */
#include "sim/StateDiff.h"

#include <initializer_list>
#include <string_view>
#include <type_traits>

#include "state/GlobalFields.h"
#include "state/RecordFields.h"

namespace qel {

namespace {

// Joins pieces by appending (GCC 12 warns falsely about `"literal" + std::to_string(n)`).
std::string cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out.append(p);
    return out;
}

std::string num(long long v) {
    return std::to_string(v);
}

class Differences {
public:
    explicit Differences(std::size_t limit) : limit_(limit) {}

    // Compares two values of one global: integers, texts or arrays of them.
    template <typename T>
    void compare(const std::string& name, const T& expected, const T& actual) {
        if constexpr (kIsStdArray<T>) {
            // Equal arrays are skipped whole. Otherwise each element is compared under an indexed
            // name, so a nested array yields names like name[2][5].
            if (expected == actual) return;
            for (std::size_t i = 0; i < expected.size(); ++i)
                compare(cat({name, "[", num(static_cast<long long>(i)), "]"}), expected[i], actual[i]);
        } else if constexpr (std::is_same_v<T, Text>) {
            // Texts are compared with sameText and shown as UTF-8.
            if (!expected.sameText(actual))
                add(cat({name, ": expected \"", expected.toUtf8(), "\", actual \"", actual.toUtf8(), "\""}));
        } else {
            static_assert(std::is_integral_v<T>, "a hashed global holds integers or texts");
            if (expected != actual)
                add(cat({name, ": expected ", num(expected), ", actual ", num(actual)}));
        }
    }

    // The words of a record, named by its field table where it has a name.
    template <typename Field, std::size_t N, std::size_t W>
    void words(const std::string& record, const Field (&table)[N], const std::array<std::int16_t, W>& expected,
               const std::array<std::int16_t, W>& actual) {
        if (expected == actual) return;
        for (std::size_t i = 0; i < W; ++i) {
            if (expected[i] == actual[i]) continue;
            std::string field = cat({"w[", num(static_cast<long long>(i)), "]"});
            // A word with no table entry keeps the name w[i]. When several entries share a word,
            // the last one in the table names it, because the loop does not stop at the first
            // match.
            for (const Field& f : table)
                if (static_cast<std::size_t>(f.word) == i) field = std::string(f.name);
            add(cat({record, ".", field, ": expected ", num(expected[i]), ", actual ", num(actual[i])}));
        }
    }

    // Rvalue-qualified because it moves the lines out, so it is called once, as
    // std::move(d).result(). With limit 10 and 13 differences it gives 10 lines plus "... and 3
    // more".
    std::vector<std::string> result() && {
        if (more_ > 0) lines_.push_back(cat({"... and ", num(static_cast<long long>(more_)), " more"}));
        return std::move(lines_);
    }

private:
    void add(std::string line) {
        // Lines past the limit are only counted. A limit of 0 yields just the summary line, or
        // nothing when the states match.
        if (lines_.size() < limit_)
            lines_.push_back(std::move(line));
        else
            ++more_;
    }

    std::size_t limit_;
    std::vector<std::string> lines_;
    std::size_t more_ = 0;
};

std::string at(std::size_t a, std::size_t b) {
    return cat({"[", num(static_cast<long long>(a)), "][", num(static_cast<long long>(b)), "]"});
}

}  // namespace

std::vector<std::string> stateDifferences(const GameState& expected, const GameState& actual, std::size_t limit,
                                          bool leaveOutView) {
    using namespace global_use;
    // The lines come in a fixed order: globals by their own names, then unit[side][slot],
    // roster[side][entry] and shipTypes[t].
    Differences d(limit);
    forEachGlobalPair(expected, actual, [&](const GlobalField& f, const auto& e, const auto& a, auto tag) {
        // The tag decides at compile time which globals are compared at all; ViewOnly is checked
        // at run time.
        if constexpr (decltype(tag)::has(Hashed))
            if (!(leaveOutView && f.has(ViewOnly))) d.compare(std::string(f.name), e, a);
    });
    for (std::size_t s = 0; s < kSides; ++s) {
        for (std::size_t j = 0; j < kSlots; ++j) {
            const UnitRecord& e = expected.unit(static_cast<int>(s), static_cast<int>(j));
            const UnitRecord& a = actual.unit(static_cast<int>(s), static_cast<int>(j));
            const std::string unit = cat({"unit", at(s, j)});
            d.words(unit, fields::kUnitBlock, e.w, a.w);
            d.compare(cat({unit, ".order"}), e.order, a.order);
            for (std::size_t k = 0; k < e.ships.size(); ++k)
                if (e.ships[k].w != a.ships[k].w)
                    d.words(cat({unit, ".ships[", num(static_cast<long long>(k)), "]"}), fields::kShip, e.ships[k].w,
                            a.ships[k].w);
        }
    }
    for (std::size_t s = 0; s < kSides; ++s) {
        for (std::size_t i = 0; i < expected.roster[s].size(); ++i) {
            const CommanderRecord& e = expected.roster[s][i];
            const CommanderRecord& a = actual.roster[s][i];
            const std::string entry = cat({"roster", at(s, i)});
            d.words(entry, fields::kCommander, e.w, a.w);
            d.compare(cat({entry, ".portrait"}), e.portrait, a.portrait);
        }
    }
    for (std::size_t t = 0; t < expected.shipTypes.size(); ++t)
        d.words(cat({"shipTypes[", num(static_cast<long long>(t)), "]"}), fields::kShipType, expected.shipTypes[t].w,
                actual.shipTypes[t].w);
    return std::move(d).result();
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    // Every line, the last one included, ends with a newline; an empty list gives an empty string.
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

}  // namespace qel
