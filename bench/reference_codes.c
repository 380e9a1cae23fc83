/* The yardstick for labels with QR codes: a bare C program doing the work of
   `quillmark-batch simple --size 9mm --code qr --pdf FILE` and nothing else.
   Each stdin line is encoded with libzint (QR, error correction M, ECI 26
   beyond ASCII), its modules drawn with cairo as one path of the encoder's
   rectangles filled once, on a PDF page of 9 mm tape with the module the band
   allows (50 dots across, whole 180 dpi dots), and the line beside it with
   Pango in Nimbus Sans L 16 pt under the same display-independent settings.

     reference_codes OUT.pdf < texts */
#include <cairo-pdf.h>
#include <pango/pangocairo.h>
#include <zint.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUT.pdf < texts\n", argv[0]);
        return 1;
    }
    const double ptPerDot = 72.0 / 180, ptPerMm = 72 / 25.4;
    const int bandDots = 50, bandTopDot = 7;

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

    cairo_surface_t* pdf = cairo_pdf_surface_create(argv[1], 100, 100);
    cairo_t* cr = cairo_create(pdf);
    cairo_set_source_rgb(cr, 0, 0, 0);

    char line[65536];
    long pages = 0;
    while (fgets(line, sizeof line, stdin)) {
        size_t n = strcspn(line, "\r\n");
        line[n] = 0;
        if (n == 0) continue;
        struct zint_symbol* z = ZBarcode_Create();
        z->symbology = BARCODE_QRCODE;
        z->input_mode = UNICODE_MODE;
        z->option_1 = 2;
        z->show_hrt = 0;
        z->scale = 0.5f;
        z->output_options = BARCODE_NO_QUIET_ZONES;
        for (size_t i = 0; i < n; ++i)
            if ((unsigned char)line[i] >= 0x80) z->eci = 26;
        if (ZBarcode_Encode_and_Buffer_Vector(z, (const unsigned char*)line, (int)n, 0) >= ZINT_ERROR) {
            fprintf(stderr, "%s\n", z->errtxt);
            return 1;
        }
        const int modules = (int)lround(z->vector->width);
        const int module = bandDots / modules;
        const double codeX = (29 + 4 * module) * ptPerDot;
        const double codeY = (bandTopDot + (bandDots - modules * module) / 2) * ptPerDot;
        const double mod = module * ptPerDot;

        pango_layout_set_text(layout, line, (int)n);
        PangoRectangle logical;
        pango_layout_get_extents(layout, NULL, &logical);
        const double textW = logical.width / (double)PANGO_SCALE * 0.75;   /* 96 dpi units to points */
        const double textX = codeX + (modules + 4) * mod + 1 * ptPerMm;
        cairo_pdf_surface_set_size(pdf, textX + textW + 4 * ptPerMm, 9 * ptPerMm);

        cairo_new_path(cr);
        for (const struct zint_vector_rect* r = z->vector->rectangles; r; r = r->next)
            cairo_rectangle(cr, codeX + r->x * mod, codeY + r->y * mod, r->width * mod, r->height * mod);
        cairo_fill(cr);
        ZBarcode_Delete(z);

        cairo_save(cr);
        cairo_move_to(cr, textX, 1 * ptPerMm);
        cairo_scale(cr, 0.75, 0.75);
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
        fprintf(stderr, "%s: %s\n", argv[1], cairo_status_to_string(status));
        return 1;
    }
    fprintf(stderr, "%ld pages\n", pages);
    return 0;
}
