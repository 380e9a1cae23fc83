// A fixed-point decimal with four decimal places: a 64-bit count of
// ten-thousandths. No binary floating point is involved anywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qm {

struct TCurrency {
    std::int64_t Raw = 0;   // value x 10000

    static constexpr std::int64_t kScale = 10000;
    static TCurrency FromRaw(std::int64_t raw) { return TCurrency{raw}; }
    static TCurrency FromInt(std::int64_t whole) { return TCurrency{whole * kScale}; }

    bool IsZero() const { return Raw == 0; }
    friend bool operator==(TCurrency a, TCurrency b) { return a.Raw == b.Raw; }

    // "12.345", "0", "1.5", "-3.0001": a point, up to four decimals, no
    // trailing zeros, no thousands separators.
    std::string ToPlainString() const;
    // The edit's display format "#,0.000": "1,234.500", "0.000".
    std::string ToDisplayString() const;
    // Parses what a user may type or what ToDisplayString shows: an optional
    // sign, digits with optional "," grouping, an optional point and up to four
    // decimals (more are refused). Nothing else.
    static std::optional<TCurrency> Parse(const std::string& text);
};

} // namespace qm
