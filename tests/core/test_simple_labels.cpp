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

// Text is a std::string, not a C string, so that a case can give an explicit length and carry a
// NUL inside.
struct TSplitCase {
    const char* Name;
    std::string Text;
    Lines Expected;
};

// A break ends a line instead of separating two, so "A\n" is one line and "A\n\n" is "A" plus an
// empty one. In "A\r\n\r\n\n\r\rB" the first CR LF ends "A", then CR LF, LF, CR and CR each end an
// empty line, which gives four empty texts before "B".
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
        // The same lines when the text arrives in two pieces, cut anywhere
        // (a CR LF cut in two is still one break).
        for (std::size_t cut = 0; cut <= c.Text.size(); ++cut) {
            // Each cut gets its own splitter, because a splitter carries state from one Feed to
            // the next. With "A\r\nB" cut at 2, the CR ends the first piece and the LF opens the
            // second, and still no empty line may appear. Cuts at 0 and at the full size feed an
            // empty piece.
            Lines got;
            const TLineSplitter::TOnLine keep = [&got](std::string& line) { got.push_back(line); };
            TLineSplitter split;
            split.Feed(std::string_view(c.Text).substr(0, cut), keep);
            split.Feed(std::string_view(c.Text).substr(cut), keep);
            // Finish hands out a last line that no break has ended, such as "D" in "A\r\nB\nC\rD".
            // After a final break it must add nothing.
            split.Finish(keep);
            EXPECT_EQ(got, c.Expected) << "cut at " << cut;
        }
    }
}

// Lines of a stream, which may also end at U+2028 and U+2029, whose three
// bytes may come in different pieces.
TEST(SplitLines, AStreamMayAlsoBreakAtLineAndParagraphSeparators) {
    // The literals are split before "B" because B is a hex digit and would otherwise be read as
    // part of the \xa8 escape. The later cases share lead or tail bytes with the separators, so a
    // match on part of the sequence would lose text.
    const TSplitCase cases[] = {
        {"LineSeparator", "A\xe2\x80\xa8" "B", {"A", "B"}},
        {"ParagraphSeparatorAtTheEnd", "A\xe2\x80\xa9", {"A"}},
        {"SeparatorThenLf", "A\xe2\x80\xa8\nB", {"A", "", "B"}},
        {"OtherCharactersOfTheBlockKept", "\xe2\x80\xa6\xe2\x82\xac\xc2\xa9", {"\xe2\x80\xa6\xe2\x82\xac\xc2\xa9"}},
        {"LoneTailBytesKept", "\xa8\xa9x\x80\xa8", {"\xa8\xa9x\x80\xa8"}},
        {"BrokenLeadBeforeABreak", "A\xe2\x80\nB", {"A\xe2\x80", "B"}},
    };
    for (const TSplitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (std::size_t cut = 0; cut <= c.Text.size(); ++cut) {
            // Two cuts make three pieces, enough to put each byte of a separator in its own piece:
            // cuts 2 and 3 in the first case give "A\xe2", "\x80" and "\xa8" followed by "B".
            for (std::size_t cut2 = cut; cut2 <= c.Text.size(); ++cut2) {
                Lines got;
                const TLineSplitter::TOnLine keep = [&got](std::string& line) { got.push_back(line); };
                // The argument true turns on the breaks at U+2028 and U+2029.
                TLineSplitter split(true);
                const std::string_view text(c.Text);
                split.Feed(text.substr(0, cut), keep);
                split.Feed(text.substr(cut, cut2 - cut), keep);
                split.Feed(text.substr(cut2), keep);
                split.Finish(keep);
                EXPECT_EQ(got, c.Expected) << "cut at " << cut << " and " << cut2;
            }
        }
    }
    // A pasted text knows no such breaks.
    EXPECT_EQ(SplitLines("A\xe2\x80\xa8" "B"), (Lines{"A\xe2\x80\xa8" "B"}));
}

// Each page as "tape x length|text".
Lines Pages(const TfrxReport& r) {
    // The font size follows the text as a last field. Only the first memo of a page is read, so
    // each page passed in must have at least one.
    Lines out;
    for (const auto& p : r.Pages())
        out.push_back(std::to_string(p->PaperHeight) + "x" + std::to_string(p->PaperWidth) + "|" +
                      p->Memos()[0]->Text + "|" + std::to_string(p->Memos()[0]->Font.Size));
    return out;
}

// Empty and repeated texts keep their own pages, so four texts give four pages in list order. The
// expected report is built by calling the label functions directly, which ties size 0 to 9 mm at
// 16 pt and size 1 to 12 mm at 30 pt.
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
        // This earlier page must be gone afterwards: AddPages replaces the content of the report
        // and does not append to it.
        AddTextLabel9mm(report, "the last job", 16);
        simple::AddPages(texts, size, report);
        EXPECT_EQ(Pages(report), Pages(expected));
    }
}

TEST(SimpleLabelsPages, NoValidSizeShowsTheMessageOncePerTextAndMakesNoPage) {
    // The seam is not passed to the code under test but still records its messages and previews,
    // so it has to exist before the call.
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
    // Two pages, not three: a list with texts replaces the old job, while the empty list above
    // neither cleared it nor opened a preview.
    EXPECT_EQ(report.PageCount(), 2u);
}

TEST(SimpleLabelsPages, ListOverThePageLimitIsRefusedBeforeTheReportIsCleared) {
    test::TScriptedSeam ui;
    // One text more than the limit, the smallest list that must be refused.
    const Lines texts(TfrxReport::kMaxPages + 1, "A");
    TfrxReport report;
    AddTextLabel9mm(report, "the last job", 16);
    EXPECT_THROW(simple::Build(texts, 0, report), EReportError);
    EXPECT_EQ(ui.Previews, 0);
    // An assertion that stops the test here, since the next line reads page 0.
    ASSERT_EQ(report.PageCount(), 1u);
    EXPECT_EQ(report.Page(0).Memos()[0]->Text, "the last job");
}

} // namespace
} // namespace qm
