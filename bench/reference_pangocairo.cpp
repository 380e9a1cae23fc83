// The yardstick for quillmark-batch's speed: a bare pangocairo program doing
// the work of `quillmark-batch simple --size 9mm --pdf FILE` and nothing
// else, the least any program can do for the same pages. Each stdin line is
// shaped once, in Nimbus Sans L 16 pt with the same display-independent text
// settings; its width makes a PDF page of the label's length x 9 mm, and the
// line is drawn on it by hand, with no layout width: centred across, its
// capitals centred in the 7 mm cell. The pages are the same, pixel for
// pixel, as quillmark-batch's.
// With --png it writes the same pages as PNG files at 300 dpi instead, one
// by one with cairo_surface_write_to_png (DIR/label-0001.png, ...), the
// yardstick of quillmark-batch --png.
//
//   reference_pangocairo OUT.pdf < texts
//   reference_pangocairo --png DIR < texts
#include <cairo-pdf.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const bool png = argc == 3 && std::string(argv[1]) == "--png";
    if (argc != 2 && !png) {
        std::fprintf(stderr, "usage: %s OUT.pdf < texts, or %s --png DIR < texts\n", argv[0], argv[0]);
        return 1;
    }
    constexpr double kDpi = 300;
    constexpr double kUnitsPerMm = 3.77953;   // 1/96 inch units per mm, as the report counts them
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
    pango_layout_set_auto_dir(layout, FALSE);
    PangoFontDescription* font = pango_font_description_from_string("Nimbus Sans L 16");
    pango_layout_set_font_description(layout, font);
    // The capitals' height: the top of the face's "H".
    PangoFont* loaded = pango_font_map_load_font(map, ctx, font);
    hb_font_t* hb = pango_font_get_hb_font(loaded);
    hb_codepoint_t glyphH = 0;
    hb_glyph_extents_t extH{};
    hb_font_get_nominal_glyph(hb, 'H', &glyphH);
    hb_font_get_glyph_extents(hb, glyphH, &extH);
    g_object_unref(loaded);
    const double cap = extH.y_bearing / double(PANGO_SCALE);

    cairo_surface_t* pdf = png ? nullptr : cairo_pdf_surface_create(argv[1], 100, 100);
    cairo_t* cr = png ? nullptr : cairo_create(pdf);
    if (cr) {
        cairo_scale(cr, kPtPerUnit, kPtPerUnit);
        cairo_set_source_rgb(cr, 0, 0, 0);
    }

    std::string line;
    long pages = 0;
    while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        pango_layout_set_text(layout, line.data(), static_cast<int>(line.size()));
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);   // the one shaping
        const double textW = logical.width / double(PANGO_SCALE);
        const double w = std::floor(textW + 2 + 0.5);           // the cell: text + 1 unit each side
        const double pageW = w / kUnitsPerMm + 4 + 4;           // mm
        cairo_surface_t* image = nullptr;
        if (png) {
            image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(std::round(pageW / 25.4 * kDpi)),
                                               static_cast<int>(std::round(9 / 25.4 * kDpi)));
            cr = cairo_create(image);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            cairo_scale(cr, kDpi / 96, kDpi / 96);
            cairo_set_source_rgb(cr, 0, 0, 0);
        } else {
            cairo_pdf_surface_set_size(pdf, pageW * 72 / 25.4, 9 * 72 / 25.4);
        }

        // The cell is centred in the printable width (1 mm margins) and 7 mm
        // high under a 1 mm top margin.
        const double left = 1 * kUnitsPerMm + ((pageW - 1 - 1) * kUnitsPerMm - w) / 2;
        const double top = 1 * kUnitsPerMm, h = 7 * kUnitsPerMm;
        const double x = left + 1 + (w - 2 - textW) / 2;
        const double baseline = top + h / 2 - cap / 2 + cap;
        cairo_save(cr);
        cairo_rectangle(cr, left, top, w, h);
        cairo_clip(cr);
        cairo_move_to(cr, x, baseline - pango_layout_get_baseline(layout) / double(PANGO_SCALE));
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
        ++pages;
        if (png) {
            cairo_destroy(cr);
            char name[32];
            std::snprintf(name, sizeof name, "/label-%04ld.png", pages);
            const cairo_status_t st = cairo_surface_write_to_png(image, (std::string(argv[2]) + name).c_str());
            cairo_surface_destroy(image);
            if (st != CAIRO_STATUS_SUCCESS) {
                std::fprintf(stderr, "%s%s: %s\n", argv[2], name, cairo_status_to_string(st));
                return 1;
            }
            continue;
        }
        cairo_show_page(cr);
    }
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    if (!png) {
        cairo_destroy(cr);
        cairo_surface_finish(pdf);
        status = cairo_surface_status(pdf);
        cairo_surface_destroy(pdf);
    }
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
