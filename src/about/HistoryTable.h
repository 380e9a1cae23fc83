// The revision history table that the build embeds (resource GITHIS) and the
// About dialog shows: one row per release, newest first. Its stored form is
// UTF-8 text: a first line naming the format, a line with the field
// definitions, then one line per row with the fields separated by tabs
// (backslash, tab, CR and LF inside a field written as \\, \t, \r, \n).
//
// Needs no display and nothing of GTK: the build's history tool writes the
// table with it, the program reads it back.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

struct THistoryRow {
    std::string Hash;       // short hexadecimal identifier of the revision
    std::string Rev;        // the release counter (third version number), decimal
    std::string Author;
    std::string DateTime;   // author date in UTC, "YYYY-MM-DD HH:MM:SS"
    std::string Notes;      // the revision's subject, at most kNotesMax bytes
};

struct THistoryField {
    const char* Name;
    const char* Type;   // "String" or "DateTime"
    int Size;           // the longest value of a String field (0 for DateTime)
};

// The table's fields, in order; they are also the columns the dialog shows.
inline constexpr THistoryField kHistoryFields[] = {
    {"Hash", "String", 20}, {"Rev", "String", 6}, {"Author", "String", 50},
    {"DateTime", "DateTime", 0}, {"Notes", "String", 255},
};
inline constexpr std::size_t kNotesMax = 255;

// The row's fields in the order of kHistoryFields (pointers to const for a
// const row).
template <class TRow>
auto HistoryFields(TRow& row) {
    return std::array{&row.Hash, &row.Rev, &row.Author, &row.DateTime, &row.Notes};
}
static_assert(std::tuple_size_v<decltype(HistoryFields(std::declval<THistoryRow&>()))> == std::size(kHistoryFields));

// Where the program carries the table.
inline constexpr const char* kHistoryResource = "/org/quillmark/GITHIS";

// The stored form of the rows, in the order given.
std::string WriteHistory(const std::vector<THistoryRow>& rows);
// The rows of a stored table, in stored order. A text that is not such a
// table throws qm::Exception saying why.
std::vector<THistoryRow> ReadHistory(std::string_view stored);

// The text cut to at most maxBytes bytes without splitting a UTF-8 sequence
// (bytes that are not UTF-8 are first replaced, so the result is valid;
// std::string::npos only makes it valid).
std::string CutUtf8(const std::string& text, std::size_t maxBytes);

} // namespace qm
