// quillmark-batch KIND --csv FILE: one job per data row, all rows' labels in
// one report in row order; a refused row stops the job before anything is
// written; a malformed or hostile file is refused with its line, or its row
// and column. Every run is bounded in time and address space, so that a hang
// or an unbounded read fails the test instead of the machine.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "batch/BatchRun.h"
#include "report/ReportModel.h"
#include "support/PdfInfo.h"

namespace {

using namespace batchtest;

// Put in front of the tool's own command line: timeout kills the run after 240 seconds with a
// signal that cannot be caught, and prlimit caps the address space at 1 GiB, a limit the tool
// inherits. The closing "--" ends prlimit's options, so what follows is taken as the command to
// run.
const std::vector<std::string> kLimits = {"timeout", "-s", "KILL", "240", "prlimit", "--as=1073741824", "--"};

// Both inserts go to the front, so the later one ends up first: the limits, then the tool, then
// the caller's arguments. Swapping them would start the tool without any limit.
TResult Bounded(std::vector<std::string> args, const std::string& in = "") {
    args.insert(args.begin(), QM_BATCH_EXE);
    args.insert(args.begin(), kLimits.begin(), kLimits.end());
    return Spawn(args, in);
}

// A CSV file written for one run.
class TCsvFile {
public:
    // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before a run opens the file. Binary mode keeps CR, LF and NUL bytes as the test wrote them.
    explicit TCsvFile(const std::string& bytes) : FPath(FDir.Path() / "rows.csv") {
        std::ofstream(FPath, std::ios::binary) << bytes;
    }
    std::string Path() const { return FPath.string(); }
    // How the tool names the file in its messages.
    std::string Named() const { return "\"" + Path() + "\""; }

private:
    // Has to stay declared before FPath: members are initialised in this order, and FPath is built
    // from FDir.Path().
    TTempDir FDir;
    fs::path FPath;
};

// The file option goes last, so args must not end in an option that still waits for its value. The
// file object is a named local and stays in scope until the run has returned.
TResult RunCsv(const std::string& csv, std::vector<std::string> args) {
    const TCsvFile f(csv);
    args.insert(args.end(), {"--csv", f.Path()});
    return Bounded(args);
}

// The pages of a --json run, each as python3 writes the page's JSON back:
// two runs made the same labels when these are equal.
std::vector<std::string> Pages(const TResult& r) {
    TTempDir d;
    const fs::path file = d.Path() / "doc.json";
    std::ofstream(file, std::ios::binary) << r.Out;
    // Sorted keys make the order of members irrelevant. json.dumps writes line breaks and
    // non-ASCII characters as escapes, so each page is exactly one line of output and can be split
    // with getline below.
    const TResult p = Spawn({"python3", "-c",
                             "import json, sys\n"
                             "for page in json.load(open(sys.argv[1], encoding='utf-8'))['pages']:\n"
                             "    print(json.dumps(page, sort_keys=True))\n",
                             file.string()});
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // If python3 fails, the test is marked failed and the caller goes on with whatever pages were
    // printed.
    EXPECT_EQ(p.Code, 0) << p.Err;
    std::vector<std::string> pages;
    std::istringstream s(p.Out);
    for (std::string l; std::getline(s, l);) pages.push_back(l);
    return pages;
}

// The pages the same rows make as jobs of their own, one after the other.
std::vector<std::string> PagesOfJobs(const std::string& kind, const std::vector<std::vector<std::string>>& jobs) {
    // Each inner list is the argument list of one separate run without --csv, which makes the
    // plain command line the yardstick for what a row should print. The fields come after --json,
    // so they may include options and "--".
    std::vector<std::string> all;
    for (const auto& fields : jobs) {
        std::vector<std::string> args{kind, "--json"};
        args.insert(args.end(), fields.begin(), fields.end());
        const TResult r = Bounded(args);
        EXPECT_EQ(r.Code, 0) << r.Err;
        for (const std::string& p : Pages(r)) all.push_back(p);
    }
    return all;
}

TEST(CsvJob, ASpreadsheetsRowsAreTheJobsOfTheirCellsInRowOrder) {
    // A byte-order mark, CR LF, header names in other cases, quoted cells and
    // an empty row, as a spreadsheet saves them. The route is the command
    // line's for every row; its distance is overridden by every row.
    const std::string csv = std::string(QM_FIXTURES) + "/csv/drawers.csv";
    const TResult r = Bounded({"3m-drawer", "--json", "--csv", csv, "Route=OFSU", "Distance=9"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    const std::vector<std::string> pages = Pages(r);
    EXPECT_EQ(pages, PagesOfJobs("3m-drawer", {
        {"Route=OFSU", "StacA=KBTX", "StacB=CBG", "CableID=1", "Fibers=24", "RemStac=CBG", "RemStartFib=1",
         "RemFibers=24", "Distance=1.5", "DrawerNo=2"},
        {"Route=OFSU", "StacA=KBTX", "StacB=CBG", "CableID=2", "Fibers=24", "RemStac=CBG", "RemStartFib=25",
         "RemFibers=24", "Distance=1.5", "DrawerNo=2"},
        {"Route=OFSU", "StacA=KBTX, OLD", "StacB=CBG", "CableID=3", "Fibers=12", "RemStac=CBG \"B\"",
         "RemStartFib=1", "RemFibers=12", "Distance=12.25", "DrawerNo=3"},
    }));
    // Two empty lists would be equal too, so the number is checked on its own: 3 rows of 4 pages
    // each.
    EXPECT_EQ(pages.size(), 12u);

    // The same report as a PDF, page for page.
    TTempDir d;
    const fs::path pdf = d.Path() / "drawers.pdf";
    // Neither Route nor Distance is given in this run, so the distances in the page text can only
    // come from the cells.
    const TResult p = Bounded({"3m-drawer", "--pdf", pdf.string(), "--csv", csv});
    ASSERT_EQ(p.Code, 0) << p.Err;
    EXPECT_EQ(qm::test::PdfInfo(pdf.string()).Pages, 12);
    const std::string text = qm::test::RunCommand("pdftotext -layout '" + pdf.string() + "' -");
    // One text belongs to the first row (cable 1, 24 fibres), the other to the third (12.25 km),
    // so their order in the PDF shows the order of the rows.
    const std::size_t first = text.find("CBG-KBTX OFSO 0001 (24)"), last = text.find("CBG \"B\" FIB 1-12 (12.25 KM)");
    // Both texts must be found before their order means anything: npos is the largest value, so a
    // missing last text would pass the comparison.
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_NE(last, std::string::npos) << text;
    EXPECT_LT(first, last);
}

TEST(CsvJob, CellsOverrideTheCommandLineAndEmptyCellsLeaveIt) {
    const TResult r = RunCsv("NodeIP,nodeid\n10.0.0.2,N1\n,N2\n", {"atn-shelf", "--json", "NodeIP=10.0.0.1", "Shelf=4"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(Pages(r), PagesOfJobs("atn-shelf", {{"Shelf=4", "NodeIP=10.0.0.2", "NodeID=N1"},
                                                  {"Shelf=4", "NodeIP=10.0.0.1", "NodeID=N2"}}));
}

TEST(CsvJob, SimpleTakesTheTextColumnAndOneSizeForAllRows) {
    struct TCase {
        const char* What;
        std::string Csv;
        std::vector<std::string> Texts;   // the labels, in order
    } cases[] = {
        {"LF, no line break at the end", "Text\nA\nB", {"A", "B"}},
        {"CR LF", "Text\r\nA\r\nB\r\n", {"A", "B"}},
        {"a lone CR", "Text\rA\rB\r", {"A", "B"}},
        {"a byte-order mark, the header in capitals", "\xef\xbb\xbfTEXT\nA\n", {"A"}},
        {"commas and quotes in quoted cells", "Text\n\"A, B\"\n\"say \"\"hi\"\"\"\n\"\"\"\"\n", {"A, B", "say \"hi\"", "\""}},
        {"spaces are part of a cell", "Text\n  A  \n", {"  A  "}},
        {"blank lines and empty cells make no label", "Text\n\nA\n\"\"\n\r\nB\n\n", {"A", "B"}},
        {"UTF-8 text", "Text\n\xc3\x84\xe2\x80\x93\xc3\x9c\n", {"\xc3\x84\xe2\x80\x93\xc3\x9c"}},
        {"a header of blank lines first", "\n\nText\nA\n", {"A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const TResult r = RunCsv(c.Csv, {"simple", "--size", "12mm", "--json"});
        ASSERT_EQ(r.Code, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        // The texts stand behind "--", after every option; PagesOfJobs puts --json ahead of this
        // list. All texts go into one job, since the CSV run makes one report of its rows.
        std::vector<std::string> args{"--size", "12mm", "--"};
        args.insert(args.end(), c.Texts.begin(), c.Texts.end());
        EXPECT_EQ(Pages(r), PagesOfJobs("simple", {args}));
    }
    // From stdin.
    const TResult in = Bounded({"simple", "--json", "--csv", "-"}, "Text\nA\nB\n");
    ASSERT_EQ(in.Code, 0) << in.Err;
    EXPECT_EQ(Pages(in), PagesOfJobs("simple", {{"A", "B"}}));
}

TEST(CsvJob, CableFlagsTakeOneCablePerRowEachFromTheCommandLine) {
    // The second row keeps PrintEnds of the command line, not the first row's.
    const TResult r = RunCsv("PointA,PointB,PrintEnds\nA,B,Point A\nC,D,\n",
                             {"cable-flags", "--json", "CableDiameter=10", "PrintEnds=Both"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    // The second job leaves PrintEnds out, which has to print the same as the command line's Both.
    // That gives 1 page for the first row and 2 for the second; had "Point A" carried over from
    // the first row, there would be 2 pages in all.
    EXPECT_EQ(Pages(r), PagesOfJobs("cable-flags", {{"CableDiameter=10", "PointA=A", "PointB=B", "PrintEnds=Point A"},
                                                    {"CableDiameter=10", "PointA=C", "PointB=D"}}));
    EXPECT_EQ(Pages(r).size(), 3u);
}

TEST(CsvJob, ARefusedRowStopsTheJobBeforeAnythingIsWritten) {
    // The first row is good and the second lacks StacB. A tool that wrote its labels row by row
    // would already have put out the first row by the time it met the second.
    const std::string drawers = "StacA,StacB,RemStac,Distance\nA,B,C,1\nA,,C,1\nA,B,C,1\n";
    struct TCase {
        const char* What;
        std::string Csv;
        std::vector<std::string> Args;
        std::string Err;   // the whole of stderr
    } cases[] = {
        {"the dialog's message", drawers, {"3m-drawer"}, "row 2: Stac B needs a value\n"},
        {"a cable's", "PointA,PointB\nA,B\nC,\n", {"cable-flags"}, "row 2: Point B needs a value\n"},
        {"a question answered No", "StacA,StacB,RemStac,Distance\nA,B,C,1\nA,B,C,0\n", {"3m-drawer"},
         "row 2: Confirm: Distance is 0\nIs this correct? [No]\nquillmark-batch: the entries were refused\n"},
        {"a value that is no number", "CableID\n1\n2x\n", {"3m-drawer", "StacA=A", "StacB=B", "RemStac=C", "Distance=1"},
         "quillmark-batch: row 2: \"2x\" is an invalid integer\n"},
        {"a line break in a field", "StacA\nA\n\"A\nB\"\n", {"3m-drawer", "StacB=B", "RemStac=C", "Distance=1"},
         "quillmark-batch: row 2: The value of StacA holds a line break; a field takes one line\n"},
        {"U+2028 in a field", "StacA\nA\nA\xe2\x80\xa8" "B\n", {"3m-drawer", "StacB=B", "RemStac=C", "Distance=1"},
         "quillmark-batch: row 2: The value of StacA holds a line break; a field takes one line\n"},
        {"U+2029 in a field", "StacA\nA\nA\xe2\x80\xa9\n", {"3m-drawer", "StacB=B", "RemStac=C", "Distance=1"},
         "quillmark-batch: row 2: The value of StacA holds a line break; a field takes one line\n"},
        {"a line break in a text", "Text\nA\n\"A\r\nB\"\n", {"simple"},
         "quillmark-batch: row 2: the text \"A\\r\\nB\" holds a line break; give each line a row of its own\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The exit code follows from the message: a refusal by the kind's own checks starts with
        // "row " and exits with 2, one that starts with the tool's name exits with 1. A new case
        // therefore needs no code of its own, but its message must keep to this pattern.
        const int code = c.Err.starts_with("row ") ? 2 : 1;
        TTempDir d;
        const fs::path pdf = d.Path() / "labels.pdf", png = d.Path() / "png";
        // An older file at the target path, to show that a refused job leaves it alone instead of
        // emptying it first.
        std::ofstream(pdf) << "the earlier job";
        // The first list spells out its type because the loop deduces the element type from it;
        // the bare braces after it give nothing to deduce from. The refusal must read the same
        // whichever output was asked for.
        for (const std::vector<std::string>& output :
             {std::vector<std::string>{"--json"}, {"--pdf", pdf.string()}, {"--png", png.string()}}) {
            std::vector<std::string> args = c.Args;
            args.insert(args.end(), output.begin(), output.end());
            const TResult r = RunCsv(c.Csv, args);
            EXPECT_EQ(r.Code, code) << output[0];
            EXPECT_EQ(r.Err, c.Err) << output[0];
            EXPECT_EQ(r.Out, "") << output[0];
        }
        // Checked after all three runs, so neither the --pdf run nor the others may have touched
        // the file, and the --png run may not even have created its folder.
        EXPECT_EQ(ReadAll(pdf), "the earlier job");
        EXPECT_FALSE(fs::exists(png));
    }
}

TEST(CsvJob, YesAnswersTheQuestionOfEveryRow) {
    const TResult r = RunCsv("StacA,StacB,RemStac,Distance\nA,B,C,0\nA,B,C,1\nD,E,F,0\n", {"3m-drawer", "--json", "--yes"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    // Only rows 1 and 3 have distance 0, so only they ask, and each question names its own row.
    // Row 2 goes through without a word, yet its 4 pages count towards the 12.
    EXPECT_EQ(r.Err, "row 1: Confirm: Distance is 0\nIs this correct? [Yes (--yes)]\n"
                     "row 3: Confirm: Distance is 0\nIs this correct? [Yes (--yes)]\n");
    EXPECT_EQ(Pages(r).size(), 12u);
}

TEST(CsvJob, MalformedFilesAreRefusedWithTheLine) {
    struct TCase {
        const char* What;
        std::string Csv;
        std::vector<std::string> Args;
        std::string Err;   // stderr after "quillmark-batch: " and the file's name, up to the end or "; "
    } cases[] = {
        {"an unknown column", "StacA,Colour\nA,red\n", {"3m-drawer"}, "Line 1 of #: unknown column \"Colour\" (column 2)"},
        {"a column twice, in another case", "StacA,StacB,staca\n", {"3m-drawer"}, "Line 1 of #: columns 1 and 3 both name StacA"},
        {"a column without a name", "PointA,,PointB\n", {"cable-flags"}, "Line 1 of #: the header's column 2 has no name"},
        {"the header after blank lines", "\r\n\r\nText,Size\n", {"simple"}, "Line 3 of #: unknown column \"Size\" (column 2)"},
        {"a quote not closed", "Text\nA\n\"B\nC\n", {"simple"}, "Line 3 of #: a quoted cell is not closed (row 2, column 1)"},
        {"more cells than the header, after a cell of two lines", "PointA,PointB\n\"A\nA\",B\nC,D,E\n", {"cable-flags"},
         "Line 4 of #: row 2 has more cells than the header's 2"},
        {"the same with CR LF", "PointA,PointB\r\n\"A\r\nA\",B\r\n\r\nC,D,\r\n", {"cable-flags"},
         "Line 5 of #: row 3 has more cells than the header's 2"},
        {"a quote inside an unquoted cell", "Text\nA\nA\"B\n", {"simple"},
         "Row 2, column 1 (Text), line 3 of # is not valid CSV: a quote inside a cell that does not start with one"},
        {"text after a closing quote", "Text\n\"A\"B\n", {"simple"},
         "Row 1, column 1 (Text), line 2 of # is not valid CSV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const TCsvFile f(c.Csv);
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"--json", "--csv", f.Path()});
        const TResult r = Bounded(args);
        EXPECT_EQ(r.Code, 1);
        EXPECT_EQ(r.Out, "");
        std::string want = c.Err;
        // "#" stands for the quoted path, which is known only once the file exists. Each Err needs
        // one, since replace throws when find returns npos.
        want.replace(want.find('#'), 1, f.Named());
        EXPECT_TRUE(r.Err.starts_with("quillmark-batch: " + want)) << r.Err;
    }
}

TEST(CsvJob, BadInputIsRefusedCleanly) {
    TTempDir d;
    const fs::path big = d.Path() / "big.csv", open = d.Path() / "open.csv", over = d.Path() / "over.csv";
    {
        // The streams live in a block of their own, so that all three files are flushed and closed
        // before the first run reads them.
        std::ofstream f(big, std::ios::binary);
        f << "Text\nA\n" << std::string(10 << 20, 'x') << "\nB\n";   // a 10 MB cell
        std::ofstream g(open, std::ios::binary);
        g << "Text\nA\n\"" << std::string(10 << 20, 'x') << "\n";   // a quote that swallows the rest
        std::ofstream h(over, std::ios::binary);
        h << "Text\n";
        // The loop runs up to and including kMaxPages, which writes kMaxPages + 1 rows: the
        // smallest file that is over the limit.
        for (std::size_t i = 0; i <= qm::TfrxReport::kMaxPages; ++i) h << "L" << i << "\n";
    }
    const std::string limit = std::to_string(qm::TfrxReport::kMaxPages);
    // Strings with a NUL byte state their length, as the plain constructor would stop at the first
    // NUL: "PointA,PointB", LF, "A,B", NUL, "C", LF is 13 + 1 + 3 + 1 + 1 + 1 = 20 bytes. The
    // literal is split after \xc3 because the "A" would otherwise be read as another hex digit.
    // /dev/zero never ends, so that case passes only if reading stops at the cell limit.
    struct TCase {
        const char* What;
        const char* Kind;
        std::string Csv;       // the file's bytes, or
        std::string Path;      // a path given as it is
        int Code;
        std::string Err;       // stderr after "quillmark-batch: " (none for exit 2), up to the end or "; "
    } cases[] = {
        {"a cell that is not UTF-8", "cable-flags", "PointA,PointB\nA,B\nC,\xe9t\xe9\n", "", 1,
         "Row 2, column 2 (PointB), line 3 of # is not UTF-8 text (byte 1 of the cell)"},
        {"a header that is not UTF-8", "cable-flags", "Point\xc3" "A\n", "", 1, "Line 1, column 1 of # is not UTF-8 text (byte 6"},
        {"a NUL byte", "cable-flags", std::string("PointA,PointB\nA,B\0C\n", 20), "", 1,
         "Row 1, column 2 (PointB), line 2 of # holds a NUL byte: the file is not UTF-8 text"},
        {"UTF-16", "cable-flags", std::string("\xff\xfeP\0o\0i\0n\0t\0A\0\n\0", 16), "", 1, "Line 1, column 1 of # holds a NUL byte"},
        {"an empty file", "cable-flags", "", "", 2, "Nothing to print: # is empty\n"},
        {"the header only", "cable-flags", "PointA,PointB\r\n", "", 2, "Nothing to print: # has no row with a value below its header\n"},
        {"rows of empty cells only", "cable-flags", "PointA,PointB\n,\n\n\"\",\n", "", 2,
         "Nothing to print: # has no row with a value below its header\n"},
        {"a 10 MB cell", "simple", "", big.string(), 1,
         "Row 2, column 1 (Text), line 3 of # is longer than 64 KiB (65536 bytes), the most a label's text may hold"},
        {"a quote that is not closed before 10 MB", "simple", "", open.string(), 1,
         "Row 2, column 1 (Text), line 3 of # is longer than 64 KiB"},
        {"/dev/zero", "cable-flags", "", "/dev/zero", 1, "Line 1, column 1 of # is longer than 64 KiB"},
        {"more rows than a job holds labels", "simple", "", over.string(), 1,
         "Row " + std::to_string(qm::TfrxReport::kMaxPages + 1) + " of #: More than " + limit +
             " labels: a job holds at most " + limit + " pages"},
        {"a folder", "cable-flags", "", d.Path().string(), 1, "Cannot read #: Is a directory"},
        {"a missing file", "cable-flags", "", (d.Path() / "none.csv").string(), 1, "Cannot open #: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const TCsvFile f(c.Csv);
        // An empty Path selects the file written from Csv, so the empty-file case leaves both
        // empty. The message must name the path that was really passed, hence path and not
        // f.Named() below.
        const std::string path = c.Path.empty() ? f.Path() : c.Path;
        const TResult r = Bounded({c.Kind, "--json", "--csv", path});
        EXPECT_EQ(r.Code, c.Code);
        EXPECT_EQ(r.Out, "");
        std::string want = c.Err;
        want.replace(want.find('#'), 1, "\"" + path + "\"");
        // Only refusals with exit code 1 carry the tool's name; "Nothing to print" exits with 2
        // and stands without it.
        if (c.Code == 1) want = "quillmark-batch: " + want;
        // The cut to 300 characters keeps a failed check readable should stderr be very long.
        EXPECT_TRUE(r.Err.starts_with(want)) << r.Err.substr(0, 300);
    }
}

TEST(CsvJob, CommandLineMistakes) {
    // A good file for cable-flags, so those cases can fail only through their arguments. The
    // simple case uses the same file the other way round: its arguments are fine, and the header
    // is what it refuses.
    const TCsvFile f("PointA,PointB\nA,B\n");
    struct TCase {
        std::vector<std::string> Args;
        std::string Err;   // stderr starts with "quillmark-batch: " and this
    } cases[] = {
        {{"cable-flags", "+"}, "with --csv each row is a job, and the command line gives no TEXT (\"+\")"},
        {{"cable-flags", "--csv", f.Path()}, "--csv given twice"},
        {{"cable-flags", "Colour=red"}, "Unknown field \"Colour\" for cable-flags"},
        {{"cable-flags", "CableDiameter=x"}, "\"x\" is not a valid number of millimetres for CableDiameter"},
        {{"simple", "--size", "9mm"}, "Line 1 of \"" + f.Path() + "\": unknown column \"PointA\" (column 1); simple takes Text"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.Args;
        // Every case gets this --csv, so the one that brings its own ends up with two. The bad
        // CableDiameter is reported without a row number, because it comes from the command line
        // and not from a cell.
        args.insert(args.end(), {"--json", "--csv", f.Path()});
        SCOPED_TRACE(args[0] + " " + args[1]);
        const TResult r = Bounded(args);
        EXPECT_EQ(r.Code, 1);
        EXPECT_EQ(r.Out, "");
        EXPECT_TRUE(r.Err.starts_with("quillmark-batch: " + c.Err)) << r.Err;
    }
}

} // namespace
