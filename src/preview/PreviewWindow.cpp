#include "preview/PreviewWindow.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gtkmm/accellabel.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separator.h>
#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <glibmm/fileutils.h>
#include <glibmm/markup.h>

#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "preview/PrintUi.h"
#include "preview/RecentReports.h"
#include "report/Errors.h"
#include "report/ReportExport.h"
#include "report/ReportFile.h"
#include "report/ReportModel.h"
#include "report/Seam.h"
#include "report/TextMeasure.h"

namespace qm {

namespace {

// The zoom levels that Zoom in / Zoom out step through.
constexpr double kZoomSteps[] = {0.1, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0,
                                 4.0, 6.0, 8.0, 12.0, 16.0, 24.0, 32.0};

constexpr const char* kPngPrefix = "label-";
constexpr double kPngDpi = 300;

struct TOutlineColumns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<unsigned> Index;
    Gtk::TreeModelColumn<Glib::ustring> Number;
    Gtk::TreeModelColumn<Glib::ustring> Text;
    Gtk::TreeModelColumn<Glib::ustring> Tooltip;
    TOutlineColumns() { add(Index); add(Number); add(Text); add(Tooltip); }
};

const TOutlineColumns& OutlineColumns() {
    static const TOutlineColumns columns;
    return columns;
}

// A page's label text on one line: the cells' texts in order (repaired as
// the renderer draws them), line breaks and runs of blanks made single
// blanks, joined by " / ".
std::string PageText(const TfrxReportPage& page) {
    std::string text;
    for (const auto& memo : page.Memos()) {
        std::string cell;
        bool blank = false;
        for (char c : SanitizeUtf8(memo->Text)) {
            const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
            if (space) {
                blank = !cell.empty();
                continue;
            }
            if (blank) cell += ' ';
            blank = false;
            cell += c;
        }
        if (cell.empty()) continue;
        if (!text.empty()) text += " / ";
        text += cell;
    }
    return text;
}

std::string PageSizeText(const TfrxReportPage& page) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f × %.1f mm", page.PaperWidth, page.PaperHeight);
    return text;
}

// The outline's row and its tooltip, of a page whose label text (PageText)
// and size (PageSizeText) are already known.
std::string OutlineEntryOf(std::size_t page, std::string text, const std::string& size) {
    if (text.empty()) return "Page " + std::to_string(page + 1) + " · " + size;
    if (g_utf8_strlen(text.c_str(), -1) > static_cast<glong>(TPreviewWindow::kOutlineTextChars)) {
        const char* cut = g_utf8_offset_to_pointer(text.c_str(), TPreviewWindow::kOutlineTextChars - 1);
        text = text.substr(0, static_cast<std::size_t>(cut - text.c_str())) + "…";
    }
    return text + " · " + size;
}

std::string OutlineTooltipOf(std::size_t page, const std::string& text, const std::string& size) {
    return "Page " + std::to_string(page + 1) + " (" + size + ")" + (text.empty() ? "" : ": " + text);
}

bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                  std::tolower(static_cast<unsigned char>(b)); });
}

// Runs a step on a file; a fault is named in a message box and the preview
// goes on as it was. True when the step succeeded.
template <class TStep>
bool Reported(TStep&& step) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        Ui().ShowMessage(e.what());
        return false;
    }
}

// Cancel and the accept button, the latter the default; opened in the
// working folder.
void SetUpChooser(Gtk::FileChooserDialog& dialog, const std::string& accept) {
    dialog.add_button("_Cancel", Gtk::RESPONSE_CANCEL);
    dialog.add_button(accept, Gtk::RESPONSE_ACCEPT);
    dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
    dialog.set_current_folder(Glib::get_current_dir());
}

// The file (or folder) chosen, or "" when cancelled; the chooser is hidden
// once it was answered.
std::string RunChooser(Gtk::FileChooserDialog& dialog) {
    if (dialog.run() != Gtk::RESPONSE_ACCEPT) return "";
    std::string path = dialog.get_filename();
    dialog.hide();
    return path;
}

// The files whose names end in ext, in either case.
Glib::RefPtr<Gtk::FileFilter> ExtensionFilter(const std::string& name, const std::string& ext) {
    auto filter = Gtk::FileFilter::create();
    filter->set_name(name);
    filter->add_pattern("*" + ext);
    filter->add_pattern("*" + Glib::ustring(ext).uppercase());
    return filter;
}

// A save chooser opened in the working folder: the file chosen, or "" when
// cancelled. A name typed without the extension gets it, with the question
// the chooser asked for the name as typed asked again for this one.
std::string AskSaveName(Gtk::Window& parent, const std::string& title, const std::string& accept,
                        const std::string& name, const std::string& filterName, const std::string& ext) {
    Gtk::FileChooserDialog dialog(parent, title, Gtk::FILE_CHOOSER_ACTION_SAVE);
    SetUpChooser(dialog, accept);
    dialog.set_do_overwrite_confirmation(true);
    dialog.set_current_name(name);
    dialog.add_filter(ExtensionFilter(filterName, ext));
    std::string path = RunChooser(dialog);
    if (path.empty()) return "";
    if (!EndsWithNoCase(path, ext)) {
        path += ext;
        if (Glib::file_test(path, Glib::FILE_TEST_EXISTS) &&
            !Ui().Confirm(title, "\"" + Glib::path_get_basename(path) + "\" already exists. Replace it?"))
            return "";
    }
    return path;
}

} // namespace

const char* const TPreviewWindow::kNoPrinterText =
    "No printer is set up, so the print dialog offers only Print to File. To add your label printer, "
    "open the system's printer settings (Settings › Printers, or the CUPS page http://localhost:631) "
    "and add it there, then open the preview again. Export (PDF, PNG) and Print to File work without one.";

// The question to the print system, which answers from the main loop. The
// window may close before the answer comes: it then cuts the tie.
struct TPreviewWindow::TPrinterProbe {
    TPreviewWindow* Owner = nullptr;
    bool Found = false;

    static gboolean OnPrinter(GtkPrinter* printer, gpointer data) {
        auto* probe = static_cast<TPrinterProbe*>(data);
        if (!gtk_printer_is_virtual(printer)) probe->Found = true;   // "Print to File" is virtual
        return probe->Found;   // one real printer is enough
    }
    static void OnDone(gpointer data) {
        auto* probe = static_cast<TPrinterProbe*>(data);
        if (TPreviewWindow* w = probe->Owner) {
            w->FPrinterProbe = nullptr;
            if (!probe->Found && !NoPrinterNoticeClosed()) w->FPrinterBar.show();
        }
        delete probe;
    }
};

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

    FOutlineStore = Gtk::ListStore::create(OutlineColumns());
    FOutline.set_model(FOutlineStore);
    FOutline.append_column("Page", OutlineColumns().Number);
    if (auto* cell = dynamic_cast<Gtk::CellRendererText*>(FOutline.get_column_cell_renderer(0))) {
        cell->property_xalign() = 1.0;
        cell->property_foreground() = "#666666";
    }
    const int text = FOutline.append_column("Label", OutlineColumns().Text) - 1;
    if (auto* cell = dynamic_cast<Gtk::CellRendererText*>(FOutline.get_column_cell_renderer(text)))
        cell->property_ellipsize() = Pango::ELLIPSIZE_END;
    FOutline.get_column(text)->set_expand(true);
    FOutline.set_tooltip_column(3);
    FOutline.set_headers_visible(false);
    FOutline.set_enable_search(false);
    FOutline.get_selection()->signal_changed().connect(sigc::mem_fun(*this, &TPreviewWindow::OnOutlineSelection));
    FOutlineScroll.add(FOutline);
    FOutlineScroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    FOutlineScroll.set_size_request(240, -1);
    FOutlineScroll.set_no_show_all(true);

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
    if (FPrinterProbe) FPrinterProbe->Owner = nullptr;
    remove_mnemonic(GDK_KEY_z, FZoomMenu);
    remove_mnemonic(GDK_KEY_t, FOutlineButton);
}

Gtk::Button& TPreviewWindow::AddButton(Gtk::Button& button, const char* icon, const std::string& label,
                                       const std::string& tooltip) {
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
    FToolbar.pack_start(button, false, false);
    return button;
}

void TPreviewWindow::AddMenu(Gtk::MenuButton& button, Gtk::Menu& menu, const std::string& tooltip,
                             std::initializer_list<TMenuItem> items) {
    button.set_use_underline(true);
    button.set_relief(Gtk::RELIEF_NONE);
    button.set_focus_on_click(false);
    button.set_tooltip_text(tooltip);
    for (const TMenuItem& i : items) {
        auto* item = Gtk::make_managed<Gtk::MenuItem>(i.Label, true);
        item->signal_activate().connect(i.Action);
        if (auto* label = dynamic_cast<Gtk::AccelLabel*>(item->get_child()); label && i.AccelKey)
            label->set_accel(i.AccelKey, Gdk::ModifierType(0));
        menu.append(*item);
    }
    menu.show_all();
    button.set_popup(menu);
    FToolbar.pack_start(button, false, false);
}

void TPreviewWindow::AddSeparator() {
    auto* s = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL);
    FToolbar.pack_start(*s, false, false, 1);
}

// The toolbar, left to right: the report as a whole (print, export),
// navigator, zoom, find, outline; Close at the far end. Only Print, Export
// and Close carry text, so that the row fits a screen 1024 pixels wide with
// room to spare for more file commands.
void TPreviewWindow::BuildToolbar() {
    FToolbar.set_border_width(2);
    // Icon buttons a little narrower than the theme makes them. The style
    // goes to the screen once, not again (restyling every window) with
    // every preview.
    static const bool styled = [] {
        auto css = Gtk::CssProvider::create();
        css->load_from_data(".preview-toolbar button.image-button { padding-left: 3px; padding-right: 3px; }");
        Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css,
                                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return true;
    }();
    static_cast<void>(styled);
    FToolbar.get_style_context()->add_class("preview-toolbar");

    // ---- the report as a whole
    pbLoad.set_name("pbLoad");
    AddButton(pbLoad, "document-open-symbolic", "", "Open a saved report (Ctrl+O)").signal_clicked().connect([this] {
        btn_LoadClick();
    });
    pbSave.set_name("pbSave");
    AddButton(pbSave, "document-save-symbolic", "", "Save the report to print it again later (Ctrl+S)")
        .signal_clicked().connect([this] { btn_SaveClick(); });
    AddButton(FPrint, "document-print-symbolic", "_Print", "Print the report (Ctrl+P)")
        .signal_clicked().connect([this] { Print(); });
    FExport.set_label("_Export");
    AddMenu(FExport, FExportMenu, "Save the report as PDF or as PNG images",
            {{"_PDF…", [this] { btn_ExportPdfClick(); }}, {"P_NG images…", [this] { btn_ExportPngClick(); }}});
    pbExportQuick.set_name("pbExportQuick");
    AddButton(pbExportQuick, "document-send-symbolic", "", "Quick export: PDF into the Documents folder, no questions")
        .signal_clicked().connect([this] { ExportQuick(); });
    AddSeparator();

    // ---- navigator: the page counter takes a typed page number
    AddButton(FFirst, "go-first-symbolic", "", "First page (Home)").signal_clicked().connect([this] { GoFirst(); });
    AddButton(FPrior, "go-previous-symbolic", "", "Previous page (Page Up)").signal_clicked().connect([this] { GoPrior(); });
    FPageEntry.set_width_chars(4);
    FPageEntry.set_max_width_chars(6);
    FPageEntry.set_alignment(Gtk::ALIGN_END);
    FPageEntry.set_input_purpose(Gtk::INPUT_PURPOSE_DIGITS);
    FPageEntry.set_tooltip_text("Page number: type one and press Enter to go there");
    FPageEntry.get_accessible()->set_name("Page number");
    FPageEntry.signal_activate().connect([this] { GoToTypedPage(); });
    FPageEntry.signal_focus_out_event().connect([this](GdkEventFocus*) { UpdateState(); return false; }, false);
    FToolbar.pack_start(FPageEntry, false, false);
    FPageTotal.set_margin_start(4);
    FPageTotal.set_margin_end(2);
    FToolbar.pack_start(FPageTotal, false, false);
    AddButton(FNext, "go-next-symbolic", "", "Next page (Page Down)").signal_clicked().connect([this] { GoNext(); });
    AddButton(FLast, "go-last-symbolic", "", "Last page (End)").signal_clicked().connect([this] { GoLast(); });
    AddSeparator();

    // ---- zoom: the menu button shows only the zoom; Alt+Z opens it
    AddButton(FZoomOut, "zoom-out-symbolic", "", "Zoom out (-)").signal_clicked().connect([this] { ZoomOut(); });
    AddMenu(FZoomMenu, FZoomItems, "Zoom (Alt+Z)",
            {{"Zoom _in", [this] { ZoomIn(); }, GDK_KEY_plus},
             {"Zoom _out", [this] { ZoomOut(); }, GDK_KEY_minus},
             {"_100 %", [this] { ZoomActualSize(); }},
             {"Page _width", [this] { ZoomPageWidth(); }},
             {"W_hole page", [this] { ZoomWholePage(); }}});
    FZoomMenu.set_use_underline(false);
    // One label of a fixed width for the zoom in use: a new label made
    // while the view is being laid out (as a fit does) would not be shown.
    FZoomText.set_width_chars(6);
    FZoomText.show();
    if (FZoomMenu.get_child()) FZoomMenu.remove();
    FZoomMenu.add(FZoomText);
    add_mnemonic(GDK_KEY_z, FZoomMenu);
    AddButton(FZoomIn, "zoom-in-symbolic", "", "Zoom in (+)").signal_clicked().connect([this] { ZoomIn(); });
    AddSeparator();

    // ---- find
    FSearch.set_placeholder_text("Find");
    FSearch.set_tooltip_text("Find text in the labels (Ctrl+F; Escape leaves the search)");
    // Narrower than its natural 14 characters only when the window is.
    FSearch.set_width_chars(6);
    FSearch.set_max_width_chars(14);
    FSearch.get_accessible()->set_name("Find");
    FSearch.signal_search_changed().connect(sigc::mem_fun(*this, &TPreviewWindow::OnSearchChanged));
    FSearch.signal_activate().connect([this] {
        if (FSearch.get_text() != FCanvas.Highlight()) Find(FSearch.get_text());
        else FindNext();
    });
    FSearch.signal_next_match().connect([this] { FindNext(); });
    FSearch.signal_previous_match().connect([this] { FindPrior(); });
    FToolbar.pack_start(FSearch, false, false);
    AddButton(FFindPrior, "go-up-symbolic", "", "Previous hit (Shift+Enter)").signal_clicked().connect([this] { FindPrior(); });
    AddButton(FFindNext, "go-down-symbolic", "", "Next hit (Enter)").signal_clicked().connect([this] { FindNext(); });
    FFindStatus.set_width_chars(7);
    FFindStatus.set_xalign(0);
    FToolbar.pack_start(FFindStatus, false, false);
    AddSeparator();

    // ---- outline: a side-pane toggle, F9 or Alt+T
    FOutlineButton.set_image_from_icon_name("sidebar-show-symbolic", Gtk::ICON_SIZE_BUTTON);
    FOutlineButton.set_always_show_image(true);
    FOutlineButton.set_relief(Gtk::RELIEF_NONE);
    FOutlineButton.set_focus_on_click(false);
    FOutlineButton.set_tooltip_text("Outline: the list of pages (F9)");
    FOutlineButton.get_accessible()->set_name("Outline");
    add_mnemonic(GDK_KEY_t, FOutlineButton);
    FOutlineButton.signal_toggled().connect([this] { ShowOutline(FOutlineButton.get_active()); });
    FToolbar.pack_start(FOutlineButton, false, false);

    FClose.set_label("_Close");
    FClose.set_use_underline(true);
    FClose.set_tooltip_text("Close the preview (Escape, Ctrl+W)");
    FClose.signal_clicked().connect([this] { Close(); });
    FToolbar.pack_end(FClose, false, false);
}

void TPreviewWindow::BuildPrinterBar() {
    FPrinterBar.set_message_type(Gtk::MESSAGE_WARNING);
    FPrinterBar.set_show_close_button(true);
    FPrinterBar.signal_response().connect([this](int) { CloseNoPrinterNotice(); });
    FPrinterNotice.set_text(kNoPrinterText);
    FPrinterNotice.set_line_wrap(true);
    FPrinterNotice.set_xalign(0);
    // As wide as the window lets it be, not as wide as the text would like.
    FPrinterNotice.set_width_chars(20);
    FPrinterNotice.set_max_width_chars(120);
    FPrinterNotice.set_selectable(true);
    FPrinterNotice.set_can_focus(false);
    if (auto* area = dynamic_cast<Gtk::Container*>(FPrinterBar.get_content_area())) area->add(FPrinterNotice);
    FPrinterNotice.show();
    FPrinterBar.set_no_show_all(true);
}

bool& TPreviewWindow::NoPrinterNoticeClosed() {
    static bool closed = false;
    return closed;
}

void TPreviewWindow::CloseNoPrinterNotice() {
    NoPrinterNoticeClosed() = true;
    FPrinterBar.hide();
}

void TPreviewWindow::CheckPrinters() {
    // The answer may come at once, from inside the call.
    FPrinterProbe = new TPrinterProbe{this};
    gtk_enumerate_printers(&TPrinterProbe::OnPrinter, FPrinterProbe, &TPrinterProbe::OnDone, FALSE);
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

bool TPreviewWindow::GoToTypedPage() {
    const std::string text = FPageEntry.get_text();
    const char* first = text.data();
    const char* last = first + text.size();
    while (first < last && *first == ' ') ++first;
    while (last > first && last[-1] == ' ') --last;
    unsigned long page = 0;
    const auto [end, ec] = std::from_chars(first, last, page);
    const bool ok = ec == std::errc() && end == last && page >= 1 && page <= PageCount();
    if (ok) {
        SetCurrent(page - 1, true);
    } else {
        FPageEntry.error_bell();
    }
    FPageEntry.set_text(PageCount() ? std::to_string(FCurrent + 1) : "");
    FPageEntry.select_region(0, -1);
    return ok;
}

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
    const std::string term = FoldCase(text);
    for (std::size_t i = 0; i < PageCount(); ++i) {
        for (const auto& memo : FReport.Page(i).Memos()) {
            if (FoldCase(memo->Text).find(term) != std::string::npos) {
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
    return OutlineEntryOf(page, PageText(p), PageSizeText(p));
}

std::string TPreviewWindow::OutlineTooltip(const TfrxReport& report, std::size_t page) {
    const TfrxReportPage& p = report.Page(page);
    return OutlineTooltipOf(page, PageText(p), PageSizeText(p));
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
        row[OutlineColumns().Number] = std::to_string(i + 1);
        // The page's text and size once for both.
        const TfrxReportPage& p = FReport.Page(i);
        const std::string text = PageText(p), size = PageSizeText(p);
        row[OutlineColumns().Text] = OutlineEntryOf(i, text, size);
        row[OutlineColumns().Tooltip] = Glib::Markup::escape_text(OutlineTooltipOf(i, text, size));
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
    return Reported([&] { ExportPdf(FReport, path); FReport.NoteDelivered(); });
}

bool TPreviewWindow::ExportPngTo(const std::string& dir) {
    return Reported([&] { ExportPng(FReport, dir, kPngDpi, kPngPrefix); FReport.NoteDelivered(); });
}

void TPreviewWindow::btn_ExportPdfClick() {
    const std::string path = AskSaveName(*this, "Export PDF", "_Export", "labels.pdf", "PDF documents", ".pdf");
    if (!path.empty()) ExportPdfTo(path);
}

void TPreviewWindow::btn_ExportPngClick() {
    Gtk::FileChooserDialog dialog(*this, "Export PNG images to folder", Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER);
    // In the working folder, which is then the chosen one: Export writes
    // there at once, and a path typed there (starting with "/" or "~") is
    // taken with Enter.
    SetUpChooser(dialog, "_Export");
    const std::string dir = RunChooser(dialog);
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
    PrintFromPreview(FReport, this, FCurrent);
}

// ---------------------------------------------------------------- open, save, quick export

std::string TPreviewWindow::DocumentsFolder() {
    const char* docs = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    return docs && *docs ? docs : Glib::get_home_dir();
}

bool TPreviewWindow::OpenFrom(const std::string& path) {
    // LoadReport keeps the report as it was when it fails.
    if (!Reported([&] { LoadReport(path, FReport); })) return false;
    ShownFile(path);
    ReportReplaced();
    return true;
}

bool TPreviewWindow::SaveTo(const std::string& path) {
    if (!Reported([&] {
            SaveReport(FReport, path);
            FReport.NoteDelivered();
        }))
        return false;
    ShownFile(path);
    return true;
}

void TPreviewWindow::ShownFile(const std::string& path) {
    FReport.FileName = path;
    AddRecentReport(path);
    UpdateTitle();
}

void TPreviewWindow::UpdateTitle() {
    // The report's file once it has one, else the kind of labels made.
    const std::string what = !FReport.FileName.empty() ? Glib::path_get_basename(FReport.FileName) : FKind;
    set_title(what.empty() ? std::string("Preview") : what + " — Preview");
}

std::string TPreviewWindow::ExportQuick() {
    if (PageCount() == 0) return "";
    std::string path;
    Reported([&] {
        const std::string dir = DocumentsFolder();
        if (g_mkdir_with_parents(dir.c_str(), 0777) != 0)
            throw EReportError("Cannot create the folder \"" + dir + "\": " + std::strerror(errno));
        const std::string written = ExportPdfUnique(FReport, dir, ReportFileStem(FReport));
        FReport.NoteDelivered();
        Ui().ShowMessage("The labels were exported to \"" + written + "\".");
        path = written;
    });
    return path;
}

std::string AskReportFile(Gtk::Window& parent) {
    Gtk::FileChooserDialog dialog(parent, "Open report", Gtk::FILE_CHOOSER_ACTION_OPEN);
    SetUpChooser(dialog, "_Open");
    auto reports = ExtensionFilter("Quillmark reports", kReportFileExtension);
    reports->add_pattern("*.json");
    dialog.add_filter(reports);
    auto all = Gtk::FileFilter::create();
    all->set_name("All files");
    all->add_pattern("*");
    dialog.add_filter(all);
    return RunChooser(dialog);
}

void TPreviewWindow::btn_LoadClick() {
    const std::string path = AskReportFile(*this);
    if (!path.empty()) OpenFrom(path);
}

void TPreviewWindow::btn_SaveClick() {
    if (PageCount() == 0) return;
    const std::string path = AskSaveName(*this, "Save report", "_Save", ReportFileStem(FReport) + kReportFileExtension,
                                         "Quillmark reports", kReportFileExtension);
    if (!path.empty()) SaveTo(path);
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

// ---------------------------------------------------------------- keyboard

bool TPreviewWindow::on_key_press_event(GdkEventKey* event) {
    const guint state = event->state & gtk_accelerator_get_default_mod_mask();
    const bool ctrl = state == GDK_CONTROL_MASK;
    const guint key = gdk_keyval_to_lower(event->keyval);

    Gtk::Widget* focus = get_focus();
    const bool inEntry = focus == &FSearch || focus == &FPageEntry;
    if (event->keyval == GDK_KEY_Escape && state == 0) {
        // Escape first leaves the find field (cleared) or the page counter;
        // outside them it closes the preview.
        if (inEntry) LeaveEntry(focus == &FSearch);
        else Close();
        return true;
    }
    if (ctrl && key == GDK_KEY_w) {
        Close();
        return true;
    }
    if (event->keyval == GDK_KEY_F9 && state == 0) {
        ShowOutline(!OutlineShown());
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
    if (ctrl && key == GDK_KEY_o) {
        btn_LoadClick();
        return true;
    }
    if (ctrl && key == GDK_KEY_s) {
        btn_SaveClick();
        return true;
    }
    if (inEntry) {
        if (focus == &FSearch && (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) &&
            state == GDK_SHIFT_MASK) {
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
    return !inEntry && Gtk::Window::on_key_press_event(event);
}

void TPreviewWindow::LeaveEntry(bool clearSearch) {
    if (clearSearch) {
        FSearch.set_text("");
        Find("");
    }
    FCanvas.grab_focus();
    UpdateState();
}

// ---------------------------------------------------------------- entry point

void RunPreview(TfrxReport& report, Gtk::Window* parent) {
    TPreviewWindow window(report, parent);
    window.Run();
}

} // namespace qm
