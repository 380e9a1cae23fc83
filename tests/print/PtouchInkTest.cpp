// Where the ink of tape labels lands on the P-touch head, from the raster the
// real driver makes on the private CUPS server. A PT-P700 prints only the
// middle pins of its 128: pins 29-98 of 12 mm tape, 39-88 of 9 mm tape.
// Every label's ink must lie within them, and each must print all that its
// page draws: accents, descenders and both lines of a two-line label whole.
#include "PrintRig.h"

#include "labels/Labels.Pages.h"
#include "print/ReportPrinter.h"
#include "report/PageRender.h"

#include <cairo.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::test;

namespace {

constexpr double kPinsPerMm = 180 / 25.4;
const char* const kAccents = "\xc3\x85LESUND \xc3\x85\xc3\x84\xc3\x96 \xc3\x91 \xc3\x87g";

struct TBand {
    int First, Last;
};
TBand PrintablePins(double tapeMm) { return tapeMm > 10 ? TBand{29, 98} : TBand{39, 88}; }

// The pin that prints a point y mm below the top edge of a tape page: the
// tape runs centred over the head, its top edge towards the high pins.
double PinAt(double tapeMm, double yMm) { return 63.5 + (tapeMm / 2 - yMm) * kPinsPerMm; }

// The rows that carry ink when the page is drawn (at 720 dpi, on white),
// in mm from the page's top edge.
struct TInkRows {
    double Top = -1, Bottom = -1;
};
TInkRows DrawnInk(const TfrxReportPage& page) {
    constexpr double dpi = 720;
    const int w = static_cast<int>(std::ceil(page.PaperWidth / 25.4 * dpi));
    const int h = static_cast<int>(std::ceil(page.PaperHeight / 25.4 * dpi));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    TRenderOptions opt;
    opt.Scale = dpi / 96;
    RenderPage(cr, page, opt);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    TInkRows ink;
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        bool any = false;
        for (int x = 0; x < w && !any; ++x) any = (row[x] & 0xff) < 128;   // darker than mid grey
        if (!any) continue;
        if (ink.Top < 0) ink.Top = y * 25.4 / dpi;
        ink.Bottom = (y + 1) * 25.4 / dpi;
    }
    cairo_surface_destroy(s);
    return ink;
}

class PtouchInk : public ::testing::Test {
protected:
    TUseServer Server{RigSocket()};
};

// Capitals and digits of 9 mm and 12 mm labels, the accents and descenders
// of 9 mm labels and the two lines of 9 mm labels: all within the printable
// pins, and all of what the page draws, pin for pin.
TEST_F(PtouchInk, TapeLabelsPrintWithinThePrintablePinsAndWhole) {
    struct TCase {
        const char* Name;
        std::function<void(TfrxReport&)> Build;
    };
    const TCase cases[] = {
        {"12 mm capitals and digits", [](TfrxReport& r) { AddTextLabel12mm(r, "DRAWER 02 24", 30); }},
        {"12 mm digits", [](TfrxReport& r) { AddTextLabel12mm(r, "0123456789", 30); }},
        {"9 mm capitals and digits", [](TfrxReport& r) { AddTextLabel9mm(r, "CBG-KBTX OFSO 0001 (24)", 16); }},
        {"9 mm accented capitals",
         [](TfrxReport& r) { AddTextLabel9mm(r, "\xc3\x85\xc3\x84\xc3\x96 \xc3\x89\xc3\x88 \xc3\x91 \xc3\x87", 16); }},
        {"9 mm descenders", [](TfrxReport& r) { AddTextLabel9mm(r, "gjpqy Qg", 16); }},
        {"9 mm \xc3\x85LESUND", [](TfrxReport& r) { AddTextLabel9mm(r, "\xc3\x85LESUND", 16); }},
        {"tail label, two lines", [](TfrxReport& r) { AddTailLabel(r, "TX 01", "RX 02", "ODF 11", "RACK 12"); }},
        {"two-line label", [](TfrxReport& r) { AddTwoLineLabel(r, "ODF 01-12", "RACK 0123"); }},
        {"cable flag", [](TfrxReport& r) { AddCableFlagLabel(r, "ODF 12", "RACK 4", 6, 1, true); }},
        {"IFC cable label", [](TfrxReport& r) { AddIfcLabel(r, "TF 12345", "2A4S1P1-48", "1B6S1P1-48"); }},
        // Texts whose accents, descenders or brackets reach past the band
        // at the size the dialogs use: moved onto it, and on 12 mm tape
        // made smaller where they are higher than it.
        {"12 mm \xc3\x85LESUND \xc3\x85\xc3\x84\xc3\x96 \xc3\x91 \xc3\x87g",
         [](TfrxReport& r) { AddTextLabel12mm(r, kAccents, 30); }},
        {"12 mm gjpqy", [](TfrxReport& r) { AddTextLabel12mm(r, "gjpqy", 30); }},
        {"12 mm brackets", [](TfrxReport& r) { AddTextLabel12mm(r, "([{}])", 30); }},
        {"12 mm DRAWER 02 (24)", [](TfrxReport& r) { AddTextLabel12mm(r, "DRAWER 02 (24)", 30); }},
        {"12 mm site codes", [](TfrxReport& r) { AddTextLabel12mm(r, "CBG-KBTX OFSO 0001 (24)", 30); }},
        {"12 mm Spare fibre pigtails", [](TfrxReport& r) { AddTextLabel12mm(r, "Spare fibre pigtails", 30); }},
        {"9 mm \xc3\x85LESUND \xc3\x85\xc3\x84\xc3\x96 \xc3\x91 \xc3\x87g",
         [](TfrxReport& r) { AddTextLabel9mm(r, kAccents, 16); }},
        {"9 mm gjpqy", [](TfrxReport& r) { AddTextLabel9mm(r, "gjpqy", 16); }},
        {"9 mm brackets", [](TfrxReport& r) { AddTextLabel9mm(r, "([{}])", 16); }},
        {"9 mm DRAWER 02 (24)", [](TfrxReport& r) { AddTextLabel9mm(r, "DRAWER 02 (24)", 16); }},
        {"tail label, descenders over accents",
         [](TfrxReport& r) { AddTailLabel(r, "\xc3\x85LESUND (24)", "\xc3\x85\xc3\x84\xc3\x96 gjpqy", "Qg", "\xc3\x89g"); }},
        {"tail label, accents above and descenders below",
         [](TfrxReport& r) { AddTailLabel(r, kAccents, "gjpqy (24)", "\xc3\x89\xc3\x88 \xc3\x91", "Qg ([{}])"); }},
        {"two-line label, accents above and descenders below",
         [](TfrxReport& r) { AddTwoLineLabel(r, "\xc3\x85LESUND \xc3\x85\xc3\x84\xc3\x96", "gjpqy (24)"); }},
        {"cable flag, accents and descenders",
         [](TfrxReport& r) { AddCableFlagLabel(r, "\xc3\x85\xc3\x84\xc3\x96 \xc3\x91", "gjpqy", 6, 1, true); }},
        {"IFC cable label, accents and descenders",
         [](TfrxReport& r) { AddIfcLabel(r, "\xc3\x85\xc3\x84\xc3\x96 gjp", kAccents, "gjpqy ([{}])"); }},
    };
    TfrxReport report;
    for (const TCase& c : cases) c.Build(report);
    ASSERT_EQ(report.PageCount(), std::size(cases));

    TPrintRequest req;
    req.Printer = "qm-ptouch";
    std::vector<TPtouchPage> printed;
    for (int id : PrintReport(report, req))
        for (const TPtouchPage& p : DecodePtouch(WaitForJob("qm-ptouch", id))) printed.push_back(p);
    ASSERT_EQ(printed.size(), report.PageCount());

    // The whole of each text: drawn again in cells far taller around the
    // same middles, so that no cell edge cuts it.
    std::vector<TInkRows> drawn;
    for (std::size_t i = 0; i < report.PageCount(); ++i) {
        for (const auto& m : report.Page(i).Memos()) {
            m->Top -= 20;
            m->Height += 40;
        }
        drawn.push_back(DrawnInk(report.Page(i)));
    }

    for (std::size_t i = 0; i < printed.size(); ++i) {
        SCOPED_TRACE(cases[i].Name);
        const double tape = report.Page(i).PaperHeight;
        const TPtouchPage& p = printed[i];
        ASSERT_EQ(p.TapeMm, static_cast<int>(tape));
        ASSERT_GE(p.FirstInkPin, 0) << "nothing printed";
        const TBand band = PrintablePins(tape);
        EXPECT_GE(p.FirstInkPin, band.First);
        EXPECT_LE(p.LastInkPin, band.Last);
        // Nothing of the text is lost, neither at its cells' edges nor on the
        // way to the printer: the highest and lowest inked pins are those of
        // the whole text's top and bottom (to a pin or two: a hairline of a
        // curve's overshoot may fall short of darkening its pin).
        ASSERT_GE(drawn[i].Top, 0);
        EXPECT_NEAR(p.LastInkPin + 0.5, PinAt(tape, drawn[i].Top), 2);
        EXPECT_NEAR(p.FirstInkPin + 0.5, PinAt(tape, drawn[i].Bottom), 2);
    }
}

} // namespace
