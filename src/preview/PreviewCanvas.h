// The drawing surface of the preview: the report's pages as white paper on a
// grey background, stacked top to bottom. The canvas scrolls by its own
// adjustments (no widget as large as the report exists), and a draw renders
// only the pages that meet the area being drawn, so a report of any length
// costs the same to show.
#pragma once

#include <gtkmm/adjustment.h>
#include <gtkmm/drawingarea.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace qm {

class TfrxReport;
class TfrxReportPage;

// A page as the preview shows it at a zoom: the paper drawn by the page-render
// function, with the strips along a tape's edges that the printer cannot print
// tinted. The page's corner is at the context's origin.
void DrawPreviewPage(const Cairo::RefPtr<Cairo::Context>& cr, const TfrxReportPage& page, double zoom,
                     const std::string& highlight = {});

// Where each page sits at a zoom, in pixels of the canvas's content: pages
// one below the other with a gap above, between and below them. Across, the
// canvas places each page on its own (TPreviewCanvas::PageX), so the content
// is only as wide as the widest page needs. Zoom 1.0 shows a page at its real
// size on a 96 dpi screen (one report unit to one pixel).
class TPageLayout {
public:
    static constexpr double kGap = 16;   // px around and between pages

    void Build(const TfrxReport& report, double zoom);

    std::size_t Count() const { return FTop.size(); }
    double Top(std::size_t i) const { return FTop[i]; }
    double Bottom(std::size_t i) const { return FBottom[i]; }
    double Width(std::size_t i) const { return FWidth[i]; }
    double Height(std::size_t i) const { return FBottom[i] - FTop[i]; }
    double ContentWidth() const { return FContentWidth; }
    double ContentHeight() const { return FContentHeight; }

    // The pages whose band [Top, Bottom] meets [y0, y1], as [first, last)
    // (empty when none does). Binary search: pages are in order.
    std::pair<std::size_t, std::size_t> PagesIn(double y0, double y1) const;
    // The first page whose bottom edge lies below y (the last page past the end).
    std::size_t PageAt(double y) const;

private:
    std::vector<double> FTop, FBottom, FWidth;
    double FContentWidth = 0, FContentHeight = 0;
};

class TPreviewCanvas : public Gtk::DrawingArea {
public:
    static constexpr double kMinZoom = 0.1, kMaxZoom = 32.0;

    explicit TPreviewCanvas(TfrxReport& report);

    // The scroll positions; scroll bars beside the canvas share them.
    Glib::RefPtr<Gtk::Adjustment> HAdjustment() const { return FHAdj; }
    Glib::RefPtr<Gtk::Adjustment> VAdjustment() const { return FVAdj; }

    // Reads the report's pages again (after it changed).
    void Relayout();

    double Zoom() const { return FZoom; }
    // Sets the zoom (clamped to kMinZoom..kMaxZoom) and keeps the given page
    // where it was in the view.
    void SetZoom(double zoom, std::size_t anchorPage);
    // Zooms that fit one page into the visible area: its width, or all of it.
    double FitWidthZoom(std::size_t page) const;
    double FitPageZoom(std::size_t page) const;

    const TPageLayout& Layout() const { return FLayout; }
    double ViewWidth() const;
    double ViewHeight() const;
    // Scrolls so that the page stands at the top of the view (as far as the
    // end of the report allows).
    void ScrollToPage(std::size_t page);
    // The page at the top edge of the view.
    std::size_t PageAtTop() const;
    // A page's rectangle in widget coordinates at the current scroll position.
    Gdk::Rectangle PageRect(std::size_t page) const;
    // The widget x of a page's left edge. A page that fits across the view
    // stands in its middle, wherever the view is scrolled across; a wider one
    // starts one gap from the content's left edge and scrolls. A label metres
    // long thus never pushes the others out of sight.
    double PageX(std::size_t page) const;
    // True when the page is wider than the view (it scrolls across).
    bool PageWiderThanView(std::size_t page) const;

    // The page marked as current (drawn with a coloured frame).
    void SetCurrent(std::size_t page);
    // Cells containing this text are highlighted (empty: none).
    void SetHighlight(const std::string& text);
    const std::string& Highlight() const { return FHighlight; }

    // Draws the part [x0, x1] x [y0, y1] of the view (widget coordinates).
    void DrawView(const Cairo::RefPtr<Cairo::Context>& cr, double x0, double y0, double x1, double y1);

    // Pages rendered since the last reset, and the range [first, last) of the
    // last draw: what a draw really cost.
    std::size_t RenderedPageCount() const { return FRendered; }
    void ResetRenderedPageCount() { FRendered = 0; }
    std::pair<std::size_t, std::size_t> LastDrawnPages() const { return FLastDrawn; }
    std::size_t DrawCount() const { return FDraws; }

    // The user clicked on a page.
    sigc::signal<void, std::size_t>& signal_page_clicked() { return FPageClicked; }
    // Ctrl+wheel: +1 zoom in, -1 zoom out.
    sigc::signal<void, int>& signal_zoom_step() { return FZoomStep; }

protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
    void on_size_allocate(Gtk::Allocation& allocation) override;
    bool on_scroll_event(GdkEventScroll* event) override;
    bool on_button_press_event(GdkEventButton* event) override;
    bool on_button_release_event(GdkEventButton* event) override;
    bool on_motion_notify_event(GdkEventMotion* event) override;
    bool on_key_press_event(GdkEventKey* event) override;

private:
    void UpdateAdjustments();
    double OffsetY() const;   // widget y of content y 0
    void ScrollBy(double dx, double dy);

    TfrxReport& FReport;
    TPageLayout FLayout;
    double FZoom = 1.0;
    std::size_t FCurrent = 0;
    std::string FHighlight;
    Glib::RefPtr<Gtk::Adjustment> FHAdj, FVAdj;
    bool FDragging = false;
    double FDragX = 0, FDragY = 0, FDragStartX = 0, FDragStartY = 0;
    std::size_t FRendered = 0, FDraws = 0;
    std::pair<std::size_t, std::size_t> FLastDrawn{0, 0};
    sigc::signal<void, std::size_t> FPageClicked;
    sigc::signal<void, int> FZoomStep;
};

} // namespace qm
