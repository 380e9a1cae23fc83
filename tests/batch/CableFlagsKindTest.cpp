// quillmark-batch cable-flags: cables separated by a bare "+", each starting
// from the one before, checked as they are added, printed in list order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/BatchRun.h"

namespace {

using namespace batchtest;

// Each page of a --json run as "upper left/lower left/upper right/lower right@wrap width".
std::vector<std::string> Flags(const TResult& r) {
    std::vector<std::string> flags;
    std::string page, wrap;
    int cell = -1;
    // A leaf reads path=value, and its path gives the page, then ".cells[n]", then the field. The
    // leaves of one page have to follow one another, because a change in the part before ".cells["
    // is what starts a new flag.
    for (const std::string& leaf : FlattenJson(r.Out)) {
        const std::size_t eq = leaf.find('=');
        const std::string path = leaf.substr(0, eq), value = leaf.substr(eq + 1);
        const std::size_t cells = path.find(".cells[");
        if (cells == std::string::npos) continue;
        const std::string owner = path.substr(0, cells);
        // stoi stops at the closing bracket, so "3].text" gives 3.
        const int index = std::stoi(path.substr(cells + 7));
        if (owner != page) {
            // The wrap is put on a flag only when the next page begins, or after the loop for the
            // last page, so a page's texts and its width may come in either order.
            if (!page.empty()) flags.back() += "@" + wrap;
            page = owner;
            flags.emplace_back();
        }
        cell = index;
        const std::string field = path.substr(path.find(']', cells) + 2);
        // Cell 2 sits between the left and the right texts and counts only for its width. An empty
        // text still adds its slash, which is why a flag with nothing on the right side ends in
        // "//".
        if (field == "text" && cell != 2) {
            if (!flags.back().empty()) flags.back() += "/";
            flags.back() += value.substr(1, value.size() - 2);
        }
        if (field == "width" && cell == 2) wrap = value;
    }
    if (!page.empty()) flags.back() += "@" + wrap;
    return flags;
}

TEST(CableFlagsKind, PlusStartsTheNextCableFromTheValuesBefore) {
    // The first cable prints both ends, the second only its B end. The third names neither points
    // nor diameter, so it takes x1, y1 and 10 from the second, while PrintEnds=0 brings both ends
    // back and TextMargin=0 drops the 2 mm.
    const TResult r = Batch({"cable-flags", "--json", "PointA=2a4s1c201p3", "PointB=2a5s2c101p1", "+",
                             "PointA=x1", "PointB=y1", "PrintEnds=Point B", "CableDiameter=10", "+",
                             "PrintEnds=0", "PrintBothSides=true", "TextMargin=0"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    // Wraps in report units: 6 x 3.15 + 2 = 20.9 mm, 10 x 3.15 + 2 = 33.5 mm,
    // 10 x 3.15 = 31.5 mm.
    EXPECT_EQ(Flags(r), (std::vector<std::string>{
                            "2a4s1c201p3/2a5s2c101p1//@78.9922", "2a5s2c101p1/2a4s1c201p3//@78.9922",
                            "y1/x1//@126.6143",
                            "x1/y1/x1/y1@119.0552", "y1/x1/y1/x1@119.0552"}));
}

// The dialog's millimetres in tenths, with a point or a comma: 3.15 x 6.5 +
// 2 x 0.5 = 21.475 mm of wrap.
TEST(CableFlagsKind, DiameterAndMarginTakeTenths) {
    const TResult r = Batch({"cable-flags", "--json", "PointA=A", "PointB=B", "PrintEnds=Point A",
                             "CableDiameter=6.5", "TextMargin=0,5"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(Flags(r), (std::vector<std::string>{"A/B//@81.1654"}));
}

TEST(CableFlagsKind, PlusAtTheEndAddsNoFurtherCable) {
    const TResult r = Batch({"cable-flags", "--json", "PointA=A", "PointB=B", "PrintEnds=Point A", "+"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(Flags(r).size(), 1u);
    // Two presses in a row add the same cable twice, as Add does.
    const TResult twice = Batch({"cable-flags", "--json", "PointA=A", "PointB=B", "PrintEnds=Point A", "+", "+",
                                 "PointA=C"});
    ASSERT_EQ(twice.Code, 0) << twice.Err;
    // Each "+" adds the values as they stand: A/B, then A/B again. The arguments after the last
    // "+" make the third cable, which changes only Point A and so keeps B.
    EXPECT_EQ(Flags(twice), (std::vector<std::string>{"A/B//@78.9922", "A/B//@78.9922", "C/B//@78.9922"}));
}

struct TRefusalCase {
    const char* Name;
    std::vector<std::string> Args;
    // 2 where the cable's own values are refused, 1 where an argument cannot be taken as part of
    // the job.
    int Code;
    // Looked for anywhere in stderr, so a case gives only the telling part of the message.
    const char* Err;
};

TEST(CableFlagsKind, FirstRefusalEndsTheJobWithItsMessage) {
    // MarginTooSmall sits exactly on the edge: 40 x 3.15 + 2 x -63 = 126 - 126 = 0 mm of wrap, so
    // zero is already refused.
    const TRefusalCase cases[] = {
        {"NoFields", {}, 2, "Point A needs a value (cable 1)"},
        {"SecondCableLosesPointB", {"PointA=A", "PointB=B", "+", "PointB="}, 2, "Point B needs a value (cable 2)"},
        {"DiameterZero", {"PointA=A", "PointB=B", "CableDiameter=0"}, 2, "Cable diameter must be more than 0"},
        {"MarginTooSmall", {"PointA=A", "PointB=B", "CableDiameter=40", "TextMargin=-63"}, 2,
         "Text margin is too small for the cable diameter (cable 1)"},
        {"UnknownPrintEnds", {"PointA=A", "PointB=B", "PrintEnds=Both Ends"}, 1, "PrintEnds takes one of the items"},
        {"StrayText", {"PointA=A", "PointB=B", "extra"}, 1, "not \"extra\""},
        {"Size", {"PointA=A", "PointB=B", "--size", "9mm"}, 1, "cable-flags has no tape width to choose"},
        {"LineBreakInAValue", {"PointA=A\nB", "PointB=B"}, 1, "holds a line break"},
        {"DiameterNotANumber", {"PointA=A", "PointB=B", "CableDiameter=6mm"}, 1, "\"6mm\" is not a valid number of millimetres for CableDiameter"},
    };
    for (const TRefusalCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> args{"cable-flags", "--json"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TResult r = Batch(args);
        EXPECT_EQ(r.Code, c.Code) << r.Err;
        EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err;
        // A cable accepted before the refused one must not show up either: SecondCableLosesPointB
        // has a good first cable, and stdout still stays empty.
        EXPECT_EQ(r.Out, "");
    }
}

TEST(CableFlagsKind, DesignationsKeepTheirCase) {
    const TResult r = Batch({"cable-flags", "--json", "PointA=2a4s", "PointB=Rack b", "PrintEnds=Point A"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(Flags(r), (std::vector<std::string>{"2a4s/Rack b//@78.9922"}));
}

} // namespace
