/*
 * Draws one report page onto a cairo context: the white paper if asked for, then the text cells,
 * then the codes on top. Positions are worked out in report units, shifted by the page's left and
 * top margins, and the scale set at the start turns them into the context's own units. Each cell's
 * clip lasts only for its highlight and text and is gone before its frame is stroked.
 */
#include "report/PageRender.h"

#include "report/ReportModel.h"
#include "report/TextEngine.h"
#include "report/TextMeasure.h"

#include <cmath>

namespace qm {

namespace {

// Case-insensitive containment in the sense of Unicode case folding.
class THighlighter {
public:
    // The needle is folded once here; Matches folds each text it is given.
    explicit THighlighter(const std::string& needle) : FNeedle(needle.empty() ? std::string() : FoldCase(needle)) {}
    bool Matches(const std::string& text) const {
        // An empty needle has to match nothing, since find would report it at position 0 and every
        // cell with text would be highlighted.
        if (FNeedle.empty() || text.empty()) return false;
        return FoldCase(text).find(FNeedle) != std::string::npos;
    }
private:
    std::string FNeedle;
};

bool Usable(double v) { return std::isfinite(v); }

// A code as one path of its outlines, filled once: the symbol's modules
// stay whole at any scale, in a PDF as on screen.
void DrawCode(cairo_t* cr, const TfrxCodeView& c, double left, double top) {
    const TCodeSymbol* symbol = c.Symbol();
    if (!symbol) return;
    const double module = c.Module();
    // In a Code 128 symbol a corner's Y counts whole symbol heights, 0 at the top and 1 at the
    // bottom; in the other symbologies it counts modules, as X does.
    const double rowUnit = c.Symbology() == csCode128 ? c.SymbolHeight() : module;
    const double x0 = left + c.QuietZone * module;
    const double in = kInkInsetDots * kReportUnitsPerDot;
    cairo_new_path(cr);
    std::size_t from = 0;
    // Each entry is the exclusive end of one outline in Corners: ends of 4 and 10 give one outline
    // of corners 0 to 3 and a second of corners 4 to 9.
    for (const std::size_t end : symbol->OutlineEnds) {
        for (std::size_t i = from; i < end; ++i) {
            const TCodeSymbol::TCorner& p = symbol->Corners[i];
            const double x = x0 + p.X * module + p.DX * in, y = top + p.Y * rowUnit + p.DY * in;
            if (i == from) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        from = end;
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
}

} // namespace

// Paper sizes are in millimetres: 210 mm gives 210 * 72 / 25.4, about 595.3 points.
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
            // Fills only the cell, because the clip bounds it, and comes before the text so as not
            // to cover it.
            cairo_paint(cr);
        }
        if (!m.Text.empty()) {
            cairo_set_source_rgb(cr, 0, 0, 0);
            detail::TTextEngine::ForThisThread().DrawCell(cr, m, left, top);
        }
        // The clip has to end before the frame: a stroke is centred on its path, so half of a
        // frame 2 units wide lies 1 unit outside the cell and would be cut off.
        cairo_restore(cr);

        if (m.Frame.AllSides && m.Frame.Width > 0) {
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_set_line_width(cr, m.Frame.Width);
            cairo_rectangle(cr, left, top, m.Width, m.Height);
            cairo_stroke(cr);
        }
    }

    for (const auto& code : page.Codes()) {
        const TfrxCodeView& c = *code;
        const double left = originX + c.Left, top = originY + c.Top;
        if (!Usable(left) || !Usable(top)) continue;
        DrawCode(cr, c, left, top);
    }
    cairo_restore(cr);
}

} // namespace qm
