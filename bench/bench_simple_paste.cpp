// Pasting 10,000 lines into the simple labels dialog: from asking the
// clipboard for its text to the list drawn with the new rows, and the memory
// the rows add. Targets: under 1 s and under 20 MB (scripts/bench-misc.sh).
// Needs a display (tests/fixtures/with_xvfb.sh).
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "dialogs/uSimple_Labels.h"

namespace {

using Clock = std::chrono::steady_clock;

// The heap in use, in MB.
double HeapMB() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The resident memory of the process, in MB.
double RssMB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_Paste(benchmark::State& state) {
    std::string text;
    for (long i = 1; i <= state.range(0); ++i) text += "CBG-KBTX OFSO " + std::to_string(i) + " (24)\r\n";
    // The most any paste added: the first one pays for all, later ones may
    // reuse memory the earlier dialogs gave back.
    double heap = 0, rss = 0;
    for (auto _ : state) {
        auto d = qm::TSimple_Labels::Create();
        d->show();
        while (!d->get_mapped()) gtk_main_iteration();
        while (gtk_events_pending()) gtk_main_iteration();
        Gtk::Clipboard::get()->set_text(text);
        while (gtk_events_pending()) gtk_main_iteration();
        const double heapBefore = HeapMB(), rssBefore = RssMB();
        const auto start = Clock::now();
        d->act_PasteExecute();
        bool drawn = false;
        auto c = d->lb_Labels.signal_draw().connect([&](const Cairo::RefPtr<Cairo::Context>&) {
            drawn = d->Texts().size() == static_cast<std::size_t>(state.range(0));
            return false;
        }, true);
        while (!drawn) gtk_main_iteration();
        c.disconnect();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        heap = std::max(heap, HeapMB() - heapBefore);
        rss = std::max(rss, RssMB() - rssBefore);
        d.reset();
        while (gtk_events_pending()) gtk_main_iteration();
    }
    state.counters["heap_added_MB"] = heap;
    state.counters["rss_added_MB"] = rss;
}
BENCHMARK(BM_Paste)->Arg(10000)->ArgName("lines")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    Gtk::Main::init_gtkmm_internals();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
