/*
 * Runs the update check from a terminal, with THeadlessUpdateHost printing what the updater
 * reports. During a download, progress calls are thinned to one line per step, while SIGINT and
 * SIGTERM are routed through g_cancel to the transfer's TCancel. DownloadFile passes errors on as
 * exceptions, and RunHeadlessUpdateCheck turns those that reach it into a message and exit status
 * 1.
 */
#include "update/HeadlessUpdate.h"

#include <csignal>
#include <exception>

namespace qm::update {

namespace {

TCancel* volatile g_cancel = nullptr;

extern "C" void OnStopSignal(int) {
    if (TCancel* c = g_cancel)
        c->Cancel();  // async-signal-safe: an atomic store and a write(2)
}

// SIGINT and SIGTERM cancel the transfer while this lives.
class TSignalsCancel {
public:
    explicit TSignalsCancel(TCancel& cancel) {
        // Set before the handlers are installed, so a signal arriving at once already finds its
        // target.
        g_cancel = &cancel;
        struct sigaction sa {};
        sa.sa_handler = OnStopSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &FOldInt);
        sigaction(SIGTERM, &sa, &FOldTerm);
    }
    ~TSignalsCancel() {
        // The old handlers come back before the pointer is cleared, so no signal is swallowed by a
        // handler without a target.
        sigaction(SIGINT, &FOldInt, nullptr);
        sigaction(SIGTERM, &FOldTerm, nullptr);
        g_cancel = nullptr;
    }
    TSignalsCancel(const TSignalsCancel&) = delete;
    TSignalsCancel& operator=(const TSignalsCancel&) = delete;

private:
    struct sigaction FOldInt {};
    struct sigaction FOldTerm {};
};

} // namespace

void THeadlessUpdateHost::Line(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), FOut);
    std::fputc('\n', FOut);
    std::fflush(FOut);
}

void THeadlessUpdateHost::ShowMessage(const std::string& text) { Line(WithLineFeeds(text)); }

void THeadlessUpdateHost::DownloadFile(const std::string&, const TDownload& download) {
    // A status line whenever the percentage changes (or every 64 KiB when no
    // length was announced), and always the last one.
    std::string last = kWaitingCaption;
    bool lastShown = true;
    std::int64_t shownStep = -1;
    Line(last);
    const auto progress = [&](std::int64_t done, std::int64_t length) {
        const std::int64_t step = ProgressStep(done, length);
        last = ProgressCaption(done, length);
        // If 42% is reported twice, the second caption is only kept in last, for the final line.
        lastShown = step != shownStep;
        if (lastShown) {
            shownStep = step;
            Line(last);
        }
    };
    TCancel cancel;
    // Declared after cancel so that it is destroyed first: no handler can then reach a TCancel
    // that is gone.
    TSignalsCancel signals(cancel);
    try {
        RunDownload(download, progress, cancel);
    } catch (...) {
        if (!lastShown)
            Line(last);
        throw;
    }
    if (!lastShown)
        Line(last);
}

int RunHeadlessUpdateCheck(const TUpdateSettings& settings, const TVersRec& ownVersion) {
    THeadlessUpdateHost host;
    if (settings.PublicKey.empty())
        host.ShowMessage(kMsgNotVerified);
    try {
        TUpdater updater(host, settings, ownVersion);
        // Any outcome other than Failed exits with 0.
        return updater.CheckForUpdates() == TUpdateOutcome::Failed ? 1 : 0;
    } catch (const std::exception& e) {
        host.ShowMessage(e.what());
        return 1;
    }
}

} // namespace qm::update
