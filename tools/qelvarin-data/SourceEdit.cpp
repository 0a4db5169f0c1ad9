#include "SourceEdit.h"

#include <algorithm>
#include <cstdio>

#include "CampaignSource.h"
#include "SourceValues.h"

namespace qel::campaign::edit {

std::string integerText(long long v) {
    return std::to_string(v);
}

std::string boolText(bool v) {
    return v ? "true" : "false";
}

std::string stringText(std::string_view utf8) {
    std::string out = "\"";
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04X", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

std::string integerListText(const std::vector<long long>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + std::to_string(values[i]);
    return out + "]";
}

namespace {

// The text of a file with its line starts; turns the reader's places (line,
// column counted in characters, both from 1) into byte offsets.
class Lines {
public:
    explicit Lines(std::string_view s) : s_(s) {
        starts_.push_back(0);
        for (std::size_t i = 0; i < s.size(); ++i)
            if (s[i] == '\n') starts_.push_back(i + 1);
    }
    int count() const { return static_cast<int>(starts_.size()); }
    std::size_t lineStart(int line) const {
        if (line < 1) return 0;
        if (line > count()) return s_.size();
        return starts_[static_cast<std::size_t>(line - 1)];
    }
    // The offset after the line's line break (the end of the text for the last line).
    std::size_t nextLine(int line) const { return line >= count() ? s_.size() : lineStart(line + 1); }
    std::size_t offset(const toml::source_position& p) const {
        std::size_t i = lineStart(static_cast<int>(p.line));
        for (std::uint32_t c = 1; c < p.column && i < s_.size() && s_[i] != '\n'; ++c) {
            ++i;
            while (i < s_.size() && (static_cast<unsigned char>(s_[i]) & 0xC0) == 0x80) ++i;
        }
        return i;
    }
    // The leading spaces and tabs of a line.
    std::string indentOf(int line) const {
        std::size_t a = lineStart(line), b = a;
        while (b < s_.size() && (s_[b] == ' ' || s_[b] == '\t')) ++b;
        return std::string(s_.substr(a, b - a));
    }

private:
    std::string_view s_;
    std::vector<std::size_t> starts_;
};

[[noreturn]] void refuse(const std::string& fileName, const std::string& msg) {
    throw SourceError(Problem{fileName, {}, Problem::kWholeFile, 0, msg});
}

std::string joinKeys(const KeyPath& path, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) out += (i > from ? "." : "") + path[i];
    return out;
}

// A table written as a [header] (or made by one: [a.b] makes a): its text starts with '['.
bool isHeaderTable(const toml::node& n, std::string_view text, const Lines& lines) {
    if (!n.is_table() || n.as_table()->is_inline()) return false;
    const std::size_t at = lines.offset(n.source().begin);
    return at < text.size() && text[at] == '[';
}

// The last line a node's text reaches, its nested tables and values included.
int lastLine(const toml::node& n) {
    int last = static_cast<int>(n.source().end.line);
    if (const toml::table* t = n.as_table())
        for (const auto& [k, v] : *t) last = std::max(last, lastLine(v));
    if (const toml::array* a = n.as_array())
        for (const toml::node& v : *a) last = std::max(last, lastLine(v));
    return last;
}

const toml::key* keyOf(const toml::table& parent, const std::string& name) {
    for (const auto& [k, v] : parent)
        if (k.str() == name) return &k;
    return nullptr;
}

// Where the path ends in the file: the node (null when absent), the deepest
// table that exists on the way and how many keys reach it, and the deepest
// header table (or the root) that holds it, the table whose lines a new key
// goes after.
struct Found {
    const toml::node* node = nullptr;
    const toml::table* table = nullptr;  // deepest existing table
    std::size_t depth = 0;               // keys of the path that reach `table`
    const toml::table* home = nullptr;   // deepest header table (or the root) on the way
    std::size_t homeDepth = 0;
};

Found locate(const toml::table& root, const KeyPath& path, std::string_view text, const Lines& lines,
             const std::string& fileName) {
    Found f;
    f.table = &root;
    f.home = &root;
    const toml::node* cur = &root;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const toml::table* t = cur->as_table();
        if (!t) refuse(fileName, "'" + joinKeys(path, 0, i) + "' is not a table");
        f.table = t;
        f.depth = i;
        if (i == 0 || isHeaderTable(*t, text, lines)) {
            f.home = t;
            f.homeDepth = i;
        }
        cur = t->get(path[i]);
        if (!cur) return f;
    }
    f.node = cur;
    return f;
}

std::string replaced(std::string_view text, std::size_t a, std::size_t b, std::string_view with) {
    std::string out(text.substr(0, a));
    out += with;
    out += text.substr(b);
    return out;
}

// The value the edit must leave at the path, for the check after it.
toml::table valueDoc(const std::string& value, const std::string& fileName) {
    return source::parseText("v = " + value + "\n", fileName);
}

void verify(std::string_view edited, const std::string& fileName, const KeyPath& path, const std::string& value) {
    const toml::table after = source::parseText(edited, fileName);
    const toml::node* n = &after;
    for (const std::string& k : path) {
        n = n->is_table() ? n->as_table()->get(k) : nullptr;
        if (!n) refuse(fileName, "the edit of '" + joinKeys(path, 0, path.size()) + "' did not take");
    }
    const toml::table want = valueDoc(value, fileName);
    const toml::node& w = *want.get("v");
    bool same = false;
    w.visit([&](const auto& x) {
        n->visit([&](const auto& y) {
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::decay_t<decltype(y)>>) same = (x == y);
        });
    });
    if (!same) refuse(fileName, "the edit of '" + joinKeys(path, 0, path.size()) + "' did not take");
}

// Adds "key = value" to table f.table (key may be dotted when tables are missing).
std::string insertKey(std::string_view text, const std::string& fileName, const Lines& lines, const toml::table& root,
                      const Found& f, const KeyPath& path, const std::string& value) {
    const toml::table& t = *f.table;
    if (t.is_inline()) {
        const std::string entry = joinKeys(path, f.depth, path.size()) + " = " + value;
        std::size_t close = lines.offset(t.source().end);
        while (close > 0 && text[close - 1] != '}') --close;
        if (close == 0) refuse(fileName, "cannot find the end of '" + joinKeys(path, 0, f.depth) + "'");
        --close;  // at '}'
        std::size_t last = close;
        while (last > 0 && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
        if (text[last - 1] == '{') return replaced(text, last, close, " " + entry + " ");
        return replaced(text, last, last, ", " + entry);
    }
    const toml::table& home = *f.home;
    // Lines of the home table's own keys (not those of [sub.tables] written with headers).
    int last = 0;
    for (const auto& [k, v] : home)
        if (!isHeaderTable(v, text, lines)) last = std::max(last, lastLine(v));
    const bool homeIsRoot = f.home == &root;
    std::string entry = joinKeys(path, f.homeDepth, path.size()) + " = " + value + "\n";
    if (last == 0 && !homeIsRoot && f.depth > f.homeDepth) {
        // Unreachable in practice: a table between the header and the key exists only through its keys.
        refuse(fileName, "no place for '" + joinKeys(path, 0, path.size()) + "'");
    }
    if (last == 0 && !homeIsRoot) {
        // A header table made only by its sub-tables' headers ([commanders.own.5] makes
        // commanders.own): the key gets a header of its own at the end of the file.
        std::string out(text);
        if (!out.empty() && out.back() != '\n') out += '\n';
        out += "\n[" + joinKeys(path, 0, path.size() - 1) + "]\n" + path.back() + " = " + value + "\n";
        return out;
    }
    if (last == 0) {
        // A root without plain keys: before its first [table].
        int first = lines.count() + 1;
        for (const auto& [k, v] : home)
            if (isHeaderTable(v, text, lines)) first = std::min(first, static_cast<int>(v.source().begin.line));
        std::size_t at = first > lines.count() ? text.size() : lines.lineStart(first);
        std::string prefix = (at > 0 && text[at - 1] != '\n') ? "\n" : "";
        return replaced(text, at, at, prefix + entry);
    }
    std::size_t at = lines.nextLine(last);
    std::string prefix = (at > 0 && text[at - 1] != '\n') ? "\n" : "";
    return replaced(text, at, at, prefix + lines.indentOf(last) + entry);
}

}  // namespace

std::string setValue(std::string_view text, const std::string& fileName, const KeyPath& path,
                     const std::string& value) {
    if (path.empty()) refuse(fileName, "no key to set");
    const toml::table root = source::parseText(text, fileName);
    const Lines lines(text);
    const Found f = locate(root, path, text, lines, fileName);
    std::string out;
    if (f.node) {
        if (isHeaderTable(*f.node, text, lines))
            refuse(fileName, "'" + joinKeys(path, 0, path.size()) + "' is a [table], not a value");
        out = replaced(text, lines.offset(f.node->source().begin), lines.offset(f.node->source().end), value);
    } else {
        out = insertKey(text, fileName, lines, root, f, path, value);
    }
    verify(out, fileName, path, value);
    return out;
}

std::string addInlineTable(std::string_view text, const std::string& fileName, const KeyPath& path,
                           const std::vector<std::pair<std::string, std::string>>& values, const KeyPath& like) {
    const toml::table root = source::parseText(text, fileName);
    const Lines lines(text);
    std::string value;
    const Found model = like.empty() ? Found{} : locate(root, like, text, lines, fileName);
    // The model is copied when it is an inline table holding no key beyond those given (a
    // copied "in_use = false" would carry its state over); else the plain style is written.
    bool copy = model.node && model.node->is_table() && model.node->as_table()->is_inline();
    if (copy)
        // Not a structured binding: clang 14 (the fuzz build) cannot capture one in a lambda.
        for (const auto& entry : *model.node->as_table()) {
            const std::string key(entry.first.str());
            if (std::none_of(values.begin(), values.end(), [&](const auto& kv) { return kv.first == key; }))
                copy = false;
        }
    if (copy) {
        const toml::table& m = *model.node->as_table();
        const std::size_t a = lines.offset(m.source().begin), b = lines.offset(m.source().end);
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        std::vector<std::string> with;
        std::vector<std::pair<std::string, std::string>> missing;
        for (const auto& [k, v] : values) {
            const toml::node* n = m.get(k);
            if (!n) {
                missing.emplace_back(k, v);
                continue;
            }
            spans.emplace_back(lines.offset(n->source().begin) - a, lines.offset(n->source().end) - a);
            with.push_back(v);
        }
        value = std::string(text.substr(a, b - a));
        std::vector<std::size_t> order(spans.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](auto x, auto y) { return spans[x].first > spans[y].first; });
        for (std::size_t i : order) value = replaced(value, spans[i].first, spans[i].second, with[i]);
        for (const auto& [k, v] : missing) {
            std::size_t close = value.rfind('}');
            std::size_t last = close;
            while (last > 0 && (value[last - 1] == ' ' || value[last - 1] == '\t')) --last;
            value.insert(last, ", " + k + " = " + v);
        }
    } else {
        value = "{ ";
        for (std::size_t i = 0; i < values.size(); ++i)
            value += (i ? ", " : "") + values[i].first + " = " + values[i].second;
        value += " }";
    }
    return setValue(text, fileName, path, value);
}

std::string removeKey(std::string_view text, const std::string& fileName, const KeyPath& path) {
    if (path.empty()) refuse(fileName, "no key to remove");
    const toml::table root = source::parseText(text, fileName);
    const Lines lines(text);
    const Found f = locate(root, path, text, lines, fileName);
    if (!f.node) return std::string(text);
    const toml::table& parent = *f.table;
    const toml::node& n = *f.node;
    if (isHeaderTable(n, text, lines))
        return replaced(text, lines.lineStart(static_cast<int>(n.source().begin.line)),
                        lines.nextLine(lastLine(n)), "");
    const toml::key* k = keyOf(parent, path.back());
    std::size_t a = lines.offset(k->source().begin);
    std::size_t b = lines.offset(n.source().end);
    if (parent.is_inline()) {
        std::size_t after = b;
        while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
        if (after < text.size() && text[after] == ',') {
            ++after;
            while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
            return replaced(text, a, after, "");
        }
        std::size_t before = a;
        while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t')) --before;
        if (before > 0 && text[before - 1] == ',') return replaced(text, before - 1, b, "");
        return replaced(text, a, b, "");
    }
    // A key on lines of its own (its dotted prefix, "units.", starts the line).
    return replaced(text, lines.lineStart(static_cast<int>(k->source().begin.line)),
                    lines.nextLine(lastLine(n)), "");
}

std::string setRows(std::string_view text, const std::string& fileName, const KeyPath& path,
                    const std::vector<std::string>& rows) {
    if (path.empty()) refuse(fileName, "no key to set");
    const toml::table root = source::parseText(text, fileName);
    const Lines lines(text);
    const Found f = locate(root, path, text, lines, fileName);
    std::string out;
    if (!f.node) {
        std::string value = "'''\n";
        for (const std::string& r : rows) value += r + "\n";
        value += "'''";
        out = insertKey(text, fileName, lines, root, f, path, value);
    } else {
        const toml::node& n = *f.node;
        if (!n.is_string()) refuse(fileName, "'" + joinKeys(path, 0, path.size()) + "' is not a string");
        const int first = static_cast<int>(n.source().begin.line) + 1;
        const int end = static_cast<int>(n.source().end.line);  // the line of the closing quotes
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        for (int line = first; line < end; ++line) {
            std::size_t a = lines.lineStart(line), b = lines.nextLine(line);
            while (b > a && (text[b - 1] == '\n' || text[b - 1] == '\r' || text[b - 1] == ' ' || text[b - 1] == '\t'))
                --b;
            while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
            if (a < b) spans.emplace_back(a, b);
        }
        if (spans.size() != rows.size())
            refuse(fileName, "'" + joinKeys(path, 0, path.size()) + "' has " + std::to_string(spans.size()) +
                                 " rows on lines of their own, " + std::to_string(rows.size()) + " are needed");
        out = std::string(text);
        for (std::size_t i = spans.size(); i-- > 0;)
            if (text.substr(spans[i].first, spans[i].second - spans[i].first) != rows[i])
                out = replaced(out, spans[i].first, spans[i].second, rows[i]);
    }
    // The string read back must hold exactly these rows.
    const toml::table after = source::parseText(out, fileName);
    const toml::node* n = &after;
    for (const std::string& k : path) n = n && n->is_table() ? n->as_table()->get(k) : nullptr;
    std::vector<std::string> got;
    if (n && n->is_string()) {
        std::string s = n->as_string()->get();
        std::size_t p = 0;
        while (p <= s.size()) {
            std::size_t q = s.find('\n', p);
            if (q == std::string::npos) q = s.size();
            std::string line = s.substr(p, q - p);
            const auto a = line.find_first_not_of(" \t\r");
            if (a != std::string::npos) got.push_back(line.substr(a, line.find_last_not_of(" \t\r") - a + 1));
            p = q + 1;
        }
    }
    if (got != rows) refuse(fileName, "the rows of '" + joinKeys(path, 0, path.size()) + "' could not be rewritten in place");
    return out;
}

int lineOf(std::string_view text, const std::string& fileName, const KeyPath& path) {
    if (path.empty()) return 0;
    const toml::table root = source::parseText(text, fileName);
    const Lines lines(text);
    const Found f = locate(root, path, text, lines, fileName);
    if (!f.node) return 0;
    const toml::key* k = keyOf(*f.table, path.back());
    return k ? static_cast<int>(k->source().begin.line) : static_cast<int>(f.node->source().begin.line);
}

}  // namespace qel::campaign::edit
