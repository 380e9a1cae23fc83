// ATN shelf labels without widgets: what the dialog's controls hold, the
// checks of its OK button, the controls saved into the record and the label
// pages built from it. The dialog (dialogs/uSystem_ATN) and the batch kind
// "atn-shelf" both run through these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "labels/LabelJob.h"
#include "labels/Labels.Types.h"

namespace qm {

class TfrxReport;

namespace atn {

// The controls as the user sees them (the layout's design values by default).
struct TControls {
    std::int32_t spin_Shelf = 1;
    std::string edt_NodeID;
    std::string edt_NodeIP;
};

// The record into the controls.
TControls Load(const TRec_ATN& rec);
// The checks of the OK button in their order; nullopt when all pass.
std::optional<TRefusal> Check(const TControls& c);
// The controls into the record; texts as they stand.
void Save(const TControls& c, TRec_ATN& rec);

// The label texts in print order: "SHELF 3", the node ID alone, "IP <address>".
std::vector<std::string> Texts(const TRec_ATN& rec);

// Clears the report and adds the three labels.
void AddPages(const TRec_ATN& rec, TfrxReport& report);
// BuildLabels: AddPages, then the preview (ShowReport, earlier report discarded).
void Build(const TRec_ATN& rec, TfrxReport& report);

} // namespace atn
} // namespace qm
