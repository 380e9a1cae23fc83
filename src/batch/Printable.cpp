/*
 * Rewrites text so that characters which could steer a terminal or mislead a reader appear as
 * visible escapes. Both entry points run the same single pass, Escape, which handles ASCII bytes
 * directly and lets GLib validate the rest. Its quoted flag also escapes line breaks, quotes and
 * backslashes, so that a quoted value stays on one line with clear ends.
 */
#include "batch/Printable.h"

#include <glib.h>

#include <cstdio>

namespace qm {

namespace {

void AppendHex(std::string& out, const char* format, unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, value);
    out += buf;
}

// Characters that turn the direction of the text after them (embeddings,
// overrides, isolates) and the byte-order mark: shown, they would make a
// message read other than it is.
bool IsBidiControl(gunichar u) { return (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069) || u == 0xfeff; }

std::string Escape(const std::string& s, bool quoted) {
    std::string out;
    out.reserve(s.size() + 2);
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            if (c == '\n' && !quoted) out += '\n';
            else if (c == '\r' && !quoted && i < s.size() && s[i] == '\n') continue;   // CR LF: one line break
            else if (c == '\n') out += "\\n";
            else if (c == '\r') out += "\\r";
            else if (c == '\t') out += "\\t";
            else if (c < 0x20 || c == 0x7f) AppendHex(out, "\\x%02x", c);
            else if (quoted && (c == '"' || c == '\\')) (out += '\\') += static_cast<char>(c);
            else out += static_cast<char>(c);
            continue;
        }
        // GLib returns -1 for an invalid sequence and -2 for one cut short. Only one byte is then
        // escaped and skipped, so decoding picks up at the next byte: E2 followed by "(" gives
        // \xe2 and then a plain "(".
        const gunichar u = g_utf8_get_char_validated(s.data() + i, static_cast<gssize>(s.size() - i));
        if (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2)) {
            AppendHex(out, "\\x%02x", c);
            ++i;
            continue;
        }
        // The lead byte gives the length reliably only because the sequence was validated above.
        const std::size_t len = static_cast<std::size_t>(g_utf8_skip[c]);
        if ((u >= 0x80 && u <= 0x9f) || IsBidiControl(u) || (quoted && (u == 0x2028 || u == 0x2029)))
            AppendHex(out, "\\u%04x", u);
        else out.append(s, i, len);
        i += len;
    }
    return out;
}

} // namespace

std::string Printable(const std::string& message) { return Escape(message, false); }

std::string Quoted(const std::string& text) { return "\"" + Escape(text, true) + "\""; }

} // namespace qm
