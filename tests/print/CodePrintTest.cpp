// Codes on simple labels as the real P-touch driver prints them: the raster
// of the private CUPS server's PT-P700 queue, turned into an image at its
// own 180 dpi (a pixel a dot), read back by decoders written elsewhere; all
// of each code's ink inside the tape's printable band, every module a whole
// number of dots.
#include "PrintRig.h"

#include "labels/TapeBands.h"
#include "support/CodeCases.h"
#include "support/CodeDecode.h"
#include "support/TempDir.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <numeric>
#include <sys/wait.h>

using namespace qm;
using namespace qm::test;

namespace {

constexpr double kDotsPerReportUnit = 180.0 / 96;

std::string Batch(const std::string& args, int* status) {
    return RunCommand(std::string(QM_BATCH_EXE) + " " + args, status);
}

bool Ink(const TPtouchPage& page, long line, int pin) {
    if (line < 0 || line >= page.Lines || pin < 0) return false;
    const std::string& bits = page.Raster[static_cast<std::size_t>(line)];
    const std::size_t byte = static_cast<std::size_t>(pin) / 8;
    return byte < bits.size() && (static_cast<unsigned char>(bits[byte]) & (0x80u >> (pin % 8)));
}

// Where a label's code lies along the tape, in printer dots from the page's
// left edge: from the start of its quiet zone to the start of the text cell.
struct TCodeSpan {
    long From = 0, To = 0;
};

TCodeSpan SpanOf(const nlohmann::json& page) {
    const double margin = page["margins"]["left"].get<double>() * 180 / 25.4;
    const double codeLeft = page["codes"][0]["left"].get<double>() * kDotsPerReportUnit;
    const double textLeft = page["cells"][0]["left"].get<double>() * kDotsPerReportUnit;
    return {std::lround(margin + codeLeft), std::lround(margin + textLeft)};
}

// The raster lines of span as an image: a pixel a dot (a line of the raster
// is a column, pin 0 at the top), scaled by 4 without smoothing, with a white
// border of 20 dots.
void WriteRasterPng(const TPtouchPage& page, long firstLine, long lastLine, const std::string& path) {
    constexpr int kScale = 4, kBorder = 20;
    const int w = static_cast<int>(lastLine - firstLine + 1) + 2 * kBorder, h = kHeadPins + 2 * kBorder;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w * kScale, h * kScale);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (long line = firstLine; line <= lastLine; ++line)
        for (int pin = 0; pin < kHeadPins; ++pin)
            if (Ink(page, line, pin))
                cairo_rectangle(cr, (line - firstLine + kBorder) * kScale, (pin + kBorder) * kScale, kScale, kScale);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

// The lengths of the runs of ink and of blank, along the lines and across
// them, inside the code's box.
std::vector<long> Runs(const TPtouchPage& page, long l0, long l1, int p0, int p1, bool alongLines) {
    std::vector<long> runs;
    const long outerFrom = alongLines ? p0 : l0, outerTo = alongLines ? p1 : l1;
    const long innerFrom = alongLines ? l0 : p0, innerTo = alongLines ? l1 : p1;
    for (long o = outerFrom; o <= outerTo; ++o) {
        long run = 0;
        bool last = false;
        for (long i = innerFrom; i <= innerTo; ++i) {
            const bool ink = alongLines ? Ink(page, i, static_cast<int>(o)) : Ink(page, o, static_cast<int>(i));
            if (i > innerFrom && ink != last) {
                runs.push_back(run);
                run = 0;
            }
            last = ink;
            ++run;
        }
        runs.push_back(run);
    }
    return runs;
}

class CodePrint : public ::testing::Test {
protected:
    TUseServer Server{RigSocket()};
};

TEST_F(CodePrint, EveryCodeReadsBackFromTheRasterWithinTheBandInWholeDots) {
    std::map<std::pair<std::string, int>, std::vector<TCodeCase>> groups;
    for (const TCodeCase& c : CodeCases()) groups[{c.Code, c.TapeMm}].push_back(c);
    for (const auto& [key, cases] : groups) {
        SCOPED_TRACE(key.first + " " + std::to_string(key.second) + "mm");
        TTempDir dir;
        const std::string csv = dir / "labels.csv";
        std::ofstream(csv, std::ios::binary) << CodeCasesCsv(cases);
        const std::string job = "simple --csv '" + csv + "' --code " + key.first + " --size " + cases[0].Size();
        int status = -1;
        const std::string json = Batch(job + " --json", &status);
        ASSERT_EQ(status, 0) << json;
        const nlohmann::json doc = nlohmann::json::parse(json);
        EXPECT_EQ(doc["quillmarkReport"], 2);
        const std::string out = Batch(job + " --print --printer qm-ptouch 2>&1", &status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        const std::vector<TPtouchPage> printed = DecodePtouch(WaitForJob("qm-ptouch", std::stoi(out)));
        ASSERT_EQ(printed.size(), cases.size());
        const TTapeBand& band = *FindTapeBand(key.second);

        for (std::size_t i = 0; i < cases.size(); ++i) {
            const TCodeCase& c = cases[i];
            SCOPED_TRACE(c.CodeData().substr(0, 40));
            const TPtouchPage& page = printed[i];
            EXPECT_EQ(page.TapeMm, c.TapeMm);
            // The raster runs from the label's far end: page dot x is line Lines - 1 - x.
            const TCodeSpan span = SpanOf(doc["pages"][i]);
            const long firstLine = page.Lines - span.To, lastLine = page.Lines - 1 - span.From;
            long l0 = -1, l1 = -1;
            int p0 = -1, p1 = -1;
            for (long line = firstLine; line <= lastLine; ++line)
                for (int pin = 0; pin < kHeadPins; ++pin)
                    if (Ink(page, line, pin)) {
                        if (l0 < 0) l0 = line;
                        l1 = line;
                        if (p0 < 0 || pin < p0) p0 = pin;
                        p1 = std::max(p1, pin);
                    }
            ASSERT_GE(l0, 0) << "no ink where the code is";
            EXPECT_GE(p0, band.FirstPin);
            EXPECT_LE(p1, band.LastPin);

            // Whole modules: every run along the tape, and for 2D codes
            // across it, is a whole number of modules, and some are one.
            const std::vector<long> along = Runs(page, l0, l1, p0, p1, true);
            const std::vector<long> across = Runs(page, l0, l1, p0, p1, false);
            long module = 0;
            for (long r : along) module = std::gcd(module, r);
            if (c.Code == "code128") {
                // Bars across the whole band.
                EXPECT_EQ(p0, band.FirstPin);
                EXPECT_EQ(p1, band.LastPin);
                for (long r : across) EXPECT_EQ(r, band.Dots());
            } else {
                for (long r : across) module = std::gcd(module, r);
                EXPECT_EQ((p1 - p0 + 1) % c.ModuleDots, 0);
            }
            EXPECT_EQ(module, c.ModuleDots);
            EXPECT_EQ((l1 - l0 + 1) % c.ModuleDots, 0);

            const std::string png = dir / ("label" + std::to_string(i + 1) + ".png");
            WriteRasterPng(page, firstLine, lastLine, png);
            EXPECT_EQ(DecodeCode(c.Decoder, c.Code, png), c.CodeData());
        }
    }
}

} // namespace
