// The report as built, as JSON, for scripts (quillmark-batch --json):
// {"pages":[{"orientation":"landscape","paperWidth":mm,"paperHeight":mm,
//   "margins":{"left":mm,"right":mm,"top":mm,"bottom":mm},
//   "cells":[{"left":ru,"top":ru,"width":ru,"height":ru,"text":"...","fontSize":pt,
//     "bold":false,"hAlign":"left","vAlign":"center","gapX":ru,"wordWrap":true,
//     "align":"none","frame":false}]}]}
// Cells in creation order. Every number has exactly four decimals in C
// notation ("9.0000", "271.5488"; fontSize too), minus zero is "0.0000" and a
// value that is not finite is null. Strings are UTF-8 (invalid bytes mended as
// for drawing), with quote, backslash and control characters escaped. No
// blanks or line breaks between tokens.
#pragma once

#include <string>

namespace qm {

class TfrxReport;

std::string ReportToJson(const TfrxReport& report);

} // namespace qm
