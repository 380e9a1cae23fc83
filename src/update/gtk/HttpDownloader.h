// The download dialog: one HTTPS transfer on a worker thread while a small
// modal dialog shows its progress and offers Cancel. Every change of the
// dialog is handed to the GUI thread, the worker waiting until it has run.
#pragma once

#include <gtkmm.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "update/Updater.h"

namespace qm {

class THttpDownloaderThread;

class THttpDownloader : public Gtk::Dialog {
public:
    static constexpr int kWidth = 512;
    static constexpr int kHeight = 128;
    static constexpr int kSpacing = 8;
    static constexpr unsigned kRefreshMs = 250;

    explicit THttpDownloader(Gtk::Window* owner);
    ~THttpDownloader() override;

    // Shows the dialog titled caption until the transfer ends or the user
    // cancels; throws qm::Exception with the failure's text ("Download
    // terminated by user" after Cancel).
    static void DownloadToStream(const std::string& caption, const update::TDownload& download);

    Gtk::Frame StatusPanel;
    Gtk::ProgressBar ProgressBar;
    std::string ErrorMessage;

    std::string Caption() const { return FStatus.get_text(); }
    void SetCaption(const std::string& text) { FStatus.set_text(text); }
    bool Indeterminate() const { return FPulse.connected(); }
    Gtk::Button& CancelButton() { return FCancel; }
    Gtk::Label& StatusLabel() { return FStatus; }

    // Called for every dialog that DownloadToStream shows, once it is on
    // screen (tests look at it or press its buttons from here).
    static std::function<void(THttpDownloader&)> OnShown;

private:
    friend class THttpDownloaderThread;
    Gtk::Box FBox{Gtk::ORIENTATION_VERTICAL, kSpacing};
    Gtk::ButtonBox FButtons{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::Button FCancel{"_Cancel", true};
    Gtk::Label FStatus;
    sigc::connection FPulse;
    sigc::connection FRefresh;
    std::int64_t FShownDone = -1;  // the figures the caption shows (GUI thread only)
    std::int64_t FShownLength = 0;
    bool FClosed = false;
    std::int64_t FMax = 0;
};

// The worker: runs the transfer and reports each block to the dialog.
class THttpDownloaderThread {
public:
    // Starts at once.
    THttpDownloaderThread(THttpDownloader& dialog, const update::TDownload& download);
    ~THttpDownloaderThread();
    THttpDownloaderThread(const THttpDownloaderThread&) = delete;
    THttpDownloaderThread& operator=(const THttpDownloaderThread&) = delete;

    // Asks the transfer to stop; it ends within moments.
    void Terminate() { FCancel.Cancel(); }
    // Runs handed-over work on the GUI thread until the worker has ended.
    void WaitFor();

    std::int64_t ContentLength = 0;
    std::int64_t BytesDone = 0;

private:
    THttpDownloader& Dialog;
    const update::TDownload& FDownload;
    update::TCancel FCancel;
    std::atomic<bool> FFinished{false};
    std::thread FThread;

    void Execute();
    void UpdateProgress();
    void CloseDialog();
    // Runs fn on the GUI thread and waits until it has run.
    void Synchronize(const std::function<void()>& fn);
};

} // namespace qm
