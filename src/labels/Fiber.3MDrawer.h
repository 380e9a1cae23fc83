// 3M drawer labels without widgets: what the dialog's controls hold, the
// checks of its OK button, the controls saved into the record and the label
// pages built from it. The dialog (dialogs/uFiber_3MDrawer) and the batch kind
// "3m-drawer" both run through these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "labels/Currency.h"
#include "labels/LabelJob.h"
#include "labels/Labels.Types.h"

namespace qm {

class TfrxReport;

namespace drawer3m {

// Items of cb_Route and cb_Fibers, in list order.
inline constexpr const char* RouteItems[] = {"OFSO", "OFSU"};
inline constexpr const char* FibersItems[] = {"4", "12", "24", "48", "96", "144"};

// The confirmation asked when the distance is 0.
inline constexpr const char* kDistanceCaption = "Confirm";
inline constexpr const char* kDistanceQuestion = "Distance is 0\r\nIs this correct?";

// The controls as the user sees them: edit and combo texts as they stand,
// spin edits by value, check boxes by state, the distance by its value.
struct TControls {
    bool chbx_CableInfo = true;
    std::string edt_StacA;
    std::string edt_StacB;
    std::string cb_Route = "OFSO";
    std::int32_t spin_CableID = 1;
    std::string cb_Fibers = "24";
    bool chbx_EndPointInfo = true;
    std::string edt_RemStac;
    std::int32_t spin_RemStartFib = 1;
    std::int32_t spin_RemFibers = 12;
    TCurrency jce_Distance;
    // The distance edit's text when it is not a number the edit takes; the
    // value above is then only the last good one.
    std::optional<std::string> jce_DistanceUnreadable;
    bool chbx_DrawerInfo = true;
    std::int32_t spin_DrawerNo = 2;
};

// The record into the controls.
TControls Load(const TRec_3MDrawer& rec);

// The checks of the OK button in their order; nullopt when all pass. A
// distance the edit cannot read is refused where the distance is checked; a
// distance of 0 is put to the user with Ui().Confirm, and No refuses.
std::optional<TRefusal> Check(const TControls& c);

// The controls into the record, field by field in declaration order. The
// fibre count's text goes through StrToInt: when it is not a whole number
// EConvertError leaves with StacA, StacB, Route and CableID already stored.
void Save(const TControls& c, TRec_3MDrawer& rec);

// The label texts.
std::string CableText(const TRec_3MDrawer& rec);
std::string EndPointText(const TRec_3MDrawer& rec);
std::string DrawerText(const TRec_3MDrawer& rec);

// Clears the report; with the cable labels on, puts StacA and StacB of the
// record in alphabetical order and adds the cable label twice; then the
// end-point label and the drawer label when they are on; shows the preview.
void Build(TRec_3MDrawer& rec, TfrxReport& report);

} // namespace drawer3m
} // namespace qm
