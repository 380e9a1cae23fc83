// The cost of block strips through the core library: building the strips of
// a tie cable job and laying them out on A4 pages, and drawing one full A4
// page of framed cells into a PDF.
#include <benchmark/benchmark.h>

#include "BenchPdf.h"
#include "labels/E1s.TieCable.h"
#include "labels/Labels.Blocks.h"
#include "report/PageRender.h"
#include "report/ReportModel.h"

namespace {

qm::tiecable::TControls Job(long ties) {
    qm::tiecable::TControls c;
    c.edt_RackA = "2A4S6V1";
    c.edt_RackB = "3B1S2V1";
    c.edt_CableName = "TC-01";
    c.spin_NumTies = static_cast<std::int32_t>(ties);
    return c;
}

void BM_TieCableStripsAndPages(benchmark::State& state) {
    qm::TfrxReport report;
    for (auto _ : state) {
        qm::AddBlockPages(qm::tiecable::BuildBlocks(Job(state.range(0))), report);
        benchmark::DoNotOptimize(report.PageCount());
    }
    state.counters["pages"] = static_cast<double>(report.PageCount());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TieCableStripsAndPages)->Arg(1000)->Arg(100000)->ArgName("ties")->Unit(benchmark::kMillisecond);

// One full page: 11 strips a side, 22 strips and two headings (530 cells).
void BM_DrawOneA4StripPage(benchmark::State& state) {
    qm::TfrxReport report;
    qm::AddBlockPages(qm::tiecable::BuildBlocks(Job(110)), report);
    const qm::TfrxReportPage& page = report.Page(0);
    qm::bench::DrawIntoPdf(state, page);
    state.counters["cells"] = static_cast<double>(page.Memos().size());
}
BENCHMARK(BM_DrawOneA4StripPage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
