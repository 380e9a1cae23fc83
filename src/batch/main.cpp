// quillmark-batch: the label jobs without the window. A kind runs the same
// checks and builders as its dialog; the report it builds goes to a PDF, PNG
// files, JSON on stdout or a printer. With --csv a job runs for each row of
// a CSV file, all rows' labels in the one report. What the command line
// asks for is read in CommandLine.*; this file runs the job.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "batch/BatchKinds.h"
#include "batch/BatchSeam.h"
#include "batch/CommandLine.h"
#include "batch/CsvRows.h"
#include "batch/Printable.h"
#include "batch/ProgressLine.h"
#include "print/ReportPrinter.h"
#include "report/Errors.h"
#include "report/ReportExport.h"
#include "report/ReportJson.h"
#include "report/ReportModel.h"

#ifndef QM_VERSION
#define QM_VERSION "(version not set by the build)"
#endif

namespace qm {
namespace {

enum : int { kExitOk = 0, kExitError = 1, kExitRefused = 2 };

// The refusal of output that stdout did not take, with the system's reason.
[[noreturn]] void StdoutFailed(const char* what) {
    throw Exception(std::string("could not write ") + what + " to stdout: " + std::strerror(errno));
}

// Where the job's pages go. It is opened before the job runs, so that an
// output that cannot be written is refused before any work, and each page
// is drawn into it as the job makes it, then let go: memory stays flat
// however long the job. Nothing reaches the output until the job's last
// page is sound: a PDF or PNG waits beside its target under a temporary
// name, stdout's PDF or JSON in a temporary file, a print run in its spool
// file; a job refused or failed half-way removes them (and a folder made
// for --png), leaving the output as it was.
class TJobOutput {
public:
    explicit TJobOutput(const TCommand& cmd) {
        switch (cmd.Output) {
        case TOutput::Pdf:
            if (cmd.Target != "-") FPdf.emplace(cmd.Target);
            else if (isatty(STDOUT_FILENO)) throw Exception("a PDF is not written to a terminal: redirect stdout or give a file name");
            else FPdf.emplace(STDOUT_FILENO, "stdout");
            break;
        case TOutput::Png:
            MakeFolder(cmd.Target);
            FPng.emplace(cmd.Target);
            break;
        case TOutput::Json: FJson.emplace(STDOUT_FILENO, "stdout"); break;
        case TOutput::Print: {
            TPrintRequest req;
            req.Printer = cmd.Printer.value_or("");
            req.Options = cmd.DriverOptions;
            req.CheckOptions = true;
            FPrint.emplace(req);
            break;
        }
        case TOutput::None: break;
        }
    }
    ~TJobOutput() {
        if (FDone) return;
        // This job's files first, then the folders it made for them, if empty.
        FPng.reset();
        for (auto it = FMadeFolders.rbegin(); it != FMadeFolders.rend(); ++it) ::rmdir(it->c_str());
    }
    TJobOutput(const TJobOutput&) = delete;
    TJobOutput& operator=(const TJobOutput&) = delete;

    TPageSink& Pages() {
        if (FPdf) return *FPdf;
        if (FPng) return *FPng;
        if (FJson) return *FJson;
        return *FPrint;
    }

    // The job is sound: its output is written, whole. The progress line
    // ends before anything goes to stdout, which may be the same terminal.
    void Finish(TProgressLine& progress) {
        if (FPdf) FPdf->Finish();
        if (FPng) FPng->Finish();
        if (FJson) {
            progress.Stop();
            FJson->Finish();
        }
        FDone = true;
        if (!FPrint) return;
        auto writeIds = [&progress](const std::vector<int>& ids) {
            progress.Stop();
            for (int id : ids) std::printf("%d\n", id);
            if (std::fflush(stdout) != 0) StdoutFailed("the job ids");
        };
        std::vector<int> ids;
        try {
            ids = FPrint->Finish();
        } catch (const EPrintError& e) {
            writeIds(e.SentJobs());   // jobs that may print although the run failed
            throw;
        }
        writeIds(ids);
    }

private:
    // --png DIR is created when missing; the folders made are noted, so that
    // a job that fails removes them again.
    void MakeFolder(const std::string& dir) {
        namespace fs = std::filesystem;
        std::error_code ec;
        std::vector<fs::path> missing;
        for (fs::path p = fs::path(dir).lexically_normal(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
            if (fs::symlink_status(p, ec).type() != fs::file_type::not_found) break;
            missing.insert(missing.begin(), p);
            if (!p.has_parent_path()) break;
        }
        fs::create_directories(dir, ec);
        if (ec) throw Exception("cannot create the folder \"" + dir + "\": " + ec.message());
        FMadeFolders = std::move(missing);
    }

    std::optional<TPdfStream> FPdf;
    std::optional<TPngStream> FPng;
    std::optional<TJsonStream> FJson;
    std::optional<TPrintSpool> FPrint;
    std::vector<std::filesystem::path> FMadeFolders;
    bool FDone = false;
};

int Run(int argc, char** argv) {
    TCommand cmd = Parse(argc, argv);
    if (cmd.Help) { PrintHelp(); return kExitOk; }
    if (cmd.Version) { std::printf("%s %s\n", kProg, QM_VERSION); return kExitOk; }

    const TBatchKind& kind = FindKind(cmd.Kind);
    if (!cmd.Csv.empty() && kind.Columns.empty()) throw EUsage(kind.Name + " takes no --csv");
    if (!cmd.Request.Code.empty() && kind.Name != "simple") throw EUsage("--code is for simple labels");
    if (!cmd.Csv.empty() && !cmd.Request.Texts.empty())
        throw EUsage("with --csv each row is a job, and the command line gives no TEXT (" +
                     Quoted(cmd.Request.Texts.front()) + ")");
    // No progress line where the JSON goes to the same terminal as it comes.
    const bool jsonOnTerminal = cmd.Output == TOutput::Json && isatty(STDOUT_FILENO) == 1;
    TProgressLine progress(stderr, isatty(STDERR_FILENO) == 1 && !jsonOnTerminal && cmd.Progress.value_or(true),
                           cmd.Progress.value_or(false));
    TBatchSeam ui(cmd.Request.Yes, progress);
    std::optional<TCsvRows> rows;
    if (!cmd.Csv.empty()) {
        rows.emplace(cmd.Csv, kind.Columns, kind.Name);
        if (rows->AtEnd()) {
            ui.ShowMessage("Nothing to print: " + rows->Name() +
                           (rows->HasHeader() ? " has no row with a value below its header" : " is empty"));
            return kExitRefused;
        }
        cmd.Request.Rows = &*rows;
    }
    TJobOutput output(cmd);
    TfrxReport report;
    report.StreamPages(&output.Pages());
    if (!kind.Run(cmd.Request, report)) {
        if (ui.Messages().empty()) progress.Message(std::string(kProg) + ": the entries were refused");
        return kExitRefused;
    }
    if (report.PageCount() == 0) throw Exception("the job made no labels");
    progress.Writing(report.PageCount());
    report.FlushPages();
    output.Finish(progress);
    return kExitOk;
}

} // namespace
} // namespace qm

int main(int argc, char** argv) {
    // Site codes are put in order as the user's language sorts them, as in
    // the program's dialogs. Numbers keep the C locale: JSON and option
    // values must read the same everywhere.
    std::setlocale(LC_COLLATE, "");
    std::setlocale(LC_CTYPE, "");
    try {
        return qm::Run(argc, argv);
    } catch (const qm::EUsage& e) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", qm::kProg, qm::Printable(e.what()).c_str(), qm::kProg);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", qm::kProg);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", qm::kProg, qm::Printable(e.what()).c_str());
    }
    return qm::kExitError;
}
