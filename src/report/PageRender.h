// The one function that draws a report page. The preview, PDF/PNG export and
// printing all call it.
#pragma once

#include <cairo.h>
#include <string>
#include <vector>

namespace qm {

class TfrxReportPage;

struct TRenderOptions {
    // Report units to the context's user units (1.0: one user unit per report
    // unit; 72/96 for a PDF surface in points).
    double Scale = 1.0;
    // Paint the paper white first (preview, PNG); leave transparent otherwise.
    bool PaintPaper = true;
    // Cells whose text contains this (case-insensitive) get a highlight (find).
    std::string Highlight;
};

// Draws the page with its paper's top-left corner at the context's origin.
// The context's state is saved and restored.
void RenderPage(cairo_t* cr, const TfrxReportPage& page, const TRenderOptions& opt = {});

// Page size in points (1/72 inch), as a PDF page or a printer page needs it.
double PageWidthPt(const TfrxReportPage& page);
double PageHeightPt(const TfrxReportPage& page);

} // namespace qm
