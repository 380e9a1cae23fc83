// The one Pango set-up of this thread that measuring and drawing share: one
// font map, one context with the display-independent text settings, one
// reusable layout and the fonts already asked for.
//
// A text is shaped once: measuring a cell keeps the shaped line with it
// (TShapedLine, a compact copy of Pango's glyph runs), and drawing the cell
// uses that line instead of shaping the text again. A text that was never
// measured, or whose cell changed since, is shaped when it is drawn. Both
// ways draw the same glyphs at the same positions, through the same calls.
//
// A cell lays out no more lines of its text than its height holds at its
// font's size, and a few to spare: a text long enough to make more is drawn
// as if it ended there, so that a long pasted text costs no more than the
// lines of it the cell can show, and laying those out costs about as much
// as their text (in pieces of a few lines, each laid out on its own).
#pragma once

#include "report/ShapedLine.h"

#include <pango/pangocairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace qm {

class TfrxMemoView;

namespace detail {

// A font as the cells ask for it, with what drawing needs to know of it.
struct TFace {
    PangoFontDescription* Desc = nullptr;
    // Height of the face's capitals above the baseline, report units: the
    // top of its "H", else its OS/2 cap height.
    double CapHeight = 0;
    double Em = 0;          // its size, report units
    std::uint32_t Id = 0;   // its number in this engine
};

// The lines a cell draws: where each one starts in the cell's text, and its
// baseline, top and bottom from the top of the first, Pango units. A long
// text is laid out in pieces; each line is a line of one of them.
struct TCellLines {
    struct TLine {
        PangoLayoutLine* Line;
        std::size_t Start;
        double Baseline, Top, Bottom;
    };
    std::vector<TLine> Lines;
    std::vector<std::size_t> Piece;       // by line, its piece
    std::vector<PangoLayout*> Pieces;     // references of ours
    std::vector<const char*> Texts;       // by piece, the text its runs point into
    bool Whole = false;                   // one layout, all of whose lines are drawn

    TCellLines() = default;
    TCellLines(const TCellLines&) = delete;
    TCellLines& operator=(const TCellLines&) = delete;
    ~TCellLines();
};

class TTextEngine {
public:
    static TTextEngine& ForThisThread();

    TTextEngine(const TTextEngine&) = delete;
    TTextEngine& operator=(const TTextEngine&) = delete;
    ~TTextEngine();

    // The face for a cell's font. Sizes outside what a label can use are
    // brought into range (1 to 1000 pt) rather than handed to Pango.
    const TFace& Face(const std::string& family, double sizePt, bool bold);

    // Width of the text on one line (the widest line where it holds line
    // breaks), report units, summed so that no length wraps around. With
    // keep, a text that makes one line is kept shaped there.
    double Measure(const std::string& utf8, const TFace& face, TShapedLinePtr* keep);

    // Draws a cell's text inside its bounds (left, top: report units on the
    // context), with the kept line when it is still the cell's, else shaped
    // now. The caller clips to the cell.
    void DrawCell(cairo_t* cr, const TfrxMemoView& m, double left, double top);

    // Where each line that DrawCell draws of the cell's text starts, in
    // bytes; empty when the cell has no room for a glyph.
    std::vector<std::size_t> LineStarts(const TfrxMemoView& m);

    // The rows a vertically centred cell's text inks where DrawCell draws
    // it (Pango's ink rectangles of its lines: accents and descenders
    // included), report units from the cell's top. False when the cell is
    // not centred or its text inks nothing.
    bool CellInk(const TfrxMemoView& m, double& top, double& bottom);

private:
    TTextEngine();

    // The shared layout with its text and face set. Width, wrapping and
    // alignment are left as the caller last set them.
    PangoLayout* Prepare(const std::string& utf8, const TFace& face);
    PangoLayout* Prepare(const char* utf8, std::size_t len, const TFace& face);

    struct TRunFont {
        PangoFont* Font = nullptr;          // a reference of ours
        std::vector<std::int32_t> Advance;  // by glyph id, Pango units; kUnknown where not asked yet
        std::vector<std::pair<std::int32_t, std::int32_t>> Ink;  // by glyph id: ink top, bottom from the baseline
    };
    static constexpr std::int32_t kUnknown = INT32_MIN;

    // Whether a kept line belongs to this engine and to the text and face given.
    bool Holds(const TShapedLine* line, const std::string& utf8, const TFace& face) const;
    void LayOut(const std::string& utf8, const TFace& face, int wrapWidth, int mostLines, TCellLines& out);
    // The cell's lines as DrawCell lays them out; false: no room for a glyph.
    bool LayOutCell(const TfrxMemoView& m, const TFace& face, TCellLines& out);
    PangoLayout* NewPiece(const char* utf8, std::size_t len, const TFace& face, int wrapWidth);
    std::size_t PartFor(std::string_view utf8, const TFace& face, int wrapWidth, int lines);
    std::uint16_t RunFontIndex(PangoFont* font);
    std::int32_t NominalAdvance(std::uint16_t font, PangoGlyph glyph);
    TShapedLinePtr Keep(PangoLayoutLine* line, const char* text, std::size_t textLen, const TFace& face,
                        std::int64_t width);
    // Calls f(item, glyphs, runX) for each run of a kept line, rebuilt in the scratch objects.
    template <class F>
    void ForEachKeptRun(const TShapedLine& line, F&& f);
    void DrawKept(cairo_t* cr, const TShapedLine& line, double x, double baseline);
    bool KeptInk(const TShapedLine& line, std::int64_t& top, std::int64_t& bottom);
    void DrawRun(cairo_t* cr, const char* text, PangoGlyphItem* run, double x, double baseline);

    const std::uint32_t FId;
    PangoFontMap* FFontMap = nullptr;
    PangoContext* FContext = nullptr;
    PangoLayout* FLayout = nullptr;
    std::map<std::tuple<std::string, int, bool>, TFace> FFaces;   // size in Pango units; a kept line names its face by Id
    std::vector<TRunFont> FRunFonts;
    // The last face asked for: labels come in runs of the same font.
    std::string FLastFamily;
    int FLastSize = -1;
    bool FLastBold = false;
    const TFace* FLastFace = nullptr;
    const TFace* FLayoutFace = nullptr;
    // Scratch objects that a kept line is drawn through.
    PangoItem* FItem = nullptr;
    PangoGlyphString* FGlyphs = nullptr;
    std::vector<unsigned char> FScratch;
};

} // namespace detail
} // namespace qm
