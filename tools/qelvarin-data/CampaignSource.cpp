/*
 * Converts a campaign between folders of TOML sources (scenario<n>/scenario.toml and
 * operation<k>.toml) and the game's numbered data files. On the reading side, loadSource walks the
 * scenario folders and loadScenario parses each file after a UTF-8 check. The load* helpers then
 * check every key, range and text, throwing SourceError at the first refused value, with a
 * "file:line:column: " prefix pointing at it. Warnings go through a thread-local pointer that only
 * the warnings overload of loadSource sets, and texts are stored as Shift-JIS (CP932) of at most
 * 255 bytes. writeData encodes a Campaign into data files, and removeStaleData then deletes
 * leftovers of the same scenarios. readData decodes data files back into a Campaign, reporting to
 * Diagnostics, and writeSource prints that Campaign as TOML in the shape the loaders accept.
 */
#include "CampaignSource.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "Toml.h"
#include "state/MusicName.h"
#include "state/RecordFields.h"
#include "state/ScriptCommands.h"

namespace qel::campaign {

// The index of each key is the slot number within a side; loadSide matches unit keys against this
// row and writeSource prints from it, so a changed key changes both directions at once.
const char* const kSlotKeys[kSlots] = {"flagship", "fleet1",   "fleet2",   "fleet3",   "fleet4",
                                       "battery1", "battery2", "battery3", "battery4", "battery5"};

namespace {

// Index 0 is the player's side and 1 the opponent's; the same words name the [own]/[enemy] tables
// and the commanders.own/commanders.enemy rosters.
const char* const kSideKeys[kSides] = {"own", "enemy"};

// ---------------------------------------------------------------- reading sources

std::string fileOf(const toml::node& v) {
    // When text was parsed without a file name the path pointer is null, and "?" takes the place
    // of a file in messages.
    const auto& path = v.source().path;
    return path ? *path : std::string("?");
}

int lineOf(const toml::node& v) {
    // The parser's line numbers start at 1, so the messages match what an editor shows.
    return static_cast<int>(v.source().begin.line);
}

// "file:line:column: " of a value, the place an editor jumps to.
std::string where(const toml::node& v) {
    return fileOf(v) + ":" + std::to_string(lineOf(v)) + ":" + std::to_string(v.source().begin.column) + ": ";
}

// Warnings of the source being read (values the game accepts but does not show as written).
// Set by the public entry points for the time of one load.
thread_local std::vector<std::string>* tWarnings = nullptr;

// Without an installed sink, warnings are dropped; only loadSource(srcDir, warnings) installs one,
// so parseOperationSource and parseScenarioSource on their own warn nowhere.
void warn(const toml::node& v, const std::string& msg) {
    if (tWarnings) tWarnings->push_back(where(v) + "warning: " + msg);
}

// Scoped installer of tWarnings: it keeps the previous pointer and puts it back on destruction,
// also when a SourceError unwinds the load, so an outer sink survives a nested load.
struct WarningSink {
    std::vector<std::string>* saved;
    // A null argument leaves the current sink in place rather than switching warnings off.
    explicit WarningSink(std::vector<std::string>* w) : saved(tWarnings) {
        if (w) tWarnings = w;
    }
    // Copying is deleted below so the restore runs exactly once per installation.
    ~WarningSink() { tWarnings = saved; }
    WarningSink(const WarningSink&) = delete;
    WarningSink& operator=(const WarningSink&) = delete;
};

// Every refusal in the readers ends here or in a direct SourceError throw; loading stops at the
// first one, so one run reports one error.
[[noreturn]] void fail(const toml::node& v, const std::string& msg) {
    throw SourceError(where(v) + msg);
}

std::string keyText(const toml::key& k) {
    return std::string(k.str());
}

// Keys a table may hold; anything else is a typing mistake worth reporting.
void onlyKeys(const toml::node& t, std::initializer_list<const char*> keys) {
    // Precondition: t is a table, since as_table() is dereferenced unchecked; callers check
    // is_table first or pass the parsed root.
    for (const auto& [k, v] : *t.as_table()) {
        bool known = false;
        for (const char* key : keys) known = known || k.str() == key;
        if (!known) {
            std::string allowed;
            // The allowed list keeps the order given by the caller, e.g. "unknown key 'shps'
            // (allowed here: x, y, ships, heading, commander, in_use)".
            for (const char* key : keys) allowed += (allowed.empty() ? "" : ", ") + std::string(key);
            fail(v, "unknown key '" + keyText(k) + "' (allowed here: " + allowed + ")");
        }
    }
}

// The same for a record: its own keys and the keys of its field table.
template <std::size_t N>
void onlyRecordKeys(const toml::node& t, const RecordField (&table)[N], std::initializer_list<const char*> own) {
    // Not a structured binding: clang 14 (the fuzz build) cannot capture one in a lambda.
    for (const auto& entry : *t.as_table()) {
        // A key passes when it is one of the record's own keys or the key of any row in its field
        // table.
        const auto& k = entry.first;
        const auto& v = entry.second;
        bool known = std::any_of(own.begin(), own.end(), [&](const char* key) { return k.str() == key; }) ||
                     std::any_of(std::begin(table), std::end(table),
                                 [&](const RecordField& f) { return k.str() == f.key; });
        if (known) continue;
        std::string allowed;
        auto add = [&](std::string_view key) { allowed += (allowed.empty() ? "" : ", ") + std::string(key); };
        // The field-table keys are listed just before "reserved", so for a ship type the message
        // reads "name, <field keys>, reserved".
        for (const char* key : own) {
            if (std::string_view(key) == "reserved")
                for (const RecordField& f : table) add(f.key);
            add(key);
        }
        fail(v, "unknown key '" + keyText(k) + "' (allowed here: " + allowed + ")");
    }
}

// Yields null both for a missing key and for a node that is not a table, so callers treat both as
// "not written".
const toml::node* child(const toml::node& t, const std::string& key) {
    const toml::table* table = t.as_table();
    return table ? table->get(key) : nullptr;
}

// Precondition: v holds a string; every caller tests is_string() or has refused other types
// before.
const std::string& stringOf(const toml::node& v) {
    return v.as_string()->get();
}

long long integerOf(const toml::node& v) {
    return static_cast<long long>(v.as_integer()->get());
}

// An absent key returns the fallback without the range check, so a fallback of 0 comes back even
// when lo is 1. Example: lo 1, hi 8, written 9 gives "'key' = 9 is outside 1..8".
long long getInt(const toml::node& t, const std::string& key, long long lo, long long hi,
                 long long fallback) {
    const toml::node* v = child(t, key);
    if (!v) return fallback;
    if (!v->is_integer()) fail(*v, "'" + key + "' must be an integer");
    long long n = integerOf(*v);
    if (n < lo || n > hi)
        fail(*v, "'" + key + "' = " + std::to_string(n) + " is outside " + std::to_string(lo) + ".." +
                     std::to_string(hi));
    return n;
}

// An integer bounded by a row of the limits table: refused outside what the
// game accepts, a warning outside the advised range (the game would compute
// with it, but it makes no sense in a scenario).
long long getLimited(const toml::node& t, const std::string& key, const ValueLimit& limit, long long fallback) {
    // The hard range is checked first, so the advised check only ever sees values the game
    // accepts.
    const long long n = getInt(t, key, limit.lo, limit.hi, fallback);
    // Only a written value can warn; the fallback for an absent key never does.
    if (const toml::node* v = child(t, key); v && !limit.advised(n))
        warn(*v, "'" + key + "' = " + std::to_string(n) + " is outside the advised " + limit.advisedText() +
                     " (advice: " + std::string(limit.advice) + "; the game accepts " + limit.rangeText() + ")");
    return n;
}

// A switch: true/false, or a byte value as it stands in the file.
std::uint8_t getFlag(const toml::node& t, const std::string& key) {
    // An absent switch is 0 (off).
    const toml::node* v = child(t, key);
    if (!v) return 0;
    // Booleans become 0 or 1; any other type goes on to getInt, so a string is refused as "must be
    // an integer" and a number outside 0..255 as out of range.
    if (v->is_boolean()) return v->as_boolean()->get() ? 1 : 0;
    return static_cast<std::uint8_t>(getInt(t, key, 0, 255, 0));
}

// The first UTF-8 character of a text that CP932 cannot hold (the whole text if none is found
// on its own, which happens only with broken UTF-8).
std::string firstCharWithoutSjis(const std::string& utf8) {
    // Each character is converted alone, so the first one without a CP932 form is the one the
    // error names.
    for (size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        // The sequence length comes from the lead byte's high bits: 0xxxxxxx 1, 110xxxxx 2,
        // 1110xxxx 3, 11110xxx 4. Any other byte is taken alone; e.g. "é" (C3 A9) is a 2-byte
        // step.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        std::string ch = utf8.substr(i, n);
        // Only one character goes to the converter at a time; checkUtf8 has already refused broken
        // UTF-8 in sources, so this normally finds the character.
        if (!utf8ToSjis(ch)) return ch;
        i += n;
    }
    return utf8;
}

// "U+1F600" for one UTF-8 character.
std::string codePointOf(const std::string& ch) {
    // The byte-count cases mirror the lengths chosen in firstCharWithoutSjis, and a single byte
    // keeps its own value. Example: C3 A9 gives ((0xC3 & 0x1F) << 6) | (0xA9 & 0x3F) = 0xC0 | 0x29
    // = 0xE9, printed "U+00E9".
    if (ch.empty()) return "?";
    auto b = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(ch[i])); };
    std::uint32_t cp = b(0);
    if (ch.size() == 2) cp = ((cp & 0x1F) << 6) | (b(1) & 0x3F);
    if (ch.size() == 3) cp = ((cp & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    if (ch.size() == 4)
        cp = ((cp & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    char buf[16];
    // %04X pads to at least four hex digits, and larger code points print in full, e.g. "U+1F600".
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

// "file:line:column: " of a text: a line of a multi-line string starts at column 1; other
// texts at their value.
std::string whereText(const toml::node& v, int lineOffset) {
    return fileOf(v) + ":" + std::to_string(lineOf(v) + lineOffset) + ":" +
           std::to_string(lineOffset > 0 ? 1 : static_cast<int>(v.source().begin.column)) + ": ";
}

// The text is refused in two ways: a character with no CP932 form, or more than 255 bytes after
// conversion. Only text that passes both becomes a Text.
Text toText(const std::string& utf8, const toml::node& v, const std::string& what, int lineOffset = 0) {
    auto sjis = utf8ToSjis(utf8);
    std::string at = whereText(v, lineOffset);
    if (!sjis) {
        std::string bad = firstCharWithoutSjis(utf8);
        throw SourceError(at + what + ": the character '" + bad + "' (" + codePointOf(bad) +
                          ") has no Shift-JIS (CP932) form; replace it in: " + utf8);
    }
    // Example: 130 full-width characters are 260 bytes, so the message asks to shorten by 5 bytes.
    if (sjis->size() > 255)
        throw SourceError(at + what + ": " + std::to_string(sjis->size()) +
                          " bytes in Shift-JIS, at most 255: shorten it by " +
                          std::to_string(sjis->size() - 255) +
                          " bytes (a full-width character takes 2), or split it into two lines");
    Text t;
    t.setSjis(*sjis);
    return t;
}

// An absent key gives an empty Text, not an error; a present non-string is refused.
Text getText(const toml::node& t, const std::string& key) {
    const toml::node* v = child(t, key);
    // Default-constructed Text is what "not written" means for names, titles and music.
    if (!v) return Text{};
    if (!v->is_string()) fail(*v, "'" + key + "' must be a string");
    return toText(stringOf(*v), *v, key);
}

// Length of the UTF-8 sequence starting at s[i], or 0 when the bytes there are not UTF-8
// (stray continuation bytes, overlong forms, surrogates, beyond U+10FFFF, cut short).
size_t utf8SequenceAt(std::string_view s, size_t i) {
    // Precondition: i < s.size(); the caller's loop guarantees it.
    auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = at(i);
    if (c < 0x80) return 1;
    size_t n = 0;
    // The lead byte narrows the second byte's range: E0 needs A0..BF (lower would be overlong), ED
    // allows only 80..9F (higher would be a surrogate). F0 needs 90..BF (lower would be overlong),
    // and F4 allows only 80..8F (higher would pass U+10FFFF).
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0, C1 and F5..FF fall to the final else and are never valid leads; C0 and C1 could only
    // start overlong forms.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text counts as invalid instead of reading past the
    // end.
    if (i + n > s.size()) return 0;
    if (at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return n;
}

// Whether the bytes read as Shift-JIS (CP932): single bytes 00..7F and A1..DF, pairs of a
// lead byte 81..9F or E0..FC and a trail byte 40..7E or 80..FC.
bool looksLikeSjis(std::string_view s) {
    // twoByte demands at least one lead/trail pair, so text that is plain ASCII or only half-width
    // bytes does not trigger the Shift-JIS hint.
    bool twoByte = false;
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) continue;
        // A lead byte as the very last byte cannot complete a pair and ends the guess as false.
        if (!isSjisLeadByte(c) || i + 1 >= s.size()) return false;
        auto t = static_cast<unsigned char>(s[++i]);
        if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
        twoByte = true;
    }
    // Example: 82 A0 (a lead in 81..9F with a trail in 80..FC) passes and sets twoByte; a lone 80
    // byte fails.
    return twoByte;
}

// Sources are UTF-8 text. Anything else is refused before parsing, with the place of the first
// byte that is not UTF-8 and how to convert the file.
void checkUtf8(std::string_view text, const std::string& fileName) {
    // Columns count characters, not bytes: a multi-byte sequence advances the column by one.
    // Example: "aé" followed by FF reports column 3.
    int line = 1, column = 1;
    for (size_t i = 0; i < text.size();) {
        size_t n = utf8SequenceAt(text, i);
        if (n == 0) {
            std::string msg = fileName + ":" + std::to_string(line) + ":" + std::to_string(column) +
                              ": the file is not UTF-8 text";
            // The guess looks at the whole text, not just the bad byte, so one stray byte in an
            // otherwise UTF-8 file gets the plain message with its byte value.
            if (looksLikeSjis(text))
                msg +=
                    "; it looks like Shift-JIS (CP932). Save it as UTF-8, or convert it with: iconv -f "
                    "CP932 -t UTF-8 " +
                    fileName + " > NEW";
            else
                msg +=
                    " (byte " + std::to_string(static_cast<unsigned char>(text[i])) +
                    " here). Save it as UTF-8; a file in Shift-JIS converts with: iconv -f CP932 -t UTF-8 " +
                    fileName + " > NEW";
            throw SourceError(msg);
        }
        // Line and column are advanced only after a sequence is accepted, so they point at the
        // refused byte itself.
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        i += n;
    }
}

toml::table parseText(std::string_view text, const std::string& fileName) {
    // The encoding check runs before parsing so that a Shift-JIS file gets the conversion hint
    // instead of a parser complaint about some later byte.
    checkUtf8(text, fileName);
    try {
        return toml::parse(text, fileName);
    } catch (const toml::parse_error& e) {
        const auto& at = e.source().begin;
        throw SourceError(fileName + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
                          std::string(e.description()));
    }
}

std::string readText(const fs::path& p) {
    std::string err;
    auto bytes = readFileBytes(p, &err);
    if (!bytes) throw SourceError(p.string() + ":0: " + err);
    return std::string(bytes->begin(), bytes->end());
}

// Reserved words carried by a record, as a table "word number = value".
template <size_t N>
void getReserved(const toml::node& t, std::array<std::int16_t, N>& words, const std::vector<int>& named) {
    // An absent 'reserved' table leaves the words as they are, which for a freshly made record are
    // the values getFields wrote.
    const toml::node* r = child(t, "reserved");
    if (!r) return;
    if (!r->is_table()) fail(*r, "'reserved' must be a table of word number = value");
    for (const auto& [key, v] : *r->as_table()) {
        const std::string k = keyText(key);
        int idx = -1;
        try {
            // A key that is not a number leaves idx at -1, which the next check refuses.
            idx = std::stoi(k);
        } catch (...) {
        }
        bool isNamed = std::find(named.begin(), named.end(), idx) != named.end();
        // A word must lie in 0..N-1 and must not be one of the named words; named words can only
        // be written through their own keys, so the two ways never set the same word.
        if (idx < 0 || idx >= static_cast<int>(N) || isNamed) fail(v, "'" + k + "' is not a reserved word");
        // Words are signed 16-bit, so values outside -32768..32767 are refused rather than
        // wrapped.
        if (!v.is_integer() || integerOf(v) < -32768 || integerOf(v) > 32767)
            fail(v, "word value -32768..32767");
        words[static_cast<size_t>(idx)] = static_cast<std::int16_t>(integerOf(v));
    }
}

// The named words of a record's field table (the reserved words are the others).
template <std::size_t N>
std::vector<int> namedWords(const RecordField (&table)[N]) {
    // One entry per row of the field table, in table order; duplicates would only repeat a word.
    std::vector<int> out;
    for (const RecordField& f : table) out.push_back(f.word);
    return out;
}
// Built once and shared by getReserved when reading and putReserved when writing, so both agree on
// which words are reserved.
const std::vector<int> kShipTypeNamed = namedWords(fields::kShipType);
const std::vector<int> kCommanderNamed = namedWords(fields::kCommander);

// Every key of a record's field table, bounded by its limits row.
template <std::size_t N, std::size_t W>
void getFields(const toml::node& t, const RecordField (&table)[N], std::array<std::int16_t, W>& words) {
    // Every row is read; an absent key stores 0 in its word, and a written one must lie in the
    // row's limits (with a warning outside the advised part).
    for (const RecordField& f : table)
        words[static_cast<size_t>(f.word)] = static_cast<std::int16_t>(getLimited(t, std::string(f.key), *f.limit, 0));
}

void loadShipType(const toml::node& t, ShipType& s) {
    // Listing "reserved" among the own keys makes an unknown-key message list the field keys just
    // before it.
    onlyRecordKeys(t, fields::kShipType, {"name", "reserved"});
    s.name = getText(t, "name");
    // The ranges of the limits table (decoders and check read the same rows).
    getFields(t, fields::kShipType, s.w);
    getReserved(t, s.w, kShipTypeNamed);
}

// The strength panel shows a commander's name in a label 75 pixels wide at an 11-pixel font:
// 7 full-width characters (14 bytes of Shift-JIS; a half-width character takes one byte and
// half the width). More is cut off.
constexpr size_t kCommanderNameShownBytes = 14;

// The longest prefix of at most `limit` bytes that does not split a two-byte character.
size_t sjisCut(std::string_view s, size_t limit) {
    // Example with limit 14: thirteen half-width bytes followed by a two-byte character stop at i
    // = 13, because 13 + 2 > 14, so the cut is 13 bytes.
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n = isSjisLeadByte(c) ? 2 : 1;
        if (i + n > limit) break;
        i += n;
    }
    // A lead byte as the last byte would push i one past the end; min brings it back to the
    // length.
    return std::min(i, s.size());
}

void loadCommander(const toml::node& t, CommanderRecord& c) {
    onlyRecordKeys(t, fields::kCommander, {"name", "portrait", "reserved"});
    // Unlike the field-table keys, the portrait has no limits row: any signed 16-bit value is
    // taken.
    auto w = [&](const char* key) { return static_cast<std::int16_t>(getInt(t, key, -32768, 32767, 0)); };
    c.name = getText(t, "name");
    // The check runs only when a name was written, since an absent name is empty.
    if (const toml::node* n = child(t, "name")) {
        std::string_view sj = c.name.sjis();
        // Example: a name of 8 full-width characters is 16 bytes, over the 14 shown, so players
        // read only the first 7 characters.
        if (sj.size() > kCommanderNameShownBytes) {
            Text shown;
            shown.setSjis(sj.substr(0, sjisCut(sj, kCommanderNameShownBytes)));
            warn(*n, "the name '" + c.name.toUtf8() + "' is longer than the strength panel shows (about " +
                         std::to_string(kCommanderNameShownBytes / 2) +
                         " full-width characters): players read '" + shown.toUtf8() + "'");
        }
    }
    c.portrait = w("portrait");
    getFields(t, fields::kCommander, c.w);
    getReserved(t, c.w, kCommanderNamed);
}

// Tables keyed by entry number: [ship_types.3], [commanders.own.12].
template <typename F>
void forNumbered(const toml::node& t, int lo, int hi, F f) {
    // Entries are handed to f in table order after their number and type are checked; entry
    // numbers outside lo..hi never reach f.
    if (!t.is_table()) fail(t, "expected a table of numbered entries");
    for (const auto& [key, v] : *t.as_table()) {
        const std::string k = keyText(key);
        int n = -1;
        try {
            size_t used = 0;
            // used must cover the whole key: "3" gives 3, "3a" is refused, and "03" still reads as
            // 3 because stoi consumes both digits.
            n = std::stoi(k, &used);
            if (used != k.size()) n = -1;
        } catch (...) {
        }
        // Example with lo 1, hi kShipTypes: [ship_types.0] is refused, so index 0 of the arrays is
        // never filled from sources.
        if (n < lo || n > hi)
            fail(v, "entry '" + k + "' must be a number " + std::to_string(lo) + ".." + std::to_string(hi));
        if (!v.is_table()) fail(v, "entry '" + k + "' must be a table");
        f(n, v);
    }
}

// A music name the game would not play is refused, as check refuses it.
void requirePlayableMusic(const Text& name, const toml::node& v, const std::string& what, int lineOffset = 0) {
    // An empty name means no music and passes; musicRelativePath returns an empty path for names
    // the game would not play.
    if (!name.empty() && musicRelativePath(name).empty())
        throw SourceError(whereText(v, lineOffset) + what + ": music file '" + name.toUtf8() + "' " +
                          std::string(kMusicNameRule));
}

// The music name of a "&03" record.
void requirePlayableScriptMusic(const Text& record, const toml::node& v, const std::string& what,
                                int lineOffset = 0) {
    // Only set-music records carry a file name; every other command passes unchecked here.
    if (scriptCommandOf(record.sjis()) != ScriptCommand::SetMusic) return;
    Text name;
    name.setSjis(scriptArgument(record.sjis()));
    requirePlayableMusic(name, v, what, lineOffset);
}

// Records are checked one by one as they are read: first the Shift-JIS conversion, then the music
// name for set-music records.
ScriptRecords loadScript(const toml::node& v, const std::string& what) {
    ScriptRecords records;
    if (v.is_string()) {
        // One record per line; blank lines are skipped (an empty record would end the script).
        std::istringstream in(stringOf(v));
        // Lines are split on '\n' only; the '\r' of a CRLF file is removed just below.
        std::string line;
        // Every line counts, even skipped blank ones, so a refused record is reported on its own
        // line.
        int lineNo = 1;  // the text starts on the line after the opening quotes
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Blank lines are dropped rather than stored, because an empty record would end the
            // script early.
            if (!line.empty()) {
                records.push_back(toText(line, v, what, lineNo));
                requirePlayableScriptMusic(records.back(), v, what, lineNo);
            }
            ++lineNo;
        }
    } else if (v.is_array()) {
        // In the array form each record carries its own position, so lineOffset stays 0.
        for (const toml::node& e : *v.as_array()) {
            if (!e.is_string()) fail(e, what + ": every record must be a string");
            // In the array form an empty string is refused instead of skipped, since the author
            // wrote it on purpose.
            if (stringOf(e).empty()) fail(e, what + ": an empty record would end the script");
            records.push_back(toText(stringOf(e), e, what));
            requirePlayableScriptMusic(records.back(), e, what);
        }
    } else {
        fail(v, what + " must be a multi-line string or an array of strings");
    }
    return records;
}

TerrainData loadTerrain(const toml::node& v) {
    // The text is split into rows; blank lines are skipped, and each row is trimmed of spaces and
    // tabs at both ends before counting.
    if (!v.is_string()) fail(v, "terrain must be a multi-line string of 21 rows of 21 digits");
    std::istringstream in(stringOf(v));
    std::string line;
    std::vector<std::string> rows;
    std::vector<int> rowLines;  // source line of each row
    // A multi-line string starting with a line break begins on the line after the key.
    const int first = lineOf(v) + 1;
    // rowLines keeps each row's source line so row errors point at the right line even when blank
    // lines were skipped.
    for (int lineNo = first; std::getline(in, line); ++lineNo) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto a = line.find_first_not_of(" \t");
        // A line of only spaces or tabs counts as blank.
        if (a == std::string::npos) continue;
        // Trimming keeps the inner characters, so a space inside a row still counts toward its
        // length and fails as a non-digit.
        line = line.substr(a, line.find_last_not_of(" \t") - a + 1);
        rows.push_back(line);
        rowLines.push_back(lineNo);
    }
    // The row count is checked before any row, so a missing row is reported as a count rather than
    // as some later row's error.
    if (rows.size() != kMapCells)
        fail(v, "terrain needs 21 rows of 21 digits, found " + std::to_string(rows.size()) + " rows");
    TerrainData t{};
    for (int j = 0; j < kMapCells; ++j) {
        const std::string& r = rows[static_cast<size_t>(j)];
        std::string at = fileOf(v) + ":" + std::to_string(rowLines[static_cast<size_t>(j)]) +
                         ":1: terrain row " + std::to_string(j + 1);
        // Non-ASCII is checked before the length, so a full-width digit (several bytes) is named
        // as such instead of as a wrong length.
        for (char c : r)
            if (static_cast<unsigned char>(c) >= 0x80)
                throw SourceError(at + ": only the half-width digits 0..4 may be used (a full-width digit?)");
        // The row must be exactly kMapCells characters long, with no more and no fewer.
        if (r.size() != kMapCells)
            throw SourceError(at + " has " + std::to_string(r.size()) + " characters, needs 21 digits 0..4");
        for (int i = 0; i < kMapCells; ++i) {
            char c = r[static_cast<size_t>(i)];
            // The map knows kinds 0..4; any other value would be drawn and moved through as
            // something the author did not write.
            int kind = (c >= '0' && c <= '4') ? c - '0' : -1;
            // The column in the message is i + 1, the character's place within the trimmed row, so
            // leading spaces are not counted.
            if (kind < 0)
                throw SourceError(fileOf(v) + ":" + std::to_string(rowLines[static_cast<size_t>(j)]) + ":" +
                                  std::to_string(i + 1) + ": terrain row " + std::to_string(j + 1) +
                                  ", column " + std::to_string(i + 1) + ": '" + c +
                                  "' is not a terrain kind (digits 0..4: 0 space, 1 dust, 2 star cluster, "
                                  "3 nebula, 4 asteroids)");
            // Row j is y, column i is x: the picture looks like the map.
            t[static_cast<size_t>(i * kMapCells + j)] = static_cast<std::uint8_t>(kind);
        }
    }
    return t;
}

// Reads one unit slot; the caller has checked that v is a table.
void loadUnit(const toml::node& v, StageUnitEntry& e) {
    onlyKeys(v, {"x", "y", "ships", "heading", "commander", "in_use"});
    auto w = [&](const char* key) { return static_cast<std::int16_t>(getInt(v, key, -32768, 32767, 0)); };
    // A unit is in play by default; in_use only needs writing for units out of play or for raw
    // values.
    e.inUse = 1;
    // A boolean becomes 1 or 0; an integer is kept as the raw 16-bit value, so 2 is neither 0 nor
    // 1 and the unit counts as out of play.
    if (const toml::node* iu = child(v, "in_use"))
        e.inUse = iu->is_boolean() ? (iu->as_boolean()->get() ? 1 : 0) : w("in_use");
    // A unit in play is read by the stage set-up; values it would clamp or misread are refused
    // here, where they were written. Units out of play keep whatever the file held.
    const bool inPlay = e.inUse == 1;
    // inUse has its own handling above, so the loop skips its row.
    for (const auto& f : fields::kStageUnit) {
        if (f.member == &StageUnitEntry::inUse) continue;
        const std::string key(f.key);
        const ValueLimit& limit = *f.inPlay;
        // For units in play every key is required and must lie in the row's in-play limits;
        // out-of-play units only need 16-bit values.
        if (inPlay) {
            const toml::node* n = child(v, key);
            if (!n)
                fail(v, "unit without '" + key + "' (" + std::string(f.meaning) + ", " + limit.rangeText() + ")");
            // A non-integer is not refused here but by getInt in w() just below, which gives the
            // "must be an integer" message.
            if (n->is_integer() && !limit.contains(integerOf(*n)))
                fail(*n, "'" + key + "' = " + std::to_string(integerOf(*n)) + " is outside " + limit.rangeText() +
                             " (" + std::string(f.meaning) + ")");
        }
        // The value is stored through the row's member pointer, so adding a row to
        // fields::kStageUnit adds a key without touching this loop.
        e.*f.member = w(key.c_str());
    }
}

// Fills one side's index of StageFileData; side 0 is [own] and 1 is [enemy].
void loadSide(const toml::node& t, StageFileData& s, int side) {
    // A plain key written after a table header belongs to that table in TOML.
    for (const char* plain : {"music", "text2", "terrain", "briefing", "epilogue"})
        if (const toml::node* v = child(t, plain))
            fail(*v, std::string("'") + plain + "' is read here as part of [" +
                         (side == 0 ? "own" : "enemy") +
                         "]: write the plain keys (music, text2, terrain, briefing, epilogue) before [own] "
                         "and [enemy]");
    // Checked after the misplaced plain keys, so those get the explaining message instead of a
    // bare "unknown key".
    onlyKeys(t, {"flagship", "all_fleets", "batteries", "on_clock", "time_limit", "fleet_ship_type",
                 "battery_ship_type", "units"});
    // Each win condition is a switch: absent means off, a boolean gives 0 or 1, and any other byte
    // is kept as written.
    s.winByFlagship[side] = getFlag(t, "flagship");
    s.winByAllFleets[side] = getFlag(t, "all_fleets");
    s.winByTime[side] = getFlag(t, "on_clock");
    const ValueLimit& time = limits::kTimeLimit;
    s.timeLimit[side] = static_cast<std::int32_t>(getLimited(t, "time_limit", time, 0));
    // Example: on_clock = true with no time_limit reads 0 and is refused. With no time_limit node
    // to point at, the message points at the side table.
    if (s.winByTime[side] == 1 && s.timeLimit[side] < 1)
        fail(child(t, "time_limit") ? *child(t, "time_limit") : t,
             "a side with on_clock = true needs a 'time_limit' of 1.." + std::to_string(time.hi) +
                 " (simulation steps)");
    s.fleetShipType[side] = static_cast<std::int16_t>(getLimited(t, "fleet_ship_type", limits::kShipType, 0));
    s.batteryShipType[side] = static_cast<std::int16_t>(getLimited(t, "battery_ship_type", limits::kShipType, 0));
    // Without a 'batteries' key the side's switches stay as StageFileData holds them.
    if (const toml::node* b = child(t, "batteries")) {
        // List form: each listed battery's switch is set to 1 and unlisted ones are left alone; a
        // number listed twice only sets its switch again.
        if (b->is_array()) {
            // Battery numbers 1..5 of the other side.
            for (const toml::node& e : *b->as_array()) {
                if (!e.is_integer() || integerOf(e) < 1 || integerOf(e) > 5)
                    fail(e, "battery numbers are 1..5");
                // Battery n (1..5) is stored at index n - 1.
                s.winByBattery[side][static_cast<size_t>(integerOf(e) - 1)] = 1;
            }
        } else if (b->is_table()) {
            // Raw switches: { 1 = 1, 3 = 2 } (values other than 0 and 1 as they stand in the file).
            for (const auto& [key, v] : *b->as_table()) {
                const std::string k = keyText(key);
                // Table keys must be the single digits 1..5; "01" or "6" is refused.
                if (k.size() != 1 || k[0] < '1' || k[0] > '5') fail(v, "battery numbers are 1..5");
                if (!v.is_integer() || integerOf(v) < 0 || integerOf(v) > 255) fail(v, "switch value 0..255");
                // Table form keeps the raw byte, which is how writeSource writes switches that are
                // not 0 or 1.
                s.winByBattery[side][static_cast<size_t>(k[0] - '1')] =
                    static_cast<std::uint8_t>(integerOf(v));
            }
        } else {
            fail(*b, "'batteries' must be a list of battery numbers 1..5");
        }
    }
    // Slots not written stay as StageFileData holds them; the ship-type check below runs only when
    // a 'units' table is present.
    if (const toml::node* u = child(t, "units")) {
        if (!u->is_table()) fail(*u, "'units' must be a table");
        for (const auto& [key, v] : *u->as_table()) {
            const std::string k = keyText(key);
            int slot = -1;
            // Matches the key against all slot names; kSlotKeys has no duplicates, so at most one
            // slot matches.
            for (int i = 0; i < kSlots; ++i)
                if (k == kSlotKeys[i]) slot = i;
            if (slot < 0)
                fail(v, "unknown unit slot '" + k + "' (flagship, fleet1..fleet4, battery1..battery5)");
            if (!v.is_table()) fail(v, "unit '" + k + "' must be a table");
            loadUnit(v, s.units[side][static_cast<size_t>(slot)]);
        }
        // Units in play need the ship type of their kind (1..8).
        bool fleets = false, batteries = false;
        // The check runs after all units are read, because a later slot can bring fleets or
        // batteries into play.
        for (int slot = 0; slot < kSlots; ++slot)
            if (s.units[side][static_cast<size_t>(slot)].inUse == 1)
                (isFleetSlot(slot) ? fleets : batteries) = true;
        // 0 here is the fallback for an unwritten ship type, so a side with units in play must
        // name a type of each kind it uses.
        if (fleets && s.fleetShipType[side] == 0)
            fail(t, "[" + std::string(kSideKeys[side]) +
                        "] has fleets: 'fleet_ship_type' must be a ship type 1..8");
        if (batteries && s.batteryShipType[side] == 0)
            fail(t, "[" + std::string(kSideKeys[side]) +
                        "] has batteries: 'battery_ship_type' must be a ship type 1..8");
    }
}

// A root table may hold only the scenario's title/description and its ship types and commanders;
// anything else is refused.
void loadScenarioRoot(const toml::table& root, ScenarioSource& sc) {
    onlyKeys(root, {"title", "description", "ship_types", "commanders"});
    // ScenarioInfo, including any description, is read only when a title is written.
    if (child(root, "title")) {
        ScenarioInfo info;
        info.title = getText(root, "title");
        if (const toml::node* d = child(root, "description")) {
            if (!d->is_array()) fail(*d, "'description' must be an array of lines");
            const toml::array& lines = *d->as_array();
            for (size_t i = 0; i < lines.size(); ++i) {
                const toml::node& line = lines[i];
                if (!line.is_string()) fail(line, "description lines must be strings");
                // An empty line ends the description; it may only close it.
                if (stringOf(line).empty() && i + 1 != lines.size())
                    fail(line, "an empty description line would end the description here");
                // Each line goes through the same Shift-JIS and 255-byte checks as other texts; a
                // closing empty line is kept as the end marker.
                info.description.push_back(toText(stringOf(line), line, "description"));
            }
        }
        sc.info = info;
    }
    // UnitFileData is made when either table is present; entries not written keep their
    // default-constructed values.
    if (child(root, "ship_types") || child(root, "commanders")) {
        UnitFileData u;
        // Ship type n is stored at index n, so index 0 is never filled from sources.
        if (const toml::node* st = child(root, "ship_types"))
            forNumbered(*st, 1, kShipTypes, [&](int n, const toml::node& v) {
                loadShipType(v, u.shipTypes[static_cast<size_t>(n)]);
            });
        if (const toml::node* cm = child(root, "commanders")) {
            if (!cm->is_table()) fail(*cm, "'commanders' must be a table");
            onlyKeys(*cm, {"own", "enemy"});
            // Each side's roster is read only if its key is present; commander n is stored at
            // index n.
            for (int side = 0; side < kSides; ++side)
                if (const toml::node* r = child(*cm, kSideKeys[side]))
                    forNumbered(*r, 1, kRosterSize, [&](int n, const toml::node& v) {
                        loadCommander(v, u.rosters[static_cast<size_t>(side)][static_cast<size_t>(n)]);
                    });
        }
        sc.units = u;
    }
}

// Plain keys must stand before [own] and [enemy]; loadSide explains when they were read into a
// side table.
OperationSource loadOperationRoot(const toml::table& root) {
    onlyKeys(root, {"music", "text2", "terrain", "briefing", "epilogue", "own", "enemy"});
    OperationSource op;
    op.stage.music = getText(root, "music");
    // The music name is converted first, since the playability check works on the Shift-JIS text.
    if (const toml::node* m = child(root, "music")) requirePlayableMusic(op.stage.music, *m, "music");
    op.stage.text2 = getText(root, "text2");
    // Terrain, briefing and epilogue stay unset when absent, and writeData then writes no file for
    // them.
    if (const toml::node* t = child(root, "terrain")) op.terrain = loadTerrain(*t);
    if (const toml::node* b = child(root, "briefing")) op.briefing = loadScript(*b, "briefing");
    if (const toml::node* e = child(root, "epilogue")) op.epilogue = loadScript(*e, "epilogue");
    // A side table that is not written leaves its half of StageFileData at its defaults.
    for (int side = 0; side < kSides; ++side) {
        if (const toml::node* s = child(root, kSideKeys[side])) {
            if (!s->is_table()) fail(*s, std::string("'") + kSideKeys[side] + "' must be a table");
            loadSide(*s, op.stage, side);
        }
    }
    return op;
}

// Reads one scenario folder: scenario.toml first, then every operation<k>.toml. Afterwards it
// enforces the numbering rules and the difference between scenario0 and playable scenarios.
ScenarioSource loadScenario(const fs::path& dir, int number) {
    ScenarioSource sc;
    sc.number = number;
    fs::path main = dir / "scenario.toml";
    // Example: the message for scenario0 names only ship types and commanders, while for others it
    // also names the title and description.
    if (!fs::exists(main))
        throw SourceError(main.string() + ":0: missing: every scenario folder needs its scenario.toml (" +
                          (number == 0 ? std::string("ship types and commanders")
                                       : std::string("title, description, ship types and commanders")) +
                          ")");
    // Warnings go to whatever sink loadSource installed.
    parseScenarioSource(readText(main), main.string(), sc);
    // Folder order is not sorted, but operations are kept in a map keyed by number, so the gap
    // check below sees them in order.
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name == "scenario.toml") continue;
        // "operation3.toml" is turned into "operation3.dat" to reuse parseNumberedName; a name not
        // ending in .toml becomes "" and does not match.
        auto k = parseNumberedName(
            name.size() > 5 && name.ends_with(".toml") ? name.substr(0, name.size() - 5) + ".dat" : "",
            "operation", 1);
        if (!k) {
            if (e.path().extension() == ".toml")
                throw SourceError(e.path().string() + ":0: not a scenario.toml or operation<k>.toml file");
            continue;
        }
        // parseNumberedName allows up to three digits, so numbers 21..999 reach this check and are
        // refused here.
        int op = (*k)[0];
        // Example: "operation21.toml" parses as 21 and is refused with the 1..20 message.
        if (op < 1 || op > 20)
            throw SourceError(e.path().string() + ":0: operation numbers are 1..20 (the game plays no more)");
        sc.operations[op] = parseOperationSource(readText(e.path()), e.path().string());
    }
    // Operations are played from 1 upward: a gap ends the campaign there.
    int expected = 1;
    // Example: operations {1, 2, 4} stop at key 4 where 3 is expected, giving "operation3.toml:0:
    // missing: operations are numbered 1..4 without gaps".
    for (const auto& [k, op] : sc.operations) {
        if (k != expected)
            throw SourceError((dir / ("operation" + std::to_string(expected) + ".toml")).string() +
                              ":0: missing: operations are numbered 1.." +
                              std::to_string(sc.operations.rbegin()->first) + " without gaps");
        ++expected;
    }
    // scenario0 may carry only units: a title or any operation refuses the folder.
    if (number == 0 && (sc.info || !sc.operations.empty()))
        throw SourceError(dir.string() +
                          ":0: scenario0 is never played: it holds only the ship types and commanders shared "
                          "through un0.dat (no title, no operations); number a playable scenario " +
                          limits::kScenario.rangeText());
    // A playable scenario needs operation1 and a title; both are checked after the numbering, so a
    // gap is reported first.
    if (number >= 1 && sc.operations.empty())
        throw SourceError((dir / "operation1.toml").string() +
                          ":0: missing: a scenario needs at least operation1.toml");
    if (number >= 1 && !sc.info)
        throw SourceError(main.string() +
                          ":1:1: no 'title': the scenario could not be chosen in the new-game dialog");
    return sc;
}

// ---------------------------------------------------------------- writing sources

std::string quote(const std::string& s) {
    std::string o = "\"";
    for (unsigned char c : s) {
        if (c == '"')
            o += "\\\"";
        else if (c == '\\')
            o += "\\\\";
        else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", c);
            o += buf;
        } else
            o += static_cast<char>(c);
    }
    return o + "\"";
}

// Decoding goes through Text, so text that is not valid Shift-JIS comes back with replacement
// characters, which note() reports.
std::string utf8Of(const Text& t) {
    return t.toUtf8();
}

// Warns about two things a Text can hold that the sources cannot: nonzero bytes past the text's
// end, and bytes that do not decode as Shift-JIS.
void note(Diagnostics& diag, const std::string& file, const std::string& field, const Text& t) {
    // Only the text itself is kept; bytes behind the length are not carried by the sources.
    for (size_t i = static_cast<size_t>(t.length()) + 1; i < t.bytes.size(); ++i) {
        if (t.bytes[i] != 0) {
            diag.warn(file, field, "bytes behind the text are not kept by the sources");
            break;
        }
    }
    // The round trip UTF-8 → Shift-JIS must give back the stored bytes; a failed conversion
    // compares as "" and so also warns.
    if (utf8ToSjis(t.toUtf8()).value_or("") != std::string(t.sjis()))
        diag.warn(file, field, "text is not valid Shift-JIS; the sources keep it as U+FFFD");
}

// Writes the reserved words of a record as one inline table, the form getReserved reads back.
template <size_t N>
void putReserved(std::ostream& o, const std::array<std::int16_t, N>& w, const std::vector<int>& named) {
    std::string items;
    for (size_t i = 0; i < N; ++i) {
        // Named words and zero words are skipped; a zero word not written reads back as 0 through
        // getFields/getReserved defaults.
        if (std::find(named.begin(), named.end(), static_cast<int>(i)) != named.end() || w[i] == 0) continue;
        items += (items.empty() ? "" : ", ") + std::to_string(i) + " = " + std::to_string(w[i]);
    }
    // Example: words 5 = 3 and 9 = -1 give "reserved = { 5 = 3, 9 = -1 }"; with nothing to list,
    // the key is left out.
    if (!items.empty()) o << "reserved = { " << items << " }\n";
}

// The keys of a record's field table: authored values always, the words the
// game writes during play only when they are set.
template <std::size_t N, std::size_t W>
void putFields(std::ostream& o, const RecordField (&table)[N], const std::array<std::int16_t, W>& w) {
    // Always-rows are written first in table order, even when 0, so every authored value is
    // visible in the source.
    for (const RecordField& f : table)
        if (f.source == SourceUse::Always) o << f.key << " = " << w[static_cast<size_t>(f.word)] << "\n";
    // WhenSet-rows are written only when nonzero; an absent key reads back as 0 in getFields, so
    // leaving them out loses nothing.
    for (const RecordField& f : table)
        if (f.source == SourceUse::WhenSet && w[static_cast<size_t>(f.word)] != 0)
            o << f.key << " = " << w[static_cast<size_t>(f.word)] << "\n";
}

// An empty record is skipped by writeSource, so reading the sources back leaves that entry at its
// default.
bool isEmpty(const ShipType& s) {
    return s.name.empty() && std::all_of(s.w.begin(), s.w.end(), [](auto v) { return v == 0; });
}
bool isEmpty(const CommanderRecord& c) {
    return c.name.empty() && c.portrait == 0 &&
           std::all_of(c.w.begin(), c.w.end(), [](auto v) { return v == 0; });
}

// The ''' literal form is used only when every record survives it; otherwise each record is
// written as a quoted string in an array.
void putScript(std::ostream& o, const char* key, const ScriptRecords& rec) {
    // A record is unfit for the literal form if it is empty (it would be skipped as a blank line),
    // holds a line break, holds ''' , or ends in ' (it would merge into the closing delimiter).
    bool literal = true;
    for (const Text& t : rec) {
        std::string s = t.toUtf8();
        if (s.empty() || s.find('\n') != std::string::npos || s.find('\r') != std::string::npos ||
            s.find("'''") != std::string::npos || s.back() == '\'')
            literal = false;
    }
    // Each record goes on its own line and the closing ''' on a line of its own, the shape
    // loadScript splits back into records.
    if (literal) {
        o << key << " = '''\n";
        for (const Text& t : rec) o << t.toUtf8() << "\n";
        o << "'''\n";
    } else {
        // The array form keeps empty records and line breaks exactly, through quote().
        o << key << " = [\n";
        for (const Text& t : rec) o << "  " << quote(t.toUtf8()) << ",\n";
        o << "]\n";
    }
}

// The inverse of loadTerrain's layout: row j of the picture is y and column i is x, read from
// index i * kMapCells + j.
std::string terrainPicture(const TerrainData& t) {
    std::string s;
    for (int j = 0; j < kMapCells; ++j) {
        for (int i = 0; i < kMapCells; ++i) {
            // Kinds above 4 are still written (5..9, then a..z for 10..35), so an unusual map
            // shows its raw values; loadTerrain refuses those characters on reading.
            int v = t[static_cast<size_t>(i * kMapCells + j)];
            // Only 0..35 have a single character; a larger kind stops writing this scenario.
            if (v > 35)
                throw std::runtime_error("terrain kind " + std::to_string(v) +
                                         " cannot be written as a picture");
            // Example: kind 3 writes '3' and kind 12 writes 'c'.
            s += static_cast<char>(v < 10 ? '0' + v : 'a' + v - 10);
        }
        s += "\n";
    }
    return s;
}

// Writes 0 and 1 as booleans and any other byte as a number, the three forms getFlag reads back.
std::string flag(std::uint8_t v) {
    return v == 0 ? "false" : v == 1 ? "true" : std::to_string(v);
}

// A source the author keeps is replaced only once the new one is written whole.
void writeText(const fs::path& p, const std::string& s) {
    std::string err;
    if (!writeFileAtomically(p, std::vector<std::uint8_t>(s.begin(), s.end()), &err))
        throw std::runtime_error("cannot write " + err);
}

}  // namespace

// Splits "<prefix><n>_<m>….dat" into its numbers. Example: "d3_12.dat" with prefix "d" and 2 parts
// gives {3, 12}; "c07.dat" gives nothing because of the leading zero.
std::optional<std::vector<int>> parseNumberedName(const std::string& name, const std::string& prefix,
                                                  int parts) {
    // Both ends must match, so the prefix check alone cannot accept other extensions.
    if (!name.starts_with(prefix) || !name.ends_with(".dat")) return std::nullopt;
    // mid is the part between prefix and ".dat"; an empty mid fails at the first check below.
    std::string mid = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    std::vector<int> out;
    std::string cur;
    for (size_t i = 0; i <= mid.size(); ++i) {
        if (i == mid.size() || mid[i] == '_') {
            // Decimal without leading zeros, as the game builds the names.
            if (cur.empty() || cur.size() > 3 || (cur.size() > 1 && cur[0] == '0')) return std::nullopt;
            // At most three digits reach stoi, so it cannot overflow or throw.
            out.push_back(std::stoi(cur));
            cur.clear();
        } else if (mid[i] >= '0' && mid[i] <= '9') {
            cur += mid[i];
        } else {
            return std::nullopt;
        }
    }
    // A wrong count of numbers fails, so "d3.dat" does not pass as a two-part name.
    if (static_cast<int>(out.size()) != parts) return std::nullopt;
    return out;
}

// No warning sink is installed here; warnings go to the one active, if any.
OperationSource parseOperationSource(std::string_view text, const std::string& fileName) {
    return loadOperationRoot(parseText(text, fileName));
}

void parseScenarioSource(std::string_view text, const std::string& fileName, ScenarioSource& sc) {
    loadScenarioRoot(parseText(text, fileName), sc);
}

// The sink stays installed for the whole load and is restored when this returns or throws.
Campaign loadSource(const fs::path& srcDir, std::vector<std::string>& warnings) {
    WarningSink sink(&warnings);
    return loadSource(srcDir);
}

// Every folder named scenario<n> is loaded. Folders with other names and all plain files are
// ignored, except names that look like a misnamed scenario folder.
Campaign loadSource(const fs::path& srcDir) {
    Campaign c;
    if (!fs::is_directory(srcDir)) throw SourceError(srcDir.string() + ":0: not a folder");
    for (const auto& e : fs::directory_iterator(srcDir)) {
        // Only folders are considered, so plain files beside the scenario folders are left alone.
        if (!e.is_directory()) continue;
        std::string name = e.path().filename().string();
        // Appending ".dat" reuses parseNumberedName, so folder names follow the same rule as data
        // file names.
        auto n = parseNumberedName(name + ".dat", "scenario", 1);
        // Example: "Scenario3" or "scenario03" start with "scenario" after lowering and are
        // refused; "notes" is skipped.
        if (!n) {
            // A misnamed scenario folder would silently drop the whole scenario.
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            if (lower.starts_with("scenario"))
                throw SourceError(e.path().string() +
                                  ":0: not read: scenario folders are named scenario<n> in lower case, n " +
                                  limits::kScenario.rangeText() +
                                  " (or 0 for the shared un0.dat) without leading zeros (scenario3)");
            continue;
        }
        // Scenarios 1..99 are played; scenario0 only supplies the shared un0.dat.
        if ((*n)[0] != 0 && !limits::kScenario.contains((*n)[0]))
            throw SourceError(e.path().string() + ":0: scenario numbers are " + limits::kScenario.rangeText() +
                              " (and scenario0 for the shared un0.dat)");
        // The number comes from the folder name; two folders cannot map to the same number because
        // leading zeros are refused.
        c[(*n)[0]] = loadScenario(e.path(), (*n)[0]);
    }
    // A folder without any scenario<n> folder is refused rather than producing an empty campaign.
    if (c.empty()) throw SourceError(srcDir.string() + ":0: no scenario<n> folders");
    return c;
}

// Writes every file the campaign holds into dir and returns their names, for removeStaleData to
// spare.
std::vector<std::string> writeData(const Campaign& c, const fs::path& dir) {
    fs::create_directories(dir);
    std::vector<std::string> written;
    // Each file goes through writeFileAtomically. A failure throws and stops the run, leaving the
    // files already written in place.
    auto put = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::string err;
        if (!writeFileAtomically(dir / name, bytes, &err)) throw std::runtime_error("cannot write " + err);
        written.push_back(name);
    };
    for (const auto& [n, sc] : c) {
        // Scenario and unit files are written only when their parts exist; scenario0's units go to
        // the shared fallback file name.
        if (sc.info) put(scenarioFileName(n), encodeScenarioFile(*sc.info));
        if (sc.units)
            put(n == 0 ? std::string(kFallbackUnitFileName) : unitFileName(n), encodeUnitFile(*sc.units));
        // A stage file is written for each operation; terrain and the two scripts only when
        // present.
        for (const auto& [k, op] : sc.operations) {
            put(stageFileName(n, k), encodeStageFile(op.stage));
            if (op.terrain) put(terrainFileName(n, k), encodeTerrainFile(*op.terrain));
            if (op.briefing) put(scriptFileName(n, k, 1), encodeScriptFile(*op.briefing));
            if (op.epilogue) put(scriptFileName(n, k, 2), encodeScriptFile(*op.epilogue));
        }
    }
    return written;
}

// Deletes the files in dir that belong to the scenarios in c but were not just written.
std::vector<std::string> removeStaleData(const Campaign& c, const fs::path& dir,
                                         const std::vector<std::string>& written) {
    std::vector<std::string> removed;
    // Paths are gathered first, so no file is removed while the directory is being iterated.
    std::vector<fs::path> candidates;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) candidates.push_back(e.path());
    for (const fs::path& p : candidates) {
        std::string name = p.filename().string();
        // A file just written is kept even if it matches a numbered pattern.
        if (std::find(written.begin(), written.end(), name) != written.end()) continue;
        std::optional<std::vector<int>> n;
        // Patterns are tried in order and the first match wins: c<n>, un<n>, d<n>_<k>, m<n>_<k>,
        // e<n>_<k>_<p>.
        for (auto [prefix, parts] : {std::pair{"c", 1}, {"un", 1}, {"d", 2}, {"m", 2}, {"e", 3}}) {
            if (!n) n = parseNumberedName(name, prefix, parts);
        }
        // Only files of the scenarios just compiled: other scenarios, saves, scores and
        // settings in the folder are left alone.
        if (!n || !c.count((*n)[0])) continue;
        // Example: with scenario 2 in c, an old "d2_5.dat" not written this run is removed, while
        // "d3_1.dat" of scenario 3 stays.
        fs::remove(p);
        removed.push_back(name);
    }
    return removed;
}

// Builds a Campaign from the data files in dir. Decoding problems and anything the sources cannot
// carry go to diag as warnings.
Campaign readData(const fs::path& dir, Diagnostics& diag) {
    Campaign c;
    auto bytesOf = [&](const fs::path& p) {
        std::string err;
        auto b = readFileBytes(p, &err);
        if (!b) throw std::runtime_error(p.filename().string() + ": " + err);
        return *b;
    };
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    // Sorting fixes the order of files, and with it the order of diagnostics, whatever the
    // directory listing returns.
    std::sort(files.begin(), files.end());
    // First pass: c, un and d files create the scenarios and operations; other file names are
    // ignored here.
    for (const fs::path& p : files) {
        std::string name = p.filename().string();
        if (auto n = parseNumberedName(name, "c", 1)) {
            // Entries are made on demand, so a scenario can have units or stages without a c file.
            ScenarioSource& sc = c[(*n)[0]];
            sc.number = (*n)[0];
            ScenarioInfo info = decodeScenarioFile(bytesOf(p));
            // The description ends at its first empty line; the sources keep the lines up to
            // it and the empty line itself (written as a last "").
            auto end = std::find_if(info.description.begin(), info.description.end(),
                                    [](const Text& t) { return t.empty(); });
            // Example: description lines ["a", "", "b"] become ["a", ""] with a warning, matching
            // loadScenarioRoot, which allows an empty line only at the end.
            if (end != info.description.end()) {
                // Only lines after the empty one are reported as lost; the empty line itself is
                // kept.
                if (end + 1 != info.description.end())
                    diag.warn(name, "description", "lines after the first empty line are not kept");
                info.description.erase(end + 1, info.description.end());
            }
            note(diag, name, "title", info.title);
            for (const Text& t : info.description) note(diag, name, "description", t);
            sc.info = info;
        } else if (auto u = parseNumberedName(name, "un", 1)) {
            // Names are checked for every slot, including unused ones, as all are written back.
            ScenarioSource& sc = c[(*u)[0]];
            sc.number = (*u)[0];
            // The decoder reports to the same diag, under the file's name.
            sc.units = decodeUnitFile(bytesOf(p), name, diag);
            for (int t = 1; t <= kShipTypes; ++t)
                note(diag, name, "shipTypes[" + std::to_string(t) + "].name",
                     sc.units->shipTypes[static_cast<size_t>(t)].name);
            for (int s = 0; s < kSides; ++s)
                for (int i = 1; i <= kRosterSize; ++i)
                    note(diag, name, "commander[" + std::to_string(s) + "][" + std::to_string(i) + "].name",
                         sc.units->rosters[static_cast<size_t>(s)][static_cast<size_t>(i)].name);
        } else if (auto d = parseNumberedName(name, "d", 2)) {
            // The stage file alone makes an operation exist; terrain and scripts are attached in
            // the second pass.
            ScenarioSource& sc = c[(*d)[0]];
            sc.number = (*d)[0];
            // Example: "d4_2.dat" becomes operation 2 of scenario 4.
            OperationSource& op = sc.operations[(*d)[1]];
            op.stage = decodeStageFile(bytesOf(p), name, diag);
            note(diag, name, "stageMusic", op.stage.music);
            note(diag, name, "stageText2", op.stage.text2);
        }
    }
    // Terrain and scripts belong to the operations found above.
    for (auto& [n, sc] : c) {
        for (auto& [k, op] : sc.operations) {
            // A missing terrain file leaves the operation's terrain unset, and writeSource then
            // writes no terrain key.
            fs::path m = dir / terrainFileName(n, k);
            if (fs::exists(m)) op.terrain = decodeTerrainFile(bytesOf(m), m.filename().string(), diag);
            // Phase 1 is the briefing and phase 2 the epilogue, the same mapping writeData uses.
            for (int phase = 1; phase <= 2; ++phase) {
                fs::path e = dir / scriptFileName(n, k, phase);
                if (!fs::exists(e)) continue;
                std::string name = e.filename().string();
                ScriptRecords rec = decodeScriptFile(bytesOf(e), name, diag);
                // The script ends at its first empty record; that record and everything after it
                // are dropped, since sources never hold empty records.
                auto end = std::find_if(rec.begin(), rec.end(), [](const Text& t) { return t.empty(); });
                // The warning is given only when records follow the empty one; a lone final empty
                // record is removed without warning.
                if (end != rec.end() && end + 1 != rec.end())
                    diag.warn(name, "records", "records after an empty record are never run and not kept");
                // With no empty record, end is rec.end() and nothing is erased.
                rec.erase(end, rec.end());
                for (const Text& t : rec) note(diag, name, "record", t);
                (phase == 1 ? op.briefing : op.epilogue) = rec;
            }
        }
    }
    return c;
}

// Writes each scenario's folder in the shape loadSource reads: scenario.toml for info and units,
// and one operation<k>.toml per operation.
void writeSource(const Campaign& c, const fs::path& srcDir) {
    for (const auto& [n, sc] : c) {
        // Folders are named scenario<n> without leading zeros, which is the form loadSource
        // accepts.
        fs::path dir = srcDir / ("scenario" + std::to_string(n));
        fs::create_directories(dir);
        std::ostringstream o;
        // The description is written in full, including any closing empty line readData kept.
        if (sc.info) {
            o << "title = " << quote(utf8Of(sc.info->title)) << "\n";
            o << "description = [\n";
            for (const Text& t : sc.info->description) o << "  " << quote(utf8Of(t)) << ",\n";
            o << "]\n";
        }
        // Ship types and commanders are written only when not empty.
        if (sc.units) {
            const UnitFileData& u = *sc.units;
            for (int t = 1; t <= kShipTypes; ++t) {
                const ShipType& s = u.shipTypes[static_cast<size_t>(t)];
                // Ship type and commander numbers start at 1, matching forNumbered's lower bound
                // when reading.
                if (isEmpty(s)) continue;
                o << "\n[ship_types." << t << "]\n"
                  << "name = " << quote(utf8Of(s.name)) << "\n";
                putFields(o, fields::kShipType, s.w);
                putReserved(o, s.w, kShipTypeNamed);
            }
            for (int side = 0; side < kSides; ++side) {
                for (int i = 1; i <= kRosterSize; ++i) {
                    const CommanderRecord& cr = u.rosters[static_cast<size_t>(side)][static_cast<size_t>(i)];
                    if (isEmpty(cr)) continue;
                    o << "\n[commanders." << kSideKeys[side] << "." << i << "]\n"
                      << "name = " << quote(utf8Of(cr.name)) << "\n"
                      << "portrait = " << cr.portrait << "\n";
                    putFields(o, fields::kCommander, cr.w);
                    putReserved(o, cr.w, kCommanderNamed);
                }
            }
        }
        // The file is written only when there is something to put in it; o stays empty otherwise.
        if (sc.info || sc.units) writeText(dir / "scenario.toml", o.str());

        // Plain keys go first and the [own]/[enemy] tables last, the order loadOperationRoot
        // requires.
        for (const auto& [k, op] : sc.operations) {
            std::ostringstream s;
            const StageFileData& st = op.stage;
            // Music is always written, even empty; an empty name passes requirePlayableMusic on
            // reading.
            s << "music = " << quote(utf8Of(st.music)) << "\n";
            // An empty text2 is left out; an absent key reads back as an empty Text.
            if (!st.text2.empty()) s << "text2 = " << quote(utf8Of(st.text2)) << "\n";
            // The picture opens on the line after ''', which TOML trims, so rows start right at
            // the string.
            if (op.terrain) s << "terrain = '''\n" << terrainPicture(*op.terrain) << "'''\n";
            if (op.briefing) putScript(s, "briefing", *op.briefing);
            if (op.epilogue) putScript(s, "epilogue", *op.epilogue);
            // Both sides are always written, with all their switches, so reading back sets every
            // field explicitly.
            for (int side = 0; side < kSides; ++side) {
                s << "\n[" << kSideKeys[side] << "]\n"
                  << "flagship = " << flag(st.winByFlagship[side]) << "\n"
                  << "all_fleets = " << flag(st.winByAllFleets[side]) << "\n";
                const auto& wb = st.winByBattery[side];
                // When every switch is 0 or 1 the list form names the batteries that are on;
                // otherwise all five raw values are written as a table.
                if (std::all_of(wb.begin(), wb.end(), [](auto v) { return v <= 1; })) {
                    s << "batteries = [";
                    bool first = true;
                    for (int b = 0; b < kBatteries; ++b)
                        if (wb[static_cast<size_t>(b)]) {
                            s << (first ? "" : ", ") << b + 1;
                            first = false;
                        }
                    s << "]\n";
                } else {
                    // Example: switches {1, 0, 2, 0, 0} give "batteries = { 1 = 1, 2 = 0, 3 = 2, 4
                    // = 0, 5 = 0 }".
                    s << "batteries = {";
                    for (int b = 0; b < kBatteries; ++b)
                        s << (b ? ", " : " ") << b + 1 << " = " << int(wb[static_cast<size_t>(b)]);
                    s << " }\n";
                }
                s << "on_clock = " << flag(st.winByTime[side]) << "\n"
                  << "time_limit = " << st.timeLimit[side] << "\n"
                  << "fleet_ship_type = " << st.fleetShipType[side] << "\n"
                  << "battery_ship_type = " << st.batteryShipType[side] << "\n";
                // A slot whose in_use and listed fields are all 0 is left out; reading back leaves
                // it at its default.
                for (int slot = 0; slot < kSlots; ++slot) {
                    const StageUnitEntry& e = st.units[static_cast<size_t>(side)][static_cast<size_t>(slot)];
                    // Only the listed members decide whether a slot is skipped; all other fields
                    // of the row are written when the slot is kept.
                    if (e.inUse == 0 && e.x == 0 && e.y == 0 && e.shipCount == 0 && e.heading == 0 &&
                        e.commander == 0)
                        continue;
                    s << "units." << kSlotKeys[slot] << " = {";
                    bool first = true;
                    for (const auto& f : fields::kStageUnit) {
                        if (f.member == &StageUnitEntry::inUse) continue;
                        s << (first ? " " : ", ") << f.key << " = " << e.*f.member;
                        first = false;
                    }
                    // in_use is written only when it differs from the loader's default of 1: 0 as
                    // false, other values as numbers.
                    if (e.inUse != 1)
                        s << ", in_use = " << (e.inUse == 0 ? "false" : std::to_string(e.inUse));
                    s << " }\n";
                }
            }
            writeText(dir / ("operation" + std::to_string(k) + ".toml"), s.str());
        }
    }
}

}  // namespace qel::campaign
