// Export to PDF and PNG: page sizes read back from the files, what a failed
// export leaves behind, and targets that are links, pipes, open files or odd
// modes (devices: tests/batch/ExportTargetTest.cpp).
#include "report/Errors.h"
#include "report/PageRender.h"
#include "report/ReportExport.h"
#include "report/ReportModel.h"
#include "support/PdfInfo.h"
#include "support/TempDir.h"
#include "support/TestPages.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace qm {
namespace {

using test::AddA4Page;
using test::AddTapePage;
using test::PdfPageSizes;
using test::ReadAll;
using test::RunCommand;
using test::TTempDir;

double Pt(double mm) { return mm * 72 / 25.4; }

// Tape pages lie on their side: the tape's width is the page height and the label's length is the
// page width. A 9 mm tape with a 40 mm label must read back as 40 x 9 mm, between pages of other
// sizes in the same file.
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
    // An ASSERT, because the loop below indexes sizes and must not run past a shorter list.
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
    // The second export went to the same path as the first, so one entry means that it replaced
    // the file and left no working file beside it.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"labels.pdf"});
    // Page indexes count from 0, so with three pages index 3 is the first one out of range.
    EXPECT_THROW(ExportPdfPages(r, {3}, path), EReportError);
}

// A PNG file's grey pixels, row by row (empty when it does not decode).
struct TGray {
    int Width = 0, Height = 0;
    std::vector<unsigned char> Pixels;
};
// Reads through libpng's simplified API, which converts whatever the file holds to the format
// asked for. A failure at either step returns an image of size 0 x 0, which the callers catch by
// asserting the width and height before they look at pixels.
TGray ReadPng(const std::string& path) {
    // The struct must be zeroed and carry the version before the first call, or libpng refuses it.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // Set after the header is read and before PNG_IMAGE_SIZE is used, since the buffer size
    // depends on it: grey takes one byte a pixel.
    image.format = PNG_FORMAT_GRAY;
    TGray g{static_cast<int>(image.width), static_cast<int>(image.height),
            std::vector<unsigned char>(PNG_IMAGE_SIZE(image))};
    // A row stride of 0 means tightly packed rows, which is what lets callers index by y * Width +
    // x.
    if (!png_image_finish_read(&image, nullptr, g.Pixels.data(), 0, nullptr)) return {};
    return g;
}

// The part of page from column x0 on, w pixels wide, drawn in one piece at
// dpi, as grey (the luma the export writes).
TGray DrawnPart(const TfrxReportPage& page, double dpi, int x0, int w, int h) {
    // Cairo clears a new image surface to zero, which is black here, so white paper in the result
    // has to come from RenderPage.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    // Applied before RenderPage sets up its own drawing, so the shift is in output pixels: page
    // column x0 lands in column 0, and what falls outside w is clipped by the surface.
    cairo_translate(cr, -x0, 0);
    TRenderOptions opt;
    // Scale 1 stands for 96 dpi, so 300 dpi gives 3.125.
    opt.Scale = dpi / 96.0;
    RenderPage(cr, page, opt);
    cairo_destroy(cr);
    // Cairo may hold back drawing, so the surface is flushed before its memory is read directly.
    cairo_surface_flush(s);
    TGray g{w, h, std::vector<unsigned char>(static_cast<std::size_t>(w) * h)};
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // An RGB24 pixel is a 32-bit number in the machine's byte order, with red in bits 16
            // to 23, green in 8 to 15 and blue in 0 to 7. Loading it as a whole number keeps the
            // shifts right on either byte order, and memcpy avoids reading the bytes through a
            // pointer of another type.
            std::uint32_t p;
            std::memcpy(&p, data + y * stride + 4 * x, 4);
            // The weights 77, 150 and 29 add up to 256, so the shift by 8 divides by their sum and
            // the 128 rounds to nearest. White gives (255 * 256 + 128) >> 8 = 255, and pure red
            // gives 19763 >> 8 = 77. The comparison is exact, so a change of weights or rounding
            // here breaks it.
            g.Pixels[static_cast<std::size_t>(y) * w + x] = static_cast<unsigned char>(
                (((p >> 16) & 0xff) * 77 + ((p >> 8) & 0xff) * 150 + (p & 0xff) * 29 + 128) >> 8);
        }
    cairo_surface_destroy(s);
    return g;
}

// Columns x0 .. x0 + w of an image.
TGray Columns(const TGray& g, int x0, int w) {
    // The caller must keep x0 + w within g.Width; there is no check, and a larger range would run
    // on into the next row.
    TGray part{w, g.Height, {}};
    for (int y = 0; y < g.Height; ++y) {
        const auto row = g.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * g.Width + x0;
        part.Pixels.insert(part.Pixels.end(), row, row + w);
    }
    return part;
}

// Counts a pixel as ink from the darker half of the scale, so pale edges of smoothed text do not
// qualify. Used beside the pixel comparisons, it stops two blank images from passing as a match.
bool HasInk(const TGray& g) {
    return std::any_of(g.Pixels.begin(), g.Pixels.end(), [](unsigned char v) { return v < 128; });
}

// Pages too large to draw at once are drawn in bands of rows, and where
// wider than cairo draws (32,767 pixels), in tiles across each band; the
// files decode to the very pixels of the page drawn in one piece.
TEST(ReportExport, LargePngPagesDrawnInBandsDecodeToThePageAsDrawnWhole) {
    TTempDir dir;
    TfrxReport r;
    // 300 x 300 mm at 300 dpi: 3543 x 3543 pixels, several bands; framed
    // texts every 19 mm cross the bands' edges.
    TfrxReportPage& square = r.NewPage();
    // 300 / 25.4 * 300 = 3543.3, which rounds to the 3543 pixels asserted below.
    square.PaperWidth = square.PaperHeight = 300;
    for (int i = 0; i < 14; ++i) {
        TfrxMemoView& m = square.AddMemo();
        // Each box moves 3 mm right and 19 mm down. The last one, i = 13, starts at 39 and 247 mm
        // and ends at 239 and 264 mm, so the whole set stays on the 300 mm page.
        m.SetBounds(i * 3 * fr01cm, i * 19 * fr01cm, 200 * fr01cm, 17 * fr01cm);
        m.Font.Size = 40;
        m.Frame.AllSides = true;
        m.VAlign = vaCenter;
        m.Text = "BAND " + std::to_string(i) + " Wgjy";
    }
    // A 3,000 mm label, 35,433 pixels long: its text sits across the middle,
    // where the two tiles of each band meet.
    AddTapePage(r, 9, 3000, "CBG-KBTX OFSO 0001 (24) CBG-KBTX OFSO 0001 (24)");

    // Resolution and name prefix are left at their defaults, 300 dpi and "label-".
    const std::vector<std::string> files = ExportPng(r, dir.Str());
    ASSERT_EQ(files.size(), 2u);

    const TGray big = ReadPng(files[0]);
    ASSERT_EQ(big.Width, 3543);
    ASSERT_EQ(big.Height, 3543);
    const TGray whole = DrawnPart(r.Page(0), 300, 0, 3543, 3543);
    EXPECT_TRUE(HasInk(whole));
    // Compared with == inside EXPECT_TRUE rather than EXPECT_EQ, so that a mismatch does not try
    // to print vectors of 12.5 million pixels.
    EXPECT_TRUE(big.Pixels == whole.Pixels) << "the bands differ from the page drawn whole";

    const TGray wide = ReadPng(files[1]);
    ASSERT_EQ(wide.Width, 35433);
    ASSERT_EQ(wide.Height, 106);
    // The label is wider than one cairo surface can be drawn, so it is checked in strips of 1500
    // columns: the left end, the middle and the right end. The middle strip, 17000 to 18499,
    // contains the label's centre at about column 17716.
    for (int x0 : {0, 17000, 35433 - 1500}) {
        SCOPED_TRACE(x0);
        const TGray drawn = DrawnPart(r.Page(1), 300, x0, 1500, 106);
        EXPECT_TRUE(Columns(wide, x0, 1500).Pixels == drawn.Pixels);
        // Ink is demanded of the middle strip alone, where the text sits; the strips at the ends
        // may rightly be blank.
        if (x0 == 17000) {
            EXPECT_TRUE(HasInk(drawn));
        }
    }
}

TEST(ReportExport, PngHasOneFilePerPageAtTheResolution) {
    TfrxReport r;
    AddTapePage(r, 9, 40, "A");
    AddA4Page(r, "RXI");
    TTempDir dir;
    const auto files = ExportPng(r, dir.Str(), 300, "label-");
    // File numbers start at 1 and are padded to four digits. The ASSERT also protects the loop
    // below, which indexes expected by file.
    ASSERT_EQ(files, (std::vector<std::string>{dir / "label-0001.png", dir / "label-0002.png"}));
    // The A4 height shows that sizes are rounded and not cut off: 297 / 25.4 * 300 = 3507.9 must
    // give 3508, while 40 mm gives 472.4 and so 472.
    const struct { int w, h; } expected[] = {{472, 106}, {2480, 3508}};   // mm / 25.4 * 300, rounded
    for (std::size_t i = 0; i < files.size(); ++i) {
        cairo_surface_t* s = cairo_image_surface_create_from_png(files[i].c_str());
        // Cairo reports an unreadable file through the status of the surface it returns, not
        // through a null pointer, so the status is checked before the size or the pixels.
        ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << files[i];
        EXPECT_EQ(cairo_image_surface_get_width(s), expected[i].w) << files[i];
        EXPECT_EQ(cairo_image_surface_get_height(s), expected[i].h) << files[i];
        // White paper in the corner and black ink somewhere (the text).
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        // The mask drops the top byte, which is alpha or unused depending on the surface's format,
        // and leaves the colour.
        EXPECT_EQ(reinterpret_cast<const uint32_t*>(data)[0] & 0xffffff, 0xffffffu);
        bool ink = false;
        // Looks for pure black, stopping both loops at the first such pixel; grey edge pixels do
        // not count.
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
    // Without the write bit no file can be made inside, while read and execute still let the
    // is_empty check further down list the folder.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_directory(dir / "taken.pdf");
    const TCase cases[] = {
        {dir / "missing/out.pdf", "No such file or directory", false},
        {dir / "locked/out.pdf", "Permission denied", true},
        {dir / "taken.pdf", "Is a directory", false},
    };
    for (const auto& c : cases) {
        // Permission bits do not hold root back, so under root this export would succeed and leave
        // a file in "locked".
        if (c.needsNonRoot && geteuid() == 0) continue;   // root writes anywhere
        try {
            ExportPdf(r, c.target);
            ADD_FAILURE() << "exported to " << c.target;
        } catch (const EReportError& e) {
            // The whole message is compared: the target exactly as the caller gave it, then the
            // system's text for the error.
            EXPECT_EQ(std::string(e.what()), "Cannot write \"" + c.target + "\": " + c.why);
        }
    }
    // No partial file anywhere.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"locked", "taken.pdf"}));
    EXPECT_TRUE(fs::is_empty(dir / "locked"));
    EXPECT_TRUE(fs::is_empty(dir / "taken.pdf"));
    try {
        // The folder itself is what is missing, but the message names the first page's file in it.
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
    // The signal is ignored before the limit is lowered, because SIGXFSZ by default ends the
    // process; once ignored, the write returns an error instead. Both settings hold for the whole
    // process, so the scope should cover little more than the export under test.
    explicit TFileSizeLimit(rlim_t bytes) {
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit lim = FOld;
        // Changes the soft limit and keeps the hard one, so the destructor can raise it again
        // without privileges.
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    // Undoes the steps in reverse: the old limit is back before the old handler, so there is no
    // moment with the low limit and a deadly signal together.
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
    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the exports start.
    for (const auto& path : {pdf, png}) std::ofstream(path) << "the previous export";
    {
        // Lives in a block of its own so that the old limit is back for the reads and for the
        // second export below, which has to succeed.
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
            // The very first page already goes over the limit, so label-0001.png is the file
            // named.
            EXPECT_EQ(std::string(e.what()), "Cannot write \"" + png + "\": File too large");
        }
    }
    EXPECT_EQ(ReadAll(pdf), "the previous export");
    EXPECT_EQ(ReadAll(png), "the previous export");
    // Two names and no more: neither failed export left a working file behind.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"label-0001.png", "labels.pdf"}));

    // Without the limit the same export replaces the old file.
    ExportPdf(r, pdf);
    EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");
}

// ---------------------------------------------------------------- targets that are not plain files

bool IsPdf(const std::string& data) { return data.starts_with("%PDF-") && data.ends_with("%%EOF\n"); }

// What a non-blocking descriptor holds now.
std::string ReadAvailable(int fd) {
    std::string data;
    char buf[4096];
    // Ends when read returns 0, with the write ends closed, or -1, when the buffer is empty but a
    // writer is still open. On a blocking descriptor the second case would hang the test.
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) data.append(buf, std::size_t(n));
    return data;
}

mode_t ModeOf(const std::string& path) {
    struct stat st{};
    // lstat describes a link itself and not what it points to, so the type checks notice when one
    // kind of file has taken the place of another. If it fails, the zeroed struct gives mode 0.
    // The result includes the file type, hence the & 07777 where permissions are compared.
    lstat(path.c_str(), &st);
    return st.st_mode;
}

// Every name under a folder, sub-folders as "sub/name".
std::vector<std::string> Tree(const std::string& dir) {
    std::vector<std::string> names;
    // The iterator does not enter linked folders by default, so a link to a folder appears as a
    // single name.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        names.push_back(e.path().lexically_relative(dir).string());
    // Directory order is unspecified, so the names are sorted; the Names lists in the cases must
    // be in sorted order too.
    std::sort(names.begin(), names.end());
    return names;
}

// Each case runs in a fresh folder: Setup builds the situation and returns the target, ExportPdf
// writes to it, Check looks at the outcome, and the folder's full list of names is compared last
// to show up stray files.
TEST(ReportExport, HostileTargetsAreWrittenWhereTheyPoint) {
    TfrxReport r;
    AddTapePage(r, 9, 40, "CBG-KBTX OFSO 0001 (24)");
    AddTapePage(r, 12, 60, "RACK A01");
    struct TCase {
        const char* What;
        // Makes the situation in an empty folder; returns the target.
        std::function<std::string(const std::string& dir)> Setup;
        std::string Error;   // the reason after "Cannot write \"<target>\": ", or "" for success
        std::function<void(const std::string& dir)> Check;
        std::vector<std::string> Names;   // what the folder holds afterwards
    };
    // File names on common Linux file systems hold at most 255 bytes. These two are 245 + 4 = 249
    // and 251 + 4 = 255 bytes long, so a working file named by adding more than 6 bytes to the
    // first, or even one to the second, could not be created.
    const std::string longName = std::string(249 - 4, 'n') + ".pdf", longest = std::string(255 - 4, 'x') + ".pdf";
    // The descriptors live outside the table because a case's Setup opens them and its Check uses
    // and closes them; those lambdas capture by reference for that reason.
    int fifoFd = -1;
    int pipeFds[2] = {-1, -1};
    int appendFd = -1;
    // A fixed mask makes the mode of new files predictable: 0666 less 027 is 0640. It applies to
    // the whole process and is put back at the end of the test.
    const mode_t oldMask = umask(027);
    const TCase cases[] = {
        {"a link to a file replaces the file, not the link",
         [](const std::string& d) {
             std::ofstream(d + "/real.pdf") << "old";
             chmod((d + "/real.pdf").c_str(), 0640);
             // A relative link is resolved from the folder that holds the link, not from the
             // process's current folder.
             fs::create_symlink("real.pdf", d + "/link.pdf");
             return d + "/link.pdf";
         },
         "",
         [](const std::string& d) {
             EXPECT_TRUE(IsPdf(ReadAll(d + "/real.pdf")));
             // With an error code, read_symlink returns an empty path when the link has become a
             // plain file, so the comparison fails instead of an exception leaving the test.
             std::error_code ec;
             EXPECT_EQ(fs::read_symlink(d + "/link.pdf", ec), "real.pdf");
             EXPECT_EQ(ModeOf(d + "/real.pdf") & 07777, 0640u);
         },
         {"link.pdf", "real.pdf"}},
        {"a chain of relative links across folders",
         [](const std::string& d) {
             fs::create_directory(d + "/sub");
             std::ofstream(d + "/real.pdf") << "old";
             fs::create_symlink("sub/b.pdf", d + "/a.pdf");
             // Resolved from "sub", where this link sits: a.pdf leads to sub/b.pdf, and that to
             // sub/../real.pdf. Taken from the first link's folder, "../real.pdf" would point
             // outside the test folder.
             fs::create_symlink("../real.pdf", d + "/sub/b.pdf");
             return d + "/a.pdf";
         },
         "", [](const std::string& d) { EXPECT_TRUE(IsPdf(ReadAll(d + "/real.pdf"))); },
         {"a.pdf", "real.pdf", "sub", "sub/b.pdf"}},
        {"a dangling link makes the file it names",
         [](const std::string& d) {
             fs::create_symlink("made.pdf", d + "/link.pdf");
             return d + "/link.pdf";
         },
         "",
         [](const std::string& d) {
             EXPECT_TRUE(IsPdf(ReadAll(d + "/made.pdf")));
             EXPECT_TRUE(fs::is_symlink(d + "/link.pdf"));
             EXPECT_EQ(ModeOf(d + "/made.pdf") & 07777, 0640u) << "0666 less the umask 027";
         },
         {"link.pdf", "made.pdf"}},
        {"a link to a folder is refused like the folder",
         [](const std::string& d) {
             fs::create_directory(d + "/folder");
             fs::create_directory_symlink("folder", d + "/link.pdf");
             return d + "/link.pdf";
         },
         "Is a directory", [](const std::string& d) { EXPECT_TRUE(fs::is_symlink(d + "/link.pdf")); },
         {"folder", "link.pdf"}},
        {"a loop of links",
         [](const std::string& d) {
             fs::create_symlink("b.pdf", d + "/a.pdf");
             fs::create_symlink("a.pdf", d + "/b.pdf");
             // Neither name ever reaches a file. This case has no Check; the loop below tests for
             // that before calling it.
             return d + "/a.pdf";
         },
         "Too many levels of symbolic links", nullptr, {"a.pdf", "b.pdf"}},
        {"a FIFO is written in place",
         [&](const std::string& d) {
             // Held open for reading and writing, the FIFO takes the PDF into
             // its buffer without a second thread.
             mkfifo((d + "/fifo").c_str(), 0600);
             fifoFd = open((d + "/fifo").c_str(), O_RDWR | O_NONBLOCK);
             return d + "/fifo";
         },
         "",
         [&](const std::string& d) {
             // fifoFd is itself open for writing, so there is no end of file here; the read stops
             // because the descriptor is non-blocking.
             EXPECT_TRUE(IsPdf(ReadAvailable(fifoFd)));
             close(fifoFd);
             EXPECT_TRUE(S_ISFIFO(ModeOf(d + "/fifo")));
         },
         {"fifo"}},
        {"set-user-ID, set-group-ID and sticky bits do not carry over",
         [](const std::string& d) {
             std::ofstream(d + "/s.pdf") << "old";
             // Three special bits on top of 0754: the replacement must keep the 0754 and drop the
             // rest.
             chmod((d + "/s.pdf").c_str(), 07754);
             return d + "/s.pdf";
         },
         "",
         [](const std::string& d) {
             EXPECT_TRUE(S_ISREG(ModeOf(d + "/s.pdf")));
             EXPECT_EQ(ModeOf(d + "/s.pdf") & 07777, 0754u);
         },
         {"s.pdf"}},
        {"a new 249-byte name", [&](const std::string& d) { return d + "/" + longName; }, "",
         [&](const std::string& d) { EXPECT_TRUE(IsPdf(ReadAll(d + "/" + longName))); }, {longName}},
        {"the longest name, replaced",
         [&](const std::string& d) {
             std::ofstream(d + "/" + longest) << "old";
             return d + "/" + longest;
         },
         "", [&](const std::string& d) { EXPECT_TRUE(IsPdf(ReadAll(d + "/" + longest))); }, {longest}},
        {"an open pipe named through /dev/fd",
         [&](const std::string&) {
             // Non-blocking, so that a full or empty pipe gives an error instead of a wait: writer
             // and reader are the same thread.
             EXPECT_EQ(pipe2(pipeFds, O_NONBLOCK), 0);
             return "/dev/fd/" + std::to_string(pipeFds[1]);
         },
         "",
         [&](const std::string&) {
             // Closing the write end first lets the read below finish at end of file.
             close(pipeFds[1]);
             EXPECT_TRUE(IsPdf(ReadAvailable(pipeFds[0])));
             close(pipeFds[0]);
         },
         {}},
        {"an open file named through /proc/self/fd is written where it stands (here: appended)",
         [&](const std::string& d) {
             std::ofstream(d + "/log") << "head\n";
             // Append mode sends writes to the end of the file. Putting a new file in its place
             // would lose the "head" line, which the check looks for.
             appendFd = open((d + "/log").c_str(), O_WRONLY | O_APPEND);
             return "/proc/self/fd/" + std::to_string(appendFd);
         },
         "",
         [&](const std::string& d) {
             close(appendFd);
             const std::string data = ReadAll(d + "/log");
             EXPECT_TRUE(data.starts_with("head\n%PDF-")) << data.substr(0, 20);
             // Skips the 5 bytes of "head\n", after which the rest must be one complete PDF.
             EXPECT_TRUE(IsPdf(data.substr(5)));
         },
         {"log"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TTempDir dir;
        const std::string target = c.Setup(dir.Str());
        try {
            ExportPdf(r, target);
            // Reached when nothing was thrown, so a case that expects an error fails here.
            EXPECT_EQ(c.Error, "") << "exported";
        } catch (const EReportError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot write \"" + target + "\": " + c.Error);
        }
        if (c.Check) c.Check(dir.Str());
        EXPECT_EQ(Tree(dir.Str()), c.Names) << "nothing left beside the target";
    }
    umask(oldMask);
}

// The folder's entries with their contents ("<dir>" for a folder).
std::map<std::string, std::string> Snapshot(const TTempDir& dir) {
    std::map<std::string, std::string> files;
    // Folders are recorded by name and kind alone; a file added inside one would not show in a
    // comparison of snapshots.
    for (const std::string& name : dir.Entries())
        files[name] = fs::is_directory(dir / name) ? "<dir>" : ReadAll(dir / name);
    return files;
}

// The eight bytes are the PNG signature. The hex escape stops at "P", which is not a hex digit.
bool IsPng(const std::string& data) { return data.starts_with("\x89PNG\r\n\x1a\n"); }

TEST(ReportExport, PngFolderHoldsExactlyThisJobsFiles) {
    TTempDir dir;
    // An earlier, longer run, and files of others.
    for (const char* name : {"label-0001.png", "label-0002.png", "label-0003.png", "label-10000.png"})
        std::ofstream(dir / name) << "earlier";
    // 0604 is an unusual mode, so finding it after the export shows that it was taken from the old
    // file.
    chmod((dir / "label-0001.png").c_str(), 0604);
    // The link dangles, yet it counts as an earlier export by its name and has to go with the
    // other surplus pages.
    fs::create_symlink("elsewhere.png", dir / "label-0004.png");
    // Names an export never writes: no page 0, no more leading zeros than
    // four digits need, no page past the most a report holds.
    const std::vector<std::string> others = {"label-12.png", "label-0005.png.bak", "label-x.png", "notes.txt",
                                             "other-0001.png", "label-0000.png", "label-00001.png",
                                             "label-000001.png", "label-010000.png", "label-100001.png",
                                             "label-99999999999999999999.png"};
    for (const std::string& name : others) std::ofstream(dir / name) << "other";
    // The name fits the pattern, but a folder is not an exported page: it is neither listed nor
    // removed.
    fs::create_directory(dir / "label-0009.png");
    // label-10000.png belongs in the list, since a five-digit page number needs no padding.
    EXPECT_EQ(PngExportsIn(dir.Str()), (std::vector<std::string>{"label-0001.png", "label-0002.png", "label-0003.png",
                                                                 "label-0004.png", "label-10000.png"}));

    TfrxReport r;
    AddTapePage(r, 9, 40, "A");
    AddTapePage(r, 12, 50, "B");
    const auto files = ExportPng(r, dir.Str());
    EXPECT_EQ(files, (std::vector<std::string>{dir / "label-0001.png", dir / "label-0002.png"}));

    // Pages 3, 4 and 10000 are gone because the new job has two pages; the folder named like page
    // 9 stays.
    std::vector<std::string> want = {"label-0001.png", "label-0002.png", "label-0009.png"};
    want.insert(want.end(), others.begin(), others.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(dir.Entries(), want);
    for (const auto& f : files) EXPECT_TRUE(IsPng(ReadAll(f))) << f;
    for (const std::string& name : others) EXPECT_EQ(ReadAll(dir / name), "other") << name;
    EXPECT_TRUE(fs::is_empty(dir / "label-0009.png"));
    EXPECT_EQ(ModeOf(dir / "label-0001.png") & 07777, 0604u) << "a replaced file keeps its permissions";
    EXPECT_EQ(PngExportsIn(dir.Str()), (std::vector<std::string>{"label-0001.png", "label-0002.png"}));
}

// In each case two ordinary pages come first and the trouble is at label-0003.png, so by then
// there is work to undo. The folder must end up as it began, with the old first page intact and
// the surplus fourth one not yet removed.
TEST(ReportExport, PngFailureHalfWayLeavesTheFolderAsItWas) {
    struct TCase {
        const char* What;
        std::function<void(TfrxReport&, const TTempDir&)> Setup;
        std::string Error;   // the whole message, "<dir>" standing for the folder
        rlim_t FileSizeLimit = 0;
    };
    // At 300 dpi the 90,000 mm label would be about 1,062,992 pixels long. In the disk case the
    // limit of 20,000 bytes has to let the two small labels through and stop the A4 page.
    const TCase cases[] = {
        // (Pages are drawn in bands: a 5,000 mm label is no longer too large.)
        {"a page too large at 300 dpi", [](TfrxReport& r, const TTempDir&) { AddTapePage(r, 9, 90000, "LONG"); },
         "Cannot write \"<dir>/label-0003.png\": the page is too large or too small at 300 dpi."},
        {"a name taken by a folder",
         [](TfrxReport& r, const TTempDir& d) {
             // The page itself is an ordinary one; what blocks it is the folder holding its name.
             AddTapePage(r, 9, 40, "C");
             fs::create_directory(d / "label-0003.png");
         },
         "Cannot write \"<dir>/label-0003.png\": Is a directory"},
        {"a full disk at the third page", [](TfrxReport& r, const TTempDir&) { AddA4Page(r, "A4"); },
         "Cannot write \"<dir>/label-0003.png\": File too large", 20000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TTempDir dir;
        // Each file contains its own name, so the snapshot also notices contents that were swapped
        // or overwritten.
        for (const char* name : {"label-0001.png", "label-0004.png", "notes.txt"}) std::ofstream(dir / name) << name;
        TfrxReport r;
        AddTapePage(r, 9, 40, "A");
        AddTapePage(r, 9, 45, "B");
        c.Setup(r, dir);
        // Taken after Setup, so that the folder a case creates counts as part of the original
        // state.
        const auto before = Snapshot(dir);
        std::string message;
        {
            // Optional, because a limit of 0 in the table means none at all. It ends with this
            // block, before the folder is compared.
            std::optional<TFileSizeLimit> limit;
            if (c.FileSizeLimit) limit.emplace(c.FileSizeLimit);
            try {
                ExportPng(r, dir.Str());
            } catch (const EReportError& e) {
                message = e.what();
            }
        }
        std::string want = c.Error;
        // Each Error must contain "<dir>": if find returned npos, replace would throw.
        want.replace(want.find("<dir>"), 5, dir.Str());
        // The message stays empty when the export does not throw, so an unexpected success fails
        // here.
        EXPECT_EQ(message, want);
        EXPECT_EQ(Snapshot(dir), before);
    }
}

TEST(ReportExport, CellsWithImpossibleNumbersDoNotSpoilTheDocument) {
    TfrxReport r;
    AddTapePage(r, 9, 40, "kept");
    TfrxReportPage& p = r.Page(0);
    // Each row spoils one number, with NaN, infinity, a negative or a huge value, and keeps the
    // others ordinary, so a failure can be traced to one field. With wrapping on and off, the ten
    // rows add 20 cells to the page.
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
    // The page keeps the size of its paper, whatever the cells on it claim.
    EXPECT_NEAR(sizes[0].W, Pt(40), 0.01);
    // A cairo context that has met an error ignores further drawing, so one bad number could blank
    // a whole page. Finding "kept" in the extracted text shows that the good cell survived.
    EXPECT_NE(RunCommand("pdftotext '" + (dir / "odd.pdf") + "' -").find("kept"), std::string::npos);
    ASSERT_NO_THROW(ExportPng(r, dir.Str(), 96));
}

// A report without pages is refused before anything is created, so the folder stays empty.
TEST(ReportExport, EmptyReportIsRefused) {
    TfrxReport r;
    TTempDir dir;
    EXPECT_THROW(ExportPdf(r, dir / "none.pdf"), EReportError);
    EXPECT_THROW(ExportPng(r, dir.Str()), EReportError);
    EXPECT_TRUE(dir.Entries().empty());
}

} // namespace
} // namespace qm
