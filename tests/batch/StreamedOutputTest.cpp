// quillmark-batch draws each page into its output as the job makes it:
// what it writes is the report as built, byte for byte, and a job refused
// or failed half-way leaves no output anywhere.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "batch/BatchRun.h"
#include "labels/E1s.TieCable.h"
#include "labels/Simple.Labels.h"
#include "report/ReportExport.h"
#include "report/ReportJson.h"
#include "report/ReportModel.h"

namespace {

using namespace batchtest;

// Numbers the texts from 1, so that no two labels are alike: a page lost, doubled or out of order
// changes the output.
std::vector<std::string> LabelTexts(int n) {
    std::vector<std::string> texts;
    for (int i = 1; i <= n; ++i) texts.push_back("CBG-KBTX OFSO " + std::to_string(i) + " (24)");
    return texts;
}

std::string Lines(const std::vector<std::string>& texts) {
    std::string s;
    for (const std::string& t : texts) s += t + "\n";
    return s;
}

// Every file under a folder with its contents (a folder as "<dir>").
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    // A map keeps the paths sorted, so two snapshots compare equal whatever order the file system
    // lists the entries in.
    std::map<std::string, std::string> files;
    // recursive_directory_iterator throws on a folder that does not exist, so a missing folder
    // gives an empty map instead.
    if (!fs::exists(dir)) return files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        files[fs::relative(e.path(), dir).string()] = e.is_directory() ? "<dir>" : ReadAll(e.path().string());
    return files;
}

// A PDF without its creation date, which is the time it was written.
std::string Undated(std::string pdf) {
    const std::size_t at = pdf.find("/CreationDate");
    // Cuts from the key up to the line feed, which stays. If no line feed follows, find gives npos
    // and erase stops at the end of the string.
    if (at != std::string::npos) pdf.erase(at, pdf.find('\n', at) - at);
    return pdf;
}

TEST(StreamedOutput, IsTheReportAsBuiltByteForByte) {
    const std::vector<std::string> texts = LabelTexts(3000);
    qm::TfrxReport labels;
    qm::simple::AddPages(texts, 0, labels);
    const std::string labelsJson = qm::ReportToJson(labels) + "\n";

    // The entries set here must match the arguments of the "3000 ties" case below, or the two
    // reports differ for reasons that have nothing to do with streaming.
    qm::tiecable::TControls ties = qm::tiecable::Load(qm::TRec_TieCable{});
    ties.edt_RackA = "2A4S6V1";
    ties.edt_RackB = "3B1S2V1";
    ties.edt_CableName = "TC-01";
    ties.spin_NumTies = 3000;
    qm::TfrxReport strips;
    qm::AddBlockPages(qm::tiecable::BuildBlocks(ties), strips);

    TTempDir d;
    qm::test::WriteAll((d.Path() / "rows.csv").string(), "Text\n" + Lines(texts));
    struct TCase {
        const char* What;
        std::vector<std::string> Args;
        std::string In;
        std::string Want;
    };
    const TCase cases[] = {
        {"texts on stdin", {"simple", "--json"}, Lines(texts), labelsJson},
        {"texts in a CSV file", {"simple", "--json", "--csv", (d.Path() / "rows.csv").string()}, "", labelsJson},
        {"3000 ties", {"tie-cable", "RackA=2A4S6V1", "RackB=3B1S2V1", "CableName=TC-01", "NumTies=3000", "--json"}, "",
         qm::ReportToJson(strips) + "\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const TResult r = Batch(c.Args, c.In);
        ASSERT_EQ(r.Code, 0) << r.Err;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 3000-page documents on a
        // failure; the two sizes say enough.
        EXPECT_TRUE(r.Out == c.Want) << r.Out.size() << " bytes, not " << c.Want.size();
    }

    // The PDF: the same document as the whole report exported at once.
    qm::ExportPdf(labels, (d.Path() / "whole.pdf").string());
    const TResult file = Batch({"simple", "--pdf", (d.Path() / "streamed.pdf").string()}, Lines(texts));
    ASSERT_EQ(file.Code, 0) << file.Err;
    const TResult out = Batch({"simple", "--pdf", "-"}, Lines(texts));
    ASSERT_EQ(out.Code, 0) << out.Err;
    const std::string whole = Undated(ReadAll((d.Path() / "whole.pdf").string()));
    EXPECT_TRUE(Undated(ReadAll((d.Path() / "streamed.pdf").string())) == whole);
    EXPECT_TRUE(Undated(out.Out) == whole);
}

// Runs three bad inputs against five outputs, 15 jobs in all. Each input has 3000 good entries
// before the bad one, so the error comes late in the job, when there is already something that
// could have been written.
TEST(StreamedOutput, AJobRefusedHalfWayLeavesNoOutputAnywhere) {
    const std::string good = Lines(LabelTexts(3000));
    struct TInput {
        const char* What;
        std::vector<std::string> Args;   // the kind and its input
        std::string In;                  // stdin, or the CSV file's contents
        std::string Error;               // part of stderr
    };
    // Each input fails at a different point. 70000 letters are more than the 65536 bytes a line
    // may have. 4000 letters pass that limit, but the label they make is longer than 5000 mm. The
    // CSV row is a quoted field with a real line feed inside, which the message shows as a
    // backslash and an n.
    const TInput inputs[] = {
        {"a line too long after 3000", {"simple"}, good + std::string(70000, 'A') + "\n",
         "Line 3001 of stdin is longer than 64 KiB"},
        {"a label too long after 3000", {"simple"}, good + std::string(4000, 'W') + "\n", "a label can be at most 5000 mm long"},
        {"a CSV row refused after 3000", {"simple", "--csv", "<csv>"}, "Text\n" + good + "\"A\nB\"\n",
         "row 3001: the text \"A\\nB\" holds a line break"},
    };
    struct TOutput {
        const char* What;
        std::vector<std::string> Args;   // "<dir>" stands for the test's folder
    };
    const TOutput outputs[] = {
        {"JSON on stdout", {"--json"}},
        {"a PDF on stdout", {"--pdf", "-"}},
        {"a PDF replacing a file", {"--pdf", "<dir>/old.pdf"}},
        {"PNG files over an earlier export", {"--png", "<dir>/png"}},
        {"PNG files in a folder to be made", {"--png", "<dir>/new/png"}},
    };
    for (const TInput& in : inputs)
        for (const TOutput& out : outputs) {
            SCOPED_TRACE(std::string(in.What) + ", " + out.What);
            TTempDir d;
            // The earlier PDF and PNG are put there for all five outputs. The PNG has the name an
            // export gives its first page, so an export that wrote too soon would replace it.
            qm::test::WriteAll((d.Path() / "old.pdf").string(), "the earlier PDF");
            fs::create_directory(d.Path() / "png");
            qm::test::WriteAll((d.Path() / "png" / "label-0001.png").string(), "an earlier page");
            const fs::path data = d.Path() / "data";
            fs::create_directory(data);

            std::vector<std::string> args;
            // In is taken as stdin until the loop meets "<csv>"; then the same text goes into a
            // file and stdin is left empty.
            std::string stdinText = in.In;
            for (const std::string& a : in.Args) {
                if (a != "<csv>") { args.push_back(a); continue; }
                qm::test::WriteAll((data / "rows.csv").string(), in.In);
                args.push_back((data / "rows.csv").string());
                stdinText.clear();
            }
            for (std::string a : out.Args) {
                // rfind with position 0 tests for a prefix, and 5 is the length of "<dir>".
                // Arguments such as "--pdf" and "-" pass unchanged.
                if (a.rfind("<dir>", 0) == 0) a.replace(0, 5, d.Path().string());
                args.push_back(a);
            }
            // The folder as it is before the run, with the CSV file written.
            const auto written = Snapshot(d.Path());
            const TResult r = Batch(args, stdinText);
            EXPECT_EQ(r.Code, 1) << r.Err;
            EXPECT_NE(r.Err.find(in.Error), std::string::npos) << r.Err;
            EXPECT_EQ(r.Out.size(), 0u) << "partial output on stdout";
            // Finds changed contents as well as anything added, such as a "new" folder left behind
            // empty.
            EXPECT_EQ(Snapshot(d.Path()), written);
        }
}

} // namespace
