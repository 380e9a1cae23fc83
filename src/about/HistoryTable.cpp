/*
 * Turns history rows into the stored table text and back. Writing escapes each field, so a raw tab
 * or line feed in the text can only be a separator; reading relies on that, splitting into lines
 * and then fields before undoing the escapes. Both sides build the second line from
 * kHistoryFields, and a table written with other field definitions is refused.
 */
#include "about/HistoryTable.h"

#include <glib.h>

#include <utility>

#include "report/Errors.h"

namespace qm {

namespace {

constexpr std::string_view kMagic = "QuillmarkHistory 1";

// Gives "Hash:String:20", then "Rev:String:6" and so on, parted by tabs; a field of size 0 gets no
// size, as in "DateTime:DateTime".
std::string FieldsLine() {
    std::string s;
    for (const THistoryField& f : kHistoryFields) {
        if (!s.empty()) s += '\t';
        s += std::string(f.Name) + ":" + f.Type;
        if (f.Size > 0) s += ":" + std::to_string(f.Size);
    }
    return s;
}

void Escape(std::string& out, const std::string& v) {
    for (char c : v) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

std::string Unescape(std::string_view v, std::size_t line) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\') {
            out += v[i];
            continue;
        }
        // Steps onto the character after the backslash; a backslash that ends the field has none.
        if (++i == v.size())
            throw Exception("line " + std::to_string(line) + " ends inside an escape");
        switch (v[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: throw Exception("line " + std::to_string(line) + " has an unknown escape");
        }
    }
    return out;
}

} // namespace

std::string WriteHistory(const std::vector<THistoryRow>& rows) {
    // With no rows the text is just these two lines, which ReadHistory accepts as an empty table.
    std::string s = std::string(kMagic) + "\n" + FieldsLine() + "\n";
    for (const THistoryRow& r : rows) {
        const auto fields = HistoryFields(r);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i) s += '\t';
            Escape(s, *fields[i]);
        }
        s += '\n';
    }
    return s;
}

std::vector<THistoryRow> ReadHistory(std::string_view stored) {
    // The views point into stored, so no line is copied before its fields are unescaped.
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < stored.size();) {
        const std::size_t end = stored.find('\n', start);
        if (end == std::string_view::npos)
            throw Exception("the last line is not ended");
        lines.push_back(stored.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty() || lines[0] != kMagic)
        throw Exception("it is not a revision history table");
    if (lines.size() < 2 || lines[1] != FieldsLine())
        throw Exception("its fields are not the ones expected");
    std::vector<THistoryRow> rows;
    for (std::size_t n = 2; n < lines.size(); ++n) {
        std::vector<std::string> fields;
        std::string_view line = lines[n];
        // A tab at the end of a line still yields a last, empty field, so empty Notes keep the
        // count right. An empty line yields one empty field and fails the count below.
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            fields.push_back(Unescape(line.substr(start, tab == std::string_view::npos ? tab : tab - start), n + 1));
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        if (fields.size() != std::size(kHistoryFields))
            throw Exception("line " + std::to_string(n + 1) + " has " + std::to_string(fields.size()) +
                            " fields, not " + std::to_string(std::size(kHistoryFields)));
        for (const std::string& f : fields)
            if (!g_utf8_validate(f.data(), static_cast<gssize>(f.size()), nullptr))
                throw Exception("line " + std::to_string(n + 1) + " is not UTF-8");
        // The row is added only after its fields passed the checks; the pointers from
        // HistoryFields then put them into its members in table order.
        THistoryRow& row = rows.emplace_back();
        const auto into = HistoryFields(row);
        for (std::size_t i = 0; i < into.size(); ++i) *into[i] = std::move(fields[i]);
    }
    return rows;
}

std::string CutUtf8(const std::string& text, std::size_t maxBytes) {
    // Made valid before measuring, because a replacement character takes three bytes and can
    // lengthen the text.
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string s = valid;
    g_free(valid);
    if (s.size() <= maxBytes)
        return s;
    // s[cut] is the first byte dropped. For "abcé" (5 bytes) and maxBytes 4 it is the second byte
    // of "é", so cut goes back to 3 and "abc" remains.
    std::size_t cut = maxBytes;
    // Back to the first byte of the sequence the cut would split.
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
        --cut;
    return s.substr(0, cut);
}

} // namespace qm
