// Find in the preview: the pages whose cells hold the text searched for,
// the next and previous hit, round the end.
#include "preview/PreviewWindow.h"

#include <algorithm>

#include "report/ReportModel.h"
#include "report/TextMeasure.h"

namespace qm {

// ---------------------------------------------------------------- find

bool TPreviewWindow::Find(const std::string& text) {
    FHits.clear();
    FCanvas.SetHighlight(text);
    FSearch.get_style_context()->remove_class("error");
    if (text.empty()) {
        FFindStatus.set_text("");
        UpdateState();
        return false;
    }
    // Both sides go through FoldCase, so the match ignores case.
    const std::string term = FoldCase(text);
    for (std::size_t i = 0; i < PageCount(); ++i) {
        for (const auto& memo : FReport.Page(i).Memos()) {
            if (FoldCase(memo->Text).find(term) != std::string::npos) {
                // One entry per page, however many cells match; pages are visited in ascending
                // order, so FHits stays sorted without duplicates, as the binary searches here and
                // in FindNext and FindPrior need.
                FHits.push_back(i);
                break;
            }
        }
    }
    if (FHits.empty()) {
        FFindStatus.set_text("Not found");
        FSearch.get_style_context()->add_class("error");
        UpdateState();
        return false;
    }
    // A hit on the current page counts: with hits 1, 4, 7 and FCurrent 4 it stays at 4, while from
    // 8 it wraps to 1.
    auto it = std::lower_bound(FHits.begin(), FHits.end(), FCurrent);
    SetCurrent(it != FHits.end() ? *it : FHits.front(), true);
    return true;
}

void TPreviewWindow::FindNext() {
    if (FHits.empty()) return;
    // upper_bound passes over the current page: from 4 to 7, and from 7 round to 1.
    auto it = std::upper_bound(FHits.begin(), FHits.end(), FCurrent);
    SetCurrent(it != FHits.end() ? *it : FHits.front(), true);
}

void TPreviewWindow::FindPrior() {
    if (FHits.empty()) return;
    // The entry before the first one not below FCurrent: from 5 to 4, from 1 round to 7.
    auto it = std::lower_bound(FHits.begin(), FHits.end(), FCurrent);
    SetCurrent(it != FHits.begin() ? *std::prev(it) : FHits.back(), true);
}

void TPreviewWindow::OnSearchChanged() { Find(FSearch.get_text()); }

} // namespace qm
