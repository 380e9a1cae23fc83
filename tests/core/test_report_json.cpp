// The report as JSON for scripts: the exact text for a small report.
#include "report/ReportJson.h"
#include "report/Errors.h"
#include "report/ReportModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace qm {
namespace {

TEST(ReportJson, SmallReportGivesExactlyThisText) {
    TfrxReport r;
    TfrxReportPage& tape = r.NewPage();
    tape.SetOrientation(poLandscape);
    tape.PaperHeight = 9;
    tape.PaperWidth = 34.4583;
    tape.LeftMargin = tape.RightMargin = tape.TopMargin = tape.BottomMargin = 1;

    TfrxMemoView& a = tape.AddMemo();
    a.SetBounds(3 * fr01cm, 0, 100, 7 * fr01cm);
    a.Font.Size = 16;
    a.HAlign = haCenter;
    a.VAlign = vaCenter;
    a.GapX = 1;
    a.Align = baCenter;
    a.Text = "He said \"hi\" \\ [x] <b>\n\t\x01\x1f caf\xc3\xa9 \xf0\x9f\x93\xa1";

    TfrxMemoView& b = tape.AddMemo();
    b.SetBounds(-0.0, 1.0 / 3, 13.83307087, 2.5);
    b.Font.Bold = true;
    b.Font.Size = 8;
    b.HAlign = haRight;
    b.WordWrap = false;
    b.Frame.AllSides = true;

    r.NewPage();   // A4 portrait, engine defaults, no cells

    const std::string expected =
        "{\"quillmarkReport\":1,\"pages\":["
        "{\"orientation\":\"landscape\",\"paperWidth\":34.4583,\"paperHeight\":9.0000,"
        "\"margins\":{\"left\":1.0000,\"right\":1.0000,\"top\":1.0000,\"bottom\":1.0000},\"cells\":["
        "{\"left\":11.3386,\"top\":0.0000,\"width\":100.0000,\"height\":26.4567,"
        "\"text\":\"He said \\\"hi\\\" \\\\ [x] <b>\\n\\t\\u0001\\u001f caf\xc3\xa9 \xf0\x9f\x93\xa1\","
        "\"fontSize\":16.0000,\"bold\":false,\"hAlign\":\"center\",\"vAlign\":\"center\",\"gapX\":1.0000,"
        "\"wordWrap\":true,\"align\":\"center\",\"frame\":false},"
        "{\"left\":0.0000,\"top\":0.3333,\"width\":13.8331,\"height\":2.5000,\"text\":\"\","
        "\"fontSize\":8.0000,\"bold\":true,\"hAlign\":\"right\",\"vAlign\":\"top\",\"gapX\":2.0000,"
        "\"wordWrap\":false,\"align\":\"none\",\"frame\":true}]},"
        "{\"orientation\":\"portrait\",\"paperWidth\":210.0000,\"paperHeight\":297.0000,"
        "\"margins\":{\"left\":10.0000,\"right\":10.0000,\"top\":10.0000,\"bottom\":10.0000},\"cells\":[]}"
        "]}";
    EXPECT_EQ(ReportToJson(r), expected);
}

TEST(ReportJson, OddValuesStayValidJson) {
    TfrxReport r;
    EXPECT_EQ(ReportToJson(r), "{\"quillmarkReport\":1,\"pages\":[]}");
    TfrxMemoView& m = r.NewPage().AddMemo();
    m.Left = NAN;
    m.Top = INFINITY;
    m.Width = -1e-9;                   // rounds to minus zero
    m.Text = "bad\xff" "byte";
    const std::string json = ReportToJson(r);
    EXPECT_NE(json.find("\"left\":null,\"top\":null,\"width\":0.0000,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"text\":\"bad\xef\xbf\xbd" "byte\""), std::string::npos) << json;
}

TEST(ReportJson, HugeNumbersAreWrittenInFull) {
    // Far beyond any label, but still finite: every digit must reach the text.
    TfrxReport r;
    TfrxReportPage& p = r.NewPage();
    p.PaperWidth = 1e300;
    p.PaperHeight = -1.7976931348623157e308;
    const std::string json = ReportToJson(r);
    for (const auto& [key, want] : {std::pair{"\"paperWidth\":", 1e300},
                                    std::pair{"\"paperHeight\":", -1.7976931348623157e308}}) {
        SCOPED_TRACE(key);
        const std::size_t at = json.find(key);
        ASSERT_NE(at, std::string::npos) << json;
        const char* start = json.c_str() + at + std::strlen(key);
        char* end = nullptr;
        EXPECT_EQ(std::strtod(start, &end), want);
        ASSERT_NE(end, start);
        EXPECT_EQ(std::string(end - 5, end + 1), ".0000,");
    }
}


// A streamed report hands each page to the JSON writer as soon as the next
// one is started, and lets go of its cells: the document comes out in
// pieces, the same text as written from the whole report, and a fractional
// font size keeps its four decimals.
TEST(ReportJson, StreamedPagesGiveTheSameDocument) {
    auto build = [](TfrxReport& r) {
        for (int i = 0; i < 3000; ++i) {
            TfrxReportPage& p = r.NewPage();
            TfrxMemoView& m = p.AddMemo();
            m.SetBounds(i, 1, 2, 3);
            m.Font.Size = i % 2 ? 14.5 : 16;
            m.Text = "LABEL " + std::to_string(i);
        }
    };
    TfrxReport whole;
    build(whole);
    const std::string expected = ReportToJson(whole);
    ASSERT_NE(expected.find("\"fontSize\":14.5000,"), std::string::npos);

    std::string streamed;
    std::size_t pieces = 0;
    TReportJsonWriter writer([&](const char* data, std::size_t n) { streamed.append(data, n); ++pieces; });
    TfrxReport r;
    r.StreamPages(&writer);
    build(r);
    EXPECT_LT(streamed.size(), expected.size());   // written while the pages were made
    EXPECT_GT(pieces, 1u);
    EXPECT_THROW(r.Page(0), std::out_of_range);      // handed over and freed
    EXPECT_EQ(r.Page(2999).Memos().size(), 1u);      // the last one is still being made
    r.FlushPages();
    writer.Finish();
    EXPECT_EQ(streamed, expected);
    EXPECT_EQ(r.PageCount(), 3000u);                 // still counted
    EXPECT_TRUE(r.Pages().empty());                  // none held
    // Pages that went out cannot be taken back.
    EXPECT_THROW(r.Clear(), EReportError);

    std::string empty;
    TReportJsonWriter none([&](const char* data, std::size_t n) { empty.append(data, n); });
    none.Finish();
    EXPECT_EQ(empty, "{\"quillmarkReport\":1,\"pages\":[]}");
}

} // namespace
} // namespace qm
