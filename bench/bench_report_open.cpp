// Opening a saved report as the preview's Open and quillmark FILE do, and
// saving it again: the median time of RUNS opens (and saves, with --save
// DIR), the pages read, or the refusal and its time. Peak memory is taken
// from outside (scripts/bench-report.sh runs it under /usr/bin/time -v).
//
//   bench_report_open FILE [RUNS] [--save DIR]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "report/ReportExport.h"
#include "report/ReportFile.h"
#include "report/ReportModel.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_report_open FILE [RUNS] [--save DIR]\n");
        return 2;
    }
    const std::string file = argv[1];
    int runs = 1;
    std::string saveDir;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) saveDir = argv[++i];
        else runs = std::max(1, std::atoi(argv[i]));
    }
    std::vector<double> open, save;
    std::size_t pages = 0, cells = 0;
    std::string refused;
    for (int r = 0; r < runs; ++r) {
        qm::TfrxReport report;
        const Clock::time_point start = Clock::now();
        try {
            qm::LoadReport(file, report);
        } catch (const std::exception& e) {
            refused = e.what();
        }
        open.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (!refused.empty()) continue;
        pages = report.PageCount();
        cells = 0;
        for (const auto& p : report.Pages()) cells += p->Memos().size();
        if (!saveDir.empty()) {
            const Clock::time_point s = Clock::now();
            qm::SaveReport(report, saveDir + "/again.qmreport");
            save.push_back(std::chrono::duration<double>(Clock::now() - s).count());
        }
    }
    if (!refused.empty()) {
        std::printf("refused in %.1f us (median of %d): %s\n", Median(open) * 1e6, runs, refused.c_str());
        return 0;
    }
    std::printf("opened %zu pages, %zu cells in %.1f ms (median of %d)", pages, cells, Median(open) * 1e3, runs);
    if (!save.empty()) std::printf("; saved in %.1f ms", Median(save) * 1e3);
    std::printf("\n");
    return 0;
}
