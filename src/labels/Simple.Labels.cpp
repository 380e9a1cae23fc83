/*
 * Cuts text into lines as it arrives and turns a list of texts into tape pages, each with an
 * optional code before its text. The splitter keeps the unfinished line between Feed calls, so
 * Finish has to follow the last piece or an unended line stays behind. Build passes its list to
 * AddPages, which settles what can refuse the job before it clears the report and then calls
 * AddPage text by text. Texts and fitted codes are matched by index.
 */
#include "labels/Simple.Labels.h"

#include "labels/Labels.Pages.h"
#include "report/ReportModel.h"
#include "report/Seam.h"

namespace qm {

void TLineSplitter::EndLine(const TOnLine& onLine) {
    // The callback may move the string out, so the clear below is what makes the next line start
    // empty.
    onLine(FLine);
    FLine.clear();
}

void TLineSplitter::Feed(std::string_view piece, const TOnLine& onLine) {
    const char* breaks = FAtSeparators ? "\r\n\xa8\xa9" : "\r\n";
    std::size_t pos = 0;
    // An empty piece leaves the flag set: "a\r", "" and "\nb" still give the two lines a and b.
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

namespace {

constexpr TCodeSymbology kSymbologies[] = {csCode128, csQr, csDataMatrix};

} // namespace

bool FitLabelCode(std::size_t index, const std::string& text, const std::string& data, int labelSize, int code,
                  TFittedCode& fitted) {
    // Code counts from 1 and the table from 0: code 2 takes kSymbologies[1], the QR entry.
    if (code < 1 || code > 3 || labelSize < 0 || labelSize > 1) return false;
    const TLabelCode wanted{kSymbologies[code - 1], data.empty() ? text : data};
    try {
        fitted = FitCode(wanted, labelSize == 0 ? 9 : 12);
    } catch (const ECodeError& e) {
        throw ECodeError("Label " + std::to_string(index + 1) + " (" + QuotedForMessage(text) + "): " + e.what() + ".");
    }
    return true;
}

std::vector<TFittedCode> FitCodes(const std::vector<std::string>& texts, int labelSize, const TCodeChoice& codes) {
    std::vector<TFittedCode> fitted;
    // Returning here keeps the list empty. The loop would otherwise add an unfitted entry per
    // text, and AddPages takes a non-empty list to mean that there are codes.
    if (codes.Code < 1 || codes.Code > 3 || labelSize < 0 || labelSize > 1) return fitted;
    fitted.reserve(texts.size());
    static const std::string kNoData;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& data = i < codes.Data.size() ? codes.Data[i] : kNoData;
        FitLabelCode(i, texts[i], data, labelSize, codes.Code, fitted.emplace_back());
    }
    return fitted;
}

void AddPages(const std::vector<std::string>& texts, int labelSize, TfrxReport& report, const TCodeChoice& codes) {
    // The engine's own refusal, asked of an empty report, so the last job's
    // pages stay until this one is known to fit.
    TfrxReport().CheckRoomFor(texts.size());
    // A code that cannot be fitted throws here, while the report still holds its earlier pages.
    const std::vector<TFittedCode> fitted = FitCodes(texts, labelSize, codes);
    report.Clear();
    for (std::size_t i = 0; i < texts.size(); ++i)
        AddPage(texts[i], labelSize, report, fitted.empty() ? nullptr : &fitted[i]);
}

void AddPage(const std::string& text, int labelSize, TfrxReport& report, const TFittedCode* code) {
    switch (labelSize) {
    case 0:
        if (code) AddCodeTextLabel(report, text, 16, 9, *code);
        else AddTextLabel9mm(report, text, 16);
        break;
    case 1:
        if (code) AddCodeTextLabel(report, text, 30, 12, *code);
        else AddTextLabel12mm(report, text, 30);
        break;
    default: Ui().ShowMessage("Invalid label size"); break;
    }
}

void Build(const std::vector<std::string>& texts, int labelSize, TfrxReport& report, const TCodeChoice& codes) {
    if (texts.empty())
        return;
    AddPages(texts, labelSize, report, codes);
    report.ShowReport(true);
}

} // namespace simple
} // namespace qm
