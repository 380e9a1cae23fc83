// IFC cable labels: from what the user enters to the pages in the report,
// and the fibre count that is not a number.
#include "labels/Fiber.IFC.h"
#include "labels/Labels.Pages.h"
#include "labels/SysUtils.h"
#include "report/Errors.h"
#include "report/ReportModel.h"
#include "support/ScriptedSeam.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <ostream>
#include <string>
#include <vector>

namespace qm {
namespace {

using ifc::TControls;

// Texts of every page in order, one line per page: its length, then its cells.
std::vector<std::string> PageTexts(const TfrxReport& r) {
    std::vector<std::string> out;
    for (const auto& p : r.Pages()) {
        // %g keeps six significant digits, so small differences in length vanish from these
        // strings. The build test therefore compares the one-line widths again as doubles.
        std::string s = Format("%gx%gmm", p->PaperWidth, p->PaperHeight);
        for (const auto& m : p->Memos()) s += " |" + m->Text;
        out.push_back(s);
    }
    return out;
}

// The pages the dialog is expected to make: four one-line labels, then two
// cable labels, each from the builders the labels are made with.
std::vector<std::string> Expected(const std::vector<std::string>& oneLine, const std::string& tf,
                                  const std::string& endA, const std::string& endB) {
    // The cable label is made twice with its ends exchanged, so each end of the cable has one that
    // names it first. As the same builders make both sides of the comparison, it tests the texts,
    // their order and the sizes asked for, not the drawing inside the builders.
    TfrxReport r;
    for (const auto& t : oneLine) AddTextLabel9mm(r, t, 16);
    AddIfcLabel(r, tf, endA, endB);
    AddIfcLabel(r, tf, endB, endA);
    return PageTexts(r);
}

TControls Filled() {
    // The racks are the entries that Check requires and that start out empty; the rest keep their
    // start values.
    TControls c;
    c.edt_RackA = "2A4";
    c.edt_RackB = "1B6";
    return c;
}

// OneLine must hold four texts, because the test indexes it by page number for the first four
// pages.
struct TBuildCase {
    const char* Name;
    std::function<void(TControls&)> Enter;
    std::vector<std::string> OneLine;   // shelf A, shelf B, route, route
    const char* TF;
    const char* EndA;
    const char* EndB;
};
// Test names and failure output show the case by its name.
void PrintTo(const TBuildCase& c, std::ostream* os) { *os << c.Name; }

class IfcBuild : public testing::TestWithParam<TBuildCase> {};

TEST_P(IfcBuild, EntriesGiveTheseLabelsInThisOrder) {
    const TBuildCase& tc = GetParam();
    TControls c = Filled();
    tc.Enter(c);
    const auto refusal = ifc::Check(c);
    // The streamed message is evaluated only when the assertion fails, which is when a refusal
    // exists to read from.
    ASSERT_FALSE(refusal.has_value()) << refusal->Message;

    TRec_IFC rec;
    ifc::Save(c, rec);
    TfrxReport report;
    // This page must be gone after Build; if it stayed, it would come first and shift the others
    // in the comparison.
    AddTextLabel9mm(report, "an earlier job", 16);

    test::TScriptedSeam ui;
    std::vector<std::string> previewed;
    ui.OnPreview = [&](TfrxReport& r) { previewed = PageTexts(r); };
    ifc::Build(rec, report);

    const auto expected = Expected(tc.OneLine, tc.TF, tc.EndA, tc.EndB);
    EXPECT_EQ(PageTexts(report), expected);
    EXPECT_EQ(previewed, expected);
    EXPECT_EQ(ui.Previews, 1);
    // The sizes of the one-line labels follow their texts.
    for (std::size_t i = 0; i < 4 && i < report.PageCount(); ++i) {
        TfrxReport one;
        AddTextLabel9mm(one, tc.OneLine[i], 16);
        EXPECT_DOUBLE_EQ(report.Page(i).PaperWidth, one.Page(0).PaperWidth) << tc.OneLine[i];
    }
}

// An end is written as rack, S and shelf, F and face, then P1- and the fibre count. The face part
// is left out when the face is 0: rack 2A4, shelf 1, face 2 and 48 fibres give 2A4S1F2P1-48, while
// rack 1B6 on shelf 3 with face 0 gives 1B6S3P1-48.
const TBuildCase kBuildCases[] = {
    {"StartValuesWithFacePlateAtEndAOnly",
     [](TControls& c) { c.cb_FaceA = "2"; c.spin_TFNo = 7; c.spin_ShelfB = 3; },
     {"SHELF 1", "SHELF 3", "ROUTE-A", "ROUTE-A"}, "TF 0007", "2A4S1F2P1-48", "1B6S3P1-48"},
    {"RouteBTypedFibreCountAndUnlimitedNumbers",
     [](TControls& c) {
         c.cb_Route = rB;
         c.cb_Fibers = "8";
         // Four digits is the least width, not a limit, so 12345 prints in full. Shelves of 0 and
         // below pass the checks and print as they are.
         c.spin_TFNo = 12345;
         c.spin_ShelfA = 0;
         c.spin_ShelfB = -2;
         c.cb_FaceA = "4";
         c.cb_FaceB = "1";
     },
     {"SHELF 0", "SHELF -2", "ROUTE-B", "ROUTE-B"}, "TF 12345", "2A4S0F4P1-8", "1B6S-2F1P1-8"},
    {"NegativeTfNumberAndRacksAsTheyStand",
     [](TControls& c) {
         // The sign stands outside the four padded digits: -7 gives -0007.
         c.spin_TFNo = -7;
         c.edt_RackA = "2A4 ";
         c.edt_RackB = " 1B6";
         c.cb_Fibers = "144";
         c.cb_FaceB = "3";
     },
     {"SHELF 1", "SHELF 1", "ROUTE-A", "ROUTE-A"}, "TF -0007", "2A4 S1P1-144", " 1B6S1F3P1-144"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IfcBuild, testing::ValuesIn(kBuildCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(IfcRecord, StartValuesLoadAsTheDialogShowsThemAndSaveBackUnchanged) {
    const TControls c = ifc::Load(TRec_IFC{});
    EXPECT_EQ(c.cb_Fibers, "48");
    EXPECT_EQ(c.cb_FaceA, "0");
    EXPECT_EQ(c.cb_FaceB, "0");
    EXPECT_EQ(c.cb_Route, 0);
    EXPECT_EQ(c.spin_TFNo, 1);

    TRec_IFC rec;
    // Number fields of the same kind differ between the two ends, such as shelves 5 and 6 or faces
    // 3 and 4, so a mix-up of A and B would show.
    rec.RackA = "R1";
    rec.ShelfA = 5;
    rec.FaceA = 3;
    rec.TFNo = -4;
    rec.Route = rB;
    rec.Fibers = 96;
    rec.FaceB = 4;
    rec.ShelfB = 6;
    rec.RackB = "R2";
    TRec_IFC back;
    // The trip turns the faces and the fibre count into text and back into numbers.
    ifc::Save(ifc::Load(rec), back);
    EXPECT_EQ(std::make_tuple(back.RackA, back.ShelfA, back.FaceA, back.TFNo, back.Route, back.Fibers,
                              back.FaceB, back.ShelfB, back.RackB),
              std::make_tuple(rec.RackA, rec.ShelfA, rec.FaceA, rec.TFNo, rec.Route, rec.Fibers, rec.FaceB,
                              rec.ShelfB, rec.RackB));
}

TEST(IfcCheck, RacksAreRequiredInTheirOrder) {
    struct {
        const char* RackA;
        const char* RackB;
        const char* Message;   // nullptr: accepted
        const char* Control;
    } const cases[] = {
        {"", "1B6", "Rack A needs a value", "edt_RackA"},
        {"", "", "Rack A needs a value", "edt_RackA"},
        {"2A4", "", "Rack B needs a value", "edt_RackB"},
        {" ", " ", nullptr, nullptr},   // checked as they stand, not trimmed
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(std::string("racks \"") + tc.RackA + "\", \"" + tc.RackB + "\"");
        TControls c;
        c.edt_RackA = tc.RackA;
        c.edt_RackB = tc.RackB;
        const auto refusal = ifc::Check(c);
        if (!tc.Message) {
            EXPECT_FALSE(refusal.has_value());
            // Rows that expect acceptance hold null pointers, which must not reach the string
            // comparisons below.
            continue;
        }
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->Message, tc.Message);
        EXPECT_EQ(refusal->Control, tc.Control);
    }
}

TEST(IfcSave, FibreTextThatIsNotANumberFailsAfterTheFieldsBeforeItAreStored) {
    // A blank, a lone sign, a space between digits and a number beyond 32 bits are refused alike;
    // no leading part such as the 12 of "12a" is used.
    for (const char* text : {"", " ", "12a", "4 8", "99999999999", "-"}) {
        SCOPED_TRACE(std::string("fibres \"") + text + "\"");
        // The entries differ from the record's start values, so the record shows afterwards which
        // of them were stored.
        TControls c = Filled();
        c.spin_ShelfA = 9;
        c.cb_FaceA = "2";
        c.spin_TFNo = 77;
        c.cb_Route = rB;
        c.cb_Fibers = text;
        c.cb_FaceB = "3";
        c.spin_ShelfB = 8;

        TRec_IFC rec;   // start values
        try {
            ifc::Save(c, rec);
            // This records the failure without leaving the test, so the field checks below still
            // run.
            ADD_FAILURE() << "saved without an error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("\"") + text + "\" is an invalid integer");
        }
        // Stored before the fibres step.
        EXPECT_EQ(rec.RackA, "2A4");
        EXPECT_EQ(rec.ShelfA, 9);
        EXPECT_EQ(rec.FaceA, 2);
        EXPECT_EQ(rec.TFNo, 77);
        EXPECT_EQ(rec.Route, rB);
        // Not reached.
        const TRec_IFC start;
        // Save stores end A, the TF number and the route, then the fibres, then end B. After the
        // error the record is a mixture: new values for end A, start values for end B.
        EXPECT_EQ(rec.Fibers, start.Fibers);
        EXPECT_EQ(rec.FaceB, start.FaceB);
        EXPECT_EQ(rec.ShelfB, start.ShelfB);
        EXPECT_EQ(rec.RackB, start.RackB);
    }
}

} // namespace
} // namespace qm
