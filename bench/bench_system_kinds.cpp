// How long the user waits between pressing OK in the SAS-D dialog (seven
// labels) and seeing the preview: the checks, the labels built and measured,
// the preview window shown and its first frame drawn. Needs a display (run it
// under tests/fixtures/with_xvfb.sh; scripts/bench-system.sh does).
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "ui/GtkSeam.h"
#include "ui/uReport.h"
#include "dialogs/uSystem_SASD.h"
#include "preview/PreviewWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

qm::TPreviewWindow* ShownPreview() {
    for (Gtk::Window* w : Gtk::Window::list_toplevels())
        if (auto* p = dynamic_cast<qm::TPreviewWindow*>(w); p && p->get_mapped() && p->Canvas().DrawCount() > 0)
            return p;
    return nullptr;
}

void BM_SasdOkToPreviewShown(benchmark::State& state) {
    qm::TRec_SASD rec;
    rec.NodeID = "SKN+001";
    rec.NodeIP = "192.168.1.91";
    rec.VLAN = 2;
    rec.Circuit = "TML1005635";
    rec.Serial = "WS2637997";
    std::size_t pages = 0;
    for (auto _ : state) {
        std::unique_ptr<qm::TSystem_SASD> dlg = qm::TSystem_SASD::Create();
        dlg->FRec = rec;
        dlg->LoadControls();
        dlg->show();
        while (!dlg->get_mapped()) gtk_main_iteration();
        while (gtk_events_pending()) gtk_main_iteration();

        // The preview runs its own loop inside the OK handler: the time is
        // taken, and the preview closed, from that loop.
        const Clock::time_point start = Clock::now();
        double seconds = -1;
        sigc::connection poll = Glib::signal_idle().connect([&] {
            qm::TPreviewWindow* p = ShownPreview();
            if (!p) return true;
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            pages = p->PageCount();
            p->Close();
            return false;
        });
        dlg->Get<Gtk::Button>("btn_Ok").clicked();
        poll.disconnect();
        if (seconds < 0) {
            state.SkipWithError("the preview did not open");
            break;
        }
        state.SetIterationTime(seconds);
        dlg->hide();
    }
    state.counters["pages"] = static_cast<double>(pages);
}
// One job per repetition, so the median is the median job.
BENCHMARK(BM_SasdOkToPreviewShown)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(21)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "bench_system_kinds needs a display (run it under with_xvfb.sh)\n");
        return 1;
    }
    Gtk::Main::init_gtkmm_internals();
    static qm::TGtkSeam seam;
    qm::SetUi(&seam);
    std::unique_ptr<qm::TReport> report = qm::TReport::Create();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qm::SetUi(nullptr);
    return 0;
}
