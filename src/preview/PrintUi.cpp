// The preview's Print button.
//
// The GTK print dialog picks the printer, page range, copies and the
// driver's own options; the job itself goes through PrintReport, the same
// path quillmark-batch --print takes, so every page prints at its own paper
// size whatever paper the dialog shows. "Print to File" writes the same
// pages in the same order (PrintSequence: copies, collation, reverse).
#include "preview/PrintUi.h"

#include "print/ReportPrinter.h"
#include "report/Errors.h"
#include "report/ReportExport.h"
#include "report/ReportModel.h"
#include "report/Seam.h"

#include <gtkmm.h>
#include <gtkmm/printunixdialog.h>
#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <cstring>

namespace qm {

namespace {

// What the user chose last, kept for the rest of the run: printer options
// apply to the next print.
Glib::RefPtr<Gtk::PrintSettings>& KeptSettings() {
    static Glib::RefPtr<Gtk::PrintSettings> s;
    if (!s) s = Gtk::PrintSettings::create();
    return s;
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

// ---- the tape printer's options (the driver's own, from its PPD)
//
// GTK's print dialog shows the options the chosen queue's PPD offers (Auto
// Cut, Auto Eject, Half Cut, Cut every, Mirror Print ...) with the queue's
// defaults, and hands the choice back as "cups-<option>" settings; a queue
// without any (an A4 printer) shows none. GTK sets a printer's options from
// the dialog's settings when that printer is selected, so the dialog is
// given, as each printer is selected, the options last chosen for that
// printer in this run: no queue starts with what was chosen for another.

std::map<std::string, std::map<std::string, std::string>>& KeptQueueOptions() {
    static std::map<std::string, std::map<std::string, std::string>> kept;
    return kept;
}

void DropQueueOptions(const Glib::RefPtr<Gtk::PrintSettings>& settings) {
    std::vector<Glib::ustring> keys;
    settings->setting_foreach([&](const Glib::ustring& key, const Glib::ustring&) {
        if (key.raw().rfind("cups-", 0) == 0) keys.push_back(key);
    });
    for (const Glib::ustring& k : keys) settings->unset(k);
}

GtkWidget* FindById(GtkWidget* root, const char* id);

class TKeptQueueOptions {
public:
    explicit TKeptQueueOptions(Gtk::PrintUnixDialog& dialog) : FDialog(dialog) {
        GtkWidget* view = FindById(GTK_WIDGET(dialog.gobj()), "printer_treeview");
        if (!view || !GTK_IS_TREE_VIEW(view)) return;
        FSelection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
        // A hook runs before the handlers of the signal, so before the
        // dialog's own, which builds the printer's options from the
        // settings when it already knows the printer's details.
        FSignal = g_signal_lookup("changed", GTK_TYPE_TREE_SELECTION);
        FHook = g_signal_add_emission_hook(FSignal, 0, &TKeptQueueOptions::Changed, this, nullptr);
    }
    ~TKeptQueueOptions() {
        if (FHook) g_signal_remove_emission_hook(FSignal, FHook);
    }
    TKeptQueueOptions(const TKeptQueueOptions&) = delete;
    TKeptQueueOptions& operator=(const TKeptQueueOptions&) = delete;

    static void Keep(const std::string& queue, const std::map<std::string, std::string>& options) {
        KeptQueueOptions()[queue] = options;
    }

private:
    static gboolean Changed(GSignalInvocationHint*, guint, const GValue* params, gpointer data) {
        auto* self = static_cast<TKeptQueueOptions*>(data);
        if (g_value_get_object(&params[0]) == self->FSelection) self->Selected();
        return TRUE;   // stay hooked
    }

    void Selected() {
        const std::string name = SelectedName();
        if (name.empty() || name == FLast) return;
        FLast = name;
        Glib::RefPtr<Gtk::PrintSettings> settings = FDialog.get_settings();
        DropQueueOptions(settings);
        auto it = KeptQueueOptions().find(name);
        if (it != KeptQueueOptions().end())
            for (const auto& [option, value] : it->second) settings->set("cups-" + option, value);
        settings->set_printer(name);   // the printer stays selected
        FDialog.set_settings(settings);
    }

    // The printer of the selected row (the dialog's selected printer is
    // set only once its details are known).
    std::string SelectedName() const {
        GtkTreeModel* model = nullptr;
        GtkTreeIter it;
        if (!gtk_tree_selection_get_selected(FSelection, &model, &it)) return {};
        for (int col = 0; col < gtk_tree_model_get_n_columns(model); ++col) {
            if (!g_type_is_a(gtk_tree_model_get_column_type(model, col), G_TYPE_OBJECT)) continue;
            GObject* object = nullptr;
            gtk_tree_model_get(model, &it, col, &object, -1);
            if (!object) continue;
            std::string name;
            if (GTK_IS_PRINTER(object) && !gtk_printer_is_virtual(GTK_PRINTER(object)))
                name = gtk_printer_get_name(GTK_PRINTER(object));
            const bool printer = GTK_IS_PRINTER(object);
            g_object_unref(object);
            if (printer) return name;
        }
        return {};
    }

    Gtk::PrintUnixDialog& FDialog;
    GtkTreeSelection* FSelection = nullptr;
    guint FSignal = 0;
    gulong FHook = 0;
    std::string FLast;
};

// The pages chosen in the dialog; empty for all of them (TPrintRequest::Pages).
std::vector<std::size_t> ChosenPages(const Glib::RefPtr<Gtk::PrintSettings>& settings, std::size_t count,
                                     std::size_t current) {
    std::vector<std::size_t> pages;
    switch (settings->get_print_pages()) {
    case Gtk::PRINT_PAGES_CURRENT:
        if (current < count) pages.push_back(current);
        break;
    case Gtk::PRINT_PAGES_RANGES:
        for (const Gtk::PrintSettings::PageRange& r : settings->get_page_ranges()) {
            const int last = std::min<int>(r.end, static_cast<int>(count) - 1);
            for (int i = std::max(0, r.start); i <= last; ++i) pages.push_back(static_cast<std::size_t>(i));
        }
        if (pages.empty())
            throw EReportError("The page range names no page of this report (it has " + std::to_string(count) +
                               (count == 1 ? " page)." : " pages)."));
        break;
    default:
        break;
    }
    return pages;
}

// A widget of GTK's own dialog layout by its id there.
GtkWidget* FindById(GtkWidget* root, const char* id) {
    const char* name = gtk_buildable_get_name(GTK_BUILDABLE(root));
    if (name && std::strcmp(name, id) == 0) return root;
    if (!GTK_IS_CONTAINER(root)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(root));
    GtkWidget* found = nullptr;
    for (GList* c = children; c && !found; c = c->next) found = FindById(GTK_WIDGET(c->data), id);
    g_list_free(children);
    return found;
}

// Hides the grid row that holds the widget: the control and its caption.
void HideRow(GtkWidget* root, const char* id) {
    GtkWidget* w = FindById(root, id);
    while (w && gtk_widget_get_parent(w) && !GTK_IS_GRID(gtk_widget_get_parent(w))) w = gtk_widget_get_parent(w);
    if (!w || !gtk_widget_get_parent(w)) return;
    GtkContainer* grid = GTK_CONTAINER(gtk_widget_get_parent(w));
    int row = 0;
    gtk_container_child_get(grid, w, "top-attach", &row, nullptr);
    GList* children = gtk_container_get_children(grid);
    for (GList* c = children; c; c = c->next) {
        int top = -1;
        gtk_container_child_get(grid, GTK_WIDGET(c->data), "top-attach", &top, nullptr);
        if (top == row) {
            gtk_widget_hide(GTK_WIDGET(c->data));
            gtk_widget_set_no_show_all(GTK_WIDGET(c->data), TRUE);
        }
    }
    g_list_free(children);
}

// True when the print system offers no real printer, only Print to File
// (asks it and waits for the answer, the main loop running meanwhile).
bool OnlyPrintToFile() {
    bool real = false;
    gtk_enumerate_printers(
        [](GtkPrinter* printer, gpointer data) -> gboolean {
            if (!gtk_printer_is_virtual(printer)) *static_cast<bool*>(data) = true;
            return *static_cast<bool*>(data);
        },
        &real, nullptr, TRUE);
    return !real;
}

// With Print to File the only printer, it is chosen, so that Print is
// ready at once; otherwise the system's default printer is.
void PreselectPrinter(const Glib::RefPtr<Gtk::PrintSettings>& settings) {
    if (OnlyPrintToFile()) settings->set_printer("Print to File");
    else settings->unset(Gtk::PrintSettings::Keys::PRINTER);
}

// The Page Setup tab's sketch of one sheet would show the dialog's default
// paper (A4), not the labels' sizes: every page prints at its own size.
void HidePaperSketch(Gtk::PrintUnixDialog& dialog) {
    if (GtkWidget* sketch = FindById(GTK_WIDGET(dialog.gobj()), "page_layout_preview")) {
        gtk_widget_hide(sketch);
        gtk_widget_set_no_show_all(sketch, TRUE);
    }
}

} // namespace

void PrintFromPreview(TfrxReport& report, Gtk::Window* parent, std::size_t currentPage) {
    if (report.PageCount() == 0) {
        Ui().ShowMessage("The report has no pages to print.");
        return;
    }
    Glib::RefPtr<Gtk::PrintSettings> kept = KeptSettings()->copy();
    // The system's default printer is preselected every time, and all pages.
    PreselectPrinter(kept);
    kept->set_print_pages(Gtk::PRINT_PAGES_ALL);
    DropQueueOptions(kept);   // each printer's own come as it is selected

    Gtk::PrintUnixDialog dialog("Print");
    if (parent) dialog.set_transient_for(*parent);
    dialog.set_settings(kept);
    dialog.set_embed_page_setup(false);
    // What this path honours. The file backend then offers PDF as the only
    // format (and so shows no format choice at all).
    dialog.set_manual_capabilities(Gtk::PRINT_CAPABILITY_COPIES | Gtk::PRINT_CAPABILITY_COLLATE |
                                   Gtk::PRINT_CAPABILITY_REVERSE | Gtk::PRINT_CAPABILITY_GENERATE_PDF);
    dialog.set_has_selection(false);
    if (currentPage < report.PageCount()) dialog.set_current_page(static_cast<int>(currentPage));
    // A CUPS printer declares pages per side of its own, which this path does
    // not do; scaling, the page set and the paper rows never apply here.
    TKeptQueueOptions keptOptions(dialog);
    for (const char* id : {"pages_per_sheet", "number_up_layout", "scale_spin", "page_set_combo",
                           "paper_size_combo", "orientation_combo"})
        HideRow(GTK_WIDGET(dialog.gobj()), id);
    HidePaperSketch(dialog);
    if (dialog.run() != Gtk::RESPONSE_OK) return;
    dialog.hide();

    Glib::RefPtr<Gtk::Printer> printer = dialog.get_selected_printer();
    Glib::RefPtr<Gtk::PrintSettings> settings = dialog.get_settings();
    try {
        if (!printer) throw EReportError("No printer was chosen.");
        TPrintRequest request;
        request.Pages = ChosenPages(settings, report.PageCount(), currentPage);
        request.Copies = std::max(1, settings->get_n_copies());
        request.Collate = settings->get_collate();
        request.Reverse = settings->get_reverse();
        if (printer->is_virtual()) {
            // "Print to File": the pages the printer would get, in the same order.
            const std::string uri = settings->get(Gtk::PrintSettings::Keys::OUTPUT_URI);
            const std::string path = uri.empty() ? std::string() : Glib::filename_from_uri(uri);
            if (path.empty()) throw EReportError("No file was chosen to print to.");
            ExportPdfPages(report, PrintSequence(report, request), path);
        } else {
            request.Printer = printer->get_name();
            request.Options = DriverOptions(settings);
            PrintReport(report, request);
            TKeptQueueOptions::Keep(request.Printer, request.Options);
        }
        KeptSettings() = settings;
        report.NoteDelivered();
    } catch (const Exception& e) {
        Ui().ShowMessage(e.what());
    } catch (const Glib::Error& e) {
        Ui().ShowMessage(e.what());
    }
}

} // namespace qm
