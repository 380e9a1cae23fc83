// A host for the update routine in tests: records messages and download
// titles, runs downloads on the calling thread and can cancel them.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "update/Updater.h"

namespace qm::test {

class TRecordingHost : public update::TUpdateHost {
public:
    std::vector<std::string> Messages;
    std::vector<std::string> Titles;       // one per download
    std::vector<std::string> Captions;     // status texts, in order
    int Closed = 0;
    // Cancel the download this long after it started (negative: never) ...
    double CancelAfterSeconds = -1;
    // ... or once this many bytes arrived (negative: never).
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
        std::thread timer;
        bool stop = false;
        if (CancelAfterSeconds >= 0)
            timer = std::thread([&] {
                const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(CancelAfterSeconds);
                while (!stop && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                if (!stop)
                    cancel.Cancel();
            });
        try {
            update::RunDownload(download, [&](std::int64_t done, std::int64_t length) {
                Captions.push_back(update::ProgressCaption(done, length));
                if (CancelAfterBytes >= 0 && done >= CancelAfterBytes)
                    cancel.Cancel();
            }, cancel);
        } catch (...) {
            stop = true;
            if (timer.joinable())
                timer.join();
            throw;
        }
        stop = true;
        if (timer.joinable())
            timer.join();
    }
    void CloseProgram() override { ++Closed; }
};

} // namespace qm::test
