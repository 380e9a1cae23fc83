// SAS-D labels without widgets: what the dialog's controls hold, the checks
// of its OK button, the controls saved into the record and the label pages
// built from it. The dialog (dialogs/uSystem_SASD) and the batch kind "sas-d"
// both run through these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "labels/LabelJob.h"
#include "labels/Labels.Types.h"

namespace qm {

class TfrxReport;

namespace sasd {

// The controls as the user sees them (the layout's design values by default;
// the record replaces them when the dialog is loaded).
struct TControls {
    std::int32_t spin_Shelf = 1;
    std::string edt_NodeID;
    std::string edt_NodeIP;
    std::int32_t spin_VLAN = 2;
    std::string edt_Circuit;
    std::string edt_Serial;
    std::string edt_Faults;
};

// The record into the controls.
TControls Load(const TRec_SASD& rec);
// The checks of the OK button in their order; nullopt when all pass.
std::optional<TRefusal> Check(const TControls& c);
// The controls into the record; texts as they stand.
void Save(const TControls& c, TRec_SASD& rec);

// The label texts in print order, four to seven: "SHELF 1", the node ID
// alone, "IP <address>", "VLAN 2", then "CIRCUIT <no>", "SERIAL <no>" and
// "FAULTS TEL <no>", each only when its entry is not empty.
std::vector<std::string> Texts(const TRec_SASD& rec);

// Clears the report and adds the labels of Texts.
void AddPages(const TRec_SASD& rec, TfrxReport& report);
// BuildLabels: AddPages, then the preview (ShowReport, earlier report discarded).
void Build(const TRec_SASD& rec, TfrxReport& report);

} // namespace sasd
} // namespace qm
