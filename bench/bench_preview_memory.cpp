// The memory the preview holds for a long job: the pages it must keep to
// show and find them. Builds the report of N simple 9 mm labels or of a
// tie cable job of N ties, shows it in the preview until the first page is
// drawn, and prints the process's peak memory (VmHWM) before the job, once
// the pages are built and once the preview is on screen, with the bytes of
// the pages' own texts. Needs a display (run under tests/fixtures/with_xvfb.sh).
//
//   bench_preview_memory labels|ties N
#include <gtkmm.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "labels/E1s.TieCable.h"
#include "labels/Labels.Blocks.h"
#include "labels/Simple.Labels.h"
#include "labels/Labels.Types.h"
#include "preview/PreviewWindow.h"
#include "report/ReportModel.h"

namespace {

// The process's peak resident memory so far, in MB.
double PeakMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    Gtk::Main::init_gtkmm_internals();
    if (argc != 3 || (std::string(argv[1]) != "labels" && std::string(argv[1]) != "ties")) {
        std::fprintf(stderr, "usage: %s labels|ties N\n", argv[0]);
        return 1;
    }
    const int n = std::atoi(argv[2]);
    const bool ties = std::string(argv[1]) == "ties";
    const double start = PeakMb();
    qm::TfrxReport report;
    if (ties) {
        qm::tiecable::TControls c = qm::tiecable::Load(qm::TRec_TieCable{});
        c.edt_RackA = "2A4S6V1";
        c.edt_RackB = "3B1S2V1";
        c.edt_CableName = "TC-01";
        c.spin_NumTies = n;
        qm::AddBlockPages(qm::tiecable::BuildBlocks(c), report);
    } else {
        std::vector<std::string> texts;
        for (int i = 1; i <= n; ++i) texts.push_back("CBG-KBTX OFSO " + std::to_string(i) + " (24)");
        qm::simple::AddPages(texts, 0, report);
    }
    std::size_t textBytes = 0, cells = 0;
    for (const auto& page : report.Pages())
        for (const auto& m : page->Memos()) {
            textBytes += m->Text.size();
            ++cells;
        }
    const double built = PeakMb();
    qm::TPreviewWindow window(report, nullptr);
    window.show();
    while (window.Canvas().DrawCount() == 0) gtk_main_iteration();
    const double shown = PeakMb();
    std::printf("%s %d: %zu pages, %zu cells, %.1f MB of texts; peak MB: start %.1f, pages built %.1f, preview shown %.1f\n",
                argv[1], n, report.PageCount(), cells, textBytes / 1048576.0, start, built, shown);
    return 0;
}
