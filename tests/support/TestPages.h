// Report pages made by hand for the tests of export and printing: a tape
// label page of a chosen length and an A4 page; and a run of every builder.
#pragma once

#include <string>

#include "labels/Labels.Pages.h"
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

// A run of labels with a page of every tape label builder, then an A4 page.
inline void AddPagesOfEveryBuilder(TfrxReport& r) {
    AddTextLabel9mm(r, "CBG-KBTX OFSO 0001 (24)", 16);
    AddTextLabel12mm(r, "Rack \"A\" \\ Bay 2 \xe2\x80\x93 caf\xc3\xa9 \xf0\x9f\x93\xa1", 30);
    AddTailLabel(r, "TXO", "RXI", "SYS-01", "REM-02");
    AddIfcLabel(r, "IFC 0001", "RACK A", "SHELF 2");
    AddTwoLineLabel(r, "UPPER LINE", "LOWER LINE");
    AddCableFlagLabel(r, "FLAG A", "FLAG B", 6, 2, true);
    AddA4Page(r, "A4 STRIP");
}

} // namespace qm::test
