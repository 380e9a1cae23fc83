// The few run-time conversions the label jobs rely on.
#pragma once

#include <cstdint>
#include <string>

namespace qm {

// Decimal text to a 32-bit integer: optional blanks before, optional sign,
// digits. Anything else, or a number out of range, throws EConvertError with
// the message '"<text>" is an invalid integer'.
std::int32_t StrToInt(const std::string& text);

// The same conversion without the exception: false (and value untouched) when
// StrToInt would throw.
bool TryStrToInt(const std::string& text, std::int32_t& value);

// Characters with a code below 33 removed from both ends.
std::string Trim(const std::string& s);

// printf-style formatting into a std::string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace qm
