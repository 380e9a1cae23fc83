// The fixed-point distance: parsing what users type, the edit's display form
// and the plain form printed on labels.
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "labels/Currency.h"

namespace qm {
namespace {

// Raw values count ten-thousandths, so kMax reads as 922337203685477.5807. kMin lies one unit
// further from zero, which means its magnitude has no positive counterpart in the type and
// negating it would overflow.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(Currency, ParseReadsDecimalTextIntoTenThousandths)
{
    struct Case { std::string text; std::int64_t raw; };
    // The raw figure is the number times 10000: 12.345 gives 123450. Digits may be absent on one
    // side of the point, and commas may separate full groups of three.
    const Case cases[] = {
        {"0", 0},
        {"12.345", 123450},
        {"1.5", 15000},
        {"100", 1000000},
        {"0.0125", 125},
        {"-3.0001", -30001},
        {"+2", 20000},
        {"-0", 0},
        {".5", 5000},
        {"7.", 70000},
        {"1,234.500", 12345000},
        {"12,345,678", 123456780000},
        {"0.1", 1000},                 // exact: no binary fraction involved
        {"922337203685477.5807", kMax},
        {"-922337203685477.5808", kMin},
        {"922,337,203,685,477.5807", kMax},
    };
    for (const auto& c : cases) {
        auto got = TCurrency::Parse(c.text);
        // The assertion ends the test at the first refusal, because reading through an empty
        // result on the next line would be undefined.
        ASSERT_TRUE(got.has_value()) << '"' << c.text << '"';
        EXPECT_EQ(got->Raw, c.raw) << '"' << c.text << '"';
    }
}

TEST(Currency, ParseRefusesEverythingElse)
{
    // A fifth decimal is refused rather than rounded, and the two long decimals lie one unit past
    // either end of the range. The explicit length 2 keeps the NUL in the string; without it the
    // text would be a valid "1".
    const std::string bad[] = {
        "", "-", "+", ".", "-.", "abc", "1.2.3", "1.23456", "12km", " 1", "1 ", "1e3", "0x10",
        "1,23", "12,3456", ",123", "1,,234", "1,234,", "1234,567", "1.234,5", "--1", "+-1",
        "922337203685477.5808", "-922337203685477.5809", "99999999999999999999",
        std::string("1\0", 2), "\xC2\xB9",
    };
    for (const auto& t : bad)
        EXPECT_FALSE(TCurrency::Parse(t).has_value()) << '"' << t << '"';
}

TEST(Currency, DisplayFormGroupsThousandsWithThreeDecimals)
{
    struct Case { std::int64_t raw; std::string want; };
    // Rounding comes before grouping: 9999999 is 999.9999, which carries to 1000.000 and only then
    // gains its comma.
    const Case cases[] = {
        {0, "0.000"},
        {123450, "12.345"},
        {15000, "1.500"},
        {12345000, "1,234.500"},
        {1234567891234, "123,456,789.123"},
        {9990000, "999.000"},
        {10000000, "1,000.000"},
        // the fourth decimal rounds half away from zero
        {12345, "1.235"},
        {-12345, "-1.235"},
        {12344, "1.234"},
        {9999999, "1,000.000"},
        {-4, "0.000"},                 // no "-0.000"
        {-5, "-0.001"},
        {kMax, "922,337,203,685,477.581"},
        {kMin, "-922,337,203,685,477.581"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TCurrency::FromRaw(c.raw).ToDisplayString(), c.want) << c.raw;
}

TEST(Currency, PlainFormHasNoTrailingZerosAndNoGrouping)
{
    struct Case { std::int64_t raw; std::string want; };
    const Case cases[] = {
        {0, "0"},
        {15000, "1.5"},
        {20000, "2"},
        {1000000, "100"},
        {125, "0.0125"},
        {123450, "12.345"},
        {-30001, "-3.0001"},
        {-5000, "-0.5"},
        {12345000, "1234.5"},
        {kMax, "922337203685477.5807"},
        {kMin, "-922337203685477.5808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TCurrency::FromRaw(c.raw).ToPlainString(), c.want) << c.raw;
}

TEST(Currency, BothFormsReadBack)
{
    const std::int64_t raws[] = {0, 1, 15000, 123450, -30001, 12345000, 1234567891230, kMax, kMin};
    for (std::int64_t raw : raws) {
        const TCurrency v = TCurrency::FromRaw(raw);
        EXPECT_EQ(TCurrency::Parse(v.ToPlainString()), v) << raw;
        // The display form holds three decimals, so only raw values ending in 0 survive it: 1
        // would show as 0.000 and read back as 0.
        if (raw % 10 == 0) {
            EXPECT_EQ(TCurrency::Parse(v.ToDisplayString()), v) << raw;
        }
    }
}

} // namespace
} // namespace qm
