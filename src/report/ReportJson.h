// The report as built, as JSON, for scripts (quillmark-batch --json) and as
// the saved report file (ReportFile.h):
// {"quillmarkReport":1,
//  "pages":[{"orientation":"landscape","paperWidth":mm,"paperHeight":mm,
//   "margins":{"left":mm,"right":mm,"top":mm,"bottom":mm},
//   "cells":[{"left":ru,"top":ru,"width":ru,"height":ru,"text":"...","fontSize":pt,
//     "bold":false,"hAlign":"left","vAlign":"center","gapX":ru,"wordWrap":true,
//     "align":"none","frame":false}],
//   "codes":[{"left":ru,"top":ru,"symbology":"qr","data":"...","moduleDots":2.0000,
//     "quietZone":4.0000,"barDots":0.0000,"shape":"square"}]}]}
// "codes" (symbology "code128", "qr" or "datamatrix"; module and bar height in
// printer dots, quiet zone in modules, shape "square" or "rectangle") is there
// only on a page with code cells, and then the format is 2.
// The first member names the format and gives its version. Cells in creation
// order; a cell whose font face, gapY or frame line width is not the
// engine's default also carries "fontName":"...", "gapY":ru or
// "frameWidth":ru after "frame". Every number has exactly four decimals in C
// notation ("9.0000", "271.5488"; fontSize too), minus zero is "0.0000" and a
// value that is not finite is null. Strings are UTF-8 (invalid bytes mended as
// for drawing), with quote, backslash and control characters escaped. No
// blanks or line breaks between tokens. A page with a cell whose text is
// longer than kMaxTextBytes, which no reader would take, is refused with
// EReportError before any of it is written.
#pragma once

#include "report/ReportModel.h"

#include <cstddef>
#include <functional>
#include <string>

namespace qm {

// The member that opens the document, and the version of the format this
// program reads; a later version is refused by this one. A document is
// written as version 1, which every reader takes, unless it carries code
// cells: then as kReportFormatCodes, which readers that cannot draw codes
// refuse.
inline constexpr const char* kReportFormatMember = "quillmarkReport";
inline constexpr int kReportFormatVersion = 2;
inline constexpr int kReportFormatCodes = 2;

std::string ReportToJson(const TfrxReport& report);

// The same document written out piece by piece as its pages come, so that no
// copy of it is held in memory: give it the pages in print order (or let a
// streamed report hand them over, TfrxReport::StreamPages), then Finish.
class TReportJsonWriter : public TPageSink {
public:
    // Receives the document in pieces of about 64 KiB; throws to report
    // that a piece could not be written.
    using TOut = std::function<void(const char* data, std::size_t size)>;
    explicit TReportJsonWriter(TOut out);

    // Before the first page: a later page will carry code cells. (Otherwise
    // the first page decides; a code after a first page without one throws
    // EReportError.)
    void WillHaveCodes() { FVersion = kReportFormatCodes; }
    void Page(const TfrxReportPage& page) override;
    // Writes the end of the document and whatever is still buffered.
    void Finish();

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    void Flush();
    TOut FOut;
    std::string FBuffer;
    std::size_t FPages = 0;
    int FVersion = 1;
};

} // namespace qm
