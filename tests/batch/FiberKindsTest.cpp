// The fibre kinds of quillmark-batch: Field=Value over the record's start
// values, the dialogs' own checks (exit 2 with their message) and their labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "batch/BatchRun.h"

namespace {

using namespace batchtest;

// Distance is left out on purpose: it then counts as 0, and the job stops with a question. A test
// that wants labels from this base has to add a Distance or --yes.
const std::vector<std::string> kDrawerSite = {"3m-drawer", "--json", "StacA=KBTX", "StacB=CBG", "RemStac=PTB"};

// Takes base by value, so the shared kDrawerSite stays as it is for the next test. The extra
// arguments go to the end, after the kind and its fields.
std::vector<std::string> With(std::vector<std::string> base, std::initializer_list<std::string> more) {
    base.insert(base.end(), more);
    return base;
}

TEST(FiberKinds, DrawerJobGivesTheDialogsLabels) {
    const TResult r = Batch(With(kDrawerSite, {"Distance=12.345"}));
    ASSERT_EQ(r.Code, 0) << r.Err;
    // The whole list is compared, so order and number count as well: the cable text twice, then
    // the remote end with the distance, then "D2".
    EXPECT_EQ(Texts(r), (std::vector<std::string>{"\"CBG-KBTX OFSO 0001 (24)\"", "\"CBG-KBTX OFSO 0001 (24)\"",
                                                  "\"PTB FIB 1-12 (12.345 KM)\"", "\"D2\""}));
}

// Designations come out in capitals, as the dialogs' edits type them.
TEST(FiberKinds, DesignationsAreWrittenInCapitals) {
    const TResult drawer = Batch({"3m-drawer", "--json", "StacA=kbtx", "StacB=cbg", "RemStac=ptb", "Distance=1"});
    ASSERT_EQ(drawer.Code, 0) << drawer.Err;
    EXPECT_EQ(Texts(drawer), (std::vector<std::string>{"\"CBG-KBTX OFSO 0001 (24)\"", "\"CBG-KBTX OFSO 0001 (24)\"",
                                                       "\"PTB FIB 1-12 (1 KM)\"", "\"D2\""}));
    // This job gives more texts than the one of interest, so the test looks for a single text:
    // rack 2a4 must come out as 2A4.
    const TResult ifc = Batch({"ifc", "--json", "RackA=2a4", "RackB=1b6"});
    ASSERT_EQ(ifc.Code, 0) << ifc.Err;
    const auto texts = Texts(ifc);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "\"2A4S1P1-48\""), texts.end()) << ifc.Out;
}

TEST(FiberKinds, DistanceZeroIsAskedAndOnlyYesGoesOn) {
    const TResult no = Batch(kDrawerSite);
    EXPECT_EQ(no.Code, 2);
    EXPECT_NE(no.Err.find("Confirm"), std::string::npos) << no.Err;
    EXPECT_EQ(no.Out, "");

    const TResult yes = Batch(With(kDrawerSite, {"--yes"}));
    ASSERT_EQ(yes.Code, 0) << yes.Err;
    // The remote end's text is third, at index 2. at() throws on a shorter list, which fails the
    // test instead of reading past the end.
    EXPECT_EQ(Texts(yes).at(2), "\"PTB FIB 1-12 (0 KM)\"");
}

struct TRefusalCase {
    const char* Name;
    std::vector<std::string> Args;
    int Code;
    const char* Err;   // must appear on stderr
};

TEST(FiberKinds, RefusalsAndErrors) {
    // Code 1 is for a field that cannot be read, 2 for readable values the dialog refuses.
    // FirstPort=2 is the item "To System", so it gives 2 just as its text does, while 3 is past
    // the list and gives 1. Fibers=abc gives 1 although Distance is missing too: the bad field is
    // reported before the distance question.
    const TRefusalCase cases[] = {
        {"DrawerNeedsStacA", {"3m-drawer", "--json"}, 2, "Stac A needs a value"},
        {"DrawerFibersNotANumber", With(kDrawerSite, {"Fibers=abc"}), 1, "\"abc\" is an invalid integer"},
        {"DrawerUnknownField", With(kDrawerSite, {"Fibres=12"}), 1, "Unknown field \"Fibres\""},
        {"DrawerBadBoolean", With(kDrawerSite, {"CableInfo=yes"}), 1, "CableInfo takes true or false"},
        {"TailsToSystemByIndex",
         {"tails", "--json", "Traffic=T", "SysSys=A", "SysRem=B", "ThreeMSys=C", "ThreeMRem=D", "FirstPort=2"}, 2, "\"To System\""},
        {"TailsToSystemByText",
         {"tails", "--json", "Traffic=T", "SysSys=A", "SysRem=B", "ThreeMSys=C", "ThreeMRem=D", "FirstPort=To System"}, 2,
         "\"To System\""},
        {"TailsNoSuchItem", {"tails", "--json", "FirstPort=3"}, 1, "FirstPort takes one of the items"},
        {"IfcNeedsRackA", {"ifc", "--json", "RackB=1B6"}, 2, "Rack A needs a value"},
        {"IfcNoSuchRoute", {"ifc", "--json", "RackA=2A4", "RackB=1B6", "Route=ROUTE-C"}, 1, "Route takes one of"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TResult r = Batch(c.Args);
        EXPECT_EQ(r.Code, c.Code) << r.Err;
        EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
    }
}

TEST(FiberKinds, ListFieldsTakeTheItemTextOrItsIndex) {
    const std::vector<std::string> ifc = {"ifc", "--json", "RackA=2A4", "RackB=1B6"};
    const TResult byText = Batch(With(ifc, {"Route=ROUTE-B"}));
    const TResult byIndex = Batch(With(ifc, {"Route=1"}));
    // Both codes are checked first, since two refused runs would have equal, empty output.
    ASSERT_EQ(byText.Code, 0) << byText.Err;
    ASSERT_EQ(byIndex.Code, 0) << byIndex.Err;
    EXPECT_EQ(byText.Out, byIndex.Out);
    const auto texts = Texts(byText);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "\"ROUTE-B\""), texts.end());
    // Equal outputs alone would also pass if Route were ignored both times. Index 1 counts from
    // zero, so ROUTE-B must appear and ROUTE-A must not.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "\"ROUTE-A\""), texts.end());
}

} // namespace
