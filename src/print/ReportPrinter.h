// Printing a report through CUPS: every page at its own paper size, no
// scaling, no extra margins. A tape page is a custom paper of tape width x
// label length (landscape); an A4 page is A4 portrait. Used by the preview's
// Print button and by quillmark-batch --print alike.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qm {

class TfrxReport;

struct TPrintRequest {
    std::string Printer;                           // empty: the system's default printer
    int Copies = 1;
    std::vector<std::size_t> Pages;                // 0-based; empty: all pages
    std::map<std::string, std::string> Options;    // driver options (AutoCut=True, ...)
    std::string Title = "Quillmark labels";
};

// Returns the CUPS job ids submitted. Throws EReportError with a clear message
// when no printer is configured, CUPS is not running, the queue is stopped or
// missing, or the server refuses the job.
std::vector<int> PrintReport(const TfrxReport& report, const TPrintRequest& request);

} // namespace qm
