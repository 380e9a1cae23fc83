// Drawing an A4 page with one block strip whose name and location are one
// long text, into a PDF and into a 300 dpi image: what the wrapping cells
// cost as their text grows. The strip's other cells cost about 1 ms.
//
//   build-bench/bench/bench_long_text [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include "BenchPdf.h"
#include "labels/Labels.Blocks.h"
#include "report/PageRender.h"
#include "report/ReportModel.h"

#include <string>

namespace {

// One unbroken word, or words of eight letters; or numbered lines.
std::string Text(long n, long kind) {
    std::string s;
    if (kind == 2) {
        for (long i = 1; i <= n; ++i) s += "LINE " + std::to_string(i) + "\n";
        return s;
    }
    for (long i = 0; i < n; ++i) s += kind == 1 && i % 9 == 8 ? ' ' : static_cast<char>('A' + i % 26);
    return s;
}

// The strip's page; numbered lines go into cells that do not wrap.
void MakePage(qm::TfrxReport& report, const benchmark::State& state) {
    const std::string text = Text(state.range(0), state.range(1));
    qm::AddBlockPages({qm::TBlock(qm::bkTie, 1, "TIE", text, text)}, report);
    for (const auto& m : report.Page(0).Memos())
        if (m->Text == text) m->WordWrap = state.range(1) != 2;
}

void BM_LongStripTextToPdf(benchmark::State& state) {
    qm::TfrxReport report;
    MakePage(report, state);
    qm::bench::DrawIntoPdf(state, report.Page(0));
}

void BM_LongStripTextToImage(benchmark::State& state) {
    qm::TfrxReport report;
    MakePage(report, state);
    const qm::TfrxReportPage& page = report.Page(0);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2480, 3508);
    cairo_t* cr = cairo_create(image);
    qm::TRenderOptions opt;
    opt.Scale = 300.0 / 96.0;
    for (auto _ : state) qm::RenderPage(cr, page, opt);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
}

// n characters of kind 0, one word, or 1, words; or n lines of kind 2, in
// cells that do not wrap.
BENCHMARK(BM_LongStripTextToPdf)
    ->ArgsProduct({{100, 1000, 4000, 16000, 100000}, {0, 1}})
    ->Args({1000, 2})
    ->Args({10000, 2})
    ->Args({50000, 2})
    ->ArgNames({"n", "kind"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongStripTextToImage)
    ->ArgsProduct({{100, 4000, 16000, 100000}, {0}})
    ->ArgNames({"n", "kind"})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
