// Printing a report through CUPS: the whole run is one job in which every
// page keeps its own paper size, no scaling, no extra margins. A tape page
// is a custom paper of tape width x label length; an A4 page is A4
// portrait. Used by the preview's Print button and by quillmark-batch
// --print alike. libcups is loaded when the first print starts.
#pragma once

#include "report/Errors.h"
#include "report/ReportModel.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qm {


struct TPrintRequest {
    std::string Printer;                           // empty: the system's default printer
    std::vector<std::size_t> Pages;                // 0-based, in print order; empty: all pages
    int Copies = 1;
    bool Collate = false;                          // copies as whole runs (1 2 3 1 2 3), else 1 1 2 2 3 3
    bool Reverse = false;                          // the pages last first
    std::map<std::string, std::string> Options;    // driver options (AutoCut=True, ...)
    bool CheckOptions = false;                     // Options are the user's own: each one must be the queue's
    std::string Title = "Quillmark labels";
};

// The longest any one request to the print server may take (a document is
// allowed this long for each piece of it that goes out).
constexpr int kPrintServerTimeoutSeconds = 30;

// A print run that failed. SentJobs are the jobs the server already holds
// with their whole document: they may print although the run failed.
class EPrintError : public EReportError {
public:
    EPrintError(const std::string& msg, std::vector<int> sent) : EReportError(msg), FSent(std::move(sent)) {}
    const std::vector<int>& SentJobs() const { return FSent; }
private:
    std::vector<int> FSent;
};

// The report pages in the order they go to the printer, copies included.
std::vector<std::size_t> PrintSequence(const TfrxReport& report, const TPrintRequest& request);

// Prints the run, one job for each run of pages of one medium (tape width,
// A4), and returns the CUPS job ids. Before anything is sent, the media are
// checked against the queue's (QueueInfo.h), and with CheckOptions the options too. Throws
// EReportError with a clear message when the request cannot be printed or
// libcups is missing, and EPrintError when the print server cannot be
// reached, does not answer within the time limit, loses the connection,
// has no such (or no default) printer, the queue is stopped or refuses
// jobs, or the server refuses the job.
std::vector<int> PrintReport(const TfrxReport& report, const TPrintRequest& request);

// The same run spooled as it is drawn: a streamed report's sink
// (TfrxReport::StreamPages) that draws each page into the job's PDF as the
// job makes it, every page once, in order (the request's Pages, Copies,
// Collate and Reverse are not used). Finish sends the job, as PrintReport
// does, and returns its id; a spool destroyed before Finish sends nothing.
class TPrintSpool : public TPageSink {
public:
    explicit TPrintSpool(const TPrintRequest& request);
    ~TPrintSpool();
    void Page(const TfrxReportPage& page) override;
    std::vector<int> Finish();

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};

} // namespace qm
