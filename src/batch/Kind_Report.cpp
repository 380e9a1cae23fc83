// quillmark-batch report FILE: a report saved from the preview, or written
// by --json, sent to any output exactly as it was saved; a script prepares
// its labels once and prints them on site.
#include <unistd.h>

#include <string>

#include "batch/BatchKinds.h"
#include "batch/Printable.h"
#include "report/Errors.h"
#include "report/ReportFile.h"
#include "report/ReportModel.h"

namespace qm {
namespace {

bool RunReport(const TBatchRequest& req, TfrxReport& report) {
    if (!req.Fields.empty())
        throw Exception("report takes no fields (\"" + req.Fields.front().first +
                        "=...\"); put a file name that contains '=' after --");
    if (!req.Size.empty()) throw Exception("--size is for simple labels; a saved report keeps its own sizes");
    if (req.Texts.size() != 1)
        throw Exception(req.Texts.empty() ? "report needs the report file (or - for stdin)"
                                          : "report takes one report file, not \"" + req.Texts[1] + "\" as well");
    const std::string& file = req.Texts.front();
    // The name as messages show it: a file name may hold line breaks and
    // control characters, which are shown escaped.
    const std::string quoted = Quoted(file), shown = quoted.substr(1, quoted.size() - 2);
    if (file == "-") LoadReportStream(STDIN_FILENO, file, report);
    else LoadReport(file, shown, report);
    report.ShowReport(true);
    return true;
}

const TBatchKindRegistrar kReport({
    "report",
    "A report saved from the preview (.qmreport) or written by --json, sent to\n"
    "the output exactly as it was saved: report FILE OUTPUT, FILE - for stdin.\n"
    "No fields.",
    {},
    RunReport,
});

} // namespace
} // namespace qm
