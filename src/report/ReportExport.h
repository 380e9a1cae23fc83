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
//   keeps its owner and group where the user may give them (root may);
// - a device, a FIFO or an open file gets the export whole once it is
//   complete: until then it waits in a file of its own in the temporary
//   folder ($TMPDIR, else /tmp), so a failed export writes nothing there.
//
// ExportTarget.* writes a target so; ExportPdf.cpp, ExportPng.cpp and
// ReportSave.cpp (the saved report) hold the exports.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "report/ReportModel.h"

namespace qm {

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
// 472 x 106), white paper. The folder must exist. A page too large to draw
// at once is drawn and written in bands of rows, so that memory stays
// bounded whatever the pages' size (up to 1,000,000 pixels a side).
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

// The same exports written page by page as a streamed report hands its
// pages over (TfrxReport::StreamPages): each page is drawn into the output
// as it comes and let go, so a job of any length holds one page at a time.
// Finish completes the export as the functions above write it (and refuses
// one without pages); destroyed before Finish, because the job failed or
// was refused, an export leaves nothing behind: the target as it was, none
// of its own files.
class TPdfStream : public TPageSink {
public:
    explicit TPdfStream(const std::string& path, TPdfPaper paper = TPdfPaper::AsDesigned);
    // To an open descriptor, which stays open (as ExportPdfToFd).
    TPdfStream(int fd, const std::string& name);
    ~TPdfStream();
    void Page(const TfrxReportPage& page) override;
    void Finish();

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};

// ExportPng's files; the folder is opened, and must exist, at construction.
class TPngStream : public TPageSink {
public:
    explicit TPngStream(const std::string& dir, double dpi = 300, const std::string& prefix = "label-");
    ~TPngStream();
    void Page(const TfrxReportPage& page) override;
    std::vector<std::string> Finish();   // the files written

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};

// SaveReport's JSON document and line break.
class TJsonStream : public TPageSink {
public:
    explicit TJsonStream(const std::string& path);
    // To an open descriptor, which stays open; a terminal too (stdout).
    TJsonStream(int fd, const std::string& name);
    ~TJsonStream();
    void Page(const TfrxReportPage& page) override;
    void Finish();

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};

} // namespace qm
