// quillmark-batch against hostile input: huge or endless stdin, line breaks
// inside texts, options where values belong, control characters in names and
// values. Every run is bounded (time and address space) so that a hang or an
// unbounded read fails the test instead of the machine; the figures
// themselves come from scripts/bench-bounds.sh.
#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "batch/BatchRun.h"
#include "report/ReportModel.h"

namespace {

using namespace batchtest;

// Far beyond what a sound run needs (well under a second, under 100 MB).
const std::vector<std::string> kLimits = {"timeout", "-s", "KILL", "240", "prlimit", "--as=1073741824", "--"};

TResult Bounded(std::vector<std::string> argv, const fs::path& in) {
    argv.insert(argv.begin(), kLimits.begin(), kLimits.end());
    return SpawnFrom(argv, in);
}

std::string Repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

const std::string kZwsp = "\xe2\x80\x8b", kLineSep = "\xe2\x80\xa8", kParaSep = "\xe2\x80\xa9";

// stderr as a terminal gets it: no control character but line feeds, no C1
// control and nothing that is not UTF-8.
void ExpectNoRawControls(const std::string& err) {
    for (std::size_t i = 0; i < err.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(err[i]);
        EXPECT_FALSE((c < 0x20 && c != '\n') || c == 0x7f) << "raw control " << int(c) << " at " << i;
        EXPECT_FALSE(c == 0xc2 && i + 1 < err.size() && static_cast<unsigned char>(err[i + 1]) < 0xa0)
            << "raw C1 control at " << i;
    }
    EXPECT_TRUE(g_utf8_validate(err.data(), static_cast<gssize>(err.size()), nullptr)) << err;
}

TEST(InputBounds, HugeEndlessOrBrokenInputIsRefusedInBoundedTimeAndMemory) {
    TTempDir d;
    const fs::path hugeLine = d.Path() / "huge", in = d.Path() / "in";
    {
        std::ofstream f(hugeLine, std::ios::binary);
        const std::string mb(1 << 20, 'W');
        for (int i = 0; i < 100; ++i) f << mb;   // one 100 MB line
    }
    const std::string atLimit = "A" + Repeat(kZwsp, 21845);   // 65,536 bytes, about as wide as "A"
    const std::string pageLimit = std::to_string(qm::TfrxReport::kMaxPages);
    const std::string batch = QM_BATCH_EXE;
    struct TCase {
        const char* What;
        std::vector<std::string> Argv;   // the batch tool's arguments; a full command when it starts with "sh"
        std::string Stdin;               // bytes, when From is empty
        fs::path From;                   // stdin read from this path instead
        int Code;
        std::string Err;                 // a part of stderr
        std::vector<std::string> Texts;  // the labels, when the job succeeds
    } cases[] = {
        {"one 100 MB line", {"simple", "--json"}, "", hugeLine, 1,
         "quillmark-batch: Line 1 of stdin is longer than 64 KiB (65536 bytes)", {}},
        {"/dev/zero", {"simple", "--json"}, "", "/dev/zero", 1, "Line 1 of stdin is longer than 64 KiB", {}},
        {"a long line after an empty one, counted", {"simple", "--json"}, "A\n\nB\r\n" + std::string(70000, 'x') + "\nC\n", "",
         1, "Line 4 of stdin is longer than 64 KiB", {}},
        {"one byte over the limit", {"simple", "--json"}, atLimit + "x\n", "", 1, "Line 1 of stdin is longer than 64 KiB", {}},
        {"exactly 64 KiB, ended by U+2028", {"simple", "--json"}, atLimit + kLineSep + "B", "", 0, "", {atLimit, "B"}},
        {"U+2028 and U+2029 end lines like LF", {"simple", "--json"}, "A" + kLineSep + "B" + kParaSep + "C\r" + kLineSep,
         "", 0, "", {"A", "B", "C"}},
        {"stdin is a folder", {"simple", "--json"}, "", "/", 1, "quillmark-batch: Cannot read stdin: Is a directory", {}},
        {"an endless stream stops at the page limit",
         {"sh", "-c", "yes A | exec \"$0\" simple --json", batch}, "", "", 1,
         "More than " + pageLimit + " labels: a job holds at most " + pageLimit + " pages", {}},
        {"a line feed in a TEXT", {"simple", "--json", "OK", "A\nB"}, "", "", 1,
         "quillmark-batch: the text \"A\\nB\" holds a line break; give each line as a TEXT of its own", {}},
        {"a carriage return in a TEXT", {"simple", "--json", "--", "A\rB"}, "", "", 1, "the text \"A\\rB\" holds a line break", {}},
        {"U+2028 in a TEXT", {"simple", "--json", "A" + kLineSep + "B"}, "", "", 1, "the text \"A\\u2028B\" holds a line break", {}},
        {"U+2029 in a TEXT", {"simple", "--json", "A" + kParaSep}, "", "", 1, "the text \"A\\u2029\" holds a line break", {}},
        {"stdout that takes nothing", {"sh", "-c", "exec \"$0\" simple --json A >/dev/full", batch}, "", "", 1,
         "quillmark-batch: Cannot write stdout: No space left on device", {}},
        {"U+2028 in a field's value", {"atn-shelf", "--json", "NodeIP=1", "NodeID=AAA" + kLineSep + "BBB"}, "", "", 1,
         "quillmark-batch: The value of NodeID holds a line break; a field takes one line", {}},
        {"U+2029 in a field's value", {"atn-shelf", "--json", "NodeIP=1" + kParaSep, "NodeID=A"}, "", "", 1,
         "quillmark-batch: The value of NodeIP holds a line break; a field takes one line", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<std::string> argv = c.Argv;
        if (argv.front() != "sh") argv.insert(argv.begin(), batch);
        if (c.From.empty()) std::ofstream(in, std::ios::binary | std::ios::trunc) << c.Stdin;
        const TResult r = Bounded(argv, c.From.empty() ? in : c.From);
        EXPECT_EQ(r.Code, c.Code) << r.Err.substr(0, 300);
        EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err.substr(0, 300);
        if (c.Code != 0) {
            EXPECT_EQ(r.Out, "");
            continue;
        }
        EXPECT_EQ(r.Err, "");
        std::vector<std::string> want;
        for (const std::string& t : c.Texts) want.push_back("\"" + t + "\"");
        std::vector<std::string> texts;
        for (const std::string& l : FlattenJson(r.Out))
            if (l.find(".cells[0].text=") != std::string::npos) texts.push_back(l.substr(l.find('=') + 1));
        EXPECT_EQ(texts, want);
    }
}

TEST(BatchOptions, MissingValuesAndControlCharactersAreReported) {
    TTempDir d;
    struct TCase {
        std::vector<std::string> Args;
        std::string Err;   // how the first line of stderr starts, after "quillmark-batch: "
    } cases[] = {
        // An option is never taken for a value.
        {{"simple", "--pdf", "--json", "X"}, "--pdf needs a file name"},
        {{"simple", "--png", "--json", "X"}, "--png needs a folder name"},
        {{"simple", "--print", "--printer", "--yes", "X"}, "--printer needs a printer name"},
        {{"simple", "--json", "--size", "--", "X"}, "--size needs a value"},
        // An empty value is no value.
        {{"simple", "--print", "--printer", "", "X"}, "--printer needs a printer name"},
        {{"simple", "--json", "--size=", "X"}, "--size needs a value"},
        {{"simple", "--pdf=", "X"}, "--pdf needs a file name"},
        {{"simple", "--pdf", "", "X"}, "--pdf needs a file name"},
        // Control characters and escape sequences are shown, not sent.
        {{"\x1b[31mred", "--json", "X"}, "unknown kind \"\\x1b[31mred\"; kinds: "},
        {{"simple", "--\x1b]0;title\x07", "--json", "X"}, "unknown option \"--\\x1b]0;title\\x07\""},
        {{"\xc2\x9b" "2J\x9b" "2J\x7f", "--json"}, "unknown kind \"\\u009b2J\\x9b2J\\x7f\"; kinds: "},
        {{"tails", "Swapped=\x1b[2J\x1b[H", "--json"}, "Swapped takes true or false, not \"\\x1b[2J\\x1b[H\""},
        // So are the controls that turn the reading direction, and U+FEFF.
        {{"A\xe2\x80\xae" "B\xe2\x81\xa6" "C\xe2\x81\xa9" "D\xef\xbb\xbf", "--json"},
         "unknown kind \"A\\u202eB\\u2066C\\u2069D\\ufeff\"; kinds: "},
    };
    for (const auto& c : cases) {
        std::string what;
        for (const auto& a : c.Args) what += a + " ";
        SCOPED_TRACE(what);
        // Run in an empty folder: a value taken from an option would show as a file there.
        std::vector<std::string> argv = {"sh", "-c", "cd \"$0\" && exec \"$@\"", d.Path().string()};
        argv.insert(argv.end(), kLimits.begin(), kLimits.end());
        argv.push_back(QM_BATCH_EXE);
        argv.insert(argv.end(), c.Args.begin(), c.Args.end());
        const TResult r = Spawn(argv);
        EXPECT_EQ(r.Code, 1);
        EXPECT_EQ(r.Out, "");
        const std::string first = r.Err.substr(0, r.Err.find('\n'));
        EXPECT_TRUE(first.starts_with("quillmark-batch: " + c.Err)) << first;
        ExpectNoRawControls(r.Err);
        EXPECT_TRUE(fs::is_empty(d.Path()));
    }
}

// A text of the most bytes a label's text may hold, written with escapes in
// the JSON (tabs, quotes, backslashes), comes in every way quillmark-batch
// takes texts: what --json writes then opens again with "report", as the
// same document. One byte more is refused, whichever way it comes.
TEST(InputBounds, TheLongestTextsComeInEveryWayAndTheirReportsReopen) {
    const std::size_t most = qm::kMaxTextBytes;
    // Mostly zero-width spaces, so that the label stays within its most length.
    std::string text = "\"\\" + Repeat(kZwsp, (most - 2) / 3);
    text += std::string(most - text.size(), 'W');
    ASSERT_EQ(text.size(), most);
    TTempDir d;
    auto csvCell = [](const std::string& t) {
        std::string q = "\"";
        for (char c : t) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        return q + "\"";
    };
    struct TWay {
        const char* Name;
        std::function<std::vector<std::string>(const std::string&)> Args;
        std::function<std::string(const std::string&)> Stdin;
        std::string Refusal;   // how stderr starts for a text one byte longer
    };
    const fs::path csv = d.Path() / "in.csv";
    const std::string tooLong = " is longer than 64 KiB (65536 bytes), the most a label's text may hold";
    const TWay ways[] = {
        {"a TEXT argument", [](const std::string& t) { return std::vector<std::string>{"simple", "--", t}; },
         [](const std::string&) { return std::string(); }, "quillmark-batch: The TEXT 1" + tooLong},
        {"a line of stdin", [](const std::string&) { return std::vector<std::string>{"simple"}; },
         [](const std::string& t) { return t + "\n"; }, "quillmark-batch: Line 1 of stdin" + tooLong},
        {"a CSV cell of simple", [&](const std::string& t) {
             std::ofstream(csv, std::ios::binary) << "Text\n" << csvCell(t) << "\n";
             return std::vector<std::string>{"simple", "--csv", csv.string()};
         }, [](const std::string&) { return std::string(); }, "quillmark-batch: Row 1, column 1 (Text), line 2 of "},
        {"a Field=Value argument", [](const std::string& t) {
             return std::vector<std::string>{"atn-shelf", "NodeIP=1", "NodeID=" + t};
         }, [](const std::string&) { return std::string(); }, "quillmark-batch: The value of NodeID" + tooLong},
        {"a CSV cell of a field", [&](const std::string& t) {
             std::ofstream(csv, std::ios::binary) << "NodeID\n" << csvCell(t) << "\n";
             return std::vector<std::string>{"atn-shelf", "NodeIP=1", "--csv", csv.string()};
         }, [](const std::string&) { return std::string(); }, "quillmark-batch: Row 1, column 1 (NodeID), line 2 of "},
    };
    for (const TWay& w : ways) {
        SCOPED_TRACE(w.Name);
        std::vector<std::string> args = w.Args(text);
        args.insert(args.begin() + 1, "--json");
        const TResult made = Batch(args, w.Stdin(text));
        ASSERT_EQ(made.Code, 0) << made.Err.substr(0, 300);
        ASSERT_NE(made.Out.find("\"text\":\"\\\"\\\\" + kZwsp), std::string::npos);
        const fs::path saved = d.Path() / "saved.qmreport";
        std::ofstream(saved, std::ios::binary) << made.Out;
        const TResult reopened = Batch({"report", saved.string(), "--json"});
        ASSERT_EQ(reopened.Code, 0) << reopened.Err.substr(0, 300);
        EXPECT_EQ(reopened.Out, made.Out);

        std::vector<std::string> longer = w.Args(text + "W");
        longer.insert(longer.begin() + 1, "--json");
        const TResult refused = Batch(longer, w.Stdin(text + "W"));
        EXPECT_EQ(refused.Code, 1);
        EXPECT_EQ(refused.Out, "");
        EXPECT_TRUE(refused.Err.starts_with(w.Refusal)) << refused.Err.substr(0, 300);
    }
}

} // namespace
