// Tape label pages (one label per page, landscape, tape width high) and the
// small text helpers the label dialogs share.
#pragma once

#include <cstdint>
#include <string>

namespace qm {

class TfrxReport;
struct TFittedCode;

// The longest label the builders make, mm: no tape printer prints longer
// ones. A builder whose texts would make a longer label throws EReportError
// (naming the length) before it adds its page.
constexpr double kMaxLabelLengthMm = 5000;
// The smallest size a fixed-length label's text is shrunk to, points.
constexpr double kMinShrunkFontSize = 5;

// Page builders: each appends exactly one page and returns its PaperWidth in mm.
double AddTextLabel12mm(TfrxReport& report, const std::string& Text, int FontSize);
double AddTextLabel9mm(TfrxReport& report, const std::string& Text, int FontSize);
// A one-line label on 9 or 12 mm tape (as above) with a code before its
// text (Labels.Codes.h): the code inside the tape's printable band, its
// quiet zone, a gap, then the text; the label is longer by as much.
double AddCodeTextLabel(TfrxReport& report, const std::string& Text, int FontSize, double TapeMm,
                        const TFittedCode& Code);
double AddCableFlagLabel(TfrxReport& report, const std::string& TextA, const std::string& TextB,
                         double CableDiameter, double TextMargin, bool PrintBothSides);
double AddTailLabel(TfrxReport& report, const std::string& UpperLeft, const std::string& LowerLeft,
                    const std::string& UpperRight, const std::string& LowerRight);
double AddIfcLabel(TfrxReport& report, const std::string& MainText, const std::string& UpperRight,
                   const std::string& LowerRight);
double AddTwoLineLabel(TfrxReport& report, const std::string& UpperLine, const std::string& LowerLine);

// Text helpers (lengths and positions count bytes).
std::string LeftPad(const std::string& text, int width, char fill);
std::string IncTrailingNumber(const std::string& text);
bool SplitAtSpace(const std::string& text, std::string& first, std::string& second);
void SortPair(std::string& a, std::string& b);

} // namespace qm
