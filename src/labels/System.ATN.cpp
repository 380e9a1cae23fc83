/*
 * Moves an ATN shelf's values between record and controls and turns the record into three one-line
 * labels. Build runs through AddPages and Texts and reads only the record, so edited controls
 * reach the labels only after Save. Save does not call Check; that order is the caller's.
 */
#include "labels/System.ATN.h"

#include "labels/SysUtils.h"
#include "labels/System.Labels.h"
#include "report/ReportModel.h"

namespace qm::atn {

TControls Load(const TRec_ATN& rec) {
    TControls c;
    c.spin_Shelf = rec.Shelf;
    c.edt_NodeID = rec.NodeID;
    c.edt_NodeIP = rec.NodeIP;
    return c;
}

std::optional<TRefusal> Check(const TControls& c) { return shelf::CheckNode(c.edt_NodeID, c.edt_NodeIP); }

void Save(const TControls& c, TRec_ATN& rec) {
    rec.Shelf = c.spin_Shelf;
    rec.NodeID = c.edt_NodeID;
    rec.NodeIP = c.edt_NodeIP;
}

std::vector<std::string> Texts(const TRec_ATN& rec) {
    return {Format("SHELF %d", rec.Shelf), rec.NodeID, "IP " + rec.NodeIP};
}

void AddPages(const TRec_ATN& rec, TfrxReport& report) { shelf::AddOneLineLabels(report, Texts(rec)); }

void Build(const TRec_ATN& rec, TfrxReport& report) {
    AddPages(rec, report);
    report.ShowReport(true);
}

} // namespace qm::atn
