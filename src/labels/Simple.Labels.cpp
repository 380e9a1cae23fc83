#include "labels/Simple.Labels.h"

#include "labels/Labels.Pages.h"
#include "report/ReportModel.h"
#include "report/Seam.h"

namespace qm {

void TLineSplitter::EndLine(const TOnLine& onLine) {
    onLine(FLine);
    FLine.clear();
}

void TLineSplitter::Feed(std::string_view piece, const TOnLine& onLine) {
    const char* breaks = FAtSeparators ? "\r\n\xa8\xa9" : "\r\n";
    std::size_t pos = 0;
    if (FAfterCr && !piece.empty()) {
        FAfterCr = false;
        if (piece.front() == '\n') pos = 1;
    }
    while (pos < piece.size()) {
        const std::size_t brk = piece.find_first_of(breaks, pos);
        FLine.append(piece.substr(pos, brk == std::string_view::npos ? std::string_view::npos : brk - pos));
        if (brk == std::string_view::npos) break;
        pos = brk + 1;
        const char c = piece[brk];
        if (c == '\r' || c == '\n') {
            EndLine(onLine);
            if (c == '\r') {
                if (pos == piece.size()) FAfterCr = true;
                else if (piece[pos] == '\n') ++pos;
            }
            continue;
        }
        // The last byte of U+2028 or U+2029 when the two before it are
        // E2 80, which may have come in the piece before.
        const std::size_t size = FLine.size();
        if (size >= 2 && FLine[size - 2] == '\xe2' && FLine[size - 1] == '\x80') {
            FLine.resize(size - 2);
            EndLine(onLine);
        } else {
            FLine += c;
        }
    }
}

void TLineSplitter::Finish(const TOnLine& onLine) {
    FAfterCr = false;
    if (!FLine.empty()) EndLine(onLine);
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    TLineSplitter split;
    const TLineSplitter::TOnLine keep = [&lines](std::string& line) { lines.push_back(std::move(line)); };
    split.Feed(text, keep);
    split.Finish(keep);
    return lines;
}

namespace simple {

void AddPages(const std::vector<std::string>& texts, int labelSize, TfrxReport& report) {
    // The engine's own refusal, asked of an empty report, so the last job's
    // pages stay until this one is known to fit.
    TfrxReport().CheckRoomFor(texts.size());
    report.Clear();
    for (const std::string& text : texts) AddPage(text, labelSize, report);
}

void AddPage(const std::string& text, int labelSize, TfrxReport& report) {
    switch (labelSize) {
    case 0: AddTextLabel9mm(report, text, 16); break;
    case 1: AddTextLabel12mm(report, text, 30); break;
    default: Ui().ShowMessage("Invalid label size"); break;
    }
}

void Build(const std::vector<std::string>& texts, int labelSize, TfrxReport& report) {
    if (texts.empty())
        return;
    AddPages(texts, labelSize, report);
    report.ShowReport(true);
}

} // namespace simple
} // namespace qm
