// How long the user waits for the preview of a large tie cable job: from the
// press of OK in the Tie cable dialog until the preview has drawn its first
// page on screen. Needs a display (run it under tests/fixtures/with_xvfb.sh).
//
//   bench_blocks_preview [TIES [RUNS]]      (100000 ties, 3 runs)
// Prints one line per run in milliseconds, then the median.
#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ui/GtkSeam.h"
#include "ui/uReport.h"
#include "dialogs/uE1s_TieCable.h"
#include "preview/PreviewWindow.h"

namespace {

using TClock = std::chrono::steady_clock;

template <class T>
T* Shown() {
    for (Gtk::Window* w : Gtk::Window::list_toplevels())
        if (auto* t = dynamic_cast<T*>(w); t && t->get_visible()) return t;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const long ties = argc > 1 ? std::atol(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "bench_blocks_preview needs a display (run it under with_xvfb.sh)\n");
        return 1;
    }
    Gtk::Main::init_gtkmm_internals();
    static qm::TGtkSeam seam;
    qm::SetUi(&seam);
    std::unique_ptr<qm::TReport> host = qm::TReport::Create();

    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        qm::TRec_TieCable rec;
        rec.RackA = "2A4S6V1";
        rec.RackB = "3B1S2V1";
        rec.CableName = "TC-01";
        rec.NumTies = static_cast<std::int32_t>(ties);
        TClock::time_point pressed{};
        double waited = -1;
        // Watches for the first drawn page; a source of its own, since the
        // one that presses OK is busy until the preview closes.
        auto watchPreview = [&] {
            auto* p = Shown<qm::TPreviewWindow>();
            if (!p || p->Canvas().RenderedPageCount() == 0) return true;
            waited = std::chrono::duration<double, std::milli>(TClock::now() - pressed).count();
            p->Close();
            return false;
        };
        // Once the dialog is up, press OK.
        sigc::connection press = Glib::signal_timeout().connect(
            [&] {
                auto* d = Shown<qm::TE1s_TieCable>();
                if (!d || !d->get_mapped()) return true;
                Glib::signal_timeout().connect(watchPreview, 1);
                pressed = TClock::now();
                d->Get<Gtk::Button>("btn_Ok").clicked();   // returns when the preview closes
                return false;
            },
            1);
        qm::TE1s_TieCable::Execute(rec);
        press.disconnect();
        if (waited < 0) {
            std::fprintf(stderr, "the preview did not show a page\n");
            return 1;
        }
        std::printf("run %d: %.1f ms\n", r + 1, waited);
        ms.push_back(waited);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("median: %.1f ms from OK to the first page drawn, %ld ties (%zu pages)\n", ms[ms.size() / 2], ties,
                qm::frxReport().PageCount());
    qm::SetUi(nullptr);
    return 0;
}
