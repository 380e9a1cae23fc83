// The label kinds quillmark-batch knows. Each kind registers itself from its
// own source file with a static TBatchKindRegistrar.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qm {

class TfrxReport;

using TFieldValues = std::vector<std::pair<std::string, std::string>>;

// One Field=Value or TEXT argument, as it stood on the command line.
struct TBatchArg {
    bool IsField = false;
    std::string Name;    // the field's name (fields only)
    std::string Value;   // the field's value, or the text
};

// A data row of a CSV file: the cells that hold a value, named by the
// kind's own field names, in column order.
struct TBatchRow {
    std::size_t Number = 0;   // data rows count from 1, after the header row
    TFieldValues Cells;
};

// The rows of a CSV job, handed out one at a time as the job asks for them,
// so that a long file is never held whole.
class TBatchRows {
public:
    // The next row that holds a value; false after the last one. Throws
    // qm::Exception, naming the line, for input that is not a sound file.
    virtual bool Next(TBatchRow& row) = 0;

protected:
    ~TBatchRows() = default;
};

struct TBatchRequest {
    TFieldValues Fields;                  // Field=Value, in command-line order
    std::vector<std::string> Texts;       // plain arguments (or stdin lines)
    std::vector<TBatchArg> Args;          // fields and texts together, in command-line order
    std::string Size;                     // --size (simple labels)
    std::string Code;                     // --code (simple labels)
    bool Yes = false;                     // --yes: answer Yes to confirmations
    TBatchRows* Rows = nullptr;           // --csv: one job per row, all into one report
};

using THelpEntries = std::vector<std::pair<std::string, std::string>>;

struct TBatchKind {
    std::string Name;   // "simple", "3m-drawer", ...
    // For --help, which alone lays them out: what the kind prints, in lines
    // of up to 76 characters, then its fields, each a tag ("Name=...") and
    // what it takes.
    std::string Summary;
    THelpEntries FieldHelp;
    // Runs the job into the report. Returns false when the entries are
    // refused (the message went through the UI seam's ShowMessage).
    // Throws qm::Exception (EConvertError, ...) for other failures.
    std::function<bool(const TBatchRequest&, TfrxReport&)> Run;
    // The names a CSV header row may give its columns (its fields, matched
    // without regard to case); none: the kind takes no --csv.
    std::vector<std::string> Columns = {};
};

std::vector<TBatchKind>& BatchKinds();

struct TBatchKindRegistrar {
    explicit TBatchKindRegistrar(TBatchKind kind) { BatchKinds().push_back(std::move(kind)); }
};

// Runs job once for each row of req.Rows, over the command line's fields
// followed by the row's cells, so that a cell overrides the command line
// (the job may take the values).
// Whatever a row's job shows or throws starts with "row N: ". Stops at the
// first row whose job returns false (a refusal) and returns false.
bool ForEachRow(const TBatchRequest& req, const std::function<bool(TFieldValues&)>& job);

// A label's text is one line: one holding a line break (CR, LF, U+2028,
// U+2029), which would make a second line that the label's one-line cell
// cuts off, is refused with an Exception that ends with the remedy.
void CheckText(const std::string& text, const std::string& remedy);

// The refusal of a job with more labels than a report holds.
std::string TooManyLabels();

// A label's text, a line of stdin or a CSV cell, holds at most
// kMaxTextBytes (ReportModel.h), and a longer one is refused with
// TextTooLong as soon as it is seen.

} // namespace qm
