// Patch tail labels: from what the user enters to the pages in the report.
#include "labels/Fiber.Tails.h"
#include "labels/Labels.Pages.h"
#include "labels/SysUtils.h"
#include "report/ReportModel.h"
#include "report/TextMeasure.h"
#include "support/ScriptedSeam.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace qm {
namespace {

using tails::TControls;

// One page as text: paper size and every cell with its place, size and text,
// so two pages compare equal only when they would print the same.
std::string Describe(const TfrxReportPage& p) {
    // Sizes are rounded here: paper width to four decimals, height to two, cell places to three.
    // Differences below that do not make two pages unequal. Cells are written in the order Memos()
    // holds them, so the same cells added in another order do compare unequal.
    std::string s = Format("%.4fx%.2fmm", p.PaperWidth, p.PaperHeight);
    for (const auto& m : p.Memos())
        s += Format(" [%s @%.3f,%.3f %.3fx%.3f %gpt h%d]", m->Text.c_str(), p.LayoutLeft(*m), m->Top,
                    m->Width, m->Height, m->Font.Size, static_cast<int>(m->HAlign));
    return s;
}

// One string per page in report order, so a failed comparison of two reports points at the page
// that differs.
std::vector<std::string> Describe(const TfrxReport& r) {
    std::vector<std::string> pages;
    for (const auto& p : r.Pages()) pages.push_back(Describe(*p));
    return pages;
}

// An expected page: a tail label (traffic lines, then the right column's two
// ends) or a drawer label (two lines).
struct TPage {
    // Kind decides how many Texts are read: four for Tail, two for Drawer.
    enum { Tail, Drawer } Kind;
    std::vector<std::string> Texts;
};

// The expected pages are drawn by the label functions themselves into a scratch report, so the
// cases state only texts, label kinds and order. A change of layout inside AddTailLabel or
// AddTwoLineLabel moves both sides of the comparison and needs no edit here.
std::vector<std::string> Expected(const std::vector<TPage>& pages) {
    TfrxReport r;
    for (const auto& p : pages) {
        // at() throws when a case gives too few texts, so a badly written page fails instead of
        // reading past the vector.
        if (p.Kind == TPage::Tail)
            AddTailLabel(r, p.Texts.at(0), p.Texts.at(1), p.Texts.at(2), p.Texts.at(3));
        else
            AddTwoLineLabel(r, p.Texts.at(0), p.Texts.at(1));
    }
    return Describe(r);
}

TPage Tail(std::string l1, std::string l2, std::string upper, std::string lower) {
    return {TPage::Tail, {l1, l2, upper, lower}};
}
TPage Drawer(std::string upper, std::string lower) { return {TPage::Drawer, {upper, lower}}; }

// A set of entries that passes Check, with the circuit left empty and the check boxes and combos
// at their defaults. Each case then changes only what it is about, so a new required field has to
// be filled here too.
TControls Filled() {
    TControls c;
    c.edt_Traffic = "SKN-SKN OEG 0001";
    c.edt_SysSys = "2A4S1C201P3";
    c.edt_SysRem = "2A4S6F1P5";
    c.edt_3MSys = "1B5S12D4P7";
    c.edt_3MRem = "1B6S21P15";
    c.edt_EquipType = "Alcatel 1531";
    return c;
}

// Enter edits the controls from Filled(). An empty Pages means the finished report has no page at
// all.
struct TBuildCase {
    const char* Name;
    std::function<void(TControls&)> Enter;
    std::vector<TPage> Pages;
};
// Test names and failure output show the case by its name.
void PrintTo(const TBuildCase& c, std::ostream* os) { *os << c.Name; }

class TailsBuild : public testing::TestWithParam<TBuildCase> {};

TEST_P(TailsBuild, EntriesGiveTheseLabelsInThisOrder) {
    const TBuildCase& tc = GetParam();
    // Pins the font the text is measured in, so a machine with a substitute face stops here with a
    // clear reason.
    ASSERT_EQ(ResolvedFamily(kDefaultFontFamily), "Nimbus Sans");
    TControls c = Filled();
    tc.Enter(c);
    const auto refusal = tails::Check(c);
    // Each build case has to be one Check accepts, since the test goes on to Save and Build with
    // the same entries.
    ASSERT_FALSE(refusal.has_value()) << refusal->Message;

    TRec_Tails rec;
    tails::Save(c, rec);
    TfrxReport report;
    AddTextLabel9mm(report, "an earlier job", 16);   // cleared by the job

    // The seam has to exist before Build runs, so that the preview reaches OnPreview and is
    // counted.
    test::TScriptedSeam ui;
    std::vector<std::string> previewed;
    // The pages are turned into text during the callback. Comparing that copy with the report
    // afterwards shows that nothing was added or changed once the preview was up.
    ui.OnPreview = [&](TfrxReport& r) { previewed = Describe(r); };
    tails::Build(rec, report);

    EXPECT_EQ(Describe(report), Expected(tc.Pages));
    EXPECT_EQ(ui.Previews, 1);
    EXPECT_EQ(previewed, Describe(report));   // the preview shows the finished job
    EXPECT_TRUE(ui.Messages.empty());
}

// In the first case each cable gives two labels with its ends exchanged. The second system cable
// keeps the system port and raises the remote one, P5 to P6; the second 3M cable raises both, P7
// to P8 and P15 to P16.
const TBuildCase kBuildCases[] = {
    {"TxoFirstStraightTrafficSplitAtItsFirstBlank", [](TControls&) {},
     {Tail("SKN-SKN", "OEG 0001", "TXO 2A4S1C201P3", "2A4S6F1P5"),
      Tail("SKN-SKN", "OEG 0001", "2A4S6F1P5", "TXO 2A4S1C201P3"),
      Tail("SKN-SKN", "OEG 0001", "RXI 2A4S1C201P3", "2A4S6F1P6"),
      Tail("SKN-SKN", "OEG 0001", "2A4S6F1P6", "RXI 2A4S1C201P3"),
      Tail("SKN-SKN", "OEG 0001", "1B5S12D4P7", "1B6S21P15"),
      Tail("SKN-SKN", "OEG 0001", "1B6S21P15", "1B5S12D4P7"),
      Tail("SKN-SKN", "OEG 0001", "1B5S12D4P8", "1B6S21P16"),
      Tail("SKN-SKN", "OEG 0001", "1B6S21P16", "1B5S12D4P8"),
      Drawer("SKN-SKN", "OEG 0001"),
      Drawer("Alcatel 1531", "2A4S1C201P3")}},
    {"RxiFirstSwappedWithCircuitTrimmedAndNumbersGrowing",
     [](TControls& c) {
         c.edt_Traffic = "  SKN-SKN OEG 0001 ";
         c.edt_Circuit = "\tSKN-VOF FG-0001  ";
         c.edt_SysSys = "1A1S2P9";
         // The trailing number may gain a digit: P9 becomes P10 on the second system cable.
         c.edt_SysRem = "2B2P9";
         c.cb_FirstPort = tails::fpRxiFirst;
         // Leading zeros keep their width when counted up: P01 becomes P02, and P09 becomes P10.
         c.edt_3MSys = "3M1P01";
         c.edt_3MRem = "RM2P09";
         // Swapping crosses the remote ends of the 3M cables only: P01 meets P10 and P02 meets
         // P09. The system pairs stay straight.
         c.cb_Swapped = 1;
         c.chbx_Drawer = false;
     },
     {Tail("SKN-SKN OEG 0001", "SKN-VOF FG-0001", "RXI 1A1S2P9", "2B2P9"),
      Tail("SKN-SKN OEG 0001", "SKN-VOF FG-0001", "2B2P9", "RXI 1A1S2P9"),
      Tail("SKN-SKN OEG 0001", "SKN-VOF FG-0001", "TXO 1A1S2P9", "2B2P10"),
      Tail("SKN-SKN OEG 0001", "SKN-VOF FG-0001", "2B2P10", "TXO 1A1S2P9"),
      Tail("SKN-SKN OEG 0001", "SKN-VOF FG-0001", "3M1P01", "RM2P10"),
      Tail("SKN-SKN OEG 0001", "SKN-VOF FG-0001", "RM2P10", "3M1P01"),
      Tail("SKN-SKN OEG 0001", "SKN-VOF FG-0001", "3M1P02", "RM2P09"),
      Tail("SKN-SKN OEG 0001", "SKN-VOF FG-0001", "RM2P09", "3M1P02")}},
    {"PortWithoutTrailingNumberPrintsErrorAndUnsplitTrafficGoesToLine2",
     [](TControls& c) {
         c.edt_Traffic = "SKNOEG";
         c.edt_SysSys = "SYS1";
         // The first cable prints the remote port as entered. Only the second needs a number to
         // count up, so "Error" appears there alone.
         c.edt_SysRem = "REMA";
         c.chbx_3M = false;
         c.edt_EquipType = "ZTE";
     },
     {Tail("", "SKNOEG", "TXO SYS1", "REMA"), Tail("", "SKNOEG", "REMA", "TXO SYS1"),
      Tail("", "SKNOEG", "RXI SYS1", "Error"), Tail("", "SKNOEG", "Error", "RXI SYS1"),
      Drawer("", "SKNOEG"), Drawer("ZTE", "SYS1")}},
    {"DrawerOnlyTakesTheSystemSideEditAsItStandsAndBlankTrafficIsEmpty",
     [](TControls& c) {
         // Blanks pass Check, which sees a non-empty string, and Save then trims them away, so
         // both lines of the first drawer label are empty.
         c.edt_Traffic = "   ";
         c.chbx_System = false;
         c.edt_SysSys = "";
         c.edt_SysRem = "";
         c.cb_FirstPort = tails::fpToSystem;   // of no concern while the system tails are off
         c.chbx_3M = false;
         c.edt_EquipType = "Nokia 1830";
     },
     {Drawer("", ""), Drawer("Nokia 1830", "")}},
    {"AllGroupsOffClearsTheReportAndStillShowsThePreview",
     [](TControls& c) {
         // The page of the earlier job must go even though no label replaces it, and the preview
         // count is still one.
         c.chbx_System = false;
         c.chbx_3M = false;
         c.chbx_Drawer = false;
     },
     {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TailsBuild, testing::ValuesIn(kBuildCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(TailsRecord, SaveTrimsTrafficAndCircuitOnlyAndLoadShowsTheSavedEntries) {
    TControls c = Filled();
    c.edt_Traffic = " \tSKN-SKN OEG 0001  ";
    c.edt_Circuit = "  SKN-VOF FG-0001\n";
    c.edt_SysSys = " 2A4S1C201P3 ";
    c.edt_EquipType = " Alcatel 1531";
    // Check would refuse this choice while the system tails are on. Save is called directly here
    // and stores it without judging.
    c.cb_FirstPort = tails::fpToSystem;
    c.cb_Swapped = 1;
    c.chbx_3M = false;

    TRec_Tails rec;
    tails::Save(c, rec);
    EXPECT_EQ(rec.Traffic, "SKN-SKN OEG 0001");
    EXPECT_EQ(rec.Circuit, "SKN-VOF FG-0001");
    EXPECT_EQ(rec.SysSys, " 2A4S1C201P3 ");
    EXPECT_EQ(rec.EquipType, " Alcatel 1531");
    // Pins the number that stands for fpToSystem in the record, so renumbering the choices fails
    // here.
    EXPECT_EQ(rec.FirstPort, 2);
    EXPECT_TRUE(rec.Swapped);
    EXPECT_TRUE(rec.SystemTails);
    EXPECT_FALSE(rec.ThreeMLabels);
    EXPECT_TRUE(rec.DrawerLabels);

    // The trimmed traffic comes back, not the text first typed, while the blanks around the system
    // side survive the round trip.
    const TControls again = tails::Load(rec);
    EXPECT_EQ(again.edt_Traffic, "SKN-SKN OEG 0001");
    EXPECT_EQ(again.edt_SysSys, " 2A4S1C201P3 ");
    EXPECT_EQ(again.edt_3MRem, c.edt_3MRem);
    EXPECT_EQ(again.cb_FirstPort, tails::fpToSystem);
    EXPECT_EQ(again.cb_Swapped, 1);
    EXPECT_FALSE(again.chbx_3M);

    // The start values open the dialog on the first items with every group on.
    const TControls start = tails::Load(TRec_Tails{});
    EXPECT_EQ(start.cb_FirstPort, 0);
    EXPECT_EQ(start.cb_Swapped, 0);
    EXPECT_TRUE(start.chbx_System && start.chbx_3M && start.chbx_Drawer);
}

struct TRefusalCase {
    const char* Name;
    std::function<void(TControls&)> Enter;
    const char* Message;   // nullptr: accepted
    const char* Control;
};
// Test names and failure output show the case by its name.
void PrintTo(const TRefusalCase& c, std::ostream* os) { *os << c.Name; }

class TailsCheck : public testing::TestWithParam<TRefusalCase> {};

TEST_P(TailsCheck, FirstFailedCheckNamesItsMessageAndControl) {
    const TRefusalCase& tc = GetParam();
    TControls c = Filled();
    tc.Enter(c);
    const auto refusal = tails::Check(c);
    // For an accepted case Control is not looked at, and the return keeps the test from asking for
    // a refusal below.
    if (!tc.Message) {
        EXPECT_FALSE(refusal.has_value()) << refusal->Message;
        return;
    }
    // Has to be an ASSERT, because the next lines read through the optional.
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->Message, tc.Message);
    // The message alone is not enough: "Remote side needs a value" is used for both edt_SysRem and
    // edt_3MRem.
    EXPECT_EQ(refusal->Control, tc.Control);
}

const char* const kToSystem =
    "\"To System\" has no system tail labels yet: choose \"TXO to first port\" or "
    "\"RXI to first port\", or clear \"System Tails\".";

// Cases with two faults pin the order of the checks: the one expected is the one tested first.
// Traffic comes first, then the system sides, the first port choice, the 3M sides and the
// equipment type.
const TRefusalCase kRefusalCases[] = {
    {"TrafficEmpty", [](TControls& c) { c.edt_Traffic = ""; }, "Traffic name needs a value", "edt_Traffic"},
    {"TrafficComesBeforeEverythingElse",
     [](TControls& c) { c = TControls{}; }, "Traffic name needs a value", "edt_Traffic"},
    {"SystemSideEmpty", [](TControls& c) { c.edt_SysSys = ""; }, "System side needs a value", "edt_SysSys"},
    {"SystemRemoteEmpty", [](TControls& c) { c.edt_SysRem = ""; }, "Remote side needs a value", "edt_SysRem"},
    {"ToSystemWhileSystemTailsOn", [](TControls& c) { c.cb_FirstPort = tails::fpToSystem; }, kToSystem,
     "cb_FirstPort"},
    {"EmptySystemSideComesBeforeToSystem",
     [](TControls& c) { c.edt_SysRem = ""; c.cb_FirstPort = tails::fpToSystem; }, "Remote side needs a value",
     "edt_SysRem"},
    {"ToSystemComesBefore3M", [](TControls& c) { c.cb_FirstPort = tails::fpToSystem; c.edt_3MSys = ""; },
     kToSystem, "cb_FirstPort"},
    {"ThreeMSideEmpty", [](TControls& c) { c.edt_3MSys = ""; }, "3M side needs a value", "edt_3MSys"},
    {"ThreeMRemoteEmpty", [](TControls& c) { c.edt_3MRem = ""; }, "Remote side needs a value", "edt_3MRem"},
    {"EquipTypeEmpty", [](TControls& c) { c.edt_EquipType = ""; }, "Equip type needs a value", "edt_EquipType"},
    {"SystemGroupOffIgnoresItsEntries",
     [](TControls& c) {
         c.chbx_System = false;
         c.edt_SysSys = c.edt_SysRem = "";
         c.cb_FirstPort = tails::fpToSystem;
         // A fault left in the next group on purpose: being refused for this one shows that the
         // system entries were skipped and checking went on.
         c.edt_3MRem = "";
     },
     "Remote side needs a value", "edt_3MRem"},
    {"ThreeMGroupOffIgnoresItsEntries",
     [](TControls& c) { c.chbx_3M = false; c.edt_3MSys = c.edt_3MRem = ""; c.edt_EquipType = ""; },
     "Equip type needs a value", "edt_EquipType"},
    {"AllOffNeedsOnlyTheTraffic",
     [](TControls& c) {
         // The reset has to come first, since it would overwrite the traffic and the cleared
         // boxes.
         c = TControls{};
         c.edt_Traffic = "X";
         c.chbx_System = c.chbx_3M = c.chbx_Drawer = false;
     },
     nullptr, nullptr},
    {"BlanksCountAsAValueWhenChecked",
     [](TControls& c) { c.edt_Traffic = "  "; c.edt_SysSys = " "; c.edt_EquipType = " "; }, nullptr, nullptr},
    {"CircuitIsNeverRequired", [](TControls& c) { c.edt_Circuit = ""; }, nullptr, nullptr},
};

// Case names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TailsCheck, testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace qm
