/*
 * Carries SAS-D values between record and controls and prints four fixed labels plus up to three
 * optional ones. Check and Save work on the controls, Texts and Build on the record, so new
 * entries print only once saved.
 */
#include "labels/System.SASD.h"

#include "labels/SysUtils.h"
#include "labels/System.Labels.h"
#include "report/ReportModel.h"

namespace qm::sasd {

TControls Load(const TRec_SASD& rec) {
    TControls c;
    c.spin_Shelf = rec.Shelf;
    c.edt_NodeID = rec.NodeID;
    c.edt_NodeIP = rec.NodeIP;
    c.spin_VLAN = rec.VLAN;
    c.edt_Circuit = rec.Circuit;
    c.edt_Serial = rec.Serial;
    c.edt_Faults = rec.Faults;
    return c;
}

std::optional<TRefusal> Check(const TControls& c) {
    if (auto refusal = shelf::CheckNode(c.edt_NodeID, c.edt_NodeIP)) return refusal;
    // Reached only when both node entries are filled. 1 is the lowest value accepted, and no upper
    // limit is tested here.
    if (c.spin_VLAN <= 0) return TRefusal{"VLAN must be more than 0", "spin_VLAN"};
    return std::nullopt;
}

void Save(const TControls& c, TRec_SASD& rec) {
    rec.Shelf = c.spin_Shelf;
    rec.VLAN = c.spin_VLAN;
    rec.NodeID = c.edt_NodeID;
    rec.NodeIP = c.edt_NodeIP;
    rec.Circuit = c.edt_Circuit;
    rec.Serial = c.edt_Serial;
    rec.Faults = c.edt_Faults;
}

std::vector<std::string> Texts(const TRec_SASD& rec) {
    std::vector<std::string> texts{Format("SHELF %d", rec.Shelf), rec.NodeID, "IP " + rec.NodeIP,
                                   Format("VLAN %d", rec.VLAN)};
    // The optional numbers print only when given, in this order.
    if (!rec.Circuit.empty()) texts.push_back("CIRCUIT " + rec.Circuit);
    // Each optional entry is tested on its own: a record with a serial but no circuit or faults
    // number gives five labels, the serial being the fifth.
    if (!rec.Serial.empty()) texts.push_back("SERIAL " + rec.Serial);
    if (!rec.Faults.empty()) texts.push_back("FAULTS TEL " + rec.Faults);
    return texts;
}

void AddPages(const TRec_SASD& rec, TfrxReport& report) { shelf::AddOneLineLabels(report, Texts(rec)); }

void Build(const TRec_SASD& rec, TfrxReport& report) {
    AddPages(rec, report);
    report.ShowReport(true);
}

} // namespace qm::sasd
