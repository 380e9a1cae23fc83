#include "about/uVersionInfoForm.h"

#include <gio/gio.h>

#include <cstdio>

#include "about/BuildFacts.h"
#include "ui/Forms.h"
#include "report/Seam.h"

namespace qm {

namespace {

// Adds a text column showing the store's column `index`.
Gtk::TreeViewColumn& AddTextColumn(Gtk::TreeView& view, const std::string& title, int index, int width) {
    // Managed objects pass to their container: the column owns the cell and the view owns the
    // column, so the returned reference holds as long as the view keeps the column.
    auto* column = Gtk::manage(new Gtk::TreeViewColumn(title));
    auto* cell = Gtk::manage(new Gtk::CellRendererText());
    column->pack_start(*cell, true);
    column->add_attribute(*cell, "text", index);
    column->set_resizable(true);
    if (width > 0) {
        column->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
        column->set_fixed_width(width);
    }
    view.append_column(*column);
    return *column;
}

// The number of columns is known only at run time, hence the C call with an array of types.
// Glib::wrap takes over the new store's reference, so nothing is released here.
Glib::RefPtr<Gtk::ListStore> StringStore(int columns) {
    std::vector<GType> types(static_cast<std::size_t>(columns), G_TYPE_STRING);
    return Glib::wrap(gtk_list_store_newv(columns, types.data()));
}

// A string entry of the version information; "" when it lacks one.
std::string StringEntry(GKeyFile* kf, const char* key) {
    // A null key file means that the resource was missing or unreadable; the callers need not
    // check for it.
    if (!kf) return {};
    gchar* v = g_key_file_get_string(kf, "StringFileInfo", key, nullptr);
    std::string s = v ? v : "";
    g_free(v);
    return s;
}

} // namespace

Gdk::Rectangle PlaceOnScreen(int x, int y, int w, int h, const Gdk::Rectangle& area) {
    // The far edge is corrected first and the near edge last, so a window larger than the area
    // ends at its start. With 882 x 585 at (373, 250) on 1280 x 800, x stays 373 (1255 fits) and y
    // becomes 800 - 585 = 215.
    auto fit = [](int pos, int size, int start, int length) {
        if (pos + size > start + length) pos = start + length - size;
        return pos < start ? start : pos;
    };
    return Gdk::Rectangle(fit(x, w, area.get_x(), area.get_width()), fit(y, h, area.get_y(), area.get_height()),
                          w, h);
}

TfrmVersionInfo::TForm::TForm(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder)
    : TModalForm(obj, builder),
      PageControl1(Get<Gtk::Notebook>("PageControl1")),
      vle(Get<Gtk::TreeView>("vle")),
      DBGrid1(Get<Gtk::TreeView>("DBGrid1")),
      btn_Ok(Get<Gtk::Button>("btn_Ok")),
      FVersion(StringStore(2)),
      FHistory(StringStore(static_cast<int>(std::size(kHistoryFields)))) {
    // This one form stands where it was designed, not in the middle of the
    // screen as the label dialogs do.
    // On a screen too small for that spot (a 1280 x 800 laptop) it moves in
    // just far enough that its Ok button stays on the screen.
    set_position(Gtk::WIN_POS_NONE);
    {
        Gdk::Rectangle area(0, 0, 1 << 16, 1 << 16);
        const Glib::RefPtr<Gdk::Display> display = Gdk::Display::get_default();
        Glib::RefPtr<Gdk::Monitor> monitor;
        if (display) monitor = display->get_monitor_at_point(373, 250);
        if (monitor) monitor->get_workarea(area);
        int w = 0, h = 0;
        get_default_size(w, h);
        if (w <= 0 || h <= 0) get_size_request(w, h);
        const Gdk::Rectangle place = PlaceOnScreen(373, 250, w > 0 ? w : 882, h > 0 ? h : 585, area);
        move(place.get_x(), place.get_y());
    }
    // The key column keeps its width; the value column takes the rest.
    AddTextColumn(vle, "Key", 0, 150).set_resizable(false);
    AddTextColumn(vle, "Value", 1, 688).set_expand(true);
    vle.set_model(FVersion);
    const int widths[] = {150, 60, 250, 150, 0};
    for (std::size_t i = 0; i < std::size(kHistoryFields); ++i) {
        // Every column fixed, so long histories lay out in one pass.
        Gtk::TreeViewColumn& c = AddTextColumn(DBGrid1, kHistoryFields[i].Name, static_cast<int>(i),
                                               widths[i] > 0 ? widths[i] : 200);
        if (i + 1 == std::size(kHistoryFields)) c.set_expand(true);
    }
    DBGrid1.set_model(FHistory);
    // A click on a header sorts nothing: the rows stay newest first.
    DBGrid1.set_headers_clickable(true);
    btn_Ok.signal_clicked().connect(sigc::mem_fun(*this, &TForm::btn_OkClick));
    // Tab reaches the button, so the dialog closes from the keyboard too;
    // a click still leaves the focus where it was.
    btn_Ok.set_can_focus(true);
    signal_show().connect(sigc::mem_fun(*this, &TForm::FormShow), false);
}

std::unique_ptr<TfrmVersionInfo::TForm> TfrmVersionInfo::TForm::Create() {
    return CreateForm<TForm>(kUnitName, kClassName);
}

// The temporary pointer lives until the end of the full expression, so the form exists throughout
// RunModal and is freed before Execute returns.
int TfrmVersionInfo::Execute() { return TForm::Create()->RunModal(); }

void TfrmVersionInfo::TForm::FormShow() {
    FillVersionRows();
    LoadHistory();
}

void TfrmVersionInfo::TForm::btn_OkClick() { EndModal(mrOk); }

void TfrmVersionInfo::TForm::AddRow(const std::string& text) {
    // The row's text is split at its first "=": a value may hold more of them.
    const std::size_t eq = text.find('=');
    // "Comment=a=b" gives the key "Comment" and the value "a=b"; a text without "=" becomes a key
    // with an empty value.
    auto row = FVersion->append();
    row->set_value(0, text.substr(0, eq));
    row->set_value(1, eq == std::string::npos ? std::string() : text.substr(eq + 1));
}

void TfrmVersionInfo::TForm::FillVersionRows() {
    // Cleared first, since each show signal fills the list again and would otherwise double the
    // rows.
    FVersion->clear();
    GKeyFile* kf = nullptr;
    if (GBytes* bytes = g_resources_lookup_data(VersionResource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr)) {
        kf = g_key_file_new();
        if (!g_key_file_load_from_bytes(kf, bytes, G_KEY_FILE_NONE, nullptr)) {
            g_key_file_free(kf);
            kf = nullptr;   // unreadable: every entry is empty
        }
        g_bytes_unref(bytes);
    }
    // Left the key shown, right the entry looked up in the StringFileInfo section. The rows appear
    // in this order.
    const std::pair<const char*, const char*> entries[] = {
        {"Company", "CompanyName"},           {"File Description", "FileDescription"},
        {"Internal Name", "InternalName"},    {"Copyright", "LegalCopyright"},
        {"Original Filename", "OriginalFilename"}, {"Product Name", "ProductName"},
        {"Product Version", "ProductVersion"},
    };
    for (const auto& [key, entry] : entries)
        AddRow(std::string(key) + "=" + StringEntry(kf, entry));
    const TVersRec v = GetVersionFrom(VersionResource);
    // Large enough: the key with "=" takes 13 characters, and four parts of at most 65535 with
    // their dots take 23.
    char version[80];
    std::snprintf(version, sizeof version, "%s=%d.%d.%d.%d", "File Version", v.Major, v.Minor, v.Revision, v.Build);
    AddRow(version);
    AddRow("Comment=" + StringEntry(kf, "Comments"));
    if (kf)
        g_key_file_free(kf);
    const TBuildFacts& f = BuildFacts();
    // Two rows share the key "Compiler", the toolkit first, so a lookup by key alone cannot tell
    // them apart.
    AddRow("Compiler=" + ToolkitText(f));
    AddRow("Compiler=" + CompilerText(f));
    AddRow("Compile Date=" + CompileDateText(f.Date, f.Time));
    AddRow("Target CPU=" + TargetCPUText(f.TargetCPU));
}

void TfrmVersionInfo::TForm::LoadHistory() {
    FHistory->clear();
    GError* error = nullptr;
    GBytes* bytes = g_resources_lookup_data(HistoryResource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &error);
    std::vector<THistoryRow> rows;
    try {
        // A missing resource is thrown as an exception too, so it ends in the same message as a
        // malformed table. The reason is copied before the error that holds it is freed.
        if (!bytes) {
            const std::string why = error ? error->message : "it is missing";
            if (error) g_error_free(error);
            throw Exception(why);
        }
        gsize size = 0;
        const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        rows = ReadHistory(std::string_view(data ? data : "", size));
    } catch (const Exception& e) {
        // This path returns early and so must release the bytes itself. The store was cleared
        // above and nothing has been appended, so the grid stays empty.
        if (bytes) g_bytes_unref(bytes);
        Ui().ShowMessage(std::string("The revision history cannot be read: ") + e.what());
        return;
    }
    // The rows hold their own strings by now, so the resource data can go before the grid is
    // filled.
    g_bytes_unref(bytes);
    // Filled with the view away from the store, then shown from the first
    // (newest) row, which is the current one.
    DBGrid1.unset_model();
    for (const THistoryRow& r : rows) {
        auto row = FHistory->append();
        const auto fields = HistoryFields(r);
        for (std::size_t i = 0; i < fields.size(); ++i) row->set_value(static_cast<int>(i), *fields[i]);
    }
    DBGrid1.set_model(FHistory);
    // An empty table has no row 0 to put the cursor on.
    if (!rows.empty())
        DBGrid1.set_cursor(Gtk::TreeModel::Path("0"));
}

std::vector<std::pair<std::string, std::string>> TfrmVersionInfo::TForm::VersionRows() const {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Gtk::TreeModel::iterator& r : FVersion->children()) {
        std::string k, v;
        r->get_value(0, k);
        r->get_value(1, v);
        rows.emplace_back(k, v);
    }
    return rows;
}

std::vector<THistoryRow> TfrmVersionInfo::TForm::HistoryRows() const {
    std::vector<THistoryRow> rows;
    for (const Gtk::TreeModel::iterator& r : FHistory->children()) {
        THistoryRow h;
        // The pointers lead into h, so the values must be read before h is moved into the list.
        const auto fields = HistoryFields(h);
        for (std::size_t i = 0; i < fields.size(); ++i) r->get_value(static_cast<int>(i), *fields[i]);
        rows.push_back(std::move(h));
    }
    return rows;
}

} // namespace qm
