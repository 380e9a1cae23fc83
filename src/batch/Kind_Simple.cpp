// quillmark-batch simple: free texts, one tape label per text, as the simple
// labels dialog prints them (9 mm tape at 16 pt, 12 mm tape at 30 pt).
#include <cerrno>
#include <cstring>
#include <functional>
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
// and a blank stretch of tape is never what a script meant. Each text goes
// to label as soon as its line ends, so that a long input is never held:
// reading stops as soon as the job is known to be too big or a line too
// long, so a runaway input costs neither time nor memory. Returns the
// number of texts.
std::size_t ReadTexts(int fd, const std::string& name, const std::function<void(const std::string&)>& label) {
    std::size_t texts = 0;
    std::size_t lineNo = 1;
    auto tooLong = [&] { return Exception(TextTooLong("Line " + std::to_string(lineNo) + " of " + name)); };
    const TLineSplitter::TOnLine endLine = [&](std::string& line) {
        if (!TextFits(line)) throw tooLong();
        if (!line.empty()) {
            if (texts >= TfrxReport::kMaxPages) throw EReportError(TooManyLabels());
            label(line);
            ++texts;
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

// Index into the dialog's "Code" list: 0 none, then Code 128, QR, Data Matrix.
int CodeIndex(const std::string& code) {
    if (code.empty()) return 0;
    TCodeSymbology s;
    if (!SymbologyFromKey(code, s)) throw Exception("--code takes code128, qr or datamatrix, not \"" + code + "\"");
    return 1 + static_cast<int>(s);
}

// With --csv: the Text cell of each row, in row order (the rows without a
// value are no rows here), each labelled as its row comes with its Code cell,
// the data of its code where it is not the text. The rows themselves are
// refused past the most a report holds (TCsvRows), each being one label here.
std::size_t CsvTexts(const TBatchRequest& req,
                     const std::function<void(const std::string& text, const std::string& code)>& label) {
    std::size_t texts = 0;
    ForEachRow(req, [&](TFieldValues& cells) {
        std::string text, code;
        for (auto& [name, value] : cells) {
            if (name == "Code") {
                if (req.Code.empty()) throw Exception("a Code column needs --code to say which code to print");
                code = std::move(value);
            } else {
                CheckText(value, "give each line a row of its own");
                text = std::move(value);
            }
        }
        label(text, code);
        ++texts;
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
    const int code = CodeIndex(req.Code);
    // The dialog's pages, made one text at a time as the texts come: the
    // report (streamed by quillmark-batch) never holds them all. A code that
    // cannot be printed refuses the job, whose output is then not written.
    TfrxReport().CheckRoomFor(req.Texts.size());
    report.Clear();
    std::size_t texts = 0;
    const auto label = [&](const std::string& text, const std::string& data) {
        TFittedCode fitted;
        const bool coded = simple::FitLabelCode(texts, text, data, size, code, fitted);
        simple::AddPage(text, size, report, coded ? &fitted : nullptr);
        ++texts;
    };
    const auto plain = [&](const std::string& text) { label(text, ""); };
    try {
        if (req.Rows) {
            CsvTexts(req, label);
        } else if (req.Texts.empty()) {
            ReadTexts(STDIN_FILENO, "stdin", plain);
        } else {
            for (const std::string& text : req.Texts) plain(text);
        }
    } catch (const ECodeError& e) {
        Ui().ShowMessage(e.what());
        return false;
    }
    if (texts == 0) {
        Ui().ShowMessage("No label texts: give them as arguments or one per line on stdin");
        return false;
    }
    report.ShowReport(true);
    return true;
}

const TBatchKindRegistrar kSimple({
    "simple",
    "Free texts, one label each: as arguments, or one per line on stdin when\n"
    "none are given (lines end at LF, CR LF, CR, U+2028 or U+2029; an empty line\n"
    "prints no label; a line holds at most 64 KiB). No fields.",
    {{"--size 9mm", "9 mm tape, 16 pt (the default)"},
     {"--size 12mm", "12 mm tape, 30 pt"},
     {"--code code128", "a Code 128 bar code of each text before it (also qr, datamatrix: a QR or Data "
                        "Matrix code), as large as the tape's printable band allows"},
     {"Text", "with --csv, the column of the texts, one label per row"},
     {"Code", "with --csv and --code, a row's code data where it is not its text"}},
    RunSimple,
    {"Text", "Code"},
});

} // namespace
} // namespace qm
