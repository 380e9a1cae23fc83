// Tie cable block strips without widgets: what the dialog's controls hold,
// the checks of its OK button, the controls saved into the record and the
// strips of both ends built from the controls. The dialog
// (dialogs/uE1s_TieCable) and the batch kind "tie-cable" both run through
// these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "labels/LabelJob.h"
#include "labels/Labels.Blocks.h"
#include "labels/Labels.Types.h"

namespace qm {

class TfrxReport;

namespace tiecable {

inline constexpr const char* BlockTypeItems[] = {"Krone", "Quante"};

// The controls as the user sees them. The first tie is the dialog's own
// entry, not kept in the record: it is 1 whenever the dialog opens.
struct TControls {
    std::string edt_RackA;
    std::int32_t spin_PosA = 1;
    std::string edt_CableName;
    std::int32_t spin_NumTies = 1;
    std::int32_t spin_FirstTie = 1;
    int cb_BlockType = 0;
    std::string edt_RackB;
    std::int32_t spin_PosB = 1;
};

// The record into the controls; the first tie starts at 1.
TControls Load(const TRec_TieCable& rec);
// The checks of the OK button in their order; nullopt when all pass. No
// ties, or more than kMaxBlockCount, are refused; a negative count passes.
std::optional<TRefusal> Check(const TControls& c);
// The controls into the record (the first tie is not kept).
void Save(const TControls& c, TRec_TieCable& rec);

// Side A's strips (its positions, rack B as the location), then side B's
// (its positions, rack A), each carrying the tie numbers from the first tie
// on. The block type does not change the strips.
TBlockList BuildBlocks(const TControls& c);
// The same strips handed to out one at a time, in order, as each is complete.
void EachBlock(const TControls& c, const TBlockOut& out);
// BuildLabels: the strips on A4 pages, then the preview.
void Build(const TControls& c, TfrxReport& report);

} // namespace tiecable
} // namespace qm
