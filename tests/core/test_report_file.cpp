// Saved reports: written and read back as the same document and drawn as
// the original; every kind of broken file refused with a message naming the
// file and its first problem, the report keeping what it held.
#include "labels/Labels.Pages.h"
#include "report/Errors.h"
#include "report/PageRender.h"
#include "report/ReportExport.h"
#include "report/ReportFile.h"
#include "report/ReportJson.h"
#include "report/ReportModel.h"
#include "support/TempDir.h"
#include "support/TestPages.h"

#include <cairo.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace qm {
namespace {

using test::ReadAll;
using test::TTempDir;
using test::WriteAll;

// A report with a page of every builder, an A4 page with a framed cell and
// a cell that sets everything the engine lets a cell have.
void MakeMixedReport(TfrxReport& r) {
    // The builders run first, so the cell added next is the last one on the last page. Its values
    // are meant to differ from what a plain label cell has, so that members a plain cell leaves
    // out of the file get written and read as well.
    test::AddPagesOfEveryBuilder(r);
    TfrxMemoView& odd = r.Page(r.PageCount() - 1).AddMemo();
    // A negative left is legal: a cell may hang over the edge of its page. Only one far outside is
    // refused when read, as the CellFarAbove case shows with a top of -500.
    odd.SetBounds(-10.5, 200.25, 90, 40);   // narrower than its text: it wraps
    odd.Font.Name = "DejaVu Sans";
    odd.Font.Size = 11;
    odd.Font.Bold = true;
    odd.HAlign = haRight;
    odd.VAlign = vaBottom;
    odd.GapX = 0.5;
    odd.GapY = 0;
    odd.WordWrap = true;
    odd.Frame.AllSides = true;
    // The round-trip test looks for this width, the zero GapY and the font name as literal JSON
    // text, so changing one of them here means changing that string too.
    odd.Frame.Width = 2.5;
    odd.Text = "line one\nline two, which is far too long for the cell\ttab";
}

// Compares two reports page by page and cell by cell, in order. The counts are asserted before
// each loop because the loops run to the counts of a and index b with them. An ASSERT here leaves
// only this function; the calling test goes on.
void ExpectSameCells(const TfrxReport& a, const TfrxReport& b) {
    ASSERT_EQ(a.PageCount(), b.PageCount());
    // Numbers go through four decimals.
    constexpr double kEps = 5e-5;
    // The tolerance is half a unit of the fourth decimal, the most that rounding to four decimals
    // can move a value: 26.45671 is written as 26.4567 and comes back 0.00001 off. Texts, flags
    // and alignments must match exactly.
    for (std::size_t i = 0; i < a.PageCount(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const TfrxReportPage& p = a.Page(i);
        const TfrxReportPage& q = b.Page(i);
        EXPECT_EQ(p.Orientation(), q.Orientation());
        EXPECT_NEAR(p.PaperWidth, q.PaperWidth, kEps);
        EXPECT_NEAR(p.PaperHeight, q.PaperHeight, kEps);
        EXPECT_NEAR(p.LeftMargin, q.LeftMargin, kEps);
        EXPECT_NEAR(p.RightMargin, q.RightMargin, kEps);
        EXPECT_NEAR(p.TopMargin, q.TopMargin, kEps);
        EXPECT_NEAR(p.BottomMargin, q.BottomMargin, kEps);
        ASSERT_EQ(p.Memos().size(), q.Memos().size());
        for (std::size_t k = 0; k < p.Memos().size(); ++k) {
            SCOPED_TRACE("cell " + std::to_string(k + 1));
            const TfrxMemoView& m = *p.Memos()[k];
            const TfrxMemoView& n = *q.Memos()[k];
            EXPECT_NEAR(m.Left, n.Left, kEps);
            EXPECT_NEAR(m.Top, n.Top, kEps);
            EXPECT_NEAR(m.Width, n.Width, kEps);
            EXPECT_NEAR(m.Height, n.Height, kEps);
            EXPECT_EQ(m.Text, n.Text);
            EXPECT_EQ(m.Font.Name, n.Font.Name);
            EXPECT_NEAR(m.Font.Size, n.Font.Size, kEps);
            EXPECT_EQ(m.Font.Bold, n.Font.Bold);
            EXPECT_EQ(m.HAlign, n.HAlign);
            EXPECT_EQ(m.VAlign, n.VAlign);
            EXPECT_NEAR(m.GapX, n.GapX, kEps);
            EXPECT_NEAR(m.GapY, n.GapY, kEps);
            EXPECT_EQ(m.WordWrap, n.WordWrap);
            EXPECT_EQ(m.Align, n.Align);
            EXPECT_EQ(m.Frame.AllSides, n.Frame.AllSides);
            // The frame width counts only where a frame is drawn. A cell without one may come back
            // with another width, and that is not held to be a difference.
            if (m.Frame.AllSides) {
                EXPECT_NEAR(m.Frame.Width, n.Frame.Width, kEps);
            }
        }
    }
}

// The page drawn at 300 dpi.
std::vector<unsigned char> Pixels(const TfrxReportPage& page, int& w, int& h) {
    // Report units are 96 to the inch, so one unit is 300 / 96 = 3.125 pixels. A label 40 mm wide
    // is 40 / 25.4 * 300 = 472.4, which rounds to 472 pixels.
    const double scale = 300.0 / 96;
    w = static_cast<int>(std::lround(page.PaperWidth * fr01cm * scale));
    h = static_cast<int>(std::lround(page.PaperHeight * fr01cm * scale));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    TRenderOptions opt;
    // The same scale sizes the surface and the drawing; if the two differed, the page would be cut
    // off or fill only part of the image.
    opt.Scale = scale;
    RenderPage(cr, page, opt);
    // The context goes first, then the surface is flushed: cairo asks for a flush before the pixel
    // memory is read directly, since drawing may still be pending.
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    // Copies whole rows, padding included, by stride and not by width, because cairo chooses the
    // row length. The cast makes the product a size_t instead of an int. The copy has to be made
    // before the surface is destroyed, as that frees the memory data points into.
    std::vector<unsigned char> px(data, data + static_cast<std::size_t>(stride) * h);
    cairo_surface_destroy(s);
    return px;
}

TEST(ReportFile, SavedReportOpensAsTheSameDocumentAndDrawsTheSame) {
    TTempDir dir("qm-file");
    TfrxReport original;
    MakeMixedReport(original);
    const std::string path = dir / "labels.qmreport";
    SaveReport(original, path);

    // The file is what quillmark-batch --json writes, format member first.
    const std::string json = ReportToJson(original);
    // SaveReport adds just a closing newline to what ReportToJson returns, so the two ways of
    // writing a report cannot drift apart unnoticed.
    EXPECT_EQ(ReadAll(path), json + "\n");
    // rfind with position 0 can match only at the very start, which makes it a "starts with" test;
    // the first 60 characters are printed if it fails.
    EXPECT_EQ(json.rfind("{\"quillmarkReport\":1,\"pages\":[", 0), 0u) << json.substr(0, 60);
    // These three members close the cell object of the odd cell. A plain cell ends at its "frame"
    // member, which the EmptyFontName case below relies on, so here the members written only when
    // needed are checked for presence, order and number format.
    EXPECT_NE(json.find(",\"fontName\":\"DejaVu Sans\",\"gapY\":0.0000,\"frameWidth\":2.5000}"), std::string::npos);

    TfrxReport opened;
    LoadReport(path, opened);
    ExpectSameCells(original, opened);
    // Writing the opened report again must give the same bytes: the rounding to four decimals
    // happens once and does not creep further with each save.
    EXPECT_EQ(ReportToJson(opened), json);

    // Drawn from the stored geometry: the same pixels, up to the antialiased
    // edge of a position that moved by less than 0.0001 report units.
    for (std::size_t i = 0; i < original.PageCount(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        int w1, h1, w2, h2;
        const auto a = Pixels(original.Page(i), w1, h1);
        const auto b = Pixels(opened.Page(i), w2, h2);
        // The sizes must agree before the bytes are compared, because the loop below runs to the
        // size of a and indexes b with it.
        ASSERT_EQ(w1, w2);
        ASSERT_EQ(h1, h2);
        std::size_t differ = 0, dark = 0;
        for (std::size_t k = 0; k < a.size(); ++k) {
            // Works on single colour bytes, not on whole pixels. A difference of up to 2 of 255
            // levels passes as antialiasing; a single byte beyond that fails the page.
            if (std::abs(int(a[k]) - int(b[k])) > 2) ++differ;
            if (a[k] < 128) ++dark;
        }
        EXPECT_GT(dark, 0u) << "nothing drawn";
        EXPECT_EQ(differ, 0u);
    }
}

// The longest texts a label may have, of every make: each is saved and
// reopened as it was, however many bytes its writing takes; one byte more
// and the report is not saved at all.
TEST(ReportFile, TheLongestTextsAreSavedAndReopenedOneByteMoreIsNotSaved) {
    // Builds a text of exactly kMaxTextBytes out of whole units and fills the rest with 'x', so
    // that no character is cut. With the three-byte unit, 21845 units make 65535 bytes and one 'x'
    // brings it to 65536.
    auto fill = [](const std::string& unit) {
        std::string s;
        while (s.size() + unit.size() <= kMaxTextBytes) s += unit;
        return s + std::string(kMaxTextBytes - s.size(), 'x');
    };
    struct TCase { const char* name; std::string text; };
    const TCase cases[] = {
        {"letters", fill("W")},
        {"control characters, six bytes each in the file", fill("\x1f")},
        {"quotes and backslashes", fill("\"\\")},
        {"three-byte characters", fill("\xe2\x82\xac")},
        {"tabs", fill("\t")},
    };
    TTempDir dir("qm-longest");
    // The limit counts the bytes of the text in memory, not those in the file. The control
    // characters show the gap: 65536 of them take six bytes each when written, 393216 in all, and
    // must still be saved and read back.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.text.size(), kMaxTextBytes);
        TfrxReport r;
        test::AddTapePage(r, 9, 50, c.text);
        const std::string path = dir / "longest.qmreport";
        SaveReport(r, path);
        TfrxReport opened;
        LoadReport(path, opened);
        EXPECT_EQ(opened.Page(0).Memos()[0]->Text, c.text);

        TfrxReport longer;
        // The same text with one byte more, in a report of its own, so only the length can be the
        // reason for the refusal.
        test::AddTapePage(longer, 9, 50, c.text + "x");
        const std::string refused = dir / "longer.qmreport";
        try {
            SaveReport(longer, refused);
            ADD_FAILURE() << "saved";
        } catch (const EReportError& e) {
            // The message names the page and the cell by numbers that start at 1, and not the
            // file, since the fault lies in the report and not in the path.
            EXPECT_EQ(std::string(e.what()), "The text of page 1, cell 1 is longer than 64 KiB (65536 bytes), the most a "
                                             "label's text may hold; a report file cannot hold it");
        }
        // A refused save must leave nothing behind, not even an empty or half-written file.
        EXPECT_FALSE(std::filesystem::exists(refused));
    }
    // Bytes that are not UTF-8 are saved as the replacement characters they
    // print as, three bytes each: it is those that count.
    TfrxReport invalid;
    // 65536 / 3 + 1 = 21846 bytes, far below the limit as they stand, but 21846 * 3 = 65538 once
    // each has become a replacement character, which is two bytes too many.
    test::AddTapePage(invalid, 9, 50, std::string(kMaxTextBytes / 3 + 1, '\xff'));
    EXPECT_THROW(SaveReport(invalid, dir / "invalid.qmreport"), EReportError);
}

// One row of the table below. Bytes receives the text of ValidDocument and returns the content of
// the broken file; rows that need no valid document ignore it. Problem is compared in full, so a
// change of wording in the reader must be made here as well.
struct TBrokenCase {
    const char* Name;
    std::function<std::string(const std::string& valid)> Bytes;
    std::string Problem;   // what follows 'Cannot open "<path>": '
};
// GoogleTest finds this overload through the argument's namespace and prints the row's name with a
// failure, in place of a dump of the object's bytes.
void PrintTo(const TBrokenCase& c, std::ostream* os) { *os << c.Name; }

// Replaces the first occurrence of what in s.
std::string Replace(std::string s, const std::string& what, const std::string& with) {
    // Only the first match is changed, and the rows depend on that: the first "top":1.0000 is a
    // margin of page 1, while the first "top":0.0000 belongs to its first cell.
    const std::size_t at = s.find(what);
    // Throws instead of returning the text unchanged. Otherwise a row whose pattern no longer
    // occurs, for instance after a change to the number format, would hand an intact document to
    // the reader and fail with a misleading "opened".
    if (at == std::string::npos) throw std::runtime_error("not in the document: " + what);
    return s.replace(at, what.size(), with);
}

std::string Repeated(const std::string& unit, std::size_t n) {
    std::string s;
    s.reserve(unit.size() * n);
    for (std::size_t i = 0; i < n; ++i) s += unit;
    return s;
}

// A two-page document: a 9 mm label, then an A4 page.
std::string ValidDocument() {
    // The table holds literal byte positions, such as 200, 251 and 743, that were counted in this
    // document. Changing the texts, the sizes, the page builders or the order of the members in
    // the JSON shifts them.
    TfrxReport r;
    test::AddTapePage(r, 9, 40, "FIRST");
    test::AddA4Page(r, "SECOND");
    return ReportToJson(r);
}

// A document of n pages without cells, or one page of n cells.
std::string ManyPages(std::size_t n) {
    // Takes the first page as it is written, from its opening brace up to the cell list, and
    // closes it with an empty list. This needs "orientation" to be the first member of a page. The
    // pages are otherwise valid, so their number is the first problem the reader can meet.
    std::string page = ValidDocument();
    page = page.substr(page.find("{\"orientation\""));
    page = page.substr(0, page.find("\"cells\":[")) + "\"cells\":[]}";
    std::string s = "{\"quillmarkReport\":1,\"pages\":[";
    for (std::size_t i = 0; i < n; ++i) s += (i ? "," : "") + page;
    return s + "]}";
}
std::string ManyCells(std::size_t n) {
    const std::string doc = ValidDocument();
    // The 9 is the length of "cells":[ with its quotes, so start is the first character inside the
    // cell list of page 1.
    const std::size_t start = doc.find("\"cells\":[") + 9;
    // The cell ends at the first closing brace, which holds as long as a cell has no nested object
    // and its text has no brace.
    const std::string cell = doc.substr(start, doc.find('}', start) + 1 - start);
    std::string cells;
    for (std::size_t i = 0; i < n; ++i) cells += (i ? "," : "") + cell;
    // The copies replace the original cells. The tail begins at the bracket that closes the list,
    // so the rest of page 1 and the whole of page 2 stay in place.
    return doc.substr(0, start) + cells + doc.substr(doc.find(']', start));
}

class BrokenFile : public ::testing::TestWithParam<TBrokenCase> {};

// Runs once for each row of the table. The report given to LoadReport already holds a page, which
// shows that loading is all or nothing: even a file whose fault comes late, such as a missing last
// brace, must not leave some of its pages in the report or clear the old ones.
TEST_P(BrokenFile, IsRefusedWithItsFirstProblemAndTheReportStaysAsItWas) {
    TTempDir dir("qm-broken");
    const std::string path = dir / "broken.qmreport";
    WriteAll(path, GetParam().Bytes(ValidDocument()));
    TfrxReport report;
    test::AddTapePage(report, 12, 50, "KEEP ME");
    try {
        LoadReport(path, report);
        FAIL() << "opened";
    } catch (const EReportError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open \"" + path + "\": " + GetParam().Problem);
    }
    // The counts are asserted first, as the checks after them index into the page and its cells.
    ASSERT_EQ(report.PageCount(), 1u);
    ASSERT_EQ(report.Page(0).Memos().size(), 1u);
    EXPECT_EQ(report.Page(0).Memos()[0]->Text, "KEEP ME");
    EXPECT_EQ(report.Page(0).PaperWidth, 50);
}

// The one answer for content without a usable format number: PDF bytes, blanks, other JSON, or a
// format member that is missing, quoted or zero.
const std::string kNotReport = "it is not a Quillmark report.";

// Most rows damage one thing, so the first problem found is the expected one. The format number is
// judged ahead of the remaining members: a format 7 document with an unknown "sheets" is called
// newer, not malformed. ReportToJson writes format 1 for the valid document and the reader goes up
// to 2, so 3 is the first number refused as newer.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenFile,
    ::testing::Values(
        TBrokenCase{"Empty", [](auto&) { return ""; }, "the file is empty."},
        TBrokenCase{"Pdf", [](auto&) { return "%PDF-1.5\n%\xe2\xe3\xcf\xd3\n1 0 obj"; }, kNotReport},
        TBrokenCase{"Blanks", [](auto&) { return "  \n "; }, kNotReport},
        TBrokenCase{"JsonList", [](auto&) { return "[1,2,3]"; }, kNotReport},
        TBrokenCase{"OtherJson", [](auto&) { return "{\"name\":\"quillmark\",\"version\":\"1.0\"}"; }, kNotReport},
        TBrokenCase{"NoFormatMember", [](auto& v) { return Replace(v, "\"quillmarkReport\":1,", ""); }, kNotReport},
        TBrokenCase{"FormatAsText", [](auto& v) { return Replace(v, ":1,", ":\"1\","); }, kNotReport},
        TBrokenCase{"FormatZero", [](auto& v) { return Replace(v, ":1,", ":0,"); }, kNotReport},
        TBrokenCase{"NewerFormat", [](auto& v) { return Replace(v, ":1,", ":3,"); },
                    "it was written by a newer Quillmark (report format 3; this version reads format 2)."},
        TBrokenCase{"NewerFormatOfAnotherShape",
                    [](auto&) { return "{\"quillmarkReport\":7,\"sheets\":{\"a\":[]}}"; },
                    "it was written by a newer Quillmark (report format 7; this version reads format 2)."},
        TBrokenCase{"TruncatedHalfWay", [](auto& v) { return v.substr(0, v.size() / 2); },
                    "the file ends before the report does; it may be truncated."},
        TBrokenCase{"TruncatedInAText", [](auto& v) { return v.substr(0, v.find("FIRST") + 2); },
                    "the file ends before the report does; it may be truncated."},
        TBrokenCase{"TruncatedLastBrace", [](auto& v) { return v.substr(0, v.size() - 1); },
                    "the file ends before the report does; it may be truncated."},
        TBrokenCase{"InvalidUtf8", [](auto& v) { return Replace(v, "FIRST", "FI\xff" "ST"); },
                    "a text is not valid UTF-8 at byte 251."},
        TBrokenCase{"OverlongUtf8", [](auto& v) { return Replace(v, "FIRST", "FI\xc0\xaf" "ST"); },
                    "a text is not valid UTF-8 at byte 251."},
        TBrokenCase{"LoneSurrogate", [](auto& v) { return Replace(v, "FIRST", "FI\\ud800ST"); },
                    "a text is not valid UTF-8 at byte 257."},
        TBrokenCase{"TrailingText", [](auto& v) { return v + " x"; }, "the file is not valid JSON at byte 743."},
        TBrokenCase{"NumberTooLarge", [](auto& v) { return Replace(v, "\"top\":0.0000", "\"top\":1e999"); },
                    "the number at byte 200 is out of range."},
        TBrokenCase{"TextLongerThanAnyLabel",
                    [](auto& v) { return Replace(v, "FIRST", std::string(TReportFileLimits::kMaxToken + 100, 'x')); },
                    // counted from where the parser last handed something over: the end of the key
                    "at byte " + std::to_string(ValidDocument().find("\"text\":") + 6 + TReportFileLimits::kMaxToken) +
                        ", a text or number has run on for more than " +
                        std::to_string(TReportFileLimits::kMaxToken >> 10) + " KB, far more than a label holds."},
        // The limit is on the text, not on the bytes that write it.
        TBrokenCase{"TextOneByteTooLong",
                    [](auto& v) { return Replace(v, "FIRST", std::string(kMaxTextBytes + 1, 'x')); },
                    "page 1, cell 1: the text is longer than 64 KiB (65536 bytes), the most a label's text may hold."},
        TBrokenCase{"EscapedTextOneByteTooLong",
                    [](auto& v) { return Replace(v, "FIRST", Repeated("\\u001f", kMaxTextBytes + 1)); },
                    "page 1, cell 1: the text is longer than 64 KiB (65536 bytes), the most a label's text may hold."},
        TBrokenCase{"BlanksWithoutEnd",
                    [](auto& v) {
                        // The blanks stand between a key and its value and belong to no token, yet
                        // they count towards the same limit. The expected position is the end of
                        // the key, five characters with its quotes, plus kMaxToken; the 100 extra
                        // blanks take the run clearly past it.
                        return Replace(v, "\"top\":", "\"top\":" + std::string(TReportFileLimits::kMaxToken + 100, ' '));
                    },
                    "at byte " + std::to_string(ValidDocument().find("\"top\":") + 5 + TReportFileLimits::kMaxToken) +
                        ", a text or number has run on for more than " +
                        std::to_string(TReportFileLimits::kMaxToken >> 10) + " KB, far more than a label holds."},
        TBrokenCase{"NoPages", [](auto&) { return "{\"quillmarkReport\":1,\"pages\":[]}"; },
                    "the report holds no pages."},
        TBrokenCase{"PagesNotAList", [](auto&) { return "{\"quillmarkReport\":1,\"pages\":{}}"; },
                    "\"pages\" must be a list of pages."},
        TBrokenCase{"PageNotAnObject", [](auto& v) { return Replace(v, "\"pages\":[", "\"pages\":[7,"); },
                    "page 1 is not an object."},
        TBrokenCase{"UnknownTopMember", [](auto& v) { return Replace(v, "\"pages\"", "\"extra\":1,\"pages\""); },
                    "unknown member \"extra\"."},
        TBrokenCase{"NegativePaperWidth",
                    [](auto& v) { return Replace(v, "\"paperWidth\":40.0000", "\"paperWidth\":-40"); },
                    "page 1: \"paperWidth\" is -40; it must be more than 0 and at most 5080 mm."},
        TBrokenCase{"AbsurdPaperHeight",
                    [](auto& v) { return Replace(v, "\"paperHeight\":297.0000", "\"paperHeight\":1e12"); },
                    "page 2: \"paperHeight\" is 1e+12; it must be more than 0 and at most 5080 mm."},
        TBrokenCase{"ZeroPaperWidth", [](auto& v) { return Replace(v, "\"paperWidth\":40.0000", "\"paperWidth\":0"); },
                    "page 1: \"paperWidth\" is 0; it must be more than 0 and at most 5080 mm."},
        TBrokenCase{"PaperSizeAsNull", [](auto& v) { return Replace(v, "\"paperWidth\":40.0000", "\"paperWidth\":null"); },
                    "page 1: \"paperWidth\" must be a number."},
        TBrokenCase{"NegativeMargin", [](auto& v) { return Replace(v, "\"top\":1.0000", "\"top\":-1"); },
                    "page 1: margins: \"top\" is -1; it must be at least 0 and at most 9 mm."},
        TBrokenCase{"MarginsWiderThanThePaper", [](auto& v) { return Replace(v, "\"right\":1.0000", "\"right\":39.5"); },
                    "page 1: the left and right margins are wider than the paper."},
        TBrokenCase{"MarginMissing", [](auto& v) { return Replace(v, ",\"bottom\":1.0000", ""); },
                    "page 1: the margin \"bottom\" is missing."},
        TBrokenCase{"BadOrientation", [](auto& v) { return Replace(v, "\"landscape\"", "\"sideways\""); },
                    "page 1: \"orientation\" must be \"portrait\" or \"landscape\"."},
        TBrokenCase{"CellsMissing",
                    [](auto& v) { return Replace(v, v.substr(v.find(",\"cells\""), v.find("]}") + 1 - v.find(",\"cells\"")), ""); },
                    "page 1: \"cells\" is missing."},
        TBrokenCase{"TooManyPages", [](auto&) { return ManyPages(TfrxReport::kMaxPages + 1); },
                    "the report has more than 100000 pages, the most a report holds."},
        TBrokenCase{"TooManyCells", [](auto&) { return ManyCells(TReportFileLimits::kMaxCellsPerPage + 1); },
                    "page 1: more than 10000 cells, the most a page holds."},
        TBrokenCase{"CellFarRight", [](auto& v) { return Replace(v, "\"left\":7.5591", "\"left\":1000000"); },
                    "page 1: cell 1 lies far outside its page."},
        TBrokenCase{"CellFarAbove", [](auto& v) { return Replace(v, "\"top\":0.0000", "\"top\":-500"); },
                    "page 1: cell 1 lies far outside its page."},
        TBrokenCase{"CellHuge", [](auto& v) { return Replace(v, "\"height\":26.4567", "\"height\":1e300"); },
                    "page 1: cell 1 lies far outside its page."},
        TBrokenCase{"NegativeCellWidth", [](auto& v) { return Replace(v, "\"width\":128.5040", "\"width\":-3"); },
                    "page 1, cell 1: \"width\" is -3; it must not be negative."},
        TBrokenCase{"FontSizeZero", [](auto& v) { return Replace(v, "\"fontSize\":16.0000", "\"fontSize\":0"); },
                    "page 1, cell 1: \"fontSize\" is 0; it must be more than 0 and at most 1000 pt."},
        TBrokenCase{"FontSizeAbsurd", [](auto& v) { return Replace(v, "\"fontSize\":16.0000", "\"fontSize\":1e6"); },
                    "page 1, cell 1: \"fontSize\" is 1e+06; it must be more than 0 and at most 1000 pt."},
        TBrokenCase{"NegativeGap", [](auto& v) { return Replace(v, "\"gapX\":2.0000", "\"gapX\":-2"); },
                    "page 1, cell 1: \"gapX\" is -2; it must be at least 0 and at most 1000 report units."},
        TBrokenCase{"TextMissing", [](auto& v) { return Replace(v, "\"text\":\"FIRST\",", ""); },
                    "page 1, cell 1: \"text\" is missing."},
        TBrokenCase{"TextAsNumber", [](auto& v) { return Replace(v, "\"FIRST\"", "42"); },
                    "page 1, cell 1: \"text\" must be a text."},
        TBrokenCase{"BoldAsText", [](auto& v) { return Replace(v, "\"bold\":false", "\"bold\":\"no\""); },
                    "page 1, cell 1: \"bold\" must be true or false."},
        TBrokenCase{"BadHAlign", [](auto& v) { return Replace(v, "\"hAlign\":\"center\"", "\"hAlign\":\"middle\""); },
                    "page 1, cell 1: \"hAlign\" must be \"left\", \"right\" or \"center\"."},
        TBrokenCase{"CellAsList", [](auto& v) { return Replace(v, "\"cells\":[{", "\"cells\":[[],{"); },
                    "page 1: cell 1 is not an object."},
        TBrokenCase{"NestedValue", [](auto& v) { return Replace(v, "\"left\":7.5591", "\"left\":{\"x\":[[[1]]]}"); },
                    "page 1, cell 1: \"left\" must be a number."},
        TBrokenCase{"UnknownCellMember", [](auto& v) { return Replace(v, "\"bold\"", "\"colour\":\"red\",\"bold\""); },
                    "page 1, cell 1: unknown member \"colour\"."},
        TBrokenCase{"DuplicateMember", [](auto& v) { return Replace(v, "\"bold\":false", "\"bold\":false,\"bold\":true"); },
                    "page 1, cell 1: \"bold\" appears twice."},
        TBrokenCase{"ManyFontNames",
                    [](auto&) {
                        TfrxReport r;
                        // Gives each page its own font name, "Face 0" to "Face 16". The first 16
                        // are allowed, so the refusal must name page 17. ReportToJson writes such
                        // a report without complaint; the limit is applied when reading.
                        for (int i = 0; i < 17; ++i) test::AddTapePage(r, 9, 40, "X").Memos()[0]->Font.Name =
                            "Face " + std::to_string(i);
                        return ReportToJson(r);
                    },
                    "page 17, cell 1: more than 16 different font names, the most a report uses."},
        TBrokenCase{"EmptyFontName", [](auto& v) { return Replace(v, "\"frame\":false}", "\"frame\":false,\"fontName\":\"\"}"); },
                    "page 1, cell 1: the font name \"\" is not one a font can have."}));

TEST(ReportFile, FilesThatAreNoReportFilesAreRefusedBeforeReading) {
    TTempDir dir("qm-files");
    const std::string big = dir / "big.qmreport";
    // A gigabyte that takes no room on the disk: refused by its size alone.
    WriteAll(big, "");
    // Truncating an empty file upwards sets its size to 1 GB without writing data. That is 1024 MB
    // against the 256 MB allowed.
    ASSERT_EQ(truncate(big.c_str(), std::int64_t(1) << 30), 0);
    const std::string fifo = dir / "pipe.qmreport";
    // A plain open of a pipe for reading waits until somebody writes to it, and nobody does here.
    // A loader that opened the path that way before looking at what kind of file it is would hang
    // this test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir / "missing.qmreport", "No such file or directory"},
        {dir.Str(), "it is a folder, not a file."},
        {fifo, "it is not a regular file."},
        {"/dev/zero", "it is not a regular file."},
        {big, "the file is 1024 MB; a report file is at most 256 MB."},
    };
    for (const auto& [path, problem] : cases) {
        SCOPED_TRACE(path);
        TfrxReport report;
        try {
            LoadReport(path, report);
            ADD_FAILURE() << "opened";
        } catch (const EReportError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open \"" + path + "\": " + problem);
        }
        // Nothing may be added to the report when the file is refused.
        EXPECT_EQ(report.PageCount(), 0u);
    }
}

// Documents with random damage: each is read or refused with a message, and
// nothing crashes or reads past what it was given (the sanitizer build).
TEST(ReportFile, DamagedDocumentsAreReadOrRefusedCleanly) {
    TfrxReport r;
    MakeMixedReport(r);
    const std::string valid = ReportToJson(r);
    const std::string specials[] = {"\"", "\\", "{", "}", "[", "]", ",", ":", "-", "1e400", "null", "\xff",
                                    "\xc3", "\\u0000", "\\ud83d", "0", "9e9", "true", "\x00"};
    // The seed is fixed and the numbers are taken with % instead of a library distribution, whose
    // results may differ between implementations. The same valid document therefore gets the same
    // damage on every run, and a failure can be repeated.
    std::mt19937 rng(20240615);
    int read = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string doc = valid;
        const int edits = 1 + static_cast<int>(rng() % 4);
        // An earlier edit may have emptied the document, since cutting at position 0 leaves
        // nothing. The loop then stops, because the remainder by a size of zero is undefined.
        for (int e = 0; e < edits && !doc.empty(); ++e) {
            const std::size_t at = rng() % doc.size();
            switch (rng() % 5) {
            case 0: doc[at] = static_cast<char>(rng() % 256); break;
            // Removes 1 to 16 bytes; erase stops at the end of the string if fewer are left.
            case 1: doc.erase(at, 1 + rng() % 16); break;
            case 2: doc.insert(at, specials[rng() % std::size(specials)]); break;
            case 3: doc.resize(at); break;
            default: {   // a piece of the document again somewhere else
                const std::size_t from = rng() % doc.size();
                doc.insert(at, doc.substr(from, 1 + rng() % 200));
            }
            }
        }
        TfrxReport into;
        try {
            LoadReportJson(doc, "fuzz", into);
            ++read;
            EXPECT_GT(into.PageCount(), 0u);
            // What was read is a report this program writes and reads again.
            TfrxReport again;
            // Loading under the name "again" matters: if the rewritten report were refused, the
            // exception would reach the handler below, where the message does not begin with the
            // "fuzz" prefix and the test fails.
            LoadReportJson(ReportToJson(into), "again", again);
            EXPECT_EQ(ReportToJson(again), ReportToJson(into));
        } catch (const EReportError& e) {
            ++refused;
            EXPECT_EQ(std::string(e.what()).rfind("Cannot open \"fuzz\": ", 0), 0u) << e.what();
            EXPECT_EQ(into.PageCount(), 0u);
        }
    }
    // Both outcomes must occur. If the damage were always fatal, or never noticed, the checks in
    // one of the two branches above would not have run at all.
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The name is the first line with something usable in it, looked for through the labels in order.
// Slashes become dashes, runs of blanks one space, and leading dots are dropped:
// "../../etc/passwd" loses its first two dots and gives "-..-etc-passwd". The length is limited to
// 100 characters and to 200 bytes, whichever comes first: 66 three-byte characters are 198 bytes
// and a 67th would make 201. If nothing is left, the name is "labels".
TEST(ReportFile, FileNameComesFromTheFirstLabelsText) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"CBG-KBTX OFSO 0001 (24)"}, "CBG-KBTX OFSO 0001 (24)"},
        {{"", "  \n", "SECOND"}, "SECOND"},
        {{"\n\nfirst line\nsecond line"}, "first line"},
        {{"SYS/REM\tA  B"}, "SYS-REM A B"},
        {{"../../etc/passwd"}, "-..-etc-passwd"},
        {{".hidden"}, "hidden"},
        {{"caf\xc3\xa9 \xff"}, "caf\xc3\xa9 \xef\xbf\xbd"},
        {{std::string(150, 'x')}, std::string(100, 'x')},
        {{std::string(60, 'x') + std::string(60, 'a') + "\xc3\xa9"}, std::string(60, 'x') + std::string(40, 'a')},
        {{std::string(99, 'x') + "\xc3\xa9\xc3\xa9"}, std::string(99, 'x') + "\xc3\xa9"},
        // Whole characters within 200 bytes, so that a name with its
        // extension stays a name the file system takes.
        {{Repeat("\xe2\x82\xac", 100)}, Repeat("\xe2\x82\xac", 66)},
        {{Repeat("\xf0\x9f\x93\xa6", 100)}, Repeat("\xf0\x9f\x93\xa6", 50)},
        {{Repeat("\xc3\x85", 100)}, Repeat("\xc3\x85", 100)},
        {{}, "labels"},
        {{" ", "."}, "labels"},
        // No character that turns the reading direction: this would show
        // as "..exe.pdf" read backwards, a name made to mislead.
        {{"\xe2\x81\xa8.\xe2\x80\xae..fdp.exe"}, "fdp.exe"},
        {{"A\xe2\x80\xaa" "B\xe2\x80\xab" "C\xe2\x80\xac" "D\xe2\x80\xad" "E\xe2\x80\xae" "F\xe2\x81\xa6" "G\xe2\x81\xa7"
          "H\xe2\x81\xa9" "I\xef\xbb\xbf" "J"},
         "ABCDEFGHIJ"},
    };
    for (const auto& [texts, stem] : cases) {
        TfrxReport r;
        // Each text gets a page of its own, so a row with several texts tests moving on to the
        // next page, and the row without texts a report without pages.
        for (const std::string& t : texts) test::AddTapePage(r, 9, 40, t);
        EXPECT_EQ(ReportFileStem(r), stem) << (texts.empty() ? "(no pages)" : texts.front());
    }
}

TEST(ReportExport, UniquePdfNeverReplacesAFile) {
    TTempDir dir("qm-unique");
    TfrxReport r;
    test::AddTapePage(r, 9, 40, "X");
    WriteAll(dir / "X.pdf", "mine");
    // A check that follows links would find no file behind this one and take the name for free, so
    // "X (2).pdf" must be skipped for the link itself.
    ASSERT_EQ(symlink("nowhere", (dir / "X (2).pdf").c_str()), 0);   // a dangling link is taken too
    EXPECT_EQ(ExportPdfUnique(r, dir.Str(), "X"), dir / "X (3).pdf");
    // A slash at the end of the folder must not be doubled in the returned path. The number goes
    // up to 4 because the call before has just created "X (3).pdf".
    EXPECT_EQ(ExportPdfUnique(r, dir.Str() + "/", "X"), dir / "X (4).pdf");
    EXPECT_EQ(ExportPdfUnique(r, dir.Str(), "Y"), dir / "Y.pdf");
    EXPECT_EQ(ReadAll(dir / "X.pdf"), "mine");
    EXPECT_EQ(ReadAll(dir / "X (3).pdf").rfind("%PDF-", 0), 0u);
    // The full listing also shows that no temporary file stays behind. "X.pdf" comes after the
    // numbered names because a space sorts before a dot.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"X (2).pdf", "X (3).pdf", "X (4).pdf", "X.pdf", "Y.pdf"}));
}

} // namespace
} // namespace qm
