/*
 * Hands update messages to the UI seam and downloads to the modal dialog; a failed download's
 * exception passes through.
 */
#include "update/gtk/GtkUpdateHost.h"

#include "report/Seam.h"
#include "update/gtk/HttpDownloader.h"

namespace qm {

void TGtkUpdateHost::ShowMessage(const std::string& text) { Ui().ShowMessage(text); }

void TGtkUpdateHost::DownloadFile(const std::string& caption, const update::TDownload& download) {
    THttpDownloader::DownloadToStream(caption, download);
}

} // namespace qm
