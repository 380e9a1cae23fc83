// NG shelf labels without widgets: what the dialog's controls hold, the
// checks of its OK button, the controls saved into the record and the label
// pages built from it. The dialog (dialogs/uSystem_NG) and the batch kind
// "ng-shelf" both run through these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "labels/LabelJob.h"
#include "labels/Labels.Types.h"

namespace qm {

class TfrxReport;

namespace ng {

// The controls as the user sees them (the layout's design values by default).
struct TControls {
    std::int32_t spin_Shelf = 1;
    std::string edt_NodeID;
    std::string edt_NodeIP;
    std::string edt_ManIP;
    std::string edt_Mask;
};

// The record into the controls.
TControls Load(const TRec_NG& rec);
// The checks of the OK button in their order; nullopt when all pass.
std::optional<TRefusal> Check(const TControls& c);
// The controls into the record; texts as they stand.
void Save(const TControls& c, TRec_NG& rec);

// The label texts in print order: "SHELF 2", "NODE ID <id>", "NODE IP <ip>",
// "MAN IP <ip>", "MASK <mask>".
std::vector<std::string> Texts(const TRec_NG& rec);

// Clears the report and adds the five labels.
void AddPages(const TRec_NG& rec, TfrxReport& report);
// BuildLabels: AddPages, then the preview (ShowReport, earlier report discarded).
void Build(const TRec_NG& rec, TfrxReport& report);

} // namespace ng
} // namespace qm
