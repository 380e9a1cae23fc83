// Export of a report to files. A target never holds a half-written file: the
// data is written beside it and renamed into place; a failure leaves the
// target as it was and throws EReportError with a message naming the file
// ("Cannot write \"/x/y.pdf\": Permission denied"). An empty report, a page
// index out of range or a page without a usable paper size is refused before
// anything is written.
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

// One PNG per page, "<dir>/<prefix>0001.png", ... at the given resolution:
// the paper's size at dpi rounded to whole pixels (40 x 9 mm at 300 dpi is
// 472 x 106), white paper.
// Returns the files written.
std::vector<std::string> ExportPng(const TfrxReport& report, const std::string& dir,
                                   double dpi = 300, const std::string& prefix = "label-");

} // namespace qm
