// The About dialog: on its first tab the entries of the program's version
// information and the facts fixed when it was compiled, on its second the
// revision history embedded at build time (resource GITHIS), newest first.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "about/HistoryTable.h"
#include "about/uVersionInfo.h"
#include "ui/ModalForm.h"

namespace qm {

// Where a window of size w x h designed to stand at (x, y) goes on a screen
// whose work area is area: at (x, y) when it fits there, otherwise moved in
// just far enough to fit (to the area's top-left corner when it is larger
// than the area).
Gdk::Rectangle PlaceOnScreen(int x, int y, int w, int h, const Gdk::Rectangle& area);

class TfrmVersionInfo::TForm : public TModalForm {
public:
    static constexpr const char* kUnitName = "uVersionInfo";
    static constexpr const char* kClassName = "TfrmVersionInfo";

    TForm(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder);
    static std::unique_ptr<TForm> Create();

    // Where the dialog reads its facts from; tests point them elsewhere
    // before the dialog is shown.
    std::string VersionResource = kVersionResource;
    std::string HistoryResource = kHistoryResource;

    // Shown: FillVersionRows, then LoadHistory.
    void FormShow();
    void btn_OkClick();
    // The thirteen "key=value" rows of the version list.
    void FillVersionRows();
    // The history table into the grid; a missing or unreadable table shows
    // one message and leaves the grid empty.
    void LoadHistory();

    // The version list's rows as key and value, and the grid's rows.
    std::vector<std::pair<std::string, std::string>> VersionRows() const;
    std::vector<THistoryRow> HistoryRows() const;

    Gtk::Notebook& PageControl1;
    Gtk::TreeView& vle;
    Gtk::TreeView& DBGrid1;
    Gtk::Button& btn_Ok;

private:
    Glib::RefPtr<Gtk::ListStore> FVersion;
    Glib::RefPtr<Gtk::ListStore> FHistory;
    void AddRow(const std::string& text);
};

} // namespace qm
