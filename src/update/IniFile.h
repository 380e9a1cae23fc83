// A small reader for INI texts such as the update manifest.
//
// Section and key names match without regard to (ASCII) case; blanks around
// names and values are trimmed; a value enclosed in a matching pair of double
// or single quotes is read without them; CR LF line ends and a leading UTF-8
// byte-order mark are accepted; lines starting with ';' or '#' are comments.
// When a key appears more than once in a section (also across repeated
// sections of the same name) the first one wins.
//
// A number is the whole value as a decimal integer with an optional sign;
// anything else, or a number outside the type's range, is unreadable and
// gives the default (never a clamped value).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <map>
#include <utility>

namespace qm::update {

class TIniFile {
public:
    // Reads the text; never fails (lines it cannot make sense of are skipped).
    explicit TIniFile(std::string_view text);

    // The value of the key, or def when the section has no such key.
    std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
    std::int64_t ReadInt64(std::string_view section, std::string_view key, std::int64_t def) const;

private:
    // (section, key) in lower case -> value, trimmed and unquoted
    std::map<std::pair<std::string, std::string>, std::string> FValues;
    const std::string* Find(std::string_view section, std::string_view key) const;
};

// The whole text as a decimal integer with an optional sign; false when it is
// anything else or out of range.
bool ParseInt32(std::string_view text, std::int32_t& out);
bool ParseInt64(std::string_view text, std::int64_t& out);

// ASCII case-insensitive equality (locale-independent).
bool SameText(std::string_view a, std::string_view b);

// Blanks (space, tab) removed from both ends.
std::string_view TrimBlanks(std::string_view s);

} // namespace qm::update
