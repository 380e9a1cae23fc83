// Report pages made by hand for the tests of export and printing: a tape
// label page of a chosen length and an A4 page.
#pragma once

#include <string>

#include "report/ReportModel.h"

namespace qm::test {

// A report page as the tape label builders make it: landscape, tape mm high,
// length mm long, one centred text cell.
inline TfrxReportPage& AddTapePage(TfrxReport& report, double tapeMm, double lengthMm, const std::string& text) {
    TfrxReportPage& p = report.NewPage();
    p.SetOrientation(poLandscape);
    p.PaperHeight = tapeMm;
    p.PaperWidth = lengthMm;
    p.LeftMargin = p.RightMargin = p.BottomMargin = p.TopMargin = 1;
    TfrxMemoView& m = p.AddMemo();
    m.SetBounds(2 * fr01cm, 0, (lengthMm - 6) * fr01cm, (tapeMm - 2) * fr01cm);
    m.Font.Size = tapeMm > 10 ? 30 : 16;
    m.HAlign = haCenter;
    m.VAlign = vaCenter;
    m.Text = text;
    return p;
}

inline TfrxReportPage& AddA4Page(TfrxReport& report, const std::string& text) {
    TfrxReportPage& p = report.NewPage();   // the engine's default page: A4 portrait
    TfrxMemoView& m = p.AddMemo();
    m.SetBounds(0, 0, 120 * fr01cm, 3.66 * fr01cm);
    m.Font.Size = 8;
    m.Frame.AllSides = true;
    m.Text = text;
    return p;
}

} // namespace qm::test
