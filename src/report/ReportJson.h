// The report as built, as JSON, for scripts (quillmark-batch --json):
// {"pages":[{"orientation":"landscape","paperWidth":mm,"paperHeight":mm,
//   "margins":{"left":mm,"right":mm,"top":mm,"bottom":mm},
//   "cells":[{"left":ru,"top":ru,"width":ru,"height":ru,"text":"...","fontSize":pt,
//     "bold":false,"hAlign":"left","vAlign":"center","gapX":ru,"wordWrap":true,
//     "align":"none","frame":false}]}]}
// Cells in creation order, numbers with 4 decimals.
#pragma once

#include <string>

namespace qm {

class TfrxReport;

std::string ReportToJson(const TfrxReport& report);

} // namespace qm
