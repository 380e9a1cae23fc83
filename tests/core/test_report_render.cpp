// What a drawn page looks like, checked on its pixels.
#include "labels/Labels.Blocks.h"
#include "labels/Labels.Pages.h"
#include "report/PageRender.h"
#include "report/ReportJson.h"
#include "report/ReportFile.h"
#include "report/ReportModel.h"
#include "report/TextEngine.h"
#include "report/TextMeasure.h"

#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cairo-pdf.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace {

constexpr double kScale = 4;   // 384 dpi: one report unit is four pixels

// A page drawn into an image, with questions about its ink.
class TDrawn {
public:
    TDrawn(const TfrxReportPage& page, const TRenderOptions& opt = {}) {
        TRenderOptions o = opt;
        o.Scale = kScale;
        FW = static_cast<int>(page.PaperWidth * fr01cm * kScale + 0.5);
        FH = static_cast<int>(page.PaperHeight * fr01cm * kScale + 0.5);
        FSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FW, FH);
        cairo_t* cr = cairo_create(FSurface);
        RenderPage(cr, page, o);
        cairo_destroy(cr);
        cairo_surface_flush(FSurface);
    }
    ~TDrawn() { cairo_surface_destroy(FSurface); }
    TDrawn(const TDrawn&) = delete;
    TDrawn& operator=(const TDrawn&) = delete;

    uint32_t Pixel(int x, int y) const {
        const unsigned char* row = cairo_image_surface_get_data(FSurface) + y * cairo_image_surface_get_stride(FSurface);
        return reinterpret_cast<const uint32_t*>(row)[x];
    }
    // Opaque and dark: ink of text or frame lines.
    bool Dark(int x, int y) const {
        const uint32_t p = Pixel(x, y);
        const int a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        return a > 128 && r < 128 && g < 128 && b < 128;
    }
    bool Yellow(int x, int y) const {
        const uint32_t p = Pixel(x, y);
        return (p >> 24) == 0xff && ((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) > 150 && (p & 0xff) < 80;
    }

    struct TBox { int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1; bool Empty() const { return x1 < 0; } };
    // Bounding box of the dark pixels in a rectangle given in report units
    // from the paper's corner; the result in report units too.
    TBox Ink(double l, double t, double w, double h) const {
        TBox b;
        const int px0 = std::max(0, static_cast<int>(l * kScale)), py0 = std::max(0, static_cast<int>(t * kScale));
        const int px1 = std::min(FW, static_cast<int>((l + w) * kScale)), py1 = std::min(FH, static_cast<int>((t + h) * kScale));
        for (int y = py0; y < py1; ++y)
            for (int x = px0; x < px1; ++x)
                if (Dark(x, y)) {
                    b.x0 = std::min(b.x0, x); b.x1 = std::max(b.x1, x);
                    b.y0 = std::min(b.y0, y); b.y1 = std::max(b.y1, y);
                }
        return b;
    }
    bool AnyInk() const { return !Ink(0, 0, FW / kScale, FH / kScale).Empty(); }
    bool SamePixels(const TDrawn& o) const {
        if (FW != o.FW || FH != o.FH) return false;
        const int stride = cairo_image_surface_get_stride(FSurface);
        return std::memcmp(cairo_image_surface_get_data(FSurface), cairo_image_surface_get_data(o.FSurface),
                           static_cast<std::size_t>(stride) * static_cast<std::size_t>(FH)) == 0;
    }
    int Width() const { return FW; }
    int Height() const { return FH; }
    // The pixels' digest: equal digests, the same picture.
    std::string Digest() const {
        gchar* d = g_compute_checksum_for_data(G_CHECKSUM_SHA256, cairo_image_surface_get_data(FSurface),
                                               static_cast<gsize>(cairo_image_surface_get_stride(FSurface)) * FH);
        std::string out = d;
        g_free(d);
        return out;
    }
    void WritePng(const std::string& path) const { cairo_surface_write_to_png(FSurface, path.c_str()); }

private:
    cairo_surface_t* FSurface;
    int FW, FH;
};

// A 100 x 30 mm page with 5 mm margins, so that cells are well inside it.
TfrxReportPage& TestPage(TfrxReport& r) {
    TfrxReportPage& p = r.NewPage();
    p.SetOrientation(poLandscape);
    p.PaperHeight = 30;
    p.PaperWidth = 100;
    p.LeftMargin = p.RightMargin = p.TopMargin = p.BottomMargin = 5;
    return p;
}

const double kMargin = 5 * fr01cm;

TEST(ReportRender, FramedCellHasItsLinesAtTheBoundsFromTheMargins) {
    TfrxReport r;
    TfrxReportPage& p = TestPage(r);
    TfrxMemoView& m = p.AddMemo();
    m.SetBounds(10, 10, 100, 40);
    m.Frame.AllSides = true;
    TDrawn d(p);
    const double l = kMargin + 10, t = kMargin + 10;
    // The lines are centred on the bounds: ink at each side, blank inside.
    const auto box = d.Ink(0, 0, 400, 120);
    EXPECT_NEAR(box.x0 / kScale, l - 0.5, 0.5);
    EXPECT_NEAR(box.x1 / kScale, l + 100 + 0.5, 0.5);
    EXPECT_NEAR(box.y0 / kScale, t - 0.5, 0.5);
    EXPECT_NEAR(box.y1 / kScale, t + 40 + 0.5, 0.5);
    EXPECT_TRUE(d.Ink(l + 2, t + 2, 96, 36).Empty());
    for (double x : {l + 1, l + 50, l + 99}) {
        EXPECT_TRUE(d.Dark(static_cast<int>(x * kScale), static_cast<int>(t * kScale))) << x;
        EXPECT_TRUE(d.Dark(static_cast<int>(x * kScale), static_cast<int>((t + 40) * kScale) - 1)) << x;
    }
    // No frame, no ink.
    m.Frame.AllSides = false;
    EXPECT_FALSE(TDrawn(p).AnyInk());
}

TEST(ReportRender, TextIsClippedAtTheCellBounds) {
    struct TCase { const char* name; TfrxHAlign h; bool wrap; bool cutLeft, cutRight, cutBottom; };
    const TCase cases[] = {
        {"left, one line", haLeft, false, false, true, false},
        {"centred, one line", haCenter, false, true, true, false},
        {"right, one line", haRight, false, true, false, false},
        {"wrapping, lines beyond the bottom", haLeft, true, false, false, true},
    };
    for (const auto& c : cases) {
        TfrxReport r;
        TfrxReportPage& p = TestPage(r);
        TfrxMemoView& m = p.AddMemo();
        m.SetBounds(30, 20, 60, 30);
        m.Font.Size = 20;
        m.HAlign = c.h;
        m.VAlign = vaCenter;
        m.WordWrap = c.wrap;
        m.Text = c.wrap ? "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM" : "WWWWWWWWWWWWWWWWWWWWWWWWWWW";
        TDrawn d(p);
        const double l = kMargin + 30, t = kMargin + 20;
        const auto inside = d.Ink(l, t, 60, 30);
        ASSERT_FALSE(inside.Empty()) << c.name;
        // Nothing outside the cell (the pixels the bounds cut are left out:
        // they are partly covered).
        const double px = 0.3;
        EXPECT_TRUE(d.Ink(0, 0, l - px, 200).Empty()) << c.name;
        EXPECT_TRUE(d.Ink(l + 60 + px, 0, 400, 200).Empty()) << c.name;
        EXPECT_TRUE(d.Ink(0, 0, 400, t - px).Empty()) << c.name;
        EXPECT_TRUE(d.Ink(0, t + 30 + px, 400, 200).Empty()) << c.name;
        // An edge where the text runs on is inked right up to the bound.
        EXPECT_EQ(inside.x0 <= static_cast<int>(l * kScale) + 2, c.cutLeft) << c.name;
        EXPECT_EQ(inside.x1 >= static_cast<int>((l + 60) * kScale) - 3, c.cutRight) << c.name;
        EXPECT_EQ(inside.y1 >= static_cast<int>((t + 30) * kScale) - 3, c.cutBottom) << c.name;
    }
}

TEST(ReportRender, AlignmentAndGapsPlaceTheText) {
    struct TCase { const char* name; TfrxHAlign h; TfrxVAlign v; bool wrap; };
    const TCase cases[] = {
        {"left top", haLeft, vaTop, false},         {"right bottom", haRight, vaBottom, false},
        {"centre centre", haCenter, vaCenter, false}, {"left top, wrapping", haLeft, vaTop, true},
        {"right bottom, wrapping", haRight, vaBottom, true}, {"centre, wrapping", haCenter, vaCenter, true},
    };
    const double l = kMargin + 20, t = kMargin + 10, w = 200, h = 60, gapX = 8, gapY = 6;
    for (const auto& c : cases) {
        TfrxReport r;
        TfrxReportPage& p = TestPage(r);
        TfrxMemoView& m = p.AddMemo();
        m.SetBounds(20, 10, w, h);
        m.Font.Size = 10;
        m.GapX = gapX;
        m.GapY = gapY;
        m.HAlign = c.h;
        m.VAlign = c.v;
        m.WordWrap = c.wrap;
        m.Text = "HIH";
        TDrawn d(p);
        const auto box = d.Ink(l, t, w, h);
        ASSERT_FALSE(box.Empty()) << c.name;
        const double x0 = box.x0 / kScale, x1 = (box.x1 + 1) / kScale;
        const double y0 = box.y0 / kScale, y1 = (box.y1 + 1) / kScale;
        // "H" has side bearings of about a report unit; the face's ascent is
        // its capital height, its descent about 3 report units at 10 pt.
        switch (c.h) {
        case haLeft: EXPECT_NEAR(x0, l + gapX, 2) << c.name; break;
        case haRight: EXPECT_NEAR(x1, l + w - gapX, 2) << c.name; break;
        case haCenter: EXPECT_NEAR((x0 + x1) / 2, l + w / 2, 0.5) << c.name; break;
        }
        const double capH = y1 - y0;
        EXPECT_GT(capH, 8);   // 10 pt capitals are about 9.5 report units high
        EXPECT_LT(capH, 11);
        switch (c.v) {
        case vaTop: EXPECT_NEAR(y0, t + gapY, 1) << c.name; break;
        case vaBottom: EXPECT_NEAR(y1, t + h - gapY - 3, 1) << c.name; break;
        case vaCenter: EXPECT_NEAR((y0 + y1) / 2, t + h / 2, 2) << c.name; break;
        }
    }
}

TEST(ReportRender, WordWrapBreaksWithinTheInnerWidth) {
    TfrxReport r;
    TfrxReportPage& p = TestPage(r);
    TfrxMemoView& m = p.AddMemo();
    const double w = 60;
    m.SetBounds(0, 0, w, 80);
    m.Font.Size = 10;
    m.GapX = 5;
    m.Text = "WORD WORD WORD WORD";
    const double wordW = MeasureTextWidth("WORD WORD", m.Font.Name, 10, false);
    ASSERT_GT(wordW, w - 10);   // two words do not fit in one line
    TDrawn wrapped(p);
    const auto box = wrapped.Ink(kMargin, kMargin, w, 80);
    EXPECT_GT((box.y1 - box.y0) / kScale, 3 * 9.5);   // four lines
    EXPECT_LE((box.x1 + 1) / kScale, kMargin + w - 5 + 0.5);
    m.WordWrap = false;
    TDrawn single(p);
    const auto line = single.Ink(kMargin, kMargin, w, 80);
    EXPECT_LT((line.y1 - line.y0) / kScale, 11);
    EXPECT_GE((line.x1 + 1) / kScale, kMargin + w - 0.5);   // runs on to the bound
}

// CalcWidth rounds to whole units, so a cell it sized can be a fraction
// narrower than its text: such a label must still print on one line.
TEST(ReportRender, CellSizedByCalcWidthKeepsItsTextOnOneLine) {
    int narrower = 0;
    for (char digit = '1'; digit <= '9'; ++digit) {
        const std::string text = std::string("CBG-KBTX OFSO ") + digit;
        SCOPED_TRACE(text);
        TfrxReport r;
        TfrxReportPage& p = TestPage(r);
        TfrxMemoView& m = p.AddMemo();
        m.Font.Size = 16;
        m.GapX = 1;
        m.HAlign = haCenter;
        m.VAlign = vaCenter;
        m.Text = text;
        const double textW = MeasureTextWidth(text, m.Font.Name, 16, false);
        m.SetBounds(0, 0, m.CalcWidth(), 7 * fr01cm);
        if (m.Width - 2 * m.GapX < textW) ++narrower;
        TDrawn d(p);
        const auto box = d.Ink(kMargin, kMargin, m.Width, m.Height);
        ASSERT_FALSE(box.Empty());
        EXPECT_GT((box.x1 + 1 - box.x0) / kScale, textW - 10);  // the whole line, "CBG" to the digit
        EXPECT_LT((box.y1 + 1 - box.y0) / kScale, 20);          // one line of capitals
    }
    EXPECT_GT(narrower, 0) << "no text of the table is wider than its rounded cell";
}

TEST(ReportRender, CentredCellIsDrawnInTheMiddleOfThePage) {
    TfrxReport r;
    TfrxReportPage& p = TestPage(r);
    TfrxMemoView& m = p.AddMemo();
    m.SetBounds(0, 0, 50, 20);
    m.Align = baCenter;
    m.Frame.AllSides = true;
    TDrawn d(p);
    const auto box = d.Ink(0, 0, 400, 200);
    EXPECT_NEAR((box.x0 + box.x1 + 1) / 2.0 / kScale, 100 * fr01cm / 2, 0.3);
}

TEST(ReportRender, MarkupAndBracketsPrintLiterally) {
    // As markup "<b></b>" would be an empty text; "[x]" would be an expression.
    for (const char* text : {"<b></b>", "[x]", "&amp;"}) {
        TfrxReport r;
        TfrxReportPage& p = TestPage(r);
        TfrxMemoView& m = p.AddMemo();
        m.SetBounds(0, 0, 300, 30);
        m.Text = text;
        m.GapX = 0;
        m.WordWrap = false;
        const auto box = TDrawn(p).Ink(0, 0, 400, 200);
        ASSERT_FALSE(box.Empty()) << text;
        // The ink is as wide as the literal characters measure.
        EXPECT_NEAR((box.x1 + 1 - box.x0) / kScale, MeasureTextWidth(text, m.Font.Name, m.Font.Size, false), 2.5)
            << text;
    }
}

TEST(ReportRender, HighlightMarksMatchingCellsOnly) {
    TfrxReport r;
    TfrxReportPage& p = TestPage(r);
    TfrxMemoView& hit = p.AddMemo();
    hit.SetBounds(0, 0, 100, 20);
    hit.Text = "Patch ÄBC 12";
    TfrxMemoView& miss = p.AddMemo();
    miss.SetBounds(0, 40, 100, 20);
    miss.Text = "Panel 7";
    TRenderOptions opt;
    opt.Highlight = "äbc";   // case does not matter, also beyond ASCII
    TDrawn d(p, opt);
    const int x = static_cast<int>((kMargin + 95) * kScale);
    EXPECT_TRUE(d.Yellow(x, static_cast<int>((kMargin + 10) * kScale)));
    EXPECT_FALSE(d.Yellow(x, static_cast<int>((kMargin + 50) * kScale)));
    EXPECT_FALSE(d.Yellow(1, 1));
    EXPECT_FALSE(TDrawn(p).Yellow(x, static_cast<int>((kMargin + 10) * kScale)));   // no find, no mark
}

TEST(ReportRender, PaperIsWhiteOnlyWhenAsked) {
    TfrxReport r;
    TfrxReportPage& p = TestPage(r);
    EXPECT_EQ(TDrawn(p).Pixel(3, 3), 0xffffffffu);
    TRenderOptions bare;
    bare.PaintPaper = false;
    EXPECT_EQ(TDrawn(p, bare).Pixel(3, 3) >> 24, 0u);
}

TEST(ReportRender, CallerContextIsLeftAsItWas) {
    TfrxReport r;
    TfrxReportPage& p = TestPage(r);
    TfrxMemoView& m = p.AddMemo();
    m.SetBounds(0, 0, 50, 20);
    m.Frame.AllSides = true;
    m.Text = "x";
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 50, 50);
    cairo_t* cr = cairo_create(s);
    cairo_translate(cr, 7, 9);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_set_line_width(cr, 3);
    TRenderOptions opt;
    opt.Scale = 0.25;
    RenderPage(cr, p, opt);
    cairo_matrix_t mtx;
    cairo_get_matrix(cr, &mtx);
    EXPECT_EQ(mtx.x0, 7);
    EXPECT_EQ(mtx.y0, 9);
    EXPECT_EQ(mtx.xx, 1);
    EXPECT_EQ(cairo_get_line_width(cr), 3);
    double red = -1, green = -1, blue = -1, alpha = -1;
    cairo_pattern_get_rgba(cairo_get_source(cr), &red, &green, &blue, &alpha);
    EXPECT_EQ(blue, 1);
    EXPECT_EQ(red, 0);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

TEST(ReportRender, AnyTextIsDrawnMeasuredAndListedWithoutHarm) {
    std::string longText;
    for (int i = 0; i < 1000; ++i) longText += "0123456789";
    const std::string texts[] = {
        "\xF0\x9F\x93\xA1\xF0\x9F\x94\x8C\xE2\x9A\xA1\xEF\xB8\x8F",   // emoji with a variation selector
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85",   // Hebrew and Arabic with digits
        "e\xCC\x81\xCC\x82\xCC\x83\xCC\x84\xCC\x85\xCC\x86\xCC\x87 a\xCC\x88",     // stacked combining marks
        std::string("\x01\x02\x07\x08\t\n\r\x1b\x7f", 9),
        std::string("A\0B", 3),
        "\xff\xfe\xc3\x28\xa0\xa1\xe2\x28\xa1\xf0\x28\x8c\xbc\xed\xa0\x80",   // broken sequences, a surrogate
        "\xE2\x80\xAE reversed \xE2\x80\xAC\xE2\x80\x8B\xEF\xBB\xBF",           // bidi overrides, zero widths
        longText,
        std::string(2000, '\n'),
    };
    TfrxReport r;
    for (const auto& text : texts) {
        TfrxReportPage& p = TestPage(r);
        for (bool wrap : {true, false}) {
            TfrxMemoView& m = p.AddMemo();
            m.SetBounds(0, wrap ? 0 : 40, 80, 30);
            m.WordWrap = wrap;
            m.Text = text;
            m.Frame.AllSides = true;
            EXPECT_GE(m.CalcWidth(), 4);
        }
        TRenderOptions opt;
        opt.Highlight = text;
        TDrawn d(p, opt);
        EXPECT_TRUE(d.AnyInk());   // at least the frames
    }
    const std::string json = ReportToJson(r);
    EXPECT_TRUE(g_utf8_validate(json.data(), static_cast<gssize>(json.size()), nullptr));
    for (char c : json) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
}


// The capitals of a cell sit in its middle, however the face shares its line
// box between ascent and descent: as much blank above them as below them.
TEST(ReportRender, CapitalsAreCentredInTheirCell) {
    struct TCase { const char* name; double heightMm, size; bool bold, frame, wrap; };
    const TCase cases[] = {
        {"9 mm tape line", 7, 16, false, false, true},   {"12 mm tape line", 11, 30, false, false, true},
        {"two-line cell", 3.5, 9, false, false, false}, {"two-line cell, 8 pt", 3.5, 8, false, false, false},
        {"shrunk to fit", 7, 14.5, false, false, true}, {"A4 strip cell", 3.66, 8, false, true, true},
        {"A4 heading", 10, 10, true, false, true},
    };
    for (const auto& c : cases) {
        for (bool measured : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (measured ? ", measured first" : ""));
            TfrxReport r;
            TfrxReportPage& p = TestPage(r);
            TfrxMemoView& m = p.AddMemo();
            m.SetBounds(20, 10, 300, c.heightMm * fr01cm);
            m.Font.Size = c.size;
            m.Font.Bold = c.bold;
            m.Frame.AllSides = c.frame;
            m.WordWrap = c.wrap;
            m.HAlign = haCenter;
            m.VAlign = vaCenter;
            m.Text = "HEXH 1247";   // flat tops and flat feet
            if (measured) m.CalcWidth();
            const double t = kMargin + 10, h = c.heightMm * fr01cm;
            const auto box = TDrawn(p).Ink(kMargin + 21, t + 1, 298, h - 2);   // inside any frame
            ASSERT_FALSE(box.Empty());
            const double top = box.y0 / kScale, bottom = (box.y1 + 1) / kScale;
            EXPECT_NEAR(top - t, t + h - bottom, 0.5);
        }
    }
}

bool CapitalsAndDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ' || ch == '-';
    }) && s.find_first_not_of(" -") != std::string::npos;
}

// Every builder's cells hold their capitals and digits whole, centred in the
// cell; on tape the two lines of a 9 mm label each keep their own half.
TEST(ReportRender, EveryBuilderCentresCapitalsInEachCell) {
    TfrxReport r;
    // Letters and digits with flat tops and feet, so that the ink shows
    // where the capitals stand.
    AddTextLabel9mm(r, "DRAWER 12 47", 16);
    AddTextLabel12mm(r, "DRAWER 12 47", 30);
    AddCableFlagLabel(r, "FE 12", "MX 4", 6, 1, true);
    AddTailLabel(r, "TX 1", "RX 21", "LINE 7", "NET 4");
    AddIfcLabel(r, "TF 12147", "FLAT 1 LINE 2", "2A4T1E271F7F1F2F1-144");
    AddTwoLineLabel(r, "FE 11-12", "NET 1247");
    // The A4 strips: framed 8 pt cells under a 10 pt bold heading.
    TBlock strip(bkTie, 1, "TIE LINE 7", "NET 1247", "FLAT 12");
    strip.AddPort(12, -1);
    TfrxReport blocks;
    AddBlockPages({strip}, blocks);
    int checked = 0;
    for (const TfrxReport* report : {&r, &blocks})
        for (const auto& page : report->Pages()) {
            const TDrawn d(*page);
            for (const auto& m : page->Memos()) {
                if (!CapitalsAndDigits(m->Text)) continue;
                SCOPED_TRACE(page->Name() + " \"" + m->Text + "\"");
                // Inside the cell, clear of frame lines on its edges.
                const double l = page->LeftMargin * fr01cm + page->LayoutLeft(*m);
                const double t = page->TopMargin * fr01cm + m->Top, h = m->Height;
                const auto box = d.Ink(l + 1, t + 1, std::min(m->Width, page->PaperWidth * fr01cm - l) - 2, h - 2);
                ASSERT_FALSE(box.Empty());
                const double top = box.y0 / kScale, bottom = (box.y1 + 1) / kScale;
                EXPECT_NEAR(top - t, t + h - bottom, 0.5);
                EXPECT_GT(top - t, 0.5);   // whole: blank above and below the ink
                ++checked;
            }
        }
    EXPECT_EQ(checked, 1 + 1 + 4 + 4 + 3 + 2 + (1 + 4 + 1 + 10));
}

// Accents above capitals and descenders of a 9 mm label lie inside its cell:
// drawn in a cell far taller around the same middle, nothing changes.
TEST(ReportRender, AccentsAndDescendersOfATapeLineAreNotCut) {
    for (const char* text : {"\xc3\x85\xc3\x84\xc3\x96 \xc3\x89\xc3\x88 \xc3\x91 \xc3\x87", "gjpqy Qg",
                             "\xc3\x85LESUND"}) {
        SCOPED_TRACE(text);
        TfrxReport r;
        AddTextLabel9mm(r, text, 16);
        TfrxReportPage& p = r.Page(0);
        const TDrawn inCell(p);
        TfrxMemoView& m = *p.Memos()[0];
        m.Top -= 20;
        m.Height += 40;
        EXPECT_TRUE(inCell.SamePixels(TDrawn(p)));
    }
}

struct TCellSetup {
    TfrxHAlign HAlign;
    bool WordWrap;
    double Width;   // 0: as CalcWidth measures
};

TfrxMemoView& AddCell(TfrxReportPage& p, const std::string& text, const TCellSetup& c, bool measure) {
    TfrxMemoView& m = p.AddMemo();
    m.Font.Size = 16;
    m.GapX = 1;
    m.HAlign = c.HAlign;
    m.VAlign = vaCenter;
    m.WordWrap = c.WordWrap;
    m.Text = text;
    TfrxMemoView probe;
    probe.Font.Size = 16;
    probe.GapX = 1;
    probe.Text = text;
    const double w = c.Width > 0 ? c.Width : probe.CalcWidth();
    m.SetBounds(4, 4, w, 7 * fr01cm);
    if (measure) {
        EXPECT_EQ(m.CalcWidth(), probe.CalcWidth());
    }
    return m;
}

std::string PdfOf(const TfrxReportPage& page, double widthPt = 300, double heightPt = 100) {
    std::string out;
    cairo_surface_t* s = cairo_pdf_surface_create_for_stream(
        [](void* closure, const unsigned char* data, unsigned int n) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), n);
            return CAIRO_STATUS_SUCCESS;
        },
        &out, widthPt, heightPt);
    cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATE_DATE, "2000-01-01T00:00:00Z");
    cairo_t* cr = cairo_create(s);
    TRenderOptions opt;
    opt.Scale = 0.75;
    RenderPage(cr, page, opt);
    cairo_destroy(cr);
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
    return out;
}

// A measured cell keeps its text shaped and the drawing uses that: what it
// draws, on an image and in a PDF, is exactly what a cell never measured
// draws. The kept shape serves one drawing; a copy of the cell, or a text
// changed after measuring, is shaped anew.
TEST(ReportRender, AMeasuredCellDrawsExactlyWhatAFreshOneDraws) {
    const std::string texts[] = {
        "CBG-KBTX OFSO 0001 (24)",
        "CBG-KBTX OFSO 7",                                            // narrower than its rounded cell
        "AV Wa To Ty 1/4",                                            // kerned pairs
        "\xc3\x85LESUND \xc3\x87 \xc3\x91 e\xcc\x81\xcc\x82",         // accents, combining marks
        "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 123 \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85",   // right to left
        "\xf0\x9f\x93\xa1 ODF \xe4\xb8\xad\xe6\x96\x87",             // emoji and CJK from other faces
    };
    const TCellSetup setups[] = {
        {haCenter, true, 0},    // a tape label's cell
        {haRight, true, 0},
        {haLeft, false, 0},
        {haRight, false, 60},   // too narrow: cut at its beginning
        {haCenter, true, 90},   // too narrow: wraps
    };
    for (const std::string& text : texts) {
        for (const TCellSetup& c : setups) {
            SCOPED_TRACE(text + ", width " + std::to_string(c.Width) + ", align " + std::to_string(c.HAlign));
            TfrxReport kept, fresh;
            TfrxReportPage& pk = TestPage(kept);
            TfrxReportPage& pf = TestPage(fresh);
            TfrxMemoView& mk = AddCell(pk, text, c, true);
            AddCell(pf, text, c, false);
            EXPECT_TRUE(mk.HoldsShapedText());
            const TfrxMemoView copy = mk;
            EXPECT_FALSE(copy.HoldsShapedText());
            const TDrawn a(pk), b(pf);
            EXPECT_FALSE(mk.HoldsShapedText());   // served its drawing
            EXPECT_TRUE(a.AnyInk());
            EXPECT_TRUE(a.SamePixels(b));
            mk.CalcWidth();
            EXPECT_EQ(PdfOf(pk), PdfOf(pf));
        }
    }
    // A text changed after measuring is drawn as it is now.
    TfrxReport changed, fresh;
    TfrxMemoView& m = AddCell(TestPage(changed), "FIRST TEXT", {haCenter, true, 200}, true);
    m.Text = "OTHER TEXT";
    AddCell(TestPage(fresh), "OTHER TEXT", {haCenter, true, 200}, false);
    EXPECT_TRUE(TDrawn(changed.Page(0)).SamePixels(TDrawn(fresh.Page(0))));
}

// Words of eight letters and a space, or one word as long as the whole text
// when words is false.
std::string Letters(std::size_t n, bool words) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += words && i % 9 == 8 ? ' ' : static_cast<char>('A' + i % 26);
    return s;
}

// Wrapped cells with the texts labels have, a few lines long at most, draw
// exactly what they drew when their text was laid out whole in one piece,
// pixel for pixel. The digest is of that drawing; on a mismatch the picture
// is written out to be looked at.
TEST(ReportRender, OrdinaryWrappedTextsDrawAsTheyAlwaysDid) {
    struct TCell { std::string text; double wMm, hMm, size; TfrxHAlign h; TfrxVAlign v; bool frame; };
    const double strip = 41.2, pos = 10.3, row = 3.66;   // an A4 strip's cells
    const TCell cells[] = {
        {"NET 1247", strip, row, 8, haCenter, vaCenter, true},
        {"FLAT 12 CABINET 4 SHELF 2 ROW 7", strip, row, 8, haCenter, vaCenter, true},
        {"2A4T1E271F7F1F2F1-144-2A4T1E271F7F", strip, row, 8, haCenter, vaCenter, true},
        {"\xc3\x85LESUND \xc3\x87\xc3\x91 \xc3\x89\xc3\x88 gjpqy Qg AV Wa To", strip, row, 8, haCenter, vaCenter, true},
        {Letters(300, true), strip, row, 8, haCenter, vaCenter, true},    // 15 lines
        {Letters(600, false), strip, row, 8, haCenter, vaCenter, true},   // 29 lines of one word
        {"1/10", pos, row, 8, haCenter, vaCenter, true},
        {"2147483648", pos, row, 8, haCenter, vaCenter, true},
        {"TF 12147 LINE 2", 23, 7, 16, haRight, vaCenter, false},          // a fibre label's main cell
        {"TIE LINE 7 BETWEEN RACK 2A4S6V1 AND RACK 3B1S2V1", 103, 10, 10, haLeft, vaCenter, false},
        {"THREE SHORT LINES OF TEXT THAT WRAP IN A TALL CELL", 30, 12, 9, haLeft, vaTop, false},
        {"THREE SHORT LINES OF TEXT THAT WRAP IN A TALL CELL", 30, 12, 9, haRight, vaBottom, true},
        {"THREE SHORT LINES OF TEXT THAT WRAP IN A TALL CELL", 30, 12, 9, haCenter, vaCenter, true},
        {"UPPER LINE\nLOWER LINE", 30, 12, 9, haCenter, vaCenter, false},
        {Letters(400, true), 90, 25, 8, haLeft, vaCenter, true},           // every line shows
    };
    TfrxReport r;
    TfrxReportPage& p = r.NewPage();
    p.SetOrientation(poLandscape);
    p.PaperWidth = 230;
    p.PaperHeight = 60;
    p.LeftMargin = p.RightMargin = p.TopMargin = p.BottomMargin = 5;
    double x = 0, y = 0, rowH = 0;
    for (const TCell& c : cells) {
        if (x + c.wMm > 220) {
            x = 0;
            y += rowH + 2;
            rowH = 0;
        }
        TfrxMemoView& m = p.AddMemo();
        m.SetBounds(x * fr01cm, y * fr01cm, c.wMm * fr01cm, c.hMm * fr01cm);
        m.Font.Size = c.size;
        m.HAlign = c.h;
        m.VAlign = c.v;
        m.GapX = 1;
        m.Frame.AllSides = c.frame;
        m.Text = c.text;
        x += c.wMm + 2;
        rowH = std::max(rowH, c.hMm);
    }
    ASSERT_LE(y + rowH, 50);
    const TDrawn d(p);
    const std::string digest = d.Digest();
    if (digest != "5e08d97a9e465bdd1258c0c2c8006ba3e1008a91453924f51fc9c8c625e54858") {
        const std::string path = ::testing::TempDir() + "ordinary-wrapped-texts.png";
        d.WritePng(path);
        ADD_FAILURE() << "the drawing changed (digest " << digest << "): see " << path;
    }
}

// Numbered lines, "LINE 1\nLINE 2\n...".
std::string NumberedLines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "LINE " + std::to_string(i) + "\n";
    return s;
}

// Pango breaks a word too long for its line only after shaping the rest of
// the word, line after line, and starts each paragraph by counting all the
// text before it: laid out whole, a long pasted text in a narrow wrapping
// cell, or a text of many lines in any cell, took time with the square of
// its length (minutes for 100,000 characters, which the test's own time
// limit then stops; scripts/bench-long-text.sh measures the time).
TEST(ReportRender, AHugeTextIsDrawn) {
    struct TCase { const char* name; std::string text; bool wrap; };
    const TCase cases[] = {
        {"one word", Letters(100000, false), true},
        {"words", Letters(100000, true), true},
        {"50,000 lines, not wrapped", NumberedLines(50000), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport r;
        // Name and location: the strip's 41.2 mm cells, 8 pt, centred both ways.
        AddBlockPages({TBlock(bkTie, 1, "TIE", c.text, c.text)}, r);
        TfrxReportPage& p = r.Page(0);
        const TfrxMemoView& name = *p.Memos()[2];
        ASSERT_EQ(name.Text, c.text);
        for (const auto& m : p.Memos())
            if (m->Text == c.text) m->WordWrap = c.wrap;
        const std::string pdf = PdfOf(p, PageWidthPt(p), PageHeightPt(p));
        const TDrawn d(p);
        EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
        // The name cell shows its text, inside its frame.
        const double l = p.LeftMargin * fr01cm + name.Left, t = p.TopMargin * fr01cm + name.Top;
        EXPECT_FALSE(d.Ink(l + 1, t + 1, name.Width - 2, name.Height - 2).Empty());
    }
}

// A cell shows the first lines of a long text exactly as a cell tall enough
// to lay the whole text out shows them, whatever its alignment: long texts
// are laid out only as far as a cell can show, and that part breaks into
// the same lines at the same places.
TEST(ReportRender, TheFirstLinesOfALongTextAreThoseOfTheWholeText) {
    std::string slashes;
    for (int i = 1; slashes.size() < 100000; ++i) slashes += std::to_string(i) + "/" + std::to_string(i % 7) + " ";
    struct TCase { const char* name; std::string text; bool wrap; };
    const TCase cases[] = {
        {"one word", Letters(100000, false), true},
        {"words", Letters(100000, true), true},
        {"card/port pairs", slashes, true},
        {"two bytes, then one", "\xc3\x85" + Letters(100000, false), true},
        {"lines, not wrapped", NumberedLines(50000), false},
    };
    for (const TCase& c : cases) {
        for (TfrxHAlign h : {haLeft, haCenter, haRight}) {
            SCOPED_TRACE(std::string(c.name) + ", align " + std::to_string(h));
            // The short cell gets the whole text; the tall one, which lays out
            // every line it is given, only the text's first 50 lines or so:
            // far more than the short one shows.
            TfrxReport r;
            TfrxReportPage& shortPage = TestPage(r);
            TfrxReportPage& tallPage = TestPage(r);
            const double w = 41.2 * fr01cm, rowH = 3.66 * fr01cm;
            TfrxMemoView& cut = shortPage.AddMemo();
            cut.SetBounds(10, 10, w, rowH);
            TfrxMemoView& tall = tallPage.AddMemo();
            tall.SetBounds(10, 10, w, 1000);
            for (TfrxMemoView* m : {&cut, &tall}) {
                m->Font.Size = 8;
                m->GapX = 1;
                m->HAlign = h;
                m->VAlign = vaTop;
                m->WordWrap = c.wrap;
            }
            cut.Text = c.text;
            tall.Text = c.text.substr(0, c.wrap ? 1200 : 400);
            const TDrawn a(shortPage), b(tallPage);
            // Compared inside the short cell, clear of its bottom edge, which
            // cuts the glyphs it crosses.
            int differ = 0, ink = 0;
            const int x0 = static_cast<int>((kMargin + 10) * kScale), x1 = static_cast<int>((kMargin + 10 + w) * kScale);
            const int y0 = static_cast<int>((kMargin + 10) * kScale), y1 = static_cast<int>((kMargin + 10 + rowH) * kScale) - 1;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    differ += a.Pixel(x, y) != b.Pixel(x, y);
                    ink += a.Dark(x, y);
                }
            EXPECT_GT(ink, 100);
            EXPECT_EQ(differ, 0);
        }
    }
}

// Where each line of a text laid out whole in one Pango layout starts, as
// the cells lay it out: 96 dpi, the stable settings, wrapped at wrapWidth
// (Pango units; -1: not wrapped) between words, else between characters.
std::vector<std::size_t> WholeLineStarts(const std::string& text, double sizePt, int wrapWidth) {
    PangoFontMap* map = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 96.0);
    PangoContext* ctx = pango_font_map_create_context(map);
    ApplyStableTextSettings(ctx);
    PangoLayout* layout = pango_layout_new(ctx);
    pango_layout_set_auto_dir(layout, FALSE);
    PangoFontDescription* desc = pango_font_description_from_string("Nimbus Sans L");
    pango_font_description_set_size(desc, static_cast<int>(sizePt * PANGO_SCALE));
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(layout, wrapWidth);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    std::vector<std::size_t> starts;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next)
        starts.push_back(static_cast<std::size_t>(static_cast<PangoLayoutLine*>(l->data)->start_index));
    pango_font_description_free(desc);
    g_object_unref(layout);
    g_object_unref(ctx);
    g_object_unref(map);
    return starts;
}

std::string Repeat(const std::string& unit, std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += unit;
    return s;
}

// A long text in a tall cell is laid out in pieces, each from where the one
// before it left off: its lines are those of the text laid out whole, line
// for line, hundreds of lines on, whatever the text is made of.
TEST(ReportRender, ATallCellBreaksALongTextWhereTheWholeTextBreaks) {
    std::string slashes;
    for (int i = 1; slashes.size() < 6000; ++i) slashes += std::to_string(i) + "/" + std::to_string(i % 7) + " ";
    struct TCase { const char* name; std::string text; double widthUnits; bool wrap; };
    const TCase cases[] = {
        {"one word of W, two a line", std::string(3000, 'W'), 3, true},
        {"one word of i, one a line", std::string(3000, 'i'), 0.5, true},
        {"one word, a few letters a line", Letters(6000, false), 40, true},
        {"words", Letters(8000, true), 60, true},
        {"card/port pairs", slashes, 50, true},
        {"marks on letters", Repeat("a\xcc\x81\xcc\xa3" "e\xcc\x88", 6000), 20, true},
        {"Hebrew among Latin", Repeat("AB \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 12 ", 8000), 45, true},
        {"CJK", Repeat("\xe6\xbc\xa2\xe5\xad\x97\xe3\x81\x8b\xe3\x81\xaa", 6000), 30, true},
        {"runs of blanks", Repeat("AB      CD          EF ", 8000), 25, true},
        {"lines, not wrapped", NumberedLines(900), 40, false},
        {"empty lines, not wrapped", std::string(900, '\n'), 40, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport r;
        TfrxMemoView& m = TestPage(r).AddMemo();
        m.SetBounds(0, 0, c.widthUnits, 50000);
        m.Font.Size = 6;
        m.GapX = 0;
        m.WordWrap = c.wrap;
        m.Text = c.text;
        const std::vector<std::size_t> got = detail::TTextEngine::ForThisThread().LineStarts(m);
        const std::vector<std::size_t> whole = WholeLineStarts(c.text, 6, c.wrap ? static_cast<int>((c.widthUnits + 0.5) * PANGO_SCALE) : -1);
        ASSERT_GE(whole.size(), 300u);   // far more than one piece
        ASSERT_EQ(got.size(), whole.size());
        for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], whole[i]) << "line " << i + 1;
    }
}

// A 64 KB text in one cell as tall as a report file allows at the smallest
// font made a layout whose work grew with the square of its lines: a word
// of 65,000 "W" two a line took 70 s, a cell of "i" one a line longer still,
// and a page can hold many such cells. The worst cells a report file can
// hold, read from one, are drawn; the watchdog only guards against a hang.
TEST(ReportRender, TheWorstCellsAReportFileCanHoldAreDrawnInBoundedWork) {
    const std::size_t most = kMaxTextBytes;
    struct TCase { const char* name; std::string text; double width; bool wrap; };
    const TCase cases[] = {
        {"W, two a line", std::string(most, 'W'), 3, true},
        {"i, one a line", std::string(most, 'i'), 0.5, true},
        {"W W, one a line", Repeat("W ", most).substr(0, most), 3, true},
        {"marks, one letter a line", Repeat("a\xcc\x81", most).substr(0, most / 3 * 3), 0.5, true},
    };
    const double paper = TReportFileLimits::kMaxPaperMm, h = 3 * paper * fr01cm;
    std::string json = "{\"quillmarkReport\":1,\"pages\":[{\"orientation\":\"portrait\",\"paperWidth\":" +
                       std::to_string(paper) + ",\"paperHeight\":" + std::to_string(paper) +
                       ",\"margins\":{\"left\":0,\"right\":0,\"top\":0,\"bottom\":0},\"cells\":[";
    for (const TCase& c : cases) {
        const std::string vAlign = &c == cases ? "center" : "top";
        json += std::string(&c == cases ? "" : ",") + "{\"left\":0,\"top\":" + std::to_string(-paper * fr01cm + 1) +
                ",\"width\":" + std::to_string(c.width) + ",\"height\":" + std::to_string(h - 2) + ",\"text\":\"" +
                c.text + "\",\"fontSize\":1,\"bold\":false,\"hAlign\":\"left\",\"vAlign\":\"" + vAlign +
                "\",\"gapX\":0,\"wordWrap\":" + (c.wrap ? "true" : "false") +
                ",\"align\":\"none\",\"frame\":false}";
    }
    json += "]}]}";
    TfrxReport r;
    LoadReportJson(json, "worst.qmreport", r);
    ASSERT_EQ(r.Page(0).Memos().size(), std::size(cases));

    auto drawn = std::async(std::launch::async, [&r] {
        const TfrxReportPage& p = r.Page(0);
        return PdfOf(p, PageWidthPt(p), PageHeightPt(p));
    });
    if (drawn.wait_for(std::chrono::minutes(4)) != std::future_status::ready) {
        std::fprintf(stderr, "the worst cells were not drawn in four minutes\n");
        std::abort();
    }
    EXPECT_NE(drawn.get().find("%%EOF"), std::string::npos);
}

} // namespace
} // namespace qm
