// Martis subs tie block strips without widgets: what the dialog's controls
// hold, the checks of its OK button, the controls saved into the record and
// the strips built from the controls. The dialog (dialogs/uBlocks_MartisSubs)
// and the batch kind "martis-subs" both run through these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "labels/LabelJob.h"
#include "labels/Labels.Blocks.h"
#include "labels/Labels.Types.h"

namespace qm {

class TfrxReport;

namespace martis {

inline constexpr const char* BlockTypeItems[] = {"Krone", "Quante"};

// The controls as the user sees them.
struct TControls {
    std::string edt_Node;
    std::string edt_MdfPos;
    std::int32_t spin_TpPos = 1;
    std::int32_t spin_StartTie = 1;
    std::int32_t spin_NumTies = 50;
    int cb_BlockType = 0;
};

// The record into the controls.
TControls Load(const TRec_MartisSubs& rec);
// The checks of the OK button in their order; nullopt when all pass. More
// than kMaxBlockCount ties are refused.
std::optional<TRefusal> Check(const TControls& c);
// The controls into the record.
void Save(const TControls& c, TRec_MartisSubs& rec);

// One run of tie strips from the T&P position on, the node and its MDF
// position on every strip; at least one strip. The block type does not
// change the strips.
TBlockList BuildBlocks(const TControls& c);
// The same strips handed to out one at a time, in order, as each is complete.
void EachBlock(const TControls& c, const TBlockOut& out);
// BuildLabels: the strips on A4 pages, then the preview.
void Build(const TControls& c, TfrxReport& report);

} // namespace martis
} // namespace qm
