/*
 * Turns a label's code and a tape width into an encoded symbol sized in whole printer dots.
 * FitCode finds the tape's band and encodes the data; Fitted then derives the module size from the
 * band's dots. A symbol too large is refused only after the candidate shapes are compared.
 */
#include "labels/Labels.Codes.h"

#include "labels/TapeBands.h"
#include "report/Errors.h"

namespace qm {

namespace {

TFittedCode Fitted(const TLabelCode& code, TCodeShape shape, std::shared_ptr<const TCodeSymbol> symbol, int band) {
    TFittedCode f;
    f.Symbology = code.Symbology;
    f.Shape = shape;
    f.Data = code.Data;
    f.Symbol = std::move(symbol);
    if (code.Symbology == csCode128) {
        f.ModuleDots = kCode128ModuleDots;
        f.BarDots = band;
    } else {
        // Rounds down: 20 rows in a 50-dot band get 2 dots each, leaving 10 blank. More rows than
        // dots gives 0, which FitCode refuses.
        f.ModuleDots = f.Symbol->Rows > 0 ? band / f.Symbol->Rows : 0;
    }
    return f;
}

} // namespace

TFittedCode FitCode(const TLabelCode& code, double tapeMm) {
    const TTapeBand* band = FindTapeBand(tapeMm);
    if (!band) throw EReportError("Codes are printed on 9 mm and 12 mm tape only.");
    const int dots = band->Dots();
    TFittedCode best = Fitted(code, shSquare, EncodeCode(code.Symbology, code.Data, shSquare), dots);
    if (code.Symbology == csDataMatrix) {
        TFittedCode rect = Fitted(code, shRectangle, EncodeCode(code.Symbology, code.Data, shRectangle), dots);
        const auto length = [](const TFittedCode& f) { return f.Symbol->Columns * f.ModuleDots; };
        // When neither shape fits, both modules and lengths are 0, so the square stays and the
        // error gives its rows.
        if (rect.ModuleDots > best.ModuleDots || (rect.ModuleDots == best.ModuleDots && length(rect) < length(best)))
            best = std::move(rect);
    }
    if (best.ModuleDots < 1)
        throw ECodeError("The " + std::string(SymbologyName(code.Symbology)) + " code is " +
                         std::to_string(best.Symbol->Rows) + " modules high, more than the " +
                         std::to_string(dots) + " dots that print across " + std::to_string(static_cast<int>(std::lround(band->TapeMm))) +
                         " mm tape even at one dot a module; shorten the data or use wider tape");
    return best;
}

} // namespace qm
