// The preview window: it composes the toolbar, the printer bar, the outline
// and the pages, runs modally, and keeps the current page, the view and the
// toolbar's state in step. Each of its jobs has a unit of its own beside this
// one: PreviewToolbar, PreviewNavigation (navigator and zoom), PreviewFind,
// PreviewOutline, PreviewFiles (open, save, export, quick export, print),
// PreviewPrinters (the printer probe) and PreviewKeys.
#include "preview/PreviewWindow.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <glibmm/main.h>

#include <algorithm>
#include <cmath>

#include "report/ReportModel.h"

namespace qm {
TPreviewWindow::TPreviewWindow(TfrxReport& report, Gtk::Window* parent)
    : FReport(report),
      FCanvas(report),
      FVScroll(FCanvas.VAdjustment(), Gtk::ORIENTATION_VERTICAL),
      FHScroll(FCanvas.HAdjustment(), Gtk::ORIENTATION_HORIZONTAL) {
    set_modal(true);
    if (parent) set_transient_for(*parent);
    // A label dialog's own caption names the kind of labels shown.
    if (parent && parent->get_modal()) FKind = parent->get_title();
    UpdateTitle();
    // Maximised; without a window manager (which does the maximising) the
    // window still opens as large as the work area.
    auto display = Gdk::Display::get_default();
    Glib::RefPtr<Gdk::Monitor> monitor;
    if (display) {
        if (parent && parent->get_window()) monitor = display->get_monitor_at_window(parent->get_window());
        if (!monitor) monitor = display->get_primary_monitor();
        if (!monitor && display->get_n_monitors() > 0) monitor = display->get_monitor(0);
    }
    if (monitor) {
        Gdk::Rectangle area;
        monitor->get_workarea(area);
        set_default_size(area.get_width(), area.get_height());
    } else {
        set_default_size(1024, 768);
    }
    maximize();

    BuildToolbar();
    BuildPrinterBar();

    BuildOutlineView();

    FCanvas.get_accessible()->set_name("Pages");
    FViewRow.pack_start(FCanvas, true, true);
    FViewRow.pack_start(FVScroll, false, false);
    FViewColumn.pack_start(FViewRow, true, true);
    FViewColumn.pack_start(FHScroll, false, false);
    FPaned.pack1(FOutlineScroll, false, false);
    FPaned.pack2(FViewColumn, true, false);

    FRoot.pack_start(FToolbar, false, false);
    FRoot.pack_start(FPrinterBar, false, false);
    FRoot.pack_start(FPaned, true, true);
    add(FRoot);

    FCanvas.VAdjustment()->signal_value_changed().connect(sigc::mem_fun(*this, &TPreviewWindow::OnScrolled));
    // The horizontal bar only when the pages are wider than the view. The
    // range changes while GTK lays the window out (the canvas fits its zoom
    // to its new size), and a box must not gain a child then: GTK would
    // give the bar a size it never worked out. So the bar comes and goes
    // once the layout is done.
    FCanvas.HAdjustment()->signal_changed().connect([this] {
        if (FHScrollUpdate.connected()) return;
        FHScrollUpdate = Glib::signal_idle().connect([this] {
            auto h = FCanvas.HAdjustment();
            FHScroll.set_visible(h->get_upper() - h->get_page_size() > 0.5);
            return false;
        });
    });
    FCanvas.signal_size_allocate().connect([this](Gtk::Allocation&) { ApplyFit(); }, true);
    FCanvas.signal_page_clicked().connect([this](std::size_t page) { SetCurrent(page, false); });
    FCanvas.signal_zoom_step().connect([this](int step) { step > 0 ? ZoomIn() : ZoomOut(); });

    FRoot.show_all();
    FHScroll.hide();
    // The arrow keys scroll the pages from the start.
    FCanvas.grab_focus();
    UpdateState();
    CheckPrinters();
}

TPreviewWindow::~TPreviewWindow() {
    FHScrollUpdate.disconnect();
    ForgetPrinterCheck();
    remove_mnemonic(GDK_KEY_z, FZoomMenu);
    remove_mnemonic(GDK_KEY_t, FOutlineButton);
}
void TPreviewWindow::Run() {
    show();
    present();
    if (!get_visible()) return;
    auto loop = Glib::MainLoop::create();
    auto connection = signal_hide().connect([loop] { loop->quit(); });
    loop->run();
    connection.disconnect();
}

// Only hides the window, which ends the loop in Run. The object stays until its owner destroys it.
void TPreviewWindow::Close() { hide(); }

bool TPreviewWindow::on_delete_event(GdkEventAny*) {
    Close();
    // True tells GTK that the event is dealt with, so closing by the window frame takes the same
    // path as Escape and the Close button.
    return true;
}

// ---------------------------------------------------------------- state
void TPreviewWindow::UpdateState() {
    const std::size_t n = PageCount();
    // The counter shows the current page unless the user is typing into it.
    if (!FPageEntry.has_focus()) FPageEntry.set_text(n ? std::to_string(FCurrent + 1) : "");
    FPageEntry.set_sensitive(n > 1);
    FPageTotal.set_text(n ? "of " + std::to_string(n) : "No pages");
    FPageTotal.get_accessible()->set_name(NavigatorText());
    FFirst.set_sensitive(FCurrent > 0);
    FPrior.set_sensitive(FCurrent > 0);
    FNext.set_sensitive(FCurrent + 1 < n);
    FLast.set_sensitive(FCurrent + 1 < n);
    FPrint.set_sensitive(n > 0);
    FExport.set_sensitive(n > 0);
    pbSave.set_sensitive(n > 0);
    pbExportQuick.set_sensitive(n > 0);
    const std::string percent = std::to_string(static_cast<long>(std::lround(Zoom() * 100))) + " %";
    if (FZoomText.get_text() != percent) FZoomText.set_text(percent);
    FZoomMenu.get_accessible()->set_name("Zoom " + percent);
    FZoomOut.set_sensitive(Zoom() > TPreviewCanvas::kMinZoom * 1.0001);
    FZoomIn.set_sensitive(Zoom() < TPreviewCanvas::kMaxZoom * 0.9999);
    FFindPrior.set_sensitive(!FHits.empty());
    FFindNext.set_sensitive(!FHits.empty());
    if (!FHits.empty()) {
        const auto it = std::lower_bound(FHits.begin(), FHits.end(), FCurrent);
        const std::string total = std::to_string(FHits.size());
        FFindStatus.set_text(it != FHits.end() && *it == FCurrent
                                 ? std::to_string(it - FHits.begin() + 1) + " of " + total
                                 : total + " found");
    }

    if (FOutlineBuilt && FCurrent < n) {
        FSyncing = true;
        auto path = Gtk::TreePath(std::to_string(FCurrent));
        FOutline.get_selection()->select(path);
        FOutline.scroll_to_row(path);
        FSyncing = false;
    }
}

void TPreviewWindow::SetCurrent(std::size_t page, bool scroll) {
    if (PageCount() == 0) return;
    // Callers may pass an index past the end: GoNext on the last of 5 pages passes 5, which
    // becomes 4. The return above keeps PageCount() - 1 from wrapping in an empty report.
    FCurrent = std::min(page, PageCount() - 1);
    FCanvas.SetCurrent(FCurrent);
    if (scroll) {
        // Scrolling changes the vertical adjustment and so calls OnScrolled. Near the end of the
        // report a page cannot reach the top of the view, and OnScrolled would then replace it
        // with the earlier page that stands there.
        FSyncing = true;
        FCanvas.ScrollToPage(FCurrent);
        FSyncing = false;
    }
    UpdateState();
}

void TPreviewWindow::OnScrolled() {
    // The user moved the view: the page at its top becomes the current one.
    if (FSyncing || PageCount() == 0) return;
    FCurrent = FCanvas.PageAtTop();
    FCanvas.SetCurrent(FCurrent);
    UpdateState();
}
void TPreviewWindow::ReportReplaced() {
    FSyncing = true;
    FOutlineStore->clear();
    FOutlineBuilt = false;
    FSyncing = false;
    if (OutlineShown()) BuildOutline();
    FCurrent = 0;
    FCanvas.Relayout();
    // No search: no hits, no highlight, no status (and the toolbar's state
    // also for a report without pages, which SetCurrent leaves alone).
    FSearch.set_text("");
    Find("");
    if (FFit != TFit::None) ApplyFit();
    SetCurrent(0, true);
}
// ---------------------------------------------------------------- entry point

void RunPreview(TfrxReport& report, Gtk::Window* parent) {
    TPreviewWindow window(report, parent);
    // Returns only once the window is hidden. The window is then destroyed, and a printer query
    // still waiting for its answer is cut loose.
    window.Run();
}

} // namespace qm
