#include "labels/Simple.Labels.h"

#include "labels/Labels.Pages.h"
#include "report/ReportModel.h"
#include "report/Seam.h"

namespace qm {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t brk = text.find_first_of("\r\n", start);
        if (brk == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, brk - start));
        start = brk + 1;
        if (text[brk] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

namespace simple {

void AddPages(const std::vector<std::string>& texts, int labelSize, TfrxReport& report) {
    // The engine's own refusal, asked of an empty report, so the last job's
    // pages stay until this one is known to fit.
    TfrxReport().CheckRoomFor(texts.size());
    report.Clear();
    for (const std::string& text : texts) {
        switch (labelSize) {
        case 0: AddTextLabel9mm(report, text, 16); break;
        case 1: AddTextLabel12mm(report, text, 30); break;
        default: Ui().ShowMessage("Invalid label size"); break;
        }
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
