// Export to PDF and PNG: page sizes read back from the files, and what a
// failed export leaves behind.
#include "report/Errors.h"
#include "report/ReportExport.h"
#include "report/ReportModel.h"
#include "support/PdfInfo.h"
#include "support/TestPages.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace qm {
namespace {

class TTempDir {
public:
    TTempDir() {
        std::string tmpl = (fs::temp_directory_path() / "qm-export-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        FPath = tmpl;
    }
    ~TTempDir() {
        std::error_code ec;
        fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(FPath, ec);
    }
    std::string operator/(const std::string& name) const { return (FPath / name).string(); }
    std::string Str() const { return FPath.string(); }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(FPath)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
private:
    fs::path FPath;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

using test::AddA4Page;
using test::AddTapePage;
using test::PdfPageSizes;
using test::RunCommand;

double Pt(double mm) { return mm * 72 / 25.4; }

TEST(ReportExport, PdfPagesHaveTheirOwnPaperSizes) {
    TfrxReport r;
    AddTapePage(r, 9, 40, "CBG-KBTX OFSO 0001 (24)");
    AddA4Page(r, "RXI");
    AddTapePage(r, 12, 83.25, "Nimbus");
    TTempDir dir;
    const std::string path = dir / "labels.pdf";
    ExportPdf(r, path);
    const auto sizes = PdfPageSizes(path);
    const std::pair<double, double> expected[] = {{Pt(40), Pt(9)}, {Pt(210), Pt(297)}, {Pt(83.25), Pt(12)}};
    ASSERT_EQ(sizes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(sizes[i].W, expected[i].first, 0.01) << "page " << i + 1;
        EXPECT_NEAR(sizes[i].H, expected[i].second, 0.01) << "page " << i + 1;
    }
    // The text went in as text with its face embedded.
    const std::string pdf = ReadAll(path);
    EXPECT_NE(pdf.find("NimbusSans"), std::string::npos);

    // Chosen pages, in the order asked for.
    ExportPdfPages(r, {2, 0}, path);
    const auto chosen = PdfPageSizes(path);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_NEAR(chosen[0].W, Pt(83.25), 0.01);
    EXPECT_NEAR(chosen[1].W, Pt(40), 0.01);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"labels.pdf"});
    EXPECT_THROW(ExportPdfPages(r, {3}, path), EReportError);
}

TEST(ReportExport, PngHasOneFilePerPageAtTheResolution) {
    TfrxReport r;
    AddTapePage(r, 9, 40, "A");
    AddA4Page(r, "RXI");
    TTempDir dir;
    const auto files = ExportPng(r, dir.Str(), 300, "label-");
    ASSERT_EQ(files, (std::vector<std::string>{dir / "label-0001.png", dir / "label-0002.png"}));
    const struct { int w, h; } expected[] = {{472, 106}, {2480, 3508}};   // mm / 25.4 * 300, rounded
    for (std::size_t i = 0; i < files.size(); ++i) {
        cairo_surface_t* s = cairo_image_surface_create_from_png(files[i].c_str());
        ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << files[i];
        EXPECT_EQ(cairo_image_surface_get_width(s), expected[i].w) << files[i];
        EXPECT_EQ(cairo_image_surface_get_height(s), expected[i].h) << files[i];
        // White paper in the corner and black ink somewhere (the text).
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        EXPECT_EQ(reinterpret_cast<const uint32_t*>(data)[0] & 0xffffff, 0xffffffu);
        bool ink = false;
        for (int y = 0; y < expected[i].h && !ink; ++y)
            for (int x = 0; x < expected[i].w && !ink; ++x)
                ink = (reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xffffff) == 0;
        EXPECT_TRUE(ink) << files[i];
        cairo_surface_destroy(s);
    }
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"label-0001.png", "label-0002.png"}));
}

TEST(ReportExport, UnwritableTargetIsNamedInTheMessage) {
    TfrxReport r;
    AddTapePage(r, 9, 40, "A");
    TTempDir dir;
    struct TCase { std::string target; std::string why; bool needsNonRoot; };
    fs::create_directory(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_directory(dir / "taken.pdf");
    const TCase cases[] = {
        {dir / "missing/out.pdf", "No such file or directory", false},
        {dir / "locked/out.pdf", "Permission denied", true},
        {dir / "taken.pdf", "Is a directory", false},
    };
    for (const auto& c : cases) {
        if (c.needsNonRoot && geteuid() == 0) continue;   // root writes anywhere
        try {
            ExportPdf(r, c.target);
            ADD_FAILURE() << "exported to " << c.target;
        } catch (const EReportError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot write \"" + c.target + "\": " + c.why);
        }
    }
    // No partial file anywhere.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"locked", "taken.pdf"}));
    EXPECT_TRUE(fs::is_empty(dir / "locked"));
    EXPECT_TRUE(fs::is_empty(dir / "taken.pdf"));
    try {
        ExportPng(r, dir / "missing");
        ADD_FAILURE() << "PNG export into a missing directory";
    } catch (const EReportError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write \"" + (dir / "missing/label-0001.png") + "\": No such file or directory");
    }
}

// Files may grow to this many bytes for the length of a scope; a longer
// write fails with "File too large" instead of killing the process.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit lim = FOld;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
private:
    rlimit FOld{};
    void (*FOldHandler)(int);
};

TEST(ReportExport, FailureHalfWayLeavesTheOldFileInPlace) {
    TfrxReport r;
    for (int i = 0; i < 20; ++i) AddTapePage(r, 9, 40 + i, "Label " + std::to_string(i));
    TTempDir dir;
    const std::string pdf = dir / "labels.pdf", png = dir / "label-0001.png";
    for (const auto& path : {pdf, png}) std::ofstream(path) << "the previous export";
    {
        TFileSizeLimit limit(2000);
        try {
            ExportPdf(r, pdf);
            ADD_FAILURE() << "a 20-page PDF fitted in 2000 bytes";
        } catch (const EReportError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot write \"" + pdf + "\": File too large");
        }
        try {
            ExportPng(r, dir.Str());
            ADD_FAILURE() << "a PNG fitted in 2000 bytes";
        } catch (const EReportError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot write \"" + png + "\": File too large");
        }
    }
    EXPECT_EQ(ReadAll(pdf), "the previous export");
    EXPECT_EQ(ReadAll(png), "the previous export");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"label-0001.png", "labels.pdf"}));

    // Without the limit the same export replaces the old file.
    ExportPdf(r, pdf);
    EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");
}

TEST(ReportExport, CellsWithImpossibleNumbersDoNotSpoilTheDocument) {
    TfrxReport r;
    AddTapePage(r, 9, 40, "kept");
    TfrxReportPage& p = r.Page(0);
    struct TOdd { double left, width, gapX, frame; int size; };
    const TOdd odd[] = {
        {NAN, 10, 1, 1, 10},   {INFINITY, 10, 1, 1, 10}, {0, -5, 1, 1, 10},  {0, 1e12, 1, 1, 10},
        {0, 10, NAN, 1, 10},   {0, 10, 1, NAN, 10},      {0, 10, 1e300, 1, 10}, {0, 10, 1, 1, -3},
        {0, 10, 1, 1, 1000000}, {-1e9, 10, 1, 1, 10},
    };
    for (const auto& o : odd)
        for (bool wrap : {true, false}) {
            TfrxMemoView& m = p.AddMemo();
            m.WordWrap = wrap;
            m.SetBounds(o.left, 0, o.width, 20);
            m.GapX = o.gapX;
            m.Frame.AllSides = true;
            m.Frame.Width = o.frame;
            m.Font.Size = o.size;
            m.Text = "odd";
        }
    TTempDir dir;
    ASSERT_NO_THROW(ExportPdf(r, dir / "odd.pdf"));
    const auto sizes = PdfPageSizes(dir / "odd.pdf");
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_NEAR(sizes[0].W, Pt(40), 0.01);
    EXPECT_NE(RunCommand("pdftotext '" + (dir / "odd.pdf") + "' -").find("kept"), std::string::npos);
    ASSERT_NO_THROW(ExportPng(r, dir.Str(), 96));
}

TEST(ReportExport, EmptyReportIsRefused) {
    TfrxReport r;
    TTempDir dir;
    EXPECT_THROW(ExportPdf(r, dir / "none.pdf"), EReportError);
    EXPECT_THROW(ExportPng(r, dir.Str()), EReportError);
    EXPECT_TRUE(dir.Entries().empty());
}

} // namespace
} // namespace qm
