// Simple labels without widgets: a pasted text split into label texts, and
// the tape pages of a list of texts. The simple labels dialog
// (dialogs/uSimple_Labels) runs through these.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TfrxReport;

// The lines of a text, split at CR LF, LF or a lone CR. A line break at the
// very end adds no line; empty lines in between are kept as empty strings.
// The texts are kept byte for byte: nothing is trimmed or converted.
std::vector<std::string> SplitLines(std::string_view text);

namespace simple {

inline constexpr const char* LabelSizeItems[] = {"9mm", "12mm"};

// Clears the report and adds one page per text in list order: size 0 on
// 9 mm tape at 16 pt, size 1 on 12 mm tape at 30 pt. Any other size shows
// "Invalid label size" once per text and adds no page for it. A list longer
// than a report holds is refused (EReportError) before the report is touched.
void AddPages(const std::vector<std::string>& texts, int labelSize, TfrxReport& report);
// OK: nothing at all for an empty list; otherwise AddPages, then the preview
// (ShowReport, earlier report discarded).
void Build(const std::vector<std::string>& texts, int labelSize, TfrxReport& report);

} // namespace simple
} // namespace qm
