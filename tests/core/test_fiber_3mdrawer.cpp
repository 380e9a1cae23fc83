// 3M drawer labels through the job logic the dialog and the batch kind share:
// the label texts and pages, the refusals with their focus, the distance
// question and the fibre count that is not a number.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "labels/Fiber.3MDrawer.h"
#include "labels/Labels.Pages.h"
#include "report/Errors.h"
#include "report/ReportModel.h"
#include "support/ScriptedSeam.h"

namespace qm {
namespace {

using drawer3m::TControls;

// The site example: KBTX/CBG, OFSO, cable 1, 24 fibres, PTB 1+12, 12.345 km, drawer 2.
TControls Example() {
    // Fields not set here keep their start values: route OFSO, cable 1, 24 fibres, remote fibres 1
    // to 12, drawer 2 and all three groups on. The sites are out of alphabetical order, so a
    // finished job has to swap them.
    TControls c;
    c.edt_StacA = "KBTX";
    c.edt_StacB = "CBG";
    c.edt_RemStac = "PTB";
    c.jce_Distance = TCurrency::FromRaw(123450);
    return c;
}

// One string per page, with the page's memo texts joined without a separator, so an index into the
// result is also the page number.
std::vector<std::string> PageTexts(const TfrxReport& r) {
    std::vector<std::string> texts;
    for (const auto& p : r.Pages()) {
        std::string t;
        for (const auto& m : p->Memos()) t += m->Text;
        texts.push_back(t);
    }
    return texts;
}

// Runs OK's path after the checks: Save then Build, with the preview recorded.
struct TJobRun {
    // The seam is not passed to Check or Build, yet their questions and previews turn up on it, so
    // it has to exist while they run.
    TRec_3MDrawer Rec;
    TfrxReport Report;
    test::TScriptedSeam Ui;
    std::vector<std::string> Previewed;

    // Check is not called here, so callers pass entries that would be accepted. The texts are
    // copied during the preview itself, which shows whether the pages were complete at that
    // moment. If Save throws, Build is not reached and the report keeps its pages. The handler
    // holds this object's address, so the object must stay in place after the call.
    void Ok(const TControls& c) {
        Ui.OnPreview = [this](TfrxReport& r) { Previewed = PageTexts(r); };
        drawer3m::Save(c, Rec);
        drawer3m::Build(Rec, Report);
    }
};

// Edit changes a copy of Example() and Labels lists the expected page texts in order. Edit is a
// plain function pointer, so its lambdas cannot capture anything.
struct TBuildCase {
    const char* Name;
    void (*Edit)(TControls&);
    std::vector<std::string> Labels;
};
// Test names and failure output show the case by its name.
void PrintTo(const TBuildCase& c, std::ostream* os) { *os << c.Name; }

// The order is the cable label twice, then the end point, then the drawer; a group that is off
// simply drops its pages. Cable labels put the sites in alphabetical order and pad the number to
// four digits, not counting a sign: 1 gives 0001, -7 gives -0007 and 12345 stays whole.
const TBuildCase kBuildCases[] = {
    {"SiteExample", [](TControls&) {},
     {"CBG-KBTX OFSO 0001 (24)", "CBG-KBTX OFSO 0001 (24)", "PTB FIB 1-12 (12.345 KM)", "D2"}},
    {"EqualSitesAndLongCableNumber",
     [](TControls& c) { c.edt_StacA = c.edt_StacB = "CBG"; c.spin_CableID = 12345; c.cb_Route = "OFSU"; },
     {"CBG-CBG OFSU 12345 (24)", "CBG-CBG OFSU 12345 (24)", "PTB FIB 1-12 (12.345 KM)", "D2"}},
    {"NegativeCableNumberPadsAfterSign", [](TControls& c) { c.spin_CableID = -7; c.cb_Fibers = "144"; },
     {"CBG-KBTX OFSO -0007 (144)", "CBG-KBTX OFSO -0007 (144)", "PTB FIB 1-12 (12.345 KM)", "D2"}},
    {"CableOffSitesIgnored",
     [](TControls& c) { c.chbx_CableInfo = false; c.edt_StacA.clear(); c.edt_StacB.clear();
                        // The last fibre is start plus count less one: 13 + 12 - 1 = 24. The count
                        // of 12 is the start value.
                        c.spin_RemStartFib = 13; c.jce_Distance = TCurrency::FromRaw(15000); },
     {"PTB FIB 13-24 (1.5 KM)", "D2"}},
    {"LastFibreBeyond32Bits",
     [](TControls& c) { c.chbx_CableInfo = false; c.chbx_DrawerInfo = false;
                        // 2147483647 + 2147483647 - 1 = 4294967293, so the sum has to be made in a
                        // type wider than 32 bits or it would overflow.
                        c.spin_RemStartFib = 2147483647; c.spin_RemFibers = 2147483647;
                        // FromInt takes whole kilometres, whereas FromRaw takes ten-thousandths:
                        // the same distance would be FromRaw(1000000).
                        c.jce_Distance = TCurrency::FromInt(100); },
     {"PTB FIB 2147483647-4294967293 (100 KM)"}},
    {"FourDecimalsKept",
     [](TControls& c) { c.chbx_CableInfo = false; c.chbx_DrawerInfo = false;
                        // Raw 12345678 is 1234.5678. The label uses the plain form, with no comma
                        // and no rounding to three decimals.
                        c.jce_Distance = TCurrency::FromRaw(12345678); },
     {"PTB FIB 1-12 (1234.5678 KM)"}},
    {"OnlyDrawer",
     [](TControls& c) { c.chbx_CableInfo = c.chbx_EndPointInfo = false; c.spin_DrawerNo = 2; },
     {"D2"}},
};

class BuildTable : public testing::TestWithParam<TBuildCase> {};

TEST_P(BuildTable, LabelsInOrderOnNineMillimetreTapeAtSixteenPoints) {
    const TBuildCase& k = GetParam();
    TJobRun run;
    TControls c = Example();
    k.Edit(c);
    // Check returns a refusal or nothing, so false means accepted. The distance is above 0 in each
    // case, so no question is asked here.
    ASSERT_FALSE(drawer3m::Check(c)) << "the case's entries must pass the checks";
    // An earlier job's pages are gone once the job has run.
    AddTextLabel9mm(run.Report, "EARLIER JOB", 16);
    run.Ok(c);

    EXPECT_EQ(run.Ui.Previews, 1);
    EXPECT_EQ(run.Previewed, k.Labels);
    // Equal lists also mean equal page counts, which the loop below relies on when it fetches a
    // page for each label. Hence an assertion that stops the test.
    ASSERT_EQ(PageTexts(run.Report), k.Labels);

    // Each page is the one AddTextLabel9mm makes for that text at 16 pt.
    for (std::size_t i = 0; i < k.Labels.size(); ++i) {
        TfrxReport ref;
        // A fresh report for each label gives the reference width for that text alone, so the
        // width need not be written into the table.
        const double width = AddTextLabel9mm(ref, k.Labels[i], 16);
        const TfrxReportPage& p = run.Report.Page(i);
        EXPECT_DOUBLE_EQ(p.PaperHeight, 9.0) << k.Labels[i];
        EXPECT_DOUBLE_EQ(p.PaperWidth, width) << k.Labels[i];
        // front() on an empty list is undefined, so the test stops here if the page has no memo.
        ASSERT_FALSE(p.Memos().empty());
        EXPECT_EQ(p.Memos().front()->Font.Size, 16);
        EXPECT_EQ(p.Memos().front()->Font.Name, "Nimbus Sans L");
    }
}

// The case name becomes part of the test name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Drawer3M, BuildTable, testing::ValuesIn(kBuildCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Drawer3M, SortedSitesStayInTheRecordAndLoadBack) {
    TJobRun run;
    run.Ok(Example());
    // KBTX was typed as site A and CBG as site B. The swap is kept in the record, not just made
    // for the label text, so the next dialog opens with the sorted pair.
    EXPECT_EQ(run.Rec.StacA, "CBG");
    EXPECT_EQ(run.Rec.StacB, "KBTX");
    const TControls next = drawer3m::Load(run.Rec);
    EXPECT_EQ(next.edt_StacA, "CBG");
    EXPECT_EQ(next.edt_StacB, "KBTX");
    EXPECT_EQ(next.cb_Fibers, "24");
    EXPECT_EQ(next.jce_Distance, TCurrency::FromRaw(123450));

    // With the cable labels off the sites are left as typed.
    TJobRun off;
    TControls c = Example();
    c.chbx_CableInfo = false;
    off.Ok(c);
    EXPECT_EQ(off.Rec.StacA, "KBTX");
}

TEST(Drawer3M, StartValuesLoadAsTheDialogShowsThem) {
    // The record holds the fibre count as a number and the control holds it as text, so Load has
    // to convert 24 to "24".
    const TControls c = drawer3m::Load(TRec_3MDrawer{});
    EXPECT_EQ(c.cb_Route, "OFSO");
    EXPECT_EQ(c.cb_Fibers, "24");
    EXPECT_EQ(c.spin_CableID, 1);
    EXPECT_EQ(c.spin_RemStartFib, 1);
    EXPECT_EQ(c.spin_RemFibers, 12);
    EXPECT_TRUE(c.jce_Distance.IsZero());
    EXPECT_EQ(c.spin_DrawerNo, 2);
    EXPECT_TRUE(c.chbx_CableInfo && c.chbx_EndPointInfo && c.chbx_DrawerInfo);
}

struct TRefusalCase {
    const char* Name;
    void (*Edit)(TControls&);
    const char* Message;
    const char* Focus;
};
// Test names and failure output show the case by its name.
void PrintTo(const TRefusalCase& c, std::ostream* os) { *os << c.Name; }

// Several rows break a later entry as well, so they pass only if the earlier one is reported.
// StacB, for instance, also sets the drawer number to 0 but must name edt_StacB.
const TRefusalCase kRefusals[] = {
    {"NothingChecked", [](TControls& c) { c.chbx_CableInfo = c.chbx_EndPointInfo = c.chbx_DrawerInfo = false; },
     "Nothing is checked to be printed", "chbx_CableInfo"},
    {"StacAFirst", [](TControls& c) { c.edt_StacA.clear(); c.edt_StacB.clear(); c.edt_RemStac.clear(); },
     "Stac A needs a value", "edt_StacA"},
    {"StacB", [](TControls& c) { c.edt_StacB.clear(); c.spin_DrawerNo = 0; }, "Stac B needs a value", "edt_StacB"},
    {"RemoteStac", [](TControls& c) { c.edt_RemStac.clear(); c.spin_RemFibers = 0; },
     "Remote STAC needs a value", "edt_RemStac"},
    {"StartFibre", [](TControls& c) { c.spin_RemStartFib = 0; c.spin_RemFibers = -1; },
     "Start fiber must be more than 0", "spin_RemStartFib"},
    {"Fibres", [](TControls& c) { c.spin_RemFibers = -5; c.spin_DrawerNo = -1; },
     "Fibers must be more than 0", "spin_RemFibers"},
    {"DrawerNo", [](TControls& c) { c.spin_DrawerNo = 0; }, "Drawer No must be more than 0", "spin_DrawerNo"},
    // A distance the edit cannot read is refused in the distance's place:
    // after the fibre checks, before the zero question and the drawer.
    {"FibresBeforeUnreadableDistance", [](TControls& c) { c.spin_RemFibers = 0; c.jce_DistanceUnreadable = "x"; },
     "Fibers must be more than 0", "spin_RemFibers"},
    {"UnreadableDistance",
     [](TControls& c) { c.jce_Distance = {}; c.jce_DistanceUnreadable = "1,2.34567"; c.spin_DrawerNo = 0; },
     "\"1,2.34567\" is not a valid distance", "jce_Distance"},
};

class RefusalTable : public testing::TestWithParam<TRefusalCase> {};

TEST_P(RefusalTable, FirstFailureInOrderWithItsFocus) {
    test::TScriptedSeam ui;
    TControls c = Example();
    GetParam().Edit(c);
    const auto r = drawer3m::Check(c);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Message, GetParam().Message);
    EXPECT_EQ(r->Control, GetParam().Focus);
    // No question may come before a refusal. In the unreadable row the distance is also 0, so this
    // shows that the zero question is not reached.
    EXPECT_TRUE(ui.Confirms.empty());
}

INSTANTIATE_TEST_SUITE_P(Drawer3M, RefusalTable, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Drawer3M, ChecksOfASwitchedOffGroupAreSkipped) {
    test::TScriptedSeam ui;
    TControls c;   // empty sites, no remote site, distance 0
    c.chbx_CableInfo = false;
    c.chbx_EndPointInfo = false;
    c.spin_RemStartFib = -3;
    // Start fibre -3, the zero distance and the empty sites all belong to groups that are off.
    // Only the drawer is checked, and its start value of 2 passes.
    EXPECT_FALSE(drawer3m::Check(c));
    c.chbx_DrawerInfo = false;
    c.chbx_EndPointInfo = true;
    c.edt_RemStac = "PTB";
    c.spin_RemStartFib = 1;
    c.spin_DrawerNo = -9;
    // The distance is still 0 and its group is now on, so Check asks once and needs a Yes to go
    // on.
    ui.Answers = {true};
    EXPECT_FALSE(drawer3m::Check(c));
    // An unreadable distance is no concern while the end-point group is off.
    c.chbx_EndPointInfo = false;
    c.chbx_CableInfo = true;
    c.edt_StacA = c.edt_StacB = "CBG";
    c.jce_DistanceUnreadable = "abc";
    EXPECT_FALSE(drawer3m::Check(c));
}

TEST(Drawer3M, ZeroDistanceIsAskedAndNoKeepsTheDialogOnTheDistance) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        TJobRun run;
        run.Ui.Answers = {yes};
        TControls c = Example();
        c.jce_Distance = TCurrency{};
        // The bad drawer number shows which way Check went: after No it must not be reported,
        // after Yes it must.
        c.spin_DrawerNo = 0;   // checked after the question
        const auto r = drawer3m::Check(c);
        ASSERT_EQ(run.Ui.Confirms.size(), 1u);
        EXPECT_EQ(run.Ui.Confirms[0].Caption, "Confirm");
        EXPECT_EQ(run.Ui.Confirms[0].Text, "Distance is 0\r\nIs this correct?");
        ASSERT_TRUE(r);
        if (!yes) {
            // A No is returned as a refusal with an empty message: it still names the control to
            // focus but has nothing to tell the user.
            EXPECT_EQ(r->Message, "");
            EXPECT_EQ(r->Control, "jce_Distance");
        } else {
            EXPECT_EQ(r->Control, "spin_DrawerNo");
            c.spin_DrawerNo = 2;
            // Check asks again each time it meets a zero distance, so this second call needs an
            // answer of its own.
            run.Ui.Answers = {true};
            ASSERT_FALSE(drawer3m::Check(c));
            run.Ok(c);
            // Page 2 is the end-point label, since the two cable labels take pages 0 and 1.
            EXPECT_EQ(PageTexts(run.Report)[2], "PTB FIB 1-12 (0 KM)");
        }
        EXPECT_TRUE(run.Ui.Messages.empty());
    }
    // A distance other than 0 is not asked about.
    test::TScriptedSeam ui;
    EXPECT_FALSE(drawer3m::Check(Example()));
    EXPECT_TRUE(ui.Confirms.empty());
}

TEST(Drawer3M, FibreCountThatIsNotANumberStopsSaveAfterTheCableFields) {
    // "12a" must not be read as 12, and the last text is all digits but too large for a 32-bit
    // integer. Both give the same error as text with no digits.
    for (const char* text : {"", "x", "12a", "99999999999"}) {
        SCOPED_TRACE(text);
        TJobRun run;
        AddTextLabel9mm(run.Report, "EARLIER JOB", 16);
        TControls c = Example();
        c.spin_CableID = 77;
        c.cb_Route = "OFSU";
        c.cb_Fibers = text;
        c.edt_RemStac = "XYZ";
        c.spin_DrawerNo = 9;
        try {
            drawer3m::Save(c, run.Rec);
            FAIL() << "no conversion error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("\"") + text + "\" is an invalid integer");
        }
        // Fields before the fibre count are stored, those after are not.
        EXPECT_EQ(run.Rec.StacA, "KBTX");
        // The sites are still as typed, KBTX then CBG, so the sorting had not happened when Save
        // stopped.
        EXPECT_EQ(run.Rec.StacB, "CBG");
        EXPECT_EQ(run.Rec.Route, "OFSU");
        EXPECT_EQ(run.Rec.CableID, 77);
        // This and the two values below are the record's start values; the remote site XYZ and
        // drawer 9 never reached it.
        EXPECT_EQ(run.Rec.Fibers, 24);
        EXPECT_EQ(run.Rec.RemStac, "");
        EXPECT_EQ(run.Rec.DrawerNo, 2);
        // Nothing was built: the earlier job's page is untouched, no preview.
        EXPECT_EQ(PageTexts(run.Report), std::vector<std::string>{"EARLIER JOB"});
        EXPECT_EQ(run.Ui.Previews, 0);
    }
}

} // namespace
} // namespace qm
