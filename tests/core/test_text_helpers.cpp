// The label text helpers: padding, stepping a trailing number, splitting at
// the first blank and ordering two site codes.
#include <string>

#include <gtest/gtest.h>

#include "labels/Labels.Pages.h"

namespace qm {
namespace {

// Each helper runs over inputs paired with the exact text it must give back, so the tables pin
// down the edge cases: blanks, empty texts, the 32-bit limit and bytes outside ASCII. SplitAtSpace
// and SortPair hand their results back through their arguments, so their tests work on local
// strings set up afresh for each row. Padding widths are counted in bytes, and a width at or below
// the text's length leaves the text as it is.
TEST(TextHelpers, LeftPadFillsUpToTheWidthAndNeverCuts)
{
    struct Case { std::string text; int width; char fill; std::string want; };
    const Case cases[] = {
        {"7", 3, '0', "007"},
        {"1234", 3, '0', "1234"},
        {"", 2, '0', "00"},
        {"12", 2, '0', "12"},
        {"AB", 5, ' ', "   AB"},
        {"7", 0, '0', "7"},
        {"7", -4, '0', "7"},
        {"\xC3\x84", 3, '0', "0\xC3\x84"},   // a two-byte letter counts as two
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeftPad(c.text, c.width, c.fill), c.want) << '"' << c.text << "\" to " << c.width;
}

TEST(TextHelpers, IncTrailingNumberStepsTheNumberAndKeepsItsWidth)
{
    struct Case { std::string text, want; };
    // The 32-bit limit applies to the number read, not to the result: 2147483647 steps to
    // 2147483648, but 2147483648 as input gives Error. Blanks and control characters around the
    // text are missing from the result too. The literals ending in \x84 are split because a hex
    // escape would otherwise take the following digit as its own.
    const Case cases[] = {
        {"P01", "P02"},
        {"A09", "A10"},
        {"X9", "X10"},
        {"99", "100"},
        {"0099", "0100"},
        {" TX007 ", "TX008"},
        {"\t\r\nPORT 12\x01\x1f", "PORT 13"},
        {"A-1", "A-2"},                       // a hyphen is not a sign
        {"0", "1"},
        {"\xC3\x84" "9", "\xC3\x84" "10"},
        {"N2147483646", "N2147483647"},
        {"N2147483647", "N2147483648"},       // the largest number read still has a successor
        {"0002147483647", "0002147483648"},
        {"X00000000000000000001", "X00000000000000000002"},   // leading zeros do not count against 32 bits
        // no next number
        {"12AB", "Error"},
        {"", "Error"},
        {"   ", "Error"},
        {"PORT", "Error"},
        {"N2147483648", "Error"},
        {"N99999999999999999999", "Error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IncTrailingNumber(c.text), c.want) << '"' << c.text << '"';
}

TEST(TextHelpers, SplitAtSpaceCutsAtTheFirstBlankOnly)
{
    struct Case { std::string text, first, second; };
    const Case cases[] = {
        {"12 CORE", "12", "CORE"},
        {"A B C", "A", "B C"},
        {"ABC", "", "ABC"},
        {" ABC", "", "ABC"},
        {"ABC ", "ABC", ""},
        {"", "", ""},
        {"A\tB", "", "A\tB"},                  // only code 32 is a blank
        {"A  B", "A", " B"},
    };
    for (const auto& c : cases) {
        // Filled beforehand to show that both outputs are overwritten, even where a part is empty.
        std::string first = "old", second = "old";
        EXPECT_TRUE(SplitAtSpace(c.text, first, second));
        EXPECT_EQ(first, c.first) << '"' << c.text << '"';
        EXPECT_EQ(second, c.second) << '"' << c.text << '"';
    }
}

TEST(TextHelpers, SplitAtSpaceMayWriteIntoItsOwnInput)
{
    // Input and output share one string here, so both parts must be taken before the input is
    // overwritten; otherwise CORE would be lost.
    std::string text = "12 CORE", rest;
    SplitAtSpace(text, text, rest);
    EXPECT_EQ(text, "12");
    EXPECT_EQ(rest, "CORE");
    std::string start, again = "A B C";
    SplitAtSpace(again, start, again);
    EXPECT_EQ(start, "A");
    EXPECT_EQ(again, "B C");
}

TEST(TextHelpers, SortPairOrdersCaseInsensitivelyAndKeepsEqualTexts)
{
    struct Case { std::string a, b, wantA, wantB; };
    // Texts that differ only in case stay in the order given: ABC, abc and abc, ABC both come back
    // unchanged, so no tie-break by byte value may creep in.
    const Case cases[] = {
        {"KBTX", "CBG", "CBG", "KBTX"},
        {"CBG", "KBTX", "CBG", "KBTX"},
        {"abc", "ABD", "abc", "ABD"},
        {"ABD", "abc", "abc", "ABD"},
        {"ABC", "abc", "ABC", "abc"},
        {"abc", "ABC", "abc", "ABC"},
        {"CBG", "CBG", "CBG", "CBG"},
        {"", "CBG", "", "CBG"},
        {"CBG", "", "", "CBG"},
    };
    for (const auto& c : cases) {
        std::string a = c.a, b = c.b;
        SortPair(a, b);
        EXPECT_EQ(a, c.wantA) << c.a << " / " << c.b;
        EXPECT_EQ(b, c.wantB) << c.a << " / " << c.b;
    }
}

TEST(TextHelpers, SortPairTakesAnyBytes)
{
    // Broken UTF-8 and embedded NULs are compared, never read past, and kept.
    const std::string odd[] = {"\xFF\xF0", std::string("A\0B", 3), "\xF0\x9F\x93\xA6", "\xC3"};
    for (const auto& x : odd) {
        std::string a = x, b = "CBG";
        SortPair(a, b);
        // Where odd bytes sort is left open; what counts is that both strings survive whole.
        EXPECT_TRUE((a == x && b == "CBG") || (a == "CBG" && b == x));
    }
}

} // namespace
} // namespace qm
