// The preview strip under a label dialog's controls: the labels the entries
// as they stand would build, drawn as the preview draws them (screen scale,
// true proportions, the tape's unprintable edges tinted), with the count and
// the tape used beside them. Where OK would refuse it shows the refusal's
// words instead; where OK would ask, it says what it will ask.
//
// The pages are built on a worker thread from a snapshot of the entries, so
// a job of any size never holds up typing; a snapshot taken while one is
// being built replaces any that waits, and only the newest result is shown.
#pragma once

#include <gtkmm.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "labels/LabelJob.h"

namespace qm {

class TfrxReport;

// A job's pages from a snapshot of a dialog's entries, runnable on any
// thread: checks as OK does (StripCheck), saves into a copy of the record and
// builds into the given report. Returns the number of A4 strips (0 for tape
// kinds). Message boxes, questions and the preview it would show go to the
// strip, never to the user.
using TStripBuild = std::function<std::size_t(TfrxReport&)>;

// For a TStripBuild: a refusal ends the build with the refusal's words shown
// in the strip.
void StripCheck(const std::optional<TRefusal>& refusal);

// What the strip shows of one build.
struct TStripResult {
    std::unique_ptr<TfrxReport> Report;     // the pages (none on refusal)
    std::string Refusal;                    // the words OK would show, or empty
    std::vector<std::string> Questions;     // what OK would ask first
    std::vector<std::string> Messages;      // message boxes the build would show
    std::size_t Strips = 0;                 // A4 strips (block kinds)
    // The first pages as the preview draws them, at the strip's scale.
    std::vector<Cairo::RefPtr<Cairo::ImageSurface>> Pages;
    double Scale = 1;
    std::uint64_t Generation = 0;
};

// "6 labels · 1.51 m of 9 mm tape", "4 strips · 1 page", "No labels".
std::string StripSummary(const TStripResult& result);

// Builds one snapshot there and then, on the calling thread: what the
// worker does for each snapshot.
TStripResult BuildStrip(const TStripBuild& build);

class TPreviewStrip : public Gtk::Box {
public:
    TPreviewStrip();
    ~TPreviewStrip() override;

    // Whether strips are shown, for every dialog of the session.
    static bool Shown();
    static void SetShown(bool shown);

    // Takes a new snapshot of the entries (the build the dialog hands over).
    void Update(TStripBuild build);

    // The last result shown, and how many have arrived.
    const TStripResult& Result() const { return FResult; }
    std::uint64_t ShownGeneration() const { return FResult.Generation; }
    std::uint64_t LastGeneration() const { return FGeneration; }
    // Called on the GUI thread each time a result has been taken in.
    sigc::signal<void>& signal_result() { return FResultSignal; }
    // Called each time the strip is shown or hidden.
    sigc::signal<void>& signal_shown_changed() { return FShownChanged; }

    // The pages drawn: at most this many, side by side.
    static constexpr std::size_t kMaxDrawn = 40;
    // How long a new snapshot waits for its build before it is left to the
    // worker (ms): an ordinary job then shows in the frame of its keystroke.
    static constexpr int kWaitMs = 8;
    // Where page i stands in the drawing area, in its pixels.
    Gdk::Rectangle PageRect(std::size_t i) const;
    // The scale of the drawn pages (1 for tape: one report unit a pixel).
    double Scale() const { return FScale; }

    // Draws the drawing area's content (what its draw handler paints).
    void DrawTo(const Cairo::RefPtr<Cairo::Context>& cr) { OnDraw(cr); }

    Gtk::CheckButton& Toggle() { return FToggle; }
    Gtk::Label& Summary() { return FSummary; }
    Gtk::DrawingArea& Area() { return FArea; }

private:
    void Worker();
    void TakeResult();
    void Relayout();
    bool OnDraw(const Cairo::RefPtr<Cairo::Context>& cr);
    void ApplyShown();

    Gtk::CheckButton FToggle;
    Gtk::Box FRow;
    Gtk::ScrolledWindow FScroll;
    Gtk::DrawingArea FArea;
    Gtk::Label FSummary;

    TStripResult FResult;
    std::vector<double> FLeft;   // x of each drawn page
    double FScale = 1;
    sigc::signal<void> FResultSignal, FShownChanged;

    // Between the GUI thread and the worker.
    std::mutex FLock;
    std::condition_variable FWake, FDoneWake;
    std::vector<std::unique_ptr<TfrxReport>> FGarbage;   // for the worker to free
    TStripBuild FPending;
    std::uint64_t FPendingGeneration = 0;
    std::optional<TStripResult> FDone;
    bool FStop = false;
    std::uint64_t FGeneration = 0;
    Glib::Dispatcher FArrived;
    std::thread FThread;
};

} // namespace qm
