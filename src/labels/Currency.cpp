#include "labels/Currency.h"

namespace qm {

namespace {

// Magnitude of a raw value as unsigned, so that INT64_MIN needs no special case.
std::uint64_t Magnitude(std::int64_t raw)
{
    return raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
}

std::string Grouped(std::uint64_t whole)
{
    std::string digits = std::to_string(whole);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::string TCurrency::ToPlainString() const
{
    const std::uint64_t mag = Magnitude(Raw);
    std::string out = Raw < 0 ? "-" : "";
    out += std::to_string(mag / kScale);
    std::uint64_t frac = mag % kScale;
    if (frac != 0) {
        std::string decimals = std::to_string(frac);
        decimals.insert(0, 4 - decimals.size(), '0');
        decimals.erase(decimals.find_last_not_of('0') + 1);
        out += '.';
        out += decimals;
    }
    return out;
}

// Three decimals shown of four kept: the last one is rounded half away from
// zero (1.2345 shows as 1.235, -1.2345 as -1.235). A value that rounds to zero
// shows without a sign.
std::string TCurrency::ToDisplayString() const
{
    const std::uint64_t mag = Magnitude(Raw);
    // In thousandths; the largest magnitude (2^63 / 10 + 1) cannot overflow.
    const std::uint64_t thousandths = mag / 10 + (mag % 10 >= 5 ? 1 : 0);
    std::string out = (Raw < 0 && thousandths != 0) ? "-" : "";
    out += Grouped(thousandths / 1000);
    std::string decimals = std::to_string(thousandths % 1000);
    decimals.insert(0, 3 - decimals.size(), '0');
    out += '.';
    out += decimals;
    return out;
}

std::optional<TCurrency> TCurrency::Parse(const std::string& text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // Whole part: plain digits, or groups of three after a first group of one
    // to three digits when "," separators are used.
    std::string whole;
    std::size_t groupLen = 0;
    bool grouped = false;
    for (; i < n && (IsDigit(text[i]) || text[i] == ','); ++i) {
        if (text[i] == ',') {
            if (groupLen == 0 || (grouped ? groupLen != 3 : groupLen > 3))
                return std::nullopt;
            grouped = true;
            groupLen = 0;
        } else {
            whole += text[i];
            ++groupLen;
        }
    }
    if (grouped && groupLen != 3)
        return std::nullopt;

    std::string decimals;
    if (i < n && text[i] == '.') {
        ++i;
        for (; i < n && IsDigit(text[i]); ++i)
            decimals += text[i];
    }
    if (i != n || (whole.empty() && decimals.empty()) || decimals.size() > 4)
        return std::nullopt;
    decimals.append(4 - decimals.size(), '0');

    // The magnitude in ten-thousandths; a negative value may reach 2^63.
    const std::uint64_t limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
    std::uint64_t mag = 0;
    for (char c : whole + decimals) {
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        if (mag > (limit - d) / 10)
            return std::nullopt;
        mag = mag * 10 + d;
    }
    const std::int64_t raw = negative ? static_cast<std::int64_t>(0 - mag) : static_cast<std::int64_t>(mag);
    return TCurrency{raw};
}

} // namespace qm
