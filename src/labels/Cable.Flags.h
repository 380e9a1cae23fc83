// Cable flags without widgets: one cable as the dialog's fields describe it,
// the checks of its Add and Update buttons and the flag pages of a list of
// cables. The dialog (dialogs/uCable_Flags) and the batch kind "cable-flags"
// both run through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "labels/LabelJob.h"

namespace qm {

class TfrxReport;

// One cable of the list: its two end designations (case kept), which ends
// get a flag, the cable diameter and text margin in millimetres and whether
// the texts are printed on both sides of the flag. The start values are the
// dialog's on opening. Diameter and margin are millimetres in tenths (6.5);
// a whole number builds exactly the flag it always did.
struct TCableLabel {
    double CableDiameter = 6;
    std::string PrintEnds = "Both";   // "Both", "Point A" or "Point B"
    double TextMargin = 1;
    std::string PointA;
    std::string PointB;
    bool PrintBothSides = false;

    bool operator==(const TCableLabel&) const = default;
};

namespace cableflags {

inline constexpr const char* PrintEndsItems[] = {"Both", "Point A", "Point B"};

// A length in millimetres with at most one decimal, as typed: an optional
// sign, digits, and a decimal point or comma with one digit after it ("6.5",
// "6,5", "-1", "7."). nullopt for anything else, or beyond the range of a
// 32-bit count of tenths.
std::optional<double> ParseMm(std::string_view text);
// The length as the list and the fields show it: whole numbers without a
// decimal ("6"), others with one ("6.5"), with the given decimal separator.
std::string MmText(double mm, char decimalPoint = '.');

// The checks of Add and Update in their order, with the control that gets
// the focus; nullopt when all pass. Beyond a positive diameter the wrap
// around the cable (3.15 x diameter + 2 x margin) must stay longer than
// nothing, so a negative margin cannot make the two blocks overlap.
std::optional<TRefusal> Check(const TCableLabel& cable);

// The number of flags the cables make: two for "Both", else one.
std::size_t FlagCount(const std::vector<TCableLabel>& cables);

// Clears the report and adds the flags in list order: for "Point A" the flag
// of end A, for "Point B" the flag of end B, otherwise both, A first. The
// flag of an end carries that end's designation in the upper row. A list
// that would make more pages than a report holds is refused (EReportError)
// before the report is touched.
void AddPages(const std::vector<TCableLabel>& cables, TfrxReport& report);
// OK: AddPages, then the preview (ShowReport, earlier report discarded).
void Build(const std::vector<TCableLabel>& cables, TfrxReport& report);

} // namespace cableflags
} // namespace qm
