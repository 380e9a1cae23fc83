// Printing through CUPS.
//
// A run of labels is one job: a tape printer feeds and cuts per job, so
// every extra job would waste a leader of tape and break chain printing.
//
// The job's document is a PDF with every page as the printer feeds its
// paper (TPdfPaper::AsFed): a landscape page (a tape label L mm long on
// tape T mm high) is turned onto a T x L mm portrait page; portrait pages
// (A4) stay as they are.
//
// PageSize is a job option, and CUPS's pdftopdf puts every page of a job
// onto the job's one paper (with no PageSize, the queue's default: 24 x 100
// mm tape on a P-touch). Pages that are to keep their own sizes are
// therefore sent as application/vnd.cups-pdf, the format pdftopdf itself
// hands on: the queue's driver gets the pages as they are (a PDF queue
// prints the document unchanged; the P-touch driver's foomatic-rip renders
// each page at its own size). That renders through Ghostscript
// (pdftops-renderer=gs): Poppler's PostScript, which foomatic-rip would
// otherwise use for a Brother, rounds the paper up to whole points and
// changes it only when it differs by more than 5 pt from the page before,
// so a 41 mm label after a 40 mm one would come out 40 mm long. Tape labels
// (landscape pages) always go this way, so that a label prints the same
// alone or in a run of mixed lengths. A document of one paper gets
// PageSize naming it ("A4", or "Custom.<T>x<L>mm": tape width first, the
// paper as the driver knows it); A4 pages alone go as application/pdf, the
// way every A4 printer's queue takes. Copies, their order and the page
// selection are made in the document itself.
//
// Every request to the server has a bounded time: a watchdog shuts the
// connection down when a request runs past its deadline, whatever the
// server does (silent, dripping bytes, frozen).
#include "print/ReportPrinter.h"

#include "print/CupsLibrary.h"
#include "print/QueueInfo.h"
#include "report/ReportExport.h"
#include "report/ReportModel.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qm {

namespace detail {
TQueueInfo ReadPpd(const std::string& name, const std::string& ppdPath);   // QueueInfo.cpp
}

namespace {

// Options that describe the paper, the page order and the document's
// format. They are ours to set: every page is sent at its own size,
// unscaled, and pages, copies and their order are already in the document.
const char* const kOwnOptions[] = {
    "PageSize", "PageRegion", "media", "media-col", "fit-to-page", "print-scaling", "scaling",
    "orientation-requested", "landscape", "number-up", "page-ranges", "copies", "collate",
    "outputorder", "page-set", "document-format", "pdftops-renderer",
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

// A page's paper as the printer feeds it, in millimetres: across the feed,
// along it.
struct TFedPaper {
    double Across, Along;
};
TFedPaper FedPaper(const TfrxReportPage& page) {
    const bool landscape = page.Orientation() == poLandscape;
    return {landscape ? page.PaperHeight : page.PaperWidth, landscape ? page.PaperWidth : page.PaperHeight};
}

// The PageSize value for a page.
std::string PageSizeFor(const TfrxReportPage& page) {
    const TFedPaper p = FedPaper(page);
    if ((Near(p.Across, 210) && Near(p.Along, 297)) || (Near(p.Across, 297) && Near(p.Along, 210)))
        return "A4";
    return "Custom." + MmText(p.Across) + "x" + MmText(p.Along) + "mm";
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string PagesText(std::size_t n) { return std::to_string(n) + (n == 1 ? " page" : " pages"); }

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

struct THttpCloser {
    void operator()(http_t* h) const { Cups().httpClose(h); }
};
using THttp = std::unique_ptr<http_t, THttpCloser>;

// Bounds the time of the requests on one connection. Between Start and
// Stop a watchdog thread waits for the deadline; when it passes, it shuts
// the connection's socket down (through a descriptor of its own, so that
// it never touches a descriptor libcups has closed and reused), which ends
// any read or write libcups is blocked in. libcups's own wait callback
// gives up as well once the deadline has passed, should it have opened a
// new connection meanwhile.
class TRequestTimer {
public:
    explicit TRequestTimer(http_t* http) : FHttp(http), FThread([this] { Run(); }) {
        Cups().httpSetTimeout(http, 1.0, &TRequestTimer::OnWait, this);
    }
    ~TRequestTimer() {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FQuit = true;
            CloseFd();
        }
        FWake.notify_one();
        FThread.join();
    }
    TRequestTimer(const TRequestTimer&) = delete;
    TRequestTimer& operator=(const TRequestTimer&) = delete;

    void Start(std::chrono::seconds limit) {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            CloseFd();
            const int fd = Cups().httpGetFd(FHttp);
            FFd = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
            FDeadline = std::chrono::steady_clock::now() + limit;
            FArmed = true;
        }
        FWake.notify_one();
    }
    void Stop() {
        std::lock_guard<std::mutex> lock(FMutex);
        FArmed = false;
        CloseFd();
    }
    bool Expired() const { return FExpired; }

private:
    static int OnWait(http_t*, void* self) { return static_cast<TRequestTimer*>(self)->FExpired ? 0 : 1; }

    void CloseFd() {
        if (FFd >= 0) ::close(FFd);
        FFd = -1;
    }

    void Run() {
        std::unique_lock<std::mutex> lock(FMutex);
        while (!FQuit) {
            if (!FArmed) {
                FWake.wait(lock);
                continue;
            }
            if (FWake.wait_until(lock, FDeadline) == std::cv_status::timeout && FArmed &&
                std::chrono::steady_clock::now() >= FDeadline) {
                FExpired = true;
                FArmed = false;
                if (FFd >= 0) ::shutdown(FFd, SHUT_RDWR);
            }
        }
    }

    http_t* FHttp;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FQuit = false, FArmed = false;
    int FFd = -1;
    std::chrono::steady_clock::time_point FDeadline;
    std::atomic<bool> FExpired{false};
    std::thread FThread;   // last: it starts when everything above is set up
};

struct TOptions {
    int Count = 0;
    cups_option_t* List = nullptr;
    TOptions() = default;
    TOptions(const TOptions&) = delete;
    TOptions& operator=(const TOptions&) = delete;
    ~TOptions() { Cups().cupsFreeOptions(Count, List); }
    void Set(const std::string& name, const std::string& value) {
        Count = Cups().cupsAddOption(name.c_str(), value.c_str(), Count, &List);
    }
};

// One connection to the print server, every request on it timed. A
// request that fails throws EPrintError saying what happened: no answer in
// time, the connection lost, or the server's own refusal.
class TServer {
public:
    TServer() : FCups(Cups()), FName(ServerText()) {
        FHttp.reset(FCups.httpConnect2(FCups.cupsServer(), FCups.ippPort(), nullptr, AF_UNSPEC,
                                       FCups.cupsEncryption(), 1, kPrintServerTimeoutSeconds * 1000, nullptr));
        if (!FHttp)
            throw EPrintError("Cannot reach the print server (CUPS) at " + FName + ". Check that CUPS is running.",
                              {});
        FTimer = std::make_unique<TRequestTimer>(FHttp.get());
    }

    http_t* Http() const { return FHttp.get(); }
    const std::string& Name() const { return FName; }
    const TCupsLibrary& Api() const { return FCups; }

    // Runs one request (or one piece of one) within the time limit.
    template <class F>
    auto Timed(F request) {
        FTimer->Start(std::chrono::seconds(kPrintServerTimeoutSeconds));
        auto result = request();
        FTimer->Stop();
        return result;
    }

    // Whether the last request failed on the way rather than by the server's answer.
    bool Broken() const { return FTimer->Expired() || FCups.httpError(FHttp.get()) != 0; }

    // The reason of the last failed request, as the user should read it;
    // sentJob is the job the server already holds (0: none).
    std::string Fault(int sentJob = 0) const {
        std::string msg;
        if (FTimer->Expired())
            msg = "The print server did not answer within " + std::to_string(kPrintServerTimeoutSeconds) +
                  " s (CUPS at " + FName + ").";
        else
            msg = "The connection to the print server was lost (CUPS at " + FName + ").";
        if (sentJob > 0)
            msg += " 1 job had already been sent (job " + std::to_string(sentJob) +
                   "): check the printer's queue before printing again.";
        return msg;
    }

    // The server's own words for its last answer, never an empty text or "Success".
    std::string ServerSays() const {
        std::string why = FCups.cupsLastErrorString() ? FCups.cupsLastErrorString() : "";
        if (why.empty() || why == "Success") why = FCups.ippErrorString(FCups.cupsLastError());
        while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
        return why;
    }

private:
    static std::string ServerText() {
        std::string s = Cups().cupsServer();
        if (!s.empty() && s[0] != '/' && s.find(':') == std::string::npos)
            s += ":" + std::to_string(Cups().ippPort());
        return s;
    }

    const TCupsLibrary& FCups;
    std::string FName;
    THttp FHttp;
    std::unique_ptr<TRequestTimer> FTimer;   // destroyed before the connection closes
};

struct TIppDeleter {
    void operator()(ipp_t* ipp) const { Cups().ippDelete(ipp); }
};
using TIpp = std::unique_ptr<ipp_t, TIppDeleter>;

// One request and its answer. Throws when the request failed on the way;
// an answer with an error status is returned (cupsLastError tells it).
TIpp Ask(TServer& server, ipp_op_t op, const std::string& printer = "") {
    const TCupsLibrary& c = server.Api();
    ipp_t* request = c.ippNewRequest(op);
    if (!printer.empty()) {
        char uri[HTTP_MAX_URI];
        c.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", c.ippPort(),
                           "/printers/%s", printer.c_str());
        c.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    }
    c.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, c.cupsUser());
    static const char* const kWanted[] = {"printer-name", "printer-state", "printer-state-message",
                                          "printer-is-accepting-jobs"};
    c.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                    static_cast<int>(std::size(kWanted)), nullptr, kWanted);
    if (op == IPP_OP_CUPS_GET_PRINTERS) c.ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "limit", 1);
    TIpp answer(server.Timed([&] { return c.cupsDoRequest(server.Http(), request, "/"); }));
    if (!answer && server.Broken()) throw EPrintError(server.Fault(), {});
    return answer;
}

bool Failed(const TCupsLibrary& c) { return c.cupsLastError() > IPP_STATUS_OK_CONFLICTING; }

// The queue to print to: the one named ("name" or "name/instance"), else
// the user's default (LPDEST, PRINTER, lpoptions), else the server's.
std::string QueueName(TServer& server, const std::string& printer) {
    const TCupsLibrary& c = server.Api();
    std::string name = printer;
    if (name.empty()) {
        const char* def = server.Timed([&] { return c.cupsGetDefault2(server.Http()); });
        if (!def && server.Broken()) throw EPrintError(server.Fault(), {});
        if (def) name = def;
    }
    if (name.empty()) {
        if (c.cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
            throw EPrintError("The print server " + server.Name() + " did not name its default printer: " +
                                  server.ServerSays() + ".",
                              {});
        TIpp any = Ask(server, IPP_OP_CUPS_GET_PRINTERS);
        if (!any || c.cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
            throw EPrintError("No printer is configured on the print server " + server.Name() +
                                  ". Add a printer in the system's printer settings.",
                              {});
        throw EPrintError("No default printer is set on the print server " + server.Name() +
                              ". Choose a printer or set a default one in the system's printer settings.",
                          {});
    }
    return name.substr(0, name.find('/'));   // an instance differs only in its saved options
}

// The queue must exist, run and take jobs.
void CheckQueue(TServer& server, const std::string& name) {
    const TCupsLibrary& c = server.Api();
    TIpp attrs = Ask(server, IPP_OP_GET_PRINTER_ATTRIBUTES, name);
    if (c.cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
        throw EPrintError("The printer " + Quoted(name) + " does not exist on the print server " + server.Name() +
                              ".",
                          {});
    if (!attrs || Failed(c))
        throw EPrintError("The print server " + server.Name() + " did not describe the printer " + Quoted(name) +
                              ": " + server.ServerSays() + ".",
                          {});
    ipp_attribute_t* state = c.ippFindAttribute(attrs.get(), "printer-state", IPP_TAG_ENUM);
    ipp_attribute_t* accepting = c.ippFindAttribute(attrs.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    ipp_attribute_t* why = c.ippFindAttribute(attrs.get(), "printer-state-message", IPP_TAG_TEXT);
    const char* whyText = why ? c.ippGetString(why, 0, nullptr) : nullptr;
    const std::string reason = whyText && *whyText ? std::string(" (") + whyText + ")" : std::string();
    if (state && c.ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)
        throw EPrintError("The printer " + Quoted(name) + " is stopped" + reason +
                              ". Resume it in the system's printer settings and print again.",
                          {});
    if (accepting && !c.ippGetBoolean(accepting, 0))
        throw EPrintError("The printer " + Quoted(name) + " is not accepting jobs" + reason +
                              ". Enable it in the system's printer settings and print again.",
                          {});
}

// Create-Job, then the document. Returns the job id. A job the server
// refused its document is cancelled; when the connection fails after the
// whole document went out, the job is reported as sent.
int Submit(TServer& server, const char* printer, const std::string& path, const char* format,
           const std::string& title, const TOptions& options) {
    const TCupsLibrary& c = server.Api();
    auto refused = [&](const std::string& why) {
        return EPrintError("The print server refused the job for the printer " + Quoted(printer) + ": " + why + ".",
                           {});
    };
    const int id = server.Timed(
        [&] { return c.cupsCreateJob(server.Http(), printer, title.c_str(), options.Count, options.List); });
    if (id <= 0) {
        if (server.Broken()) throw EPrintError(server.Fault(), {});
        throw refused(server.ServerSays());
    }

    bool whole = false;   // the document went out complete
    bool ok = server.Timed([&] {
        return c.cupsStartDocument(server.Http(), printer, id, title.c_str(), format, 1) == HTTP_STATUS_CONTINUE;
    });
    std::string readError;
    if (ok) {
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[65536];
            std::size_t n;
            while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
                ok = server.Timed([&] { return c.cupsWriteRequestData(server.Http(), buf, n); }) ==
                     HTTP_STATUS_CONTINUE;
            if (std::ferror(f)) readError = "cannot read " + path;
            std::fclose(f);
        } else {
            readError = "cannot read " + path;
        }
        // The last, empty piece ends the document; the request is finished
        // in every case, so that the server gets a whole request.
        if (ok && readError.empty())
            whole = server.Timed([&] { return c.httpWrite2(server.Http(), "", 0); }) >= 0 &&
                    c.httpError(server.Http()) == 0;
        // The answer itself is read: cupsFinishDocument reports the status
        // of the request before when the answer never comes.
        const std::string resource = std::string("/printers/") + printer;
        TIpp answer(server.Timed([&] { return c.cupsGetResponse(server.Http(), resource.c_str()); }));
        ok = ok && readError.empty() && answer && c.ippGetStatusCode(answer.get()) <= IPP_STATUS_OK_CONFLICTING;
    }
    if (ok) return id;
    if (server.Broken()) {
        if (whole) throw EPrintError(server.Fault(id), {id});
        throw EPrintError(server.Fault(), {});
    }
    const std::string why = readError.empty() ? server.ServerSays() : readError;
    server.Timed([&] { return c.cupsCancelJob2(server.Http(), printer, id, 0); });
    throw refused(why);
}

// The queue's description from the PPD the server hands out; a queue
// without one (a raw or driverless queue) has none.
TQueueInfo Describe(TServer& server, const std::string& name) {
    const TCupsLibrary& c = server.Api();
    const char* path = server.Timed([&] { return c.cupsGetPPD2(server.Http(), name.c_str()); });
    if (!path) {
        if (server.Broken()) throw EPrintError(server.Fault(), {});
        TQueueInfo none;
        none.Name = name;
        return none;
    }
    const std::string file = path;
    TQueueInfo info;
    try {
        info = detail::ReadPpd(name, file);
    } catch (...) {
        ::unlink(file.c_str());
        throw;
    }
    ::unlink(file.c_str());
    return info;
}

bool OwnOption(const std::string& name) {
    for (const char* o : kOwnOptions)
        if (name == o) return true;
    return false;
}

} // namespace

TQueueInfo DescribeQueue(const std::string& printer) {
    TServer server;
    return Describe(server, QueueName(server, printer));
}

std::vector<std::size_t> PrintSequence(const TfrxReport& report, const TPrintRequest& request) {
    if (report.PageCount() == 0) throw EReportError("The report has no pages to print.");
    if (request.Copies < 1) throw EReportError("The number of copies must be at least 1.");
    std::vector<std::size_t> pages = request.Pages;
    if (pages.empty())
        for (std::size_t i = 0; i < report.PageCount(); ++i) pages.push_back(i);
    for (std::size_t i : pages)
        if (i >= report.PageCount())
            throw EReportError("Page " + std::to_string(i + 1) + " does not exist: the report has " +
                               PagesText(report.PageCount()) + ".");
    if (request.Reverse) std::reverse(pages.begin(), pages.end());
    const std::size_t copies = static_cast<std::size_t>(request.Copies);
    if (pages.size() > 10'000'000 / copies)
        throw EReportError("Too many pages to print: " + PagesText(pages.size()) + " times " +
                           std::to_string(copies) + " copies.");
    std::vector<std::size_t> sequence;
    sequence.reserve(pages.size() * copies);
    if (request.Collate) {
        for (std::size_t k = 0; k < copies; ++k) sequence.insert(sequence.end(), pages.begin(), pages.end());
    } else {
        for (std::size_t i : pages) sequence.insert(sequence.end(), copies, i);
    }
    return sequence;
}

namespace {

// What the pages of a run tell the print server: their paper when they all
// share one, and whether they go as they are (tape, or papers mixed).
struct TRunPaper {
    std::string Paper;
    bool OnePaper = true, Tape = false;
    std::size_t Pages = 0;
    void Add(const TfrxReportPage& page) {
        const std::string size = PageSizeFor(page);
        if (Pages++ == 0) Paper = size;
        else OnePaper = OnePaper && size == Paper;
        Tape = Tape || page.Orientation() == poLandscape;
    }
};

// The options a user gave must be the queue's own, and none of those the
// program sets for every page.
void CheckRequest(const TQueueInfo& info, const TPrintRequest& request) {
    if (!request.CheckOptions) return;
    for (const auto& [name, value] : request.Options)
        if (OwnOption(name))
            throw EReportError("The option " + name + " is set by the program itself for every page; it cannot be given.");
    CheckOptions(info, request.Options);
}

// Sends jobs 0 .. count-1 in order (send(g) sends one, returning its ids); a
// failure after the first says which jobs were sent already, as they may print.
std::vector<int> SubmitEach(std::size_t count, const std::function<std::vector<int>(std::size_t)>& send) {
    std::vector<int> sent;
    for (std::size_t g = 0; g < count; ++g) {
        try {
            for (int id : send(g)) sent.push_back(id);
        } catch (const EPrintError& e) {
            if (sent.empty()) throw;
            std::vector<int> all = sent;
            all.insert(all.end(), e.SentJobs().begin(), e.SentJobs().end());
            std::string ids;
            for (int id : sent) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
            throw EPrintError(std::string(e.what()) + " The jobs already sent for the pages before (" + ids +
                                  ") may print.",
                              all);
        } catch (const EReportError& e) {
            if (sent.empty()) throw;
            throw EPrintError(e.what(), sent);
        }
    }
    return sent;
}

// The run's PDF to the queue as one job.
std::vector<int> SubmitRun(TServer& server, const std::string& queue, const TPrintRequest& request,
                           const TRunPaper& run, const std::string& pdf) {
    TOptions options;
    for (const auto& [name, value] : request.Options)
        if (!OwnOption(name) && !name.empty()) options.Set(name, value);
    const bool asTheyAre = run.Tape || !run.OnePaper;
    options.Set("copies", "1");
    options.Set("print-scaling", "none");
    options.Set("fit-to-page", "false");
    if (run.OnePaper) options.Set("PageSize", run.Paper);
    if (asTheyAre) options.Set("pdftops-renderer", "gs");
    return {Submit(server, queue.c_str(), pdf, asTheyAre ? "application/vnd.cups-pdf" : CUPS_FORMAT_PDF,
                   request.Title, options)};
}

} // namespace

std::vector<int> PrintReport(const TfrxReport& report, const TPrintRequest& request) {
    const std::vector<std::size_t> sequence = PrintSequence(report, request);

    TServer server;
    const std::string queue = QueueName(server, request.Printer);
    CheckQueue(server, queue);

    // Everything is checked before the first job goes out.
    const TQueueInfo info = Describe(server, queue);
    CheckRequest(info, request);
    const std::vector<TMediaGroup> groups = GroupByMedium(report, sequence);
    CheckMedia(info, groups);
    return SubmitEach(groups.size(), [&](std::size_t g) {
        const std::vector<std::size_t>& pages = groups[g].Sequence;
        TRunPaper run;
        for (std::size_t i : pages) run.Add(report.Page(i));
        TTempPdf pdf;
        ExportPdfPages(report, pages, pdf.Path, TPdfPaper::AsFed);
        return SubmitRun(server, queue, request, run, pdf.Path);
    });
}

// The pages as they come, cut into one spool file per medium: each is
// drawn into its group's PDF at once, so only the page being drawn is held.
struct TPrintSpool::TImpl {
    struct TGroup {
        TMediaGroup Medium;
        TTempPdf Pdf;
        TPdfStream Stream{Pdf.Path, TPdfPaper::AsFed};
        TRunPaper Run;
    };
    TPrintRequest Request;
    std::vector<std::unique_ptr<TGroup>> Groups;
    std::size_t Pages = 0;
};

TPrintSpool::TPrintSpool(const TPrintRequest& request) : F(std::make_unique<TImpl>()) { F->Request = request; }
TPrintSpool::~TPrintSpool() = default;

void TPrintSpool::Page(const TfrxReportPage& page) {
    TMediaGroup medium = MediumOf(page);
    if (F->Groups.empty() || F->Groups.back()->Medium.Medium != medium.Medium) {
        auto group = std::make_unique<TImpl::TGroup>();
        group->Medium = std::move(medium);
        F->Groups.push_back(std::move(group));
    }
    TImpl::TGroup& g = *F->Groups.back();
    g.Medium.Sequence.push_back(F->Pages++);
    g.Run.Add(page);
    g.Stream.Page(page);
}

std::vector<int> TPrintSpool::Finish() {
    if (F->Pages == 0) throw EReportError("The report has no pages to print.");
    std::vector<TMediaGroup> groups;
    for (const auto& g : F->Groups) {
        g->Stream.Finish();
        groups.push_back(g->Medium);
    }
    TServer server;
    const std::string queue = QueueName(server, F->Request.Printer);
    CheckQueue(server, queue);
    const TQueueInfo info = Describe(server, queue);
    CheckRequest(info, F->Request);
    CheckMedia(info, groups);
    return SubmitEach(F->Groups.size(), [&](std::size_t g) {
        return SubmitRun(server, queue, F->Request, F->Groups[g]->Run, F->Groups[g]->Pdf.Path);
    });
}

} // namespace qm
