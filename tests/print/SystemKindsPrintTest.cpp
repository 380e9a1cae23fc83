// A SAS-D job of seven labels from quillmark-batch, end to end against the
// private CUPS server: the P-touch queue receives seven labels on 9 mm tape,
// each as long as its own page of the same job written as a PDF. The labels
// may arrive as one print job or as one job per label.
#include "PrintRig.h"

#include <cmath>
#include <set>
#include <sstream>
#include <sys/wait.h>

using namespace qm::test;

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;
constexpr double kLinesPerMm = 180 / 25.4;   // the PT-P700 prints at 180 dpi along the tape

const std::string kSasd =
    "sas-d Shelf=250 NodeID=SKN+001 NodeIP=192.168.1.91 VLAN=2 Circuit=TML1005635 Serial=WS2637997";

TEST(SystemKindsPrint, SevenSasdLabelsReachThePtouchQueueEachAtItsLength) {
    TUseServer server(RigSocket());
    int status = -1;
    const std::string pdf = RigDir() + "/batch-sas-d.pdf";
    std::string out = RunCommand(std::string(QM_BATCH_EXE) + " " + kSasd + " --pdf '" + pdf + "' 2>&1", &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    const std::vector<TPtSize> pages = PdfPageSizes(pdf);   // landscape: the width is the label's length
    ASSERT_EQ(pages.size(), 7u);
    std::set<long> lengths;
    for (const TPtSize& p : pages) lengths.insert(std::lround(p.W / kPtPerMm * kLinesPerMm));
    EXPECT_GE(lengths.size(), 6u) << "the labels are of their own lengths";

    out = RunCommand(std::string(QM_BATCH_EXE) + " " + kSasd + " --print --printer qm-ptouch 2>&1", &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    std::vector<TPtouchPage> printed;
    std::istringstream ids(out);
    int jobs = 0;
    for (int id; ids >> id; ++jobs)
        for (const TPtouchPage& p : DecodePtouch(WaitForJob("qm-ptouch", id))) printed.push_back(p);
    EXPECT_GE(jobs, 1) << out;
    ASSERT_EQ(printed.size(), pages.size()) << out;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        SCOPED_TRACE("label " + std::to_string(i + 1));
        EXPECT_EQ(printed[i].TapeMm, 9);
        EXPECT_NEAR(printed[i].Lines, pages[i].W / kPtPerMm * kLinesPerMm, 3);
        EXPECT_GE(printed[i].FirstInkLine, 0) << "the label is printed";
    }
}

} // namespace
