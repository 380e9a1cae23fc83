#include "preview/PreviewWindow.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separator.h>
#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <glibmm/fileutils.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "preview/PrintUi.h"
#include "report/Errors.h"
#include "report/ReportExport.h"
#include "report/ReportModel.h"
#include "report/Seam.h"

namespace qm {

namespace {

// The zoom levels that Zoom in / Zoom out step through.
constexpr double kZoomSteps[] = {0.1, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0,
                                 4.0, 6.0, 8.0, 12.0, 16.0, 24.0, 32.0};

constexpr const char* kPngPrefix = "label-";
constexpr double kPngDpi = 300;

struct TOutlineColumns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<unsigned> Index;
    Gtk::TreeModelColumn<Glib::ustring> Text;
    TOutlineColumns() { add(Index); add(Text); }
};

const TOutlineColumns& OutlineColumns() {
    static const TOutlineColumns columns;
    return columns;
}

// Text folded for a case-insensitive comparison, the way the page renderer
// folds it for its highlight; cell texts that are not valid UTF-8 are
// repaired first so that folding never reads past them.
std::string Fold(const std::string& text) {
    gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
    gchar* folded = g_utf8_casefold(valid, -1);
    std::string result(folded);
    g_free(folded);
    g_free(valid);
    return result;
}

bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                  std::tolower(static_cast<unsigned char>(b)); });
}

} // namespace

TPreviewWindow::TPreviewWindow(TfrxReport& report, Gtk::Window* parent)
    : FReport(report),
      FCanvas(report),
      FVScroll(FCanvas.VAdjustment(), Gtk::ORIENTATION_VERTICAL),
      FHScroll(FCanvas.HAdjustment(), Gtk::ORIENTATION_HORIZONTAL) {
    set_title("Preview");
    set_modal(true);
    if (parent) set_transient_for(*parent);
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

    FOutlineStore = Gtk::ListStore::create(OutlineColumns());
    FOutline.set_model(FOutlineStore);
    FOutline.append_column("Page", OutlineColumns().Text);
    FOutline.set_headers_visible(false);
    FOutline.set_enable_search(false);
    FOutline.get_selection()->signal_changed().connect(sigc::mem_fun(*this, &TPreviewWindow::OnOutlineSelection));
    FOutlineScroll.add(FOutline);
    FOutlineScroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    FOutlineScroll.set_size_request(220, -1);
    FOutlineScroll.set_no_show_all(true);

    FCanvas.get_accessible()->set_name("Pages");
    FViewRow.pack_start(FCanvas, true, true);
    FViewRow.pack_start(FVScroll, false, false);
    FViewColumn.pack_start(FViewRow, true, true);
    FViewColumn.pack_start(FHScroll, false, false);
    FPaned.pack1(FOutlineScroll, false, false);
    FPaned.pack2(FViewColumn, true, false);

    FRoot.pack_start(FToolbar, false, false);
    FRoot.pack_start(FPaned, true, true);
    add(FRoot);

    FCanvas.VAdjustment()->signal_value_changed().connect(sigc::mem_fun(*this, &TPreviewWindow::OnScrolled));
    // The horizontal bar only when the pages are wider than the view.
    FCanvas.HAdjustment()->signal_changed().connect([this] {
        auto h = FCanvas.HAdjustment();
        FHScroll.set_visible(h->get_upper() - h->get_page_size() > 0.5);
    });
    FCanvas.signal_size_allocate().connect([this](Gtk::Allocation&) { ApplyFit(); }, true);
    FCanvas.signal_page_clicked().connect([this](std::size_t page) { SetCurrent(page, false); });
    FCanvas.signal_zoom_step().connect([this](int step) { step > 0 ? ZoomIn() : ZoomOut(); });

    FRoot.show_all();
    FHScroll.hide();
    // The arrow keys scroll the pages from the start.
    FCanvas.grab_focus();
    UpdateState();
}

TPreviewWindow::~TPreviewWindow() = default;

Gtk::Button& TPreviewWindow::AddButton(Gtk::Box& box, Gtk::Button& button, const char* icon,
                                       const std::string& label, const std::string& tooltip) {
    if (!label.empty()) {
        button.set_label(label);
        button.set_use_underline(true);
    }
    if (icon) {
        button.set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
        button.set_always_show_image(true);
    }
    if (!tooltip.empty()) button.set_tooltip_text(tooltip);
    // Icon-only buttons still need a name for screen readers.
    if (label.empty()) button.get_accessible()->set_name(tooltip);
    button.set_relief(Gtk::RELIEF_NONE);
    button.set_focus_on_click(false);
    box.pack_start(button, false, false);
    return button;
}

void TPreviewWindow::AddMenu(Gtk::MenuButton& button, Gtk::Menu& menu, const std::string& tooltip,
                             std::initializer_list<std::pair<const char*, std::function<void()>>> items) {
    button.set_use_underline(true);
    button.set_relief(Gtk::RELIEF_NONE);
    button.set_focus_on_click(false);
    button.set_tooltip_text(tooltip);
    for (const auto& [label, action] : items) {
        auto* item = Gtk::make_managed<Gtk::MenuItem>(label, true);
        item->signal_activate().connect(action);
        menu.append(*item);
    }
    menu.show_all();
    button.set_popup(menu);
    FToolbar.pack_start(button, false, false);
}

void TPreviewWindow::BuildToolbar() {
    auto separator = [this] {
        auto* s = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL);
        FToolbar.pack_start(*s, false, false, 1);
    };
    FToolbar.set_border_width(2);

    AddButton(FToolbar, FPrint, "document-print", "_Print", "Print the report (Ctrl+P)")
        .signal_clicked().connect([this] { Print(); });
    AddButton(FToolbar, FPageSetup, "document-page-setup", "Page set_up", "Paper and printer options for the next print")
        .signal_clicked().connect([this] { PageSetup(); });

    FExport.set_label("_Export");
    AddMenu(FExport, FExportMenu, "Save the report as PDF or as PNG images",
            {{"_PDF…", [this] { btn_ExportPdfClick(); }}, {"P_NG images…", [this] { btn_ExportPngClick(); }}});
    separator();

    AddButton(FToolbar, FFirst, "go-first", "", "First page (Home)").signal_clicked().connect([this] { GoFirst(); });
    AddButton(FToolbar, FPrior, "go-previous", "", "Previous page (Page Up)").signal_clicked().connect([this] { GoPrior(); });
    FNavigator.set_width_chars(15);
    FToolbar.pack_start(FNavigator, false, false);
    AddButton(FToolbar, FNext, "go-next", "", "Next page (Page Down)").signal_clicked().connect([this] { GoNext(); });
    AddButton(FToolbar, FLast, "go-last", "", "Last page (End)").signal_clicked().connect([this] { GoLast(); });
    separator();

    AddButton(FToolbar, FZoomOut, "zoom-out", "", "Zoom out (-)").signal_clicked().connect([this] { ZoomOut(); });
    AddMenu(FZoomMenu, FZoomItems, "Zoom",
            {{"Zoom _in", [this] { ZoomIn(); }},
             {"Zoom _out", [this] { ZoomOut(); }},
             {"_100 %", [this] { ZoomActualSize(); }},
             {"Page _width", [this] { ZoomPageWidth(); }},
             {"W_hole page", [this] { ZoomWholePage(); }}});
    AddButton(FToolbar, FZoomIn, "zoom-in", "", "Zoom in (+)").signal_clicked().connect([this] { ZoomIn(); });
    separator();

    FSearch.set_placeholder_text("Find");
    FSearch.set_tooltip_text("Find text in the labels (Ctrl+F)");
    FSearch.set_width_chars(14);
    FSearch.get_accessible()->set_name("Find");
    FSearch.signal_search_changed().connect(sigc::mem_fun(*this, &TPreviewWindow::OnSearchChanged));
    FSearch.signal_activate().connect([this] {
        if (FSearch.get_text() != FCanvas.Highlight()) Find(FSearch.get_text());
        else FindNext();
    });
    FSearch.signal_next_match().connect([this] { FindNext(); });
    FSearch.signal_previous_match().connect([this] { FindPrior(); });
    FToolbar.pack_start(FSearch, false, false);
    AddButton(FToolbar, FFindPrior, "go-up", "", "Previous hit (Shift+Enter)").signal_clicked().connect([this] { FindPrior(); });
    AddButton(FToolbar, FFindNext, "go-down", "", "Next hit (Enter)").signal_clicked().connect([this] { FindNext(); });
    FFindStatus.set_width_chars(9);
    FToolbar.pack_start(FFindStatus, false, false);
    separator();

    FOutlineButton.set_label("Ou_tline");
    FOutlineButton.set_use_underline(true);
    FOutlineButton.set_relief(Gtk::RELIEF_NONE);
    FOutlineButton.set_focus_on_click(false);
    FOutlineButton.set_tooltip_text("List of pages");
    FOutlineButton.signal_toggled().connect([this] { ShowOutline(FOutlineButton.get_active()); });
    FToolbar.pack_start(FOutlineButton, false, false);

    FClose.set_label("_Close");
    FClose.set_use_underline(true);
    FClose.set_tooltip_text("Close the preview (Escape)");
    FClose.signal_clicked().connect([this] { Close(); });
    FToolbar.pack_end(FClose, false, false);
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

void TPreviewWindow::Close() { hide(); }

bool TPreviewWindow::on_delete_event(GdkEventAny*) {
    Close();
    return true;
}

// ---------------------------------------------------------------- state

std::size_t TPreviewWindow::PageCount() const { return FReport.PageCount(); }

std::string TPreviewWindow::NavigatorText() const {
    if (PageCount() == 0) return "No pages";
    return "Page " + std::to_string(FCurrent + 1) + " of " + std::to_string(PageCount());
}

void TPreviewWindow::UpdateState() {
    const std::size_t n = PageCount();
    FNavigator.set_text(NavigatorText());
    FFirst.set_sensitive(FCurrent > 0);
    FPrior.set_sensitive(FCurrent > 0);
    FNext.set_sensitive(FCurrent + 1 < n);
    FLast.set_sensitive(FCurrent + 1 < n);
    FPrint.set_sensitive(n > 0);
    FExport.set_sensitive(n > 0);
    FZoomMenu.set_label("_Zoom " + std::to_string(static_cast<long>(std::lround(Zoom() * 100))) + " %");
    FZoomOut.set_sensitive(Zoom() > TPreviewCanvas::kMinZoom * 1.0001);
    FZoomIn.set_sensitive(Zoom() < TPreviewCanvas::kMaxZoom * 0.9999);
    FFindPrior.set_sensitive(!FHits.empty());
    FFindNext.set_sensitive(!FHits.empty());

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
    FCurrent = std::min(page, PageCount() - 1);
    FCanvas.SetCurrent(FCurrent);
    if (scroll) {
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

// ---------------------------------------------------------------- navigator

void TPreviewWindow::GoFirst() { SetCurrent(0, true); }
void TPreviewWindow::GoPrior() { SetCurrent(FCurrent > 0 ? FCurrent - 1 : 0, true); }
void TPreviewWindow::GoNext() { SetCurrent(FCurrent + 1, true); }
void TPreviewWindow::GoLast() { SetCurrent(PageCount() ? PageCount() - 1 : 0, true); }
void TPreviewWindow::GoToPage(std::size_t page) { SetCurrent(page, true); }

// ---------------------------------------------------------------- zoom

void TPreviewWindow::SetZoom(double zoom) {
    FFit = TFit::None;
    FSyncing = true;
    FCanvas.SetZoom(zoom, FCurrent);
    FSyncing = false;
    UpdateState();
}

void TPreviewWindow::ApplyFit() {
    if (FFit == TFit::None) return;
    FSyncing = true;
    FCanvas.SetZoom(FFit == TFit::Width ? FCanvas.FitWidthZoom(FCurrent) : FCanvas.FitPageZoom(FCurrent), FCurrent);
    FSyncing = false;
    SetCurrent(FCurrent, true);
}

void TPreviewWindow::ZoomIn() {
    const double z = Zoom();
    for (double step : kZoomSteps)
        if (step > z * 1.0001) return SetZoom(step);
    SetZoom(TPreviewCanvas::kMaxZoom);
}

void TPreviewWindow::ZoomOut() {
    const double z = Zoom();
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < z * 0.9999) return SetZoom(*it);
    SetZoom(TPreviewCanvas::kMinZoom);
}

void TPreviewWindow::ZoomActualSize() { SetZoom(1.0); }

void TPreviewWindow::ZoomPageWidth() {
    FFit = TFit::Width;
    ApplyFit();
}

void TPreviewWindow::ZoomWholePage() {
    FFit = TFit::Page;
    ApplyFit();
}

// ---------------------------------------------------------------- find

bool TPreviewWindow::Find(const std::string& text) {
    FHits.clear();
    FCanvas.SetHighlight(text);
    FSearch.get_style_context()->remove_class("error");
    if (text.empty()) {
        FFindStatus.set_text("");
        UpdateState();
        return false;
    }
    const std::string term = Fold(text);
    for (std::size_t i = 0; i < PageCount(); ++i) {
        for (const auto& memo : FReport.Page(i).Memos()) {
            if (Fold(memo->Text).find(term) != std::string::npos) {
                FHits.push_back(i);
                break;
            }
        }
    }
    if (FHits.empty()) {
        FFindStatus.set_text("Not found");
        FSearch.get_style_context()->add_class("error");
        UpdateState();
        return false;
    }
    FFindStatus.set_text("");
    auto it = std::lower_bound(FHits.begin(), FHits.end(), FCurrent);
    SetCurrent(it != FHits.end() ? *it : FHits.front(), true);
    return true;
}

void TPreviewWindow::FindNext() {
    if (FHits.empty()) return;
    auto it = std::upper_bound(FHits.begin(), FHits.end(), FCurrent);
    SetCurrent(it != FHits.end() ? *it : FHits.front(), true);
}

void TPreviewWindow::FindPrior() {
    if (FHits.empty()) return;
    auto it = std::lower_bound(FHits.begin(), FHits.end(), FCurrent);
    SetCurrent(it != FHits.begin() ? *std::prev(it) : FHits.back(), true);
}

void TPreviewWindow::OnSearchChanged() { Find(FSearch.get_text()); }

// ---------------------------------------------------------------- outline

std::string TPreviewWindow::OutlineEntry(const TfrxReport& report, std::size_t page) {
    const TfrxReportPage& p = report.Page(page);
    char text[96];
    std::snprintf(text, sizeof text, "Page %zu (%.1f × %.1f mm)", page + 1, p.PaperWidth, p.PaperHeight);
    return text;
}

std::vector<std::string> TPreviewWindow::OutlineEntries() const {
    std::vector<std::string> entries;
    entries.reserve(PageCount());
    for (std::size_t i = 0; i < PageCount(); ++i) entries.push_back(OutlineEntry(FReport, i));
    return entries;
}

void TPreviewWindow::BuildOutline() {
    if (FOutlineBuilt) return;
    FSyncing = true;
    // Filled while detached from the view: far quicker for long reports.
    FOutline.unset_model();
    for (std::size_t i = 0; i < PageCount(); ++i) {
        auto row = *FOutlineStore->append();
        row[OutlineColumns().Index] = static_cast<unsigned>(i);
        row[OutlineColumns().Text] = OutlineEntry(FReport, i);
    }
    FOutline.set_model(FOutlineStore);
    FSyncing = false;
    FOutlineBuilt = true;
}

void TPreviewWindow::ShowOutline(bool show) {
    if (FOutlineButton.get_active() != show) {
        FOutlineButton.set_active(show);   // comes back here through "toggled"
        return;
    }
    if (show) {
        BuildOutline();
        FOutline.show();
        FOutlineScroll.show();
        UpdateState();
    } else {
        FOutlineScroll.hide();
    }
}

void TPreviewWindow::OnOutlineSelection() {
    if (FSyncing) return;
    auto it = FOutline.get_selection()->get_selected();
    if (!it) return;
    SetCurrent((*it)[OutlineColumns().Index], true);
}

// ---------------------------------------------------------------- export and print

bool TPreviewWindow::ExportPdfTo(const std::string& path) {
    try {
        ExportPdf(FReport, path);
        return true;
    } catch (const std::exception& e) {
        Ui().ShowMessage(e.what());
        return false;
    }
}

bool TPreviewWindow::ExportPngTo(const std::string& dir) {
    try {
        ExportPng(FReport, dir, kPngDpi, kPngPrefix);
        return true;
    } catch (const std::exception& e) {
        Ui().ShowMessage(e.what());
        return false;
    }
}

void TPreviewWindow::btn_ExportPdfClick() {
    Gtk::FileChooserDialog dialog(*this, "Export PDF", Gtk::FILE_CHOOSER_ACTION_SAVE);
    dialog.add_button("_Cancel", Gtk::RESPONSE_CANCEL);
    dialog.add_button("_Export", Gtk::RESPONSE_ACCEPT);
    dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
    dialog.set_do_overwrite_confirmation(true);
    dialog.set_current_name("labels.pdf");
    auto filter = Gtk::FileFilter::create();
    filter->set_name("PDF documents");
    filter->add_pattern("*.pdf");
    filter->add_pattern("*.PDF");
    dialog.add_filter(filter);
    if (dialog.run() != Gtk::RESPONSE_ACCEPT) return;
    std::string path = dialog.get_filename();
    dialog.hide();
    if (path.empty()) return;
    if (!EndsWithNoCase(path, ".pdf")) {
        path += ".pdf";
        // The chooser asked about the name as typed, not about this one.
        if (Glib::file_test(path, Glib::FILE_TEST_EXISTS) &&
            !Ui().Confirm("Export PDF", "\"" + Glib::path_get_basename(path) + "\" already exists. Replace it?"))
            return;
    }
    ExportPdfTo(path);
}

void TPreviewWindow::btn_ExportPngClick() {
    Gtk::FileChooserDialog dialog(*this, "Export PNG images to folder", Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER);
    dialog.add_button("_Cancel", Gtk::RESPONSE_CANCEL);
    dialog.add_button("_Export", Gtk::RESPONSE_ACCEPT);
    dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
    if (dialog.run() != Gtk::RESPONSE_ACCEPT) return;
    const std::string dir = dialog.get_filename();
    dialog.hide();
    if (dir.empty()) return;
    // The export replaces these, and removes those of an earlier, longer run.
    const std::size_t existing = PngExportsIn(dir, kPngPrefix).size();
    if (existing > 0 &&
        !Ui().Confirm("Export PNG", "The folder already holds " +
                                        (existing == 1 ? std::string("1 PNG file") : std::to_string(existing) + " PNG files") +
                                        " of an earlier export (" + kPngPrefix + "0001.png and following). Replace " +
                                        (existing == 1 ? "it?" : "them?")))
        return;
    ExportPngTo(dir);
}

void TPreviewWindow::Print() {
    if (PageCount() == 0) return;
    PrintFromPreview(FReport, this);
}

void TPreviewWindow::PageSetup() { PageSetupFromPreview(this); }

// ---------------------------------------------------------------- keyboard

bool TPreviewWindow::on_key_press_event(GdkEventKey* event) {
    const guint state = event->state & gtk_accelerator_get_default_mod_mask();
    const bool ctrl = state == GDK_CONTROL_MASK;
    const guint key = gdk_keyval_to_lower(event->keyval);

    if (event->keyval == GDK_KEY_Escape && state == 0) {
        Close();
        return true;
    }
    if (ctrl && key == GDK_KEY_f) {
        FSearch.grab_focus();
        return true;
    }
    if (ctrl && key == GDK_KEY_p) {
        Print();
        return true;
    }
    const bool inSearch = get_focus() == &FSearch;
    if (inSearch) {
        if ((event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) && state == GDK_SHIFT_MASK) {
            FindPrior();
            return true;
        }
        // The entry takes its own keys (Home, End, +, -) first.
        if (Gtk::Window::on_key_press_event(event)) return true;
    }
    if (state == 0 || state == GDK_SHIFT_MASK || ctrl) {
        switch (event->keyval) {
        case GDK_KEY_Page_Up: case GDK_KEY_KP_Page_Up: GoPrior(); return true;
        case GDK_KEY_Page_Down: case GDK_KEY_KP_Page_Down: GoNext(); return true;
        case GDK_KEY_Home: case GDK_KEY_KP_Home: GoFirst(); return true;
        case GDK_KEY_End: case GDK_KEY_KP_End: GoLast(); return true;
        case GDK_KEY_plus: case GDK_KEY_KP_Add: case GDK_KEY_equal: ZoomIn(); return true;
        case GDK_KEY_minus: case GDK_KEY_KP_Subtract: ZoomOut(); return true;
        default: break;
        }
    }
    return !inSearch && Gtk::Window::on_key_press_event(event);
}

// ---------------------------------------------------------------- entry point

void RunPreview(TfrxReport& report, Gtk::Window* parent) {
    TPreviewWindow window(report, parent);
    window.Run();
}

} // namespace qm
