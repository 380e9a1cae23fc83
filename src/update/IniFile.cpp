/*
 * Reads an INI text into a map once, in the constructor, and answers each read from that map. The
 * constructor walks the text line by line, cutting string views with TrimBlanks and Unquote, and
 * copies text only when a pair is stored. Section and key names are lowered both when stored and
 * when looked up, so both sides have to keep using the same LowerCase. The Read methods go through
 * Find and fall back to the caller's default; the number readers share ParseInt with the free
 * parsing functions.
 */
#include "update/IniFile.h"

#include <charconv>

namespace qm::update {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = Lower(c);
    return out;
}

// Removes one pair of quotes. The size check keeps a lone quote character from counting as both
// ends of a pair, and a value with two different quotes at its ends stays as it is.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

template <typename T>
bool ParseInt(std::string_view text, T& out) {
    if (text.empty())
        return false;
    std::size_t start = 0;
    if (text[0] == '+') {
        start = 1;  // from_chars takes '-' but not '+'
        if (text.size() == 1 || text[1] == '-')
            return false;
    }
    T v{};
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, v, 10);
    // The whole text has to be used up, so 12x fails, and so does 2147483648 for a 32-bit type,
    // which from_chars reports as out of range. out is written only on success.
    if (ec != std::errc() || ptr != last)
        return false;
    out = v;
    return true;
}

} // namespace

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

bool ParseInt32(std::string_view text, std::int32_t& out) { return ParseInt(text, out); }
bool ParseInt64(std::string_view text, std::int64_t& out) { return ParseInt(text, out); }

TIniFile::TIniFile(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::string_view section;
    bool inSection = false;  // keys before the first section belong to none
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        // Without a newline nl is npos and the view takes all that is left, so a last line with no
        // line end is still read.
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = TrimBlanks(line);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos) {
                inSection = false;  // a broken header: its keys belong nowhere
                continue;
            }
            // For "[ Linux ]" close is 8, and the 7 characters between the brackets trim to
            // "Linux"; text after the bracket is ignored.
            section = TrimBlanks(line.substr(1, close - 1));
            inSection = true;
            continue;
        }
        // The first = splits the line, so a value may itself contain =.
        const std::size_t eq = line.find('=');
        if (!inSection || eq == std::string_view::npos)
            continue;
        const std::string_view key = TrimBlanks(line.substr(0, eq));
        if (key.empty())
            continue;
        // emplace keeps the first value of a key
        FValues.emplace(std::make_pair(LowerCase(section), LowerCase(key)),
                        std::string(Unquote(TrimBlanks(line.substr(eq + 1)))));
    }
}

const std::string* TIniFile::Find(std::string_view section, std::string_view key) const {
    const auto it = FValues.find(std::make_pair(LowerCase(section), LowerCase(key)));
    return it == FValues.end() ? nullptr : &it->second;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, const std::string& def) const {
    const std::string* e = Find(section, key);
    return e ? *e : def;
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const {
    const std::string* e = Find(section, key);
    std::int32_t v = def;
    return (e && ParseInt32(*e, v)) ? v : def;
}

std::int64_t TIniFile::ReadInt64(std::string_view section, std::string_view key, std::int64_t def) const {
    const std::string* e = Find(section, key);
    std::int64_t v = def;
    return (e && ParseInt64(*e, v)) ? v : def;
}

} // namespace qm::update
