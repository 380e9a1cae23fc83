// Per-label cost of simple 9 mm labels through the core library: building
// the pages (measuring each text) and exporting them to one PDF, apart and
// together.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "labels/Labels.Pages.h"
#include "report/ReportExport.h"
#include "report/ReportModel.h"

namespace {

// Times page building, PDF export and the two in turn over the same generated labels, so the three
// figures can be compared. Build refills a report from LabelText; the export benchmarks write to
// one temporary path and delete it after their timed loop. Items are counted as iterations times
// labels, which gives a per-label rate.
std::string LabelText(long i) {
    char buf[64];
    // The remainder and the zero padding keep every label 23 characters long: 7 gives 0007, and
    // 12345 would give 2345.
    std::snprintf(buf, sizeof buf, "CBG-KBTX OFSO %04ld (24)", i % 10000);
    return buf;
}

std::string OutPath() {
    return (std::filesystem::temp_directory_path() / ("qm-bench-" + std::to_string(getpid()) + ".pdf")).string();
}

void Build(qm::TfrxReport& report, long n) {
    // Without this, each iteration would add its labels to those of the last and cost more and
    // more.
    report.Clear();
    for (long i = 0; i < n; ++i) qm::AddTextLabel9mm(report, LabelText(i), 16);
}

void BM_Build9mm(benchmark::State& state) {
    qm::TfrxReport report;
    for (auto _ : state) {
        Build(report, state.range(0));
        benchmark::DoNotOptimize(report.PageCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ExportPdf9mm(benchmark::State& state) {
    qm::TfrxReport report;
    // Built before the timed loop, so only the export counts.
    Build(report, state.range(0));
    const std::string path = OutPath();
    for (auto _ : state) qm::ExportPdf(report, path);
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BuildAndExportPdf9mm(benchmark::State& state) {
    qm::TfrxReport report;
    const std::string path = OutPath();
    for (auto _ : state) {
        Build(report, state.range(0));
        qm::ExportPdf(report, path);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Build9mm)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPdf9mm)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndExportPdf9mm)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
