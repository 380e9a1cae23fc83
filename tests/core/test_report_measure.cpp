// Text measurement in the labels' face, with the settings that make widths
// the same on every surface.
#include "report/ReportModel.h"
#include "report/TextMeasure.h"

#include <cairo-pdf.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

namespace qm {
namespace {

TEST(ReportMeasure, DefaultFaceResolvesToNimbusSansNotASubstitute) {
    // Without fonts-urw-base35 fontconfig quietly hands out DejaVu Sans and
    // every label length changes.
    EXPECT_EQ(ResolvedFamily(kDefaultFontFamily), "Nimbus Sans");
    EXPECT_EQ(ResolvedFamily("Nimbus Sans L"), "Nimbus Sans");
}

TEST(ReportMeasure, KnownTextHasItsKnownWidth) {
    EXPECT_NEAR(MeasureTextWidth("CBG-KBTX OFSO 0001 (24)", kDefaultFontFamily, 16, false), 271.5488, 0.0005);
    // Bold type is wider than regular.
    EXPECT_GT(MeasureTextWidth("CBG-KBTX OFSO 0001 (24)", kDefaultFontFamily, 16, true),
              MeasureTextWidth("CBG-KBTX OFSO 0001 (24)", kDefaultFontFamily, 16, false) + 2);
    EXPECT_EQ(MeasureTextWidth("", kDefaultFontFamily, 16, false), 0.0);
}

// Width of the text in a context made for the given surface, as a window or
// a printer would make it, after the stable settings were applied to it.
double WidthOnSurface(cairo_surface_t* surface, const char* text) {
    cairo_t* cr = cairo_create(surface);
    // Start from what a screen would ask for: hinting on, a display's dpi.
    cairo_font_options_t* hinted = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(hinted, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_hint_style(hinted, CAIRO_HINT_STYLE_FULL);
    cairo_set_font_options(cr, hinted);
    cairo_font_options_destroy(hinted);
    PangoContext* ctx = pango_cairo_create_context(cr);
    pango_cairo_context_set_resolution(ctx, 120);
    ApplyStableTextSettings(ctx);
    PangoLayout* layout = pango_layout_new(ctx);
    PangoFontDescription* font = pango_font_description_from_string("Nimbus Sans L 16");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text, -1);
    int w = 0, h = 0;
    pango_layout_get_size(layout, &w, &h);
    pango_font_description_free(font);
    g_object_unref(layout);
    g_object_unref(ctx);
    cairo_destroy(cr);
    return static_cast<double>(w) / PANGO_SCALE;
}

TEST(ReportMeasure, StableSettingsGiveTheSameWidthOnEverySurface) {
    const char* text = "CBG-KBTX OFSO 0001 (24)";
    const double expected = MeasureTextWidth(text, kDefaultFontFamily, 16, false);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(nullptr, nullptr, 100, 100);
    EXPECT_DOUBLE_EQ(WidthOnSurface(image, text), expected);
    EXPECT_DOUBLE_EQ(WidthOnSurface(pdf, text), expected);
    cairo_surface_destroy(pdf);
    cairo_surface_destroy(image);
}

TEST(ReportMeasure, WidthScalesWithTheFontSize) {
    const double w8 = MeasureTextWidth("Patch panel 12", kDefaultFontFamily, 8, false);
    const double w16 = MeasureTextWidth("Patch panel 12", kDefaultFontFamily, 16, false);
    // Unhinted outlines scale linearly.
    EXPECT_NEAR(w16, 2 * w8, 0.01);
}

// Pango counts widths in 32-bit units of 1/1024: past about 555 m they
// would wrap around. A text's width is summed so that they do not.
TEST(ReportMeasure, WidthOfAVeryLongTextDoesNotWrapAround) {
    const double one = MeasureTextWidth(std::string(1000, 'W'), kDefaultFontFamily, 16, false);
    const double many = MeasureTextWidth(std::string(200000, 'W'), kDefaultFontFamily, 16, false);
    ASSERT_GT(many * PANGO_SCALE, 2147483647.0);   // beyond what Pango's extents hold
    EXPECT_NEAR(many, 200 * one, 1e-4 * many);
    // A text of several lines measures its widest line.
    EXPECT_DOUBLE_EQ(MeasureTextWidth("WW\nWWWW\nW", kDefaultFontFamily, 16, false),
                     MeasureTextWidth("WWWW", kDefaultFontFamily, 16, false));
}

struct TCalcCase {
    const char* name;
    double gapX;
    bool frame;
    double frameWidth;
    double expected;   // 271.5488 + 2*gapX (+ 2*frameWidth), rounded
};

TEST(ReportMeasure, CalcWidthAddsGapsAndFramesThenRounds) {
    const TCalcCase cases[] = {
        {"gap 1, no frame", 1, false, 1, 274},      // 273.5488
        {"gap 2, no frame", 2, false, 1, 276},      // 275.5488
        {"gap 0.2, no frame", 0.2, false, 1, 272},  // 271.9488
        {"gap 0, no frame", 0, false, 1, 272},      // 271.5488 rounds up
        {"frame ignored when off", 1, false, 5, 274},
        {"gap 1, frame 1", 1, true, 1, 276},        // 275.5488
        {"gap 1, frame 0.2", 1, true, 0.2, 274},    // 273.9488
        {"gap 1, frame 0.3", 1, true, 0.3, 274},    // 274.1488
    };
    for (const auto& c : cases) {
        TfrxMemoView m;
        m.Text = "CBG-KBTX OFSO 0001 (24)";
        m.Font.Size = 16;
        m.GapX = c.gapX;
        m.Frame.AllSides = c.frame;
        m.Frame.Width = c.frameWidth;
        EXPECT_EQ(m.CalcWidth(), c.expected) << c.name;
    }
}

TEST(ReportMeasure, EmptyCellMeasuresItsGapsOnly) {
    TfrxMemoView m;
    m.GapX = 1;
    EXPECT_EQ(m.CalcWidth(), 2.0);
}

TEST(ReportMeasure, SanitizeMendsInvalidBytesAndDropsNul) {
    struct { std::string in, out; } cases[] = {
        {"plain", "plain"},
        {std::string("a\0b", 3), "ab"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"bad\xff" "end", "bad\xef\xbf\xbd" "end"},
        {"cut\xc3", "cut\xef\xbf\xbd"},
    };
    for (const auto& c : cases) EXPECT_EQ(SanitizeUtf8(c.in), c.out) << c.in;
}

} // namespace
} // namespace qm

// The ink of a centred cell's text is the same whether the cell still holds
// the line shaped when it was measured or shapes it anew, and it is where
// the line is drawn: accents above the capitals, descenders below the
// baseline, nothing for blanks.
TEST(ReportMeasure, CellInkIsTheSameFromTheKeptLineAndFromANewLayout) {
    const char* texts[] = {"DRAWER 02 24", "\xc3\x85LESUND \xc3\x85\xc3\x84\xc3\x96 \xc3\x91 \xc3\x87g", "gjpqy",
                           "([{}])", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d g", "x\xcc\x81\xcc\x81\xcc\x81", "e\xcc\xa3"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        qm::TfrxMemoView kept;
        kept.VAlign = qm::vaCenter;
        kept.Font.Size = 16;
        kept.GapX = 1;
        kept.Text = text;
        kept.Width = kept.CalcWidth();   // keeps the line shaped
        kept.Height = 7 * qm::fr01cm;
        ASSERT_TRUE(kept.HoldsShapedText());
        const qm::TfrxMemoView fresh = kept;   // a copy shapes anew
        ASSERT_FALSE(fresh.HoldsShapedText());
        double t1 = 0, b1 = 0, t2 = 0, b2 = 0;
        ASSERT_TRUE(qm::CellInkRows(kept, t1, b1));
        ASSERT_TRUE(qm::CellInkRows(fresh, t2, b2));
        EXPECT_NEAR(t1, t2, 1e-3);
        EXPECT_NEAR(b1, b2, 1e-3);
        EXPECT_LT(t1, b1);
    }
    qm::TfrxMemoView capitals, accented, blank;
    for (auto* m : {&capitals, &accented, &blank}) {
        m->VAlign = qm::vaCenter;
        m->Font.Size = 16;
        m->Width = 200;
        m->Height = 7 * qm::fr01cm;
    }
    capitals.Text = "AEH";
    accented.Text = "\xc3\x85\xc3\x89H";
    blank.Text = "   ";
    double ct = 0, cb = 0, at = 0, ab = 0, bt = 0, bb = 0;
    ASSERT_TRUE(qm::CellInkRows(capitals, ct, cb));
    ASSERT_TRUE(qm::CellInkRows(accented, at, ab));
    EXPECT_LT(at, ct - 1) << "the accents stand above the capitals";
    EXPECT_NEAR(ab, cb, 0.05) << "on the same baseline";
    EXPECT_FALSE(qm::CellInkRows(blank, bt, bb));
}
