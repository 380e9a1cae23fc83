// Block strips printed end to end: quillmark-batch --print against the
// private CUPS server's PDF queue. The pages arrive as A4 portrait, unscaled,
// every strip on the page it was laid out on.
#include "PrintRig.h"

#include <cstdio>
#include <sstream>
#include <sys/wait.h>

using namespace qm::test;

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;

// The box of a word on a page, from pdftotext -bbox, in points from the top
// left corner; all negative when the word is not there.
struct TWordBox { double XMin = -1, YMin = -1, XMax = -1, YMax = -1; };
TWordBox WordBox(const std::string& pdf, int page, const std::string& word) {
    const std::string xhtml = RunCommand("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                         " '" + pdf + "' -");
    TWordBox b;
    const std::string tail = "\">" + word + "</word>";
    const std::size_t end = xhtml.find(tail);
    if (end == std::string::npos) return b;
    const std::size_t start = xhtml.rfind("<word", end);
    std::sscanf(xhtml.c_str() + start, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &b.XMin, &b.YMin,
                &b.XMax, &b.YMax);
    return b;
}

// 300 Martis subs ties from tie 1001 on positions 1-300: 30 strips, 23 under
// the heading on page 1, 7 on page 2.
TEST(BlockPrint, ATwoPageStripJobArrivesAsTwoA4PortraitPages) {
    TUseServer server(RigSocket());
    int status = -1;
    const std::string out = RunCommand(std::string(QM_BATCH_EXE) +
                                           " martis-subs Node=HZL+001 MdfPos=2A4S6 NumTies=300 StartTie=1001 --print --printer qm-pdf 2>&1",
                                       &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    std::istringstream ids(out);
    int id = 0;
    ASSERT_TRUE(ids >> id) << out;
    int more = 0;
    EXPECT_FALSE(ids >> more) << "one paper size, one job: " << out;

    const std::string pdf = WaitForJob("qm-pdf", id);
    const TPdfInfo info = PdfInfo(pdf);
    ASSERT_EQ(info.Pages, 2);
    for (const TPtSize& s : info.Sizes) {
        EXPECT_NEAR(s.W, 210 * kPtPerMm, 0.5);
        EXPECT_NEAR(s.H, 297 * kPtPerMm, 0.5);
    }
    // Page 1 ends with positions 221-230, page 2 starts with 231 (words as
    // pdftotext writes them in XHTML).
    for (const auto& [page, word] : {std::pair{1, "T&amp;P"}, {1, "230"}, {1, "1230"}, {2, "231"}, {2, "1231"}, {2, "300"}})
        EXPECT_GE(WordBox(pdf, page, word).XMin, 0) << word << " on page " << page;
    EXPECT_LT(WordBox(pdf, 2, "230").XMin, 0);
    EXPECT_LT(WordBox(pdf, 1, "231").XMin, 0);
    // Unscaled: position 230 stands in its cell, the last of the 23rd strip's
    // bottom row: 10 + 10.3 * 9 mm from the left edge, 10 + 251.56 + 7.32 mm
    // from the top, 10.3 x 3.66 mm.
    const TWordBox b = WordBox(pdf, 1, "230");
    const double left = (10 + 92.7) * kPtPerMm, top = (10 + 251.56 + 7.32) * kPtPerMm;
    EXPECT_GT(b.XMin, left);
    EXPECT_LT(b.XMax, left + 10.3 * kPtPerMm);
    EXPECT_GT(b.YMin, top);
    EXPECT_LT(b.YMax, top + 3.66 * kPtPerMm);
}

} // namespace
