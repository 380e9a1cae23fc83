// Simple labels without widgets: a pasted text split into label texts, and
// the tape pages of a list of texts. The simple labels dialog
// (dialogs/uSimple_Labels) runs through these.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TfrxReport;

// Splits a text into lines as its pieces arrive: a line ends at CR LF, LF or
// a lone CR (a CR ending one piece and an LF opening the next are one break)
// and, when asked, at U+2028 and U+2029 as well. Lines are handed on without
// their breaks, byte for byte: nothing is trimmed or converted.
class TLineSplitter {
public:
    using TOnLine = std::function<void(std::string& line)>;
    explicit TLineSplitter(bool atSeparators = false) : FAtSeparators(atSeparators) {}
    // Hands each line that ends in the piece to onLine, which may take it.
    void Feed(std::string_view piece, const TOnLine& onLine);
    // The end of the text: what follows the last break, unless nothing does.
    void Finish(const TOnLine& onLine);
    // The line read so far, not yet ended.
    const std::string& Pending() const { return FLine; }

private:
    void EndLine(const TOnLine& onLine);
    bool FAtSeparators;
    bool FAfterCr = false;
    std::string FLine;
};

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
// The page of one text, appended as AddPages appends each (a job that reads
// its texts one at a time, clearing the report first itself).
void AddPage(const std::string& text, int labelSize, TfrxReport& report);
// OK: nothing at all for an empty list; otherwise AddPages, then the preview
// (ShowReport, earlier report discarded).
void Build(const std::vector<std::string>& texts, int labelSize, TfrxReport& report);

} // namespace simple
} // namespace qm
