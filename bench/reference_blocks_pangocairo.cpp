// The yardstick for block strips: a bare pangocairo program doing the work of
//   quillmark-batch tie-cable RackA=2A4S6V1 RackB=3B1S2V1 CableName=TC-01 NumTies=N --pdf FILE
// with nothing else: the same A4 pages of framed cells (the side A run, then
// the side B run, 10 ties a strip, a new page once the top passes 260 mm, a
// heading per run), each cell clipped to itself, its text laid out in Nimbus
// Sans L with the same display-independent settings, centred, then framed.
//
//   reference_blocks_pangocairo OUT.pdf NUM_TIES
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr double kUnitsPerMm = 96 / 25.4;   // strip cells: 1/96 inch units
constexpr double kEngineMm = 3.77953;       // heading and page break
constexpr double kCellH = 3.66 * kUnitsPerMm, kPosW = 10.3 * kUnitsPerMm, kNameW = 41.2 * kUnitsPerMm;
constexpr double kMargin = 10 * kEngineMm;

struct TDraw {
    cairo_t* Cr;
    PangoLayout* Layout;
    PangoFontDescription* Regular;
    PangoFontDescription* Bold;

    void Cell(double left, double top, double w, double h, const std::string& text, bool heading) {
        left += kMargin;
        top += kMargin;
        cairo_save(Cr);
        cairo_rectangle(Cr, left, top, w, h);
        cairo_clip(Cr);
        if (!text.empty()) {
            pango_layout_set_font_description(Layout, heading ? Bold : Regular);
            pango_layout_set_text(Layout, text.data(), static_cast<int>(text.size()));
            // As wide as the cell inside its 1-unit gaps, with half a unit
            // of slack on each side the text may grow towards.
            const double slack = heading ? 0.5 : 1;
            pango_layout_set_width(Layout, static_cast<int>((w - 2 + slack) * PANGO_SCALE));
            pango_layout_set_wrap(Layout, PANGO_WRAP_WORD_CHAR);
            pango_layout_set_alignment(Layout, heading ? PANGO_ALIGN_LEFT : PANGO_ALIGN_CENTER);
            PangoRectangle logical;
            pango_layout_get_extents(Layout, nullptr, &logical);
            const double th = logical.height / double(PANGO_SCALE);
            cairo_set_source_rgb(Cr, 0, 0, 0);
            cairo_move_to(Cr, left + 1 - (slack - 0.5), top + 1 - logical.y / double(PANGO_SCALE) + (h - 2 - th) / 2);
            pango_cairo_show_layout(Cr, Layout);
        }
        cairo_restore(Cr);
        if (!heading) {
            cairo_set_source_rgb(Cr, 0, 0, 0);
            cairo_set_line_width(Cr, 1);
            cairo_rectangle(Cr, left, top, w, h);
            cairo_stroke(Cr);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUT.pdf NUM_TIES\n", argv[0]);
        return 1;
    }
    const long ties = std::atol(argv[2]);

    PangoFontMap* map = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 96);
    PangoContext* ctx = pango_font_map_create_context(map);
    pango_cairo_context_set_resolution(ctx, 96);
    pango_context_set_round_glyph_positions(ctx, FALSE);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(ctx, fo);
    cairo_font_options_destroy(fo);

    TDraw d{};
    d.Layout = pango_layout_new(ctx);
    d.Regular = pango_font_description_from_string("Nimbus Sans L 8");
    d.Bold = pango_font_description_from_string("Nimbus Sans L Bold 10");

    cairo_surface_t* pdf = cairo_pdf_surface_create(argv[1], 210 * 72 / 25.4, 297 * 72 / 25.4);
    d.Cr = cairo_create(pdf);
    cairo_scale(d.Cr, 72.0 / 96, 72.0 / 96);

    long pages = 1;
    double top = 0;
    auto side = [&](const char* title, const char* location, long firstPos) {
        const long strips = ties > 0 ? (ties + 9) / 10 : 1;
        bool heading = true;
        for (long s = 0; s < strips; ++s) {
            if (top > 260 * kEngineMm) {
                cairo_show_page(d.Cr);
                ++pages;
                top = 0;
            }
            if (heading) {
                d.Cell(0, top, 10.3 * 10 * kEngineMm, 10 * kEngineMm, title, true);
                top += 10 * kEngineMm;
                heading = false;
            }
            d.Cell(0, top, kPosW, kCellH, "TIE", false);
            d.Cell(kPosW, top, kNameW, kCellH, "TC-01", false);
            d.Cell(kPosW + kNameW, top, kNameW, kCellH, location, false);
            d.Cell(kPosW + 2 * kNameW, top, kPosW, kCellH, "TIE", false);
            for (long i = 0; i < 10; ++i) {
                const long tie = s * 10 + i + 1;
                d.Cell(i * kPosW, top + kCellH, kPosW, kCellH, tie <= ties ? std::to_string(tie) : "", false);
            }
            for (long i = 0; i < 10; ++i)
                d.Cell(i * kPosW, top + 2 * kCellH, kPosW, kCellH, std::to_string(firstPos + s * 10 + i), false);
            top += 3 * kCellH;
        }
    };
    side("Side A Labels", "3B1S2V1", 1);
    side("Side B Labels", "2A4S6V1", 1);
    cairo_show_page(d.Cr);

    cairo_destroy(d.Cr);
    cairo_surface_finish(pdf);
    const cairo_status_t status = cairo_surface_status(pdf);
    cairo_surface_destroy(pdf);
    pango_font_description_free(d.Regular);
    pango_font_description_free(d.Bold);
    g_object_unref(d.Layout);
    g_object_unref(ctx);
    g_object_unref(map);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "%s: %s\n", argv[1], cairo_status_to_string(status));
        return 1;
    }
    std::fprintf(stderr, "%ld pages\n", pages);
    return 0;
}
