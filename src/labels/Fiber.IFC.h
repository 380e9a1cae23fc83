// IFC cable labels without widgets: what the dialog's controls hold, the
// checks of its OK button, the controls saved into the record and the label
// pages built from it. The dialog (dialogs/uFiber_IFC) and the batch kind
// "ifc" both run through these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "labels/LabelJob.h"
#include "labels/Labels.Types.h"

namespace qm {

class TfrxReport;

namespace ifc {

inline constexpr const char* RouteItems[] = {"ROUTE-A", "ROUTE-B"};
inline constexpr const char* FibersItems[] = {"4", "12", "24", "48", "96", "144"};
inline constexpr const char* FaceItems[] = {"0", "1", "2", "3", "4"};

// The controls as the user sees them: edit and combo texts as they stand,
// spin values, cb_Route by item index.
struct TControls {
    std::string edt_RackA;
    std::string edt_RackB;
    std::int32_t spin_TFNo = 1;
    std::int32_t spin_ShelfA = 1;
    std::int32_t spin_ShelfB = 1;
    int cb_Route = rA;
    std::string cb_Fibers = "48";
    std::string cb_FaceA = "0";
    std::string cb_FaceB = "0";
};

// The record into the controls.
TControls Load(const TRec_IFC& rec);
// The checks of the OK button in their order; nullopt when all pass.
std::optional<TRefusal> Check(const TControls& c);
// The controls into the record, field by field in record order. A face plate
// or fibre text that is not a whole number throws EConvertError
// ('"<text>" is an invalid integer'); the fields before it stay saved.
void Save(const TControls& c, TRec_IFC& rec);

// The texts of the labels.
struct TTexts {
    std::string ShelfA, ShelfB;   // "SHELF 1"
    std::string Route;            // "ROUTE-A"
    std::string EndA, EndB;       // "2A4S1F2P1-48"
    std::string TF;               // "TF 0007"
};
TTexts Texts(const TRec_IFC& rec);

// Clears the report and adds the two shelf labels, the two route labels and
// the two cable labels.
void AddPages(const TRec_IFC& rec, TfrxReport& report);
// BuildLabels: AddPages, then the preview (ShowReport, earlier report discarded).
void Build(const TRec_IFC& rec, TfrxReport& report);

} // namespace ifc
} // namespace qm
