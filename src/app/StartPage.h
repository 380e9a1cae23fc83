// The main window's start page, beside the side bar: the report files saved
// or opened lately (one click opens one in the preview) and one line per
// label kind saying what it makes (one click opens its dialog).
#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>
#include <vector>

#include "preview/RecentReports.h"

namespace qm {

class TStartPage : public Gtk::ScrolledWindow {
public:
    struct TKind {
        const char* Action;    // the main window's action
        const char* Caption;   // as on the side bar
        const char* Text;      // what it makes
    };
    static const std::vector<TKind>& Kinds();

    // runAction(name) runs the main window's action; openReport(path)
    // opens a report file in the preview.
    TStartPage(std::function<void(const std::string&)> runAction,
               std::function<void(const std::string&)> openReport);
    ~TStartPage() override;

    // The recent reports anew (also whenever the desktop's list changes).
    void Refresh();
    const std::vector<TRecentReport>& Shown() const { return FShown; }
    // What a click on a recent report does: opens it, or takes a file that
    // is gone off the list and says so.
    void OpenRecent(TRecentReport report);

    // The caption of a recent report's row, "rack.qmreport", or
    // "rack.qmreport (file not found)" for a file that is gone.
    static std::string RecentCaption(const TRecentReport& report);
    // The same files in the same order and state.
    static bool SameReports(const std::vector<TRecentReport>& a, const std::vector<TRecentReport>& b);
    static constexpr const char* kNoRecentText =
        "No reports yet. Save a run of labels from the preview (Ctrl+S), or open a saved one with "
        "File › Open report… (Ctrl+O).";

private:
    std::function<void(const std::string&)> FRunAction, FOpenReport;
    std::vector<TRecentReport> FShown;
    bool FBuilt = false;
    Gtk::Box FBox{Gtk::ORIENTATION_VERTICAL, 2};
    Gtk::Box FRecent{Gtk::ORIENTATION_VERTICAL, 0};
    sigc::connection FChanged;

    void AddHeading(const std::string& text);
};

} // namespace qm
