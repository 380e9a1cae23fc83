// Bar codes and 2D codes for code cells: the symbologies a label can carry,
// encoded with libzint into dark rectangles on a grid of modules.
#pragma once

#include "report/Errors.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Code 128 (a row of bars), QR (the ordinary symbol, error correction M) and
// Data Matrix (ECC 200).
enum TCodeSymbology : std::uint8_t { csCode128, csQr, csDataMatrix };
// Data Matrix only: the smallest square symbol, or the smallest of all
// (rectangular ones included) that holds the data.
enum TCodeShape : std::uint8_t { shSquare, shRectangle };

// The tape printer's resolution; code modules are whole dots of it.
inline constexpr double kPrinterDpi = 180;
inline constexpr double kReportUnitsPerDot = 96.0 / kPrinterDpi;

// Data a code cannot carry, with the encoder's reason.
class ECodeError : public Exception {
public:
    using Exception::Exception;
};

// The symbol: its size in modules and the outlines of its dark parts, in
// module units from its top-left corner. A Code 128 symbol is one row high:
// its bars run from 0 to 1 and are drawn as high as the cell asks.
//
// The outlines are drawn a little inside the modules' edges (kInkInsetDots),
// so that a renderer that inks every dot a shape touches (Ghostscript, which
// the tape printer's driver runs) inks each module as exactly its dots: each
// corner says which way it moves. Dark modules that meet only at a corner
// get outlines of their own, so the light ones between them stay light.
struct TCodeSymbol {
    struct TCorner {
        float X, Y;
        std::int8_t DX, DY;   // the way inward, -1, 0 or 1 on each axis
    };
    int Columns = 0, Rows = 0;
    std::vector<TCorner> Corners;
    std::vector<std::size_t> OutlineEnds;   // each outline's end in Corners
};

// How far a code's outlines are drawn inside their modules, printer dots.
inline constexpr double kInkInsetDots = 0.1;

// "Code 128", "QR", "Data Matrix": for messages and the dialog.
const char* SymbologyName(TCodeSymbology s);
// "code128", "qr", "datamatrix": in report files and on the command line.
const char* SymbologyKey(TCodeSymbology s);
bool SymbologyFromKey(std::string_view key, TCodeSymbology& out);
// The blank a reader needs before and after the symbol, in modules.
int QuietZoneModules(TCodeSymbology s);

// A code's data or a label's text as a message shows it: quoted, at most 60
// bytes and an ellipsis, control characters as blanks.
std::string QuotedForMessage(const std::string& text);

// Encodes UTF-8 data. Code 128 takes what Latin-1 holds; QR takes any text,
// marked as UTF-8 (ECI 26) when it is not plain ASCII; Data Matrix takes any
// text, Latin-1 as the standard's default and other characters with the ECI
// the encoder picks. Throws ECodeError: '<Symbology> cannot encode "<data>":
// <the encoder's reason>'.
std::shared_ptr<const TCodeSymbol> EncodeCode(TCodeSymbology s, const std::string& data, TCodeShape shape);

} // namespace qm
