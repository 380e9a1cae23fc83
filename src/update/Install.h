// Installing a verified release archive so that the program's path always
// holds a whole program: the old one until, with one rename, the new one.
//
// The archive is moved into a fresh staging folder inside the update folder
// (mode 0700) under a fixed name, its checksum is checked again there, and
// 7za unpacks it in that folder, never given a name it could expand. The
// staged program must be a regular file of the program's name. The
// archive's other files are then moved into the program folder as 7za's
// extraction there would put them (folders merged, files replaced), the
// program last, by one rename over the old one, which is kept as
// update/<name>.old until the new one is in place. Any failure before that
// rename puts back what was moved; the staging folder goes in every case.
#pragma once

#include <string>
#include <vector>

#include "update/UpdatePaths.h"

namespace qm::update {

struct TInstallResult {
    bool Installed = false;
    // what happened, for the user: "The new program is in place: <path>",
    // or the failure's text followed by kScriptFailedLine
    std::string Message;
};

// Installs the archive at archivePath, whose SHA-256 (lowercase hex) must be
// checksum, over paths.ProgramFile. Never throws.
TInstallResult InstallArchive(const TInstallPaths& paths, const std::string& archivePath, const std::string& checksum);

// Opens the update folder of paths, making it (mode 0700) when missing: a
// real folder of this user, not a link. -1 and why otherwise.
int OpenUpdateFolder(const TInstallPaths& paths, std::string& why);

// `<program> --install-update PROGRAM ARCHIVE SHA256`, as the install script
// runs it: prints the result's message on standard output; 0 when the new
// program is in place, 1 otherwise, 2 for wrong arguments.
int RunInstallCommand(const std::vector<std::string>& args);

inline constexpr const char* kMsgInstalled = "The new program is in place: ";

} // namespace qm::update
