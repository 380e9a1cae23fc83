/*
 * Fills block strips circuit by circuit and draws them on A4 pages. TBlockRun feeds circuits to
 * the current TBlock and opens another when it is full, either appending to a list or handing
 * finished strips to a callback. TBlockPages takes strips in print order and keeps the running top
 * and last title between calls, which decide page breaks and headings. AddBlockPages and
 * PrintBlocks do the same for a ready list.
 */
#include "labels/Labels.Blocks.h"

#include "report/ReportModel.h"

#include <utility>

namespace qm {

namespace {

struct TKindInfo {
    std::int32_t Ports;
    const char* LeftTag;
    const char* RightTag;
};

// Indexed by TBlockKind, so the rows must stay in the order of the enum.
constexpr TKindInfo kKinds[] = {
    {4, "RXI", "TXO"},    // bkRxiTxo
    {10, "RXI", ""},      // bkRxi
    {10, "TXO", ""},      // bkTxo
    {10, "TIE", "TIE"},   // bkTie
};

const TKindInfo& Info(TBlockKind kind) {
    // A kind outside the table gets the bkTie row instead of reading past the end.
    return kKinds[static_cast<std::size_t>(kind) < std::size(kKinds) ? kind : bkTie];
}

// Strip cells: 3.66 mm high, 10.3 mm per position, heading cells of
// 10.3 + 41.2 + 41.2 + 10.3 mm.
constexpr double kCellH = 3.66 * kStripUnitsPerMm;
constexpr double kPosW = 10.3 * kStripUnitsPerMm;
constexpr double kNameW = 41.2 * kStripUnitsPerMm;

// The heading line and the page-break threshold use the engine's own
// millimetre constant.
constexpr double kTitleW = 10.3 * fr1cm;
constexpr double kTitleH = fr1cm;
constexpr double kBreakTop = 260 * fr01cm;

void AddStripCell(TfrxReportPage& page, double left, double top, double width, const std::string& text) {
    TfrxMemoView& m = page.AddMemo();
    m.SetBounds(left, top, width, kCellH);
    m.Font.Size = 8;
    m.Frame.AllSides = true;
    m.HAlign = haCenter;
    m.VAlign = vaCenter;
    m.GapX = 1;
    m.Text = text;
}

} // namespace

TBlock::TBlock(TBlockKind kind, std::int64_t firstPosition, std::string title, std::string name,
               std::string location)
    : Kind(kind), Title(std::move(title)), Name(std::move(name)), Location(std::move(location)) {
    const TKindInfo& info = Info(kind);
    PortsPerBlock = info.Ports;
    LeftTag = info.LeftTag;
    RightTag = info.RightTag;
    for (std::size_t k = 0; k < PositionTexts.size(); ++k)
        PositionTexts[k] = std::to_string(firstPosition + static_cast<std::int64_t>(k));
    // Positions advance by ten for every kind, even when only four circuits fit: a strip from
    // position 1 is followed by one from 11.
    NextFirstPosition = firstPosition + 10;
}

bool TBlock::AddPort(std::int64_t port, std::int64_t card) {
    if (PortCount >= PortsPerBlock) return false;   // full: left as it is
    std::string text = card < 0 ? std::to_string(port) : std::to_string(card) + "/" + std::to_string(port);
    const auto i = static_cast<std::size_t>(PortCount);
    // The second half repeats the first six cells on: circuit 0 fills cells 0 and 6, circuit 3
    // fills cells 3 and 9. This copy has to come before the text is moved away below.
    if (Kind == bkRxiTxo) PortTexts[i + 6] = text;
    PortTexts[i] = std::move(text);
    ++PortCount;
    // The circuit that fills the strip already returns false although it was written, so false
    // does not mean that it was refused.
    if (PortCount >= PortsPerBlock) HasRoom = false;
    return HasRoom;
}

TBlockRun::TBlockRun(TBlockList& list, TBlockKind kind, std::int64_t firstPosition, std::string title,
                     std::string name, std::string location)
    : FList(&list), FKind(kind), FTitle(std::move(title)), FName(std::move(name)), FLocation(std::move(location)) {
    // The run keeps a pointer to the list and treats its last element as the current strip, so the
    // list must outlive the run and nothing else may append to it meanwhile.
    FList->emplace_back(FKind, firstPosition, FTitle, FName, FLocation);
}

TBlockRun::TBlockRun(TBlockOut out, TBlockKind kind, std::int64_t firstPosition, std::string title,
                     std::string name, std::string location)
    : FOut(std::move(out)), FKind(kind), FTitle(std::move(title)), FName(std::move(name)),
      FLocation(std::move(location)) {
    FCurrent.emplace(FKind, firstPosition, FTitle, FName, FLocation);
}

void TBlockRun::Add(std::int64_t port, std::int64_t card) {
    // A new strip is opened only when another circuit arrives, so exactly ten ties make one strip,
    // with no blank one after it.
    if (!Current().HasRoom) {
        // Read before the current strip is handed on or a new one takes its place.
        const std::int64_t next = Current().NextFirstPosition;
        if (FOut) {
            FOut(std::move(*FCurrent));
            FCurrent.emplace(FKind, next, FTitle, FName, FLocation);
        } else {
            FList->emplace_back(FKind, next, FTitle, FName, FLocation);
        }
    }
    Current().AddPort(port, card);
}

void TBlockRun::End() {
    if (!FOut || !FCurrent) return;
    TBlock last = std::move(*FCurrent);
    // Emptied before the hand-over, so a second End does nothing. With a callback, no Add may
    // follow End, as there is no current strip left.
    FCurrent.reset();
    FOut(std::move(last));
}

TfrxReportPage& NewBlockPage(TfrxReport& report) {
    TfrxReportPage& page = report.NewPage();
    page.SetOrientation(poPortrait);
    page.PaperHeight = 297;
    page.PaperWidth = 210;
    page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = 10;
    return page;
}

double AddBlockTitle(TfrxReportPage& page, const std::string& title, double top) {
    TfrxMemoView& m = page.AddMemo();
    m.SetBounds(0, top, kTitleW, kTitleH);
    m.Font.Size = 10;
    m.Font.Bold = true;
    m.HAlign = haLeft;
    m.VAlign = vaCenter;
    m.GapX = 1;
    m.Text = title;
    return top + kTitleH;
}

double AddBlockStrip(const TBlock& block, TfrxReportPage& page, double top) {
    AddStripCell(page, 0, top, kPosW, block.LeftTag);
    AddStripCell(page, kPosW, top, kNameW, block.Name);
    AddStripCell(page, kPosW + kNameW, top, kNameW, block.Location);
    AddStripCell(page, kPosW + 2 * kNameW, top, kPosW, block.RightTag);
    for (std::size_t i = 0; i < block.PortTexts.size(); ++i) {
        // The two middle cells are left out entirely, without a frame; unused circuit cells
        // elsewhere are still drawn as empty boxes.
        if (block.Kind == bkRxiTxo && (i == 4 || i == 5)) continue;
        AddStripCell(page, static_cast<double>(i) * kPosW, top + kCellH, kPosW, block.PortTexts[i]);
    }
    for (std::size_t i = 0; i < block.PositionTexts.size(); ++i)
        AddStripCell(page, static_cast<double>(i) * kPosW, top + 2 * kCellH, kPosW, block.PositionTexts[i]);
    return top + 3 * kCellH;
}

TBlockPages::TBlockPages(TfrxReport& report) : FReport(report) {
    report.Clear();
    FPage = &NewBlockPage(report);
}

void TBlockPages::Add(const TBlock& block) {
    // Tested before the heading, so a new run's heading moves to the new page with its strip.
    // After a 10 mm heading, strip 23 starts at 251.56 mm and still fits the rule; strip 24 would
    // start at 262.54 mm and opens a page. A page without a heading takes 24 strips.
    if (FTop > kBreakTop) {
        FPage = &NewBlockPage(FReport);
        FTop = 0;
    }
    // The last title survives a page break, which is why a continued run gets no second heading.
    if (block.Title != FLastTitle) {
        FLastTitle = block.Title;
        FTop = AddBlockTitle(*FPage, block.Title, FTop);
    }
    FTop = AddBlockStrip(block, *FPage, FTop);
}

void AddBlockPages(const TBlockList& blocks, TfrxReport& report) {
    TBlockPages pages(report);
    for (const TBlock& block : blocks) pages.Add(block);
}

void PrintBlocks(const TBlockList& blocks, TfrxReport& report) {
    AddBlockPages(blocks, report);
    report.ShowReport(true);
}

} // namespace qm
