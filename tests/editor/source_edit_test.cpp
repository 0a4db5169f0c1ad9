// The source-preserving editor of the campaign sources: each case edits a
// small TOML text and states the whole text expected, so that any byte
// changed beside the edited value fails the case.
#include <gtest/gtest.h>

#include "CampaignSource.h"
#include "SourceEdit.h"

namespace edit = qel::campaign::edit;

namespace {

// The model operation text mixes several layouts so that each case below touches a different one:
// a comment with multi-byte characters, a trailing comment after a value, an empty array, a spaced
// and a compact inline table, and a [table] whose last line ends the text. "flagship = true"
// occurs twice, so `with` must never be given it.
const char* const kOperation =
    "# 作戦: comment kept\n"
    "music = \"battle1.mid\"  # trailing comment\n"
    "\n"
    "[own]\n"
    "flagship = true\n"
    "batteries = []\n"
    "time_limit = 0\n"
    "units.flagship = { x = 1000, y = 1700, ships = 120, heading = 180, commander = 1 }\n"
    "units.fleet1 = {x=650,y=1550,ships=100,heading=180,commander=2}\n"
    "\n"
    "[enemy]\n"
    "# 敵\n"
    "flagship = true\n";

// One setValue case: the key path from the root, the TOML text of the new value, and the name that
// is printed when the case fails.
struct SetCase {
    const char* name;
    edit::KeyPath path;
    std::string value;
    std::string expected;  // the whole text after the edit
};

// Replaces only the first occurrence of `from`, so each `from` passed in must be unique in the
// text; "ships = 120", for example, occurs once in kOperation. A missing `from` is reported with
// its text.
std::string with(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

}  // namespace

// Each expected text is built from the whole base, so a change to any other byte fails the case.
// The insertion cases fix where new text goes. A key missing from the last [table] lands at the
// end of the text. An inline-table key is written in the spaced style even inside a compact table
// ("commander=2, in_use = true}"). A root key goes right after the last root line, ahead of the
// blank line.
TEST(SourceEdit, SetValueChangesOnlyThatValue) {
    const std::string base = kOperation;
    const SetCase cases[] = {
        {"a plain value", {"own", "time_limit"}, "600", with(base, "time_limit = 0", "time_limit = 600")},
        {"a value inside an inline table",
         {"own", "units", "flagship", "ships"},
         "95",
         with(base, "ships = 120", "ships = 95")},
        {"a compact inline table keeps its spacing",
         {"own", "units", "fleet1", "y"},
         "1400",
         with(base, "y=1550", "y=1400")},
        {"a string with a comment after it",
         {"music"},
         edit::stringText("battle2.mid"),
         with(base, "\"battle1.mid\"", "\"battle2.mid\"")},
        {"an array", {"own", "batteries"}, edit::integerListText({1, 3}), with(base, "batteries = []", "batteries = [1, 3]")},
        {"a key missing from a [table] goes after its last line",
         {"enemy", "on_clock"},
         "true",
         base + "on_clock = true\n"},
        {"a key missing from an inline table goes before its brace",
         {"own", "units", "fleet1", "in_use"},
         "true",
         with(base, "commander=2}", "commander=2, in_use = true}")},
        {"a missing table becomes a dotted key after the table's last line",
         {"enemy", "units", "fleet2"},
         "{ x = 1, y = 2 }",
         base + "units.fleet2 = { x = 1, y = 2 }\n"},
        {"a plain key missing from the root goes before the first [table]",
         {"text2"},
         edit::stringText("二"),
         with(base, "music = \"battle1.mid\"  # trailing comment\n",
              "music = \"battle1.mid\"  # trailing comment\ntext2 = \"二\"\n")},
    };
    // The file name is given alongside the text; the edited text is returned.
    for (const SetCase& c : cases)
        EXPECT_EQ(edit::setValue(base, "op.toml", c.path, c.value), c.expected) << c.name;
}

// In UTF-8 each of the six characters of the name takes three bytes. The name is 18 bytes but 6
// characters, so a character column and a byte offset for x differ by 12 on this line.
TEST(SourceEdit, PlacesCountCharactersNotBytes) {
    // Multi-byte characters before a value on the same line.
    const std::string text = "[a]\nu = { name = \"日本語の名前\", x = 5 }\n";
    EXPECT_EQ(edit::setValue(text, "f.toml", {"a", "u", "x"}, "70"), "[a]\nu = { name = \"日本語の名前\", x = 70 }\n");
}

TEST(SourceEdit, StringsAreEscaped) {
    const std::string text = "t = \"a\"\n";
    EXPECT_EQ(edit::setValue(text, "f.toml", {"t"}, edit::stringText("say \"hi\" \\ 改\tx")),
              "t = \"say \\\"hi\\\" \\\\ 改\\tx\"\n");
}

// Every case throws SourceError: a path that runs through a scalar, a path that names a [table]
// header itself, a value text that is not one TOML value, and a value whose newline would add a
// second key.
TEST(SourceEdit, RefusesWhatHasNoPlace) {
    const std::string base = kOperation;
    struct Bad {
        const char* name;
        edit::KeyPath path;
        std::string value;
    } cases[] = {
        {"through a value", {"music", "x"}, "1"},
        {"over a [table]", {"own"}, "1"},
        {"a value that is not TOML", {"own", "time_limit"}, "1 2"},
        {"a value that would swallow the next key", {"own", "time_limit"}, "1\nflagship = false"},
    };
    for (const Bad& c : cases)
        EXPECT_THROW(edit::setValue(base, "op.toml", c.path, c.value), qel::campaign::SourceError) << c.name;
    // Source text that does not parse is refused too, before any edit is tried.
    EXPECT_THROW(edit::setValue("a = [", "f.toml", {"a"}, "1"), qel::campaign::SourceError);
}

// removeKey takes the newline with a whole line and the following ", " with an inner key. It takes
// the preceding ", " with the last key of an inline table, so no stray comma is left. A [table]
// goes with its header, comments and keys. An absent key returns the text unchanged instead of
// throwing.
TEST(SourceEdit, RemoveKeyTakesOnlyItsOwnText) {
    const std::string base = kOperation;
    struct Case {
        const char* name;
        edit::KeyPath path;
        std::string expected;
    } cases[] = {
        {"a unit on its line",
         {"own", "units", "fleet1"},
         with(base, "units.fleet1 = {x=650,y=1550,ships=100,heading=180,commander=2}\n", "")},
        {"a key inside an inline table with its comma",
         {"own", "units", "flagship", "heading"},
         with(base, "heading = 180, ", "")},
        {"the last key of an inline table with the comma before it",
         {"own", "units", "flagship", "commander"},
         with(base, ", commander = 1", "")},
        {"a [table] with its keys and comments", {"enemy"}, with(base, "[enemy]\n# 敵\nflagship = true\n", "")},
        {"an absent key", {"enemy", "time_limit"}, base},
    };
    for (const Case& c : cases) EXPECT_EQ(edit::removeKey(base, "op.toml", c.path), c.expected) << c.name;
}

// The new table goes after the last line of its target table, in the spacing of the model's line.
// Here that is compact after fleet1, and spaced when the model is the flagship of [own], even for
// a target under [enemy].
TEST(SourceEdit, NewInlineTableIsWrittenLikeItsModel) {
    const std::string base = kOperation;
    const std::vector<std::pair<std::string, std::string>> values = {
        {"x", "300"}, {"y", "400"}, {"ships", "50"}, {"heading", "0"}, {"commander", "3"}};
    EXPECT_EQ(edit::addInlineTable(base, "op.toml", {"own", "units", "fleet2"}, values, {"own", "units", "fleet1"}),
              with(base, "commander=2}\n", "commander=2}\nunits.fleet2 = {x=300,y=400,ships=50,heading=0,commander=3}\n"));
    EXPECT_EQ(edit::addInlineTable(base, "op.toml", {"enemy", "units", "battery1"}, values,
                                   {"own", "units", "flagship"}),
              base + "units.battery1 = { x = 300, y = 400, ships = 50, heading = 0, commander = 3 }\n");
    // A model holding a key that is not given (its in_use = false would be copied): the plain style.
    const std::string offModel = "[own]\nunits.fleet1 = {x=1,y=2,in_use=false}\n";
    EXPECT_EQ(edit::addInlineTable(offModel, "op.toml", {"own", "units", "fleet2"}, {{"x", "5"}, {"y", "6"}},
                                   {"own", "units", "fleet1"}),
              offModel + "units.fleet2 = { x = 5, y = 6 }\n");
    // Without a model: the plain style.
    EXPECT_EQ(edit::addInlineTable("[own]\nflagship = true\n", "op.toml", {"own", "units", "fleet1"},
                                   {{"x", "1"}, {"y", "2"}}, {}),
              "[own]\nflagship = true\nunits.fleet1 = { x = 1, y = 2 }\n");
}

// setRows matches the given rows to the non-empty rows of a literal multi-line string. It keeps
// each row's leading indent ("  222" becomes "  242") and leaves blank lines alone.
TEST(SourceEdit, RowsOfAMultiLineStringChangeInPlace) {
    const std::string text =
        "# map\n"
        "terrain = '''\n"
        "  010\n"
        "\n"
        "  222\n"
        "'''\n"
        "[own]\n";
    EXPECT_EQ(edit::setRows(text, "op.toml", {"terrain"}, {"010", "242"}),
              "# map\nterrain = '''\n  010\n\n  242\n'''\n[own]\n");
    // Two non-empty rows but only one given: the count must match.
    EXPECT_THROW(edit::setRows(text, "op.toml", {"terrain"}, {"010"}), qel::campaign::SourceError);
    // Absent: a literal multi-line string before the first [table].
    EXPECT_EQ(edit::setRows("music = \"a.mid\"\n[own]\n", "op.toml", {"terrain"}, {"01", "10"}),
              "music = \"a.mid\"\nterrain = '''\n01\n10\n'''\n[own]\n");
}
