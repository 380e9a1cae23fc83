/*
 * Strict decimal parsing, blank trimming and printf-style formatting on std::string. StrToInt is
 * the throwing form of TryStrToInt, which does the scanning and the range check; the other
 * functions stand alone and no state is kept between calls.
 */
#include "labels/SysUtils.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "report/Errors.h"

namespace qm {

bool TryStrToInt(const std::string& text, std::int32_t& value)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == n)
        return false;
    // Accumulate the magnitude; the negative range is one larger.
    const std::uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        // The limit is tested after each digit, so the value multiplied next is at most 2147483648
        // and cannot overflow 64 bits, however long the text.
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        if (magnitude > limit)
            return false;
    }
    // Negated in 64 bits because the magnitude 2147483648 of "-2147483648" has no positive 32-bit
    // counterpart.
    value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                     : static_cast<std::int32_t>(magnitude);
    return true;
}

std::int32_t StrToInt(const std::string& text)
{
    std::int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("\"" + text + "\" is an invalid integer");
    return value;
}

std::string Trim(const std::string& s)
{
    // Without the cast, bytes from 128 up are negative where char is signed and would be trimmed
    // as blanks, damaging UTF-8 text.
    auto blank = [](char c) { return static_cast<unsigned char>(c) < 33; };
    std::size_t first = 0, last = s.size();
    while (first < last && blank(s[first]))
        ++first;
    while (last > first && blank(s[last - 1]))
        --last;
    return s.substr(first, last - first);
}

std::string Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    const int len = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    if (len <= 0) {
        va_end(again);
        return {};
    }
    std::vector<char> buf(static_cast<std::size_t>(len) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, again);
    va_end(again);
    return std::string(buf.data(), static_cast<std::size_t>(len));
}

} // namespace qm
