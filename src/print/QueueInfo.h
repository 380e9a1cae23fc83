// What a print queue's driver (its PPD) offers: its options with their
// values and defaults, and the paper it takes. The print path checks a
// run's media, and the options a user gave, against it before anything
// is sent. (The print dialog shows the options through GTK's own CUPS
// backend, which reads the same PPD.)
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qm {

class TfrxReport;

struct TQueueChoice {
    std::string Value, Text;   // "True", "Auto Cut"
};

struct TQueueOption {
    std::string Name, Text;    // "AutoCut", "Auto Cut"
    std::string Default;       // the queue's default value
    std::vector<TQueueChoice> Choices;
};

struct TQueuePaper {
    std::string Name;          // "tz-12", "A4"
    double WidthMm = 0, LengthMm = 0;
};

struct TQueueInfo {
    std::string Name;
    bool HasPpd = false;                  // false: a queue without a driver description takes anything
    std::vector<TQueueOption> Options;    // every option but the paper's (PageSize, PageRegion ...)
    std::vector<TQueuePaper> Papers;
    bool CustomSize = false;              // custom sizes from CustomMinMm to CustomMaxMm (width, length)
    double CustomMinMm[2] = {0, 0}, CustomMaxMm[2] = {0, 0};

    const TQueueOption* Option(const std::string& name) const;
    // A tape printer's queue: its papers are tapes (none of them wider than 62 mm).
    bool TakesTape() const;
};

// Asks the print server for the queue's description ("": the default
// queue). Throws EReportError / EPrintError as PrintReport does.
TQueueInfo DescribeQueue(const std::string& printer);

// Throws EReportError naming the first option the queue does not offer, or
// the value it does not list, with what it takes instead.
void CheckOptions(const TQueueInfo& queue, const std::map<std::string, std::string>& options);

// A run of pages of one medium (a tape width, A4, another paper), in
// print order, as one job carries it.
struct TMediaGroup {
    std::string Medium;                 // "12 mm tape", "A4", "100 x 150 mm paper"
    bool Tape = false;
    double TapeMm = 0;
    std::vector<std::size_t> Sequence;  // report pages, in print order
};

class TfrxReportPage;

// The medium of one page, its group's Sequence empty.
TMediaGroup MediumOf(const TfrxReportPage& page);

// The print sequence cut where the medium changes.
std::vector<TMediaGroup> GroupByMedium(const TfrxReport& report, const std::vector<std::size_t>& sequence);

// Throws EReportError, naming the pages, when the queue cannot take the
// medium of some of them ("Pages 3–5 are A4; the printer qm-ptouch takes
// tape only").
void CheckMedia(const TQueueInfo& queue, const std::vector<TMediaGroup>& groups);

} // namespace qm
