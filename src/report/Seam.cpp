/*
 * Picks the seam that user messages go to: the calling thread's own, else the process-wide one,
 * else a headless fallback.
 */
#include "report/Seam.h"

#include <cstdio>

namespace qm {

namespace {

// Used until a front installs its own seam: nothing can block here.
class THeadlessSeam : public TUiSeam {
public:
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    bool Confirm(const std::string& caption, const std::string& text) override {
        std::fprintf(stderr, "%s: %s (answered No)\n", caption.c_str(), text.c_str());
        return false;
    }
    void ShowException(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void ShowPreview(TfrxReport&) override {}
};

// Built on the first call, so Ui() has a seam to return even during static initialisation.
THeadlessSeam& Headless() {
    static THeadlessSeam seam;
    return seam;
}

TUiSeam* g_seam = nullptr;
// Starts null in each new thread; a worker does not inherit its creator's override.
thread_local TUiSeam* t_seam = nullptr;

} // namespace

TUiSeam& Ui() { return t_seam ? *t_seam : g_seam ? *g_seam : Headless(); }

// Passing the returned pointer back later restores the earlier state, so overrides can nest.
TUiSeam* SetThreadUi(TUiSeam* seam) {
    TUiSeam* previous = t_seam;
    t_seam = seam;
    return previous;
}

TUiSeam* SetUi(TUiSeam* seam) {
    TUiSeam* previous = g_seam;
    g_seam = seam;
    return previous;
}

} // namespace qm
