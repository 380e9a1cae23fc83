/*
 * Draws a report page onto a cairo context: white paper if asked for, then cell by cell the
 * highlight, the text and the frame. Positions are worked out in report units, and one scale set
 * at the start turns them into the context's units. The page size functions give points and do not
 * depend on that scale.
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
    explicit THighlighter(const std::string& needle) : FNeedle(needle.empty() ? std::string() : FoldCase(needle)) {}
    bool Matches(const std::string& text) const {
        // Searching for an empty string succeeds at position 0, so without this check an empty
        // needle would highlight every cell with text.
        if (FNeedle.empty() || text.empty()) return false;
        return FoldCase(text).find(FNeedle) != std::string::npos;
    }
private:
    std::string FNeedle;
};

bool Usable(double v) { return std::isfinite(v); }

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

        // A clip can only shrink, so each cell's is undone before the next is drawn.
        cairo_save(cr);
        cairo_rectangle(cr, left, top, m.Width, m.Height);
        cairo_clip(cr);
        if (highlighter.Matches(m.Text)) {
            cairo_set_source_rgb(cr, 1.0, 0.85, 0.0);
            cairo_paint(cr);
        }
        if (!m.Text.empty()) {
            cairo_set_source_rgb(cr, 0, 0, 0);
            detail::TTextEngine::ForThisThread().DrawCell(cr, m, left, top);
        }
        cairo_restore(cr);

        // Stroked after the clip is lifted: a line is centred on its path, so at width 2 one unit
        // lies outside the cell.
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
