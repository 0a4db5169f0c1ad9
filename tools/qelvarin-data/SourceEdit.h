#pragma once
// Edits of a campaign source held as text that keep the author's file as it
// was written: a changed value replaces only the characters of that value
// (comments, order, spacing and the other values stay byte for byte), a new
// key or table is added where its table ends in the style of its neighbours,
// and a removed one takes only its own text with it. The places come from the
// TOML reader's source positions. Used by the stage editor; the edited text
// is read by the same reader as compile.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel::campaign::edit {

// Keys from the root of the file: {"enemy", "units", "fleet2", "ships"}.
using KeyPath = std::vector<std::string>;

// Values as TOML text.
std::string integerText(long long v);
std::string boolText(bool v);
// A basic string with the escapes TOML needs ("\"", "\\", control characters).
std::string stringText(std::string_view utf8);
// [1, 3]
std::string integerListText(const std::vector<long long>& values);

// Every function below takes the whole text of a source file and returns the
// edited text; fileName names it in the messages. They throw SourceError
// (CampaignSource.h) when the text is not TOML or the edit has no place in it
// (a value in the way of a table, a path through an array).

// Replaces the value at `path` by `value`. An absent key is added at the end
// of its table (inside the braces of an inline table, on a line of its own
// after the table's last line otherwise); absent tables on the way become a
// dotted key ("units.fleet3 = ...") in the deepest table that exists.
std::string setValue(std::string_view text, const std::string& fileName, const KeyPath& path,
                     const std::string& value);

// Adds the inline table `path` with the given keys and values, written like
// the inline table `like` (same spacing, same key order for the keys it has)
// when that exists and holds no other keys; else as "{ k = v, ... }". Then as
// setValue.
std::string addInlineTable(std::string_view text, const std::string& fileName, const KeyPath& path,
                           const std::vector<std::pair<std::string, std::string>>& values, const KeyPath& like);

// Removes the key at `path` with its value: its own line(s) when it stands
// alone, "key = value" and one comma inside an inline table, a [table] with
// its header and keys. Nothing happens when the key is absent.
std::string removeKey(std::string_view text, const std::string& fileName, const KeyPath& path);

// Rewrites the rows of the multi-line string at `path` (the terrain: one row
// per line, kept with the indentation each line had) with `rows`. When the
// key is absent, it is added before the first [table] as a multi-line
// literal string. Throws SourceError when the string has another number of
// non-blank lines than `rows`.
std::string setRows(std::string_view text, const std::string& fileName, const KeyPath& path,
                    const std::vector<std::string>& rows);

// The line (from 1) where the key at `path` is written, 0 when it is absent.
int lineOf(std::string_view text, const std::string& fileName, const KeyPath& path);

}  // namespace qel::campaign::edit
