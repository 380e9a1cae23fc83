#include "report/ReportModel.h"

#include "report/Errors.h"
#include "report/Seam.h"
#include "report/TextMeasure.h"

#include <cmath>
#include <utility>

namespace qm {

double TfrxMemoView::CalcWidth() const {
    double w = MeasureTextWidth(Text, Font.Name, Font.Size, Font.Bold) + 2 * GapX;
    if (Frame.AllSides) w += 2 * Frame.Width;
    // Whole report units, halves rounded up (widths are never negative).
    return std::floor(w + 0.5);
}

void TfrxReportPage::SetOrientation(TPrinterOrientation o) {
    if (o == FOrientation) return;
    std::swap(PaperWidth, PaperHeight);
    // The paper turns a quarter: going to landscape the old top edge becomes
    // the left one; going back undoes it.
    const double l = LeftMargin, r = RightMargin, t = TopMargin, b = BottomMargin;
    if (o == poLandscape) {
        LeftMargin = t; BottomMargin = l; RightMargin = b; TopMargin = r;
    } else {
        TopMargin = l; LeftMargin = b; BottomMargin = r; RightMargin = t;
    }
    FOrientation = o;
}

TfrxMemoView& TfrxReportPage::AddMemo() {
    auto m = std::make_unique<TfrxMemoView>();
    if (FOwner) m->SetName(FOwner->UniqueName("Memo"));
    FMemos.push_back(std::move(m));
    return *FMemos.back();
}

double TfrxReportPage::LayoutLeft(const TfrxMemoView& m) const {
    if (m.Align == baCenter) return (PrintableWidth() - m.Width) / 2;
    return m.Left;
}

void TfrxReport::Clear() {
    FPages.clear();
    FUsedNames.clear();
    FFirstFree.clear();
}

void TfrxReport::CheckRoomFor(std::size_t n) const {
    if (n > kMaxPages || FPages.size() > kMaxPages - n)
        throw EReportError("A report holds at most " + std::to_string(kMaxPages) + " pages; it has " +
                           std::to_string(FPages.size()) + " and " + std::to_string(n) +
                           " more were asked for.");
}

TfrxReportPage& TfrxReport::NewPage() {
    CheckRoomFor(1);
    FPages.push_back(std::unique_ptr<TfrxReportPage>(new TfrxReportPage(this)));
    TfrxReportPage& page = *FPages.back();
    page.SetName(UniqueName("Page"));
    return page;
}

void TfrxReport::ShowReport(bool /*ClearLastReport*/) {
    // Pages are laid out when drawn, so there is nothing to prepare beforehand.
    Ui().ShowPreview(*this);
}

std::string TfrxReport::UniqueName(const std::string& base) {
    std::vector<bool>& used = FUsedNames[base];   // index i: number i + 1
    std::size_t& first = FFirstFree[base];
    while (first < used.size() && used[first]) ++first;
    if (first == used.size()) used.push_back(false);
    used[first] = true;
    const std::size_t number = first + 1;
    ++first;
    return base + std::to_string(number);
}

} // namespace qm
