// The report files the user opened or saved lately, as the desktop keeps
// them (GTK's recent files, shared with the file choosers): only files of
// this program's type, newest first.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qm {

// The type of a saved report, as the desktop's MIME database names it.
inline constexpr const char* kReportMimeType = "application/x-quillmark-report";

struct TRecentReport {
    std::string Path;      // local file
    std::string Name;      // the file's name as the desktop shows it
    bool Exists = false;   // false: moved or removed since
};

// Puts the file at the top of the recent files (as a report of ours).
void AddRecentReport(const std::string& path);
// Takes the file off the recent files.
void ForgetRecentReport(const std::string& path);
// At most max reports, newest first.
std::vector<TRecentReport> RecentReports(std::size_t max = 10);

} // namespace qm
