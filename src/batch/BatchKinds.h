// The label kinds quillmark-batch knows. Each kind registers itself from its
// own source file with a static TBatchKindRegistrar.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qm {

class TfrxReport;

// One Field=Value or TEXT argument, as it stood on the command line.
struct TBatchArg {
    bool IsField = false;
    std::string Name;    // the field's name (fields only)
    std::string Value;   // the field's value, or the text
};

struct TBatchRequest {
    std::vector<std::pair<std::string, std::string>> Fields;  // Field=Value, in command-line order
    std::vector<std::string> Texts;                           // plain arguments (or stdin lines)
    std::vector<TBatchArg> Args;                              // fields and texts together, in command-line order
    std::string Size;                                         // --size (simple labels)
    bool Yes = false;                                         // --yes: answer Yes to confirmations
};

struct TBatchKind {
    std::string Name;   // "simple", "3m-drawer", ...
    std::string Help;   // lines for --help: fields and what they take
    // Runs the job into the report. Returns false when the entries are
    // refused (the message went through the UI seam's ShowMessage).
    // Throws qm::Exception (EConvertError, ...) for other failures.
    std::function<bool(const TBatchRequest&, TfrxReport&)> Run;
};

std::vector<TBatchKind>& BatchKinds();

struct TBatchKindRegistrar {
    explicit TBatchKindRegistrar(TBatchKind kind) { BatchKinds().push_back(std::move(kind)); }
};

} // namespace qm
