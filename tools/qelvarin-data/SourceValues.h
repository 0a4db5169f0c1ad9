#pragma once
// Reading values of the campaign sources: each value is taken from the TOML
// tree with its place ("file:line:column: ") for the messages, bounded by the
// value limits, and texts are converted to Shift-JIS. Shared by the readers of
// scenario.toml and operation<k>.toml (SourceRead.cpp); not a public header.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "CampaignSource.h"
#include "Suggest.h"
#include "Toml.h"
#include "state/RecordFields.h"

namespace qel::campaign::source {

inline const char* const kSideKeys[kSides] = {"own", "enemy"};

std::string fileOf(const toml::node& v);
int lineOf(const toml::node& v);
// A problem at a value: its file, line and column, the place an editor jumps to.
Problem at(const toml::node& v, std::string message);

// A warning about a value the game accepts but does not show as written,
// collected while a WarningSink is alive on this thread.
void warn(const toml::node& v, const std::string& msg);

struct WarningSink {
    std::vector<Problem>* saved;
    explicit WarningSink(std::vector<Problem>* w);
    ~WarningSink();
    WarningSink(const WarningSink&) = delete;
    WarningSink& operator=(const WarningSink&) = delete;
};

[[noreturn]] void fail(const toml::node& v, const std::string& msg);

std::string keyText(const toml::key& k);

// Keys a table may hold; anything else is a typing mistake worth reporting.
void onlyKeys(const toml::node& t, std::initializer_list<const char*> keys);

// The same for a record: its own keys and the keys of its field table.
template <std::size_t N>
void onlyRecordKeys(const toml::node& t, const RecordField (&table)[N], std::initializer_list<const char*> own) {
    // Not a structured binding: clang 14 (the fuzz build) cannot capture one in a lambda.
    for (const auto& entry : *t.as_table()) {
        const auto& k = entry.first;
        const auto& v = entry.second;
        bool known = std::any_of(own.begin(), own.end(), [&](const char* key) { return k.str() == key; }) ||
                     std::any_of(std::begin(table), std::end(table),
                                 [&](const RecordField& f) { return k.str() == f.key; });
        if (known) continue;
        std::string allowed;
        std::vector<std::string> names;
        auto add = [&](std::string_view key) {
            allowed += (allowed.empty() ? "" : ", ") + std::string(key);
            names.emplace_back(key);
        };
        for (const char* key : own) {
            if (std::string_view(key) == "reserved")
                for (const RecordField& f : table) add(f.key);
            add(key);
        }
        fail(v, "unknown key '" + keyText(k) + "'" + didYouMean(k.str(), names) + " (allowed here: " + allowed + ")");
    }
}

const toml::node* child(const toml::node& t, const std::string& key);
const std::string& stringOf(const toml::node& v);
long long integerOf(const toml::node& v);
long long getInt(const toml::node& t, const std::string& key, long long lo, long long hi, long long fallback);

// An integer bounded by a row of the limits table: refused outside what the
// game accepts, a warning outside the advised range (the game would compute
// with it, but it makes no sense in a scenario).
long long getLimited(const toml::node& t, const std::string& key, const ValueLimit& limit, long long fallback);
// A switch: true/false, or a byte value as it stands in the file.
std::uint8_t getFlag(const toml::node& t, const std::string& key);

// A problem at a text value (a line offset counts lines of a multi-line string).
Problem atText(const toml::node& v, int lineOffset, std::string message);
// A text in Shift-JIS of at most 255 bytes; `what` names it in the messages.
// lineOffset > 0 is a line of a multi-line string (its place is column 1 of
// that line).
Text toText(const std::string& utf8, const toml::node& v, const std::string& what, int lineOffset = 0);
Text getText(const toml::node& t, const std::string& key);

// The TOML tree of a source held in memory (UTF-8 is checked first).
toml::table parseText(std::string_view text, const std::string& fileName);
// The bytes of a source file.
std::string readText(const fs::path& p);

// Reserved words carried by a record, as a table "word number = value".
template <size_t N>
void getReserved(const toml::node& t, std::array<std::int16_t, N>& words, const std::vector<int>& named) {
    const toml::node* r = child(t, "reserved");
    if (!r) return;
    if (!r->is_table()) fail(*r, "'reserved' must be a table of word number = value");
    for (const auto& [key, v] : *r->as_table()) {
        const std::string k = keyText(key);
        int idx = -1;
        try {
            idx = std::stoi(k);
        } catch (...) {
        }
        bool isNamed = std::find(named.begin(), named.end(), idx) != named.end();
        if (idx < 0 || idx >= static_cast<int>(N) || isNamed) fail(v, "'" + k + "' is not a reserved word");
        if (!v.is_integer() || integerOf(v) < -32768 || integerOf(v) > 32767)
            fail(v, "word value -32768..32767");
        words[static_cast<size_t>(idx)] = static_cast<std::int16_t>(integerOf(v));
    }
}

// The named words of a record's field table (the reserved words are the others).
template <std::size_t N>
std::vector<int> namedWords(const RecordField (&table)[N]) {
    std::vector<int> out;
    for (const RecordField& f : table) out.push_back(f.word);
    return out;
}
inline const std::vector<int> kShipTypeNamed = namedWords(fields::kShipType);
inline const std::vector<int> kCommanderNamed = namedWords(fields::kCommander);

// Every key of a record's field table, bounded by its limits row.
template <std::size_t N, std::size_t W>
void getFields(const toml::node& t, const RecordField (&table)[N], std::array<std::int16_t, W>& words) {
    for (const RecordField& f : table)
        words[static_cast<size_t>(f.word)] = static_cast<std::int16_t>(getLimited(t, std::string(f.key), *f.limit, 0));
}

}  // namespace qel::campaign::source
