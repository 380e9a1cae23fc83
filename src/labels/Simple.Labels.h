// Simple labels without widgets: a pasted text split into label texts, and
// the tape pages of a list of texts. The simple labels dialog
// (dialogs/uSimple_Labels) runs through these.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "labels/Labels.Codes.h"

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
// The "Code" list: no code, or one of the symbologies, each label's code
// placed before its text.
inline constexpr const char* CodeItems[] = {"None", "Code 128", "QR", "Data Matrix"};

// What the labels' codes are: the index into CodeItems (0: none) and, for
// each label, its code's data when it is not the label's text (empty: the
// text; the list may be shorter than the texts).
struct TCodeChoice {
    int Code = 0;
    std::vector<std::string> Data;
};

// Fits every label's code to the tape of labelSize (Labels.Codes.h), in list
// order; none without a code or for a size not in the list. Throws
// ECodeError for the first that cannot be printed: 'Label N ("text"): ' and
// why.
std::vector<TFittedCode> FitCodes(const std::vector<std::string>& texts, int labelSize, const TCodeChoice& codes);
// The same for one label, the index-th (from 0) of its job, whose code data
// is data (empty: its text); false without a code.
bool FitLabelCode(std::size_t index, const std::string& text, const std::string& data, int labelSize, int code,
                  TFittedCode& fitted);

// Clears the report and adds one page per text in list order: size 0 on
// 9 mm tape at 16 pt, size 1 on 12 mm tape at 30 pt. Any other size shows
// "Invalid label size" once per text and adds no page for it. A list longer
// than a report holds, or one with a code that cannot be printed (FitCodes),
// is refused before the report is touched.
void AddPages(const std::vector<std::string>& texts, int labelSize, TfrxReport& report,
              const TCodeChoice& codes = {});
// The page of one text, appended as AddPages appends each (a job that reads
// its texts one at a time, clearing the report first itself), with its code
// when it has one.
void AddPage(const std::string& text, int labelSize, TfrxReport& report, const TFittedCode* code = nullptr);
// OK: nothing at all for an empty list; otherwise AddPages, then the preview
// (ShowReport, earlier report discarded).
void Build(const std::vector<std::string>& texts, int labelSize, TfrxReport& report,
           const TCodeChoice& codes = {});

} // namespace simple
} // namespace qm
