// The main window's side of the update command: message boxes through the
// UI seam, the download dialog, and closing the main window. The manifest
// is fetched in the background behind a small "Checking for updates…"
// dialog with Cancel, so the window never freezes while a server is slow.
#pragma once

#include <gtkmm.h>

#include <string>

#include "update/Updater.h"

namespace qm {

class TGtkUpdateHost : public update::TUpdateHost {
public:
    static constexpr const char* kCheckingCaption = "Checking for updates…";
    // What a failed check says when the built-in server is a placeholder
    // (a name under .invalid, which never resolves) and no other was given.
    static constexpr const char* kNoUpdateServerText =
        "This copy of Quillmark has no update server set up, so it cannot check for updates.\r\n"
        "Ask whoever gave you Quillmark for a newer release. (The server is set when Quillmark is "
        "built, or for one run with --update-server.)";
    static constexpr const char* kCheckCancelledText = "The check for updates was cancelled.";

    explicit TGtkUpdateHost(Gtk::Window& mainWindow) : FMain(mainWindow) {}
    void ShowMessage(const std::string& text) override;
    void DownloadFile(const std::string& caption, const update::TDownload& download) override;
    void FetchManifest(const update::TDownload& download) override;
    void CloseProgram() override { FMain.close(); }

    // True when the address is on the built-in server and that is a
    // placeholder.
    static bool NoUpdateServer(const std::string& url);

private:
    Gtk::Window& FMain;
    // The failed fetch's own text, held back until the check's outcome is
    // known: it then follows the outcome's message instead of preceding it.
    std::string FFetchError;
    bool FFetchFailed = false;
};

} // namespace qm
