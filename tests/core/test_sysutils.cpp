// Integer conversion, trimming and formatting.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "labels/SysUtils.h"
#include "report/Errors.h"

namespace qm {
namespace {

// Table-driven checks that compare conversions, trimming and formatting with exact expected
// values. Integer input falls into two tables, one that must convert and one that must be refused,
// so a new case is one more row. Refused texts go through both the throwing and the non-throwing
// conversion, which holds the two to the same rules.
TEST(SysUtils, StrToIntReadsSigned32BitDecimals)
{
    struct Case { std::string text; std::int32_t want; };
    const Case cases[] = {
        {"0", 0},
        {"24", 24},
        {"0007", 7},
        {"-12", -12},
        {"+12", 12},
        {"  144", 144},
        {"\t5", 5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"000000000000000000042", 42},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToInt(c.text), c.want) << '"' << c.text << '"';
}

TEST(SysUtils, StrToIntNamesTheTextItRefuses)
{
    const std::string bad[] = {
        "", " ", "-", "+", "abc", "12a", "1 2", "12 ", "1.5", "--1", "0x10",
        "2147483648", "-2147483649", "99999999999999999999", std::string("1\0", 2),
    };
    for (const auto& t : bad) {
        try {
            StrToInt(t);
            ADD_FAILURE() << '"' << t << "\" was accepted";
        } catch (const EConvertError& e) {
            // Both sides are C strings, so for the row with the embedded NUL the comparison ends
            // there and covers only a quote and the 1.
            EXPECT_STREQ(e.what(), ("\"" + t + "\" is an invalid integer").c_str());
        }
        // 99 marks the output, to show that a refused text leaves the caller's value alone.
        std::int32_t v = 99;
        EXPECT_FALSE(TryStrToInt(t, v));
        EXPECT_EQ(v, 99);
    }
}

TEST(SysUtils, TrimDropsControlCharactersAndBlanksAtBothEnds)
{
    struct Case { std::string text, want; };
    const Case cases[] = {
        {"  CBG  ", "CBG"},
        {"\t\r\nA B\x01\x1f", "A B"},
        {"", ""},
        {" \t ", ""},
        {"\xC3\x84 ", "\xC3\x84"},     // bytes of UTF-8 letters are not blanks
        {std::string("\0A\0", 3), "A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Trim(c.text), c.want);
}

TEST(SysUtils, FormatWritesLikePrintf)
{
    EXPECT_EQ(Format("%s-%s %s %.4d (%d)", "CBG", "KBTX", "OFSO", 1, 24), "CBG-KBTX OFSO 0001 (24)");
    EXPECT_EQ(Format("%.4d", 12345), "12345");
    EXPECT_EQ(Format("%s", ""), "");
    // The result is 5002 characters long, so a fixed buffer that cut the text would show here.
    const std::string longText(5000, 'x');
    EXPECT_EQ(Format("<%s>", longText.c_str()), "<" + longText + ">");
}

} // namespace
} // namespace qm
