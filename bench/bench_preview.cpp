// What one frame of the preview costs while the user scrolls through a long
// report: the canvas draws its whole view at a new scroll position. Needs a
// display (run under tests/fixtures/with_xvfb.sh).
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <cstdio>
#include <memory>
#include <string>

#include "labels/Labels.Pages.h"
#include "preview/PreviewWindow.h"
#include "report/ReportModel.h"

namespace {

// Draws preview frames into an offscreen image, so a frame's cost is measured without waiting for
// the screen. Each report and its window are built on first use and kept; the benchmark then moves
// the canvas's scroll position and redraws the view in every iteration. Window is declared after
// Report, so it is destroyed before the report it was built from.
struct TShown {
    qm::TfrxReport Report;
    std::unique_ptr<qm::TPreviewWindow> Window;
};

// 500 tape labels, or 500 A4 strip pages, in a preview on screen.
TShown& Shown(bool a4) {
    // Google Benchmark may call a benchmark several times while it settles the iteration count;
    // the static pair saves rebuilding the report and window each time.
    static TShown shown[2];
    TShown& s = shown[a4];
    if (!s.Window) {
        for (int i = 1; i <= 500; ++i) {
            if (a4) {
                qm::TfrxMemoView& m = s.Report.NewPage().AddMemo();
                m.SetBounds(0, 0, 300, 40);
                m.Text = "Strip " + std::to_string(i);
            } else {
                qm::AddTextLabel9mm(s.Report, "CBG-KBTX OFSO " + std::to_string(i), 16);
            }
        }
        s.Window = std::make_unique<qm::TPreviewWindow>(s.Report, nullptr);
        s.Window->show();
        while (s.Window->Canvas().DrawCount() == 0) gtk_main_iteration();
    }
    return s;
}

void BM_ScrollFrame(benchmark::State& state) {
    qm::TPreviewCanvas& c = Shown(state.range(0) != 0).Window->Canvas();
    const int w = c.get_allocated_width(), h = c.get_allocated_height();
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, w, h);
    auto cr = Cairo::Context::create(surface);
    auto v = c.VAdjustment();
    const double range = v->get_upper() - v->get_page_size();
    // Drops pages counted by the on-screen draw or an earlier run, which would inflate
    // pages_per_frame.
    c.ResetRenderedPageCount();
    int step = 0;
    for (auto _ : state) {
        // step % 97 runs from 0 to 96, so the fraction reaches exactly 1: step 48 is halfway, 96
        // the end, 97 the top again.
        v->set_value(range * (step++ % 97) / 96.0);
        c.DrawView(cr, 0, 0, w, h);
    }
    state.counters["pages_per_frame"] =
        benchmark::Counter(static_cast<double>(c.RenderedPageCount()) / static_cast<double>(state.iterations()));
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h) + " view");
}
BENCHMARK(BM_ScrollFrame)->Arg(0)->Arg(1)->ArgName("a4")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "bench_preview needs a display (run it under with_xvfb.sh)\n");
        return 1;
    }
    Gtk::Main::init_gtkmm_internals();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
