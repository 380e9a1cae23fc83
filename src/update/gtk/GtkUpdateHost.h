// The main window's side of the update command: message boxes through the
// UI seam, the download dialog, and closing the main window.
#pragma once

#include <gtkmm.h>

#include "update/Updater.h"

namespace qm {

class TGtkUpdateHost : public update::TUpdateHost {
public:
    explicit TGtkUpdateHost(Gtk::Window& mainWindow) : FMain(mainWindow) {}
    void ShowMessage(const std::string& text) override;
    void DownloadFile(const std::string& caption, const update::TDownload& download) override;
    void CloseProgram() override { FMain.close(); }

private:
    Gtk::Window& FMain;
};

} // namespace qm
