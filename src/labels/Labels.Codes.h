// Codes on tape labels: a code fitted into the tape's printable band
// (TapeBands.h), with modules of whole printer dots, as large as fit.
#pragma once

#include "report/Codes.h"

#include <memory>
#include <string>

namespace qm {

// Code 128's module along the tape, printer dots (0.28 mm): its bars run
// across the whole band, so the band sets no limit to it.
inline constexpr int kCode128ModuleDots = 2;
// Blank between a code's quiet zone and the label's text, mm.
inline constexpr double kCodeTextGapMm = 1;
// A label with a code is a whole number of these long: 5 printer dots, 2 points.
inline constexpr double kCodeLengthStepMm = 5 * 25.4 / 180;

// What a label's code is to be: a symbology and its data.
struct TLabelCode {
    TCodeSymbology Symbology = csQr;
    std::string Data;
};

// A code encoded and sized for one tape width.
struct TFittedCode {
    TCodeSymbology Symbology = csQr;
    TCodeShape Shape = shSquare;
    std::string Data;
    int ModuleDots = 1;
    int BarDots = 0;   // Code 128: the band's height
    std::shared_ptr<const TCodeSymbol> Symbol;
};

// Encodes the code and finds the largest whole-dot module with which it fits
// the band of the tape: QR as the smallest symbol that holds the data, Data
// Matrix square or rectangular, whichever gives the larger module (the
// shorter code when both give the same), Code 128 with bars as high as the
// band. Throws ECodeError with the encoder's reason for data the symbology
// cannot carry, and for a symbol too large for the band at one dot a
// module; an EReportError for a tape width without a band.
TFittedCode FitCode(const TLabelCode& code, double tapeMm);

} // namespace qm
