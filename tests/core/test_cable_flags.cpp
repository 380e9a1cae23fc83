// Cable flags: the checks of Add and Update, and the flags a list of cables
// prints, in order, each with its own cable's settings.
#include "labels/Cable.Flags.h"
#include "labels/Labels.Pages.h"
#include "labels/SysUtils.h"
#include "report/Errors.h"
#include "report/ReportModel.h"
#include "support/ScriptedSeam.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <cmath>
#include <string>
#include <vector>

namespace qm {
namespace {

TCableLabel Cable(const std::string& a, const std::string& b, const std::string& ends = "Both", int diameter = 6,
                  int margin = 1, bool both = false) {
    TCableLabel c;
    c.PointA = a;
    c.PointB = b;
    c.PrintEnds = ends;
    c.CableDiameter = diameter;
    c.TextMargin = margin;
    c.PrintBothSides = both;
    return c;
}

struct TCheckCase {
    const char* Name;
    TCableLabel Cable;
    const char* Message;   // "" when the cable passes
    const char* Control;
};

TEST(CableFlagsCheck, RefusesInOrderAndNamesTheControl) {
    const TCheckCase cases[] = {
        {"StartValuesLackBothPoints", TCableLabel{}, "Point A needs a value", "edt_PointA"},
        {"PointBEmpty", Cable("2a4s1c201p3", ""), "Point B needs a value", "edt_PointB"},
        // Point B is looked at before the diameter.
        {"PointBBeforeDiameter", Cable("X", "", "Both", 0), "Point B needs a value", "edt_PointB"},
        {"DiameterZero", Cable("X", "Y", "Both", 0), "Cable diameter must be more than 0", "spin_CableDiameter"},
        {"DiameterNegative", Cable("X", "Y", "Both", -1), "Cable diameter must be more than 0", "spin_CableDiameter"},
        {"DiameterMin", Cable("X", "Y", "Both", INT_MIN, 5), "Cable diameter must be more than 0",
         "spin_CableDiameter"},
        // 3.15 x 40 = 126 mm: a margin of -63 leaves no wrap, -62 leaves 2 mm.
        {"WrapExactlyZero", Cable("X", "Y", "Both", 40, -63), "Text margin is too small for the cable diameter",
         "spin_TextMargin"},
        {"WrapJustPositive", Cable("X", "Y", "Both", 40, -62), "", ""},
        // 3.15 x 1 = 3.15 mm: -1 leaves 1.15 mm, -2 nothing.
        {"ThinCableMarginMinusOne", Cable("X", "Y", "Both", 1, -1), "", ""},
        {"ThinCableMarginMinusTwo", Cable("X", "Y", "Both", 1, -2), "Text margin is too small for the cable diameter",
         "spin_TextMargin"},
        // Figures whose products pass 32 bits are still compared exactly.
        {"LargestBoth", Cable("X", "Y", "Both", INT_MAX, INT_MAX), "", ""},
        {"LargestDiameterSmallestMargin", Cable("X", "Y", "Both", INT_MAX, INT_MIN), "", ""},
        {"MarginSmallestThinCable", Cable("X", "Y", "Both", 1, INT_MIN),
         "Text margin is too small for the cable diameter", "spin_TextMargin"},
        {"Passes", Cable("2a4s1c201p3", "2a5s2c101p1"), "", ""},
        // The edits keep case and the texts are not looked into further.
        {"LowerCaseAndBlanks", Cable(" a ", "b c"), "", ""},
    };
    for (const TCheckCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto refusal = cableflags::Check(c.Cable);
        if (*c.Message == '\0') {
            EXPECT_FALSE(refusal.has_value()) << refusal->Message;
        } else {
            ASSERT_TRUE(refusal.has_value());
            EXPECT_EQ(refusal->Message, c.Message);
            EXPECT_EQ(refusal->Control, c.Control);
        }
    }
}

// Every page in order as "length|upper left|lower left|wrap width|upper right|lower right".
std::vector<std::string> Pages(const TfrxReport& r) {
    std::vector<std::string> out;
    for (const auto& p : r.Pages()) {
        const auto& m = p->Memos();
        out.push_back(Format("%.6f|%s|%s|%.6f|%s|%s", p->PaperWidth, m[0]->Text.c_str(), m[1]->Text.c_str(),
                             m[2]->Width, m[3]->Text.c_str(), m[4]->Text.c_str()));
    }
    return out;
}

// The flags made straight with the builder: {upper, lower, diameter, margin, both sides}.
struct TFlag {
    std::string Here, Far;
    int Diameter, Margin;
    bool Both;
};
std::vector<std::string> Flags(const std::vector<TFlag>& flags) {
    TfrxReport r;
    for (const TFlag& f : flags) AddCableFlagLabel(r, f.Here, f.Far, f.Diameter, f.Margin, f.Both);
    return Pages(r);
}

struct TPagesCase {
    const char* Name;
    std::vector<TCableLabel> Cables;
    std::vector<TFlag> Expected;
};

TEST(CableFlagsPages, ListOrderEndsAndEachCablesOwnSettings) {
    const TPagesCase cases[] = {
        {"ExampleBothThenPointB",
         {Cable("2a4s1c201p3", "2a5s2c101p1"), Cable("X1", "Y1", "Point B")},
         {{"2a4s1c201p3", "2a5s2c101p1", 6, 1, false},
          {"2a5s2c101p1", "2a4s1c201p3", 6, 1, false},
          {"Y1", "X1", 6, 1, false}}},
        {"PointAOnly", {Cable("A", "B", "Point A")}, {{"A", "B", 6, 1, false}}},
        {"EachCableKeepsItsSettings",
         {Cable("A", "B", "Point A", 10, 2, true), Cable("C", "D", "Both", 3, 0, false),
          Cable("E", "F", "Point B", 40, -62, true)},
         {{"A", "B", 10, 2, true}, {"C", "D", 3, 0, false}, {"D", "C", 3, 0, false}, {"F", "E", 40, -62, true}}},
        // Only the exact texts "Point A" and "Point B" print one end.
        {"OtherTextsPrintBothEnds",
         {Cable("A", "B", "point a"), Cable("C", "D", "")},
         {{"A", "B", 6, 1, false}, {"B", "A", 6, 1, false}, {"C", "D", 6, 1, false}, {"D", "C", 6, 1, false}}},
        {"EmptyList", {}, {}},
    };
    for (const TPagesCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrxReport report;
        AddTextLabel9mm(report, "the last job", 16);
        cableflags::AddPages(c.Cables, report);
        EXPECT_EQ(Pages(report), Flags(c.Expected));
        EXPECT_EQ(cableflags::FlagCount(c.Cables), c.Expected.size());
    }
}

// The largest figures make a flag kilometres long: refused, with its true
// length (no arithmetic wrapped around on the way).
TEST(CableFlagsPages, LargestFiguresAreRefusedWithTheirTrueLength) {
    TfrxReport report;
    try {
        cableflags::AddPages({Cable("A", "B", "Point A", INT_MAX, INT_MAX, true)}, report);
        FAIL() << "no refusal";
    } catch (const EReportError& e) {
        // 3.15 x 2147483647 + 2 x 2147483647 mm of wrap, and the blocks
        const std::string msg = e.what();
        EXPECT_EQ(msg.rfind("The label would be 110595407", 0), 0u) << msg;
        EXPECT_NE(msg.find("at most 5000 mm long"), std::string::npos) << msg;
    }
    EXPECT_EQ(report.PageCount(), 0u);
}

TEST(CableFlagsPages, TooManyFlagsAreRefusedBeforeTheReportIsCleared) {
    // One cable over half the limit printed at both ends passes the limit.
    const std::vector<TCableLabel> cables(TfrxReport::kMaxPages / 2 + 1, Cable("A", "B"));
    TfrxReport report;
    AddTextLabel9mm(report, "the last job", 16);
    try {
        cableflags::AddPages(cables, report);
        FAIL() << "no refusal";
    } catch (const EReportError& e) {
        EXPECT_NE(std::string(e.what()).find("at most 100000 pages"), std::string::npos) << e.what();
    }
    ASSERT_EQ(report.PageCount(), 1u);
    EXPECT_EQ(report.Page(0).Memos()[0]->Text, "the last job");
}

TEST(CableFlagsPages, BuildShowsThePreviewOnceEvenForAnEmptyList) {
    test::TScriptedSeam ui;
    std::size_t shown = 99;
    ui.OnPreview = [&shown](TfrxReport& r) { shown = r.PageCount(); };
    TfrxReport report;
    AddTextLabel9mm(report, "the last job", 16);
    cableflags::Build({}, report);
    EXPECT_EQ(ui.Previews, 1);
    EXPECT_EQ(shown, 0u);
    cableflags::Build({Cable("A", "B")}, report);
    EXPECT_EQ(ui.Previews, 2);
    EXPECT_EQ(shown, 2u);
}


// Millimetres in tenths as the dialog's fields and the batch kind take them.
TEST(CableFlagsMm, ParseTakesTenthsWithPointOrCommaAndNothingElse) {
    struct { const char* Text; std::optional<double> Mm; } const cases[] = {
        {"6", 6.0},       {"6.5", 6.5},   {"6,5", 6.5},    {"-1", -1.0},    {"+2", 2.0},
        {"7.", 7.0},      {".5", 0.5},    {"0", 0.0},      {"214748364.7", 214748364.7},
        {"", std::nullopt},      {"6.55", std::nullopt},  {"6mm", std::nullopt}, {"6 5", std::nullopt},
        {".", std::nullopt},     {"-", std::nullopt},     {"1e3", std::nullopt}, {"214748364.8", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(cableflags::ParseMm(c.Text), c.Mm);
    }
    EXPECT_EQ(cableflags::MmText(6), "6");
    EXPECT_EQ(cableflags::MmText(6.5), "6.5");
    EXPECT_EQ(cableflags::MmText(6.5, ','), "6,5");
    EXPECT_EQ(cableflags::MmText(-0.5), "-0.5");
}

// 6.5 mm wraps 3.15 x 6.5 + 2 x margin; a whole number keeps the flag it
// always made (the wrap of an integer diameter and margin).
TEST(CableFlagsPages, DecimalDiameterAndMarginWrapByTheFormula) {
    struct { double Diameter, Margin; } const cases[] = {{6.5, 1}, {6.5, 0.5}, {12.3, 2.5}, {6, 1}, {40, -62}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Diameter);
        TCableLabel cable = Cable("A", "B", "Point A");
        cable.CableDiameter = c.Diameter;
        cable.TextMargin = c.Margin;
        TfrxReport report;
        cableflags::AddPages({cable}, report);
        ASSERT_EQ(report.PageCount(), 1u);
        EXPECT_EQ(report.Page(0).Memos()[2]->Width, (3.15 * c.Diameter + 2 * c.Margin) * fr01cm);
    }
    // The whole numbers through the old integer arithmetic.
    TfrxReport report;
    cableflags::AddPages({Cable("A", "B", "Point A", 6, 1)}, report);
    const int d = 6, m = 1;
    EXPECT_EQ(report.Page(0).Memos()[2]->Width,
              (d * 3.15 + static_cast<double>(2 * static_cast<std::int64_t>(m))) * fr01cm);
}

} // namespace
} // namespace qm
