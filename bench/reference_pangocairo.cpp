// The yardstick for quillmark-batch's speed: a bare pangocairo program doing
// the work of `quillmark-batch simple --size 9mm --pdf FILE` with nothing
// else. Each stdin line is measured in Nimbus Sans L 16 pt with the same
// display-independent text settings, becomes one PDF page of its width x 9 mm
// and has its text drawn centred on it.
//
//   reference_pangocairo OUT.pdf < texts
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.pdf < texts\n", argv[0]);
        return 1;
    }
    constexpr double kUnitsPerMm = 96 / 25.4;   // 1/96 inch units, as the report measures
    constexpr double kPtPerUnit = 72.0 / 96.0;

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

    PangoLayout* layout = pango_layout_new(ctx);
    PangoFontDescription* font = pango_font_description_from_string("Nimbus Sans L 16");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);

    cairo_surface_t* pdf = cairo_pdf_surface_create(argv[1], 100, 100);
    cairo_t* cr = cairo_create(pdf);
    cairo_scale(cr, kPtPerUnit, kPtPerUnit);

    std::string line;
    long pages = 0;
    while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        pango_layout_set_width(layout, -1);
        pango_layout_set_text(layout, line.data(), static_cast<int>(line.size()));
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        const double w = std::round(logical.width / double(PANGO_SCALE) + 2);   // text + 1 unit each side
        const double pageW = w / kUnitsPerMm + 8;                                 // mm
        cairo_pdf_surface_set_size(pdf, pageW * 72 / 25.4, 9 * 72 / 25.4);

        // The text cell: 3 mm in from the left paper edge, 1 mm down, w wide, 7 mm high.
        const double left = 4 * kUnitsPerMm, top = 1 * kUnitsPerMm, h = 7 * kUnitsPerMm;
        cairo_save(cr);
        cairo_rectangle(cr, left, top, w, h);
        cairo_clip(cr);
        pango_layout_set_width(layout, static_cast<int>((w - 2) * PANGO_SCALE));
        pango_layout_get_extents(layout, nullptr, &logical);
        cairo_move_to(cr, left + 1, top + (h - logical.height / double(PANGO_SCALE)) / 2);
        cairo_set_source_rgb(cr, 0, 0, 0);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
        cairo_show_page(cr);
        ++pages;
    }
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    const cairo_status_t status = cairo_surface_status(pdf);
    cairo_surface_destroy(pdf);
    pango_font_description_free(font);
    g_object_unref(layout);
    g_object_unref(ctx);
    g_object_unref(map);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "%s: %s\n", argv[1], cairo_status_to_string(status));
        return 1;
    }
    std::fprintf(stderr, "%ld pages\n", pages);
    return 0;
}
