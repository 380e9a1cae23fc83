// The preview's navigator (the page counter, first, previous, next, last,
// a typed page number) and its zoom (steps, 100 %, page width, whole page).
#include "preview/PreviewWindow.h"

#include <charconv>

#include "report/ReportModel.h"

namespace qm {

namespace {

// The zoom levels that Zoom in / Zoom out step through.
constexpr double kZoomSteps[] = {0.1, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0,
                                 4.0, 6.0, 8.0, 12.0, 16.0, 24.0, 32.0};

} // namespace

// ---------------------------------------------------------------- navigator

std::size_t TPreviewWindow::PageCount() const { return FReport.PageCount(); }

std::string TPreviewWindow::NavigatorText() const {
    if (PageCount() == 0) return "No pages";
    return "Page " + std::to_string(FCurrent + 1) + " of " + std::to_string(PageCount());
}

void TPreviewWindow::GoFirst() { SetCurrent(0, true); }
// The test keeps index 0 from being decremented.
void TPreviewWindow::GoPrior() { SetCurrent(FCurrent > 0 ? FCurrent - 1 : 0, true); }
void TPreviewWindow::GoNext() { SetCurrent(FCurrent + 1, true); }
void TPreviewWindow::GoLast() { SetCurrent(PageCount() ? PageCount() - 1 : 0, true); }
void TPreviewWindow::GoToPage(std::size_t page) { SetCurrent(page, true); }

bool TPreviewWindow::GoToTypedPage() {
    const std::string text = FPageEntry.get_text();
    const char* first = text.data();
    const char* last = first + text.size();
    while (first < last && *first == ' ') ++first;
    while (last > first && last[-1] == ' ') --last;
    unsigned long page = 0;
    // from_chars skips no blanks, hence the trimming above, and stops at the first non-digit, so
    // "12a" fails the end == last test; a number too large sets ec. With 20 pages, "12" leads to
    // index 11, while "0" and "21" are refused.
    const auto [end, ec] = std::from_chars(first, last, page);
    const bool ok = ec == std::errc() && end == last && page >= 1 && page <= PageCount();
    if (ok) {
        SetCurrent(page - 1, true);
    } else {
        FPageEntry.error_bell();
    }
    // Rewritten from FCurrent in either case, so a refused entry gives way to the page still
    // shown.
    FPageEntry.set_text(PageCount() ? std::to_string(FCurrent + 1) : "");
    FPageEntry.select_region(0, -1);
    return ok;
}

// ---------------------------------------------------------------- zoom

void TPreviewWindow::SetZoom(double zoom) {
    // An explicit zoom ends the fit; otherwise the next ApplyFit would override it.
    FFit = TFit::None;
    FSyncing = true;
    FCanvas.SetZoom(zoom, FCurrent);
    FSyncing = false;
    UpdateState();
}

void TPreviewWindow::ApplyFit() {
    if (FFit == TFit::None) return;
    FSyncing = true;
    // Goes to the canvas directly, because the window's own SetZoom would reset FFit and end the
    // fit. The fit is measured on the current page.
    FCanvas.SetZoom(FFit == TFit::Width ? FCanvas.FitWidthZoom(FCurrent) : FCanvas.FitPageZoom(FCurrent), FCurrent);
    FSyncing = false;
    SetCurrent(FCurrent, true);
}

void TPreviewWindow::ZoomIn() {
    const double z = Zoom();
    // The 0.01 % margin absorbs rounding: from 0.99999 the next step is 1.25, not 1.0 again. From
    // 1.1 it is also 1.25.
    for (double step : kZoomSteps)
        if (step > z * 1.0001) return SetZoom(step);
    SetZoom(TPreviewCanvas::kMaxZoom);
}

void TPreviewWindow::ZoomOut() {
    const double z = Zoom();
    // Searched from the largest step down, with the same margin: 1.1 goes to 1.0, and 1.00001 to
    // 0.75.
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < z * 0.9999) return SetZoom(*it);
    SetZoom(TPreviewCanvas::kMinZoom);
}

void TPreviewWindow::ZoomActualSize() { SetZoom(1.0); }

void TPreviewWindow::ZoomPageWidth() {
    // Set before the call, since ApplyFit does nothing while FFit is None.
    FFit = TFit::Width;
    ApplyFit();
}

void TPreviewWindow::ZoomWholePage() {
    FFit = TFit::Page;
    ApplyFit();
}

} // namespace qm
