/*
 * Shared steps of the shelf label jobs: a check that stops at the first empty entry and returns
 * its message with the control's name, and a page builder that replaces the report's contents.
 */
#include "labels/System.Labels.h"

#include "labels/Labels.Pages.h"
#include "report/ReportModel.h"

namespace qm::shelf {

std::optional<TRefusal> CheckNode(const std::string& edt_NodeID, const std::string& edt_NodeIP) {
    if (edt_NodeID.empty()) return TRefusal{"Node ID needs a value", "edt_NodeID"};
    if (edt_NodeIP.empty()) return TRefusal{"Node IP needs a value", "edt_NodeIP"};
    return std::nullopt;
}

void AddOneLineLabels(TfrxReport& report, const std::vector<std::string>& texts) {
    report.Clear();
    for (const std::string& text : texts) AddTextLabel9mm(report, text, 16);
}

} // namespace qm::shelf
