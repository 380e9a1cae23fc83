// `quillmark --check-for-updates`: the update command without a display.
// Messages go to stderr as they stand (their CR LF pairs as line breaks),
// the download's status lines too; SIGINT or SIGTERM during the download
// cancels it.
#pragma once

#include <cstdio>
#include <string>

#include "update/Updater.h"

namespace qm::update {

class THeadlessUpdateHost : public TUpdateHost {
public:
    explicit THeadlessUpdateHost(std::FILE* out = stderr) : FOut(out) {}
    void ShowMessage(const std::string& text) override;
    void DownloadFile(const std::string& caption, const TDownload& download) override;
    void CloseProgram() override {}

private:
    std::FILE* FOut;
    void Line(const std::string& text);
};

// Runs the command; returns the exit status: 0 up to date or the verified
// install was started, 1 for any failure.
int RunHeadlessUpdateCheck(const TUpdateSettings& settings, const TVersRec& ownVersion);

} // namespace qm::update
