// General 2 Mbps block strips without widgets: what the dialog's controls
// hold, the checks of its OK button, the controls saved into the record and
// the strips built from the controls. The dialog (dialogs/uE1s_General) and
// the batch kind "general-2mbps" both run through these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "labels/LabelJob.h"
#include "labels/Labels.Blocks.h"
#include "labels/Labels.Types.h"

namespace qm {

class TfrxReport;

namespace general {

inline constexpr const char* PortsCountFromItems[] = {"0", "1"};
inline constexpr const char* BlockTypeItems[] = {"Krone", "Krone (NC)", "Quante", "Quante (NC)"};

// The controls as the user sees them: edit texts as they stand, spin values,
// the two drop-down lists by item index.
struct TControls {
    std::string edt_SysName;
    std::string edt_SysPos;
    std::int32_t spin_Card = 1;
    std::int32_t spin_PortsPerCard = 16;
    std::int32_t spin_TotalPorts = 32;
    int cb_PortsCountFrom = 1;
    int cb_BlockType = btKrone;
    std::int32_t spin_FirstRxiPos = 1;
    std::int32_t spin_FirstTxoPos = 1;
};

// The record into the controls.
TControls Load(const TRec_E1sGeneral& rec);
// The checks of the OK button in their order; nullopt when all pass. More
// than kMaxBlockCount ports are refused.
std::optional<TRefusal> Check(const TControls& c);
// The controls into the record.
void Save(const TControls& c, TRec_E1sGeneral& rec);

// The strips: a run of RXI strips then a run of TXO strips from the first
// TXO position ("Krone", "Quante"), or one run of RXI/TXO strips of four
// circuits each ("(NC)" types). Every run has at least one strip.
TBlockList BuildBlocks(const TControls& c);
// The same strips handed to out one at a time, in order, as each is complete.
void EachBlock(const TControls& c, const TBlockOut& out);
// BuildLabels: the strips on A4 pages, then the preview.
void Build(const TControls& c, TfrxReport& report);

} // namespace general
} // namespace qm
