// A host for the update routine in tests: records messages and download
// titles, runs downloads on the calling thread and can cancel them once a given
// amount has come.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "update/Updater.h"

namespace qm::test {

class TRecordingHost : public update::TUpdateHost {
public:
    std::vector<std::string> Messages;
    std::vector<std::string> Titles;       // one per download
    std::vector<std::string> Captions;     // status texts, in order
    int Closed = 0;
    // Cancel the download once this many bytes arrived (negative: never).
    long long CancelAfterBytes = -1;
    // Runs in ShowMessage before the text is recorded.
    std::function<void(const std::string&)> OnMessage;

    void ShowMessage(const std::string& text) override {
        if (OnMessage)
            OnMessage(text);
        Messages.push_back(text);
    }
    void DownloadFile(const std::string& caption, const update::TDownload& download) override {
        Titles.push_back(caption);
        update::TCancel cancel;
        update::RunDownload(download, [&](std::int64_t done, std::int64_t length) {
            Captions.push_back(update::ProgressCaption(done, length));
            if (CancelAfterBytes >= 0 && done >= CancelAfterBytes)
                cancel.Cancel();
        }, cancel);
    }
    void CloseProgram() override { ++Closed; }
};

} // namespace qm::test
