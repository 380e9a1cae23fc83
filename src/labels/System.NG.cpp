/*
 * Carries an NG shelf's values from record to controls and back, and prints the record as five
 * one-line labels. Build takes its texts from the record, not the controls, so a caller runs
 * Check, then Save, then Build. Only Save writes to the record.
 */
#include "labels/System.NG.h"

#include "labels/SysUtils.h"
#include "labels/System.Labels.h"
#include "report/ReportModel.h"

namespace qm::ng {

TControls Load(const TRec_NG& rec) {
    TControls c;
    c.spin_Shelf = rec.Shelf;
    c.edt_NodeID = rec.NodeID;
    c.edt_NodeIP = rec.NodeIP;
    c.edt_ManIP = rec.ManIP;
    c.edt_Mask = rec.Mask;
    return c;
}

std::optional<TRefusal> Check(const TControls& c) {
    // The shared node checks come first and the first failure ends the search: with all four
    // entries empty, only the node ID is reported.
    if (auto refusal = shelf::CheckNode(c.edt_NodeID, c.edt_NodeIP)) return refusal;
    if (c.edt_ManIP.empty()) return TRefusal{"Management IP needs a value", "edt_ManIP"};
    if (c.edt_Mask.empty()) return TRefusal{"Management IP Mask needs a value", "edt_Mask"};
    return std::nullopt;
}

void Save(const TControls& c, TRec_NG& rec) {
    rec.Shelf = c.spin_Shelf;
    rec.NodeID = c.edt_NodeID;
    rec.NodeIP = c.edt_NodeIP;
    rec.ManIP = c.edt_ManIP;
    rec.Mask = c.edt_Mask;
}

std::vector<std::string> Texts(const TRec_NG& rec) {
    return {Format("SHELF %d", rec.Shelf), "NODE ID " + rec.NodeID, "NODE IP " + rec.NodeIP,
            "MAN IP " + rec.ManIP, "MASK " + rec.Mask};
}

void AddPages(const TRec_NG& rec, TfrxReport& report) { shelf::AddOneLineLabels(report, Texts(rec)); }

void Build(const TRec_NG& rec, TfrxReport& report) {
    AddPages(rec, report);
    report.ShowReport(true);
}

} // namespace qm::ng
