// Saved reports: the JSON document of ReportJson.h in a file of its own
// (SaveReport in ReportExport.h writes one), read back so that its pages
// print as they did when it was saved: every page and cell exactly as
// stored, nothing measured or fitted again.
#pragma once

#include "report/ReportModel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TfrxReport;

inline constexpr const char* kReportFileExtension = ".qmreport";

// What a report file may hold. A file beyond any of these is refused.
struct TReportFileLimits {
    // 100,000 tape labels of six cells each fit; anything larger is refused
    // by its size before a byte of it is read.
    static constexpr std::uintmax_t kMaxBytes = std::uintmax_t(256) << 20;
    static constexpr std::size_t kMaxCellsPerPage = 10000;
    // A text, a number, or the blanks between two of them: the parser holds
    // each whole while it reads it. A cell's text holds at most
    // kMaxTextBytes, measured on the text: written out, each of its bytes
    // takes up to six ("\u001f"), and the quotes, the colon and a few blanks
    // come with it.
    static constexpr std::size_t kMaxToken = 6 * kMaxTextBytes + 64;
    // The largest page a PDF can have (200 inches).
    static constexpr double kMaxPaperMm = 5080;
    static constexpr double kMaxFontPt = 1000;
    static constexpr double kMaxGap = 1000;         // report units
    static constexpr double kMaxFrameWidth = 100;   // report units
    static constexpr std::size_t kMaxFontName = 200;  // bytes
    // Different font names in one report (the program keeps each name it
    // has seen for as long as it runs).
    static constexpr std::size_t kMaxFontNames = 16;
    // Code cells: a module, a quiet zone and a bar height.
    static constexpr int kMaxModuleDots = 100;
    static constexpr int kMaxQuietZone = 100;     // modules
    static constexpr int kMaxBarDots = 36000;     // 200 inches
};

// Reads the report file into report, replacing what it held. A file that
// is not such a document, one of a newer format version, one with a number
// out of range (a page size, more pages than a report holds, a cell far
// outside its page), invalid UTF-8 or a truncated one is refused with
// EReportError, 'Cannot open "<path>": <the first problem>', and report is
// left as it was.
void LoadReport(const std::string& path, TfrxReport& report);
// The same, with name standing for the file in the message.
void LoadReport(const std::string& path, const std::string& name, TfrxReport& report);

// The same for a document already in memory, or one read from an open file
// descriptor up to its end (a pipe: held to the same size while it is read);
// name stands for the file in the message.
void LoadReportJson(std::string_view json, const std::string& name, TfrxReport& report);
void LoadReportStream(int fd, const std::string& name, TfrxReport& report);

// A name for a file of the report without folder or extension: the first
// line of the first label's text, as it can stand in a file name ("/" a
// dash, control characters blanks, no bidirectional controls or U+FEFF, no
// leading dot, at most 100 characters and 200 bytes), or "labels" for a
// report without text.
std::string ReportFileStem(const TfrxReport& report);

} // namespace qm
