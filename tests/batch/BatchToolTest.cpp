// quillmark-batch end to end: the real program, run with arguments and stdin,
// its outputs read back with the tools a script would use (python3's json,
// pdfinfo).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batch/BatchRun.h"
#include "support/PdfInfo.h"
#include "labels/Labels.Pages.h"
#include "report/ReportModel.h"

namespace {

using namespace batchtest;
namespace fs = std::filesystem;

// Width the label's text cell must get: its text in the given size, 1 unit of
// gap on each side, as the tape label builders measure it.
double CellWidth(const std::string& text, double size) {
    // Measured with the report's own memo class instead of a fixed figure, so the expected width
    // follows the same text measurement as the labels.
    qm::TfrxMemoView m;
    m.Font.Size = size;
    m.GapX = 1;
    m.Text = text;
    return m.CalcWidth();
}

// Escapes only the quote and the backslash and copies other bytes as they are, which matches
// json.dumps with ensure_ascii=False for non-ASCII text. Texts with control characters do not fit
// here, because json.dumps would write those as escapes.
std::string JsonString(const std::string& s) {
    std::string o = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') o += '\\';
        o += c;
    }
    return o + "\"";
}

// Expected leaves of one simple label page; '#' stands for a number given in
// Numbers at the same index.
struct TLeaf {
    std::string Path;
    // An empty JSON string is still two quote characters here, so it is not mistaken for the
    // number marker.
    std::string Text;   // exact JSON text of a string/bool leaf; empty for a number
    double Number = 0;
};

// Compares by position, so a change in the order of the keys fails as well as a change of value.
// The size check comes first because the loop indexes got by want's length; a failed ASSERT leaves
// this function, not the calling test.
void ExpectLeaves(const std::vector<std::string>& got, const std::vector<TLeaf>& want) {
    ASSERT_EQ(got.size(), want.size()) << "keys differ";
    for (std::size_t i = 0; i < want.size(); ++i) {
        const std::string& line = got[i];
        // Splits at the first '=', so one inside a label's text stays part of the value.
        const std::size_t eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << line;
        EXPECT_EQ(line.substr(0, eq), want[i].Path);
        const std::string value = line.substr(eq + 1);
        // A number may be off by 0.00006, so a figure rounded to four decimals, at most 0.00005
        // away, still passes.
        if (want[i].Text.empty())
            EXPECT_NEAR(std::stod(value), want[i].Number, 6e-5) << want[i].Path;
        else
            EXPECT_EQ(value, want[i].Text) << want[i].Path;
    }
}

// The 9 mm figures by hand; on 12 mm tape a line whose accents or
// descenders reach past what the printer prints is moved, and made smaller
// where it is higher than that (Labels.Pages): its size and place there are
// the builder's.
std::vector<TLeaf> SimplePage(int page, const std::string& text, bool tape12) {
    // The heights are the paper less its vertical margins: 9 - 1 - 1 = 7 mm and 12 - 0 - 1 = 11
    // mm, turned into report units by fr01cm.
    double size = tape12 ? 30 : 16, top = 0, height = (tape12 ? 11 : 7) * qm::fr01cm;
    if (tape12) {
        qm::TfrxReport built;
        qm::AddTextLabel12mm(built, text, 30);
        const qm::TfrxMemoView& m = *built.Page(0).Memos()[0];
        size = m.Font.Size;
        top = m.Top;
        height = m.Height;
    }
    // Has to follow the 12 mm branch, since the builder may have reduced the size and the width
    // depends on it.
    const double w = CellWidth(text, size);
    const std::string p = "pages[" + std::to_string(page) + "].";
    const std::string c = p + "cells[0].";
    // The leaves stand in the order the program writes them, as ExpectLeaves needs. Of the 8 mm
    // added to the text's width, 2 are the side margins and 6 leave 3 on each side of the cell,
    // hence its left of 3 mm.
    return {
        {p + "orientation", "\"landscape\""},
        {p + "paperWidth", "", w / qm::fr01cm + 8},
        {p + "paperHeight", "", tape12 ? 12.0 : 9.0},
        {p + "margins.left", "", 1},
        {p + "margins.right", "", 1},
        {p + "margins.top", "", tape12 ? 0.0 : 1.0},
        {p + "margins.bottom", "", 1},
        {c + "left", "", 3 * qm::fr01cm},
        {c + "top", "", top},
        {c + "width", "", w},
        {c + "height", "", height},
        {c + "text", JsonString(text)},
        {c + "fontSize", "", size},
        {c + "bold", "false"},
        {c + "hAlign", "\"center\""},
        {c + "vAlign", "\"center\""},
        {c + "gapX", "", 1},
        {c + "wordWrap", "true"},
        {c + "align", "\"center\""},
        {c + "frame", "false"},
    };
}

// SizeArgs go into the command line as they stand, and Tape12 selects the figures SimplePage
// expects for them.
struct TSizeCase {
    std::vector<std::string> SizeArgs;
    bool Tape12;
};
// GoogleTest finds this function through the argument's namespace, so it must stay beside
// TSizeCase; without it a failing case would be shown as raw bytes instead of "--size 12mm".
void PrintTo(const TSizeCase& c, std::ostream* os) {
    *os << (c.SizeArgs.empty() ? "default size" : c.SizeArgs[0] + (c.SizeArgs.size() > 1 ? " " + c.SizeArgs[1] : ""));
}

class SimpleJson : public ::testing::TestWithParam<TSizeCase> {};

TEST_P(SimpleJson, PagesAsTheDialogBuildsThem) {
    // The second text needs JSON escapes and holds multi-byte UTF-8. The empty third one must
    // still give a page when it comes as an argument, whereas an empty stdin line gives none.
    const std::vector<std::string> texts = {"CBG-KBTX OFSO 0001 (24)", "Rack \"A\" \\ Bay 2 \xe2\x80\x93 \xc3\xa9", ""};
    std::vector<std::string> args = {"simple", "--json"};
    args.insert(args.end(), GetParam().SizeArgs.begin(), GetParam().SizeArgs.end());
    args.push_back("--");
    args.insert(args.end(), texts.begin(), texts.end());
    const TResult r = Batch(args);
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    // One leaf for the format's number, then 20 for each page: three texts make 61 lines to match.
    std::vector<TLeaf> want = {{"quillmarkReport", "", 1}};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto page = SimplePage(int(i), texts[i], GetParam().Tape12);
        want.insert(want.end(), page.begin(), page.end());
    }
    ExpectLeaves(FlattenJson(r.Out), want);
}

// Running without a size must give the same pages as 9mm, and both spellings of the option, with a
// space and with '=', must be accepted.
INSTANTIATE_TEST_SUITE_P(Sizes, SimpleJson,
                         ::testing::Values(TSizeCase{{}, false}, TSizeCase{{"--size", "9mm"}, false},
                                           TSizeCase{{"--size", "12mm"}, true}, TSizeCase{{"--size=12mm"}, true}));

// The texts of the pages, in order.
std::vector<std::string> PageTexts(const std::string& json) {
    std::vector<std::string> texts;
    for (const std::string& l : FlattenJson(json)) {
        const std::string key = ".cells[0].text=";
        // The path stands before the value on each line, so for a page's first cell this finds the
        // real key even if the label's text contains the same characters.
        const std::size_t at = l.find(key);
        if (at != std::string::npos) texts.push_back(l.substr(at + key.size()));
    }
    return texts;
}

// The mixed line breaks in the second case split into A, B, two empty lines, C and D, so four
// pages are expected.
TEST(SimpleTexts, FromArgumentsOrStdinLines) {
    struct Case {
        std::vector<std::string> Args;
        std::string Stdin;
        std::vector<std::string> Texts;  // as JSON strings
    } cases[] = {
        {{}, "A\nB\nC\n", {"\"A\"", "\"B\"", "\"C\""}},
        // CR LF, lone CR, no final line break; empty lines print nothing
        {{}, "A\r\nB\r\n\r\n\nC\rD", {"\"A\"", "\"B\"", "\"C\"", "\"D\""}},
        {{}, "  padded  \n", {"\"  padded  \""}},
        // texts on the command line win over stdin
        {{"X", "Y"}, "A\n", {"\"X\"", "\"Y\""}},
        // after -- nothing is an option or a field
        {{"--", "--json", "Port=3"}, "", {"\"--json\"", "\"Port=3\""}},
        // not an identifier before '=': a text
        {{"1=2", "=x"}, "", {"\"1=2\"", "\"=x\""}},
    };
    for (const Case& c : cases) {
        // The case's arguments follow --json, so the output format is already chosen when a case
        // passes "--" and then "--json" as a text.
        std::vector<std::string> args = {"simple", "--json"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TResult r = Batch(args, c.Stdin);
        // The texts are only worth comparing after a successful run; a failure here ends the test
        // and skips the remaining cases.
        ASSERT_EQ(r.Code, 0) << c.Stdin << r.Err;
        EXPECT_EQ(PageTexts(r.Out), c.Texts) << c.Stdin;
    }
}

// Exit code 2 is expected when there is nothing to print, and 1 for a wrong command line or an
// output that cannot be written. Input made only of line breaks counts as nothing to print, just
// like empty input.
TEST(SimpleExitCodes, RefusalsAndErrors) {
    const std::string noTexts = "No label texts: give them as arguments or one per line on stdin\n";
    struct Case {
        std::vector<std::string> Args;
        std::string Stdin;
        int Code;
        std::string Err;  // exact stderr when Exact, else a part of it
        bool Exact;
    } cases[] = {
        {{"simple", "--json"}, "", 2, noTexts, true},
        {{"simple", "--json"}, "\n\r\n\n", 2, noTexts, true},
        {{"nosuch", "--json", "A"}, "", 1, "quillmark-batch: unknown kind \"nosuch\"; kinds: ", false},
        {{"simple", "A"}, "", 1, "quillmark-batch: no output", false},
        {{}, "", 1, "quillmark-batch: no label kind given", false},
        {{"simple", "--size", "10mm", "--json", "A"}, "", 1, "quillmark-batch: --size takes 9mm or 12mm", false},
        {{"simple", "--json", "--size"}, "", 1, "--size needs a value", false},
        {{"simple", "--json=yes", "A"}, "", 1, "--json takes no value", false},
        {{"simple", "--size=12", "--json", "A"}, "", 1, "--size takes 9mm or 12mm, not \"12\"", false},
        {{"simple", "--bogus", "--json", "A"}, "", 1, "unknown option \"--bogus\"", false},
        {{"simple", "--json", "--pdf", "x.pdf", "A"}, "", 1, "only one output", false},
        {{"simple", "--json", "--printer", "P", "A"}, "", 1, "--printer goes with --print", false},
        {{"simple", "Port=3", "--json"}, "", 1, "simple takes no fields", false},
        {{"simple", "--pdf", "/nonexistent-dir/x.pdf", "A"}, "", 1, "quillmark-batch: ", false},
    };
    for (const Case& c : cases) {
        const TResult r = Batch(c.Args, c.Stdin);
        // The cases share one loop, so the joined arguments tell which command line failed.
        std::string what;
        for (const auto& a : c.Args) what += a + " ";
        EXPECT_EQ(r.Code, c.Code) << what << r.Err;
        if (c.Exact)
            EXPECT_EQ(r.Err, c.Err) << what;
        else
            EXPECT_NE(r.Err.find(c.Err), std::string::npos) << what << ": " << r.Err;
        // A refused run must leave stdout empty, so that a script reading it does not take part of
        // a document for a result.
        if (c.Code != 0) {
            EXPECT_EQ(r.Out, "") << what;
        }
    }
}

TEST(SimplePrint, AnUnreachablePrintServerIsAnError) {
    // The child inherits this process's environment.
    ::setenv("CUPS_SERVER", "/nonexistent/quillmark/cups.sock", 1);
    // The variable has to be set before this call, as the child gets its environment at the spawn,
    // and is removed right after so that later tests do not inherit it.
    const TResult r = Batch({"simple", "--print", "--printer", "qm-pdf", "A"});
    ::unsetenv("CUPS_SERVER");
    EXPECT_EQ(r.Code, 1);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the program's name.
    EXPECT_EQ(r.Err.rfind("quillmark-batch: ", 0), 0u) << r.Err;
    EXPECT_NE(r.Err.find("CUPS"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
}

TEST(SimpleLimits, AJobOverThePageLimitIsRefusedCleanly) {
    std::string in;
    // Each line is one page, so the count must stay above TfrxReport::kMaxPages; if that limit is
    // raised past 200000, the job is no longer refused and this test fails.
    for (int i = 0; i < 200000; ++i) in += "L" + std::to_string(i) + "\n";
    const TResult r = Batch({"simple", "--json"}, in);
    EXPECT_EQ(r.Code, 1) << r.Err;
    EXPECT_NE(r.Err.find("quillmark-batch: "), std::string::npos);
    // The message has to state the limit itself, taken from the constant so that the test follows
    // a change of it.
    EXPECT_NE(r.Err.find(std::to_string(qm::TfrxReport::kMaxPages)), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
}

using qm::test::PdfInfo;
using qm::test::TPdfInfo;

TEST(SimplePdf, OnePagePerLabelAtTheLabelsSize) {
    struct Case { std::string Size; double HeightMm; } cases[] = {{"9mm", 9}, {"12mm", 12}};
    for (const Case& c : cases) {
        TTempDir d;
        const fs::path pdf = d.Path() / "labels.pdf";
        const TResult r = Batch({"simple", "--size", c.Size, "--pdf", pdf.string()}, "CBG-KBTX\nOFSO 0001\nX\n");
        ASSERT_EQ(r.Code, 0) << r.Err;
        EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");
        const TPdfInfo info = PdfInfo(pdf.string());
        EXPECT_EQ(info.Pages, 3);
        // Stops the test before the loop below reads three sizes from a shorter list.
        ASSERT_EQ(info.Sizes.size(), 3u);
        // PDF sizes are in points, 72 to the inch of 25.4 mm: 9 mm is about 25.51 pt and 12 mm
        // about 34.02 pt.
        const double ptPerMm = 72 / 25.4;
        // The full size of 30 is assumed for 12 mm tape, which suits these capitals and digits. A
        // text that the builder makes smaller would need its size read back, as SimplePage does.
        const double widths[] = {CellWidth("CBG-KBTX", c.Size == "9mm" ? 16 : 30),
                                 CellWidth("OFSO 0001", c.Size == "9mm" ? 16 : 30),
                                 CellWidth("X", c.Size == "9mm" ? 16 : 30)};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(info.Sizes[i].W, (widths[i] / qm::fr01cm + 8) * ptPerMm, 0.01) << c.Size << " " << i;
            EXPECT_NEAR(info.Sizes[i].H, c.HeightMm * ptPerMm, 0.01) << c.Size << " " << i;
        }
        // Nothing left beside the target.
        EXPECT_EQ(std::distance(fs::directory_iterator(d.Path()), fs::directory_iterator()), 1);
    }
}

TEST(SimplePng, OneFilePerLabelInAFolderMadeOnDemand) {
    TTempDir d;
    // Neither folder exists yet, so the program has to create the parent as well.
    const fs::path dir = d.Path() / "new" / "pngs";
    const TResult r = Batch({"simple", "--png", dir.string(), "A", "B", "C"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    for (const char* name : {"label-0001.png", "label-0002.png", "label-0003.png"})
        EXPECT_EQ(ReadAll(dir / name).substr(0, 8), "\x89PNG\r\n\x1a\n") << name;
    // Three labels must give exactly the numbers 1 to 3, without a file for an extra page.
    EXPECT_FALSE(fs::exists(dir / "label-0004.png"));
}

TEST(SimpleBadInput, OddTextsMakeAValidPdf) {
    const std::vector<std::string> texts = {
        "\xf0\x9f\x93\xa1\xf0\x9f\x94\x8c emoji",            // emoji
        "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 123 \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7",  // right to left
        "e\xcc\x81\xcc\x81\xcc\x81 a\xcd\xa2" "b",                  // combining marks
        "tab\there\x01\x07\x1b[0m bell",         // control characters
        "bad \xff\xfe utf-8 \xc3",                   // invalid UTF-8
        std::string(500, 'W'),                                    // very long (2.7 m)
        "[Page#] [Date] {x}",                                     // looks like an expression
    };
    TTempDir d;
    const fs::path pdf = d.Path() / "odd.pdf";
    // The "--" makes the program take what follows as texts, whatever characters they start with
    // or contain.
    std::vector<std::string> args = {"simple", "--pdf", pdf.string(), "--"};
    args.insert(args.end(), texts.begin(), texts.end());
    const TResult r = Batch(args);
    ASSERT_EQ(r.Code, 0) << r.Err;
    // Odd input must not cost or add a page: each text, however broken, still gets its own.
    EXPECT_EQ(PdfInfo(pdf.string()).Pages, int(texts.size()));
    // The JSON carries the same texts (made valid UTF-8) to a strict parser.
    args[1] = "--json";
    // With the option replaced and the file name removed, the command reads simple, --json, -- and
    // the same texts.
    args.erase(args.begin() + 2);
    const TResult j = Batch(args);
    ASSERT_EQ(j.Code, 0) << j.Err;
    // Only the count is compared, because invalid bytes do not come back as they were given. The
    // parser itself rejects invalid UTF-8 and raw control characters, so reading the output at all
    // is part of the check.
    EXPECT_EQ(PageTexts(j.Out).size(), texts.size());
}

TEST(BatchHelp, DocumentsOutputsExitCodesAndKinds) {
    const TResult r = Batch({"--help"});
    ASSERT_EQ(r.Code, 0);
    // The line breaks around "simple:" require it to stand on a line of its own, as the heading of
    // that kind's section, and not just within a sentence.
    for (const char* part : {"--pdf FILE", "--png DIR", "--json", "--print", "--printer NAME", "--size 9mm|12mm",
                             "--yes", "--csv FILE", "Exit status", "\nsimple:\n"})
        EXPECT_NE(r.Out.find(part), std::string::npos) << part;
    const TResult v = Batch({"--version"});
    EXPECT_EQ(v.Code, 0);
    EXPECT_EQ(v.Out.rfind("quillmark-batch ", 0), 0u) << v.Out;
}

} // namespace
