// The three block-strip jobs (General 2 Mbps, Tie cable, Martis subs ties):
// the strips they build from what the user enters, their checks in order,
// and the records they load and save.
#include "labels/Blocks.MartisSubs.h"
#include "labels/E1s.General.h"
#include "labels/E1s.TieCable.h"
#include "labels/Labels.Blocks.h"
#include "report/ReportModel.h"
#include "support/ScriptedSeam.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace qm {
namespace {

// One strip as "<left tag> <first>-<last>: <middle row>", the middle row's
// cells joined by commas with trailing empty ones left out.
std::string Describe(const TBlock& b) {
    // A strip with both halves is named by its Kind; its LeftTag is not looked at.
    std::string tag = b.Kind == bkRxiTxo ? "RXI/TXO" : b.LeftTag;
    std::string s = tag + " " + b.PositionTexts.front() + "-" + b.PositionTexts.back() + ":";
    // Only empty cells at the end are dropped. Those in the middle stay and show as commas side by
    // side: "1/4,,,1/1" means that cells 5 and 6 are empty.
    std::size_t used = b.PortTexts.size();
    while (used > 0 && b.PortTexts[used - 1].empty()) --used;
    // The blank comes with the first cell, so a strip without texts ends at the colon, as in "RXI
    // 1-10:".
    for (std::size_t i = 0; i < used; ++i) s += (i ? "," : " ") + b.PortTexts[i];
    return s;
}
std::vector<std::string> Describe(const TBlockList& list) {
    std::vector<std::string> v;
    for (const TBlock& b : list) v.push_back(Describe(b));
    return v;
}
// The runs: "<title>|<name>|<location>" each time one of them changes.
std::vector<std::string> Runs(const TBlockList& list) {
    // Each strip is compared only with the last run listed, so a run that came back later would be
    // listed again. Strips of two sides mixed together would therefore show up as more than two
    // runs.
    std::vector<std::string> v;
    for (const TBlock& b : list) {
        const std::string run = b.Title + "|" + b.Name + "|" + b.Location;
        if (v.empty() || v.back() != run) v.push_back(run);
    }
    return v;
}

// "<prefix><from>" .. "<prefix><to>" joined by commas.
std::string Seq(const std::string& prefix, long long from, long long to) {
    // Seq("1/", 1, 3) gives "1/1,1/2,1/3"; a range with from above to gives an empty string. The
    // numbers are long long so that they can pass the 32-bit limit.
    std::string s;
    for (long long i = from; i <= to; ++i) s += (i > from ? "," : "") + prefix + std::to_string(i);
    return s;
}

// One row of a table of cases. Enter changes the controls after the job's own helper has filled
// them in, so a row names only what differs. Strips and Runs are what both forms of description,
// Describe and Runs, must give for the result.
template <class TControls>
struct TJobCase {
    const char* Name;
    std::function<void(TControls&)> Enter;
    std::vector<std::string> Strips;
    std::vector<std::string> Runs;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the name; without it a
// failing case would be shown as raw bytes.
template <class TControls>
void PrintTo(const TJobCase<TControls>& c, std::ostream* os) { *os << c.Name; }
// Gives each test its name in place of an index. GoogleTest wants these names unique within a
// suite and made of letters and digits, so a Name in the tables may hold no blanks or dashes.
auto CaseName = [](const auto& info) { return std::string(info.param.Name); };

// ---------------------------------------------------------------- General 2 Mbps

using TGeneralCase = TJobCase<general::TControls>;
// The fixture holds nothing; it ties the suite to its parameter type. Each job has its own because
// the control types differ.
class GeneralStrips : public testing::TestWithParam<TGeneralCase> {};

// Starts from what a new record loads (card 1, 16 ports per card, 32 ports counted from 1, both
// first positions 1) and fills in the two texts that Check insists on. The result is accepted as
// it stands.
general::TControls General() {
    general::TControls c = general::Load(TRec_E1sGeneral{});
    c.edt_SysName = "HZL+001 (HIT 7025)";
    c.edt_SysPos = "2A4S6";
    return c;
}
// This and kNcRuns must be defined above kGeneralCases: objects at namespace scope are initialised
// in the order they are written, and the table copies them.
const std::vector<std::string> kGeneralRuns = {"RXI T&P Labels|HZL+001 (HIT 7025)|2A4S6",
                                               "TXO T&P Labels|HZL+001 (HIT 7025)|2A4S6"};
const std::vector<std::string> kNcRuns = {"RXI/TXO T&P Labels|HZL+001 (HIT 7025)|2A4S6"};

// Check has to accept the entries before the strips are built, in the order a user's job takes. It
// is an ASSERT, so a refused case stops there and does not go on to compare strips.
TEST_P(GeneralStrips, EntriesGiveTheseStrips) {
    const TGeneralCase& tc = GetParam();
    general::TControls c = General();
    tc.Enter(c);
    ASSERT_FALSE(general::Check(c).has_value());
    const TBlockList strips = general::BuildBlocks(c);
    EXPECT_EQ(Describe(strips), tc.Strips);
    EXPECT_EQ(Runs(strips), tc.Runs);
}

// A plain strip has ten cells. With 16 ports per card, port 17 is 2/1 and falls in the seventh
// cell of strip 11-20; 32 ports need four strips, the last with two texts. An "(NC)" strip takes
// four ports, in cells 1 to 4 and again in 7 to 10, so five ports need two strips. Zero or fewer
// ports per card put each port on a card of its own. A first position of 2147483647 ends its strip
// at 2147483656, and the double dash in the TXO strip is the separator followed by a minus sign.
const TGeneralCase kGeneralCases[] = {
    // Start-up values: 16 ports per card, 32 ports, counted from 1.
    {"StartValuesTwoCardsOnFourStripsPerRun", [](general::TControls&) {},
     std::vector<std::string>{"RXI 1-10: " + Seq("1/", 1, 10), "RXI 11-20: " + Seq("1/", 11, 16) + "," + Seq("2/", 1, 4),
                              "RXI 21-30: " + Seq("2/", 5, 14), "RXI 31-40: 2/15,2/16",
                              "TXO 1-10: " + Seq("1/", 1, 10), "TXO 11-20: " + Seq("1/", 11, 16) + "," + Seq("2/", 1, 4),
                              "TXO 21-30: " + Seq("2/", 5, 14), "TXO 31-40: 2/15,2/16"},
     kGeneralRuns},
    {"CountFromZero", [](general::TControls& c) { c.cb_PortsCountFrom = 0; c.spin_PortsPerCard = 4; c.spin_Card = 3; c.spin_TotalPorts = 6; },
     {"RXI 1-10: 3/0,3/1,3/2,3/3,4/0,4/1", "TXO 1-10: 3/0,3/1,3/2,3/3,4/0,4/1"}, kGeneralRuns},
    {"NoPortsPerCardPutsEachPortOnItsOwnCard", [](general::TControls& c) { c.spin_PortsPerCard = 0; c.spin_TotalPorts = 3; },
     {"RXI 1-10: 1/1,2/1,3/1", "TXO 1-10: 1/1,2/1,3/1"}, kGeneralRuns},
    {"TenPortsFillOneStripPerRun", [](general::TControls& c) { c.spin_TotalPorts = 10; },
     {"RXI 1-10: " + Seq("1/", 1, 10), "TXO 1-10: " + Seq("1/", 1, 10)}, kGeneralRuns},
    {"ElevenPortsMakeTwoPerRun", [](general::TControls& c) { c.spin_TotalPorts = 11; },
     {"RXI 1-10: " + Seq("1/", 1, 10), "RXI 11-20: 1/11", "TXO 1-10: " + Seq("1/", 1, 10), "TXO 11-20: 1/11"},
     kGeneralRuns},
    {"QuanteIsLaidOutAsKrone", [](general::TControls& c) { c.cb_BlockType = btQuante; c.spin_TotalPorts = 2; },
     {"RXI 1-10: 1/1,1/2", "TXO 1-10: 1/1,1/2"}, kGeneralRuns},
    {"NcFivePortsMakeTwoStripsOfBothHalves", [](general::TControls& c) { c.cb_BlockType = btKroneNC; c.spin_TotalPorts = 5; },
     {"RXI/TXO 1-10: 1/1,1/2,1/3,1/4,,,1/1,1/2,1/3,1/4", "RXI/TXO 11-20: 1/5,,,,,,1/5"}, kNcRuns},
    {"NoPortsStillPrintOneStripPerRun", [](general::TControls& c) { c.spin_TotalPorts = 0; },
     {"RXI 1-10:", "TXO 1-10:"}, kGeneralRuns},
    {"NegativePortsAsNone", [](general::TControls& c) { c.spin_TotalPorts = -5; c.cb_BlockType = btQuanteNC; },
     {"RXI/TXO 1-10:"}, kNcRuns},
    {"TxoRunFromItsOwnFirstPosition", [](general::TControls& c) { c.spin_FirstRxiPos = 41; c.spin_FirstTxoPos = 101; c.spin_TotalPorts = 12; },
     {"RXI 41-50: " + Seq("1/", 1, 10), "RXI 51-60: 1/11,1/12", "TXO 101-110: " + Seq("1/", 1, 10), "TXO 111-120: 1/11,1/12"},
     kGeneralRuns},
    {"NcIgnoresTheFirstTxoPosition", [](general::TControls& c) { c.cb_BlockType = btKroneNC; c.spin_FirstRxiPos = 5; c.spin_FirstTxoPos = 500; c.spin_TotalPorts = 4; },
     {"RXI/TXO 5-14: 1/1,1/2,1/3,1/4,,,1/1,1/2,1/3,1/4"}, kNcRuns},
    // Port numbers alone until the card reaches 0.
    {"NegativeCardShowsPortsAlone", [](general::TControls& c) { c.spin_Card = -1; c.spin_PortsPerCard = 2; c.spin_TotalPorts = 6; },
     {"RXI 1-10: 1,2,0/1,0/2,1/1,1/2", "TXO 1-10: 1,2,0/1,0/2,1/1,1/2"}, kGeneralRuns},
    // No 32-bit wrap of cards, positions or the last port of a card.
    {"NumbersPastThe32BitRange",
     [](general::TControls& c) { c.spin_Card = INT32_MAX; c.spin_PortsPerCard = 1; c.spin_TotalPorts = 2; c.spin_FirstRxiPos = INT32_MAX; c.spin_FirstTxoPos = INT32_MIN; },
     {"RXI 2147483647-2147483656: 2147483647/1,2147483648/1", "TXO -2147483648--2147483639: 2147483647/1,2147483648/1"},
     kGeneralRuns},
    {"LowestPortsPerCardCountedFromZero", [](general::TControls& c) { c.spin_PortsPerCard = INT32_MIN; c.cb_PortsCountFrom = 0; c.spin_TotalPorts = 2; },
     {"RXI 1-10: 1/0,2/0", "TXO 1-10: 1/0,2/0"}, kGeneralRuns},
};
// The tests appear under names such as Cases/GeneralStrips.EntriesGiveTheseStrips/CountFromZero,
// which can be given to --gtest_filter to run one alone.
INSTANTIATE_TEST_SUITE_P(Cases, GeneralStrips, testing::ValuesIn(kGeneralCases), CaseName);

// ---------------------------------------------------------------- Tie cable

using TTieCase = TJobCase<tiecable::TControls>;
class TieCableStrips : public testing::TestWithParam<TTieCase> {};

// Fills in the three texts that Check requires. The number of ties is left to the cases, each of
// which sets its own.
tiecable::TControls TieCable() {
    tiecable::TControls c = tiecable::Load(TRec_TieCable{});
    c.edt_CableName = "TC-01";
    c.edt_RackA = "2A4S6V1";
    c.edt_RackB = "3B1S2V1";
    return c;
}
// Each end's strips name the rack of the other end.
const std::vector<std::string> kTieRuns = {"Side A Labels|TC-01|3B1S2V1", "Side B Labels|TC-01|2A4S6V1"};

// Side A's strips come first, then side B's. Both carry the same tie numbers, while the positions
// run separately from spin_PosA and spin_PosB.
TEST_P(TieCableStrips, EntriesGiveTheseStrips) {
    const TTieCase& tc = GetParam();
    tiecable::TControls c = TieCable();
    tc.Enter(c);
    ASSERT_FALSE(tiecable::Check(c).has_value());
    const TBlockList strips = tiecable::BuildBlocks(c);
    EXPECT_EQ(Describe(strips), tc.Strips);
    EXPECT_EQ(Runs(strips), tc.Runs);
}

// 25 ties from position 41 fill 41-50 and 51-60 and leave five for 61-70; side B has the same ties
// from position 1. A negative count is accepted and gives one empty strip per side, whereas Check
// refuses 0. INT32_MAX - 9 is the highest start whose tenth position still fits 32 bits, and the
// second tie there is already one past the limit.
const TTieCase kTieCases[] = {
    {"TwentyFiveTiesFromPositions41And1", [](tiecable::TControls& c) { c.spin_NumTies = 25; c.spin_PosA = 41; },
     {"TIE 41-50: " + Seq("", 1, 10), "TIE 51-60: " + Seq("", 11, 20), "TIE 61-70: " + Seq("", 21, 25),
      "TIE 1-10: " + Seq("", 1, 10), "TIE 11-20: " + Seq("", 11, 20), "TIE 21-30: " + Seq("", 21, 25)},
     kTieRuns},
    {"TenTiesOneStripPerSide", [](tiecable::TControls& c) { c.spin_NumTies = 10; },
     {"TIE 1-10: " + Seq("", 1, 10), "TIE 1-10: " + Seq("", 1, 10)}, kTieRuns},
    {"ElevenTiesTwoStripsPerSide", [](tiecable::TControls& c) { c.spin_NumTies = 11; c.spin_PosB = 20; },
     {"TIE 1-10: " + Seq("", 1, 10), "TIE 11-20: 11", "TIE 20-29: " + Seq("", 1, 10), "TIE 30-39: 11"}, kTieRuns},
    {"NegativeCountOneEmptyStripPerSide", [](tiecable::TControls& c) { c.spin_NumTies = -4; },
     {"TIE 1-10:", "TIE 1-10:"}, kTieRuns},
    {"FromTie101", [](tiecable::TControls& c) { c.spin_NumTies = 3; c.spin_FirstTie = 101; },
     {"TIE 1-10: 101,102,103", "TIE 1-10: 101,102,103"}, kTieRuns},
    {"QuanteIsLaidOutAsKrone", [](tiecable::TControls& c) { c.spin_NumTies = 2; c.cb_BlockType = 1; },
     {"TIE 1-10: 1,2", "TIE 1-10: 1,2"}, kTieRuns},
    {"NumbersPastThe32BitRange",
     [](tiecable::TControls& c) { c.spin_NumTies = 2; c.spin_FirstTie = INT32_MAX; c.spin_PosA = INT32_MAX - 9; },
     {"TIE 2147483638-2147483647: 2147483647,2147483648", "TIE 1-10: 2147483647,2147483648"}, kTieRuns},
};
INSTANTIATE_TEST_SUITE_P(Cases, TieCableStrips, testing::ValuesIn(kTieCases), CaseName);

// ---------------------------------------------------------------- Martis subs ties

using TMartisCase = TJobCase<martis::TControls>;
class MartisStrips : public testing::TestWithParam<TMartisCase> {};

// Sets the two texts that Check requires; the start values are 50 ties, numbered from 1 and placed
// from position 1.
martis::TControls Martis() {
    martis::TControls c = martis::Load(TRec_MartisSubs{});
    c.edt_Node = "HZL+001";
    c.edt_MdfPos = "2A4S6";
    return c;
}
const std::vector<std::string> kMartisRuns = {"T&P Subs Ties|HZL+001|2A4S6"};

TEST_P(MartisStrips, EntriesGiveTheseStrips) {
    const TMartisCase& tc = GetParam();
    martis::TControls c = Martis();
    tc.Enter(c);
    ASSERT_FALSE(martis::Check(c).has_value());
    const TBlockList strips = martis::BuildBlocks(c);
    EXPECT_EQ(Describe(strips), tc.Strips);
    EXPECT_EQ(Runs(strips), tc.Runs);
}

// Tie numbers and positions count separately: 12 ties from 201 at position 31 put 201 to 210 on
// strip 31-40, and 211 and 212 on 41-50. Unlike the tie cable, this job accepts 0 ties and prints
// one strip with positions only.
const TMartisCase kMartisCases[] = {
    {"StartValuesFiftyTiesOnFiveStrips", [](martis::TControls&) {},
     {"TIE 1-10: " + Seq("", 1, 10), "TIE 11-20: " + Seq("", 11, 20), "TIE 21-30: " + Seq("", 21, 30),
      "TIE 31-40: " + Seq("", 31, 40), "TIE 41-50: " + Seq("", 41, 50)},
     kMartisRuns},
    {"TwelveTiesFrom201AtPosition31", [](martis::TControls& c) { c.spin_StartTie = 201; c.spin_NumTies = 12; c.spin_TpPos = 31; },
     {"TIE 31-40: " + Seq("", 201, 210), "TIE 41-50: 211,212"}, kMartisRuns},
    {"NoTiesOneStripOfPositions", [](martis::TControls& c) { c.spin_NumTies = 0; }, {"TIE 1-10:"}, kMartisRuns},
    {"QuanteIsLaidOutAsKrone", [](martis::TControls& c) { c.spin_NumTies = 1; c.cb_BlockType = 1; }, {"TIE 1-10: 1"}, kMartisRuns},
    {"NumbersPastThe32BitRange", [](martis::TControls& c) { c.spin_NumTies = 2; c.spin_StartTie = INT32_MAX; c.spin_TpPos = INT32_MAX; },
     {"TIE 2147483647-2147483656: 2147483647,2147483648"}, kMartisRuns},
};
INSTANTIATE_TEST_SUITE_P(Cases, MartisStrips, testing::ValuesIn(kMartisCases), CaseName);

// ---------------------------------------------------------------- checks

struct TCheckCase {
    // Kind only labels the failure trace; it does not choose the check.
    const char* Kind;
    // Holds the entries and their check together, so that jobs with three different control types
    // fit in one table.
    std::function<std::optional<TRefusal>()> Check;
    const char* Message;   // nullptr: accepted
    // The name of the control the refusal points to. It is not read when Message is nullptr.
    const char* Control;
};

template <class TControls>
std::function<std::optional<TRefusal>()> With(TControls c, std::optional<TRefusal> (*check)(const TControls&),
                                              std::function<void(TControls&)> enter) {
    // The entries are changed once, while the table is being built. The lambda then keeps its own
    // copy of them, so it does not depend on the parameter c, which is gone when With returns.
    enter(c);
    return [c, check] { return check(c); };
}

TEST(BlockChecks, RefusalsComeInTheirOrderWithTheirControl) {
    using G = general::TControls;
    using T = tiecable::TControls;
    using M = martis::TControls;
    // These three take the change as a std::function because With deduces its control type from
    // that parameter too, which it could not do from a bare lambda.
    const auto g = [](std::function<void(G&)> e) { return With(General(), general::Check, e); };
    const auto t = [](std::function<void(T&)> e) { return With(TieCable(), tiecable::Check, e); };
    const auto m = [](std::function<void(M&)> e) { return With(Martis(), martis::Check, e); };
    const char* const kPorts = "Number of ports cannot be more than 100000";
    const char* const kTies = "Number of ties cannot be more than 100000";
    // The rows for a job start with everything wrong and put one entry right at a time, so each
    // shows which check comes next. The limit is tried on both sides: 100000 passes and 100001 is
    // refused. A single blank counts as a value, and the lowest negative counts pass. A count of 0
    // is refused only for the tie cable.
    const TCheckCase cases[] = {
        {"general", g([](G& c) { c.edt_SysName = ""; c.edt_SysPos = ""; c.spin_TotalPorts = INT32_MAX; }),
         "System Name needs a value", "edt_SysName"},
        {"general", g([](G& c) { c.edt_SysPos = ""; c.spin_TotalPorts = INT32_MAX; }), "System Position needs a value", "edt_SysPos"},
        {"general", g([](G& c) { c.spin_TotalPorts = INT32_MAX; }), kPorts, "spin_TotalPorts"},
        {"general", g([](G& c) { c.spin_TotalPorts = 100001; }), kPorts, "spin_TotalPorts"},
        {"general", g([](G& c) { c.spin_TotalPorts = 100000; c.edt_SysName = " "; c.edt_SysPos = " "; }), nullptr, nullptr},
        {"general", g([](G& c) { c.spin_TotalPorts = INT32_MIN; c.spin_Card = INT32_MIN; }), nullptr, nullptr},
        {"tie-cable", t([](T& c) { c.edt_RackA = c.edt_RackB = c.edt_CableName = ""; c.spin_NumTies = 0; }),
         "Rack A needs a value", "edt_RackA"},
        {"tie-cable", t([](T& c) { c.edt_RackB = c.edt_CableName = ""; c.spin_NumTies = 0; }), "Rack B needs a value", "edt_RackB"},
        {"tie-cable", t([](T& c) { c.edt_CableName = ""; c.spin_NumTies = 0; }), "Cable name needs a value", "edt_CableName"},
        {"tie-cable", t([](T& c) { c.spin_NumTies = 0; }), "Number of ties cannot be 0", "spin_NumTies"},
        {"tie-cable", t([](T& c) { c.spin_NumTies = 100001; }), kTies, "spin_NumTies"},
        {"tie-cable", t([](T& c) { c.spin_NumTies = INT32_MAX; c.spin_FirstTie = INT32_MAX; }), kTies, "spin_NumTies"},
        {"tie-cable", t([](T& c) { c.spin_NumTies = 100000; }), nullptr, nullptr},
        {"tie-cable", t([](T& c) { c.spin_NumTies = INT32_MIN; c.edt_RackA = c.edt_RackB = c.edt_CableName = " "; }), nullptr, nullptr},
        {"martis-subs", m([](M& c) { c.edt_Node = c.edt_MdfPos = ""; c.spin_NumTies = INT32_MAX; }), "Node needs a value", "edt_Node"},
        {"martis-subs", m([](M& c) { c.edt_MdfPos = ""; c.spin_NumTies = INT32_MAX; }), "MDF position needs a value", "edt_MdfPos"},
        {"martis-subs", m([](M& c) { c.spin_NumTies = 100001; }), kTies, "spin_NumTies"},
        {"martis-subs", m([](M& c) { c.spin_NumTies = 100000; c.edt_Node = c.edt_MdfPos = " "; }), nullptr, nullptr},
        {"martis-subs", m([](M& c) { c.spin_NumTies = INT32_MIN; }), nullptr, nullptr},
    };
    int i = 0;
    for (const TCheckCase& tc : cases) {
        // The number runs on through all three jobs, counting from 0 at the top of the table.
        SCOPED_TRACE(std::string(tc.Kind) + " case " + std::to_string(i++));
        const auto refusal = tc.Check();
        if (!tc.Message) {
            // The message after << is evaluated only when the expectation fails, and then there is
            // a refusal to read it from.
            EXPECT_FALSE(refusal.has_value()) << refusal->Message;
            continue;
        }
        // Has to be an ASSERT, since the next two lines read through the optional.
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->Message, tc.Message);
        EXPECT_EQ(refusal->Control, tc.Control);
    }
}

// ---------------------------------------------------------------- records

TEST(BlockRecords, LoadAndSaveCarryEveryFieldAndTheFirstTieIsNotKept) {
    // The values all differ from a new record's start values. A field that Load or Save left out
    // would keep its start value in g2 and fail the comparison.
    TRec_E1sGeneral g{"SYS", "POS", -3, 8, 77, 0, btQuanteNC, 5, 9};
    TRec_E1sGeneral g2;
    general::Save(general::Load(g), g2);
    EXPECT_EQ(std::tie(g2.SysName, g2.SysPos, g2.FirstCard, g2.PortsPerCard, g2.TotalPorts, g2.PortsCountFrom,
                       g2.BlockType, g2.FirstRxiPos, g2.FirstTxoPos),
              std::tie(g.SysName, g.SysPos, g.FirstCard, g.PortsPerCard, g.TotalPorts, g.PortsCountFrom, g.BlockType,
                       g.FirstRxiPos, g.FirstTxoPos));
    // Pins the start values that the General cases above rely on: a change to one of them changes
    // the strips those cases expect.
    const general::TControls gc = general::Load(TRec_E1sGeneral{});
    EXPECT_EQ(std::make_tuple(gc.spin_Card, gc.spin_PortsPerCard, gc.spin_TotalPorts, gc.cb_PortsCountFrom,
                              gc.cb_BlockType, gc.spin_FirstRxiPos, gc.spin_FirstTxoPos),
              std::make_tuple(1, 16, 32, 1, 0, 1, 1));

    TRec_TieCable t{"RA", -4, "CABLE", 12, 1, 6, "RB"};
    tiecable::TControls tc = tiecable::Load(t);
    EXPECT_EQ(tc.spin_FirstTie, 1);
    // 55 is neither the start value nor another value in the record, so it would be recognised if
    // Save stored it anywhere. Loading the saved record has to give 1 again.
    tc.spin_FirstTie = 55;
    TRec_TieCable t2;
    tiecable::Save(tc, t2);
    EXPECT_EQ(std::tie(t2.RackA, t2.PosA, t2.CableName, t2.NumTies, t2.BlockType, t2.PosB, t2.RackB),
              std::tie(t.RackA, t.PosA, t.CableName, t.NumTies, t.BlockType, t.PosB, t.RackB));
    EXPECT_EQ(tiecable::Load(t2).spin_FirstTie, 1);

    // Start tie and position are far apart (201 and 31), so mixing them up would show.
    TRec_MartisSubs m{"NODE", "MDF", 31, 201, -12, 1};
    TRec_MartisSubs m2;
    martis::Save(martis::Load(m), m2);
    EXPECT_EQ(std::tie(m2.Node, m2.MdfPos, m2.TpPos, m2.StartTie, m2.NumTies, m2.BlockType),
              std::tie(m.Node, m.MdfPos, m.TpPos, m.StartTie, m.NumTies, m.BlockType));
    EXPECT_EQ(martis::Load(TRec_MartisSubs{}).spin_NumTies, 50);
}

// ---------------------------------------------------------------- the largest jobs

// The largest jobs the checks let through, built and previewed as the
// dialogs do: 100,000 "(NC)" ports are 25,000 strips on 1,042 pages, and
// 100,000 ties are 10,000 strips per side on 834 pages.
TEST(BlockJobs, LargestAcceptedJobsBuildTheirPagesAndPreviewOnce) {
    // Set up before the first Build, because Build opens a preview and the seam receives it in
    // place of a window.
    test::TScriptedSeam ui;
    TfrxReport report;
    std::size_t previewed = 0;
    // Takes the page count at the moment of the preview, which shows that the pages are already in
    // the report when it opens.
    ui.OnPreview = [&](TfrxReport& r) { previewed = r.PageCount(); };

    general::TControls g = General();
    g.cb_BlockType = btKroneNC;
    g.spin_TotalPorts = kMaxBlockCount;
    ASSERT_FALSE(general::Check(g).has_value());
    general::Build(g, report);
    // The figures fit a page of 24 places with the heading taking one: 25,000 strips and a heading
    // are 25,001 places, which is 1,041 full pages and one more.
    EXPECT_EQ(report.PageCount(), 1042u);
    EXPECT_EQ(previewed, 1042u);

    tiecable::TControls t = TieCable();
    t.spin_NumTies = kMaxBlockCount;
    ASSERT_FALSE(tiecable::Check(t).has_value());
    // Builds into the report that still holds the first job. A count of 834, not 1,042 more than
    // that, shows that Build replaces the earlier pages.
    tiecable::Build(t, report);
    EXPECT_EQ(report.PageCount(), 834u);
    EXPECT_EQ(ui.Previews, 2);
    // Side B's heading shares side A's last page, which holds 17 + 6 strips.
    const TfrxReportPage& shared = report.Page(416);
    // Each strip is 24 memos and the heading is one, 553 in all; the heading's index, 17 * 24 =
    // 408, is the first after side A's strips.
    EXPECT_EQ(shared.Memos().size(), 17 * 24 + 1 + 6 * 24u);
    EXPECT_EQ(shared.Memos().at(17 * 24)->Text, "Side B Labels");
    // The last cell of the last strip must be tie 100000, so no tie was lost on the way through
    // 834 pages.
    EXPECT_EQ(report.Page(833).Memos().back()->Text, "100000");
}

} // namespace
} // namespace qm
