// ATN shelf, NG shelf and SAS-D labels: from what the user enters to the
// pages in the report, the checks in their order, and the record through
// the controls and back.
#include "labels/Labels.Pages.h"
#include "labels/SysUtils.h"
#include "labels/System.ATN.h"
#include "labels/System.NG.h"
#include "labels/System.SASD.h"
#include "report/ReportModel.h"
#include "support/ScriptedSeam.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace qm {
namespace {

// One page as text: its size and every cell with its place, size and text,
// so two pages compare equal only when they would print the same.
std::vector<std::string> Describe(const TfrxReport& r) {
    std::vector<std::string> pages;
    for (const auto& p : r.Pages()) {
        // Numbers are compared as rounded text: the width to four decimals, the height to two,
        // cell places and sizes to three. Smaller differences do not make two pages unequal.
        std::string s = Format("%.4fx%.2fmm", p->PaperWidth, p->PaperHeight);
        for (const auto& m : p->Memos())
            s += Format(" [%s @%.3f,%.3f %.3fx%.3f %gpt]", m->Text.c_str(), p->LayoutLeft(*m), m->Top, m->Width,
                        m->Height, m->Font.Size);
        pages.push_back(s);
    }
    return pages;
}

// The pages of one-line 9 mm labels at 16 pt with these texts.
std::vector<std::string> OneLineLabels(const std::vector<std::string>& texts) {
    // The expected pages come from the same label function, so a comparison with them checks
    // texts, order and label size, not the layout that function produces.
    TfrxReport r;
    for (const auto& t : texts) AddTextLabel9mm(r, t, 16);
    return Describe(r);
}

TRec_ATN Atn(std::int32_t shelf, std::string id, std::string ip) {
    TRec_ATN r;
    r.Shelf = shelf;
    r.NodeID = std::move(id);
    r.NodeIP = std::move(ip);
    return r;
}

// Four strings in a row have the same type, so a swapped pair would still compile. The order is
// node ID, node address, management address, mask.
TRec_NG Ng(std::int32_t shelf, std::string id, std::string ip, std::string man, std::string mask) {
    TRec_NG r;
    r.Shelf = shelf;
    r.NodeID = std::move(id);
    r.NodeIP = std::move(ip);
    r.ManIP = std::move(man);
    r.Mask = std::move(mask);
    return r;
}

// The last three strings are the optional ones: an empty one leaves its label out, as the build
// cases show.
TRec_SASD Sasd(std::int32_t shelf, std::string id, std::string ip, std::int32_t vlan, std::string circuit,
               std::string serial, std::string faults) {
    TRec_SASD r;
    r.Shelf = shelf;
    r.NodeID = std::move(id);
    r.NodeIP = std::move(ip);
    r.VLAN = vlan;
    r.Circuit = std::move(circuit);
    r.Serial = std::move(serial);
    r.Faults = std::move(faults);
    return r;
}

// ---------------------------------------------------------------- labels

struct TBuildCase {
    // Also used as the name of the parameterized test, so it must be unique and hold only letters,
    // digits and underscores, without blanks.
    const char* Name;
    // Runs the kind's BuildLabels on its record into the report.
    std::function<void(TfrxReport&)> Build;
    std::vector<std::string> Texts;   // the labels, one page each, in print order
};
// GoogleTest finds this overload by the argument's namespace and prints the case name where it
// would otherwise dump the bytes of the struct.
void PrintTo(const TBuildCase& c, std::ostream* os) { *os << c.Name; }

class ShelfBuild : public testing::TestWithParam<TBuildCase> {};

// The report starts with a page of another job, which Build must remove before adding its own. The
// expected pages are computed from the texts alone.
TEST_P(ShelfBuild, RecordGivesTheseLabelsInThisOrder) {
    const TBuildCase& tc = GetParam();
    TfrxReport report;
    AddTextLabel9mm(report, "an earlier job", 16);
    test::TScriptedSeam ui;
    std::vector<std::string> previewed;
    // Takes a copy of the pages at the moment of the preview. Comparing it with the expected pages
    // shows that the report was already complete when the preview opened, which the final state of
    // the report alone could not show.
    ui.OnPreview = [&](TfrxReport& r) { previewed = Describe(r); };
    tc.Build(report);

    const auto expected = OneLineLabels(tc.Texts);
    EXPECT_EQ(Describe(report), expected);
    EXPECT_EQ(previewed, expected);
    EXPECT_EQ(ui.Previews, 1);
    EXPECT_EQ(report.PageCount(), tc.Texts.size());
}

// Hides the record type, so that cases of all three kinds fit in one table. The lambda holds its
// own copy of the record, because the temporary given in the table is gone by the time the test
// runs.
template <class TRec>
std::function<void(TfrxReport&)> Job(void (*build)(const TRec&, TfrxReport&), TRec rec) {
    return [build, rec](TfrxReport& r) { build(rec, r); };
}

// The texts pin what each kind puts before a value: NG prints "NODE ID " before the node ID, while
// ATN and SAS-D print it bare. Values go in unchanged, so "%s%d%n" and "[Page#]" must come out
// literally. Only an empty optional entry drops its label: a circuit of one blank prints "CIRCUIT
// " plus that blank, and the empty serial in the same case prints nothing.
const TBuildCase kBuildCases[] = {
    {"AtnShelfNodeAndAddress", Job(atn::Build, Atn(3, "SKN+001", "192.168.1.91")),
     {"SHELF 3", "SKN+001", "IP 192.168.1.91"}},
    {"AtnShelfZeroAndBlanksPrintAsEntered", Job(atn::Build, Atn(0, "  ", " ")), {"SHELF 0", "  ", "IP  "}},
    {"AtnEntriesAreValuesNotFormats", Job(atn::Build, Atn(-5, "%s%d%n", "[Page#] [1+1]")),
     {"SHELF -5", "%s%d%n", "IP [Page#] [1+1]"}},
    {"NgFiveLabelsWithTheirPrefixes",
     Job(ng::Build, Ng(2, "SKN+001", "192.168.1.91", "10.1.15.1", "255.255.255.248")),
     {"SHELF 2", "NODE ID SKN+001", "NODE IP 192.168.1.91", "MAN IP 10.1.15.1", "MASK 255.255.255.248"}},
    {"NgBlanksAfterThePrefixesAndExtremeShelf", Job(ng::Build, Ng(INT32_MIN, " ", "  ", "%%", " ")),
     {"SHELF -2147483648", "NODE ID  ", "NODE IP   ", "MAN IP %%", "MASK  "}},
    {"SasdSerialAndStartFaultsGiveSixLabels",
     Job(sasd::Build, Sasd(1, "SKN+001", "192.168.1.91", 2, "", "WS2637997", "10214")),
     {"SHELF 1", "SKN+001", "IP 192.168.1.91", "VLAN 2", "SERIAL WS2637997", "FAULTS TEL 10214"}},
    {"SasdNoOptionalNumbersGiveFourLabels", Job(sasd::Build, Sasd(250, "N", "A", 1, "", "", "")),
     {"SHELF 250", "N", "IP A", "VLAN 1"}},
    {"SasdAllOptionalNumbersGiveSevenLabelsInOrder",
     Job(sasd::Build, Sasd(-5, "SKN+001", "192.168.1.91", INT32_MAX, "TML1005635", "WS2637997", "10214")),
     {"SHELF -5", "SKN+001", "IP 192.168.1.91", "VLAN 2147483647", "CIRCUIT TML1005635", "SERIAL WS2637997",
      "FAULTS TEL 10214"}},
    {"SasdBlankOptionalEntryIsNotEmpty", Job(sasd::Build, Sasd(1, "N", "A", 7, " ", "", "  ")),
     {"SHELF 1", "N", "IP A", "VLAN 7", "CIRCUIT  ", "FAULTS TEL   "}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShelfBuild, testing::ValuesIn(kBuildCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------- checks

struct TCheckCase {
    const char* Name;
    // Holds the finished result of a check, not its input: the checks run while the table is being
    // built, before ExpectChecks looks at the first row.
    std::optional<TRefusal> Refusal;
    const char* Message;   // nullptr: accepted
    const char* Control;
};

void ExpectChecks(const std::vector<TCheckCase>& cases) {
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.Name);
        if (!tc.Message) {
            // The streamed message is evaluated only when the expectation fails, that is, when
            // there is a refusal to read. An empty optional is therefore not dereferenced here.
            EXPECT_FALSE(tc.Refusal.has_value()) << tc.Refusal->Message;
            continue;
        }
        // Guards the two reads below. A failure leaves the function, so the rows after it are not
        // looked at.
        ASSERT_TRUE(tc.Refusal.has_value());
        EXPECT_EQ(tc.Refusal->Message, tc.Message);
        EXPECT_EQ(tc.Refusal->Control, tc.Control);
    }
}

// The record goes through Load first because Check works on the controls. The first empty entry
// decides: with both empty, only the node ID is reported. Blanks count as a value, and the form of
// the address is not examined.
TEST(ShelfCheck, AtnNeedsTheNodeIdThenTheAddress) {
    auto check = [](const char* id, const char* ip) { return atn::Check(atn::Load(Atn(1, id, ip))); };
    ExpectChecks({
        {"both empty", check("", ""), "Node ID needs a value", "edt_NodeID"},
        {"no address", check("SKN+001", ""), "Node IP needs a value", "edt_NodeIP"},
        {"no node", check("", "1.2.3.4"), "Node ID needs a value", "edt_NodeID"},
        {"blanks pass", check(" ", "  "), nullptr, nullptr},
        {"any address form", check("N", "not an address"), nullptr, nullptr},
    });
}

// Each row fills one more entry than the row before, so the refusal moves on by one control each
// time. The row with only a mask shows that a later value does not hide an earlier gap.
TEST(ShelfCheck, NgChecksItsFourEditsInOrder) {
    auto check = [](const char* id, const char* ip, const char* man, const char* mask) {
        return ng::Check(ng::Load(Ng(1, id, ip, man, mask)));
    };
    ExpectChecks({
        {"all empty", check("", "", "", ""), "Node ID needs a value", "edt_NodeID"},
        {"no address", check("N", "", "", ""), "Node IP needs a value", "edt_NodeIP"},
        {"no management address", check("N", "A", "", ""), "Management IP needs a value", "edt_ManIP"},
        {"no mask", check("N", "A", "M", ""), "Management IP Mask needs a value", "edt_Mask"},
        {"only the mask", check("", "", "", "255.0.0.0"), "Node ID needs a value", "edt_NodeID"},
        {"blanks pass", check(" ", " ", " ", " "), nullptr, nullptr},
    });
}

// The VLAN is looked at last, so 0 is not reported while a text is missing. The limit lies between
// 0, refused, and 1, accepted; INT32_MAX also passes.
TEST(ShelfCheck, SasdNeedsNodeAddressAndAVlanAboveZero) {
    auto check = [](const char* id, const char* ip, std::int32_t vlan) {
        return sasd::Check(sasd::Load(Sasd(1, id, ip, vlan, "", "", "")));
    };
    ExpectChecks({
        {"all wrong", check("", "", 0), "Node ID needs a value", "edt_NodeID"},
        {"no address, VLAN 0", check("N", "", 0), "Node IP needs a value", "edt_NodeIP"},
        {"VLAN 0", check("N", "A", 0), "VLAN must be more than 0", "spin_VLAN"},
        {"VLAN -5", check("N", "A", -5), "VLAN must be more than 0", "spin_VLAN"},
        {"VLAN lowest", check("N", "A", INT32_MIN), "VLAN must be more than 0", "spin_VLAN"},
        {"VLAN 1", check("N", "A", 1), nullptr, nullptr},
        {"VLAN has no upper limit", check("N", "A", INT32_MAX), nullptr, nullptr},
        {"blanks pass", check(" ", " ", 1), nullptr, nullptr},
    });
}

// ---------------------------------------------------------------- record

TEST(ShelfRecord, StartValuesAndExtremesGoThroughTheControlsUnchanged) {
    // The start values as the dialogs show them on the first opening.
    const sasd::TControls first = sasd::Load(TRec_SASD{});
    // The start value 1 is the lowest VLAN that Check accepts, so an untouched VLAN is not
    // refused.
    EXPECT_EQ(first.spin_VLAN, 1);
    // The faults number is filled in from the start, so its label prints unless the user empties
    // the entry.
    EXPECT_EQ(first.edt_Faults, "10214");
    EXPECT_EQ(first.spin_Shelf, 1);
    const ng::TControls ngFirst = ng::Load(TRec_NG{});
    // Comparing tuples checks the four texts in one expectation. A fresh NG record is therefore
    // refused at its node ID until something is entered.
    EXPECT_EQ(std::tie(ngFirst.edt_NodeID, ngFirst.edt_NodeIP, ngFirst.edt_ManIP, ngFirst.edt_Mask),
              std::make_tuple("", "", "", ""));

    // None of these shelves is the start value 1, so a Save that left the shelf alone would be
    // noticed. Negative and extreme numbers must come through without being clamped.
    for (std::int32_t shelf : {250, -5, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(shelf);
        const TRec_ATN a = Atn(shelf, "A B", " ");
        TRec_ATN aBack;
        atn::Save(atn::Load(a), aBack);
        EXPECT_EQ(std::tie(aBack.Shelf, aBack.NodeID, aBack.NodeIP), std::tie(a.Shelf, a.NodeID, a.NodeIP));

        // The blank at the end of the mask shows that texts are not trimmed on the way.
        const TRec_NG n = Ng(shelf, "N", "I", "M", "K ");
        TRec_NG nBack;
        ng::Save(ng::Load(n), nBack);
        EXPECT_EQ(std::tie(nBack.Shelf, nBack.NodeID, nBack.NodeIP, nBack.ManIP, nBack.Mask),
                  std::tie(n.Shelf, n.NodeID, n.NodeIP, n.ManIP, n.Mask));

        // Dividing by -2 gives each round another VLAN of the opposite sign: 250 gives -125, -5
        // gives 2, INT32_MIN gives 1073741824. It cannot overflow, as INT32_MIN / -1 would. VLANs
        // below 1 pass here because Load and Save do not apply the rule of Check.
        const TRec_SASD s = Sasd(shelf, "N", "I", shelf / -2, "C", " ", "");
        // The target starts with the default faults number "10214", so Save must overwrite it with
        // the empty text and not skip empty entries.
        TRec_SASD sBack;
        sasd::Save(sasd::Load(s), sBack);
        EXPECT_EQ(std::tie(sBack.Shelf, sBack.NodeID, sBack.NodeIP, sBack.VLAN, sBack.Circuit, sBack.Serial,
                           sBack.Faults),
                  std::tie(s.Shelf, s.NodeID, s.NodeIP, s.VLAN, s.Circuit, s.Serial, s.Faults));
    }
}

} // namespace
} // namespace qm
