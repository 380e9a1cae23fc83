// The preview's Print and Page setup buttons.
//
// The GTK print dialog picks the printer, copies, page range and the
// driver's own options; the job itself goes through PrintReport, the same
// path quillmark-batch --print takes, so every page prints at its own paper
// size whatever paper the dialog shows.
#include "preview/PrintUi.h"

#include "print/ReportPrinter.h"
#include "report/Errors.h"
#include "report/ReportExport.h"
#include "report/ReportModel.h"
#include "report/Seam.h"

#include <gtkmm.h>
#include <gtkmm/pagesetupunixdialog.h>
#include <gtkmm/printunixdialog.h>

namespace qm {

namespace {

// What the user chose last, kept for the rest of the run: page setup and
// printer options apply to the next print.
Glib::RefPtr<Gtk::PrintSettings>& KeptSettings() {
    static Glib::RefPtr<Gtk::PrintSettings> s;
    if (!s) s = Gtk::PrintSettings::create();
    return s;
}
Glib::RefPtr<Gtk::PageSetup>& KeptPageSetup() {
    static Glib::RefPtr<Gtk::PageSetup> p;
    if (!p) p = Gtk::PageSetup::create();
    return p;
}

// GTK's CUPS backend keeps the driver's options as "cups-<option>".
std::map<std::string, std::string> DriverOptions(const Glib::RefPtr<Gtk::PrintSettings>& settings) {
    std::map<std::string, std::string> options;
    settings->setting_foreach([&](const Glib::ustring& key, const Glib::ustring& value) {
        const std::string k = key;
        if (k.rfind("cups-", 0) == 0 && k.size() > 5 && !value.empty())
            options[k.substr(5)] = value;
    });
    return options;
}

std::vector<std::size_t> ChosenPages(const Glib::RefPtr<Gtk::PrintSettings>& settings, std::size_t count) {
    std::vector<std::size_t> pages;
    if (settings->get_print_pages() != Gtk::PRINT_PAGES_RANGES) return pages;
    for (const Gtk::PrintSettings::PageRange& r : settings->get_page_ranges()) {
        const int last = std::min<int>(r.end, static_cast<int>(count) - 1);
        for (int i = std::max(0, r.start); i <= last; ++i) pages.push_back(static_cast<std::size_t>(i));
    }
    if (pages.empty())
        throw EReportError("The page range names no page of this report (it has " + std::to_string(count) +
                           (count == 1 ? " page)." : " pages)."));
    return pages;
}

} // namespace

void PrintFromPreview(TfrxReport& report, Gtk::Window* parent) {
    if (report.PageCount() == 0) {
        Ui().ShowMessage("The report has no pages to print.");
        return;
    }
    Glib::RefPtr<Gtk::PrintSettings> kept = KeptSettings()->copy();
    // The system's default printer is preselected every time.
    kept->unset(Gtk::PrintSettings::Keys::PRINTER);
    kept->set_print_pages(Gtk::PRINT_PAGES_ALL);

    Gtk::PrintUnixDialog dialog("Print");
    if (parent) dialog.set_transient_for(*parent);
    dialog.set_settings(kept);
    dialog.set_page_setup(KeptPageSetup());
    dialog.set_embed_page_setup(false);
    dialog.set_manual_capabilities(Gtk::PRINT_CAPABILITY_COPIES | Gtk::PRINT_CAPABILITY_COLLATE);
    dialog.set_has_selection(false);
    if (dialog.run() != Gtk::RESPONSE_OK) return;
    dialog.hide();

    Glib::RefPtr<Gtk::Printer> printer = dialog.get_selected_printer();
    Glib::RefPtr<Gtk::PrintSettings> settings = dialog.get_settings();
    try {
        if (!printer) throw EReportError("No printer was chosen.");
        std::vector<std::size_t> pages = ChosenPages(settings, report.PageCount());
        if (printer->is_virtual()) {
            // "Print to File": the same PDF the printer would get.
            const std::string uri = settings->get(Gtk::PrintSettings::Keys::OUTPUT_URI);
            const std::string path = uri.empty() ? std::string() : Glib::filename_from_uri(uri);
            if (path.empty()) throw EReportError("No file was chosen to print to.");
            if (pages.empty())
                for (std::size_t i = 0; i < report.PageCount(); ++i) pages.push_back(i);
            ExportPdfPages(report, pages, path);
        } else {
            TPrintRequest request;
            request.Printer = printer->get_name();
            request.Copies = std::max(1, settings->get_n_copies());
            request.Pages = pages;
            request.Collate = settings->get_collate();
            request.Options = DriverOptions(settings);
            PrintReport(report, request);
        }
        KeptSettings() = settings;
        KeptPageSetup() = dialog.get_page_setup();
    } catch (const Exception& e) {
        Ui().ShowMessage(e.what());
    } catch (const Glib::Error& e) {
        Ui().ShowMessage(e.what());
    }
}

void PageSetupFromPreview(Gtk::Window* parent) {
    GtkPageSetup* chosen = gtk_print_run_page_setup_dialog(parent ? parent->gobj() : nullptr,
                                                           KeptPageSetup()->gobj(), KeptSettings()->gobj());
    if (chosen) KeptPageSetup() = Glib::wrap(chosen);   // a new object: the wrapper takes it over
}

} // namespace qm
