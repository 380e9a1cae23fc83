// quillmark-batch --print, end to end against the private CUPS server: the
// same labels it writes with --pdf reach the P-touch queue at their lengths.
#include "PrintRig.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <sys/wait.h>

using namespace qm::test;

namespace {

// Runs the batch program as a child process and compares what arrives at a print queue with its
// PDF pages or with an earlier job. Each test first creates a TUseServer for the private server,
// so that the child's jobs go there. The tests that look at labels take the job number from the
// program's output, wait for that job and decode its raster data into tape width, line count and
// ink bounds.
constexpr double kPtPerMm = 72.0 / 25.4;

std::string Batch(const std::string& args, int* status) {
    // Error output is merged into the result, so a failed run shows its message. The status is a
    // raw wait status, to be read with WIFEXITED and WEXITSTATUS.
    return RunCommand(std::string(QM_BATCH_EXE) + " " + args + " 2>&1", status);
}

TEST(BatchPrint, SimpleLabelsPrintOnThePtouchQueueAtTheirLengths) {
    TUseServer server(RigSocket());
    const std::string texts = "'CBG-KBTX OFSO 0001 (24)' 'ODF 3' 'RACK 12-04'";
    struct { std::string Size; int Tape; } cases[] = {{"9mm", 9}, {"12mm", 12}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.Size);
        int status = -1;
        const std::string pdf = RigDir() + "/batch-" + c.Size + ".pdf";
        Batch("simple --size " + c.Size + " --pdf '" + pdf + "' " + texts, &status);
        ASSERT_EQ(status, 0);
        std::vector<TPtSize> pages = PdfPageSizes(pdf);   // landscape: width is the label's length
        ASSERT_EQ(pages.size(), 3u);

        std::string out = Batch("simple --size " + c.Size + " --print --printer qm-ptouch " + texts, &status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        std::istringstream ids(out);
        int id = 0, more = 0;
        ASSERT_TRUE(ids >> id) << out;
        // The output must hold one number and no second one. A job for each label would print
        // three.
        EXPECT_FALSE(ids >> more) << "one job for the run: " << out;
        std::vector<TPtouchPage> printed = DecodePtouch(WaitForJob("qm-ptouch", id));
        ASSERT_EQ(printed.size(), pages.size()) << out;
        for (std::size_t i = 0; i < printed.size(); ++i) {
            EXPECT_EQ(printed[i].TapeMm, c.Tape) << "label " << i + 1;
            // Points become millimetres, then inches, then lines at 180 to the inch: a page 72
            // points wide is 25.4 mm, one inch, 180 lines. The tolerance of 3 lines is about 0.4
            // mm.
            EXPECT_NEAR(printed[i].Lines, pages[i].W / kPtPerMm / 25.4 * 180, 3) << "label " << i + 1;
        }
    }
}

// A saved report prints as the job that made it did: same tape, same lengths.
TEST(BatchPrint, ASavedReportPrintsAsTheJobThatMadeIt) {
    TUseServer server(RigSocket());
    const std::string texts = "'CBG-KBTX OFSO 0001 (24)' 'RACK 12-04'";
    const std::string file = RigDir() + "/saved.qmreport";
    int status = -1;
    // Not run through Batch, whose trailing 2>&1 would send error output into the saved file along
    // with the JSON.
    RunCommand(std::string(QM_BATCH_EXE) + " simple --size 12mm --json " + texts + " >'" + file + "'", &status);
    ASSERT_EQ(status, 0);
    std::vector<std::vector<TPtouchPage>> printed;
    for (const std::string& args : {"simple --size 12mm --print --printer qm-ptouch " + texts,
                                    "report '" + file + "' --print --printer=qm-ptouch"}) {
        SCOPED_TRACE(args);
        const std::string out = Batch(args, &status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        // Entry 0 is the direct job, entry 1 the one from the saved file. stoi takes the leading
        // job number and throws if there is none.
        printed.push_back(DecodePtouch(WaitForJob("qm-ptouch", std::stoi(out))));
    }
    ASSERT_EQ(printed[1].size(), 2u);
    for (std::size_t i = 0; i < printed[0].size(); ++i) {
        EXPECT_EQ(printed[1][i].TapeMm, 12) << "label " << i + 1;
        // Both runs print to the same queue, so the lines must match exactly, with no tolerance as
        // against the PDF.
        EXPECT_EQ(printed[1][i].Lines, printed[0][i].Lines) << "label " << i + 1;
        // The ink where it was.
        EXPECT_EQ(printed[1][i].FirstInkLine, printed[0][i].FirstInkLine) << "label " << i + 1;
        EXPECT_EQ(printed[1][i].LastInkLine, printed[0][i].LastInkLine) << "label " << i + 1;
        EXPECT_EQ(printed[1][i].FirstInkPin, printed[0][i].FirstInkPin) << "label " << i + 1;
        EXPECT_EQ(printed[1][i].LastInkPin, printed[0][i].LastInkPin) << "label " << i + 1;
    }
}

// libcups and the libraries it pulls in are loaded only when printing is
// asked for, not at every start.
TEST(BatchPrint, LoadsCupsOnlyToPrint) {
    TUseServer server(RigSocket());
    struct { std::string Args; bool Loaded; } cases[] = {
        {"simple --json TEXT", false},
        {"simple --pdf '" + RigDir() + "/no-cups.pdf' TEXT", false},
        {"simple --print --printer qm-pdf TEXT", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Args);
        int status = -1;
        // LD_DEBUG=files makes the dynamic loader report each library on the error output, which
        // is merged into the text searched below.
        const std::string out = RunCommand("LD_DEBUG=files " + std::string(QM_BATCH_EXE) + " " + c.Args + " 2>&1", &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        // The loader writes "dynamically loaded" for a library opened at run time and "needed by"
        // for one that a binary is linked against. The second must be absent even when printing.
        EXPECT_EQ(out.find("file=libcups.so.2 [0];  dynamically loaded") != std::string::npos, c.Loaded);
        EXPECT_EQ(out.find("file=libcups.so.2 [0];  needed by"), std::string::npos);
    }
}

// The pages go into the job's spool file as they are made, and the job is
// sent only once the last one is sound: a run refused at its fourth label
// (over 5,000 mm) sends no job and prints no job id.
TEST(BatchPrint, ARunRefusedHalfWaySendsNoJob) {
    TUseServer server(RigSocket());
    // The ids of the jobs the server knows (a finished one may be forgotten
    // meanwhile, none that was there comes back).
    auto jobIds = [] {
        std::set<int> ids;
        cups_job_t* jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
        for (int i = 0; i < n; ++i) ids.insert(jobs[i].id);
        cupsFreeJobs(n, jobs);
        EXPECT_GE(n, 0) << cupsLastErrorString();
        return ids;
    };
    const std::set<int> before = jobIds();
    int status = -1;
    const std::string out = RunCommand("{ printf 'A\\nB\\nC\\n'; head -c 4000 /dev/zero | tr '\\0' W; echo; } | " +
                                           std::string(QM_BATCH_EXE) + " simple --print --printer qm-ptouch 2>&1",
                                       &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
    EXPECT_NE(out.find("a label can be at most 5000 mm long"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "the message alone, no job id: " << out;
    for (int id : jobIds()) EXPECT_TRUE(before.count(id)) << "job " << id << " was sent";
}

TEST(BatchPrint, AStoppedQueueIsAFailureWithTheMessage) {
    TUseServer server(RigSocket());
    int status = -1;
    std::string out = Batch("simple --print --printer qm-stopped TEXT", &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << out;
    // A non-zero exit alone could have another cause, so the text must also name the queue and its
    // state.
    EXPECT_NE(out.find("The printer \"qm-stopped\" is stopped"), std::string::npos) << out;
}

} // namespace
