// Tape label pages: sizes, margins and cells of each builder, checked against
// figures worked out by hand in millimetres and report units.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "labels/Labels.Pages.h"
#include "report/Errors.h"
#include "report/ReportModel.h"
#include "report/TapeBand.h"
#include "report/TextMeasure.h"

namespace qm {
namespace {

constexpr double kTol = 1e-6;
constexpr double kRuPerMm = 3.77953;

// What the engine measures for a text on its own: Pango width plus the inner
// blank on both sides, rounded to whole report units.
double Measured(const std::string& text, double sizePt, double gapX)
{
    return std::floor(MeasureTextWidth(text, kDefaultFontFamily, sizePt, false) + 2 * gapX + 0.5);
}

struct CellWant {
    double left, top, width, height;   // report units
    int size;
    TfrxHAlign hAlign;
    double gapX;
    bool wordWrap;
    TfrxAlign align;
    std::string text;
};

void ExpectCell(const TfrxMemoView& m, const CellWant& w, const std::string& where)
{
    SCOPED_TRACE(where);
    EXPECT_NEAR(m.Left, w.left, kTol);
    EXPECT_NEAR(m.Top, w.top, kTol);
    EXPECT_NEAR(m.Width, w.width, kTol);
    EXPECT_NEAR(m.Height, w.height, kTol);
    EXPECT_EQ(m.Font.Size, w.size);
    EXPECT_EQ(m.Font.Name, "Nimbus Sans L");
    EXPECT_FALSE(m.Font.Bold);
    EXPECT_EQ(m.HAlign, w.hAlign);
    EXPECT_EQ(m.VAlign, vaCenter);
    EXPECT_NEAR(m.GapX, w.gapX, kTol);
    EXPECT_EQ(m.WordWrap, w.wordWrap);
    EXPECT_EQ(m.Align, w.align);
    EXPECT_FALSE(m.Frame.AllSides);
    EXPECT_EQ(m.Text, w.text);
}

void ExpectPage(const TfrxReportPage& p, double width, double height, double left, double top,
                double right, double bottom)
{
    EXPECT_EQ(p.Orientation(), poLandscape);
    EXPECT_NEAR(p.PaperWidth, width, kTol);
    EXPECT_NEAR(p.PaperHeight, height, kTol);
    EXPECT_NEAR(p.LeftMargin, left, kTol);
    EXPECT_NEAR(p.TopMargin, top, kTol);
    EXPECT_NEAR(p.RightMargin, right, kTol);
    EXPECT_NEAR(p.BottomMargin, bottom, kTol);
}

TEST(LabelPages, TheLabelFaceIsTheRealNimbusSans)
{
    // Every measured length below assumes the face did not fall back to another.
    EXPECT_EQ(ResolvedFamily(kDefaultFontFamily), "Nimbus Sans");
}

// ------------------------------------------------------------ one-line labels

struct TextLabelCase {
    const char* name;
    bool twelve;               // 12 mm tape, else 9 mm
    std::string text;
    int size;
    double measured;           // CalcWidth of the measuring cell, report units
    double length;             // expected label length, mm (by hand)
};

TEST(LabelPages, TextLabelsAreAsLongAsTheirTextPlusFourMillimetresEachSide)
{
    const TextLabelCase cases[] = {
        // 99.834 measured -> 100 units: 100 / 3.77953 + 8
        {"100 units", false, "KBTX1-12", 16, 100, 34.4583162},
        // 271.5488 + 2 -> 274 units: 274 / 3.77953 + 8
        {"cable label", false, "CBG-KBTX OFSO 0001 (24)", 16, 274, 80.4957865},
        // only the inner blank: 2 / 3.77953 + 8
        {"empty 9 mm", false, "", 16, 2, 8.5291663},
        {"empty 12 mm", true, "", 30, 2, 8.5291663},
        {"cable label 12 mm", true, "CBG-KBTX OFSO 0001 (24)", 16, 274, 80.4957865},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport report;
        const double got = c.twelve ? AddTextLabel12mm(report, c.text, c.size)
                                    : AddTextLabel9mm(report, c.text, c.size);
        EXPECT_NEAR(got, c.length, 1e-6);
        ASSERT_EQ(report.PageCount(), 1u);
        const TfrxReportPage& p = report.Page(0);
        if (c.twelve)
            ExpectPage(p, c.length, 12, 1, 0, 1, 1);
        else
            ExpectPage(p, c.length, 9, 1, 1, 1, 1);
        EXPECT_NEAR(got, p.PaperWidth, 0);
        ASSERT_EQ(p.Memos().size(), 1u);
        const TfrxMemoView& m = *p.Memos()[0];
        // 3 mm in from the margin, as wide as measured, 11 mm (12 mm tape) or 7 mm high
        ExpectCell(m, {11.33859, 0, c.measured, c.twelve ? 41.57483 : 26.45671, c.size, haCenter, 1,
                       true, baCenter, c.text}, "cell");
        // Centring by the engine lands on the same 3 mm.
        EXPECT_NEAR(p.LayoutLeft(m), 11.33859, 1e-6);
    }
}

TEST(LabelPages, TextLabelLengthFollowsTheFontSize)
{
    TfrxReport report;
    const double small = AddTextLabel9mm(report, "D2", 16);
    const double large = AddTextLabel12mm(report, "D2", 30);
    EXPECT_NEAR(small, Measured("D2", 16, 1) / kRuPerMm + 8, kTol);
    EXPECT_NEAR(large, Measured("D2", 30, 1) / kRuPerMm + 8, kTol);
    EXPECT_GT(large, small + 4);
}

// The printer prints only a band of the tape (TapeBand.h). A line whose ink
// lies within it at the dialogs' size is built as ever; one that reaches past
// it is moved onto it, and one higher than it is drawn at the largest size in
// half points at which its ink fits, the label as long as the text is then.
TEST(LabelPages, TextLabelsKeepTheirInkOnThePrintedBandOfTheTape)
{
    struct Case {
        const char* text;
        bool twelve;
        bool unchanged;   // its ink fits at 30 pt (12 mm) or 16 pt (9 mm) where the label puts it
    };
    const Case cases[] = {
        {"DRAWER 02 24", true, true},
        {"0123456789", true, true},
        {"\xc3\x85LESUND \xc3\x85\xc3\x84\xc3\x96 \xc3\x91 \xc3\x87g", true, false},
        {"gjpqy", true, false},
        {"([{}])", true, false},
        {"DRAWER 02 (24)", true, false},
        {"CBG-KBTX OFSO 0001 (24)", true, false},
        {"\xc3\x85LESUND \xc3\x85\xc3\x84\xc3\x96 \xc3\x91 \xc3\x87g", false, true},
        {"gjpqy", false, true},
        {"([{}])", false, true},
        {"CBG-KBTX OFSO 0001 (24)", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.twelve ? " 12 mm" : " 9 mm"));
        const int own = c.twelve ? 30 : 16;
        TfrxReport report;
        const double length = c.twelve ? AddTextLabel12mm(report, c.text, own) : AddTextLabel9mm(report, c.text, own);
        const TfrxReportPage& p = report.Page(0);
        const TfrxMemoView& m = *p.Memos()[0];
        const double size = m.Font.Size;
        EXPECT_NEAR(length, Measured(c.text, size, 1) / kRuPerMm + 8, kTol);
        EXPECT_NEAR(m.Width, Measured(c.text, size, 1), kTol);
        if (c.unchanged) {
            EXPECT_EQ(size, own);
            EXPECT_NEAR(m.Top, 0, 0);
            EXPECT_NEAR(m.Height, (c.twelve ? 11 : 7) * kRuPerMm, 0);
        }
        // The ink, where the page draws it: inside its cell and within the
        // band, one pin in from each printed edge.
        const TTapeBandMm band = TapePrintableBand(p.PaperHeight, 1);
        ASSERT_TRUE(band.Known);
        double top = 0, bottom = 0;
        ASSERT_TRUE(CellInkRows(m, top, bottom));
        EXPECT_GE(top, -1e-9);
        EXPECT_LE(bottom, m.Height + 1e-9);
        EXPECT_GE(p.TopMargin + (m.Top + top) / kRuPerMm, band.Top - 1e-9);
        EXPECT_LE(p.TopMargin + (m.Top + bottom) / kRuPerMm, band.Bottom + 1e-9);
        if (size != own) {
            // Made smaller only as far as needed: half a point more is higher than the band.
            EXPECT_LT(size, own);
            EXPECT_EQ(std::fmod(size * 2, 1), 0);
            TfrxMemoView larger = m;
            larger.Font.Size = size + 0.5;
            larger.Height = 100 * kRuPerMm;
            ASSERT_TRUE(CellInkRows(larger, top, bottom));
            EXPECT_GT((bottom - top) / kRuPerMm, band.Bottom - band.Top);
        }
        if (!c.unchanged && c.twelve) {
            EXPECT_LT(size, own) << "12 mm texts with accents or descenders are higher than the band";
        }
    }
}

// The two lines of a 9 mm block (tails, cable flags, two-line labels) each
// print whole, one above the other: where accents of the lower line and
// descenders of the upper one would run into each other, the lines go to
// the band's top and bottom edge, and where even that is too little, the
// block's texts are made smaller (to the largest half-point size that
// serves); texts that fit keep the builders' layout.
TEST(LabelPages, TheTwoLinesOfA9mmBlockPrintWholeAndApart)
{
    const std::string accents = "\xc3\x85LESUND \xc3\x85\xc3\x84\xc3\x96 (24)";
    struct Case {
        const char* name;
        std::function<void(TfrxReport&)> build;
        double size;   // the texts' size: 0 for smaller than the builder's own
    };
    const Case cases[] = {
        {"tail, capitals", [](TfrxReport& r) { AddTailLabel(r, "TX 01", "RX 02", "ODF 11", "RACK 12"); }, 9},
        {"tail, descenders over accents", [&](TfrxReport& r) { AddTailLabel(r, accents, accents, "Qg", "\xc3\x89g"); }, 0},
        // stacked at the band's edges, they fit at the builder's size
        {"cable flag, descenders over accents", [&](TfrxReport& r) { AddCableFlagLabel(r, "gjpqy (24)", accents, 6, 1, true); }, 9},
        {"two-line label", [&](TfrxReport& r) { AddTwoLineLabel(r, accents, accents); }, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport report;
        c.build(report);
        const TfrxReportPage& p = report.Page(0);
        const TTapeBandMm band = TapePrintableBand(9, 1);
        std::vector<std::pair<double, double>> ink;   // mm from the page's top, per cell
        for (const auto& m : p.Memos()) {
            double top = 0, bottom = 0;
            if (m->Text == "|" || !CellInkRows(*m, top, bottom)) {
                ink.emplace_back(0, 0);
                continue;
            }
            EXPECT_GE(top, -1e-9) << m->Text;
            EXPECT_LE(bottom, m->Height + 1e-9) << m->Text;
            ink.emplace_back(p.TopMargin + (m->Top + top) / kRuPerMm, p.TopMargin + (m->Top + bottom) / kRuPerMm);
            EXPECT_GE(ink.back().first, band.Top - 1e-9) << m->Text;
            EXPECT_LE(ink.back().second, band.Bottom + 1e-9) << m->Text;
            if (c.size > 0) {
                EXPECT_EQ(m->Font.Size, c.size) << m->Text;
            } else {
                EXPECT_LT(m->Font.Size, 9) << m->Text;
            }
            EXPECT_EQ(std::fmod(m->Font.Size * 2, 1), 0) << m->Text;
        }
        // Upper and lower line of each block (cells 1/2 and 4/5; the
        // two-line label's 1/2) do not run into each other.
        const std::vector<std::pair<std::size_t, std::size_t>> pairs =
            ink.size() == 5 ? std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {3, 4}}
                            : std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}};
        for (const auto& [u, l] : pairs) {
            if (ink[u].second > 0 && ink[l].second > 0) {
                EXPECT_LE(ink[u].second, ink[l].first + 1e-9);
            }
        }
    }
}

// ------------------------------------------------------------ cable flags and tails

struct WrapCase {
    const char* name;
    std::string a, b;         // texts of the cable flag (upper, lower)
    int diameter, margin;
    double wrapMm;            // by hand: diameter x 3.15 + 2 x margin
};

// The five cells of the flag layout with block width b and wrap w (report units).
void ExpectWrapLayout(const TfrxReportPage& p, double b, double wrap, const std::string texts[4])
{
    ASSERT_EQ(p.Memos().size(), 5u);
    const double h = 13.228355;   // 3.5 mm
    ExpectCell(*p.Memos()[0], {0, 0, b, h, 9, haRight, 1, false, baNone, texts[0]}, "upper left");
    ExpectCell(*p.Memos()[1], {0, h, b, h, 9, haRight, 1, false, baNone, texts[1]}, "lower left");
    ExpectCell(*p.Memos()[2], {b, 0, wrap, 26.45671, 9, haCenter, 1, true, baNone, "|"}, "wrap");
    ExpectCell(*p.Memos()[3], {b + wrap, 0, b, h, 9, haLeft, 1, false, baNone, texts[2]}, "upper right");
    ExpectCell(*p.Memos()[4], {b + wrap, h, b, h, 9, haLeft, 1, false, baNone, texts[3]}, "lower right");
}

TEST(LabelPages, CableFlagWrapsTheCableBetweenTwoEqualBlocks)
{
    const WrapCase cases[] = {
        {"6 mm cable, 1 mm margin", "CBG 0001", "KBTX 0001", 6, 1, 20.9},
        {"no cable, no margin: blocks touch", "CBG", "KBTX", 0, 0, 0},
        {"longer lower text", "A", "KBTX-CBG OFSO 0001", 10, 2, 35.5},
        {"empty texts", "", "", 6, 1, 20.9},
    };
    for (const auto& c : cases) {
        for (bool both : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (both ? ", both sides" : ", one side"));
            TfrxReport report;
            const double got = AddCableFlagLabel(report, c.a, c.b, c.diameter, c.margin, both);
            ASSERT_EQ(report.PageCount(), 1u);
            const TfrxReportPage& p = report.Page(0);
            // The right block keeps its width when it is left empty.
            const double b = std::max(Measured(c.a, 9, 1), Measured(c.b, 9, 1));
            const double length = 2 * b / kRuPerMm + c.wrapMm + 6;
            EXPECT_NEAR(got, length, 1e-9);
            ExpectPage(p, length, 9, 3, 1, 3, 1);
            const std::string texts[4] = {c.a, c.b, both ? c.a : "", both ? c.b : ""};
            ExpectWrapLayout(p, b, c.wrapMm * kRuPerMm, texts);
            // The blocks and the wrap fill the printable width exactly.
            EXPECT_NEAR(p.PrintableWidth(), 2 * b + c.wrapMm * kRuPerMm, 1e-6);
        }
    }
}

TEST(LabelPages, CableFlagOfEmptyTextsHasTheLengthWorkedOutByHand)
{
    // Blocks of 2 units (the inner blank), wrap 6 x 3.15 + 2 = 20.9 mm:
    // 4 / 3.77953 + 20.9 + 6
    TfrxReport report;
    EXPECT_NEAR(AddCableFlagLabel(report, "", "", 6, 1, true), 27.9583326, 1e-6);
    EXPECT_NEAR(report.Page(0).Memos()[2]->Width, 78.992177, 1e-6);
}

TEST(LabelPages, LongerLowerTextWidensBothBlocks)
{
    const std::string upper = "CBG", lower = "KBTX-CBG OFSO 0001 (24)";
    ASSERT_GT(Measured(lower, 9, 1), Measured(upper, 9, 1));
    TfrxReport report;
    AddCableFlagLabel(report, upper, lower, 6, 1, false);
    AddTailLabel(report, "P01", "TXO", "P02", lower);
    for (const auto& page : report.Pages())
        for (std::size_t i : {0u, 1u, 3u, 4u})
            EXPECT_NEAR(page->Memos()[i]->Width, Measured(lower, 9, 1), kTol) << page->Name() << " cell " << i;
}

struct TailCase {
    const char* name;
    std::string texts[4];     // upper left, lower left, upper right, lower right
};

TEST(LabelPages, TailLabelHasAFourteenMillimetreWrap)
{
    const TailCase cases[] = {
        {"all short", {"P01", "TXO", "P02", "RXI"}},
        {"upper right widest", {"P", "T", "KBTX 3M 12 CORE", "R"}},
        {"lower right widest", {"P", "T", "R", "CBG-KBTX OFSO 0001"}},
        {"all empty", {"", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport report;
        const double got = AddTailLabel(report, c.texts[0], c.texts[1], c.texts[2], c.texts[3]);
        double b = 0;
        for (const auto& t : c.texts)
            b = std::max(b, Measured(t, 9, 1));
        EXPECT_NEAR(got, 2 * b / kRuPerMm + 20, 1e-9);
        ExpectPage(report.Page(0), got, 9, 3, 1, 3, 1);
        ExpectWrapLayout(report.Page(0), b, 52.91342, c.texts);
    }
    TfrxReport report;
    // 2 + 2 units of blocks: 4 / 3.77953 + 20
    EXPECT_NEAR(AddTailLabel(report, "", "", "", ""), 21.0583326, 1e-6);
}

// ------------------------------------------------------------ fixed-length labels

TEST(LabelPages, IfcLabelIsAlways66MillimetresLong)
{
    const std::string mains[] = {"", "CBG", "CBG-KBTX OFSO 0001 (24) TOO LONG FOR ITS CELL"};
    for (const auto& main : mains) {
        SCOPED_TRACE(main);
        TfrxReport report;
        EXPECT_NEAR(AddIfcLabel(report, main, "KBTX 3M 12", "FIB 1-12"), 66, 0);
        const TfrxReportPage& p = report.Page(0);
        ExpectPage(p, 66, 9, 1, 1, 1, 1);
        ASSERT_EQ(p.Memos().size(), 4u);
        ExpectCell(*p.Memos()[0], {0, 0, 86.92919, 26.45671, 16, haRight, 1, true, baNone, main}, "main");
        ExpectCell(*p.Memos()[1], {86.92919, 0, 15.11812, 26.45671, 9, haRight, 1, true, baNone, " "}, "blank");
        ExpectCell(*p.Memos()[2], {102.04731, 0, 147.40167, 13.228355, 9, haLeft, 1, true, baNone, "KBTX 3M 12"},
                   "upper right");
        ExpectCell(*p.Memos()[3], {102.04731, 13.228355, 147.40167, 13.228355, 9, haLeft, 1, true, baNone,
                                   "FIB 1-12"}, "lower right");
    }
}

// A text too wide for its cell is drawn on one line at the largest size, in
// half points, at which it fits; where even 5 pt is too wide it keeps its
// size and the cell cuts it as before.
TEST(LabelPages, IfcTextsTooWideForTheirCellsShrinkToFit)
{
    struct {
        const char* name;
        std::string texts[3];   // main, upper right, lower right
        double sizes[3];        // 0: worked out below from the rule
    } cases[] = {
        {"all fit", {"TF 123", "KBTX 3M 12", "FIB 1-12"}, {16, 9, 9}},
        // 90.9 units at 16 pt against 86.93 - 2: 15 pt measures 87, 14.5 pt 84
        {"TF number", {"TF 12345", "KBTX 3M 12", "FIB 1-12"}, {14.5, 9, 9}},
        {"long end texts", {"TF 1", "KBTX-CBG 3M DRAWER 12 ODF 01-24", "2A4S1C201P3S1F2P1-144 2A4S1C2"}, {16, 0, 0}},
        {"too long even at 5 pt", {std::string(60, 'W'), std::string(120, 'W'), "X"}, {16, 9, 9}},
    };
    const double widths[] = {23 * kRuPerMm, 39 * kRuPerMm, 39 * kRuPerMm};
    const double own[] = {16, 9, 9};
    const std::size_t cellOf[] = {0, 2, 3};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport report;
        EXPECT_EQ(AddIfcLabel(report, c.texts[0], c.texts[1], c.texts[2]), 66);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(c.texts[i]);
            const TfrxMemoView& m = *report.Page(0).Memos()[cellOf[i]];
            EXPECT_EQ(m.Text, c.texts[i]);
            EXPECT_TRUE(m.WordWrap);
            const double size = m.Font.Size;
            if (c.sizes[i] > 0) {
                EXPECT_EQ(size, c.sizes[i]);
            }
            EXPECT_EQ(std::fmod(size * 2, 1), 0) << size;
            if (size == own[i]) {
                // kept its size: it fits, or not even 5 pt would
                EXPECT_TRUE(Measured(c.texts[i], size, 1) <= widths[i] ||
                            Measured(c.texts[i], kMinShrunkFontSize, 1) > widths[i]);
            } else {
                EXPECT_GE(size, kMinShrunkFontSize);
                EXPECT_LE(Measured(c.texts[i], size, 1), widths[i]);
                EXPECT_GT(Measured(c.texts[i], size + 0.5, 1), widths[i]);   // the largest that fits
            }
        }
        if (c.sizes[1] == 0) {
            EXPECT_LT(report.Page(0).Memos()[2]->Font.Size, 9);
            EXPECT_LT(report.Page(0).Memos()[3]->Font.Size, 9);
        }
    }
}

// No tape printer prints labels of tens of metres: a text that would make a
// label over 5000 mm is refused with the length before its page is made, and
// the length is the text's true one, however long the text.
TEST(LabelPages, LabelsOverFiveMetresAreRefusedBeforeTheirPageIsMade)
{
    const double w = MeasureTextWidth(std::string(1000, 'W'), kDefaultFontFamily, 16, false) / 1000;
    const int fit = static_cast<int>((kMaxLabelLengthMm - 9) * kRuPerMm / w);
    struct {
        const char* name;
        std::function<double(TfrxReport&)> build;
        bool refused;
    } cases[] = {
        {"9 mm, just under", [&](TfrxReport& r) { return AddTextLabel9mm(r, std::string(fit, 'W'), 16); }, false},
        {"9 mm, just over", [&](TfrxReport& r) { return AddTextLabel9mm(r, std::string(fit + 20, 'W'), 16); }, true},
        {"12 mm, 1 MB of text", [](TfrxReport& r) { return AddTextLabel12mm(r, std::string(1 << 20, 'A'), 30); }, true},
        {"tail label", [&](TfrxReport& r) { return AddTailLabel(r, "A", std::string(fit, 'W'), "B", "C"); }, true},
        {"cable flag, long cable", [](TfrxReport& r) { return AddCableFlagLabel(r, "A", "B", 1600, 0, true); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport report;
        AddTwoLineLabel(report, "BEFORE", "IT");
        if (!c.refused) {
            EXPECT_LE(c.build(report), kMaxLabelLengthMm);
            EXPECT_GT(report.Page(1).PaperWidth, kMaxLabelLengthMm - 10);
            continue;
        }
        try {
            c.build(report);
            ADD_FAILURE() << "not refused";
        } catch (const EReportError& e) {
            const std::string msg = e.what();
            EXPECT_EQ(msg.rfind("The label would be ", 0), 0u) << msg;
            EXPECT_NE(msg.find(" mm long; a label can be at most 5000 mm long."), std::string::npos) << msg;
            const double length = std::strtod(msg.c_str() + std::strlen("The label would be "), nullptr);
            EXPECT_GT(length, kMaxLabelLengthMm) << msg;
            if (std::string(c.name) == "12 mm, 1 MB of text") {   // about 4.8 km, not a few millimetres
                const double a = MeasureTextWidth(std::string(1000, 'A'), kDefaultFontFamily, 30, false) / 1000;
                EXPECT_NEAR(length, (1 << 20) * a / kRuPerMm, length * 1e-3);
            }
        }
        EXPECT_EQ(report.PageCount(), 1u);   // the page before stays, no new one
    }
}

struct TwoLineCase {
    const char* name;
    std::string upper;
    double upperMeasured;     // CalcWidth at 8 pt with the default inner blank of 2
    TfrxHAlign upperAlign;
};

TEST(LabelPages, TwoLineLabelLeftAlignsOnlyAnOverlongUpperLine)
{
    const TwoLineCase cases[] = {
        {"short", "PATCH", -1, haCenter},
        {"83 units: fits 83.14966", "ABCDEFGHIJKL", 83, haCenter},
        {"84 units: overlong", "1234567890123.", 84, haLeft},
        {"far too long", "CBG-KBTX OFSO 0001 (24) FIBRE PATCH", -1, haLeft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.upperMeasured >= 0) {
            ASSERT_EQ(Measured(c.upper, 8, 2), c.upperMeasured);
        }
        TfrxReport report;
        // The same text as lower line never changes its alignment.
        EXPECT_NEAR(AddTwoLineLabel(report, c.upper, c.upper), 40, 0);
        const TfrxReportPage& p = report.Page(0);
        ExpectPage(p, 40, 9, 1, 1, 1, 1);
        ASSERT_EQ(p.Memos().size(), 2u);
        ExpectCell(*p.Memos()[0], {0, 0, 83.14966, 13.228355, 8, c.upperAlign, 2, false, baCenter, c.upper},
                   "upper");
        ExpectCell(*p.Memos()[1], {0, 13.228355, 83.14966, 13.228355, 8, haCenter, 2, false, baCenter, c.upper},
                   "lower");
        // Centred in the 38 mm printable width: 8 mm in.
        EXPECT_NEAR(p.LayoutLeft(*p.Memos()[0]), 8 * kRuPerMm, 1e-6);
    }
}

// ------------------------------------------------------------ the report as a whole

TEST(LabelPages, BuildersAppendPagesInCallOrderWithUniqueNames)
{
    TfrxReport report;
    AddIfcLabel(report, "CBG", "A", "B");
    AddTwoLineLabel(report, "A", "B");
    AddTextLabel9mm(report, "D2", 16);
    ASSERT_EQ(report.PageCount(), 3u);
    EXPECT_EQ(report.Page(0).PaperWidth, 66);
    EXPECT_EQ(report.Page(1).PaperWidth, 40);
    EXPECT_EQ(report.Page(2).Memos()[0]->Text, "D2");
    std::vector<std::string> names;
    for (const auto& page : report.Pages()) {
        names.push_back(page->Name());
        for (const auto& m : page->Memos())
            names.push_back(m->Name());
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_FALSE(names[i].empty());
        for (std::size_t j = i + 1; j < names.size(); ++j)
            EXPECT_NE(names[i], names[j]);
    }
}

TEST(LabelPages, AFullReportRefusesAnotherPage)
{
    TfrxReport report;
    for (std::size_t i = 0; i < TfrxReport::kMaxPages; ++i)
        report.NewPage();
    EXPECT_THROW(AddTextLabel9mm(report, "D2", 16), EReportError);
    EXPECT_THROW(AddCableFlagLabel(report, "A", "B", 6, 1, true), EReportError);
    EXPECT_THROW(AddTwoLineLabel(report, "A", "B"), EReportError);
    EXPECT_EQ(report.PageCount(), TfrxReport::kMaxPages);
}

// ------------------------------------------------------------ bad input

TEST(LabelPages, AnyTextMakesAPageAndIsKeptAsGiven)
{
    const std::string texts[] = {
        "\xF0\x9F\x93\xA6 \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x94\xA7",   // emoji, ZWJ sequence
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D CBG \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85",  // Hebrew, Latin, Arabic
        "e\xCC\x81\xCC\x82\xCC\x83\xCC\x84 A\xCD\xA3\xCD\xA4",           // stacked combining marks
        "TAB\tCR\rLF\nBEL\a ESC\x1b DEL\x7f",
        std::string("NUL\0INSIDE", 10),
        "\xFF\xFE broken \xC3 UTF-8 \xE2\x82",
        "[Page#] [Date]",
        std::string(250, 'W'),   // 2.5 m at 30 pt: long, but still a label
        std::string(10000, '\n'),
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.substr(0, 40));
        TfrxReport report;
        EXPECT_NO_THROW({
            AddTextLabel9mm(report, t, 16);
            AddTextLabel12mm(report, t, 30);
            AddCableFlagLabel(report, t, t, 6, 1, true);
            AddTailLabel(report, t, t, t, t);
            AddIfcLabel(report, t, t, t);
            AddTwoLineLabel(report, t, t);
        });
        ASSERT_EQ(report.PageCount(), 6u);
        EXPECT_EQ(report.Page(0).Memos()[0]->Text, t);
        EXPECT_EQ(report.Page(3).Memos()[4]->Text, t);
        for (const auto& page : report.Pages()) {
            EXPECT_TRUE(std::isfinite(page->PaperWidth) && page->PaperWidth >= 8) << page->Name();
        }
    }
}

TEST(LabelPages, ExtremeCableFiguresGiveAFiniteLengthOrARefusal)
{
    const int figures[][2] = {{2147483647, 2147483647}, {-2147483647 - 1, -2147483647 - 1}, {-5, 3}};
    for (const auto& f : figures) {
        TfrxReport report;
        const double want = 2 * std::max(Measured("A", 9, 1), Measured("B", 9, 1)) / kRuPerMm + (f[0] * 3.15 + 2.0 * f[1]) + 6;
        if (want > kMaxLabelLengthMm) {
            EXPECT_THROW(AddCableFlagLabel(report, "A", "B", f[0], f[1], true), EReportError);
            EXPECT_EQ(report.PageCount(), 0u);
            continue;
        }
        const double got = AddCableFlagLabel(report, "A", "B", f[0], f[1], true);
        EXPECT_TRUE(std::isfinite(got));
        EXPECT_NEAR(got, want, 1e-3);
    }
}

} // namespace
} // namespace qm
