// Codes on simple labels: how they are fitted to the tape, what is refused,
// and how saved reports carry them. (Whether the codes read back is shown by
// real decoders in tests/batch and tests/print.)
#include "labels/Labels.Codes.h"
#include "labels/Labels.Pages.h"
#include "labels/Simple.Labels.h"
#include "labels/TapeBands.h"
#include "report/Errors.h"
#include "report/ReportFile.h"
#include "report/ReportJson.h"
#include "report/PageRender.h"
#include "report/ReportModel.h"
#include "support/CodeCases.h"
#include "support/ScriptedSeam.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qm {
namespace {

using test::CodeCases;
using test::TCodeCase;
using test::TScriptedSeam;

int CodeIndex(const std::string& key) {
    TCodeSymbology s;
    EXPECT_TRUE(SymbologyFromKey(key, s)) << key;
    return 1 + static_cast<int>(s);
}

simple::TCodeChoice Choice(const TCodeCase& c) { return {CodeIndex(c.Code), {c.Data}}; }

// Report units from the page's top-left corner in printer dots; true when
// they are whole dots.
bool WholeDots(double ru) {
    const double dots = ru / kReportUnitsPerDot;
    return std::fabs(dots - std::round(dots)) < 1e-6;
}

// Every case: the module the table says, the code on the dot grid, within
// the band across the tape (Code 128: the band exactly), before the text
// with its quiet zone and a gap, and a label that many dots longer.
TEST(CodeLabels, EachCaseFitsTheBandWithWholeDotModules) {
    for (const TCodeCase& c : CodeCases()) {
        SCOPED_TRACE(c.Code + " " + c.Size() + " " + c.CodeData().substr(0, 30));
        TfrxReport report;
        simple::AddPages({c.Text}, c.TapeMm == 9 ? 0 : 1, report, Choice(c));
        ASSERT_EQ(report.PageCount(), 1u);
        const TfrxReportPage& page = report.Page(0);
        ASSERT_EQ(page.Codes().size(), 1u);
        const TfrxCodeView& code = *page.Codes()[0];
        EXPECT_EQ(code.Data(), c.CodeData());
        EXPECT_EQ(code.ModuleDots, c.ModuleDots);
        EXPECT_EQ(code.QuietZone, QuietZoneModules(code.Symbology()));

        const double left = page.LeftMargin * fr01cm + code.Left, top = page.TopMargin * fr01cm + code.Top;
        EXPECT_TRUE(WholeDots(left)) << left;
        EXPECT_TRUE(WholeDots(top)) << top;
        const double lengthDots = page.PaperWidth * kPrinterDpi / 25.4;
        EXPECT_NEAR(lengthDots, std::round(lengthDots), 1e-6) << page.PaperWidth;

        const TTapeBand& band = *FindTapeBand(c.TapeMm);
        const long firstRow = std::lround(top / kReportUnitsPerDot);
        const long rows = std::lround(code.Height() / kReportUnitsPerDot);
        EXPECT_GE(firstRow, BandTopRow(band));
        EXPECT_LE(firstRow + rows, BandTopRow(band) + band.Dots());
        if (code.Symbology() == csCode128) {
            EXPECT_EQ(rows, band.Dots());
        } else {
            // The largest module: one more dot would not fit the band.
            EXPECT_GT(code.Symbol()->Rows * (code.ModuleDots + 1), band.Dots());
        }

        ASSERT_EQ(page.Memos().size(), 1u);
        const TfrxMemoView& text = *page.Memos()[0];
        EXPECT_EQ(text.Text, c.Text);
        EXPECT_NEAR(text.Left, code.Left + code.Width() + kCodeTextGapMm * fr01cm, 1e-9);
        TfrxReport plain;
        simple::AddPages({c.Text}, c.TapeMm == 9 ? 0 : 1, plain);
        // Longer by the code and the gap, the code's start put on a whole
        // dot, and the length made whole steps.
        const double grown = page.PaperWidth - plain.Page(0).PaperWidth;
        const double codeMm = (code.Width() + kCodeTextGapMm * fr01cm) / fr01cm;
        EXPECT_GE(grown, codeMm - 1e-9);
        EXPECT_LT(grown, codeMm + 25.4 / kPrinterDpi + kCodeLengthStepMm);
    }
}

// However many modules, a code is one path filled once (the PDF carries
// one fill per code, not one per module).
TEST(CodeLabels, EachCodeIsDrawnAsOneFill) {
    for (const TCodeCase& c : CodeCases()) {
        SCOPED_TRACE(c.Code + " " + c.Size() + " " + c.CodeData().substr(0, 30));
        TfrxReport report;
        simple::AddPages({c.Text}, c.TapeMm == 9 ? 0 : 1, report, Choice(c));
        // An observer of an image surface counts the fills that reach it.
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
        cairo_surface_t* observer = cairo_surface_create_observer(image, CAIRO_SURFACE_OBSERVER_NORMAL);
        int fills = 0;
        cairo_surface_observer_add_fill_callback(
            observer, [](cairo_surface_t*, cairo_surface_t*, void* n) { ++*static_cast<int*>(n); }, &fills);
        cairo_t* cr = cairo_create(observer);
        TRenderOptions opt;
        opt.PaintPaper = false;
        RenderPage(cr, report.Page(0), opt);
        EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
        cairo_destroy(cr);
        cairo_surface_destroy(observer);
        cairo_surface_destroy(image);
        EXPECT_EQ(fills, 1);
    }
}

// Data Matrix on tape: a rectangle where it gives larger modules, a square
// where it does not.
TEST(CodeLabels, DataMatrixTakesTheShapeWithTheLargerModule) {
    const TFittedCode ports = FitCode({csDataMatrix, test::kPortId}, 12);
    EXPECT_EQ(ports.Shape, shRectangle);
    EXPECT_EQ(ports.Symbol->Rows, 12);
    EXPECT_EQ(FitCode({csDataMatrix, test::kPortId}, 9).ModuleDots, 4);
    const TFittedCode cable = FitCode({csDataMatrix, test::kCableId}, 12);
    EXPECT_EQ(cable.Shape, shSquare);
    EXPECT_EQ(cable.Symbol->Rows, 18);
}

// What cannot be printed is refused before the report is touched, naming
// the label: data one byte longer than the longest case, characters the
// symbology does not take, no data at all.
TEST(CodeLabels, DataThatCannotBePrintedIsRefusedNamingTheLabel) {
    struct TRefused {
        const char* Name;
        std::string Code;
        int TapeMm;
        std::vector<std::string> Texts;
        std::string Data;   // of the last label
        std::string Message;
    };
    const TRefused cases[] = {
        {"QrTooLargeFor9mm", "qr", 9, {"A", "ODF 3"}, test::LongUrl(204),
         "Label 2 (\"ODF 3\"): The QR code is 53 modules high, more than the 50 dots that print across 9 mm "
         "tape even at one dot a module; shorten the data or use wider tape."},
        {"QrTooLargeFor12mm", "qr", 12, {"ODF 3"}, test::LongUrl(464),
         "Label 1 (\"ODF 3\"): The QR code is 73 modules high, more than the 70 dots that print across 12 mm "
         "tape even at one dot a module; shorten the data or use wider tape."},
        {"DataMatrixTooLargeFor9mm", "datamatrix", 9, {"ODF 3"}, test::LongPorts(260),
         "Label 1 (\"ODF 3\"): The Data Matrix code is 52 modules high, more than the 50 dots that print across "
         "9 mm tape even at one dot a module; shorten the data or use wider tape."},
        {"DataMatrixTooLargeFor12mm", "datamatrix", 12, {"ODF 3"}, test::LongPorts(419),
         "Label 1 (\"ODF 3\"): The Data Matrix code is 72 modules high, more than the 70 dots that print across "
         "12 mm tape even at one dot a module; shorten the data or use wider tape."},
        {"Code128TooLong", "code128", 12, {"ODF 3"}, test::Repeated("", "CBG-KBTX OFSO 0001 (24) ", 61),
         "Label 1 (\"ODF 3\"): Code 128 cannot encode \"CBG-KBTX OFSO 0001 (24) CBG-KBTX OFSO 0001 (24) "
         "CBG-KBTX OFS…\": input too long (60 symbol character maximum)."},
        {"Code128BeyondLatin1", "code128", 9, {"ODF 3", "Ω 12"}, "",
         "Label 2 (\"Ω 12\"): Code 128 cannot encode \"Ω 12\": invalid character in input data "
         "(ISO/IEC 8859-1 only)."},
        {"EmptyText", "qr", 9, {"ODF 3", ""}, "", "Label 2 (\"\"): QR cannot encode \"\": there is no data to encode."},
        {"InvalidUtf8", "datamatrix", 9, {"ODF \xff"}, "",
         "Label 1 (\"ODF \xef\xbf\xbd\"): Data Matrix cannot encode \"ODF \xef\xbf\xbd\": invalid UTF-8 in input "
         "data."},
    };
    for (const TRefused& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedSeam ui;
        TfrxReport report;
        AddTextLabel9mm(report, "LAST JOB", 16);
        simple::TCodeChoice choice{CodeIndex(c.Code), {}};
        choice.Data.resize(c.Texts.size());
        choice.Data.back() = c.Data;
        try {
            simple::Build(c.Texts, c.TapeMm == 9 ? 0 : 1, report, choice);
            ADD_FAILURE() << "built";
        } catch (const ECodeError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
        ASSERT_EQ(report.PageCount(), 1u);
        EXPECT_EQ(report.Page(0).Memos()[0]->Text, "LAST JOB");
        EXPECT_EQ(ui.Previews, 0);
    }
}

// The other kinds, and simple labels without a code, are as they were.
TEST(CodeLabels, WithoutACodeTheLabelIsTheSameAsBefore) {
    TfrxReport withNone, plain;
    simple::AddPages({test::kCableId}, 1, withNone, {0, {"ignored"}});
    simple::AddPages({test::kCableId}, 1, plain);
    EXPECT_TRUE(withNone.Page(0).Codes().empty());
    EXPECT_EQ(ReportToJson(withNone), ReportToJson(plain));
    EXPECT_EQ(ReportToJson(plain).rfind("{\"quillmarkReport\":1,", 0), 0u);
}

// A report with codes is format 2 and reads back exactly: every member of
// every code, and the same document written again.
TEST(CodeReportFile, CodesRoundTripExactlyAsFormat2) {
    TfrxReport report;
    simple::AddPages({test::kCableId, test::kPortId}, 1, report, {CodeIndex("code128"), {}});
    TfrxReport more;
    simple::AddPages({test::kPortId, test::kNordic}, 0, more, {CodeIndex("datamatrix"), {}});
    report.AppendPages(more);
    simple::AddPages({test::kCableId}, 0, more, {CodeIndex("qr"), {test::kRecordUrl}});
    report.AppendPages(more);
    const std::string json = ReportToJson(report);
    EXPECT_EQ(json.rfind("{\"quillmarkReport\":2,", 0), 0u) << json.substr(0, 40);

    TfrxReport back;
    LoadReportJson(json, "codes.qmreport", back);
    ASSERT_EQ(back.PageCount(), report.PageCount());
    for (std::size_t i = 0; i < report.PageCount(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(back.Page(i).Codes().size(), 1u);
        const TfrxCodeView &a = *report.Page(i).Codes()[0], &b = *back.Page(i).Codes()[0];
        EXPECT_EQ(b.Symbology(), a.Symbology());
        EXPECT_EQ(b.Shape(), a.Shape());
        EXPECT_EQ(b.Data(), a.Data());
        EXPECT_EQ(b.ModuleDots, a.ModuleDots);
        EXPECT_EQ(b.QuietZone, a.QuietZone);
        EXPECT_EQ(b.BarDots, a.BarDots);
        EXPECT_EQ(b.Width(), a.Width());
        EXPECT_EQ(b.Height(), a.Height());
        EXPECT_EQ(b.Symbol()->Corners.size(), a.Symbol()->Corners.size());
    }
    EXPECT_EQ(back.Page(2).Codes()[0]->Shape(), shRectangle);
    EXPECT_EQ(ReportToJson(back), json);
}

// A file that says format 1 but holds codes, or codes a reader cannot draw
// as they were made, is refused with what is wrong.
TEST(CodeReportFile, CodesThatCannotBeDrawnAsMadeAreRefused) {
    TfrxReport report;
    simple::AddPages({test::kCableId}, 0, report, {CodeIndex("qr"), {}});
    const std::string json = ReportToJson(report);
    auto replaced = [&json](const std::string& from, const std::string& to) {
        std::string s = json;
        const std::size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    struct TCase {
        const char* Name;
        std::string Json;
        std::string Problem;
    };
    const TCase cases[] = {
        {"CodesInFormat1", replaced("\"quillmarkReport\":2", "\"quillmarkReport\":1"),
         "page 1: it has codes, which a report of format 1 cannot hold."},
        {"HalfADot", replaced("\"moduleDots\":2.0000", "\"moduleDots\":2.5000"),
         "page 1, code 1: \"moduleDots\" is 2.5; it must be a whole number."},
        {"NoDots", replaced("\"moduleDots\":2.0000", "\"moduleDots\":0.0000"),
         "page 1, code 1: \"moduleDots\" is 0; it must be at least 1 and at most 100 dots."},
        {"UnknownSymbology", replaced("\"symbology\":\"qr\"", "\"symbology\":\"aztec\""),
         "page 1, code 1: \"symbology\" must be \"code128\", \"qr\" or \"datamatrix\"."},
        {"DataTheSymbologyCannotTake",
         replaced("\"symbology\":\"qr\",\"data\":\"CBG-KBTX OFSO 0001 (24)\"",
                  "\"symbology\":\"code128\",\"data\":\"Ω\""),
         "page 1, code 1: Code 128 cannot encode \"Ω\": invalid character in input data (ISO/IEC 8859-1 only)."},
        {"MissingData", replaced("\"data\":\"CBG-KBTX OFSO 0001 (24)\",", ""),
         "page 1, code 1: \"data\" is missing."},
        {"Code128WithoutBars",
         replaced("\"symbology\":\"qr\"", "\"symbology\":\"code128\""),
         "page 1, code 1: a Code 128 code needs \"barDots\" of at least 1."},
        {"FarOutside", replaced("\"codes\":[{\"left\":", "\"codes\":[{\"left\":9999"),
         "page 1: code 1 lies far outside its page."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrxReport target;
        AddTextLabel9mm(target, "KEEP ME", 16);
        try {
            LoadReportJson(c.Json, "x.qmreport", target);
            ADD_FAILURE() << "opened";
        } catch (const EReportError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open \"x.qmreport\": " + c.Problem);
        }
        EXPECT_EQ(target.Page(0).Memos()[0]->Text, "KEEP ME");
    }
}

} // namespace
} // namespace qm
