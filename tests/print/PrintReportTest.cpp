// PrintReport against the private CUPS server of tests/fixtures/cups-rig.sh:
// what reaches a PDF queue and a Brother P-touch queue (printer-driver-ptouch,
// PT-P700), and the faults a user meets.
#include "PrintRig.h"

#include "print/ReportPrinter.h"
#include "report/Errors.h"
#include "report/ReportExport.h"

#include <cmath>

using namespace qm;
using namespace qm::test;

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;

class PrintReportTest : public ::testing::Test {
protected:
    TUseServer Server{RigSocket()};
};

// The paper of a tape label is the tape in its feed direction: tape wide,
// label length long. The label lies landscape on it.
void ExpectPaperMm(const TPtSize& got, double wMm, double hMm, const std::string& what) {
    EXPECT_NEAR(got.W, wMm * kPtPerMm, 0.5) << what;
    EXPECT_NEAR(got.H, hMm * kPtPerMm, 0.5) << what;
}

long LinesFor(double mm) { return std::lround(mm / 25.4 * 180); }

// A run of one medium is one job, a run that changes medium (tape width,
// A4) one job for each stretch of one medium, and on the PDF queue every
// page arrives as a page of its own paper: tape labels of different lengths
// (also lengths a few points apart) each at their own length, A4 pages as
// A4 portrait. No printer named means the default printer (the rig's is qm-pdf).
TEST_F(PrintReportTest, EachMediumIsOneJobAndEveryPageKeepsItsPaperSize) {
    struct TPaper { double Tape, Length; };   // Tape 0: an A4 page
    struct {
        std::string Printer;
        std::vector<TPaper> Pages;
        std::size_t Jobs;
    } cases[] = {
        {"qm-pdf", {{9, 40}, {9, 40}, {9, 66}, {12, 31.75}, {9, 40}}, 3},
        {"qm-pdf", {{9, 40}, {9, 41}, {9, 40.5}, {12, 40.5}}, 2},
        {"qm-pdf", {{9, 40}, {9, 41}, {9, 40.5}}, 1},
        {"qm-pdf", {{0, 0}, {0, 0}}, 1},
        {"", {{9, 50}, {0, 0}}, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE("printer \"" + c.Printer + "\", " + std::to_string(c.Pages.size()) + " pages");
        TfrxReport report;
        for (const TPaper& p : c.Pages)
            if (p.Tape > 0) AddTapePage(report, p.Tape, p.Length, "CBG-KBTX 0001");
            else AddA4Page(report, "RXI T&P Labels");
        TPrintRequest req;
        req.Printer = c.Printer;
        std::vector<int> ids = PrintReport(report, req);
        ASSERT_EQ(ids.size(), c.Jobs);
        std::vector<TPtSize> printed;
        for (int id : ids)
            for (const TPtSize& size : PdfPageSizes(WaitForJob("qm-pdf", id))) printed.push_back(size);
        ASSERT_EQ(printed.size(), c.Pages.size());
        for (std::size_t i = 0; i < printed.size(); ++i) {
            const std::string what = "page " + std::to_string(i + 1);
            if (c.Pages[i].Tape > 0) ExpectPaperMm(printed[i], c.Pages[i].Tape, c.Pages[i].Length, what);
            else ExpectPaperMm(printed[i], 210, 297, what);
        }
    }
}

TEST_F(PrintReportTest, PtouchRasterDeclaresTheTapeAndTheLabelLength) {
    struct { double Tape, Length; } cases[] = {{9, 40}, {9, 25.4}, {12, 60}, {12, 113.5}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Tape) + " mm tape, " + std::to_string(c.Length) + " mm");
        TfrxReport report;
        AddTapePage(report, c.Tape, c.Length, "ODF 01-12");
        TPrintRequest req;
        req.Printer = "qm-ptouch";
        std::vector<int> ids = PrintReport(report, req);
        ASSERT_EQ(ids.size(), 1u);
        std::vector<TPtouchPage> pages = DecodePtouch(WaitForJob("qm-ptouch", ids[0]));
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].TapeMm, static_cast<int>(c.Tape));
        EXPECT_EQ(pages[0].DeclaredLines, pages[0].Lines);
        EXPECT_NEAR(pages[0].Lines, LinesFor(c.Length), 3);
        // The centred text lies in the middle of the label, along the tape,
        // and across less than the tape's width (180 pins per inch).
        const TPtouchPage& p = pages[0];
        ASSERT_GE(p.FirstInkLine, 0) << "nothing printed";
        EXPECT_NEAR((p.FirstInkLine + p.LastInkLine) / 2.0, p.Lines / 2.0, p.Lines / 10.0);
        EXPECT_LT(p.LastInkPin - p.FirstInkPin, LinesFor(c.Tape));
        EXPECT_GT(p.LastInkPin - p.FirstInkPin, LinesFor(c.Tape) / 4);
    }
}

// A run of labels of mixed lengths and tapes is one job on the P-touch
// queue: every label comes out, in order, at its own length (lengths less
// than 5 pt apart too) on its own tape, with the copies, their order, the
// page selection and the cut options the user chose.
TEST_F(PrintReportTest, PtouchPrintsARunOneJobATapeWithEveryLabelAtItsLength) {
    const std::vector<std::pair<double, double>> labels = {{9, 30}, {9, 31.5}, {9, 45}, {12, 45}, {9, 30}};
    TfrxReport report;
    for (std::size_t i = 0; i < labels.size(); ++i)
        AddTapePage(report, labels[i].first, labels[i].second, std::string(1, static_cast<char>('A' + i)));

    struct {
        std::vector<std::size_t> Pages;
        int Copies;
        bool Collate, Reverse;
        std::string AutoCut, AutoEject;
        std::vector<std::size_t> Expected;   // report pages, in print order
    } cases[] = {
        {{}, 1, false, false, "True", "True", {0, 1, 2, 3, 4}},
        {{}, 1, false, false, "False", "False", {0, 1, 2, 3, 4}},
        {{2}, 2, false, false, "True", "False", {2, 2}},
        {{3, 0}, 1, false, false, "False", "True", {3, 0}},
        {{1, 3}, 2, true, false, "True", "True", {1, 3, 1, 3}},
        {{1, 3}, 2, false, true, "True", "True", {3, 3, 1, 1}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE("copies " + std::to_string(c.Copies) + (c.Collate ? " collated" : "") +
                     (c.Reverse ? " reversed" : "") + ", AutoCut " + c.AutoCut + ", AutoEject " + c.AutoEject);
        TPrintRequest req;
        req.Printer = "qm-ptouch";
        req.Pages = c.Pages;
        req.Copies = c.Copies;
        req.Collate = c.Collate;
        req.Reverse = c.Reverse;
        req.Options = {{"AutoCut", c.AutoCut}, {"AutoEject", c.AutoEject}};
        std::vector<int> ids = PrintReport(report, req);
        // One job for each stretch of one tape width.
        std::size_t stretches = 0;
        for (std::size_t i = 0; i < c.Expected.size(); ++i)
            stretches += i == 0 || labels[c.Expected[i]].first != labels[c.Expected[i - 1]].first;
        ASSERT_EQ(ids.size(), stretches);
        std::vector<TPtouchPage> printed = DecodePtouchJobs("qm-ptouch", ids);
        ASSERT_EQ(printed.size(), c.Expected.size());
        for (std::size_t i = 0; i < printed.size(); ++i) {
            const auto& [tape, length] = labels[c.Expected[i]];
            EXPECT_EQ(printed[i].TapeMm, static_cast<int>(tape)) << "label " << i + 1;
            EXPECT_EQ(printed[i].DeclaredLines, printed[i].Lines) << "label " << i + 1;
            EXPECT_NEAR(printed[i].Lines, LinesFor(length), 3) << "label " << i + 1;
            EXPECT_EQ((printed[i].Mode & 0x40) != 0, c.AutoCut == "True") << "label " << i + 1;
            EXPECT_EQ((printed[i].Extended & 0x08) != 0, c.AutoEject == "True") << "label " << i + 1;
        }
    }
}

// A label prints the same, pin for pin, alone and inside a run of other
// lengths; and it lies on the tape as when CUPS turns the label's
// landscape PDF page onto the tape itself (the glyphs' edges may differ by
// a pin there: Ghostscript then draws them through pdftopdf's form).
TEST_F(PrintReportTest, PtouchPrintsALabelTheSameAloneInARunAndAsCupsTurnsIt) {
    TfrxReport alone, run;
    AddTapePage(alone, 12, 52.5, "DRAWER 02 (24)").Memos().front()->HAlign = haLeft;
    AddTapePage(run, 12, 30, "X");
    AddTapePage(run, 12, 52.5, "DRAWER 02 (24)").Memos().front()->HAlign = haLeft;
    AddTapePage(run, 9, 40, "ODF 3");
    TPrintRequest req;
    req.Printer = "qm-ptouch";
    std::vector<TPtouchPage> a = DecodePtouch(WaitForJob("qm-ptouch", PrintReport(alone, req).at(0)));
    std::vector<TPtouchPage> r = DecodePtouchJobs("qm-ptouch", PrintReport(run, req));

    const std::string pdf = RigDir() + "/landscape-label.pdf";
    ExportPdf(alone, pdf);
    cups_option_t* options = nullptr;
    int n = cupsAddOption("PageSize", "Custom.12x52.5mm", 0, &options);
    n = cupsAddOption("pdftops-renderer", "gs", n, &options);
    const int id = cupsPrintFile("qm-ptouch", pdf.c_str(), "landscape label", n, options);
    cupsFreeOptions(n, options);
    ASSERT_GT(id, 0) << cupsLastErrorString();
    std::vector<TPtouchPage> c = DecodePtouch(WaitForJob("qm-ptouch", id));

    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(r.size(), 3u);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(a[0].Lines, r[1].Lines);
    EXPECT_TRUE(a[0].Raster == r[1].Raster) << "the label's raster differs in the run";
    EXPECT_EQ(a[0].Lines, c[0].Lines);
    EXPECT_NEAR(a[0].FirstInkLine, c[0].FirstInkLine, 1);
    EXPECT_NEAR(a[0].LastInkLine, c[0].LastInkLine, 1);
    EXPECT_NEAR(a[0].FirstInkPin, c[0].FirstInkPin, 1);
    EXPECT_NEAR(a[0].LastInkPin, c[0].LastInkPin, 1);
}

TEST_F(PrintReportTest, FaultsAreReportedAndLoseNothing) {
    const std::string dead = RigDir() + "/no-such-server.sock";
    struct {
        std::string Server, Printer, Message;
    } cases[] = {
        {EmptyRigSocket(), "", "No printer is configured on the print server " + EmptyRigSocket()},
        {NoDefaultRigSocket(), "", "No default printer is set on the print server " + NoDefaultRigSocket()},
        {dead, "", "Cannot reach the print server (CUPS) at " + dead + ". Check that CUPS is running."},
        {dead, "qm-pdf", "Cannot reach the print server (CUPS) at " + dead},
        {RigSocket(), "qm-stopped", "The printer \"qm-stopped\" is stopped"},
        {RigSocket(), "qm-rejecting", "The printer \"qm-rejecting\" is not accepting jobs"},
        {RigSocket(), "qm-missing", "The printer \"qm-missing\" does not exist on the print server " + RigSocket()},
        {RigSocket(), "qm-refuse", "The print server refused the job for the printer \"qm-refuse\": Not allowed to print."},
        // a server that holds as many jobs as it takes: the run is refused whole
        {NoDefaultRigSocket(), "qm-other",
         "The print server refused the job for the printer \"qm-other\": Too many active jobs."},
    };
    TfrxReport report;
    AddTapePage(report, 9, 40, "KEEP ME");
    AddTapePage(report, 12, 60, "AND ME");
    for (auto& c : cases) {
        SCOPED_TRACE(c.Server + " / " + c.Printer);
        WaitUntilNoJobIsActive();
        TUseServer use(c.Server);
        std::set<std::string> before = AllOutFiles();
        TPrintRequest req;
        req.Printer = c.Printer;
        try {
            PrintReport(report, req);
            ADD_FAILURE() << "printed";
        } catch (const EReportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
        EXPECT_EQ(AllOutFiles(), before);
        ASSERT_EQ(report.PageCount(), 2u);
        EXPECT_EQ(report.Page(0).PaperWidth, 40);
        EXPECT_EQ(report.Page(1).Memos().front()->Text, "AND ME");
    }
}

TEST_F(PrintReportTest, RequestsThatCannotBePrintedAreRefusedBeforeSending) {
    TfrxReport empty;
    TfrxReport one;
    AddTapePage(one, 9, 40, "X");
    TPrintRequest noCopies;
    noCopies.Printer = "qm-pdf";
    noCopies.Copies = 0;
    TPrintRequest badPage;
    badPage.Printer = "qm-pdf";
    badPage.Pages = {1};
    struct { const TfrxReport* Report; TPrintRequest Req; std::string Message; } cases[] = {
        {&empty, TPrintRequest{}, "The report has no pages to print."},
        {&one, noCopies, "The number of copies must be at least 1."},
        {&one, badPage, "Page 2 does not exist: the report has 1 page."},
    };
    WaitUntilNoJobIsActive();
    std::set<std::string> before = AllOutFiles();
    for (auto& c : cases) {
        try {
            PrintReport(*c.Report, c.Req);
            ADD_FAILURE() << "printed: " << c.Message;
        } catch (const EReportError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
    }
    EXPECT_EQ(AllOutFiles(), before);
}

} // namespace
