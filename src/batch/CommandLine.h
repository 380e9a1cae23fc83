// quillmark-batch's command line: what it asks for (TCommand), read from
// the arguments by Parse, the options' table that both Parse and --help
// read, the --help text, and the kind a command names.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "batch/BatchKinds.h"
#include "report/Errors.h"

namespace qm {

inline constexpr const char* kProg = "quillmark-batch";

// A command-line mistake: reported with a pointer to --help.
struct EUsage : Exception {
    using Exception::Exception;
};

enum class TOutput { None, Pdf, Png, Json, Print };

struct TCommand {
    bool Help = false, Version = false;
    std::string Kind;
    TBatchRequest Request;
    TOutput Output = TOutput::None;
    std::string Target;                  // --pdf FILE, --png DIR
    std::optional<std::string> Printer;  // --printer NAME
    std::map<std::string, std::string> DriverOptions;   // -o NAME=VALUE
    std::string Csv;                     // --csv FILE
    std::optional<bool> Progress;        // --progress, --no-progress; else after a second
};

// The command given by the arguments; throws EUsage for a mistake in them.
// Help and Version set, nothing else is checked.
TCommand Parse(int argc, char** argv);

// The --help text on stdout.
void PrintHelp();

// The kind named on the command line; throws EUsage for an unknown one.
const TBatchKind& FindKind(const std::string& name);

} // namespace qm
