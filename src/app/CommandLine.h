// The options of `quillmark`, taken from the command line before GTK sees it
// (so that --check-for-updates runs without a display).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qm {

struct TCommandLine {
    bool Help = false;
    bool Version = false;
    bool CheckForUpdates = false;
    std::optional<std::string> UpdateServer;  // --update-server URL
    std::optional<std::string> UpdateCaFile;  // --update-cafile FILE
    std::optional<std::string> UpdatePublicKey;  // --update-pubkey KEY
    // Arguments after "--": never options, never the toolkit's.
    std::vector<std::string> Positional;
    // Everything else, in order, for the toolkit's own options (--display
    // and the like); what it leaves are further arguments of ours.
    std::vector<std::string> Rest;
    // Non-empty when the options are wrong: the text to print.
    std::string Error;
};

TCommandLine ParseCommandLine(int argc, char** argv);

// The text of --help.
std::string UsageText();

// The text of --version: the program's version and the fingerprint of the
// publisher key that releases are verified with (publicKey, "" for none).
std::string VersionText(int major, int minor, int revision, int build, const std::string& publicKey);

} // namespace qm
