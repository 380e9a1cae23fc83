// What the three system shelf kinds (ATN, NG, SAS-D) share: every label is
// one line of text on 9 mm tape at 16 pt, and each job starts with the node's
// identifier and address, both required.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "labels/LabelJob.h"

namespace qm {

class TfrxReport;

namespace shelf {

// The first two checks of every shelf dialog, in their order: the node
// identifier, then the node address. Empty means no characters at all; an
// entry of blanks passes.
std::optional<TRefusal> CheckNode(const std::string& edt_NodeID, const std::string& edt_NodeIP);

// Clears the report and adds one 9 mm label at 16 pt per text, in order.
void AddOneLineLabels(TfrxReport& report, const std::vector<std::string>& texts);

} // namespace shelf
} // namespace qm
