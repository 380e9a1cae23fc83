/*
 * Implements the report model: pages own their cells, the report owns its pages and hands out the
 * numbers that make component names unique. Pages and cells reach the report through an owner
 * pointer, which has to be reset whenever pages change reports. A report can also be streamed:
 * completed pages go to a sink and are freed, while a count of them keeps the page total right.
 * Once pages have been handed over, operations that would empty or exchange the report refuse to
 * run.
 */
#include "report/ReportModel.h"

#include "report/Errors.h"
#include "report/Seam.h"
#include "report/TextEngine.h"
#include "report/TextMeasure.h"
#include "report/WorkCount.h"

#include <glib.h>

#include <cmath>
#include <mutex>
#include <unordered_set>
#include <utility>

namespace qm {

// The raw size is tested first because mending never needs to run on a huge input. Valid text is
// then accepted without making a copy; 30,000 stray 0xFF bytes pass the first test but would grow
// to 90,000 and are refused.
bool TextFits(const std::string& text) {
    if (text.size() > kMaxTextBytes) return false;
    // Each byte that is not UTF-8 prints, and is saved, as U+FFFD: three bytes.
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) ||
           SanitizeUtf8(text).size() <= kMaxTextBytes;
}

std::string TextTooLong(const std::string& where) {
    return where + " is longer than " + std::to_string(kMaxTextBytes / 1024) + " KiB (" +
           std::to_string(kMaxTextBytes) + " bytes), the most a label's text may hold";
}

// Equal names yield the same address, which lets two TFontName objects be compared by pointer.
// Nothing is ever erased from the set, so the pointers stay valid when it grows; the lock covers
// cells made on several threads.
const std::string& TFontName::Intern(const std::string& name) {
    static std::mutex lock;
    static std::unordered_set<std::string> names;   // nodes stay where they are
    std::lock_guard<std::mutex> guard(lock);
    return *names.insert(name).first;
}

// Looks the default up once, so that constructing a default font name does not take the lock each
// time.
const std::string* TFontName::Default() {
    static const std::string* const name = &Intern(kDefaultFontFamily);
    return name;
}

double TfrxMemoView::CalcWidth() const {
    detail::TTextEngine& engine = detail::TTextEngine::ForThisThread();
    // The engine is also given the cell's shape slot, which is mutable so that this const method
    // can fill it. A text 268.5 wide with GapX 2 makes 272.5 and is returned as 273.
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
    // With left 1, right 2, top 3, bottom 4, landscape gives left 3, right 4, top 2, bottom 1; the
    // other branch turns these back into the first four.
    if (o == poLandscape) {
        LeftMargin = t; BottomMargin = l; RightMargin = b; TopMargin = r;
    } else {
        TopMargin = l; LeftMargin = b; BottomMargin = r; RightMargin = t;
    }
    FOrientation = o;
}

// The cell is held by pointer, so the returned reference stays good while more cells are added and
// the vector reallocates.
TfrxMemoView& TfrxReportPage::AddMemo() {
    auto m = std::make_unique<TfrxMemoView>();
    if (FOwner) m->FNumber = FOwner->TakeNumber("Memo");
    FMemos.push_back(std::move(m));
    return *FMemos.back();
}

// The encoding runs before the other overload changes a member, so an exception from it leaves the
// cell untouched.
void TfrxCodeView::SetCode(TCodeSymbology s, const std::string& data, TCodeShape shape) {
    SetCode(s, data, shape, EncodeCode(s, data, shape));
}

// Does not check that the symbol belongs to the data; the caller must have encoded it from these
// same arguments.
void TfrxCodeView::SetCode(TCodeSymbology s, const std::string& data, TCodeShape shape,
                           std::shared_ptr<const TCodeSymbol> symbol) {
    FData = data;
    FSymbology = s;
    // Only Data Matrix keeps the requested shape; a QR code asked for as a rectangle is stored as
    // square.
    FShape = s == csDataMatrix ? shape : shSquare;
    FSymbol = std::move(symbol);
}

double TfrxCodeView::SymbolHeight() const {
    if (!FSymbol) return 0;
    // A linear code's height is chosen in printer dots; a 2D code's follows from its rows, so 21
    // rows at 2 dots are 42 dots high.
    if (FSymbology == csCode128) return BarDots * kReportUnitsPerDot;
    return FSymbol->Rows * Module();
}

TfrxCodeView& TfrxReportPage::AddCode() {
    auto c = std::make_unique<TfrxCodeView>();
    if (FOwner) c->FNumber = FOwner->TakeNumber("Code");
    FCodes.push_back(std::move(c));
    return *FCodes.back();
}

// The old numbers could clash with names in the new report, so all are drawn afresh: a "Page1"
// joining a report that has given out three page numbers becomes "Page4".
void TfrxReportPage::MoveTo(TfrxReport& owner) {
    FOwner = &owner;
    FNumber = owner.TakeNumber("Page");
    for (const std::unique_ptr<TfrxMemoView>& memo : FMemos) memo->FNumber = owner.TakeNumber("Memo");
    for (const std::unique_ptr<TfrxCodeView>& code : FCodes) code->FNumber = owner.TakeNumber("Code");
}

double TfrxReportPage::LayoutLeft(const TfrxMemoView& m) const {
    // The stored Left is ignored for a centred cell. The result is negative when the cell is wider
    // than the printable area.
    if (m.Align == baCenter) return (PrintableWidth() - m.Width) / 2;
    return m.Left;
}

void TfrxReport::Clear() {
    if (FHanded > 0) throw EReportError("The report's pages were already written out.");
    FPages.clear();
    FLastNumber.clear();
    FileName.clear();
}

// The numbering travels with the pages, so names given later stay unique. FileName, the sink and
// the show state are not exchanged.
void TfrxReport::Swap(TfrxReport& other) {
    if (FHanded > 0 || other.FHanded > 0) throw EReportError("The report's pages were already written out.");
    FPages.swap(other.FPages);
    FLastNumber.swap(other.FLastNumber);
    // New cells take their numbers through the owner; a stale pointer would count in the wrong
    // report, or in one already destroyed.
    for (auto& p : FPages) p->FOwner = this;
    for (auto& p : other.FPages) p->FOwner = &other;
}

void TfrxReport::CheckRoomFor(std::size_t n) const {
    // Testing n alone first keeps the unsigned subtraction from wrapping. With 99,999 pages one
    // more passes, two are refused.
    if (n > kMaxPages || PageCount() > kMaxPages - n)
        throw EReportError("A report holds at most " + std::to_string(kMaxPages) + " pages; it has " +
                           std::to_string(PageCount()) + " and " + std::to_string(n) +
                           " more were asked for.");
}

TfrxReportPage& TfrxReport::NewPage() {
    CheckRoomFor(1);
    // In a streamed report this frees the previous page, so references to it or its cells must not
    // be used after this call.
    if (FSink) FlushPages();
    FPages.push_back(std::unique_ptr<TfrxReportPage>(new TfrxReportPage(this)));
    TfrxReportPage& page = *FPages.back();
    page.FNumber = TakeNumber("Page");
    CountOne(WorkCount().PagesMade);
    return page;
}

void TfrxReport::AppendPages(TfrxReport& other) {
    // Appending a report to itself would grow the vector while the loop below walks it.
    if (&other == this) return;
    if (other.FHanded > 0) throw EReportError("The report's pages were already written out.");
    CheckRoomFor(other.PageCount());
    for (std::unique_ptr<TfrxReportPage>& page : other.FPages) {
        page->MoveTo(*this);
        FPages.push_back(std::move(page));
    }
    // The vector now holds only null pointers; Clear drops them and restarts the other report's
    // numbering.
    other.Clear();
    // They are complete: a streamed report hands them on at once.
    if (FSink) FlushPages();
}

void TfrxReport::FlushPages() {
    if (!FSink) return;
    // Each page is freed once handed over; should the sink throw, the pages
    // it has taken are gone and the rest stay.
    std::size_t handed = 0;
    try {
        for (; handed < FPages.size(); ++handed) FSink->Page(*FPages[handed]);
    } catch (...) {
        // The page on which the sink threw is not counted as handed, so it stays first and is
        // offered again at the next flush.
        FPages.erase(FPages.begin(), FPages.begin() + static_cast<std::ptrdiff_t>(handed));
        FHanded += handed;
        throw;
    }
    FPages.clear();
    // Adding the count as the pages leave FPages keeps PageCount the same before and after.
    FHanded += handed;
}

void TfrxReport::ShowReport(bool /*ClearLastReport*/) {
    // Pages are laid out when drawn, so there is nothing to prepare beforehand.
    ++FShowCount;
    // Reset before the preview opens, so that a delivery noted while it is open is still seen
    // after it closes.
    FDelivered = false;
    Ui().ShowPreview(*this);
}

// The number is used up even if the caller never uses the name.
std::string TfrxReport::UniqueName(const std::string& base) { return base + std::to_string(TakeNumber(base)); }

// A base not seen before starts at zero in the map, so its first number is 1; zero stays free to
// mean a component without a name.
std::uint32_t TfrxReport::TakeNumber(const std::string& base) { return ++FLastNumber[base]; }

} // namespace qm
