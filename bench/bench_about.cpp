// Opening the About dialog with a revision history of 1,000 releases: from
// creating the dialog to its first frame on screen, and switching to the
// history tab until that is drawn. Target: opening under 1 s
// (scripts/bench-misc.sh). Needs a display (tests/fixtures/with_xvfb.sh).
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "about/HistoryTable.h"
#include "about/uVersionInfoForm.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs the main loop until the widget has drawn once more.
void UntilDrawn(Gtk::Widget& w) {
    bool drawn = false;
    auto c = w.signal_draw().connect([&drawn](const Cairo::RefPtr<Cairo::Context>&) {
        drawn = true;
        return false;
    }, true);
    while (!drawn) gtk_main_iteration();
    c.disconnect();
}

void BM_AboutOpens(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        auto d = qm::TfrmVersionInfo::TForm::Create();
        d->show();
        UntilDrawn(*d);
        const auto opened = Clock::now();
        d->PageControl1.set_current_page(1);
        UntilDrawn(d->DBGrid1);
        const auto history = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(opened - start).count());
        state.counters["history_tab_ms"] = std::chrono::duration<double, std::milli>(history - opened).count();
        state.counters["rows"] = static_cast<double>(d->HistoryRows().size());
        d.reset();
        while (gtk_events_pending()) gtk_main_iteration();
    }
}
BENCHMARK(BM_AboutOpens)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // The embedded history replaced by one of 1,000 releases, through GLib's
    // resource overlays (read once, before the first resource is looked up).
    std::vector<qm::THistoryRow> rows;
    for (int rev = 1000; rev >= 1; --rev)
        rows.push_back({"a1b2c3d", std::to_string(rev), "Ann Author", "2025-01-01 12:00:00",
                        "Release " + std::to_string(rev) + ": cable flags, simple labels and the About dialog"});
    const std::string path = "/tmp/qm-bench-history-" + std::to_string(getpid());
    const std::string table = qm::WriteHistory(rows);
    g_file_set_contents(path.c_str(), table.data(), static_cast<gssize>(table.size()), nullptr);
    setenv("G_RESOURCE_OVERLAYS", (std::string(qm::kHistoryResource) + "=" + path).c_str(), 1);
    gtk_init(&argc, &argv);
    Gtk::Main::init_gtkmm_internals();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    unlink(path.c_str());
    return 0;
}
