// Printing through CUPS.
//
// Each page goes to the printer as a PDF page of its own size together with
// a PageSize option naming that paper, so that the driver cuts a tape label
// at its own length. PageSize is a job option, not a page option: a job
// carries one paper size. Consecutive pages of the same size therefore
// share one job, and a change of size starts the next job. A run of labels
// of one length is one job (the driver chains or cuts them as its AutoCut /
// AutoEject options say), a mixed run becomes one job per run of equal
// lengths.
//
// A tape page is landscape: the report page is L mm wide and tape mm high.
// The paper the driver knows is the tape seen in its feed direction, tape mm
// wide and L mm long, so the option is "Custom.<tape>x<L>mm" (tape first)
// and the landscape PDF page is turned onto it by the CUPS filters. Sending
// Custom.<L>x<tape>mm would make the driver use a tape L mm wide.
#include "print/ReportPrinter.h"

#include "report/Errors.h"
#include "report/ReportExport.h"
#include "report/ReportModel.h"

#include <cups/cups.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace qm {

namespace {

// Options that describe the paper and the page order. They are ours to set:
// every page is sent at its own size, unscaled, and the page selection has
// already been made when the job's PDF is written.
const char* const kOwnOptions[] = {
    "PageSize", "PageRegion", "media", "media-col", "fit-to-page", "print-scaling", "scaling",
    "orientation-requested", "landscape", "number-up", "page-ranges", "copies",
};

// "9", "40.25": millimetres with at most two decimals, whatever the locale
// (a GTK program runs with the user's locale, which may use a decimal comma).
std::string MmText(double mm) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, std::round(mm * 100) / 100, std::chars_format::fixed, 2);
    std::string s(buf, r.ptr);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

bool Near(double a, double b) { return std::fabs(a - b) < 0.05; }

// The PageSize value for a page: its paper as the printer feeds it.
std::string PageSizeFor(const TfrxReportPage& page) {
    const bool landscape = page.Orientation() == poLandscape;
    const double w = landscape ? page.PaperHeight : page.PaperWidth;   // across the feed
    const double h = landscape ? page.PaperWidth : page.PaperHeight;   // along the feed
    if ((Near(w, 210) && Near(h, 297)) || (Near(w, 297) && Near(h, 210)))
        return "A4";
    return "Custom." + MmText(w) + "x" + MmText(h) + "mm";
}

std::string ServerText() {
    std::string s = cupsServer();
    if (!s.empty() && s[0] != '/' && s.find(':') == std::string::npos)
        s += ":" + std::to_string(ippPort());
    return s;
}

struct THttpCloser { void operator()(http_t* h) const { httpClose(h); } };
using THttp = std::unique_ptr<http_t, THttpCloser>;

struct TDests {
    int Count = 0;
    cups_dest_t* List = nullptr;
    cups_dest_t* Named = nullptr;   // a queue asked for by name that the list leaves out
    ~TDests() {
        cupsFreeDests(Count, List);
        if (Named) cupsFreeDests(1, Named);
    }
};

struct TOptions {
    int Count = 0;
    cups_option_t* List = nullptr;
    TOptions() = default;
    TOptions(const TOptions&) = delete;
    TOptions& operator=(const TOptions&) = delete;
    ~TOptions() { cupsFreeOptions(Count, List); }
    void Set(const std::string& name, const std::string& value) {
        Count = cupsAddOption(name.c_str(), value.c_str(), Count, &List);
    }
};

// A temporary PDF that is removed in every case.
struct TTempPdf {
    std::string Path;
    TTempPdf() {
        const char* dir = std::getenv("TMPDIR");
        std::string templ = std::string(dir && *dir ? dir : "/tmp") + "/quillmark-print-XXXXXX.pdf";
        int fd = mkstemps(templ.data(), 4);
        if (fd < 0)
            throw EReportError("Cannot create a temporary file for printing in " +
                               templ.substr(0, templ.rfind('/')));
        ::close(fd);
        Path = templ;
    }
    TTempPdf(const TTempPdf&) = delete;
    TTempPdf& operator=(const TTempPdf&) = delete;
    ~TTempPdf() { ::unlink(Path.c_str()); }
};

struct TJobPages {
    std::string PageSize;
    std::vector<std::size_t> Pages;
};

std::vector<TJobPages> GroupPages(const TfrxReport& report, const std::vector<std::size_t>& pages) {
    std::vector<TJobPages> jobs;
    for (std::size_t i : pages) {
        std::string size = PageSizeFor(report.Page(i));
        if (jobs.empty() || jobs.back().PageSize != size)
            jobs.push_back({size, {}});
        jobs.back().Pages.push_back(i);
    }
    return jobs;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

const cups_dest_t* FindDest(http_t* http, TDests& dests, const std::string& printer, const std::string& server) {
    if (printer.empty()) {
        const cups_dest_t* d = cupsGetDest(nullptr, nullptr, dests.Count, dests.List);
        if (d) return d;
        if (dests.Count == 0)
            throw EReportError("No printer is configured on the print server " + server +
                               ". Add a printer in the system's printer settings.");
        throw EReportError("No default printer is set on the print server " + server +
                           ". Choose a printer or set a default one in the system's printer settings.");
    }
    std::string name = printer, instance;
    if (auto slash = printer.find('/'); slash != std::string::npos) {
        name = printer.substr(0, slash);
        instance = printer.substr(slash + 1);
    }
    const cups_dest_t* d = cupsGetDest(name.c_str(), instance.empty() ? nullptr : instance.c_str(),
                                       dests.Count, dests.List);
    // The server lists only the queues the user may print to; ask for the
    // queue itself so that a queue closed to this user gets the server's own
    // refusal rather than "does not exist".
    if (!d)
        d = dests.Named = cupsGetNamedDest(http, name.c_str(), instance.empty() ? nullptr : instance.c_str());
    if (!d)
        throw EReportError("The printer " + Quoted(printer) + " does not exist on the print server " +
                           server + ".");
    return d;
}

void CheckReady(const cups_dest_t& dest) {
    const char* state = cupsGetOption("printer-state", dest.num_options, dest.options);
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest.num_options, dest.options);
    const char* why = cupsGetOption("printer-state-message", dest.num_options, dest.options);
    std::string reason = why && *why ? std::string(" (") + why + ")" : std::string();
    if (state && std::string(state) == "5")
        throw EReportError("The printer " + Quoted(dest.name) + " is stopped" + reason +
                           ". Resume it in the system's printer settings and print again.");
    if (accepting && std::string(accepting) == "false")
        throw EReportError("The printer " + Quoted(dest.name) + " is not accepting jobs" + reason +
                           ". Enable it in the system's printer settings and print again.");
}

// Create-Job, then the PDF as its one document. Returns the job id, or 0
// with the server's answer in why; a job that was created but did not get
// its document is cancelled.
int SubmitPdf(http_t* http, const char* printer, const std::string& path, const std::string& title,
              const TOptions& options, std::string& why) {
    int id = cupsCreateJob(http, printer, title.c_str(), options.Count, options.List);
    if (id <= 0) {
        why = cupsLastErrorString();
        return 0;
    }
    bool ok = false;
    if (cupsStartDocument(http, printer, id, title.c_str(), CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE) {
        ok = true;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[65536];
            std::size_t n;
            while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
                ok = cupsWriteRequestData(http, buf, n) == HTTP_STATUS_CONTINUE;
            ok = ok && !std::ferror(f);
            std::fclose(f);
        } else {
            ok = false;
        }
        // Finished in every case, so that the request is complete and the connection stays usable.
        ok = cupsFinishDocument(http, printer) == IPP_STATUS_OK && ok;
    }
    if (ok) return id;
    why = cupsLastErrorString();
    cupsCancelJob2(http, printer, id, 0);
    return 0;
}

} // namespace

std::vector<int> PrintReport(const TfrxReport& report, const TPrintRequest& request) {
    if (report.PageCount() == 0)
        throw EReportError("The report has no pages to print.");
    if (request.Copies < 1)
        throw EReportError("The number of copies must be at least 1.");
    std::vector<std::size_t> pages = request.Pages;
    if (pages.empty())
        for (std::size_t i = 0; i < report.PageCount(); ++i) pages.push_back(i);
    for (std::size_t i : pages)
        if (i >= report.PageCount())
            throw EReportError("Page " + std::to_string(i + 1) + " does not exist: the report has " +
                               std::to_string(report.PageCount()) +
                               (report.PageCount() == 1 ? " page." : " pages."));

    const std::string server = ServerText();
    THttp http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr));
    if (!http)
        throw EReportError("Cannot reach the print server (CUPS) at " + server +
                           ". Check that CUPS is running.");

    TDests dests;
    dests.Count = cupsGetDests2(http.get(), &dests.List);
    if (dests.Count == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
        throw EReportError("The print server " + server + " did not list its printers: " +
                           cupsLastErrorString());
    const cups_dest_t* dest = FindDest(http.get(), dests, request.Printer, server);
    CheckReady(*dest);

    const std::vector<TJobPages> jobs = GroupPages(report, pages);
    std::vector<int> ids;
    for (const TJobPages& job : jobs) {
        TOptions options;
        for (const auto& [name, value] : request.Options) {
            bool own = false;
            for (const char* o : kOwnOptions) own = own || name == o;
            if (!own && !name.empty()) options.Set(name, value);
        }
        options.Set("PageSize", job.PageSize);
        options.Set("print-scaling", "none");
        options.Set("fit-to-page", "false");
        options.Set("copies", std::to_string(request.Copies));

        TTempPdf pdf;
        ExportPdfPages(report, job.Pages, pdf.Path);
        std::string why;
        int id = SubmitPdf(http.get(), dest->name, pdf.Path, request.Title, options, why);
        if (id <= 0) {
            while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
            std::string msg = "The print server refused the job for the printer " + Quoted(dest->name) +
                              ": " + why + ".";
            if (!ids.empty())
                msg += " The pages before page " + std::to_string(job.Pages.front() + 1) + " were already sent (" +
                       std::to_string(ids.size()) + " of " + std::to_string(jobs.size()) + " jobs).";
            throw EReportError(msg);
        }
        ids.push_back(id);
    }
    return ids;
}

} // namespace qm
