// The preview strip under a label dialog: from a typed character to the
// strip drawn with the labels of the new entries.
//   - an ordinary job (3M drawer, 4 labels), 60 keystrokes    target <= 16 ms each
//   - 100,000 ties (tie cable): typing goes on while the strip builds: the
//     longest the main loop is held up by a keystroke or a result, and the
//     time until the strip shows the totals
// Prints median and worst; needs a display (scripts/bench-strip.sh runs it
// under tests/fixtures/with_xvfb.sh).
#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/uE1s_TieCable.h"
#include "dialogs/uFiber_3MDrawer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Pump() {
    while (gtk_events_pending()) gtk_main_iteration();
}

// Types one character into the edit as a keystroke does.
void Type(Gtk::Entry& e, const char* c) {
    int pos = e.get_position();
    gtk_editable_insert_text(GTK_EDITABLE(e.gobj()), c, -1, &pos);
    e.set_position(pos);
}

void Report(const char* what, std::vector<double> ms) {
    if (std::getenv("QM_BENCH_ALL")) { for (double v : ms) std::printf("%.1f ", v); std::printf("\n"); }
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s median %7.2f ms  worst %7.2f ms  (%zu)\n", what, ms[ms.size() / 2], ms.back(), ms.size());
}

// Keystroke to drawn, each keystroke waited for.
template <class TDialog>
std::vector<double> KeystrokeToDrawn(TDialog& d, Gtk::Entry& edit, int count) {
    qm::TPreviewStrip& strip = *d.Strip();
    Clock::time_point start;
    std::vector<double> times;
    bool waiting = false;
    auto c = strip.Area().signal_draw().connect([&](const Cairo::RefPtr<Cairo::Context>&) {
        if (waiting && strip.ShownGeneration() == strip.LastGeneration()) {
            times.push_back(Ms(Clock::now() - start));
            waiting = false;
        }
        return false;
    }, true);
    for (int i = 0; i < count; ++i) {
        const char ch[2] = {static_cast<char>('A' + i % 26), 0};
        start = Clock::now();
        waiting = true;
        Type(edit, ch);
        while (waiting) gtk_main_iteration();
        // A typist's pace: the frame clock goes idle between keystrokes.
        const auto pause = Clock::now() + std::chrono::milliseconds(80);
        while (Clock::now() < pause) {
            auto t = Glib::signal_timeout().connect([] { return false; }, 5);
            gtk_main_iteration();
            t.disconnect();
        }
    }
    c.disconnect();
    return times;
}

} // namespace

int main(int argc, char** argv) {
    auto app = Gtk::Main(argc, argv);
    qm::TPreviewStrip::SetShown(true);

    {
        auto d = qm::TFiber_3MDrawer::Create();
        qm::TRec_3MDrawer rec;
        rec.StacA = "KBTX";
        rec.StacB = "CBG";
        rec.RemStac = "PTB";
        d->FRec = rec;
        d->LoadControls();
        d->show();
        while (!d->get_mapped()) gtk_main_iteration();
        Pump();
        d->edt_RemStac.grab_focus();
        KeystrokeToDrawn(*d, d->edt_RemStac, 5);   // warm up
        Report("3M drawer, 4 labels: keystroke to drawn", KeystrokeToDrawn(*d, d->edt_RemStac, 60));
    }

    {
        auto d = qm::TE1s_TieCable::Create();
        qm::TRec_TieCable rec;
        rec.RackA = "R1";
        rec.RackB = "R2";
        rec.CableName = "TIE";
        rec.NumTies = 100000;
        d->FRec = rec;
        d->LoadControls();
        d->show();
        while (!d->get_mapped()) gtk_main_iteration();
        qm::TPreviewStrip& strip = *d->Strip();
        // The main loop's longest stall while typing over a build that runs:
        // a 1 ms tick that notes how late it comes.
        Clock::time_point last = Clock::now();
        std::vector<double> gaps;
        auto tick = Glib::signal_timeout().connect([&] {
            const auto now = Clock::now();
            gaps.push_back(Ms(now - last));
            last = now;
            return true;
        }, 1);
        std::vector<double> handled, totals;
        for (int i = 0; i < 10; ++i) {
            const auto start = Clock::now();
            const char ch[2] = {static_cast<char>('A' + i), 0};
            Type(d->edt_CableName, ch);
            Pump();   // the keystroke and the snapshot it takes
            handled.push_back(Ms(Clock::now() - start));
            while (strip.ShownGeneration() != strip.LastGeneration()) gtk_main_iteration();
            totals.push_back(Ms(Clock::now() - start));
        }
        tick.disconnect();
        std::printf("100,000 ties: %s\n", strip.Summary().get_text().c_str());
        Report("100,000 ties: keystroke handled", handled);
        Report("100,000 ties: keystroke to totals shown", totals);
        Report("100,000 ties: main loop stall (1 ms tick)", gaps);
    }
    return 0;
}
