// The pure parts of the update: where things go, which names and addresses
// are acceptable, the texts shown, and the install script.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "about/uVersionInfo.h"

namespace qm::update {

// Paths on the update server below the base address.
inline constexpr const char* kManifestPath = "/WebUpdates/.UpdateInfo/QuillmarkVersion.ini";
inline constexpr const char* kArchivePath = "/WebUpdates/Quillmark/";
inline constexpr const char* kManifestName = "QuillmarkVersion.ini";
inline constexpr const char* kScriptName = "update.sh";

// The user's temporary folder, ending in "/": the first of TEMP, TMP and
// TMPDIR that is set and not empty, else "/tmp/".
std::string TempFolder(const std::function<const char*(const char*)>& getEnv);
std::string TempFolder();

// True for "https://" followed by a host (a DNS name, an IPv4 address or a
// bracketed IPv6 address) and an optional ":port" (1-65535), nothing more.
bool IsServerAddress(std::string_view url);

// An archive name the update may use: a plain file name (no "/", not "." or
// ".."), not the script's name, no control characters, at most 255 bytes.
bool IsUsableRemoteFileName(std::string_view name);

// The name as one URL path segment: every byte a segment does not allow
// literally is written as %XX.
std::string PercentEncodePathSegment(std::string_view name);

// One shell word: the text in single quotes, each ' inside written as '\''.
std::string ShellQuote(std::string_view text);

// The newer-release rule: the remote Revision is greater than the own one.
bool IsNewerRelease(const TVersRec& own, const TVersRec& remote);

// The path up to and including its last "/" ("" when there is none).
std::string FolderOf(const std::string& path);
// The part after the last "/".
std::string NameOf(const std::string& path);

// The full path of the running program's file.
std::string ThisProgramFile();

// Where an update of the program file goes.
struct TInstallPaths {
    std::string ProgramFile;    // /opt/quillmark/quillmark
    std::string ProgramFolder;  // /opt/quillmark/
    std::string UpdateFolder;   // /opt/quillmark/update
    std::string OldProgram;     // /opt/quillmark/update/quillmark.old: the old program until the new one is in place
    static TInstallPaths For(const std::string& programFile);
};

// The install script: five lines of greeting and waiting, then it has the
// installer (a program of ours) install the archive with the checksum it
// was verified with (see Install.h), which says what came of it; last it
// starts the program file, the new one or the old.
std::string UpdateScriptText(const TInstallPaths& paths, const std::string& archivePath, const std::string& installer,
                             const std::string& checksum);

// The text with each CR LF pair as a line feed, as a terminal shows it.
std::string WithLineFeeds(const std::string& text);

// The texts shown to the user.
inline constexpr const char* kMsgUpToDate = "You already have the latest version";
inline constexpr const char* kMsgFetchFailed = "Unable to fetch version information\r\nCheck internet connection";
inline constexpr const char* kMsgUnexpected = "An unexpected error occured checking for the latest version";
inline constexpr const char* kMsgBadRemoteName = "Error getting remote filename";
inline constexpr const char* kMsgLocalSetup = "LocalSetup: ";
inline constexpr const char* kMsgFileNotFound = "File not found\r\n";
inline constexpr const char* kMsgNoNewSetup = "Error getting new setup";
inline constexpr const char* kMsgScriptFailed = "Error creating script";
inline constexpr const char* kDownloadCaption = "Downloading New Archive";
inline constexpr const char* kScriptFailedLine = "Update failed, the old program is kept";
inline constexpr const char* kMsgNotSigned = "The update is not signed by the publisher";
inline constexpr const char* kMsgNotVerified =
    "Note: this program was built without the publisher's key, so releases are not verified";

std::string NewVersionMessage(const TVersRec& own, const TVersRec& remote);
std::string ChecksumMismatchMessage(const std::string& remote, const std::string& local);
std::string NotWritableMessage(const TVersRec& remote, const std::string& programFolder);

} // namespace qm::update
