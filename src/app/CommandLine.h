// The options of `quillmark`, taken from the command line before GTK sees it
// (so that --check-for-updates runs without a display).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qm {

struct TCommandLine {
    bool Help = false;
    bool CheckForUpdates = false;
    std::optional<std::string> UpdateServer;  // --update-server URL
    std::optional<std::string> UpdateCaFile;  // --update-cafile FILE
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

} // namespace qm
