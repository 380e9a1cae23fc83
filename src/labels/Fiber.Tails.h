// Patch tail labels without widgets: what the dialog's controls hold, the
// checks of its OK button, the controls saved into the record and the label
// pages built from it. The dialog (dialogs/uFiber_Tails) and the batch kind
// "tails" both run through these.
#pragma once

#include <optional>
#include <string>

#include "labels/LabelJob.h"
#include "labels/Labels.Types.h"

namespace qm {

class TfrxReport;

namespace tails {

// Items of cb_FirstPort and cb_Swapped, in list order.
inline constexpr const char* FirstPortItems[] = {"TXO to first port", "RXI to first port", "To System"};
inline constexpr const char* SwappedItems[] = {"Straight", "Swapped"};
enum : int { fpTxoFirst = 0, fpRxiFirst = 1, fpToSystem = 2 };

// The controls as the user sees them: edit texts as they stand (untrimmed),
// drop-down lists by item index, check boxes by state.
struct TControls {
    std::string edt_Traffic;
    std::string edt_Circuit;
    bool chbx_System = true;
    std::string edt_SysSys;
    std::string edt_SysRem;
    int cb_FirstPort = fpTxoFirst;
    bool chbx_3M = true;
    std::string edt_3MSys;
    std::string edt_3MRem;
    int cb_Swapped = 0;
    bool chbx_Drawer = true;
    std::string edt_EquipType;
};

// The message for the "To System" choice while the system tails are on.
extern const char* const kToSystemMessage;

// The record into the controls.
TControls Load(const TRec_Tails& rec);
// The checks of the OK button in their order; nullopt when all pass.
std::optional<TRefusal> Check(const TControls& c);
// The controls into the record: traffic and circuit trimmed, the rest as they stand.
void Save(const TControls& c, TRec_Tails& rec);

// The two traffic lines of the left column: traffic over circuit, or the
// traffic split at its first blank when there is no circuit.
struct TTrafficLines {
    std::string Line1, Line2;
};
TTrafficLines TrafficLines(const TRec_Tails& rec);

// Clears the report and adds the system tail, 3M tail and drawer labels
// that are switched on, in that order.
void AddPages(const TRec_Tails& rec, TfrxReport& report);
// BuildLabels: AddPages, then the preview (ShowReport, earlier report discarded).
void Build(const TRec_Tails& rec, TfrxReport& report);

} // namespace tails
} // namespace qm
