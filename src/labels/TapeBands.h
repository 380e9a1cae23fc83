// The printable band of a tape as the codes need it: whole printer dots on
// the head's grid. The band of each tape width comes from the one table in
// report/TapeBand.h.
#pragma once

#include "report/TapeBand.h"

namespace qm {

using TTapeBand = TTapeHeadBand;

inline constexpr double kHeadDpi = kTapeHeadDpi;
inline constexpr int kHeadPins = kTapeHeadPins;

// The band of a tape width, or null for a width not in the table.
inline const TTapeBand* FindTapeBand(double tapeMm) { return FindTapeHeadBand(tapeMm); }

// The row of printer dots, counted from the page's top edge, that the band's
// top pin prints. The driver renders the page at 180 dpi, as many rows as
// the tape is wide in dots (rounded), centres them on the head (rounding
// the offset up) and prints the first row on the highest of their pins.
constexpr int BandTopRow(const TTapeBand& b) {
    const int rows = static_cast<int>(b.TapeMm * kHeadDpi / 25.4 + 0.5);
    const int offset = (kHeadPins - rows + 1) / 2;
    return kHeadPins - 1 - offset - b.LastPin;
}

// The same edge in mm below the page's top edge.
constexpr double BandTopMm(const TTapeBand& b) { return BandTopRow(b) * 25.4 / kHeadDpi; }

} // namespace qm
