// The part of a tape that a Brother P-touch printer can print on: its head
// has 128 pins at 180 dpi across the tape, but prints only the middle ones
// of narrower tapes. One table for everything that needs it (the tape label
// builders, the preview's tint of the unprintable edges).
//
// The pin figures are Brother's, from the "Raster Command Reference" of the
// PT-E550W/P750W/P710BT (the PT-P700 family), section 2.3, table "TZe tape":
// pins for left margin / print area / right margin, 12 mm: 29 / 70 / 29,
// 9 mm: 39 / 50 / 39 (a copy ships with printer-driver-ptouch's sources as
// Examples/PT-P710BT/cv_pte550wp750wp710bt_eng_raster_101.pdf). The driver's
// rastertoptch centres the page over the head (align CENTER), so the band
// lies centred on the tape.
#pragma once

#include <cmath>

namespace qm {

struct TTapeHeadBand {
    double TapeMm;      // tape width
    int FirstPin;       // the first and last pin that print, of 0..127
    int LastPin;
    constexpr int Dots() const { return LastPin - FirstPin + 1; }
};

inline constexpr int kTapeHeadPins = 128;
inline constexpr double kTapeHeadDpi = 180;

inline constexpr TTapeHeadBand kTapeHeadBands[] = {
    {9, 39, 88},
    {12, 29, 98},
};

// The band of a tape width, or null for a width not in the table.
inline const TTapeHeadBand* FindTapeHeadBand(double tapeMm) {
    for (const TTapeHeadBand& b : kTapeHeadBands)
        if (std::fabs(tapeMm - b.TapeMm) < 0.01) return &b;
    return nullptr;
}

// A band across a tape page, mm from the page's top edge.
struct TTapeBandMm {
    double Top = 0, Bottom = 0;
    bool Known = false;   // false: no tape of ours (an A4 page, another width)
};

// The printable band of a tape of the given width, inset by `insetPins` pins
// at each edge.
inline TTapeBandMm TapePrintableBand(double tapeMm, int insetPins = 0) {
    const TTapeHeadBand* b = FindTapeHeadBand(tapeMm);
    if (!b) return {};
    const double pins = b->Dots() - 2 * insetPins;
    const double half = pins * 25.4 / kTapeHeadDpi / 2;
    return {tapeMm / 2 - half, tapeMm / 2 + half, true};
}

} // namespace qm
