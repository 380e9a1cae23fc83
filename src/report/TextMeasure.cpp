#include "report/TextMeasure.h"

#include "report/TextEngine.h"

#include <fontconfig/fontconfig.h>
#include <glib.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace qm {

namespace detail {

TTextEngine& TTextEngine::ForThisThread() {
    // Pango objects must stay within the thread that made them.
    thread_local TTextEngine engine;
    return engine;
}

TTextEngine::TTextEngine() {
    FFontMap = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(FFontMap), 96.0);
    FContext = pango_font_map_create_context(FFontMap);
    ApplyStableTextSettings(FContext);
    FLayout = pango_layout_new(FContext);
    // haLeft means the left edge of the cell, also for right-to-left text.
    pango_layout_set_auto_dir(FLayout, FALSE);
}

TTextEngine::~TTextEngine() {
    for (auto& [key, desc] : FFonts) pango_font_description_free(desc);
    if (FLayout) g_object_unref(FLayout);
    if (FContext) g_object_unref(FContext);
    if (FFontMap) g_object_unref(FFontMap);
}

const PangoFontDescription* TTextEngine::Font(const std::string& family, int sizePt, bool bold) {
    // Sizes outside what a label can use are brought into range rather than
    // handed to Pango (0 would mean "unset", huge sizes waste memory).
    sizePt = std::clamp(sizePt, 1, 1000);
    if (FLastFont && sizePt == FLastSize && bold == FLastBold && family == FLastFamily) return FLastFont;
    auto key = std::make_tuple(family, sizePt, bold);
    auto it = FFonts.find(key);
    if (it == FFonts.end()) {
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family(d, family.c_str());
        pango_font_description_set_size(d, sizePt * PANGO_SCALE);
        pango_font_description_set_weight(d, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        it = FFonts.emplace(std::move(key), d).first;
    }
    FLastFamily = family;
    FLastSize = sizePt;
    FLastBold = bold;
    FLastFont = it->second;
    return FLastFont;
}

PangoLayout* TTextEngine::Prepare(const std::string& utf8, const std::string& family, int sizePt, bool bold) {
    const PangoFontDescription* font = Font(family, sizePt, bold);
    if (font != FLayoutFont) {
        pango_layout_set_font_description(FLayout, font);
        FLayoutFont = font;
    }
    // Valid UTF-8 without NUL bytes goes to Pango as it is; anything else is mended first.
    if (g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) {
        pango_layout_set_text(FLayout, utf8.data(), static_cast<int>(utf8.size()));
    } else {
        const std::string safe = SanitizeUtf8(utf8);
        pango_layout_set_text(FLayout, safe.data(), static_cast<int>(safe.size()));
    }
    return FLayout;
}

} // namespace detail

void ApplyStableTextSettings(PangoContext* ctx) {
    pango_cairo_context_set_resolution(ctx, 96.0);
    pango_context_set_round_glyph_positions(ctx, FALSE);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(ctx, fo);
    cairo_font_options_destroy(fo);
}

double MeasureTextWidth(const std::string& utf8, const std::string& family, int sizePt, bool bold) {
    if (utf8.empty()) return 0;
    PangoLayout* layout = detail::TTextEngine::ForThisThread().Prepare(utf8, family, sizePt, bold);
    pango_layout_set_width(layout, -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // The context's resolution is 96 dpi, so a device unit is a report unit.
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

std::string ResolvedFamily(const std::string& family) {
    static std::mutex lock;
    static std::map<std::string, std::string> known;
    std::lock_guard<std::mutex> guard(lock);
    auto it = known.find(family);
    if (it != known.end()) return it->second;

    std::string result;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    if (match) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
            result = reinterpret_cast<const char*>(name);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    known.emplace(family, result);
    return result;
}

std::string SanitizeUtf8(const std::string& s) {
    std::string noNul;
    noNul.reserve(s.size());
    for (char c : s)
        if (c != '\0') noNul.push_back(c);
    gchar* valid = g_utf8_make_valid(noNul.data(), static_cast<gssize>(noNul.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

} // namespace qm
