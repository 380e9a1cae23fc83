#include "report/ReportModel.h"

#include "report/Errors.h"
#include "report/Seam.h"
#include "report/TextEngine.h"
#include "report/WorkCount.h"

#include <cmath>
#include <mutex>
#include <unordered_set>
#include <utility>

namespace qm {

const std::string& TFontName::Intern(const std::string& name) {
    static std::mutex lock;
    static std::unordered_set<std::string> names;   // nodes stay where they are
    std::lock_guard<std::mutex> guard(lock);
    return *names.insert(name).first;
}

const std::string* TFontName::Default() {
    static const std::string* const name = &Intern(kDefaultFontFamily);
    return name;
}

double TfrxMemoView::CalcWidth() const {
    detail::TTextEngine& engine = detail::TTextEngine::ForThisThread();
    double w = engine.Measure(Text, engine.Face(Font.Name, Font.Size, Font.Bold), &FShape.FLine) + 2 * GapX;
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
    if (FOwner) m->FNumber = FOwner->TakeNumber("Memo");
    FMemos.push_back(std::move(m));
    return *FMemos.back();
}

void TfrxReportPage::MoveTo(TfrxReport& owner) {
    FOwner = &owner;
    FNumber = owner.TakeNumber("Page");
    for (const std::unique_ptr<TfrxMemoView>& memo : FMemos) memo->FNumber = owner.TakeNumber("Memo");
}

double TfrxReportPage::LayoutLeft(const TfrxMemoView& m) const {
    if (m.Align == baCenter) return (PrintableWidth() - m.Width) / 2;
    return m.Left;
}

void TfrxReport::Clear() {
    if (FHanded > 0) throw EReportError("The report's pages were already written out.");
    FPages.clear();
    FLastNumber.clear();
    FileName.clear();
}

void TfrxReport::Swap(TfrxReport& other) {
    if (FHanded > 0 || other.FHanded > 0) throw EReportError("The report's pages were already written out.");
    FPages.swap(other.FPages);
    FLastNumber.swap(other.FLastNumber);
    for (auto& p : FPages) p->FOwner = this;
    for (auto& p : other.FPages) p->FOwner = &other;
}

void TfrxReport::CheckRoomFor(std::size_t n) const {
    if (n > kMaxPages || FPages.size() > kMaxPages - n)
        throw EReportError("A report holds at most " + std::to_string(kMaxPages) + " pages; it has " +
                           std::to_string(FPages.size()) + " and " + std::to_string(n) +
                           " more were asked for.");
}

TfrxReportPage& TfrxReport::NewPage() {
    CheckRoomFor(1);
    if (FSink) FlushPages();
    FPages.push_back(std::unique_ptr<TfrxReportPage>(new TfrxReportPage(this)));
    TfrxReportPage& page = *FPages.back();
    page.FNumber = TakeNumber("Page");
    CountOne(WorkCount().PagesMade);
    return page;
}

void TfrxReport::AppendPages(TfrxReport& other) {
    if (&other == this) return;
    if (other.FHanded > 0) throw EReportError("The report's pages were already written out.");
    CheckRoomFor(other.PageCount());
    for (std::unique_ptr<TfrxReportPage>& page : other.FPages) {
        page->MoveTo(*this);
        FPages.push_back(std::move(page));
    }
    other.Clear();
    // They are complete: a streamed report hands them on at once.
    if (FSink) FlushPages();
}

void TfrxReport::FlushPages() {
    if (!FSink) return;
    while (FHanded < FPages.size()) {
        TfrxReportPage& page = *FPages[FHanded];
        FSink->Page(page);
        ++FHanded;
        page.FMemos.clear();
        page.FMemos.shrink_to_fit();
    }
}

void TfrxReport::ShowReport(bool /*ClearLastReport*/) {
    // Pages are laid out when drawn, so there is nothing to prepare beforehand.
    Ui().ShowPreview(*this);
}

std::string TfrxReport::UniqueName(const std::string& base) { return base + std::to_string(TakeNumber(base)); }

std::uint32_t TfrxReport::TakeNumber(const std::string& base) { return ++FLastNumber[base]; }

} // namespace qm
