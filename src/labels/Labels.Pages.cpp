#include "labels/Labels.Pages.h"

#include <cstdint>
#include <utility>
#include <glib.h>

#include "labels/SysUtils.h"
#include "report/ReportModel.h"

namespace qm {

namespace {

// A new landscape page: the orientation goes first, because changing it swaps
// the paper's sides and rotates the margins; the sizes set after it are final.
TfrxReportPage& NewLandscapePage(TfrxReport& report, double paperHeight, double paperWidth,
                                 double left, double top, double right, double bottom)
{
    report.CheckRoomFor(1);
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

// One line of text on tape: the page is as long as the measured text plus
// 4 mm on each side (1 mm margin, 3 mm blank).
double AddTextLabel(TfrxReport& report, const std::string& text, int fontSize,
                    double tapeWidth, double topMargin, double cellHeight)
{
    double w;
    {
        TfrxMemoView measure;   // owned here, so it goes away also when measuring throws
        measure.Font.Size = fontSize;
        measure.VAlign = vaCenter;
        measure.HAlign = haLeft;
        measure.GapX = 1;
        measure.Text = text;
        w = measure.CalcWidth();
    }

    TfrxReportPage& page = NewLandscapePage(report, tapeWidth, w / fr01cm + 4 + 4,
                                            1, topMargin, 1, 1);
    TfrxMemoView& m = page.AddMemo();
    m.SetBounds(3 * fr01cm, 0, w, cellHeight * fr01cm);
    m.Font.Size = fontSize;
    m.Align = baCenter;
    m.VAlign = vaCenter;
    m.HAlign = haCenter;
    m.GapX = 1;
    m.Text = text;
    return page.PaperWidth;
}

// The flag layout shared by cable flags and tails: a left block of two
// right-aligned lines, the wrap cell with its bar, a right block of two
// left-aligned lines; both blocks as wide as the widest of the four texts.
double AddWrapLabel(TfrxReport& report, const std::string& upperLeft, const std::string& lowerLeft,
                    const std::string& upperRight, const std::string& lowerRight, double wrapMm)
{
    // Provisional length: the wrap alone; the blocks are added once measured.
    TfrxReportPage& page = NewLandscapePage(report, 9, wrapMm + 6, 3, 1, 3, 1);

    auto addCell = [&page](const std::string& text, double heightMm, TfrxHAlign hAlign,
                           bool wordWrap) -> TfrxMemoView& {
        TfrxMemoView& m = page.AddMemo();
        m.Font.Size = 9;
        m.VAlign = vaCenter;
        m.GapX = 1;
        m.Text = text;
        m.Height = heightMm * fr01cm;
        m.HAlign = hAlign;
        m.WordWrap = wordWrap;
        return m;
    };
    TfrxMemoView& c1 = addCell(upperLeft, 3.5, haRight, false);
    TfrxMemoView& c2 = addCell(lowerLeft, 3.5, haRight, false);
    TfrxMemoView& c3 = addCell("|", 7, haCenter, true);
    c3.Width = wrapMm * fr01cm;
    TfrxMemoView& c4 = addCell(upperRight, 3.5, haLeft, false);
    TfrxMemoView& c5 = addCell(lowerRight, 3.5, haLeft, false);

    double b = 0;
    for (const TfrxMemoView* m : {&c1, &c2, &c4, &c5}) {
        const double w = m->CalcWidth();
        if (w > b)
            b = w;
    }

    const double wrap = wrapMm * fr01cm;
    c1.SetBounds(0, 0, b, c1.Height);
    c2.SetBounds(0, 3.5 * fr01cm, b, c2.Height);
    c3.Left = b;
    c3.Top = 0;
    c4.SetBounds(b + wrap, 0, b, c4.Height);
    c5.SetBounds(b + wrap, 3.5 * fr01cm, b, c5.Height);

    page.PaperWidth = (b + 3 * fr01cm + wrap + b + 3 * fr01cm) / fr01cm;
    return page.PaperWidth;
}

// Case-insensitive, locale-aware order of two texts (negative, zero, positive).
int CompareTextLocale(const std::string& a, const std::string& b)
{
    auto folded = [](const std::string& s) {
        gchar* valid = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
        gchar* fold = g_utf8_casefold(valid, -1);
        g_free(valid);
        return fold;
    };
    gchar* fa = folded(a);
    gchar* fb = folded(b);
    const int r = g_utf8_collate(fa, fb);
    g_free(fa);
    g_free(fb);
    return r;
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

double AddCableFlagLabel(TfrxReport& report, const std::string& TextA, const std::string& TextB,
                         int CableDiameter, int TextMargin, bool PrintBothSides)
{
    // 3.15 stands for pi; the text margin is kept before and after the wrap.
    const double wrap = CableDiameter * 3.15 + static_cast<double>(2 * static_cast<std::int64_t>(TextMargin));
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
    }
    return page.PaperWidth;
}

double AddTwoLineLabel(TfrxReport& report, const std::string& UpperLine, const std::string& LowerLine)
{
    TfrxReportPage& page = NewLandscapePage(report, 9, 40, 1, 1, 1, 1);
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
    addLine(LowerLine, 3.5);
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
