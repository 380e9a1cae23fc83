/*
 * Keeps one counter line on a terminal, showing how far the process's work counts have moved since
 * construction. A thread redraws it after a quiet period, while callers write messages and set the
 * page total; FMutex guards the shared state and the writes to FOut. Stop ends the thread, shows
 * the last counts and clears the line.
 */
#include "batch/ProgressLine.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "report/WorkCount.h"

namespace qm {

namespace {

constexpr auto kQuietFor = std::chrono::seconds(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);

} // namespace

// With atOnce the start is set back by the quiet period, so the wait in Run is over as soon as it
// begins.
TProgressLine::TProgressLine(std::FILE* out, bool enabled, bool atOnce)
    : FOut(out), FMadeAtStart(WorkCount().PagesMade.load()), FOutAtStart(WorkCount().PagesOut.load()),
      FStart(std::chrono::steady_clock::now() - (atOnce ? kQuietFor : std::chrono::seconds(0))) {
    if (!enabled) return;
    if (atOnce) {
        FShowing = true;
        Draw();
        std::fflush(FOut);
    }
    FThread = std::thread([this] { Run(); });
}

TProgressLine::~TProgressLine() { Stop(); }

void TProgressLine::Writing(std::size_t pages) {
    std::lock_guard lock(FMutex);
    FTotal = pages;
}

void TProgressLine::Message(const std::string& line) {
    std::lock_guard lock(FMutex);
    Wipe();
    std::fprintf(FOut, "%s\n", line.c_str());
    // FShowing stays true after Stop, so FStop is what keeps a later message from bringing the
    // line back.
    if (FShowing && !FStop) Draw();
    std::fflush(FOut);
}

void TProgressLine::Stop() {
    {
        std::lock_guard lock(FMutex);
        if (FStop) return;
        FStop = true;
    }
    FWake.notify_all();
    // Joined with the mutex released, because Run must take it again to leave its wait; holding it
    // here would deadlock.
    if (FThread.joinable()) FThread.join();
    std::lock_guard lock(FMutex);
    if (FShowing) Draw();   // the counts the job ended with
    Wipe();
    std::fflush(FOut);
}

void TProgressLine::Run() {
    std::unique_lock lock(FMutex);
    // A job stopped within the quiet period leaves FShowing false, so Stop draws nothing either.
    // The wait releases the mutex, letting messages through meanwhile.
    if (FWake.wait_until(lock, FStart + kQuietFor, [this] { return FStop; })) return;
    FShowing = true;
    do {
        Draw();
        std::fflush(FOut);
    } while (!FWake.wait_for(lock, kRedrawEvery, [this] { return FStop; }));
}

void TProgressLine::Draw() {
    const std::size_t made = WorkCount().PagesMade.load(std::memory_order_relaxed) - FMadeAtStart;
    std::string text = std::to_string(made) + (made == 1 ? " label built" : " labels built");
    if (FTotal > 0) {
        const std::size_t out = WorkCount().PagesOut.load(std::memory_order_relaxed) - FOutAtStart;
        text += ", " + std::to_string(out) + " of " + std::to_string(FTotal) + " pages written";
    }
    // Within the terminal's width, or the line would wrap and a carriage
    // return would no longer reach its start.
    winsize size{};
    if (ioctl(fileno(FOut), TIOCGWINSZ, &size) == 0 && size.ws_col > 1 && text.size() >= size.ws_col)
        text.resize(size.ws_col - 1u);
    // Over what was there before, padded so that no end of a longer line stays.
    const std::size_t length = text.size();
    // If 40 characters were shown and 30 are new, ten blanks cover the old end, and the second
    // print puts the cursor back after the 30th.
    if (length < FShown) text.append(FShown - length, ' ');
    std::fprintf(FOut, "\r%s", text.c_str());
    if (length < FShown) std::fprintf(FOut, "\r%s", text.substr(0, length).c_str());
    FShown = length;
}

void TProgressLine::Wipe() {
    if (FShown == 0) return;
    std::fprintf(FOut, "\r%s\r", std::string(FShown, ' ').c_str());
    FShown = 0;
}

} // namespace qm
