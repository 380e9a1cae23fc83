// Help > "Check for updates": asks the update server for its manifest,
// announces a newer release, downloads and verifies its archive and starts
// the install script. The same routine serves the main window and
// `quillmark --check-for-updates`; each front gives it a host that shows
// messages, runs a download with progress and a way to cancel, and closes
// the program.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "about/uVersionInfo.h"
#include "update/HttpTransfer.h"
#include "update/UpdatePaths.h"

namespace qm::update {

// Settings of this run; the command line may change them, nothing else does.
struct TUpdateSettings {
    std::string Server;       // https://host[:port]; the built-in one by default
    std::string CaFile;       // trusted certificates instead of the system's; empty: the system's
    std::string ProgramFile;  // the program to replace; empty: the running program's own file
    std::string PublicKey;    // the publisher's key (base64 of the raw Ed25519 key); empty: releases are not verified
    std::string InstallerFile;  // what the install script runs to install; empty: the running program's own file
};
// The base address the program was built with.
std::string BuiltInUpdateServer();
// The settings in force for this run.
TUpdateSettings& UpdateSettings();

// One GET whose body goes to Write; RunDownload performs it on the calling thread.
struct TDownload {
    std::string Url;
    THttpOptions Options;
    TBodyWriter Write;
};
void RunDownload(const TDownload& download, const TProgress& progress, TCancel& cancel);

class TUpdateHost {
public:
    virtual ~TUpdateHost() = default;
    // A plain message; returns when the user has seen it.
    virtual void ShowMessage(const std::string& text) = 0;
    // Runs the download while showing its progress under the title caption
    // and letting the user cancel; throws qm::Exception with the failure's
    // text (kDownloadTerminated after a cancel).
    virtual void DownloadFile(const std::string& caption, const TDownload& download) = 0;
    // Fetches the manifest; throws qm::Exception with the failure's text.
    // By default on the calling thread, without progress.
    virtual void FetchManifest(const TDownload& download) {
        TCancel cancel;
        RunDownload(download, {}, cancel);
    }
    // Ends the program (the install script takes over).
    virtual void CloseProgram() = 0;
    // True when the update installs the archive itself and waits for it (no
    // script, no restart): a program without a window to close.
    virtual bool InstallsItself() const { return false; }
};

// What the update keeps for the rest of the run.
struct TUpdateState {
    TVersRec OwnVersion;
    TVersRec NewVersion;
    std::string RemoteFileName;
    std::string LocalManifestPath;
    std::string LocalSetupPath;
    std::string ScriptPath;
};
TUpdateState& UpdateState();

// FetchVersionInfo's result codes.
enum : std::uint8_t {
    kCheckUpToDate = 0,
    kCheckNewer = 1,
    kCheckFetchFailed = 2,
    kCheckUnexpected = 3,
    kCheckNotSigned = 4,  // a publisher key is built in and the manifest's signature is missing or wrong
};

enum class TUpdateOutcome {
    UpToDate,    // nothing newer
    Failed,      // the user was told why
    Installing,  // the install script runs and the program was asked to close
    Installed,   // the new program is in place (InstallsItself)
};

// The manifest's size limit.
inline constexpr std::int64_t kMaxManifestBytes = 64 * 1024;

class TUpdater {
public:
    TUpdater(TUpdateHost& host, const TUpdateSettings& settings, const TVersRec& ownVersion);
    ~TUpdater();
    TUpdater(const TUpdater&) = delete;
    TUpdater& operator=(const TUpdater&) = delete;

    // The whole command.
    TUpdateOutcome CheckForUpdates();

    // Its steps.
    std::uint8_t FetchVersionInfo();
    void ShowNewVersionMessage();
    bool DownloadNewSetup();
    bool CreateUpdateScript();
    // Starts the script in its own process group and returns its process id
    // without waiting for it.
    pid_t RunUpdateScript();

    const TInstallPaths& Paths() const { return FPaths; }
    TUpdateState& State() const { return FState; }
    // The SHA-256 of the last downloaded archive, as written ("" when none).
    const std::string& LocalChecksum() const { return FLocalChecksum; }

private:
    TUpdateHost& FHost;
    TUpdateSettings FSettings;
    TVersRec FOwnVersion;
    TUpdateState& FState;
    TInstallPaths FPaths;
    int FUpdateDir = -1;  // the update folder, open while the update runs
    std::string FLocalChecksum;

    bool OpenUpdateFolder();
    void DownloadArchive();
};

} // namespace qm::update
