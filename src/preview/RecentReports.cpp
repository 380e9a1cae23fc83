#include "preview/RecentReports.h"

#include <gtkmm/recentmanager.h>
#include <glibmm/convert.h>
#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>

#include <algorithm>
#include <map>

#include "report/ReportFile.h"
#include <utility>

namespace qm {

namespace {

std::string UriOf(const std::string& path) {
    const std::string absolute = Glib::path_is_absolute(path) ? path : Glib::build_filename(Glib::get_current_dir(), path);
    return Glib::filename_to_uri(absolute);
}

// The desktop keeps the times to the second: of two reports added within
// one second, the later one this run is the newer.
std::map<std::string, unsigned long>& AddedThisRun() {
    static std::map<std::string, unsigned long> added;
    return added;
}

// Ours by its type; or, where the desktop does not know the type yet (a
// copy run from its build folder) and a file chooser filed it under its
// guess, by our name for it among its programs and its extension.
bool IsReport(const Glib::RefPtr<Gtk::RecentInfo>& info) {
    if (info->get_mime_type() == kReportMimeType) return true;
    const std::string uri = info->get_uri();
    const std::string ext = kReportFileExtension;
    return info->has_application("quillmark") && uri.size() > ext.size() &&
           uri.compare(uri.size() - ext.size(), ext.size(), ext) == 0;
}

} // namespace

void AddRecentReport(const std::string& path) {
    try {
        Gtk::RecentManager::Data data;
        data.mime_type = kReportMimeType;
        data.app_name = "quillmark";
        data.app_exec = "quillmark %f";
        const std::string uri = UriOf(path);
        Gtk::RecentManager::get_default()->add_item(uri, data);
        static unsigned long added = 0;
        AddedThisRun()[uri] = ++added;
    } catch (const Glib::Error&) {
        // a name that is no valid file name has no place in the list
    }
}

void ForgetRecentReport(const std::string& path) {
    try {
        Gtk::RecentManager::get_default()->remove_item(UriOf(path));
    } catch (const Glib::Error&) {
        // not in the list: nothing to take off
    }
}

std::vector<TRecentReport> RecentReports(std::size_t max) {
    std::vector<Glib::RefPtr<Gtk::RecentInfo>> items;
    for (const Glib::RefPtr<Gtk::RecentInfo>& info : Gtk::RecentManager::get_default()->get_items())
        if (info && info->is_local() && IsReport(info)) items.push_back(info);
    // Newest first: the last time it was opened or saved here.
    const auto rank = [](const Glib::RefPtr<Gtk::RecentInfo>& info) {
        const auto it = AddedThisRun().find(info->get_uri());
        return std::make_pair(std::max(info->get_modified(), info->get_visited()),
                              it == AddedThisRun().end() ? 0UL : it->second);
    };
    std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) { return rank(a) > rank(b); });
    std::vector<TRecentReport> reports;
    for (const auto& info : items) {
        if (reports.size() >= max) break;
        TRecentReport r;
        try {
            r.Path = Glib::filename_from_uri(info->get_uri());
        } catch (const Glib::Error&) {
            continue;
        }
        r.Name = Glib::path_get_basename(r.Path);
        r.Exists = Glib::file_test(r.Path, Glib::FILE_TEST_IS_REGULAR);
        reports.push_back(std::move(r));
    }
    return reports;
}

} // namespace qm
