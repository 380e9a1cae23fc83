// The tape printer's own options (quillmark-batch --print -o NAME=VALUE) as
// the printer gets them, and reports of several media, against the private
// CUPS server: the commands in the P-touch raster are checked against
// Brother's raster command reference (ESC i M bit 6 auto cut, bit 7 mirror;
// ESC i K bit 2 half cut, bit 3 feed and cut after the last label, that is
// no chain printing; ESC i A n: cut every n labels).
#include "PrintRig.h"

#include "print/QueueInfo.h"
#include "report/ReportJson.h"

#include <fstream>
#include <sstream>
#include <sys/wait.h>

using namespace qm;
using namespace qm::test;

namespace {

std::string Batch(const std::string& args, int* status) {
    return RunCommand(std::string(QM_BATCH_EXE) + " " + args + " 2>&1", status);
}

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

std::vector<int> JobIds(const std::string& out) {
    std::istringstream in(out);
    std::vector<int> ids;
    for (int id; in >> id;) ids.push_back(id);
    return ids;
}

// What each queue's driver offers, with its defaults, as its PPD says.
TEST(TapeOptions, EachQueueOffersWhatItsDriverDescribes) {
    TUseServer server(RigSocket());
    struct {
        const char* Queue;
        std::vector<std::pair<std::string, std::string>> Offered;   // option, default
        std::vector<std::string> Absent;
        bool Tape;
    } cases[] = {
        {"qm-ptouch", {{"AutoCut", "True"}, {"AutoEject", "True"}, {"MirrorPrint", "False"}}, {"HalfCut", "CutLabel"}, true},
        {"qm-ptouch-cut", {{"AutoCut", "True"}, {"AutoEject", "True"}, {"HalfCut", "True"}, {"CutLabel", "0"}}, {}, true},
        {"qm-a4", {}, {"AutoCut"}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Queue);
        const TQueueInfo q = DescribeQueue(c.Queue);
        EXPECT_TRUE(q.HasPpd);
        EXPECT_EQ(q.TakesTape(), c.Tape);
        for (const auto& [name, def] : c.Offered) {
            const TQueueOption* o = q.Option(name);
            ASSERT_NE(o, nullptr) << name;
            EXPECT_EQ(o->Default, def) << name;
        }
        for (const std::string& name : c.Absent) EXPECT_EQ(q.Option(name), nullptr) << name;
        EXPECT_EQ(q.Option("PageSize"), nullptr) << "the paper is no option of the job";
    }
    const TQueueInfo cut = DescribeQueue("qm-ptouch-cut");
    const TQueueOption* every = cut.Option("CutLabel");
    ASSERT_NE(every, nullptr);
    ASSERT_FALSE(every->Choices.empty());
    EXPECT_EQ(every->Choices.front().Value, "0");
    EXPECT_EQ(every->Choices.front().Text, "Off");
}

TEST(TapeOptions, EachChoiceReachesThePrinterAsTheDriverDocumentsIt) {
    TUseServer server(RigSocket());
    struct {
        const char* Queue;
        std::string Options;
        int Mode, Extended, CutEvery;   // ESC i M, ESC i K, ESC i A (-1: not sent)
    } cases[] = {
        // The queues' defaults: cut after each label, fed out after the last.
        {"qm-ptouch", "", 0x40, 0x08, -1},
        {"qm-ptouch", "-o AutoCut=False", 0x00, 0x08, -1},
        {"qm-ptouch", "-o AutoEject=False", 0x40, 0x00, -1},   // chain printing: no feed after the last
        {"qm-ptouch", "-o AutoCut=False -o AutoEject=False", 0x00, 0x00, -1},
        {"qm-ptouch", "-o MirrorPrint=True", 0xc0, 0x08, -1},
        {"qm-ptouch-cut", "", 0x40, 0x0c, 0},                 // its PPD: half cut on, cut every: off
        {"qm-ptouch-cut", "-o HalfCut=False", 0x40, 0x08, 0},
        {"qm-ptouch-cut", "-o CutLabel=10", 0x40, 0x0c, 10},
        {"qm-ptouch-cut", "-o CutLabel=2 -o HalfCut=False -o AutoEject=False", 0x40, 0x00, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.Queue) + " " + c.Options);
        int status = -1;
        const std::string out = Batch(std::string("simple --size 12mm --print --printer ") + c.Queue + " " +
                                          c.Options + " 'ODF 01' 'ODF 02' 'ODF 03'",
                                      &status);
        ASSERT_EQ(ExitCode(status), 0) << out;
        const std::vector<int> ids = JobIds(out);
        ASSERT_EQ(ids.size(), 1u) << out;
        const std::vector<TPtouchPage> printed = DecodePtouch(WaitForJob(c.Queue, ids[0]));
        ASSERT_EQ(printed.size(), 3u);
        for (const TPtouchPage& p : printed) {
            EXPECT_EQ(p.TapeMm, 12);
            EXPECT_EQ(p.Mode, c.Mode);
            EXPECT_EQ(p.Extended & 0x0c, c.Extended);   // the bits of half cut and feeding
            EXPECT_EQ(p.CutEvery, c.CutEvery);
        }
    }
}

// An option the queue does not offer, or a value it does not list, is
// refused before anything is sent, saying what the queue takes.
TEST(TapeOptions, AnOptionOrValueTheQueueDoesNotListIsRefusedBeforeSending) {
    TUseServer server(RigSocket());
    struct {
        const char* Queue;
        std::string Options;
        std::vector<std::string> Said;
    } cases[] = {
        {"qm-ptouch", "-o AutoKut=True", {"The printer qm-ptouch has no option AutoKut; it offers ", "AutoCut, AutoEject"}},
        {"qm-ptouch", "-o HalfCut=True", {"has no option HalfCut"}},   // a PT-P700 has no half cut
        {"qm-ptouch", "-o AutoCut=Maybe", {"The option AutoCut of the printer qm-ptouch takes True or False, not Maybe."}},
        {"qm-ptouch-cut", "-o CutLabel=100", {"The option CutLabel of the printer qm-ptouch-cut takes 0, 1, 2", "not 100."}},
        {"qm-ptouch", "-o AutoCut=False -o PageSize=A4", {"The option PageSize is set by the program itself"}},
        {"qm-pdf", "-o AutoCut=False", {"The printer qm-pdf has no options of its own: AutoCut cannot be set."}},
        {"qm-ptouch", "-o AutoCut", {"-o needs NAME=VALUE"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.Queue) + " " + c.Options);
        const std::set<std::string> before = SettledAllOutFiles();
        int status = -1;
        const std::string out =
            Batch(std::string("simple --size 9mm --print --printer ") + c.Queue + " " + c.Options + " 'ODF 01'", &status);
        EXPECT_EQ(ExitCode(status), 1) << out;
        for (const std::string& s : c.Said) EXPECT_NE(out.find(s), std::string::npos) << out;
        EXPECT_TRUE(JobIds(out).empty()) << out;
        EXPECT_EQ(AllOutFiles(), before) << "something was sent";
    }
}

// A report of several media prints as one job for each stretch of one
// medium, each with its own paper, in the report's order; pages that the
// queue cannot take are named and nothing at all is sent.
TEST(MixedMedia, EachMediumIsAJobOfItsOwnAndWhatTheQueueCannotTakeIsRefusedWhole) {
    TUseServer server(RigSocket());
    struct TPaper { double Tape, Length; };   // Tape 0: an A4 page
    struct {
        const char* Queue;
        std::vector<TPaper> Pages;
        std::vector<int> JobTapes;   // per job: the tape (0: A4); empty when refused
        std::string Said;
    } cases[] = {
        {"qm-ptouch", {{12, 40}, {12, 50}, {9, 30}, {12, 45}}, {12, 9, 12}, ""},
        {"qm-ptouch", {{12, 40}, {12, 50}, {0, 0}, {0, 0}, {0, 0}, {9, 30}}, {},
         "Pages 3\u20135 are A4; the printer qm-ptouch takes tape only."},
        {"qm-ptouch", {{0, 0}, {9, 30}}, {}, "Page 1 is A4; the printer qm-ptouch takes tape only."},
        {"qm-ptouch", {{9, 30}, {10, 30}}, {}, "Page 2 is 10 mm tape; the printer qm-ptouch takes tape of "},
        {"qm-a4", {{0, 0}, {12, 40}, {12, 40}, {0, 0}, {9, 30}}, {},
         "Pages 2\u20133 are 12 mm tape; Page 5 is 9 mm tape; the printer qm-a4 takes A4 only."},
        {"qm-a4", {{0, 0}, {0, 0}}, {0}, ""},
        {"qm-pdf", {{9, 30}, {0, 0}, {9, 30}}, {9, 0, 9}, ""},   // a queue of custom sizes takes both
    };
    int n = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.Queue) + ", case " + std::to_string(++n));
        TfrxReport report;
        for (const TPaper& p : c.Pages)
            if (p.Tape > 0) AddTapePage(report, p.Tape, p.Length, "ODF 01");
            else AddA4Page(report, "RXI T&P Labels");
        const std::string file = RigDir() + "/mixed-" + std::to_string(n) + ".qmreport";
        std::ofstream(file) << ReportToJson(report);

        const std::set<std::string> before = SettledAllOutFiles();
        int status = -1;
        const std::string out = Batch("report '" + file + "' --print --printer " + c.Queue, &status);
        const std::vector<int> ids = JobIds(out);
        if (c.JobTapes.empty()) {
            EXPECT_EQ(ExitCode(status), 1) << out;
            EXPECT_NE(out.find(c.Said), std::string::npos) << out;
            EXPECT_TRUE(ids.empty()) << out;
            EXPECT_EQ(AllOutFiles(), before) << "something was sent";
            continue;
        }
        ASSERT_EQ(ExitCode(status), 0) << out;
        ASSERT_EQ(ids.size(), c.JobTapes.size()) << out;
        std::size_t page = 0;
        for (std::size_t j = 0; j < ids.size(); ++j) {
            const std::string path = WaitForJob(c.Queue, ids[j]);
            if (std::string(c.Queue).rfind("qm-ptouch", 0) == 0) {
                for (const TPtouchPage& p : DecodePtouch(path)) {
                    ASSERT_LT(page, c.Pages.size());
                    EXPECT_EQ(p.TapeMm, c.JobTapes[j]) << "job " << j + 1;
                    EXPECT_EQ(p.TapeMm, static_cast<int>(c.Pages[page++].Tape));
                }
            } else {
                for (const TPtSize& s : PdfPageSizes(path)) {
                    ASSERT_LT(page, c.Pages.size());
                    const double across = c.Pages[page++].Tape > 0 ? c.Pages[page - 1].Tape : 210;
                    EXPECT_NEAR(s.W, across * 72 / 25.4, 0.5) << "job " << j + 1;
                    EXPECT_EQ(c.JobTapes[j] == 0, across == 210) << "job " << j + 1;
                }
            }
        }
        EXPECT_EQ(page, c.Pages.size());
    }
}

} // namespace
