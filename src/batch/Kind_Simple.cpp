// quillmark-batch simple: free texts, one tape label per text, as the simple
// labels dialog prints them (9 mm tape at 16 pt, 12 mm tape at 30 pt).
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "batch/BatchKinds.h"
#include "labels/Labels.Pages.h"
#include "report/Errors.h"
#include "report/ReportModel.h"
#include "report/Seam.h"

namespace qm {
namespace {

// Index into the dialog's "Label Size" list: 0 "9mm", 1 "12mm".
int SizeIndex(const std::string& size) {
    if (size.empty() || size == "9mm") return 0;
    if (size == "12mm") return 1;
    throw Exception("--size takes 9mm or 12mm, not \"" + size + "\"");
}

// One text per line, split at CR LF, LF or CR like a pasted text. An empty
// line prints no label here: nobody reviews the list before printing, and
// a blank stretch of tape is never what a script meant. Reading stops as soon
// as the job is known to be too big, so a runaway input costs no memory.
std::vector<std::string> ReadTexts(std::istream& in) {
    std::vector<std::string> texts;
    std::string line;
    auto add = [&texts](std::string s) {
        if (s.empty()) return;
        if (texts.size() >= TfrxReport::kMaxPages)
            throw EReportError("More than " + std::to_string(TfrxReport::kMaxPages) +
                               " labels: a job holds at most " + std::to_string(TfrxReport::kMaxPages) +
                               " pages");
        texts.push_back(std::move(s));
    };
    while (std::getline(in, line)) {
        std::size_t start = 0, cr;
        while ((cr = line.find('\r', start)) != std::string::npos) {
            add(line.substr(start, cr - start));
            start = cr + 1;
        }
        add(line.substr(start));
    }
    return texts;
}

bool RunSimple(const TBatchRequest& req, TfrxReport& report) {
    if (!req.Fields.empty())
        throw Exception("simple takes no fields (\"" + req.Fields.front().first +
                        "=...\"); put texts that contain '=' after --");
    const int size = SizeIndex(req.Size);
    const std::vector<std::string> texts = req.Texts.empty() ? ReadTexts(std::cin) : req.Texts;
    if (texts.empty()) {
        Ui().ShowMessage("No label texts: give them as arguments or one per line on stdin");
        return false;
    }
    report.Clear();
    report.CheckRoomFor(texts.size());
    for (const std::string& text : texts) {
        if (size == 0)
            AddTextLabel9mm(report, text, 16);
        else
            AddTextLabel12mm(report, text, 30);
    }
    report.ShowReport(true);
    return true;
}

const TBatchKindRegistrar kSimple({
    "simple",
    "    Free texts, one label each: as arguments, or one per line on stdin when\n"
    "    none are given (lines end at LF, CR LF or CR; an empty line prints no label).\n"
    "    --size 9mm    9 mm tape, 16 pt (the default)\n"
    "    --size 12mm   12 mm tape, 30 pt\n"
    "    No fields.\n",
    RunSimple,
});

} // namespace
} // namespace qm
