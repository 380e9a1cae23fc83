// The archive download of `quillmark --check-for-updates` (status lines to
// /dev/null); cancel is a SIGINT as from Ctrl+C. See BenchUpdate.h.
#include <csignal>
#include <thread>

#include "BenchUpdate.h"
#include "update/HeadlessUpdate.h"

namespace {

// Wraps the headless download so that cancelling it can be timed: a helper thread sends the
// process SIGINT while the base class downloads, and the exception that leaves the download marks
// the finish. Measure drives the host and reads both times once the download is over.
class TBenchHost : public qm::update::THeadlessUpdateHost {
public:
    TBenchHost(std::FILE* out, bool cancel) : THeadlessUpdateHost(out), FCancel(cancel) {}
    qm::bench::TClock::time_point CancelStart, CancelDone;

    void ShowMessage(const std::string&) override {}
    void DownloadFile(const std::string& caption, const qm::update::TDownload& download) override {
        std::thread interrupt;
        if (FCancel)
            interrupt = std::thread([this] {
                std::this_thread::sleep_for(std::chrono::seconds(1));  // the server stalls by then
                CancelStart = qm::bench::TClock::now();
                kill(getpid(), SIGINT);
            });
        try {
            THeadlessUpdateHost::DownloadFile(caption, download);
        } catch (...) {
            // Taken before the join, so that waiting for the helper thread is not counted.
            CancelDone = qm::bench::TClock::now();
            // Destroying a std::thread that is still joinable ends the program, so it is joined
            // before the rethrow too.
            if (interrupt.joinable())
                interrupt.join();
            throw;
        }
        if (interrupt.joinable())
            interrupt.join();
    }

private:
    bool FCancel;
};

} // namespace

int main(int argc, char** argv) {
    qm::bench::TArgs args;
    if (!qm::bench::ParseArgs(argc, argv, args))
        return 2;
    std::FILE* devnull = std::fopen("/dev/null", "w");
    TBenchHost host(devnull, args.Cancel);
    return qm::bench::Measure(host, args, host.CancelStart, host.CancelDone);
}
