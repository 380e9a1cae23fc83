// Designation strips of Krone and Quante distribution blocks, and their A4
// pages.
//
// One strip (TBlock) is three rows of cells, 103 mm wide: a heading row (left
// tag, name, location, right tag), the circuits wired on the ten positions
// and the ten position numbers. The block dialogs fill strips one circuit at
// a time and start the next strip when one is full; PrintBlocks stacks the
// strips down A4 pages under a heading line per run of the same title.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class TfrxReport;
class TfrxReportPage;

enum TBlockKind : std::uint8_t {
    bkRxiTxo,   // 4 circuits: cells 1-4 (RXI half) and again 7-10 (TXO half); 5 and 6 absent
    bkRxi,      // 10 circuits, "RXI" on the left
    bkTxo,      // 10 circuits, "TXO" on the left
    bkTie,      // 10 ties, "TIE" at both ends
};

// One strip. Positions and circuit numbers are counted in 64 bits, so a strip
// that starts near the top of the 32-bit range shows the true numbers
// (2147483647 is followed by 2147483648).
class TBlock {
public:
    TBlock(TBlockKind kind, std::int64_t firstPosition, std::string title, std::string name,
           std::string location);

    // Writes the circuit on the next free position: "card/port", or the port
    // alone when card is negative. A bkRxiTxo strip gets it on both halves.
    // Returns whether the strip has room for another one. A full strip is
    // left as it is and false is returned.
    bool AddPort(std::int64_t port, std::int64_t card);

    std::int32_t PortsPerBlock;      // 4 for bkRxiTxo, 10 otherwise
    TBlockKind Kind;
    std::string Title;               // heading of the run the strip belongs to
    bool HasRoom = true;             // false once PortCount reached PortsPerBlock
    std::int64_t NextFirstPosition;  // first position + 10: where the next strip starts
    std::string LeftTag;
    std::string Name;
    std::string Location;
    std::string RightTag;
    std::array<std::string, 10> PortTexts;       // the middle row; empty where nothing was added
    std::array<std::string, 10> PositionTexts;   // first position + 0 .. + 9
    std::int32_t PortCount = 0;
};

// The strips of one job in print order; the list owns them.
using TBlockList = std::vector<TBlock>;

// The most ports or ties one job may ask for: a larger count is refused by
// the dialog's checks before anything is built (100,000 "(NC)" ports, the
// largest job, make 1,042 pages).
inline constexpr std::int32_t kMaxBlockCount = 100000;

// Where a job's strips go as each one is complete, in print order: a list,
// or straight onto pages (TBlockPages), so that a long job never holds them.
using TBlockOut = std::function<void(TBlock&& block)>;

// Fills one run of strips of the same kind and title, one circuit at a time:
// the first strip is appended when the run is made, the next one whenever
// the current strip is full, its positions continuing from the last strip.
class TBlockRun {
public:
    TBlockRun(TBlockList& list, TBlockKind kind, std::int64_t firstPosition, std::string title,
              std::string name, std::string location);
    // The strips handed to out instead, each once it is full; End hands the
    // last one.
    TBlockRun(TBlockOut out, TBlockKind kind, std::int64_t firstPosition, std::string title, std::string name,
              std::string location);
    // AddPort on the current strip, starting a new one first when it is full.
    void Add(std::int64_t port, std::int64_t card);
    // The run is complete (a list's run needs no End).
    void End();

private:
    TBlock& Current() { return FOut ? *FCurrent : FList->back(); }
    TBlockList* FList = nullptr;
    TBlockOut FOut;
    std::optional<TBlock> FCurrent;
    TBlockKind FKind;
    std::string FTitle, FName, FLocation;
};

// Report units per millimetre of the strip cells (1/96 inch units).
inline constexpr double kStripUnitsPerMm = 96 / 25.4;

// A new A4 portrait page with 10 mm margins, appended to the report.
TfrxReportPage& NewBlockPage(TfrxReport& report);
// The heading line of a run at top (report units); returns top + 10 mm.
double AddBlockTitle(TfrxReportPage& page, const std::string& title, double top);
// The cells of one strip at top, row by row, left to right; returns
// top + 10.98 mm.
double AddBlockStrip(const TBlock& block, TfrxReportPage& page, double top);

// Clears the report and lays the strips out on A4 pages: a new page once the
// top has passed 260 mm (tested before each strip), a heading wherever the
// title changes (never repeated on a continuation page), strips with no gap
// between them. A strip may end inside the bottom margin.
void AddBlockPages(const TBlockList& blocks, TfrxReport& report);

// The same layout made one strip at a time, as a job hands them over: the
// report is cleared and the first page made when it is constructed.
class TBlockPages {
public:
    explicit TBlockPages(TfrxReport& report);
    void Add(const TBlock& block);

private:
    TfrxReport& FReport;
    TfrxReportPage* FPage;
    double FTop = 0;
    std::string FLastTitle;
};
// AddBlockPages, then the preview (ShowReport, earlier report discarded).
void PrintBlocks(const TBlockList& blocks, TfrxReport& report);

} // namespace qm
