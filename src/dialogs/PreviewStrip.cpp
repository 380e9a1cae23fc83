/*
 * Turns snapshots of a dialog's entries into label pages on a worker thread and paints them in a
 * GTK box. Update leaves a build in FPending; Worker runs it, renders the first pages to images
 * and puts the result in FDone; TakeResult, on the GUI thread, swaps that into FResult, which the
 * summary, the layout and the drawing read. FLock guards what passes between the threads, while
 * FResult, FLeft and FScale belong to the GUI thread alone. Replaced reports go back through
 * FGarbage for the worker to free.
 */
#include "dialogs/PreviewStrip.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include "labels/SysUtils.h"
#include "preview/PreviewCanvas.h"
#include "report/ReportModel.h"
#include "report/Seam.h"

namespace qm {

namespace {

// A refusal of the checks, carried out of the build.
struct TStripRefused {
    // Not derived from std::exception, so it needs its own catch in BuildStrip.
    std::string Message;
};

// What the build would say to the user, kept for the strip. A question is
// answered Yes, so the labels show as they would after Yes.
class TStripSeam : public TUiSeam {
public:
    // The previous seam is kept and put back by the destructor, also when the build throws.
    explicit TStripSeam(TStripResult& result) : FResult(result), FPrevious(SetThreadUi(this)) {}
    ~TStripSeam() override { SetThreadUi(FPrevious); }
    void ShowMessage(const std::string& text) override {
        // A text repeated for many labels is kept once; questions are kept each time they are
        // asked.
        if (std::find(FResult.Messages.begin(), FResult.Messages.end(), text) == FResult.Messages.end())
            FResult.Messages.push_back(text);
    }
    bool Confirm(const std::string&, const std::string& text) override {
        FResult.Questions.push_back(text);
        return true;
    }
    void ShowException(const std::string& text) override { ShowMessage(text); }
    void ShowPreview(TfrxReport&) override {}

private:
    TStripResult& FResult;
    TUiSeam* FPrevious;
};

// Landscape paper 9 or 12 mm high, within 0.01 mm, counts as tape.
bool IsTape(const TfrxReportPage& p) {
    return p.Orientation() == poLandscape && (std::fabs(p.PaperHeight - 9) < 0.01 || std::fabs(p.PaperHeight - 12) < 0.01);
}

std::string Plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// One line for the label: CR LF and LF as blanks.
std::string OneLine(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The CR of a CR LF pair is dropped and its LF becomes the blank, so the pair gives one
        // blank, not two.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += (text[i] == '\r' || text[i] == '\n') ? ' ' : text[i];
    }
    return out;
}

constexpr double kGap = 8;         // px before, between and after the pages
constexpr double kAreaHeight = 64; // px for the pages
bool g_shown = true;

// Tape at the preview's 100 %; a page too tall for the strip (A4) scaled
// down whole, at its true proportions.
double StripScale(const TfrxReport& report, std::size_t n) {
    double tallest = 0;
    for (std::size_t i = 0; i < n; ++i) tallest = std::max(tallest, report.Page(i).PaperHeight * fr01cm);
    // The pages get 64 - 8 = 56 px of height. A tallest page of 112 px gives scale 0.5 for all of
    // them; lower pages are never enlarged.
    return tallest > kAreaHeight - 2 * 4 ? (kAreaHeight - 2 * 4) / tallest : 1.0;
}

int PagePixels(double mm, double scale) {
    return static_cast<int>(std::round(std::clamp(mm, 0.0, 1e4) * fr01cm * scale));
}

// The first pages drawn as the preview draws them, each into an image of
// its own, on the worker: the GUI thread only paints the images.
void RenderPages(TStripResult& r, std::size_t most) {
    if (!r.Report) return;
    const TfrxReport& report = *r.Report;
    const std::size_t n = std::min(report.PageCount(), most);
    r.Scale = StripScale(report, n);
    for (std::size_t i = 0; i < n; ++i) {
        const TfrxReportPage& page = report.Page(i);
        // Both sides are kept within 1 to 32000 px, as cairo refuses image surfaces above 32767 px
        // a side.
        const int w = std::min(PagePixels(page.PaperWidth, r.Scale), 32000);
        const int h = std::min(PagePixels(page.PaperHeight, r.Scale), 32000);
        auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, std::max(w, 1), std::max(h, 1));
        DrawPreviewPage(Cairo::Context::create(image), page, r.Scale);
        // Finishes pending drawing before the image is handed to the GUI thread.
        image->flush();
        r.Pages.push_back(image);
    }
}

} // namespace

void StripCheck(const std::optional<TRefusal>& refusal) {
    // Throwing leaves the build at once, so the steps after the check do not run.
    if (refusal) throw TStripRefused{refusal->Message};
}

TStripResult BuildStrip(const TStripBuild& build) {
    TStripResult r;
    auto report = std::make_unique<TfrxReport>();
    try {
        // The seam lives only inside the try block, so the thread's former one is back before a
        // catch runs.
        TStripSeam seam(r);
        r.Strips = build(*report);
        // Reached only when the build returned: a refused or failed build drops its half-filled
        // report, but keeps the questions and messages gathered so far.
        r.Report = std::move(report);
    } catch (const TStripRefused& e) {
        r.Refusal = e.Message;
    } catch (const std::exception& e) {
        r.Refusal = e.what();
    }
    return r;
}

std::string StripSummary(const TStripResult& r) {
    if (!r.Refusal.empty()) return r.Refusal;
    // Also the way out for a refusal whose message is empty.
    if (!r.Report) return {};
    const TfrxReport& report = *r.Report;
    std::string text;
    if (report.PageCount() == 0) {
        text = "No labels";
    } else if (r.Strips > 0 || !IsTape(report.Page(0))) {
        text = Plural(r.Strips, "strip", "strips") + " \u00b7 " + Plural(report.PageCount(), "page", "pages");
    } else {
        // Tape is used along the page width: six pages 250 mm wide and 9 mm high add up to 1500 mm
        // and read "6 labels · 1.50 m of 9 mm tape".
        double mm = 0;
        double width = report.Page(0).PaperHeight;
        for (const auto& p : report.Pages()) {
            mm += p->PaperWidth;
            // Zero marks mixed tape heights; the text then says just "tape", without a size.
            if (std::fabs(p->PaperHeight - width) > 0.01) width = 0;
        }
        text = Plural(report.PageCount(), "label", "labels") + " \u00b7 " + Format("%.2f", mm / 1000) + " m of " +
               (width > 0 ? Format("%g", width) + " mm tape" : std::string("tape"));
    }
    for (const std::string& q : r.Questions) text += "\nOK will ask: " + OneLine(q);
    for (const std::string& m : r.Messages) text += "\nOK will show: " + OneLine(m);
    return text;
}

// ---------------------------------------------------------------- widget

bool TPreviewStrip::Shown() { return g_shown; }
// Sets the state that strips created later start with; a strip that already stands is not changed
// here.
void TPreviewStrip::SetShown(bool shown) { g_shown = shown; }

TPreviewStrip::TPreviewStrip()
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), FToggle("Pre_view of the labels", true), FRow(Gtk::ORIENTATION_HORIZONTAL, 8) {
    set_name("box_PreviewStrip");
    FToggle.set_name("chbx_PreviewStrip");
    // Set before the handler is connected, so it does not run ApplyShown on a half-built widget.
    FToggle.set_active(g_shown);
    FToggle.signal_toggled().connect([this] {
        g_shown = FToggle.get_active();
        ApplyShown();
    });
    pack_start(FToggle, false, false);

    FArea.set_name("pnt_PreviewStrip");
    FArea.set_size_request(-1, static_cast<int>(kAreaHeight));
    FArea.signal_draw().connect(sigc::mem_fun(*this, &TPreviewStrip::OnDraw));
    // The scroll bar always stands, so the strip's widgets stay the same
    // whatever it shows.
    FScroll.set_policy(Gtk::POLICY_ALWAYS, Gtk::POLICY_NEVER);
    FScroll.set_shadow_type(Gtk::SHADOW_IN);
    FScroll.add(FArea);
    FScroll.set_hexpand(true);
    FSummary.set_name("lbl_PreviewSummary");
    FSummary.set_line_wrap(true);
    // A long refusal is cut rather than making the strip taller.
    FSummary.set_lines(4);
    FSummary.set_ellipsize(Pango::ELLIPSIZE_END);
    FSummary.set_max_width_chars(22);
    FSummary.set_width_chars(14);
    FSummary.set_xalign(0);
    FSummary.set_valign(Gtk::ALIGN_CENTER);
    FRow.pack_start(FScroll, true, true);
    FRow.pack_start(FSummary, false, false);
    // Keeps a show_all on the dialog from revealing a row that the user has hidden.
    FRow.set_no_show_all(true);
    pack_start(FRow, false, false);
    FArea.get_accessible()->set_name("Labels the entries make");

    // The dispatcher runs TakeResult in the thread that created the strip. It is connected before
    // the worker starts, since the worker emits it.
    FArrived.connect(sigc::mem_fun(*this, &TPreviewStrip::TakeResult));
    FThread = std::thread(&TPreviewStrip::Worker, this);
    show_all();
    ApplyShown();
}

TPreviewStrip::~TPreviewStrip() {
    {
        std::lock_guard<std::mutex> lock(FLock);
        FStop = true;
        FPending = nullptr;
    }
    FWake.notify_all();
    // Waits for a build in progress to end, because the worker uses this object's members until
    // then.
    FThread.join();
}

void TPreviewStrip::ApplyShown() {
    if (g_shown) {
        // FRow ignores show_all, so its children are shown one by one.
        FScroll.show_all();
        FSummary.show();
        FRow.show();
    } else {
        FRow.hide();
    }
    FShownChanged.emit();
}

void TPreviewStrip::Update(TStripBuild build) {
    std::uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(FLock);
        // Overwrites a snapshot the worker has not yet begun, so at most one waits.
        FPending = std::move(build);
        generation = FPendingGeneration = ++FGeneration;
    }
    FWake.notify_one();
    // An ordinary job is built well within a frame: waiting for it briefly
    // draws it in the frame of the keystroke. A large one is left to come.
    bool done = false;
    {
        std::unique_lock<std::mutex> lock(FLock);
        // The wait releases FLock so that the worker can store its result. Comparing generations
        // keeps an older build that finishes meanwhile from ending the wait.
        done = FDoneWake.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                  [&] { return FDone && FDone->Generation == generation; });
    }
    if (done) TakeResult();
}

void TPreviewStrip::Worker() {
    for (;;) {
        TStripBuild job;
        std::uint64_t generation = 0;
        {
            std::unique_lock<std::mutex> lock(FLock);
            // Pages no longer shown are freed here, not in the GUI thread.
            while (!FGarbage.empty()) {
                std::unique_ptr<TfrxReport> old = std::move(FGarbage.back());
                FGarbage.pop_back();
                // Freed without the lock, so a large report does not hold up the GUI thread.
                lock.unlock();
                old.reset();
                lock.lock();
            }
            FWake.wait(lock, [this] { return FStop || FPending || !FGarbage.empty(); });
            if (FStop) return;
            // Woken for garbage only: go round again to free it.
            if (!FPending) continue;
            job = std::move(FPending);
            // A moved-from std::function has an unspecified state, so it is emptied explicitly for
            // the next wait's test.
            FPending = nullptr;
            generation = FPendingGeneration;
        }
        TStripResult r = BuildStrip(job);
        RenderPages(r, kMaxDrawn);
        r.Generation = generation;
        {
            std::lock_guard<std::mutex> lock(FLock);
            if (FStop) return;
            // The GUI thread never collected this result; its report is freed on the next turn of
            // the loop.
            if (FDone && FDone->Report) FGarbage.push_back(std::move(FDone->Report));
            FDone = std::move(r);
        }
        FDoneWake.notify_all();
        FArrived.emit();
    }
}

// Called both by Update and by the dispatcher. Whichever comes second finds FDone empty and
// returns.
void TPreviewStrip::TakeResult() {
    std::optional<TStripResult> r;
    {
        std::lock_guard<std::mutex> lock(FLock);
        r.swap(FDone);
    }
    if (!r || r->Generation < FResult.Generation) return;
    // After the swap r holds the former result, whose report goes to the worker.
    std::swap(FResult, *r);
    if (r->Report) {
        {
            std::lock_guard<std::mutex> lock(FLock);
            FGarbage.push_back(std::move(r->Report));
        }
        FWake.notify_one();
    }
    FSummary.set_text(StripSummary(FResult));
    // The layout is renewed before the signal, so listeners find PageRect matching the new result.
    Relayout();
    FResultSignal.emit();
}

void TPreviewStrip::Relayout() {
    FLeft.clear();
    FScale = FResult.Scale;
    double x = kGap;
    if (FResult.Report) {
        const TfrxReport& report = *FResult.Report;
        for (std::size_t i = 0; i < FResult.Pages.size(); ++i) {
            // With 8 px gaps, a first page 100 px wide stands at 8 and the second at 116.
            FLeft.push_back(x);
            x += PagePixels(report.Page(i).PaperWidth, FScale) + kGap;
        }
    }
    FArea.set_size_request(static_cast<int>(std::min(x, 30000.0)), static_cast<int>(kAreaHeight));
    FArea.queue_draw();
}

// Gives an empty rectangle for a page that is not drawn. Pages are centred vertically: one 34 px
// high starts at y = (64 - 34) / 2 = 15.
Gdk::Rectangle TPreviewStrip::PageRect(std::size_t i) const {
    if (!FResult.Report || i >= FLeft.size()) return {};
    const TfrxReportPage& p = FResult.Report->Page(i);
    const int w = PagePixels(p.PaperWidth, FScale);
    const int h = PagePixels(p.PaperHeight, FScale);
    return Gdk::Rectangle(static_cast<int>(FLeft[i]), static_cast<int>((kAreaHeight - h) / 2), w, h);
}

bool TPreviewStrip::OnDraw(const Cairo::RefPtr<Cairo::Context>& cr) {
    cr->set_source_rgb(0.5, 0.5, 0.5);
    cr->paint();
    if (!FResult.Refusal.empty()) {
        // In place of the labels, the words OK would show.
        auto layout = FArea.create_pango_layout(FResult.Refusal);
        int w = 0, h = 0;
        layout->get_pixel_size(w, h);
        cr->set_source_rgb(1, 1, 1);
        // Text taller than the area starts at its top edge instead of above it.
        cr->move_to(kGap, std::max(0.0, (kAreaHeight - h) / 2));
        layout->show_in_cairo_context(cr);
        return false;
    }
    if (!FResult.Report) return false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cr->get_clip_extents(x0, y0, x1, y1);
    for (std::size_t i = 0; i < FLeft.size(); ++i) {
        const Gdk::Rectangle r = PageRect(i);
        // Pages wholly outside the clip are skipped, so scrolling repaints only what comes into
        // view.
        if (r.get_x() > x1 || r.get_x() + r.get_width() < x0) continue;
        cr->save();
        cr->set_source_rgb(0.3, 0.3, 0.3);
        cr->set_line_width(1);
        // The half-pixel offset puts the 1 px frame on whole pixels just outside the page.
        cr->rectangle(r.get_x() - 0.5, r.get_y() - 0.5, r.get_width() + 1, r.get_height() + 1);
        cr->stroke();
        cr->rectangle(r.get_x(), r.get_y(), r.get_width(), r.get_height());
        cr->clip();
        // FLeft has one entry for each image, so the index fits both; the image is already at the
        // strip's scale.
        cr->set_source(FResult.Pages[i], r.get_x(), r.get_y());
        cr->paint();
        cr->restore();
    }
    return false;
}

} // namespace qm
