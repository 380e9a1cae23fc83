// Export of a report to files. A regular file never holds a half-written
// export: the data is written beside it and renamed into place; a failure
// leaves the target as it was and throws EReportError with a message naming
// the file ("Cannot write \"/x/y.pdf\": Permission denied"). An empty report,
// a page index out of range or a page without a usable paper size is refused
// before anything is written.
//
// What a target name may point at:
// - a symbolic link is followed; the file it points to is replaced beside
//   itself (a link to a folder is refused like the folder: "Is a directory");
// - a device, a FIFO or an open file named through /proc (/dev/stdout,
//   /dev/fd/N) is written in place, and its write errors are reported
//   ("/dev/full": "No space left on device"); a terminal is refused;
// - a replaced file keeps its permission bits (mode & 0777), never a
//   set-user-ID, set-group-ID or sticky bit; a new file gets the umask's mode;
// - a file the user may not write is refused with the system's reason
//   ("Permission denied"), as cp or the shell's > refuse it; a replaced file
//   keeps its owner and group where the user may give them (root may).
#pragma once

#include <string>
#include <vector>

namespace qm {

class TfrxReport;

// One PDF, each page at its own paper size (a 9 mm tape label of length L is
// an L x 9 mm landscape page).
void ExportPdf(const TfrxReport& report, const std::string& path);
// How pages lie on the PDF's pages: as designed (a landscape label is a
// landscape page), or as a printer feeds its paper (a landscape page turned
// a quarter counter-clockwise onto portrait paper: a 40 x 9 mm label on a
// 9 x 40 mm page, the turn the CUPS filters make).
enum class TPdfPaper { AsDesigned, AsFed };

// The given pages only (0-based indices, in the order given; a page may come
// more than once).
void ExportPdfPages(const TfrxReport& report, const std::vector<std::size_t>& pages, const std::string& path,
                    TPdfPaper paper = TPdfPaper::AsDesigned);
// The whole report to an open file descriptor (stdout for "-"), which stays
// open; name is what messages call it ("Cannot write stdout: Broken pipe").
void ExportPdfToFd(const TfrxReport& report, int fd, const std::string& name);

// The whole report as one PDF named "<dir>/<stem>.pdf", or, when that name
// is taken, "<stem> (2).pdf", "<stem> (3).pdf", ...: never replaces a file.
// Returns the file written.
std::string ExportPdfUnique(const TfrxReport& report, const std::string& dir, const std::string& stem);

// The report as a saved report file (ReportFile.h): the JSON document of
// ReportJson.h and a line break, as quillmark-batch --json writes it.
void SaveReport(const TfrxReport& report, const std::string& path);

// One PNG per page, "<dir>/<prefix>0001.png", ... at the given resolution:
// the paper's size at dpi rounded to whole pixels (40 x 9 mm at 300 dpi is
// 472 x 106), white paper. The folder must exist.
// Afterwards the folder holds exactly this report's <prefix>NNNN.png files:
// those of an earlier, longer export are removed (only names an export
// writes: see PngExportsIn), other files are left alone. A failure leaves none of this export's files and the earlier ones
// as they were. Returns the files written.
std::vector<std::string> ExportPng(const TfrxReport& report, const std::string& dir,
                                   double dpi = 300, const std::string& prefix = "label-");

// The files of earlier exports in dir (<prefix>, a page number of 1 or more
// as an export writes it: four digits with leading zeros, or more without
// any, and ".png"), which an export there replaces or removes; sorted.
std::vector<std::string> PngExportsIn(const std::string& dir, const std::string& prefix = "label-");

} // namespace qm
