// The archive download through the download dialog (needs a display:
// tests/fixtures/with_xvfb.sh); cancel is a click on its Cancel button.
// See BenchUpdate.h.
#include <gtkmm.h>

#include "BenchUpdate.h"
#include "report/Seam.h"
#include "update/gtk/GtkUpdateHost.h"
#include "update/gtk/HttpDownloader.h"

namespace {

// Measures the download through the GTK host, with a UI seam that drops messages and previews,
// declines confirmations and sends exceptions to stderr. For cancel, a hook on the downloader
// being shown starts a one-second timer that clicks its button, and the dialog hiding marks the
// end; Measure then reads both times.
class TSilent : public qm::TUiSeam {
public:
    void ShowMessage(const std::string&) override {}
    bool Confirm(const std::string&, const std::string&) override { return false; }
    void ShowException(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void ShowPreview(qm::TfrxReport&) override {}
};

} // namespace

int main(int argc, char** argv) {
    qm::bench::TArgs args;
    if (!qm::bench::ParseArgs(argc, argv, args))
        return 2;
    // GTK is given the program name only, as ParseArgs has already taken the other arguments.
    int gtkArgc = 1;
    if (!gtk_init_check(&gtkArgc, &argv)) {
        std::fprintf(stderr, "no display (run under tests/fixtures/with_xvfb.sh)\n");
        return 2;
    }
    Gtk::Main::init_gtkmm_internals();
    TSilent silent;
    qm::SetUi(&silent);
    Gtk::Window main;
    qm::TGtkUpdateHost host(main);
    qm::bench::TClock::time_point cancelStart, cancelDone;
    if (args.Cancel)
        qm::THttpDownloader::OnShown = [&](qm::THttpDownloader& d) {
            Glib::signal_timeout().connect_once([&] {
                cancelStart = qm::bench::TClock::now();
                d.CancelButton().clicked();
            }, 1000);
            d.signal_hide().connect([&] { cancelDone = qm::bench::TClock::now(); });
        };
    const int rc = qm::bench::Measure(host, args, cancelStart, cancelDone);
    // The seam is a local object, so it is unregistered before it goes out of scope.
    qm::SetUi(nullptr);
    return rc;
}
