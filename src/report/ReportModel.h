// The report: pages of labels or strips, each page holding text cells.
//
// Units: paper sizes and margins in millimetres; cell bounds in report units of
// 1/96 inch (fr01cm = 3.77953 per millimetre); font sizes in points. A cell's
// Left/Top are measured from the top-left corner of the page's printable area
// (inside the margins).
#pragma once

#include <cstdint>
#include <memory>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "report/Codes.h"
#include "report/ShapedLine.h"

namespace qm {

constexpr double fr01cm = 3.77953;   // report units per millimetre (the engine's constant)
constexpr double fr1cm = 37.7953;    // report units per centimetre

// One byte each: a long report holds hundreds of thousands of cells.
enum TPrinterOrientation : std::uint8_t { poPortrait, poLandscape };
enum TfrxHAlign : std::uint8_t { haLeft, haRight, haCenter };
enum TfrxVAlign : std::uint8_t { vaTop, vaBottom, vaCenter };
enum TfrxAlign : std::uint8_t { baNone, baCenter };

// The engine's default face for new text cells.
inline constexpr const char* kDefaultFontFamily = "Nimbus Sans L";

// A label's text, and so a cell's, holds at most this many bytes, whichever
// way it comes in: an edit of a dialog, a quillmark-batch argument, a line of
// stdin, a CSV cell, a report file. A longer one is no label text but a
// mistake (a binary file, /dev/zero). Every text within it is saved and read
// back: the limit is on the text itself, as it prints (bytes that are not
// UTF-8 count as the replacement characters they print as), never on its
// form in a file.
inline constexpr std::size_t kMaxTextBytes = 64 * 1024;
// Whether a text is within kMaxTextBytes.
bool TextFits(const std::string& text);
// The refusal of a longer one; where names it ("Line 3 of stdin", "page 2,
// cell 1: the text").
std::string TextTooLong(const std::string& where);

class TfrxReport;
class TfrxReportPage;

// A component's name is the base name of its kind followed by its number,
// which is unique within the report ("Page1", "Memo12"); a cell made without
// a page has none. Only the number is stored.
class TfrxComponent {
protected:
    std::string NameOf(const char* base) const { return FNumber ? base + std::to_string(FNumber) : std::string(); }
    std::uint32_t FNumber = 0;
};

// Frame lines: either all four sides or none.
struct TfrxFrame {
    bool AllSides = false;
    double Width = 1.0;  // report units (the engine's default line width)
};

// A font's family name. It reads like the std::string it stands for, but
// cells share one copy of each name: a report holds hundreds of thousands of
// cells, nearly all in the same face.
class TFontName {
public:
    TFontName() : FName(Default()) {}
    TFontName(const std::string& name) : FName(&Intern(name)) {}
    TFontName(const char* name) : FName(&Intern(name)) {}
    operator const std::string&() const { return *FName; }
    const std::string& str() const { return *FName; }
    const char* c_str() const { return FName->c_str(); }
    bool empty() const { return FName->empty(); }
    friend bool operator==(const TFontName& a, const TFontName& b) { return a.FName == b.FName; }
    friend bool operator==(const TFontName& a, const std::string& b) { return *a.FName == b; }
    friend bool operator==(const TFontName& a, const char* b) { return *a.FName == b; }
    friend std::ostream& operator<<(std::ostream& os, const TFontName& n) { return os << *n.FName; }

private:
    static const std::string& Intern(const std::string& name);
    static const std::string* Default();
    const std::string* FName;
};

struct TfrxFont {
    TFontName Name;   // kDefaultFontFamily unless set
    double Size = 10;    // points; labels shrunk to fit use half points
    bool Bold = false;
};

class TfrxMemoView : public TfrxComponent {
public:
    // A cell created without a page (a measuring cell) is owned by its creator.
    TfrxMemoView() = default;

    std::string Name() const { return NameOf("Memo"); }

    // (The one-byte members first: they share a word with the number.)
    TfrxHAlign HAlign = haLeft;
    TfrxVAlign VAlign = vaTop;
    bool WordWrap = true;
    TfrxAlign Align = baNone; // baCenter: centred in the page's printable width at layout time
    double Left = 0, Top = 0, Width = 0, Height = 0;   // report units
    TfrxFont Font;
    double GapX = 2;          // blank at the left and right inner edge, report units
    double GapY = 1;          // blank at the top and bottom inner edge, report units
    TfrxFrame Frame;
    std::string Text;         // UTF-8; printed literally (no expressions)

    void SetBounds(double ALeft, double ATop, double AWidth, double AHeight) {
        Left = ALeft; Top = ATop; Width = AWidth; Height = AHeight;
    }

    // Width of the text in the cell's font, plus GapX on each side, plus the
    // widths of the left and right frame lines, rounded to whole report units
    // (halves up: 273.5 gives 274). The text stays shaped with the cell, so
    // that drawing it does not shape it again.
    double CalcWidth() const;

    // Takes over what measuring another cell with the same text and font
    // shaped (a measuring cell whose figures went into this one).
    void AdoptShape(TfrxMemoView& measured) { FShape = std::move(measured.FShape); }
    // Whether the cell still holds its text shaped: measured, not yet drawn.
    bool HoldsShapedText() const { return FShape.FLine != nullptr; }

private:
    friend class TfrxReportPage;
    friend class detail::TTextEngine;
    mutable detail::TShapeSlot FShape;
};

// A code cell: a bar code or 2D code. Its box is the symbol with its quiet
// zone before and after it (along the tape); every module is a whole number
// of printer dots, so that the code prints as it was encoded.
class TfrxCodeView : public TfrxComponent {
public:
    TfrxCodeView() = default;

    std::string Name() const { return NameOf("Code"); }

    double Left = 0, Top = 0;   // report units, the box's top-left corner
    int ModuleDots = 1;         // a module's size, printer dots
    int QuietZone = 0;          // blank modules before and after the symbol
    int BarDots = 0;            // Code 128: the bars' height, printer dots

    TCodeSymbology Symbology() const { return FSymbology; }
    TCodeShape Shape() const { return FShape; }
    const std::string& Data() const { return FData; }
    // Encodes the data; throws ECodeError and leaves the cell as it was
    // when the symbology cannot carry it.
    void SetCode(TCodeSymbology s, const std::string& data, TCodeShape shape = shSquare);
    // The same, with a symbol already encoded from the same arguments.
    void SetCode(TCodeSymbology s, const std::string& data, TCodeShape shape,
                 std::shared_ptr<const TCodeSymbol> symbol);
    // The symbol; null until SetCode.
    const TCodeSymbol* Symbol() const { return FSymbol.get(); }

    double Module() const { return ModuleDots * kReportUnitsPerDot; }   // report units
    double SymbolWidth() const { return FSymbol ? FSymbol->Columns * Module() : 0; }
    double SymbolHeight() const;
    double Width() const { return SymbolWidth() + 2 * QuietZone * Module(); }
    double Height() const { return SymbolHeight(); }

private:
    friend class TfrxReportPage;
    TCodeSymbology FSymbology = csQr;
    TCodeShape FShape = shSquare;
    std::string FData;
    std::shared_ptr<const TCodeSymbol> FSymbol;
};

// Where a streamed report's pages go (TfrxReport::StreamPages).
class TPageSink {
public:
    virtual void Page(const TfrxReportPage& page) = 0;
protected:
    ~TPageSink() = default;
};

class TfrxReportPage : public TfrxComponent {
    TPrinterOrientation FOrientation = poPortrait;   // shares a word with the number
public:
    std::string Name() const { return NameOf("Page"); }

    // Engine defaults: A4 portrait, 10 mm margins.
    TPrinterOrientation Orientation() const { return FOrientation; }
    // Changing the orientation swaps paper width and height and rotates the
    // margins, so callers set it first and the sizes after it.
    void SetOrientation(TPrinterOrientation o);

    double PaperWidth = 210, PaperHeight = 297;                          // mm
    double LeftMargin = 10, RightMargin = 10, TopMargin = 10, BottomMargin = 10; // mm

    // Printable area in report units.
    double PrintableWidth() const { return (PaperWidth - LeftMargin - RightMargin) * fr01cm; }
    double PrintableHeight() const { return (PaperHeight - TopMargin - BottomMargin) * fr01cm; }

    // Creates a text cell owned by this page, already given its unique name.
    TfrxMemoView& AddMemo();

    const std::vector<std::unique_ptr<TfrxMemoView>>& Memos() const { return FMemos; }

    // Creates a code cell owned by this page, named as cells are ("Code1").
    TfrxCodeView& AddCode();
    const std::vector<std::unique_ptr<TfrxCodeView>>& Codes() const { return FCodes; }

    // Where a cell is drawn, in report units from the printable area's
    // top-left corner: Left, except that baCenter centres it in the printable width.
    double LayoutLeft(const TfrxMemoView& m) const;

private:
    friend class TfrxReport;
    explicit TfrxReportPage(TfrxReport* owner) : FOwner(owner) {}
    // The page and its cells join owner under its next numbers.
    void MoveTo(TfrxReport& owner);
    TfrxReport* FOwner;
    std::vector<std::unique_ptr<TfrxMemoView>> FMemos;
    std::vector<std::unique_ptr<TfrxCodeView>> FCodes;
};

class TfrxReport {
public:
    // No real job reaches this; a job that would exceed it is refused before
    // its pages are made.
    static constexpr std::size_t kMaxPages = 100000;

    TfrxReport() = default;
    TfrxReport(const TfrxReport&) = delete;
    TfrxReport& operator=(const TfrxReport&) = delete;

    // All pages removed, names freed: the report is empty again. Throws
    // EReportError when pages were already handed to a sink.
    void Clear();

    // Exchanges all pages, and the names in use, with another report (a
    // report read from a file takes the place of the one shown). Throws
    // EReportError when either has handed pages to a sink already.
    void Swap(TfrxReport& other);

    // Appends a page (in print order) with its unique name ("Page1", ...).
    // Throws EReportError once kMaxPages pages exist.
    TfrxReportPage& NewPage();

    // Throws EReportError when adding n more pages would pass kMaxPages.
    void CheckRoomFor(std::size_t n) const;

    // Moves all pages of another report to the end of this one, in their
    // order, named as this report names new pages and cells; the other
    // report is left empty. Throws EReportError, moving nothing, when they
    // would pass kMaxPages, or when other has handed pages to a sink. A
    // streamed report hands them on at once. (Jobs gathered into one report.)
    void AppendPages(TfrxReport& other);

    // The report file the pages were read from or saved to last; Clear
    // empties it (a new job's pages are in no file yet).
    std::string FileName;

    // Every page made, also those a streamed report has handed over.
    std::size_t PageCount() const { return FHanded + FPages.size(); }
    // A page the report still holds; throws std::out_of_range for one that
    // was handed to a sink (or past the last).
    TfrxReportPage& Page(std::size_t i) { return *FPages.at(Held(i)); }
    const TfrxReportPage& Page(std::size_t i) const { return *FPages.at(Held(i)); }
    // The pages the report holds: all of them, unless it is streamed.
    const std::vector<std::unique_ptr<TfrxReportPage>>& Pages() const { return FPages; }

    // Prepares the report and shows the preview (modal) through the UI seam;
    // returns when the preview is closed. ClearLastReport discards any earlier
    // prepared state (there is none to keep: pages are always laid out anew).
    void ShowReport(bool ClearLastReport = true);
    // How often ShowReport has shown this report, and whether the pages
    // went anywhere (printed, exported or saved) since it last did: a label
    // dialog whose preview closes with nothing done stays open.
    std::uint64_t ShowCount() const { return FShowCount; }
    bool Delivered() const { return FDelivered; }
    void NoteDelivered() { FDelivered = true; }

    // The lowest free name for a component of the given base ("Page", "Memo").
    std::string UniqueName(const std::string& base);

    // Streams the report: from now on every page is handed to the sink once
    // it is complete, that is when the next page is made or at FlushPages,
    // and is freed then, cells and all; the report still counts it. So a job
    // holds one page at a time however long it is, its pages going straight
    // to one output (quillmark-batch).
    void StreamPages(TPageSink* sink) { FSink = sink; }
    // Hands the pages that are not yet handed over to the sink (at the end
    // of the job). Whatever the sink throws goes through to the caller.
    void FlushPages();

private:
    friend class TfrxReportPage;
    std::uint32_t TakeNumber(const std::string& base);
    // Index i into FPages (past its end for a page already handed over).
    std::size_t Held(std::size_t i) const { return i >= FHanded ? i - FHanded : FPages.size(); }
    std::vector<std::unique_ptr<TfrxReportPage>> FPages;   // those not handed over
    TPageSink* FSink = nullptr;
    std::uint64_t FShowCount = 0;
    bool FDelivered = false;
    std::size_t FHanded = 0;   // pages already handed to the sink (and freed)
    // Base -> the number last given. No number is given back before Clear,
    // so the next one is always the lowest free one.
    std::map<std::string, std::uint32_t> FLastNumber;
};

} // namespace qm
