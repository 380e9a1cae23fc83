// Simple labels: a pasted text split into label texts, and the pages a list
// of texts prints.
#include "labels/Labels.Pages.h"
#include "labels/Simple.Labels.h"
#include "report/Errors.h"
#include "report/ReportModel.h"
#include "support/ScriptedSeam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using Lines = std::vector<std::string>;

struct TSplitCase {
    const char* Name;
    std::string Text;
    Lines Expected;
};

TEST(SplitLines, BreaksAtCrLfLfOrLoneCrAndKeepsTextsExactly) {
    const TSplitCase cases[] = {
        {"Empty", "", {}},
        {"OneLineNoBreak", "A", {"A"}},
        {"FinalLfAddsNothing", "A\n", {"A"}},
        {"FinalCrLfAddsNothing", "A\r\n", {"A"}},
        {"FinalCrAddsNothing", "A\r", {"A"}},
        {"ThreeKinds", "A\r\nB\nC\rD", {"A", "B", "C", "D"}},
        {"EmptyMiddleLine", "A\n\nC\n", {"A", "", "C"}},
        {"EmptyLinesOfEachKind", "A\r\n\r\n\n\r\rB", {"A", "", "", "", "", "B"}},
        // LF CR is two breaks; CR CR LF is a lone CR, then CR LF.
        {"LfCrIsTwoBreaks", "A\n\rB", {"A", "", "B"}},
        {"CrCrLf", "A\r\r\nB", {"A", "", "B"}},
        {"OnlyABreak", "\n", {""}},
        {"OnlyCrLf", "\r\n", {""}},
        {"TwoFinalBreaks", "A\n\n", {"A", ""}},
        {"LeadingBreak", "\nA", {"", "A"}},
        {"BlanksTabsAndCaseKept", "  a b \t\nÄrger  ", {"  a b \t", "Ärger  "}},
        {"NulInsideKept", std::string("A\0B\nC", 5), {std::string("A\0B", 3), "C"}},
        {"BrokenUtf8Kept", "\xC3\n\xE2\x82", {"\xC3", "\xE2\x82"}},
    };
    for (const TSplitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(SplitLines(c.Text), c.Expected);
    }
}

// Each page as "tape x length|text".
Lines Pages(const TfrxReport& r) {
    Lines out;
    for (const auto& p : r.Pages())
        out.push_back(std::to_string(p->PaperHeight) + "x" + std::to_string(p->PaperWidth) + "|" +
                      p->Memos()[0]->Text + "|" + std::to_string(p->Memos()[0]->Font.Size));
    return out;
}

TEST(SimpleLabelsPages, OnePagePerTextAtTheChosenSize) {
    const Lines texts = {"A", "", "B", "A"};
    for (int size : {0, 1}) {
        SCOPED_TRACE(size);
        TfrxReport expected;
        for (const auto& t : texts) {
            if (size == 0) AddTextLabel9mm(expected, t, 16);
            else AddTextLabel12mm(expected, t, 30);
        }
        TfrxReport report;
        AddTextLabel9mm(report, "the last job", 16);
        simple::AddPages(texts, size, report);
        EXPECT_EQ(Pages(report), Pages(expected));
    }
}

TEST(SimpleLabelsPages, NoValidSizeShowsTheMessageOncePerTextAndMakesNoPage) {
    test::TScriptedSeam ui;
    TfrxReport report;
    simple::AddPages({"A", "B", "C"}, -1, report);
    EXPECT_EQ(report.PageCount(), 0u);
    EXPECT_EQ(ui.Messages, (Lines{"Invalid label size", "Invalid label size", "Invalid label size"}));
}

TEST(SimpleLabelsPages, BuildLeavesTheReportAloneForAnEmptyList) {
    test::TScriptedSeam ui;
    TfrxReport report;
    AddTextLabel9mm(report, "the last job", 16);
    simple::Build({}, 0, report);
    EXPECT_EQ(ui.Previews, 0);
    EXPECT_EQ(report.PageCount(), 1u);
    simple::Build({"A", "B"}, 1, report);
    EXPECT_EQ(ui.Previews, 1);
    EXPECT_EQ(report.PageCount(), 2u);
}

TEST(SimpleLabelsPages, ListOverThePageLimitIsRefusedBeforeTheReportIsCleared) {
    test::TScriptedSeam ui;
    const Lines texts(TfrxReport::kMaxPages + 1, "A");
    TfrxReport report;
    AddTextLabel9mm(report, "the last job", 16);
    EXPECT_THROW(simple::Build(texts, 0, report), EReportError);
    EXPECT_EQ(ui.Previews, 0);
    ASSERT_EQ(report.PageCount(), 1u);
    EXPECT_EQ(report.Page(0).Memos()[0]->Text, "the last job");
}

} // namespace
} // namespace qm
