/*
 * Connects the update routine to the window: messages go to the UI seam, and both kinds of
 * download run behind the same modal dialog. A failed manifest fetch stores its text and sets
 * FFetchFailed before rethrowing, and ShowMessage then joins that text to the outcome's message.
 * The fetch therefore has to come before the message.
 */
#include "update/gtk/GtkUpdateHost.h"

#include "report/Errors.h"
#include "report/Seam.h"
#include "update/gtk/HttpDownloader.h"

namespace qm {

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// "https://host[:port]" -> "host"
std::string HostOf(const std::string& server) {
    std::string host = server.substr(server.find("://") == std::string::npos ? 0 : server.find("://") + 3);
    host = host.substr(0, host.find('/'));
    return host.substr(0, host.rfind(':') == std::string::npos ? host.size() : host.rfind(':'));
}

} // namespace

bool TGtkUpdateHost::NoUpdateServer(const std::string& url) {
    const std::string builtIn = update::BuiltInUpdateServer();
    return url.rfind(builtIn + "/", 0) == 0 && EndsWith(HostOf(builtIn), ".invalid");
}

void TGtkUpdateHost::ShowMessage(const std::string& text) {
    if (FFetchFailed) {
        // Returns with the flag still set, so the outcome's message that follows can pick up the
        // held text.
        if (text == FFetchError) return;   // shown with the outcome's message
        FFetchFailed = false;
        if (text == update::kMsgFetchFailed) {
            if (FFetchError == kNoUpdateServerText) return Ui().ShowMessage(kNoUpdateServerText);
            const std::string why = FFetchError == update::kDownloadTerminated ? kCheckCancelledText : FFetchError;
            return Ui().ShowMessage(text + "\r\n\r\n" + why);
        }
        Ui().ShowMessage(FFetchError);
    }
    Ui().ShowMessage(text);
}

void TGtkUpdateHost::DownloadFile(const std::string& caption, const update::TDownload& download) {
    THttpDownloader::DownloadToStream(caption, download);
}

void TGtkUpdateHost::FetchManifest(const update::TDownload& download) {
    FFetchFailed = false;
    try {
        // Thrown inside the try so that it is held back like a transfer's failure, without opening
        // the dialog.
        if (NoUpdateServer(download.Url)) throw Exception(kNoUpdateServerText);
        THttpDownloader::DownloadToStream(kCheckingCaption, download);
    } catch (const std::exception& e) {
        FFetchError = e.what();
        FFetchFailed = true;
        throw;
    }
}

} // namespace qm
