// Building cable flags through the core library: 1,000 flags (500 cables
// printed at both ends) into a report, measuring every text as the dialog's
// OK does. Target: under 1 s (scripts/bench-misc.sh).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "labels/Cable.Flags.h"
#include "report/ReportModel.h"

namespace {

std::vector<qm::TCableLabel> Cables(int n) {
    std::vector<qm::TCableLabel> cables;
    for (int i = 0; i < n; ++i) {
        qm::TCableLabel c;
        c.PointA = "2a4s1c" + std::to_string(200 + i) + "p3";
        c.PointB = "2a5s2c" + std::to_string(100 + i) + "p1";
        c.CableDiameter = 4 + i % 20;
        c.TextMargin = i % 3;
        c.PrintBothSides = i % 2 == 0;
        cables.push_back(c);
    }
    return cables;
}

void BM_CableFlags(benchmark::State& state) {
    const std::vector<qm::TCableLabel> cables = Cables(static_cast<int>(state.range(0)) / 2);
    qm::TfrxReport report;
    for (auto _ : state) {
        qm::cableflags::AddPages(cables, report);
        benchmark::DoNotOptimize(report.PageCount());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(report.PageCount()));
}
BENCHMARK(BM_CableFlags)->Arg(1000)->ArgName("flags")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
