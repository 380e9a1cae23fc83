// Block strips and their A4 pages: what a strip holds, the cells it becomes,
// where strips and headings land and when a page is started.
#include "labels/Labels.Blocks.h"
#include "report/PageRender.h"
#include "report/ReportModel.h"
#include "report/TextMeasure.h"
#include "support/ScriptedSeam.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace qm {
namespace {

constexpr double kMm = 96 / 25.4;   // strip cell units per millimetre

std::vector<std::string> Row(const std::array<std::string, 10>& a) { return {a.begin(), a.end()}; }

// ---------------------------------------------------------------- the strip

struct TStripCase {
    const char* Name;
    TBlockKind Kind;
    std::int64_t First;
    std::vector<std::pair<std::int64_t, std::int64_t>> Ports;   // (port, card) in order
    std::vector<bool> Answers;                                  // AddPort's results
    int PortsPerBlock;
    const char* LeftTag;
    const char* RightTag;
    std::vector<std::string> PortTexts;
    std::vector<std::string> PositionTexts;
    std::int64_t NextFirst;
};
void PrintTo(const TStripCase& c, std::ostream* os) { *os << c.Name; }

class BlockStrip : public testing::TestWithParam<TStripCase> {};

TEST_P(BlockStrip, HoldsTheseTextsAfterTheseAdds) {
    const TStripCase& tc = GetParam();
    TBlock b(tc.Kind, tc.First, "TITLE", "NAME", "LOC");
    EXPECT_TRUE(b.HasRoom);
    EXPECT_EQ(b.PortCount, 0);
    std::vector<bool> answers;
    for (auto [port, card] : tc.Ports) answers.push_back(b.AddPort(port, card));
    EXPECT_EQ(answers, tc.Answers);
    EXPECT_EQ(b.PortsPerBlock, tc.PortsPerBlock);
    EXPECT_EQ(b.Kind, tc.Kind);
    EXPECT_EQ(b.LeftTag, tc.LeftTag);
    EXPECT_EQ(b.RightTag, tc.RightTag);
    EXPECT_EQ(std::make_tuple(b.Title, b.Name, b.Location), std::make_tuple("TITLE", "NAME", "LOC"));
    EXPECT_EQ(Row(b.PortTexts), tc.PortTexts);
    EXPECT_EQ(Row(b.PositionTexts), tc.PositionTexts);
    EXPECT_EQ(b.NextFirstPosition, tc.NextFirst);
    EXPECT_EQ(b.HasRoom, b.PortCount < b.PortsPerBlock);
    EXPECT_LE(b.PortCount, b.PortsPerBlock);
}

using P = std::pair<std::int64_t, std::int64_t>;
const std::vector<std::string> k1to10 = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
const std::vector<std::string> kNone(10);

const TStripCase kStripCases[] = {
    {"TieFromOneNothingAdded", bkTie, 1, {}, {}, 10, "TIE", "TIE", kNone, k1to10, 11},
    {"RxiFrom95", bkRxi, 95, {}, {}, 10, "RXI", "", kNone,
     {"95", "96", "97", "98", "99", "100", "101", "102", "103", "104"}, 105},
    {"TxoNegativeFirstPosition", bkTxo, -3, {}, {}, 10, "TXO", "", kNone,
     {"-3", "-2", "-1", "0", "1", "2", "3", "4", "5", "6"}, 7},
    // Card first; a negative card leaves the port alone, card 0 is shown.
    {"PortAloneCardZeroAndCardPort", bkRxi, 1, {P{7, -1}, P{7, 0}, P{12, 3}}, {true, true, true}, 10, "RXI", "",
     {"7", "0/7", "3/12", "", "", "", "", "", "", ""}, k1to10, 11},
    // Both halves carry the same four circuits; 5 and 6 stay empty.
    {"RxiTxoFourPortsFillBothHalves", bkRxiTxo, 1, {P{1, 2}, P{2, 2}, P{3, 2}, P{4, 2}}, {true, true, true, false}, 4,
     "RXI", "TXO", {"2/1", "2/2", "2/3", "2/4", "", "", "2/1", "2/2", "2/3", "2/4"}, k1to10, 11},
    // Adding to a full strip changes nothing.
    {"FullRxiTxoRefusesAFifth", bkRxiTxo, 1, {P{1, 2}, P{2, 2}, P{3, 2}, P{4, 2}, P{5, 2}},
     {true, true, true, false, false}, 4, "RXI", "TXO",
     {"2/1", "2/2", "2/3", "2/4", "", "", "2/1", "2/2", "2/3", "2/4"}, k1to10, 11},
    {"TenthAddFillsAStrip", bkTie, 1,
     {P{1, -1}, P{2, -1}, P{3, -1}, P{4, -1}, P{5, -1}, P{6, -1}, P{7, -1}, P{8, -1}, P{9, -1}, P{10, -1}, P{11, -1}},
     {true, true, true, true, true, true, true, true, true, false, false}, 10, "TIE", "TIE", k1to10, k1to10, 11},
    // Counted in 64 bits: no wrap past the 32-bit range.
    {"NumbersPastThe32BitRange", bkRxi, INT32_MAX - 1, {P{INT32_MAX + 1LL, INT32_MAX}, P{INT64_C(4294967296), -1}},
     {true, true}, 10, "RXI", "", {"2147483647/2147483648", "4294967296", "", "", "", "", "", "", "", ""},
     {"2147483646", "2147483647", "2147483648", "2147483649", "2147483650", "2147483651", "2147483652", "2147483653",
      "2147483654", "2147483655"},
     INT32_MAX + 9LL},
    {"NumbersBelowThe32BitRange", bkTie, INT32_MIN, {P{INT32_MIN - 1LL, -1}}, {true}, 10, "TIE", "TIE",
     {"-2147483649", "", "", "", "", "", "", "", "", ""},
     {"-2147483648", "-2147483647", "-2147483646", "-2147483645", "-2147483644", "-2147483643", "-2147483642",
      "-2147483641", "-2147483640", "-2147483639"},
     INT32_MIN + 10LL},
};

INSTANTIATE_TEST_SUITE_P(Cases, BlockStrip, testing::ValuesIn(kStripCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------- the cells

struct TCell {
    double Left, Top, Width;
    std::string Text;
    bool operator==(const TCell&) const = default;
};
void PrintTo(const TCell& c, std::ostream* os) {
    *os << "{" << c.Left << ", " << c.Top << ", " << c.Width << ", \"" << c.Text << "\"}";
}

// Cells rounded to 1/10000 unit, as the JSON writes them.
std::vector<TCell> Cells(const TfrxReportPage& p, std::size_t from = 0) {
    auto r = [](double v) { return std::round(v * 10000) / 10000; };
    std::vector<TCell> cells;
    for (std::size_t i = from; i < p.Memos().size(); ++i) {
        const TfrxMemoView& m = *p.Memos()[i];
        cells.push_back({r(m.Left), r(m.Top), r(m.Width), m.Text});
    }
    return cells;
}

TEST(BlockCells, AStripIsThreeRowsOfFramedCellsInCreationOrder) {
    for (TBlockKind kind : {bkRxiTxo, bkRxi, bkTxo, bkTie}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TBlock b(kind, 31, "T", "CABLE TC-01", "2A4S6V1");
        b.AddPort(201, -1);
        TfrxReport report;
        TfrxReportPage& page = NewBlockPage(report);
        const double top = 100;
        EXPECT_DOUBLE_EQ(AddBlockStrip(b, page, top), top + 10.98 * kMm);

        auto r = [](double v) { return std::round(v * 10000) / 10000; };
        const double w = r(10.3 * kMm), h = 3.66 * kMm;
        std::vector<TCell> expected = {{0, top, w, b.LeftTag},
                                       {w, top, r(41.2 * kMm), "CABLE TC-01"},
                                       {r(51.5 * kMm), top, r(41.2 * kMm), "2A4S6V1"},
                                       {r(92.7 * kMm), top, w, b.RightTag}};
        for (int i = 0; i < 10; ++i)
            if (kind != bkRxiTxo || (i != 4 && i != 5))
                expected.push_back({r(i * 10.3 * kMm), r(top + h), w, b.PortTexts[i]});
        for (int i = 0; i < 10; ++i)
            expected.push_back({r(i * 10.3 * kMm), r(top + 2 * h), w, std::to_string(31 + i)});
        EXPECT_EQ(Cells(page), expected);
        EXPECT_EQ(page.Memos().size(), kind == bkRxiTxo ? 22u : 24u);

        for (const auto& m : page.Memos()) {
            EXPECT_DOUBLE_EQ(m->Height, h);
            EXPECT_EQ(m->Font.Name, "Nimbus Sans L");
            EXPECT_EQ(m->Font.Size, 8);
            EXPECT_FALSE(m->Font.Bold);
            EXPECT_TRUE(m->Frame.AllSides);   // empty cells too
            EXPECT_EQ(m->HAlign, haCenter);
            EXPECT_EQ(m->VAlign, vaCenter);
            EXPECT_EQ(m->GapX, 1);
        }
    }
}

TEST(BlockCells, HeadingIsOneUnframedBoldCellAndPagesAreA4) {
    TfrxReport report;
    TfrxReportPage& page = NewBlockPage(report);
    EXPECT_EQ(page.Orientation(), poPortrait);
    EXPECT_EQ(std::make_tuple(page.PaperWidth, page.PaperHeight), std::make_tuple(210.0, 297.0));
    EXPECT_EQ(std::make_tuple(page.LeftMargin, page.RightMargin, page.TopMargin, page.BottomMargin),
              std::make_tuple(10.0, 10.0, 10.0, 10.0));
    EXPECT_NE(NewBlockPage(report).Name(), page.Name());

    EXPECT_DOUBLE_EQ(AddBlockTitle(page, "RXI T&P Labels", 50), 50 + 37.7953);
    const TfrxMemoView& m = *page.Memos().at(0);
    EXPECT_EQ(std::make_tuple(m.Left, m.Top, m.Text), std::make_tuple(0.0, 50.0, std::string("RXI T&P Labels")));
    EXPECT_NEAR(m.Width, 389.29159, 1e-9);
    EXPECT_NEAR(m.Height, 37.7953, 1e-9);
    EXPECT_EQ(m.Font.Name, "Nimbus Sans L");
    EXPECT_EQ(m.Font.Size, 10);
    EXPECT_TRUE(m.Font.Bold);
    EXPECT_FALSE(m.Frame.AllSides);
    EXPECT_EQ(m.HAlign, haLeft);
    EXPECT_EQ(m.VAlign, vaCenter);
    EXPECT_EQ(m.GapX, 1);
}

// Both faces the strips are drawn in are the real Nimbus Sans, not a
// substitute nor a regular face made bold by the font library.
TEST(BlockCells, StripAndHeadingFacesResolveToNimbusSansRegularAndBold) {
    ASSERT_EQ(ResolvedFamily(kDefaultFontFamily), "Nimbus Sans");
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* ctx = pango_font_map_create_context(map);
    for (auto [bold, file] : {std::pair{false, "NimbusSans-Regular"}, std::pair{true, "NimbusSans-Bold"}}) {
        SCOPED_TRACE(file);
        PangoFontDescription* d = pango_font_description_from_string("Nimbus Sans L");
        pango_font_description_set_size(d, (bold ? 10 : 8) * PANGO_SCALE);
        pango_font_description_set_weight(d, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        PangoFont* font = pango_font_map_load_font(map, ctx, d);
        ASSERT_TRUE(font && PANGO_IS_FC_FONT(font));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        FcPattern* pat = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
#pragma GCC diagnostic pop
        FcChar8* path = nullptr;
        FcBool embolden = FcFalse;
        ASSERT_EQ(FcPatternGetString(pat, FC_FILE, 0, &path), FcResultMatch);
        FcPatternGetBool(pat, FC_EMBOLDEN, 0, &embolden);
        EXPECT_NE(std::string(reinterpret_cast<char*>(path)).find(file), std::string::npos) << path;
        EXPECT_FALSE(embolden);
        g_object_unref(font);
        pango_font_description_free(d);
    }
    g_object_unref(ctx);
}

// ---------------------------------------------------------------- the pages

// A strip list from a compact description: each string is one strip's
// title, each strip starting where the previous one ended.
TBlockList Strips(const std::vector<std::string>& titles) {
    TBlockList list;
    std::int64_t pos = 1;
    for (const std::string& t : titles) {
        list.emplace_back(bkTie, pos, t, "N", "L");
        pos = list.back().NextFirstPosition;
    }
    return list;
}
std::vector<std::string> Repeat(const std::string& title, int n) { return std::vector<std::string>(n, title); }
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each page as a list of what stands on it, top to bottom: "H:<title>@<mm>"
// for a heading, "S<first position>@<mm>" for a strip; mm from the top of
// the printable area, two decimals.
std::vector<std::vector<std::string>> Outline(const TfrxReport& r) {
    std::vector<std::vector<std::string>> pages;
    for (const auto& p : r.Pages()) {
        std::vector<std::string> items;
        const auto& memos = p->Memos();
        for (std::size_t i = 0; i < memos.size();) {
            char mm[32];
            std::snprintf(mm, sizeof mm, "@%.2f", memos[i]->Top / kMm);
            if (memos[i]->Font.Bold) {
                items.push_back("H:" + memos[i]->Text + mm);
                ++i;
            } else {
                items.push_back("S" + memos.at(i + 4 + 10)->Text + mm);   // bottom row, first cell
                i += 24;
            }
        }
        pages.push_back(items);
    }
    return pages;
}

std::vector<std::string> StripsFrom(double topMm, int first, int count, int posStep = 10) {
    std::vector<std::string> v;
    for (int k = 0; k < count; ++k) {
        char mm[32];
        std::snprintf(mm, sizeof mm, "@%.2f", topMm + k * 10.98);
        v.push_back("S" + std::to_string(first + k * posStep) + mm);
    }
    return v;
}
std::vector<std::string> Items(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

struct TPagesCase {
    const char* Name;
    std::vector<std::string> Titles;
    std::vector<std::vector<std::string>> Pages;
};
void PrintTo(const TPagesCase& c, std::ostream* os) { *os << c.Name; }

class BlockPages : public testing::TestWithParam<TPagesCase> {};

TEST_P(BlockPages, StripsAndHeadingsLandHere) {
    const TPagesCase& tc = GetParam();
    TfrxReport report;
    NewBlockPage(report);   // an earlier job
    AddBlockPages(Strips(tc.Titles), report);
    EXPECT_EQ(Outline(report), tc.Pages);
    for (const auto& p : report.Pages()) {
        EXPECT_EQ(std::make_tuple(p->PaperWidth, p->PaperHeight, p->Orientation()),
                  std::make_tuple(210.0, 297.0, poPortrait));
    }
}

const TPagesCase kPagesCases[] = {
    // 23 strips under the heading on page 1 (the 23rd at 251.56 mm), the
    // 24th starts page 2 at the top with no heading.
    {"ThirtyStripsUnderOneTitle", Repeat("A", 30),
     {Items({{"H:A@0.00"}, StripsFrom(10, 1, 23)}), StripsFrom(0, 231, 7)}},
    // A continuation page takes 24 strips.
    {"ContinuationPagesTakeTwentyFour", Repeat("A", 23 + 24 + 1),
     {Items({{"H:A@0.00"}, StripsFrom(10, 1, 23)}), StripsFrom(0, 231, 24), StripsFrom(0, 471, 1)}},
    {"AlternatingTitlesPrintThreeHeadings", {"A", "B", "A"},
     {{"H:A@0.00", "S1@10.00", "H:B@20.98", "S11@30.98", "H:A@41.96", "S21@51.96"}}},
    // An empty first title equals the empty last title: no heading.
    {"EmptyFirstTitleHasNoHeading", Repeat("", 25), {StripsFrom(0, 1, 24), StripsFrom(0, 241, 1)}},
    // After 22 strips the top is 251.56 mm: no break yet, so the next
    // run's heading sits low with one strip under it.
    {"HeadingLowOnAPageWithOneStrip", Repeat("A", 22) + Repeat("B", 2),
     {Items({{"H:A@0.00"}, StripsFrom(10, 1, 22), {"H:B@251.56", "S221@261.56"}}), {"S231@0.00"}}},
    // A title that changes right at a break heads the new page.
    {"HeadingAfterABreak", Repeat("A", 23) + Repeat("B", 1),
     {Items({{"H:A@0.00"}, StripsFrom(10, 1, 23)}), {"H:B@0.00", "S231@10.00"}}},
    // Titles are compared exactly: a change of case is a new run.
    {"TitlesCompareCaseSensitively", {"Side A", "side A"}, {{"H:Side A@0.00", "S1@10.00", "H:side A@20.98", "S11@30.98"}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, BlockPages, testing::ValuesIn(kPagesCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(BlockPages, AnEmptyListIsOneEmptyPageAndPrintBlocksPreviewsOnce) {
    TfrxReport report;
    test::TScriptedSeam ui;
    std::size_t previewed = 0;
    ui.OnPreview = [&](TfrxReport& r) { previewed = r.PageCount(); };
    PrintBlocks({}, report);
    EXPECT_EQ(ui.Previews, 1);
    EXPECT_EQ(previewed, 1u);
    ASSERT_EQ(report.PageCount(), 1u);
    EXPECT_TRUE(report.Page(0).Memos().empty());

    PrintBlocks(Strips({"A", "A"}), report);
    EXPECT_EQ(ui.Previews, 2);
    EXPECT_EQ(Outline(report), (std::vector<std::vector<std::string>>{{"H:A@0.00", "S1@10.00", "S11@20.98"}}));
}

// Five runs put the last strip's top at 258.62 mm, just within the break
// rule: with its heading it ends at 279.60 mm, past the 277 mm printable
// height and inside the bottom margin. It is drawn whole, its text too.
TEST(BlockPages, AStripEndingInsideTheBottomMarginIsDrawnWhole) {
    std::vector<std::string> titles;
    for (const char* t : {"A", "B", "C", "D"}) titles = titles + Repeat(t, 4);
    titles = titles + Repeat("E", 3) + Repeat("F", 1);
    TfrxReport report;
    AddBlockPages(Strips(titles), report);
    ASSERT_EQ(report.PageCount(), 1u);
    const TfrxMemoView& last = *report.Page(0).Memos().back();
    const double bottomMm = (last.Top + last.Height) / kMm;
    EXPECT_NEAR(bottomMm, 279.60, 0.005);
    ASSERT_EQ(last.Text, "200");

    constexpr double kScale = 4;
    const int w = static_cast<int>(210 * fr01cm * kScale), h = static_cast<int>(297 * fr01cm * kScale);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    TRenderOptions opt;
    opt.Scale = kScale;
    RenderPage(cr, report.Page(0), opt);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    auto dark = [&](int x, int y) {
        const auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        return (reinterpret_cast<const std::uint32_t*>(row)[x] & 0xff) < 128;
    };
    // Rows of ink of the last cell's column, from its top to the paper's edge.
    const int x0 = static_cast<int>((10 * fr01cm + last.Left) * kScale);
    const int x1 = static_cast<int>((10 * fr01cm + last.Left + last.Width) * kScale);
    const int yTop = static_cast<int>((10 * fr01cm + last.Top) * kScale);
    int lastInkRow = -1, textRows = 0;
    for (int y = yTop + 8; y < h; ++y) {
        int ink = 0;
        for (int x = x0 + 8; x < x1 - 8; ++x) ink += dark(x, y);
        if (ink > 0) lastInkRow = y;
        if (ink > 0 && ink < (x1 - x0 - 16) / 2) ++textRows;   // glyph rows, not the frame line
    }
    cairo_surface_destroy(s);
    // The bottom frame line at 10 + 279.60 mm from the paper's top edge.
    EXPECT_NEAR(lastInkRow / kScale / kMm, 289.60, 0.1);
    EXPECT_GT(textRows, 10) << "the text of the last cell is missing";
}

} // namespace
} // namespace qm
