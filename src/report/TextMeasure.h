// Text measurement with Pango, independent of any display: 96 dpi, no
// glyph-position rounding, no hinting. The same text gives the same width on
// screen, in PDF and in print.
#pragma once

#include <string>
#include <pango/pango.h>

namespace qm {

class TfrxMemoView;

// Logical width of one line of text (no wrapping; the widest line where the
// text holds line breaks) in report units (1/96 inch). Summed in 64 bits, so
// that even a text kilometres long has its true width.
double MeasureTextWidth(const std::string& utf8, const std::string& family, double sizePt, bool bold);

// The rows the text of a vertically centred cell inks as it is drawn (the
// ink of its glyphs, accents and descenders included), report units from
// the cell's top edge. False when the cell is not centred or inks nothing.
bool CellInkRows(const TfrxMemoView& m, double& top, double& bottom);

// Makes a context's text settings the display-independent ones above
// (resolution 96, unrounded glyph positions, hint metrics off, hint style none).
void ApplyStableTextSettings(PangoContext* ctx);

// The family fontconfig resolves the given family to ("Nimbus Sans" for
// "Nimbus Sans L" with fonts-urw-base35; something else means substitution).
std::string ResolvedFamily(const std::string& family);

// Any byte string made safe for Pango: invalid UTF-8 replaced, NUL dropped.
std::string SanitizeUtf8(const std::string& s);

// The text repaired as SanitizeUtf8 repairs it, then Unicode case-folded:
// the form in which texts are compared without regard to case (the
// preview's find and its highlight, the order of site codes).
std::string FoldCase(const std::string& s);

} // namespace qm
