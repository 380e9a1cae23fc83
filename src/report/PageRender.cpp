#include "report/PageRender.h"

#include "report/ReportModel.h"
#include "report/TextEngine.h"
#include "report/TextMeasure.h"

#include <glib.h>

#include <cmath>
#include <cstring>

namespace qm {

namespace {

// Case-insensitive containment in the sense of Unicode case folding.
class THighlighter {
public:
    explicit THighlighter(const std::string& needle) {
        if (!needle.empty()) {
            const std::string safe = SanitizeUtf8(needle);
            gchar* f = g_utf8_casefold(safe.data(), static_cast<gssize>(safe.size()));
            FNeedle = f;
            g_free(f);
        }
    }
    bool Matches(const std::string& text) const {
        if (FNeedle.empty() || text.empty()) return false;
        const std::string safe = SanitizeUtf8(text);
        gchar* f = g_utf8_casefold(safe.data(), static_cast<gssize>(safe.size()));
        const bool hit = std::strstr(f, FNeedle.c_str()) != nullptr;
        g_free(f);
        return hit;
    }
private:
    std::string FNeedle;
};

bool Usable(double v) { return std::isfinite(v); }

void DrawText(cairo_t* cr, const TfrxMemoView& m, double left, double top) {
    const double innerW = m.Width - 2 * m.GapX;
    const double innerH = m.Height - 2 * m.GapY;
    if (m.WordWrap && !(innerW > 0)) return;   // no room for a single glyph

    PangoLayout* layout =
        detail::TTextEngine::ForThisThread().Prepare(m.Text, m.Font.Name, m.Font.Size, m.Font.Bold);
    double x = left + m.GapX;
    if (m.WordWrap) {
        // A cell sized by CalcWidth is rounded to whole units and may be up
        // to half a unit narrower than its text: that text must not wrap.
        // The slack goes on the side the text grows towards, so an aligned
        // line keeps its position.
        constexpr double kSlack = 0.5;
        double wrapW = innerW + kSlack;
        if (m.HAlign == haCenter) { wrapW += kSlack; x -= kSlack; }
        else if (m.HAlign == haRight) x -= kSlack;
        // Wider than Pango can count is as good as unlimited.
        const double units = wrapW * PANGO_SCALE;
        pango_layout_set_width(layout, units < 1e9 ? static_cast<int>(units) : -1);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout, m.HAlign == haRight    ? PANGO_ALIGN_RIGHT
                                           : m.HAlign == haCenter ? PANGO_ALIGN_CENTER
                                                                  : PANGO_ALIGN_LEFT);
    } else {
        pango_layout_set_width(layout, -1);
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    }
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double lx = static_cast<double>(logical.x) / PANGO_SCALE;
    const double ly = static_cast<double>(logical.y) / PANGO_SCALE;
    const double tw = static_cast<double>(logical.width) / PANGO_SCALE;
    const double th = static_cast<double>(logical.height) / PANGO_SCALE;

    if (!m.WordWrap) {
        // A line wider than the cell keeps its aligned edge: centred text
        // is cut at both ends, right-aligned text at its beginning.
        if (m.HAlign == haRight) x += innerW - tw;
        else if (m.HAlign == haCenter) x += (innerW - tw) / 2;
        x -= lx;
    }
    double y = top + m.GapY - ly;
    if (m.VAlign == vaBottom) y += innerH - th;
    else if (m.VAlign == vaCenter) y += (innerH - th) / 2;

    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

} // namespace

double PageWidthPt(const TfrxReportPage& page) { return page.PaperWidth * 72.0 / 25.4; }
double PageHeightPt(const TfrxReportPage& page) { return page.PaperHeight * 72.0 / 25.4; }

void RenderPage(cairo_t* cr, const TfrxReportPage& page, const TRenderOptions& opt) {
    cairo_save(cr);
    cairo_scale(cr, opt.Scale, opt.Scale);

    if (opt.PaintPaper) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 0, 0, page.PaperWidth * fr01cm, page.PaperHeight * fr01cm);
        cairo_fill(cr);
    }

    const THighlighter highlighter(opt.Highlight);
    const double originX = page.LeftMargin * fr01cm;
    const double originY = page.TopMargin * fr01cm;

    for (const auto& cell : page.Memos()) {
        const TfrxMemoView& m = *cell;
        const double left = originX + page.LayoutLeft(m);
        const double top = originY + m.Top;
        // A cell with impossible geometry is left out: handing such numbers
        // to cairo would put the whole context, and so the document, in error.
        if (!Usable(left) || !Usable(top) || !Usable(m.Width) || !Usable(m.Height) || !Usable(m.GapX) ||
            !Usable(m.GapY) || !Usable(m.Frame.Width) || m.Width < 0 || m.Height < 0)
            continue;

        cairo_save(cr);
        cairo_rectangle(cr, left, top, m.Width, m.Height);
        cairo_clip(cr);
        if (highlighter.Matches(m.Text)) {
            cairo_set_source_rgb(cr, 1.0, 0.85, 0.0);
            cairo_paint(cr);
        }
        if (!m.Text.empty()) {
            cairo_set_source_rgb(cr, 0, 0, 0);
            DrawText(cr, m, left, top);
        }
        cairo_restore(cr);

        if (m.Frame.AllSides && m.Frame.Width > 0) {
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_set_line_width(cr, m.Frame.Width);
            cairo_rectangle(cr, left, top, m.Width, m.Height);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
}

} // namespace qm
