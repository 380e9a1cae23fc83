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
    bool InstallsItself() const override { return true; }

private:
    std::FILE* FOut;
    void Line(const std::string& text);
};

// Runs the command, installing a newer release itself and waiting for it
// (the new program is not started; the last line says where it is); returns
// the exit status: 0 up to date or the new program in place, 1 for any
// failure (the old program then untouched).
int RunHeadlessUpdateCheck(const TUpdateSettings& settings, const TVersRec& ownVersion);

} // namespace qm::update
