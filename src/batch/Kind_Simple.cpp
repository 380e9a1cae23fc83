// quillmark-batch simple: free texts, one tape label per text, as the simple
// labels dialog prints them (9 mm tape at 16 pt, 12 mm tape at 30 pt).
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "batch/BatchKinds.h"
#include "labels/Simple.Labels.h"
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

// One text per line, read from a descriptor in pieces of 64 KiB and split as
// a pasted text is split: a line ends at LF, CR LF or CR, and here also at
// U+2028 or U+2029, which would otherwise make a second line that the
// label's one-line cell cuts off. An empty line prints no label here: nobody reviews the list before printing,
// and a blank stretch of tape is never what a script meant. Reading stops as
// soon as the job is known to be too big or a line too long, so a runaway
// input costs neither time nor memory.
std::vector<std::string> ReadTexts(int fd, const std::string& name) {
    std::vector<std::string> texts;
    std::size_t lineNo = 1;
    auto tooLong = [&] { return Exception(TextTooLong("Line " + std::to_string(lineNo) + " of " + name)); };
    const TLineSplitter::TOnLine endLine = [&](std::string& line) {
        if (!TextFits(line)) throw tooLong();
        if (!line.empty()) {
            if (texts.size() >= TfrxReport::kMaxPages) throw EReportError(TooManyLabels());
            texts.push_back(std::move(line));
        }
        ++lineNo;
    };
    TLineSplitter split(true);
    std::vector<char> buf(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Exception("Cannot read " + name + ": " + std::strerror(errno));
        if (n == 0) break;
        split.Feed(std::string_view(buf.data(), static_cast<std::size_t>(n)), endLine);
        // Two more bytes may still open a U+2028 that ends the line in time.
        if (split.Pending().size() > kMaxTextBytes + 2) throw tooLong();
    }
    split.Finish(endLine);
    return texts;
}

// With --csv: the Text cell of each row, in row order (the rows without a
// value are no rows here). The rows themselves are refused past the most a
// report holds (TCsvRows), each being one label here.
std::vector<std::string> CsvTexts(const TBatchRequest& req) {
    std::vector<std::string> texts;
    ForEachRow(req, [&texts](TFieldValues& cells) {
        for (auto& [name, text] : cells) {
            CheckText(text, "give each line a row of its own");
            texts.push_back(std::move(text));
        }
        return true;
    });
    return texts;
}

bool RunSimple(const TBatchRequest& req, TfrxReport& report) {
    if (!req.Fields.empty())
        throw Exception("simple takes no fields (\"" + req.Fields.front().first +
                        "=...\"); put texts that contain '=' after --");
    // Each TEXT is a label's text (for the kind report it is a file name,
    // which may hold anything a file name may).
    for (std::size_t i = 0; i < req.Texts.size(); ++i) {
        CheckText(req.Texts[i], "give each line as a TEXT of its own");
        if (!TextFits(req.Texts[i])) throw Exception(TextTooLong("The TEXT " + std::to_string(i + 1)));
    }
    const int size = SizeIndex(req.Size);
    const std::vector<std::string> texts = req.Rows            ? CsvTexts(req)
                                           : req.Texts.empty() ? ReadTexts(STDIN_FILENO, "stdin")
                                                               : req.Texts;
    if (texts.empty()) {
        Ui().ShowMessage("No label texts: give them as arguments or one per line on stdin");
        return false;
    }
    simple::Build(texts, size, report);
    return true;
}

const TBatchKindRegistrar kSimple({
    "simple",
    "Free texts, one label each: as arguments, or one per line on stdin when\n"
    "none are given (lines end at LF, CR LF, CR, U+2028 or U+2029; an empty line\n"
    "prints no label; a line holds at most 64 KiB). No fields.",
    {{"--size 9mm", "9 mm tape, 16 pt (the default)"},
     {"--size 12mm", "12 mm tape, 30 pt"},
     {"Text", "with --csv, the column of the texts, one label per row"}},
    RunSimple,
    {"Text"},
});

} // namespace
} // namespace qm
