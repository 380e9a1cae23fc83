// The report's pages and cells: orientation, names, the page limit, layout.
#include "report/Errors.h"
#include "report/ReportModel.h"
#include "support/ScriptedSeam.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace qm {
namespace {

TEST(ReportModel, LandscapeSwapsPaperAndTurnsTheMargins) {
    TfrxReport r;
    TfrxReportPage& p = r.NewPage();
    EXPECT_EQ(p.Orientation(), poPortrait);
    EXPECT_EQ(p.PaperWidth, 210);
    EXPECT_EQ(p.PaperHeight, 297);
    p.LeftMargin = 1; p.RightMargin = 2; p.TopMargin = 3; p.BottomMargin = 4;

    p.SetOrientation(poLandscape);
    EXPECT_EQ(p.PaperWidth, 297);
    EXPECT_EQ(p.PaperHeight, 210);
    // A quarter turn: the top edge comes to the left.
    EXPECT_EQ(p.LeftMargin, 3);
    EXPECT_EQ(p.TopMargin, 2);
    EXPECT_EQ(p.RightMargin, 4);
    EXPECT_EQ(p.BottomMargin, 1);

    // Asking again for the orientation the page has changes nothing.
    p.SetOrientation(poLandscape);
    EXPECT_EQ(p.PaperWidth, 297);
    EXPECT_EQ(p.LeftMargin, 3);

    p.SetOrientation(poPortrait);
    EXPECT_EQ(p.PaperWidth, 210);
    EXPECT_EQ(p.PaperHeight, 297);
    EXPECT_EQ(p.LeftMargin, 1);
    EXPECT_EQ(p.RightMargin, 2);
    EXPECT_EQ(p.TopMargin, 3);
    EXPECT_EQ(p.BottomMargin, 4);
}

TEST(ReportModel, NamesAreUniqueAcrossPagesAndStartAgainAfterClear) {
    TfrxReport r;
    for (int round = 0; round < 2; ++round) {
        TfrxReportPage& p1 = r.NewPage();
        TfrxMemoView& a = p1.AddMemo();
        TfrxMemoView& b = p1.AddMemo();
        TfrxReportPage& p2 = r.NewPage();
        TfrxMemoView& c = p2.AddMemo();
        EXPECT_EQ(p1.Name(), "Page1");
        EXPECT_EQ(p2.Name(), "Page2");
        EXPECT_EQ(a.Name(), "Memo1");
        EXPECT_EQ(b.Name(), "Memo2");
        EXPECT_EQ(c.Name(), "Memo3");   // numbered across the whole report
        EXPECT_EQ(r.PageCount(), 2u);
        EXPECT_EQ(&r.Page(0), &p1);     // creation order is print order
        EXPECT_EQ(p1.Memos().front().get(), &a);
        r.Clear();
        EXPECT_EQ(r.PageCount(), 0u);
    }
    // Bases are counted apart from each other.
    EXPECT_EQ(r.UniqueName("Title"), "Title1");
    EXPECT_EQ(r.UniqueName("Title"), "Title2");
    EXPECT_EQ(r.UniqueName("Page"), "Page1");
}

// Jobs gathered into one report (quillmark-batch --csv): each job's pages
// join the end under the report's own names, and what is added later to a
// page moved over is numbered by the report it is in now.
TEST(ReportModel, AppendedPagesJoinTheEndUnderTheReportsNames) {
    TfrxReport all, job;
    all.NewPage().AddMemo().Text = "first";
    for (const char* text : {"second", "third"}) {
        TfrxReportPage& p = job.NewPage();
        p.PaperWidth = 40;
        p.AddMemo().Text = text;
    }
    all.AppendPages(job);
    EXPECT_EQ(job.PageCount(), 0u);
    ASSERT_EQ(all.PageCount(), 3u);
    EXPECT_EQ(all.Page(1).PaperWidth, 40);
    std::vector<std::string> names, texts;
    for (const auto& p : all.Pages()) {
        names.push_back(p->Name());
        for (const auto& m : p->Memos()) names.push_back(m->Name()), texts.push_back(m->Text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(names, (std::vector<std::string>{"Page1", "Memo1", "Page2", "Memo2", "Page3", "Memo3"}));
    EXPECT_EQ(all.Page(2).AddMemo().Name(), "Memo4");
    EXPECT_EQ(all.NewPage().Name(), "Page4");
    // The emptied report starts its names again.
    EXPECT_EQ(job.NewPage().Name(), "Page1");

    // Pages that would pass the limit are refused, and none moves.
    TfrxReport full;
    for (std::size_t i = 0; i + 1 < TfrxReport::kMaxPages; ++i) full.NewPage();
    EXPECT_THROW(full.AppendPages(all), EReportError);
    EXPECT_EQ(full.PageCount(), TfrxReport::kMaxPages - 1);
    EXPECT_EQ(all.PageCount(), 4u);
}

TEST(ReportModel, PageLimitIsRefusedWithAMessage) {
    TfrxReport r;
    EXPECT_NO_THROW(r.CheckRoomFor(TfrxReport::kMaxPages));
    for (std::size_t n : {TfrxReport::kMaxPages + 1, std::numeric_limits<std::size_t>::max()}) {
        try {
            r.CheckRoomFor(n);
            ADD_FAILURE() << "no refusal for " << n;
        } catch (const EReportError& e) {
            EXPECT_NE(std::string(e.what()).find("at most 100000 pages"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(r.PageCount(), 0u);

    for (std::size_t i = 0; i < TfrxReport::kMaxPages; ++i) r.NewPage();
    EXPECT_EQ(r.Pages().back()->Name(), "Page100000");
    EXPECT_THROW(r.CheckRoomFor(1), EReportError);
    EXPECT_THROW(r.NewPage(), EReportError);
    EXPECT_EQ(r.PageCount(), TfrxReport::kMaxPages);
    r.Clear();
    EXPECT_NO_THROW(r.NewPage());
}

TEST(ReportModel, CentredCellSitsInTheMiddleOfThePrintableWidth) {
    TfrxReport r;
    TfrxReportPage& p = r.NewPage();
    p.SetOrientation(poLandscape);
    p.PaperHeight = 9;
    p.PaperWidth = 40;
    p.LeftMargin = p.RightMargin = p.TopMargin = p.BottomMargin = 1;
    TfrxMemoView& m = p.AddMemo();
    m.SetBounds(0, 0, 22 * fr01cm, 3.5 * fr01cm);
    EXPECT_NEAR(p.PrintableWidth(), 38 * fr01cm, 1e-9);
    EXPECT_DOUBLE_EQ(p.LayoutLeft(m), 0);
    m.Align = baCenter;
    EXPECT_NEAR(p.LayoutLeft(m), 8 * fr01cm, 1e-9);   // whatever its Left
    m.Left = 50;
    EXPECT_NEAR(p.LayoutLeft(m), 8 * fr01cm, 1e-9);
}

TEST(ReportModel, ShowReportHandsTheReportToThePreview) {
    test::TScriptedSeam ui;
    TfrxReport r;
    r.NewPage();
    const TfrxReport* shown = nullptr;
    ui.OnPreview = [&](TfrxReport& rep) { shown = &rep; };
    r.ShowReport(true);
    EXPECT_EQ(ui.Previews, 1);
    EXPECT_EQ(shown, &r);
}

} // namespace
} // namespace qm
