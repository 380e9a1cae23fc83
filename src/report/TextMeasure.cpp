/*
 * Answers text questions through the calling thread's shared text engine, or directly through
 * fontconfig and GLib. Width and ink queries pass straight to that engine, while family lookups
 * share one process-wide cache behind a mutex. Case folding first runs the UTF-8 repair, so it
 * accepts any bytes.
 */
#include "report/TextMeasure.h"

#include "report/TextEngine.h"

#include <fontconfig/fontconfig.h>
#include <glib.h>

#include <map>
#include <mutex>

namespace qm {

void ApplyStableTextSettings(PangoContext* ctx) {
    pango_cairo_context_set_resolution(ctx, 96.0);
    pango_context_set_round_glyph_positions(ctx, FALSE);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    // Pango copies the options, so ours are destroyed right after.
    pango_cairo_context_set_font_options(ctx, fo);
    cairo_font_options_destroy(fo);
}

double MeasureTextWidth(const std::string& utf8, const std::string& family, double sizePt, bool bold) {
    detail::TTextEngine& engine = detail::TTextEngine::ForThisThread();
    // The null argument asks for the width alone; no shaped line is kept.
    return engine.Measure(utf8, engine.Face(family, sizePt, bold), nullptr);
}

bool CellInkRows(const TfrxMemoView& m, double& top, double& bottom) {
    return detail::TTextEngine::ForThisThread().CellInk(m, top, bottom);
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
    // Both substitutions complete the pattern and must come before the match.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    if (match) {
        FcChar8* name = nullptr;
        // The name points into the match, so it is copied before the match is destroyed.
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
            result = reinterpret_cast<const char*>(name);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    // An empty result is stored too, so a family without a match is looked up only once.
    known.emplace(family, result);
    return result;
}

std::string SanitizeUtf8(const std::string& s) {
    std::string noNul;
    noNul.reserve(s.size());
    // NULs go before the repair, which would replace them with U+FFFD: "a\0b" becomes "ab".
    for (char c : s)
        if (c != '\0') noNul.push_back(c);
    gchar* valid = g_utf8_make_valid(noNul.data(), static_cast<gssize>(noNul.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

std::string FoldCase(const std::string& s) {
    const std::string valid = SanitizeUtf8(s);
    // Folding can change the character count ("ß" becomes "ss"), so positions in the result may
    // not fit the input.
    gchar* folded = g_utf8_casefold(valid.data(), static_cast<gssize>(valid.size()));
    std::string out(folded);
    g_free(folded);
    return out;
}

} // namespace qm
