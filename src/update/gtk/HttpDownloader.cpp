#include "update/gtk/HttpDownloader.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "ui/GtkSeam.h"
#include "report/Errors.h"

namespace qm {

std::function<void(THttpDownloader&)> THttpDownloader::OnShown;

THttpDownloader::THttpDownloader(Gtk::Window* owner) {
    set_size_request(kWidth, kHeight);
    set_resizable(false);
    set_modal(true);
    set_position(Gtk::WIN_POS_CENTER);
    if (owner)
        set_transient_for(*owner);

    // top to bottom: the status panel fills what the button row and the bar leave
    Gtk::Box* area = get_content_area();
    area->set_spacing(0);
    area->set_border_width(0);
    FBox.set_border_width(kSpacing);
    area->pack_start(FBox, Gtk::PACK_EXPAND_WIDGET);

    StatusPanel.set_shadow_type(Gtk::SHADOW_IN);
    FStatus.set_text(update::kWaitingCaption);
    FStatus.set_ellipsize(Pango::ELLIPSIZE_END);
    StatusPanel.add(FStatus);
    FBox.pack_start(StatusPanel, Gtk::PACK_EXPAND_WIDGET);

    FButtons.set_layout(Gtk::BUTTONBOX_END);
    FButtons.pack_start(FCancel, Gtk::PACK_SHRINK);
    FCancel.signal_clicked().connect([this] { response(Gtk::RESPONSE_CANCEL); });
    FBox.pack_start(FButtons, Gtk::PACK_SHRINK);

    ProgressBar.get_accessible()->set_name("Progress");
    FBox.pack_start(ProgressBar, Gtk::PACK_SHRINK);
    // the moving bar of the wait for the first block
    FPulse = Glib::signal_timeout().connect([this] {
        ProgressBar.pulse();
        return true;
    }, 100);

    // the caption once more at least every 250 ms, also while nothing arrives
    FRefresh = Glib::signal_timeout().connect([this] {
        if (FShownDone >= 0)
            SetCaption(update::ProgressCaption(FShownDone, FShownLength));
        return true;
    }, kRefreshMs);

    show_all_children();
    // after show_all_children, which shows the empty button row of the base too
    get_action_area()->hide();
    FCancel.grab_focus();
}

THttpDownloader::~THttpDownloader() {
    FPulse.disconnect();
    FRefresh.disconnect();
}

void THttpDownloader::DownloadToStream(const std::string& caption, const update::TDownload& download) {
    THttpDownloader dialog(ActiveWindow());
    dialog.set_title(caption);
    {
        THttpDownloaderThread worker(dialog, download);
        dialog.signal_map().connect([&dialog] {
            if (OnShown)
                OnShown(dialog);
        });
        // Ends when the worker closes the dialog, on Cancel, Escape or the close box.
        if (!dialog.FClosed)
            dialog.run();
        worker.Terminate();
        worker.WaitFor();
    }
    dialog.hide();
    if (!dialog.ErrorMessage.empty())
        throw Exception(dialog.ErrorMessage);
}

THttpDownloaderThread::THttpDownloaderThread(THttpDownloader& dialog, const update::TDownload& download)
    : Dialog(dialog), FDownload(download), FThread([this] { Execute(); }) {}

THttpDownloaderThread::~THttpDownloaderThread() {
    if (FThread.joinable()) {
        Terminate();
        WaitFor();
    }
}

void THttpDownloaderThread::WaitFor() {
    while (!FFinished.load())
        g_main_context_iteration(nullptr, TRUE);
    if (FThread.joinable())
        FThread.join();
}

void THttpDownloaderThread::Execute() {
    // Every block goes straight to the target here, and the dialog is
    // brought up to date on every block, the worker waiting until it is, so
    // the caption never lags behind what arrived (a stall shows the last
    // figure, the dialog's timer refreshing it).
    std::int64_t shownBytes = 0;
    const auto show = [&] {
        shownBytes = BytesDone;
        Synchronize([this] { UpdateProgress(); });
    };
    try {
        update::RunDownload(
            FDownload,
            [&](std::int64_t done, std::int64_t length) {
                BytesDone = done;
                ContentLength = length;
                show();
            },
            FCancel);
    } catch (const std::exception& e) {
        Dialog.ErrorMessage = e.what();
    } catch (...) {
        Dialog.ErrorMessage = "Unknown error";
    }
    if (BytesDone != shownBytes)
        show();
    Synchronize([this] { CloseDialog(); });
    FFinished.store(true);
    g_main_context_wakeup(nullptr);
}

void THttpDownloaderThread::UpdateProgress() {
    THttpDownloader& d = Dialog;
    if (d.FPulse.connected()) {
        // the first block: the bar shows the share received when a length was announced
        d.FPulse.disconnect();
        d.FMax = ContentLength;
        d.ProgressBar.set_fraction(0);
        d.ProgressBar.set_visible(ContentLength > 0);
    }
    if (d.ProgressBar.get_visible() && d.FMax > 0)
        d.ProgressBar.set_fraction(static_cast<double>(std::min(BytesDone, d.FMax)) / static_cast<double>(d.FMax));
    d.FShownDone = BytesDone;
    d.FShownLength = d.ProgressBar.get_visible() ? ContentLength : 0;
    d.SetCaption(update::ProgressCaption(d.FShownDone, d.FShownLength));
}

void THttpDownloaderThread::CloseDialog() {
    Dialog.FClosed = true;
    Dialog.response(Gtk::RESPONSE_CLOSE);
}

namespace {

struct TCall {
    const std::function<void()>* Fn;
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false;
};

gboolean RunCall(gpointer data) {
    auto* call = static_cast<TCall*>(data);
    try {
        (*call->Fn)();
    } catch (...) {
        // a failing update of the display must not stop the transfer
    }
    {
        std::lock_guard<std::mutex> lock(call->Mutex);
        call->Finished = true;
    }
    call->Done.notify_one();
    return G_SOURCE_REMOVE;
}

} // namespace

void THttpDownloaderThread::Synchronize(const std::function<void()>& fn) {
    TCall call{&fn, {}, {}, false};
    // an idle source of the GUI thread's context, below input and drawing
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, RunCall, &call, nullptr);
    std::unique_lock<std::mutex> lock(call.Mutex);
    call.Done.wait(lock, [&] { return call.Finished; });
}

} // namespace qm
