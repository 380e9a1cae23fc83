#include "labels/Labels.Pages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <glib.h>

#include "labels/Labels.Codes.h"
#include "labels/SysUtils.h"
#include "labels/TapeBands.h"
#include "report/Errors.h"
#include "report/ReportModel.h"
#include "report/TapeBand.h"
#include "report/TextMeasure.h"

namespace qm {

namespace {

// A new landscape page: the orientation goes first, because changing it swaps
// the paper's sides and rotates the margins; the sizes set after it are final.
TfrxReportPage& NewLandscapePage(TfrxReport& report, double paperHeight, double paperWidth,
                                 double left, double top, double right, double bottom)
{
    TfrxReportPage& page = report.NewPage();
    page.SetOrientation(poLandscape);
    page.PaperHeight = paperHeight;
    page.PaperWidth = paperWidth;
    page.LeftMargin = left;
    page.RightMargin = right;
    page.TopMargin = top;
    page.BottomMargin = bottom;
    return page;
}

// No tape printer prints labels of metres; a text that would make one is
// refused before its page is made.
void CheckLabelLength(double lengthMm)
{
    if (!(lengthMm <= kMaxLabelLengthMm)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f", lengthMm);
        throw EReportError(std::string("The label would be ") + buf + " mm long; a label can be at most " +
                           std::to_string(static_cast<int>(kMaxLabelLengthMm)) + " mm long.");
    }
}

// A cell on its own for measuring a text as a label cell will hold it.
struct TMeasured {
    TfrxMemoView Cell;   // owned here, so it goes away also when measuring throws
    double Width;
    TMeasured(const std::string& text, double fontSize)
    {
        Cell.Font.Size = fontSize;
        Cell.VAlign = vaCenter;
        Cell.HAlign = haLeft;
        Cell.GapX = 1;
        Cell.Text = text;
        Width = Cell.CalcWidth();
    }
};

// What of a tape the printer prints (TapeBand.h), less one pin at each edge
// for the driver's rounding of the page onto whole pins: report units from
// the top of a page's printable area.
struct TInkBand {
    double Top = 0, Bottom = 0;
    bool Known = false;
};
TInkBand InkBand(double tapeMm, double topMarginMm)
{
    const TTapeBandMm b = TapePrintableBand(tapeMm, 1);
    return {(b.Top - topMarginMm) * fr01cm, (b.Bottom - topMarginMm) * fr01cm, b.Known};
}

// Where a cell's ink stands against the band of its tape.
enum class TInkFit { Fits, Moves, TooTall };
struct TInkRows {
    TInkFit Fit = TInkFit::Fits;
    bool Inked = false;
    double Top = 0, Bottom = 0;   // report units, as the cell's Top
};
// Fits: the ink lies within the band and within the cell (which clips it),
// or there is none; Moves: it would fit if the line were moved; TooTall:
// it is higher than the band.
TInkRows InkRows(const TfrxMemoView& m, const TInkBand& band)
{
    TInkRows ink;
    if (!band.Known || !CellInkRows(m, ink.Top, ink.Bottom))
        return ink;
    ink.Inked = true;
    const bool inCell = ink.Top >= 0 && ink.Bottom <= m.Height;
    ink.Top += m.Top;
    ink.Bottom += m.Top;
    if (ink.Bottom - ink.Top > band.Bottom - band.Top)
        ink.Fit = TInkFit::TooTall;
    else if (!inCell || ink.Top < band.Top || ink.Bottom > band.Bottom)
        ink.Fit = TInkFit::Moves;
    return ink;
}

// Moves a centred cell's line by the least distance that brings its ink
// into the band, and makes the cell tall enough around its middle to hold
// all of that ink (the text keeps its place against the cell's middle).
void MoveInkIntoBand(TfrxMemoView& m, const TInkBand& band, const TInkRows& ink)
{
    double d = 0;
    if (ink.Top < band.Top)
        d = band.Top - ink.Top;
    else if (ink.Bottom > band.Bottom)
        d = band.Bottom - ink.Bottom;
    const double middle = m.Top + m.Height / 2 + d;
    const double half = std::max({m.Height / 2, middle - (ink.Top + d), ink.Bottom + d - middle});
    m.Top = middle - half;
    m.Height = 2 * half;
}

// A cell of a fixed layout whose ink the printer would not print whole is
// moved onto the printed band where its ink fits there.
void KeepInkOnTape(TfrxMemoView& m, const TInkBand& band)
{
    const TInkRows ink = InkRows(m, band);
    if (ink.Fit == TInkFit::Moves)
        MoveInkIntoBand(m, band, ink);
}

// Two lines one above the other (the upper and the lower cell of a block),
// each kept on the band; where their ink would then run into each other,
// the upper line's is put at the top of the band and the lower line's at its
// bottom. False when even that leaves them running into each other.
bool StackOnTape(TfrxMemoView& upper, TfrxMemoView& lower, const TInkBand& band)
{
    KeepInkOnTape(upper, band);
    KeepInkOnTape(lower, band);
    const TInkRows u = InkRows(upper, band), l = InkRows(lower, band);
    if (!u.Inked || !l.Inked || u.Bottom <= l.Top)
        return true;
    const double hu = u.Bottom - u.Top, hl = l.Bottom - l.Top;
    if (hu + hl > band.Bottom - band.Top)
        return false;
    MoveInkIntoBand(upper, {band.Top, band.Top + hu, true}, u);
    MoveInkIntoBand(lower, {band.Bottom - hl, band.Bottom, true}, l);
    return true;
}

// The largest size, in half points below fontSize and down to
// kMinShrunkFontSize, at which the text's ink is no higher than the band,
// with the text measured at it; fontSize itself when there is none (and
// measured is left as it is). ownInk: the ink's height at fontSize.
double SizeThatFitsBand(const std::string& text, double fontSize, double ownInk, const TInkBand& band,
                        std::unique_ptr<TMeasured>& measured)
{
    const double room = band.Bottom - band.Top;
    std::unique_ptr<TMeasured> probe, best;
    auto fitsAt = [&](double size) {
        probe = std::make_unique<TMeasured>(text, size);
        probe->Cell.WordWrap = false;
        probe->Cell.Height = room;
        double top = 0, bottom = 0;
        return !CellInkRows(probe->Cell, top, bottom) || bottom - top <= room;
    };
    // Unhinted ink grows in proportion to the size: start next to the
    // answer, then step to it.
    double size = ownInk > 0 ? std::floor(fontSize * room / ownInk * 2) / 2 : fontSize - 0.5;
    size = std::clamp(size, kMinShrunkFontSize, fontSize - 0.5);
    if (fitsAt(size)) {
        best = std::move(probe);
        while (size + 0.5 < fontSize && fitsAt(size + 0.5)) {
            size += 0.5;
            best = std::move(probe);
        }
    } else {
        while (!best && size - 0.5 >= kMinShrunkFontSize) {
            if (fitsAt(size -= 0.5))
                best = std::move(probe);
        }
    }
    if (!best)
        return fontSize;
    measured = std::move(best);
    return size;
}

// One line of text on tape: the page is as long as the measured text plus
// 4 mm on each side (1 mm margin, 3 mm blank). A line whose ink the printer
// would not print whole is moved onto the printed band, and where it is
// higher than the band, drawn at the largest size that fits it; the label
// is then as long as the text at that size.
// With a code, the code comes first, inside the tape's printable band and on
// the printer's dot grid, then a gap, then the text; the label grows by as
// much.
double AddTextLabel(TfrxReport& report, const std::string& text, int fontSize,
                    double tapeWidth, double topMargin, double cellHeight, const TFittedCode* code = nullptr)
{
    const TInkBand inkBand = InkBand(tapeWidth, topMargin);
    double size = fontSize;
    auto measured = std::make_unique<TMeasured>(text, size);
    constexpr double leftMargin = 1;
    double codeLeft = 0, codeTop = 0, codeWidth = 0, textLeft = 3 * fr01cm;
    if (code) {
        const TTapeBand* band = FindTapeBand(tapeWidth);
        if (!band || !code->Symbol) throw EReportError("Codes are printed on 9 mm and 12 mm tape only.");
        const double dot = kReportUnitsPerDot;
        const int symbolDots = code->Symbology == csCode128 ? code->BarDots : code->Symbol->Rows * code->ModuleDots;
        // Whole dots from the page's edges: the code's modules print as whole dots.
        const double firstDot = std::ceil((leftMargin + 3) * fr01cm / dot - 1e-9);
        const double bandTopDot = BandTopRow(*band);
        codeLeft = firstDot * dot - leftMargin * fr01cm;
        codeTop = (bandTopDot + (band->Dots() - symbolDots) / 2) * dot - topMargin * fr01cm;
        codeWidth = (code->Symbol->Columns + 2 * QuietZoneModules(code->Symbology)) * code->ModuleDots * dot;
        textLeft = codeLeft + codeWidth + kCodeTextGapMm * fr01cm;
    }
    auto cellAt = [&](TfrxMemoView& m) {
        m.SetBounds(textLeft, 0, measured->Width, cellHeight * fr01cm);
        m.Font.Size = size;
        m.Align = code ? baNone : baCenter;
        m.VAlign = vaCenter;
        m.HAlign = haCenter;
        m.GapX = 1;
        m.Text = text;
    };
    // The measuring cell, placed as the label's cell, holds the text shaped.
    cellAt(measured->Cell);
    const TInkRows ink = InkRows(measured->Cell, inkBand);
    if (ink.Fit == TInkFit::TooTall)
        size = SizeThatFitsBand(text, size, ink.Bottom - ink.Top, inkBand, measured);
    const double w = measured->Width;
    double length = code ? (leftMargin * fr01cm + textLeft + w) / fr01cm + 4 : w / fr01cm + 4 + 4;
    // The printer's driver takes the page's length in whole points and lays
    // the page out from its far end: a length of whole points that is also
    // whole dots (2 pt, 5 dots) keeps the code on the dot grid.
    if (code) length = std::ceil(length / kCodeLengthStepMm - 1e-9) * kCodeLengthStepMm;
    CheckLabelLength(length);

    TfrxReportPage& page = NewLandscapePage(report, tapeWidth, length, leftMargin, topMargin, 1, 1);
    if (code) {
        TfrxCodeView& c = page.AddCode();
        c.SetCode(code->Symbology, code->Data, code->Shape, code->Symbol);
        c.ModuleDots = code->ModuleDots;
        c.QuietZone = QuietZoneModules(code->Symbology);
        c.BarDots = code->BarDots;
        c.Left = codeLeft;
        c.Top = codeTop;
    }
    TfrxMemoView& m = page.AddMemo();
    cellAt(m);
    m.AdoptShape(measured->Cell);   // shaped once, when it was measured
    if (ink.Fit != TInkFit::Fits)
        KeepInkOnTape(m, inkBand);
    return page.PaperWidth;
}

// The flag layout shared by cable flags and tails: a left block of two
// right-aligned lines, the wrap cell with its bar, a right block of two
// left-aligned lines; both blocks as wide as the widest of the four texts.
// The texts are measured before the page is made, so that a label too long
// to print is refused without leaving a page behind.
double AddWrapLabel(TfrxReport& report, const std::string& upperLeft, const std::string& lowerLeft,
                    const std::string& upperRight, const std::string& lowerRight, double wrapMm)
{
    auto setCell = [](TfrxMemoView& m, const std::string& text, double size, double left, double top,
                      double width, double heightMm, TfrxHAlign hAlign, bool wordWrap) {
        m.Font.Size = size;
        m.VAlign = vaCenter;
        m.GapX = 1;
        m.Text = text;
        m.SetBounds(left, top, width, heightMm * fr01cm);
        m.HAlign = hAlign;
        m.WordWrap = wordWrap;
    };
    // The texts' size: 9 pt, unless the two lines of a block cannot both
    // print whole at it; then the largest size in half points at which they
    // can (where none can, 9 pt). The measuring cells, placed as the
    // blocks' cells, hold the texts shaped.
    const TInkBand band = InkBand(9, 1);
    const std::string* texts[4] = {&upperLeft, &lowerLeft, &upperRight, &lowerRight};
    std::unique_ptr<TMeasured> measured[4];
    auto blocksPrintWholeAt = [&](double size) {
        for (int i = 0; i < 4; ++i) {
            measured[i] = std::make_unique<TMeasured>(*texts[i], size);
            TfrxMemoView& m = measured[i]->Cell;
            setCell(m, *texts[i], size, 0, i % 2 ? 3.5 * fr01cm : 0, measured[i]->Width, 3.5, haLeft, false);
        }
        return StackOnTape(measured[0]->Cell, measured[1]->Cell, band) &&
               StackOnTape(measured[2]->Cell, measured[3]->Cell, band);
    };
    double size = 9;
    if (!blocksPrintWholeAt(size)) {
        bool found = false;
        for (size = 8.5; size >= kMinShrunkFontSize && !found; size -= 0.5)
            found = blocksPrintWholeAt(size);
        size = found ? size + 0.5 : 9;
        if (!found)
            blocksPrintWholeAt(size);   // measured again at the size used
    }
    TMeasured &m1 = *measured[0], &m2 = *measured[1], &m4 = *measured[2], &m5 = *measured[3];
    double b = 0;
    for (const TMeasured* m : {&m1, &m2, &m4, &m5}) {
        if (m->Width > b)
            b = m->Width;
    }
    const double wrap = wrapMm * fr01cm;
    const double length = (b + 3 * fr01cm + wrap + b + 3 * fr01cm) / fr01cm;
    CheckLabelLength(length);

    TfrxReportPage& page = NewLandscapePage(report, 9, length, 3, 1, 3, 1);
    auto addCell = [&](TMeasured* measured, const std::string& text, double cellSize, double left, double top,
                       double width, double heightMm, TfrxHAlign hAlign, bool wordWrap) -> TfrxMemoView& {
        TfrxMemoView& m = page.AddMemo();
        setCell(m, text, cellSize, left, top, width, heightMm, hAlign, wordWrap);
        if (measured)
            m.AdoptShape(measured->Cell);
        return m;
    };
    TfrxMemoView& c1 = addCell(&m1, upperLeft, size, 0, 0, b, 3.5, haRight, false);
    TfrxMemoView& c2 = addCell(&m2, lowerLeft, size, 0, 3.5 * fr01cm, b, 3.5, haRight, false);
    KeepInkOnTape(addCell(nullptr, "|", 9, b, 0, wrap, 7, haCenter, true), band);
    TfrxMemoView& c4 = addCell(&m4, upperRight, size, b + wrap, 0, b, 3.5, haLeft, false);
    TfrxMemoView& c5 = addCell(&m5, lowerRight, size, b + wrap, 3.5 * fr01cm, b, 3.5, haLeft, false);
    StackOnTape(c1, c2, band);
    StackOnTape(c4, c5, band);
    return page.PaperWidth;
}

// A cell whose text is too wide for one line gets the largest size, in half
// points down to kMinShrunkFontSize, at which it fits; where even that is too
// wide it keeps its own size and is clipped.
void ShrinkToFit(TfrxMemoView& m)
{
    const double own = m.Font.Size;
    const double ownWidth = m.CalcWidth();
    if (ownWidth <= m.Width || own - 0.5 < kMinShrunkFontSize)
        return;
    auto fitsAt = [&m](double size) {
        m.Font.Size = size;
        return m.CalcWidth() <= m.Width;
    };
    // Unhinted widths grow in proportion to the size: start next to the
    // answer, then step to it.
    const double textWidth = ownWidth - 2 * m.GapX;
    double size = textWidth > 0 ? std::floor(own * (m.Width - 2 * m.GapX) / textWidth * 2) / 2 : own;
    size = std::clamp(size, kMinShrunkFontSize, own - 0.5);
    bool fits = fitsAt(size);
    if (fits) {
        while (size + 0.5 < own && fitsAt(size + 0.5))
            size += 0.5;
    } else {
        while (!fits && size - 0.5 >= kMinShrunkFontSize)
            fits = fitsAt(size -= 0.5);
    }
    if (!fits)
        size = own;
    if (m.Font.Size != size)
        fitsAt(size);   // the text stays shaped at the size it is drawn at
}

// Case-insensitive, locale-aware order of two texts (negative, zero, positive).
int CompareTextLocale(const std::string& a, const std::string& b)
{
    return g_utf8_collate(FoldCase(a).c_str(), FoldCase(b).c_str());
}

} // namespace

double AddTextLabel12mm(TfrxReport& report, const std::string& Text, int FontSize)
{
    // The cell fills the top 11 mm, so the text sits 5.5 mm below the upper edge.
    return AddTextLabel(report, Text, FontSize, 12, 0, 11);
}

double AddTextLabel9mm(TfrxReport& report, const std::string& Text, int FontSize)
{
    return AddTextLabel(report, Text, FontSize, 9, 1, 7);
}

double AddCodeTextLabel(TfrxReport& report, const std::string& Text, int FontSize, double TapeMm,
                        const TFittedCode& Code)
{
    if (TapeMm == 12) return AddTextLabel(report, Text, FontSize, 12, 0, 11, &Code);
    return AddTextLabel(report, Text, FontSize, 9, 1, 7, &Code);
}

double AddCableFlagLabel(TfrxReport& report, const std::string& TextA, const std::string& TextB,
                         double CableDiameter, double TextMargin, bool PrintBothSides)
{
    // 3.15 stands for pi; the text margin is kept before and after the wrap.
    const double wrap = CableDiameter * 3.15 + 2 * TextMargin;
    const std::string empty;
    return AddWrapLabel(report, TextA, TextB, PrintBothSides ? TextA : empty,
                        PrintBothSides ? TextB : empty, wrap);
}

double AddTailLabel(TfrxReport& report, const std::string& UpperLeft, const std::string& LowerLeft,
                    const std::string& UpperRight, const std::string& LowerRight)
{
    return AddWrapLabel(report, UpperLeft, LowerLeft, UpperRight, LowerRight, 14);
}

double AddIfcLabel(TfrxReport& report, const std::string& MainText, const std::string& UpperRight,
                   const std::string& LowerRight)
{
    TfrxReportPage& page = NewLandscapePage(report, 9, 66, 1, 1, 1, 1);
    const TInkBand band = InkBand(page.PaperHeight, page.TopMargin);
    // The right-hand cells reach 1 mm past the paper's edge; only texts that
    // long are clipped there.
    struct Cell {
        const std::string& text;
        double left, top, width, height;
        int size;
        TfrxHAlign hAlign;
    };
    const std::string blank = " ";
    const Cell cells[] = {
        {MainText, 0, 0, 23, 7, 16, haRight},
        {blank, 23, 0, 4, 7, 9, haRight},
        {UpperRight, 27, 0, 39, 3.5, 9, haLeft},
        {LowerRight, 27, 3.5, 39, 3.5, 9, haLeft},
    };
    for (const Cell& c : cells) {
        TfrxMemoView& m = page.AddMemo();
        m.SetBounds(c.left * fr01cm, c.top * fr01cm, c.width * fr01cm, c.height * fr01cm);
        m.Font.Size = c.size;
        m.HAlign = c.hAlign;
        m.VAlign = vaCenter;
        m.GapX = 1;
        m.Align = baNone;
        m.Text = c.text;
        // The label has a fixed length: a long text is made smaller rather
        // than wrapped onto a line that the cell cuts off.
        ShrinkToFit(m);
        KeepInkOnTape(m, band);
    }
    return page.PaperWidth;
}

double AddTwoLineLabel(TfrxReport& report, const std::string& UpperLine, const std::string& LowerLine)
{
    TfrxReportPage& page = NewLandscapePage(report, 9, 40, 1, 1, 1, 1);
    const TInkBand band = InkBand(page.PaperHeight, page.TopMargin);
    auto addLine = [&page](const std::string& text, double topMm) -> TfrxMemoView& {
        TfrxMemoView& m = page.AddMemo();
        m.SetBounds(0, topMm * fr01cm, 22 * fr01cm, 3.5 * fr01cm);
        m.WordWrap = false;
        m.Align = baCenter;
        m.VAlign = vaCenter;
        m.HAlign = haCenter;
        m.Font.Size = 8;
        m.Text = text;
        return m;
    };
    TfrxMemoView& upper = addLine(UpperLine, 0);
    // An upper line too long for its cell keeps its beginning visible.
    if (upper.CalcWidth() > upper.Width)
        upper.HAlign = haLeft;
    StackOnTape(upper, addLine(LowerLine, 3.5), band);
    return page.PaperWidth;
}

std::string LeftPad(const std::string& text, int width, char fill)
{
    if (width <= 0 || text.size() >= static_cast<std::size_t>(width))
        return text;
    return std::string(static_cast<std::size_t>(width) - text.size(), fill) + text;
}

std::string IncTrailingNumber(const std::string& text)
{
    const std::string stripped = Trim(text);
    std::size_t start = stripped.size();
    while (start > 0 && stripped[start - 1] >= '0' && stripped[start - 1] <= '9')
        --start;
    const std::string digits = stripped.substr(start);
    std::int32_t number = 0;
    // No trailing number, or one that does not fit into 32 bits: there is no
    // next label text.
    if (digits.empty() || !TryStrToInt(digits, number))
        return "Error";
    // The successor of the largest number is still written out in full.
    const std::int64_t next = std::int64_t{number} + 1;
    return stripped.substr(0, start) + LeftPad(std::to_string(next), static_cast<int>(digits.size()), '0');
}

bool SplitAtSpace(const std::string& text, std::string& first, std::string& second)
{
    const std::string whole = text;   // first or second may be the same string as text
    const std::size_t blank = whole.find(' ');
    if (blank == std::string::npos) {
        first.clear();
        second = whole;
    } else {
        first = whole.substr(0, blank);
        second = whole.substr(blank + 1);
    }
    return true;
}

void SortPair(std::string& a, std::string& b)
{
    if (CompareTextLocale(a, b) > 0)
        std::swap(a, b);
}

} // namespace qm
