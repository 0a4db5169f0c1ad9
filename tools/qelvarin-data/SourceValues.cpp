/*
 * Reads typed values out of a parsed TOML tree and turns every bad value into a SourceError that
 * carries the file, line and column of that value. A load takes the bytes with readText and hands
 * them to parseText, which refuses non-UTF-8 input before the TOML parser runs. The getters
 * (getInt, getLimited, getFlag, getText) then take keys from tables, and onlyKeys reports
 * misspelled keys. Warnings about values the game accepts but does not advise go to a per-thread
 * list that a WarningSink installs for one load; with no sink they are dropped. Texts become
 * Shift-JIS of at most 255 bytes.
 */
#include "SourceValues.h"
#include "Suggest.h"

#include "state/TextEncoding.h"

namespace qel::campaign {

// The TOML key of each unit slot index: slot 0 is the flagship, 1–4 the fleets, 5–9 the batteries;
// the writer names "units.<key>" from it.
const char* const kSlotKeys[kSlots] = {"flagship", "fleet1",   "fleet2",   "fleet3",   "fleet4",
                                       "battery1", "battery2", "battery3", "battery4", "battery5"};

namespace source {

namespace {

// Warnings of the source being read (values the game accepts but does not show as written).
// Set by the public entry points for the time of one load.
thread_local std::vector<Problem>* tWarnings = nullptr;

}  // namespace

// The path the parser recorded for the value, or "?" when it recorded none.
std::string fileOf(const toml::node& v) {
    const auto& path = v.source().path;
    return path ? *path : std::string("?");
}

int lineOf(const toml::node& v) {
    return static_cast<int>(v.source().begin.line);
}

Problem at(const toml::node& v, std::string message) {
    return Problem{fileOf(v), {}, lineOf(v), static_cast<int>(v.source().begin.column), std::move(message)};
}

// The "warning: " prefix sets warnings apart from errors kept in the same list.
void warn(const toml::node& v, const std::string& msg) {
    if (tWarnings) tWarnings->push_back(at(v, "warning: " + msg));
}

// The previous list is saved so sinks nest, and the destructor restores it even during exception
// unwinding; a null argument keeps the outer list active rather than silencing it.
WarningSink::WarningSink(std::vector<Problem>* w) : saved(tWarnings) {
    if (w) tWarnings = w;
}

WarningSink::~WarningSink() {
    tWarnings = saved;
}

[[noreturn]] void fail(const toml::node& v, const std::string& msg) {
    throw SourceError(at(v, msg));
}

std::string keyText(const toml::key& k) {
    return std::string(k.str());
}

// Expects t to be a table; the first unknown key fails, e.g. keys {"title", "description"} and
// "titel" give "unknown key 'titel'", a suggestion, and " (allowed here: title, description)".
void onlyKeys(const toml::node& t, std::initializer_list<const char*> keys) {
    for (const auto& [k, v] : *t.as_table()) {
        bool known = false;
        for (const char* key : keys) known = known || k.str() == key;
        if (!known) {
            std::string allowed;
            for (const char* key : keys) allowed += (allowed.empty() ? "" : ", ") + std::string(key);
            fail(v, "unknown key '" + keyText(k) + "'" +
                        didYouMean(k.str(), std::vector<std::string>(keys.begin(), keys.end())) +
                        " (allowed here: " + allowed + ")");
        }
    }
}

// Null both for a missing key and for a node that is not a table, so callers treat both alike.
const toml::node* child(const toml::node& t, const std::string& key) {
    const toml::table* table = t.as_table();
    return table ? table->get(key) : nullptr;
}

// Precondition: v is a string (callers check is_string first); the reference points into the tree
// and lives as long as it.
const std::string& stringOf(const toml::node& v) {
    return v.as_string()->get();
}

long long integerOf(const toml::node& v) {
    return static_cast<long long>(v.as_integer()->get());
}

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

long long getLimited(const toml::node& t, const std::string& key, const ValueLimit& limit, long long fallback) {
    const long long n = getInt(t, key, limit.lo, limit.hi, fallback);
    // The hard range is checked first by getInt; the warning only fires for a key that is present,
    // never for the fallback.
    if (const toml::node* v = child(t, key); v && !limit.advised(n))
        warn(*v, "'" + key + "' = " + std::to_string(n) + " is outside the advised " + limit.advisedText() +
                     " (advice: " + std::string(limit.advice) + "; the game accepts " + limit.rangeText() + ")");
    return n;
}

// Absent gives 0, true 1, false 0; any other integer 0..255 is kept as written (2 stays 2), and a
// non-integer fails in getInt.
std::uint8_t getFlag(const toml::node& t, const std::string& key) {
    const toml::node* v = child(t, key);
    if (!v) return 0;
    if (v->is_boolean()) return v->as_boolean()->get() ? 1 : 0;
    return static_cast<std::uint8_t>(getInt(t, key, 0, 255, 0));
}

// A problem in a text: a line of a multi-line string starts at column 1; other texts at their
// value.
Problem atText(const toml::node& v, int lineOffset, std::string message) {
    return Problem{fileOf(v), {}, lineOf(v) + lineOffset,
                   lineOffset > 0 ? 1 : static_cast<int>(v.source().begin.column), std::move(message)};
}

Text toText(const std::string& utf8, const toml::node& v, const std::string& what, int lineOffset) {
    auto sjis = utf8ToSjis(utf8);
    auto place = [&](std::string message) { return atText(v, lineOffset, std::move(message)); };
    if (!sjis) {
        std::string bad = firstCharWithoutSjis(utf8);
        throw SourceError(place(what + ": the character '" + bad + "' (" + codePointOf(bad) +
                                ") has no Shift-JIS (CP932) form; replace it in: " + utf8));
    }
    // The limit counts Shift-JIS bytes, not UTF-8: 130 full-width characters make 260 bytes,
    // "shorten it by 5 bytes".
    if (sjis->size() > 255) {
        // A script's text line shows until the next click: two "&02" lines in a row would
        // lose the first, so the split needs a click between them.
        const bool scriptText = (what == "briefing" || what == "epilogue") && utf8.starts_with("&02");
        throw SourceError(place(what + ": " + std::to_string(sjis->size()) +
                                " bytes in Shift-JIS, at most 255: shorten it by " +
                                std::to_string(sjis->size() - 255) + " bytes (a full-width character takes 2), " +
                                (scriptText ? "or split it into two \"&02\" lines with a line \"&01\" (wait for a "
                                              "click) between them"
                                            : "or split it into two lines")));
    }
    Text t;
    t.setSjis(*sjis);
    return t;
}

Text getText(const toml::node& t, const std::string& key) {
    const toml::node* v = child(t, key);
    // An absent key is an empty text; the key itself names the text in messages.
    if (!v) return Text{};
    if (!v->is_string()) fail(*v, "'" + key + "' must be a string");
    return toText(stringOf(*v), *v, key);
}

namespace {

// Sources are UTF-8 text. Anything else is refused before parsing, with the place of the first
// byte that is not UTF-8 and how to convert the file.
void checkUtf8(std::string_view text, const std::string& fileName) {
    // Columns count UTF-8 sequences, not bytes, so a three-byte character advances the column by
    // one; the scan stops at the first invalid byte.
    int line = 1, column = 1;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = utf8SequenceAt(text, i);
        if (n == 0) {
            std::string msg = "the file is not UTF-8 text";
            // A file that looks like Shift-JIS gets a conversion command; otherwise the message
            // gives the offending byte in decimal.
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
            throw SourceError(Problem{fileName, {}, line, column, msg});
        }
        // Only '\n' starts a new line; a '\r' counts as a column.
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        i += n;
    }
}

}  // namespace

toml::table parseText(std::string_view text, const std::string& fileName) {
    checkUtf8(text, fileName);
    try {
        return toml::parse(text, fileName);
    } catch (const toml::parse_error& e) {
        // Parser errors keep the parser's own line and column.
        const auto& begin = e.source().begin;
        throw SourceError(Problem{fileName, {}, static_cast<int>(begin.line), static_cast<int>(begin.column),
                                  std::string(e.description())});
    }
}

std::string readText(const fs::path& p) {
    Problem problem;
    auto bytes = readFileBytes(p, &problem);
    // A read failure is placed on the whole file, with the reader's message; no decoding happens
    // here.
    if (!bytes) throw SourceError(Problem{p.string(), {}, Problem::kWholeFile, 0, problem.text()});
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace source
}  // namespace qel::campaign
