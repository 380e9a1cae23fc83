// The printable band of each tape width: the pins of the tape printer's
// head (128 pins at 180 dpi, the tape centred over it) that print on
// that tape. All ink of a label must fall inside its tape's band. This is
// the one table of them.
#pragma once

#include <cstddef>

namespace qm {

struct TTapeBand {
    int TapeMm;
    int FirstPin, LastPin;   // inclusive
    constexpr int Dots() const { return LastPin - FirstPin + 1; }
};

inline constexpr TTapeBand kTapeBands[] = {{9, 39, 88}, {12, 29, 98}};
inline constexpr double kHeadDpi = 180;

// The band of a tape width, or null for a width not in the table.
inline const TTapeBand* FindTapeBand(double tapeMm) {
    for (const TTapeBand& b : kTapeBands)
        if (b.TapeMm == tapeMm) return &b;
    return nullptr;
}

inline constexpr int kHeadPins = 128;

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
