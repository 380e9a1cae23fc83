/*
 * Stacks a report's pages in one column, draws those that meet the exposed area, and turns wheel,
 * drag, click and key input into scrolling or signals. TPageLayout holds page positions in content
 * pixels for one zoom, and the canvas subtracts the adjustments' values to get widget coordinates.
 * The layout is a snapshot: after the report changes, Relayout has to run before the next draw,
 * which fetches pages by the layout's indexes. The layout is rebuilt before the adjustments, since
 * their ranges come from it. Scrolling just moves an adjustment, whose signal queues the redraw.
 */
#include "preview/PreviewCanvas.h"

#include <algorithm>
#include <cmath>

#include "report/PageRender.h"
#include "report/ReportModel.h"
#include "report/TapeBand.h"

namespace qm {

namespace {

// The strip along each edge of a tape page that the tape printer cannot
// print (TapeBand.h), in mm; 0 for other pages.
double TapeUnprintableEdgeMm(const TfrxReportPage& page) {
    // Only a landscape page is taken for tape, with its paper height as the tape width. The band's
    // top margin serves for both edges.
    if (page.Orientation() != poLandscape) return 0;
    const TTapeBandMm band = TapePrintableBand(page.PaperHeight);
    return band.Known ? band.Top : 0;
}

// Tints the strips along a tape page's edges that the printer cannot print,
// over whatever is drawn there, so that what will be lost shows.
// The page's corner is at the context's origin.
void DrawUnprintableEdges(const Cairo::RefPtr<Cairo::Context>& cr, const TfrxReportPage& page, double w, double h,
                          double zoom) {
    const double edge = TapeUnprintableEdgeMm(page) * fr01cm * zoom;
    // Written as a negated comparison so that NaN also ends here, as zero does.
    if (!(edge > 0)) return;
    cr->set_source_rgba(0.85, 0.15, 0.1, 0.16);
    cr->rectangle(0, 0, w, edge);
    cr->rectangle(0, h - edge, w, edge);
    cr->fill();
}

} // namespace

void DrawPreviewPage(const Cairo::RefPtr<Cairo::Context>& cr, const TfrxReportPage& page, double zoom,
                     const std::string& highlight) {
    TRenderOptions opt;
    opt.Scale = zoom;
    opt.Highlight = highlight;
    RenderPage(cr->cobj(), page, opt);
    // The same limits as in TPageLayout::Build, so the lower strip ends at the edge of the paper
    // that DrawView clips to.
    auto side = [zoom](double mm) { return std::isfinite(mm) ? std::clamp(mm, 0.0, 1e6) * fr01cm * zoom : 0.0; };
    DrawUnprintableEdges(cr, page, side(page.PaperWidth), side(page.PaperHeight), zoom);
}

// ---------------------------------------------------------------- layout

void TPageLayout::Build(const TfrxReport& report, double zoom) {
    const std::size_t n = report.PageCount();
    FTop.resize(n);
    FBottom.resize(n);
    FWidth.resize(n);
    // A paper size that makes no sense is shown as no paper at all; anything
    // beyond a kilometre is shown a kilometre long.
    auto side = [zoom](double mm) { return std::isfinite(mm) ? std::clamp(mm, 0.0, 1e6) * fr01cm * zoom : 0.0; };
    // Each page adds its height and one gap. Two pages 100 px high get tops 16 and 132, bottoms
    // 116 and 232, and a content height of 248.
    double y = kGap, widest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TfrxReportPage& p = report.Page(i);
        const double w = side(p.PaperWidth);
        const double h = side(p.PaperHeight);
        FTop[i] = y;
        FBottom[i] = y + h;
        FWidth[i] = w;
        widest = std::max(widest, w);
        y += h + kGap;
    }
    FContentWidth = widest + 2 * kGap;
    FContentHeight = n ? y : 0;
}

std::pair<std::size_t, std::size_t> TPageLayout::PagesIn(double y0, double y1) const {
    // Bottoms and tops both grow with the index.
    const auto first = std::lower_bound(FBottom.begin(), FBottom.end(), y0) - FBottom.begin();
    // The first search finds the first page ending at or after y0, this one the end of the pages
    // starting at or before y1. With pages at 16 to 116 and 132 to 232, the range 120 to 130 gives
    // 1 and 1: it lies in the gap and meets no page.
    const auto last = std::upper_bound(FTop.begin(), FTop.end(), y1) - FTop.begin();
    if (last <= first) return {0, 0};
    return {static_cast<std::size_t>(first), static_cast<std::size_t>(last)};
}

std::size_t TPageLayout::PageAt(double y) const {
    // With no pages 0 is not a valid index, so callers compare the result with Count.
    if (FBottom.empty()) return 0;
    // A y in a gap, or exactly on a bottom edge, gives the page below it.
    const auto i = std::upper_bound(FBottom.begin(), FBottom.end(), y) - FBottom.begin();
    return std::min(static_cast<std::size_t>(i), FBottom.size() - 1);
}

// ---------------------------------------------------------------- canvas

TPreviewCanvas::TPreviewCanvas(TfrxReport& report)
    : FReport(report),
      FHAdj(Gtk::Adjustment::create(0, 0, 1, 1, 1, 1)),
      FVAdj(Gtk::Adjustment::create(0, 0, 1, 1, 1, 1)) {
    set_can_focus(true);
    add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK | Gdk::BUTTON_PRESS_MASK |
               Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK | Gdk::KEY_PRESS_MASK);
    set_hexpand(true);
    set_vexpand(true);
    FHAdj->signal_value_changed().connect([this] { queue_draw(); });
    FVAdj->signal_value_changed().connect([this] { queue_draw(); });
    Relayout();
}

void TPreviewCanvas::Relayout() {
    FLayout.Build(FReport, FZoom);
    // The report may have become shorter, so a current page past the end falls back to the first.
    if (FCurrent >= FLayout.Count()) FCurrent = 0;
    UpdateAdjustments();
    queue_draw();
}

double TPreviewCanvas::ViewWidth() const { return std::max(1, get_allocated_width()); }
double TPreviewCanvas::ViewHeight() const { return std::max(1, get_allocated_height()); }

void TPreviewCanvas::UpdateAdjustments() {
    const double vw = ViewWidth(), vh = ViewHeight();
    // Content counts as at least as large as the view. This keeps the upper limits cw - vw and ch
    // - vh from going negative, which std::clamp does not allow.
    const double cw = std::max(FLayout.ContentWidth(), vw);
    const double ch = std::max(FLayout.ContentHeight(), vh);
    FHAdj->configure(std::clamp(FHAdj->get_value(), 0.0, cw - vw), 0, cw, 40, vw * 0.9, vw);
    FVAdj->configure(std::clamp(FVAdj->get_value(), 0.0, ch - vh), 0, ch, 40, vh * 0.9, vh);
}

void TPreviewCanvas::on_size_allocate(Gtk::Allocation& allocation) {
    Gtk::DrawingArea::on_size_allocate(allocation);
    // The scroll ranges depend on the view size, so they are worked out again once the base class
    // has taken the new allocation.
    UpdateAdjustments();
}

bool TPreviewCanvas::PageWiderThanView(std::size_t page) const {
    // The gaps on both sides count: in a view of 800 px, a page of 780 px needs 812 and therefore
    // scrolls.
    return FLayout.Width(page) + 2 * TPageLayout::kGap > ViewWidth();
}

double TPreviewCanvas::PageX(std::size_t page) const {
    if (!PageWiderThanView(page)) return std::floor((ViewWidth() - FLayout.Width(page)) / 2);
    return TPageLayout::kGap - FHAdj->get_value();
}

double TPreviewCanvas::OffsetY() const { return -FVAdj->get_value(); }

void TPreviewCanvas::SetZoom(double zoom, std::size_t anchorPage) {
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // std::clamp lets NaN through, so it is caught here; an infinite zoom has already become one
    // of the limits.
    if (!std::isfinite(zoom) || zoom == FZoom) return;
    // Keep the point at the top of the view on the same spot of the anchor
    // page (the gaps keep their size in pixels).
    const bool anchored = anchorPage < FLayout.Count();
    // Both values have to be read from the old layout, before Build replaces it.
    const double delta = anchored ? FVAdj->get_value() - FLayout.Top(anchorPage) : 0;
    const double oldHeight = anchored ? FLayout.Height(anchorPage) : 0;
    FZoom = zoom;
    FLayout.Build(FReport, FZoom);
    UpdateAdjustments();
    if (anchored) {
        double y = FLayout.Top(anchorPage) + delta;
        // Below the page's top the offset grows with the page: 50 px into a page 100 px high
        // becomes 100 px when the page grows to 200. Above the top the view is in a gap, and the
        // offset stays as it was.
        if (delta > 0 && oldHeight > 0) y = FLayout.Top(anchorPage) + delta / oldHeight * FLayout.Height(anchorPage);
        FVAdj->set_value(std::clamp(y, 0.0, FVAdj->get_upper() - FVAdj->get_page_size()));
    }
    queue_draw();
}

double TPreviewCanvas::FitWidthZoom(std::size_t page) const {
    if (page >= FLayout.Count()) return FZoom;
    // Dividing by the zoom undoes the layout's scaling. The gaps do not scale, so they come off
    // the view first: in a view of 800 px, a page 384 px wide at 100 % gives (800 - 32) / 384 =
    // 2.0.
    const double w = FLayout.Width(page) / FZoom;   // at 100 %
    if (!(w > 0)) return FZoom;
    return std::clamp((ViewWidth() - 2 * TPageLayout::kGap) / w, kMinZoom, kMaxZoom);
}

double TPreviewCanvas::FitPageZoom(std::size_t page) const {
    if (page >= FLayout.Count()) return FZoom;
    const double h = FLayout.Height(page) / FZoom;
    // A page without height sets no limit of its own, which leaves the choice to the width.
    const double byHeight = h > 0 ? (ViewHeight() - 2 * TPageLayout::kGap) / h : kMaxZoom;
    return std::clamp(std::min(FitWidthZoom(page), byHeight), kMinZoom, kMaxZoom);
}

void TPreviewCanvas::ScrollToPage(std::size_t page) {
    if (page >= FLayout.Count()) return;
    // One gap above the page stays visible. For the first page this gives 0, the very top of the
    // content.
    const double y = FLayout.Top(page) - TPageLayout::kGap;
    FVAdj->set_value(std::clamp(y, 0.0, FVAdj->get_upper() - FVAdj->get_page_size()));
    // A page wider than the view is shown from its start.
    if (PageWiderThanView(page)) FHAdj->set_value(0);
}

std::size_t TPreviewCanvas::PageAtTop() const { return FLayout.PageAt(FVAdj->get_value()); }

Gdk::Rectangle TPreviewCanvas::PageRect(std::size_t page) const {
    if (page >= FLayout.Count()) return {};
    // Far away in a long report at a high zoom a page lies beyond what an int holds.
    auto pixels = [](double v) { return static_cast<int>(std::clamp(std::round(v), -1e9, 1e9)); };
    return Gdk::Rectangle(pixels(std::floor(PageX(page))),
                          pixels(std::floor(OffsetY() + FLayout.Top(page))), pixels(FLayout.Width(page)),
                          pixels(FLayout.Height(page)));
}

void TPreviewCanvas::SetCurrent(std::size_t page) {
    if (page == FCurrent) return;
    FCurrent = page;
    queue_draw();
}

void TPreviewCanvas::SetHighlight(const std::string& text) {
    if (text == FHighlight) return;
    FHighlight = text;
    queue_draw();
}

bool TPreviewCanvas::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    double x0, y0, x1, y1;
    cr->get_clip_extents(x0, y0, x1, y1);
    DrawView(cr, x0, y0, x1, y1);
    return true;
}

void TPreviewCanvas::DrawView(const Cairo::RefPtr<Cairo::Context>& cr, double x0, double y0,
                              double x1, double y1) {
    ++FDraws;
    cr->save();
    cr->set_source_rgb(0.50, 0.50, 0.50);
    cr->rectangle(x0, y0, x1 - x0, y1 - y0);
    cr->fill();

    if (FLayout.Count() == 0) {
        FLastDrawn = {0, 0};
        auto layout = create_pango_layout("No pages");
        Pango::FontDescription font("Sans 14");
        layout->set_font_description(font);
        int tw, th;
        layout->get_pixel_size(tw, th);
        cr->set_source_rgb(1, 1, 1);
        cr->move_to((ViewWidth() - tw) / 2, (ViewHeight() - th) / 2);
        layout->show_in_cairo_context(cr);
        cr->restore();
        return;
    }

    const double oy = OffsetY();
    // A page's shadow reaches a few pixels below and to the right of it.
    constexpr double kShadow = 3;
    // Subtracting oy turns widget coordinates into content coordinates. The range starts kShadow
    // higher so that a page ending just above the area still gets its shadow drawn.
    const auto [first, last] = FLayout.PagesIn(y0 - oy - kShadow, y1 - oy);
    FLastDrawn = {0, 0};

    for (std::size_t i = first; i < last; ++i) {
        // Whole pixels keep the paper and its frame sharp at fractional scroll positions.
        const double x = std::round(PageX(i)), y = std::round(oy + FLayout.Top(i));
        const double w = FLayout.Width(i), h = FLayout.Height(i);
        if (x > x1 || x + w + kShadow < x0) continue;   // off to the side

        cr->set_source_rgba(0, 0, 0, 0.35);
        cr->rectangle(x + kShadow, y + kShadow, w, h);
        cr->fill();
        // The frame lies just outside the paper.
        if (i == FCurrent && FLayout.Count() > 1) {
            // A line is drawn centred on its path. This one, 2 px wide and 1 px out, covers the
            // two pixels outside the paper; the grey one, 1 px wide and half a pixel out, covers
            // one. A lone page is not marked.
            cr->set_source_rgb(0.20, 0.45, 0.85);
            cr->set_line_width(2);
            cr->rectangle(x - 1, y - 1, w + 2, h + 2);
        } else {
            cr->set_source_rgb(0.30, 0.30, 0.30);
            cr->set_line_width(1);
            cr->rectangle(x - 0.5, y - 0.5, w + 1, h + 1);
        }
        cr->stroke();
        // Of a page just outside the area only its shadow or frame shows.
        const double top = oy + FLayout.Top(i);
        if (top + h <= y0 || top >= y1 || x + w <= x0) continue;

        // The clip keeps the page's content off the frame and its neighbours, and the inner save
        // and restore undo clip and translation before the next page.
        cr->save();
        cr->rectangle(x, y, w, h);
        cr->clip();
        cr->translate(x, y);
        DrawPreviewPage(cr, FReport.Page(i), FZoom, FHighlight);
        ++FRendered;
        cr->restore();
        // The end is i + 1 and so never 0 once a page has been rendered; 0 means that this is the
        // first one.
        if (FLastDrawn.second == 0) FLastDrawn.first = i;
        FLastDrawn.second = i + 1;
    }
    cr->restore();
}

void TPreviewCanvas::ScrollBy(double dx, double dy) {
    if (dx != 0)
        FHAdj->set_value(std::clamp(FHAdj->get_value() + dx, 0.0, FHAdj->get_upper() - FHAdj->get_page_size()));
    if (dy != 0)
        FVAdj->set_value(std::clamp(FVAdj->get_value() + dy, 0.0, FVAdj->get_upper() - FVAdj->get_page_size()));
}

bool TPreviewCanvas::on_scroll_event(GdkEventScroll* event) {
    double dx = 0, dy = 0;
    switch (event->direction) {
    case GDK_SCROLL_UP: dy = -1; break;
    case GDK_SCROLL_DOWN: dy = 1; break;
    case GDK_SCROLL_LEFT: dx = -1; break;
    case GDK_SCROLL_RIGHT: dx = 1; break;
    case GDK_SCROLL_SMOOTH: dx = event->delta_x; dy = event->delta_y; break;
    }
    if (event->state & GDK_CONTROL_MASK) {
        // Only the sign of dy counts, so an event is one zoom step whatever its size. Sideways
        // scrolling with Ctrl is consumed without effect.
        if (dy != 0) FZoomStep.emit(dy < 0 ? 1 : -1);
        return true;
    }
    // With Shift held, an ordinary wheel scrolls across.
    if (event->state & GDK_SHIFT_MASK) std::swap(dx, dy);
    // The step GTK's own scrolled windows use: the page size to the power 2/3.
    ScrollBy(dx * std::pow(ViewWidth(), 2.0 / 3.0), dy * std::pow(ViewHeight(), 2.0 / 3.0));
    return true;
}

bool TPreviewCanvas::on_button_press_event(GdkEventButton* event) {
    grab_focus();
    // Double and triple clicks come as event types of their own and do not start a drag.
    if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return false;
    FDragging = true;
    FDragX = FDragStartX = event->x;
    FDragY = FDragStartY = event->y;
    return true;
}

bool TPreviewCanvas::on_motion_notify_event(GdkEventMotion* event) {
    if (!FDragging) return false;
    // The view moves against the pointer so that the paper follows it: 10 px to the left adds 10
    // to the horizontal position. The last position is then updated, so each event scrolls by its
    // own movement only, while the start position is kept for telling a click from a drag.
    ScrollBy(FDragX - event->x, FDragY - event->y);
    FDragX = event->x;
    FDragY = event->y;
    return true;
}

bool TPreviewCanvas::on_button_release_event(GdkEventButton* event) {
    if (event->button != 1 || !FDragging) return false;
    FDragging = false;
    // A click (no drag) on a page makes it the current one.
    if (std::abs(event->x - FDragStartX) < 4 && std::abs(event->y - FDragStartY) < 4) {
        const double y = event->y - OffsetY();
        const std::size_t i = FLayout.PageAt(y);
        // PageAt also answers for gaps and for points past the last page, hence the check against
        // the page's edges. The frame does not move here; that takes a call to SetCurrent.
        if (i < FLayout.Count() && y >= FLayout.Top(i) && y <= FLayout.Bottom(i)) FPageClicked.emit(i);
    }
    return true;
}

bool TPreviewCanvas::on_key_press_event(GdkEventKey* event) {
    // The same 40 px that UpdateAdjustments gives the adjustments as their step. Keys not handled
    // here go on to the base class.
    const double step = 40;
    switch (event->keyval) {
    case GDK_KEY_Up: case GDK_KEY_KP_Up: ScrollBy(0, -step); return true;
    case GDK_KEY_Down: case GDK_KEY_KP_Down: ScrollBy(0, step); return true;
    case GDK_KEY_Left: case GDK_KEY_KP_Left: ScrollBy(-step, 0); return true;
    case GDK_KEY_Right: case GDK_KEY_KP_Right: ScrollBy(step, 0); return true;
    default: return Gtk::DrawingArea::on_key_press_event(event);
    }
}

} // namespace qm
