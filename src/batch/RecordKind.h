// A batch kind over a kept record: the Field=Value arguments are applied to
// the record's start values, then the job runs the steps its dialog's OK
// button runs (load the controls, check them, save them, build the labels).
// TEXT arguments and --size are refused: such a kind has only its fields.
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

#include "batch/BatchFields.h"
#include "batch/BatchKinds.h"
#include "report/Errors.h"
#include "report/Seam.h"

namespace qm {

// summary: what the kind prints, in lines of up to 76 characters; they are
// indented under the kind's name in --help, followed by its fields.
// build takes the record, or the controls for a kind whose labels are built
// from the controls as they stand.
// entries (optional) binds the dialog's own entries that the record does not
// keep; they start as loading the record leaves them and are set after it.
template <class TRec, class TControls, class TRefusal, class FBuild>
TBatchKind RecordBatchKind(std::string name, const std::string& summary, void (*bind)(TFieldBinder&, TRec&),
                           TControls (*load)(const TRec&), std::optional<TRefusal> (*check)(const TControls&),
                           void (*save)(const TControls&, TRec&), FBuild build,
                           void (*entries)(TFieldBinder&, TControls&) = nullptr) {
    TRec start;
    TControls startControls{};
    TFieldBinder fields(name);
    bind(fields, start);
    fields.BeginDialogEntries();
    if (entries) entries(fields, startControls);
    std::string help;
    std::istringstream lines(summary);
    for (std::string line; std::getline(lines, line);) help += "    " + line + "\n";
    help += fields.HelpText();

    auto run = [name, bind, load, check, save, build, entries](const TBatchRequest& req, TfrxReport& report) {
        // Stray arguments would otherwise be dropped without a word and the
        // job would print the start values instead.
        if (!req.Texts.empty())
            throw Exception(name + " takes no TEXT arguments (\"" + req.Texts.front() +
                            "\"); give its entries as Field=Value");
        if (!req.Size.empty())
            throw Exception("--size is for simple labels; " + name + " has no tape width to choose");
        TRec rec;
        TControls c{};
        TFieldBinder b(name);
        bind(b, rec);
        b.BeginDialogEntries();
        if (entries) entries(b, c);
        b.Apply(req.Fields);
        c = load(rec);
        b.ApplyDialogEntries(req.Fields);
        if (const auto refusal = check(c)) {
            // An empty message: a question was answered No, nothing more to say.
            if (!refusal->Message.empty())
                Ui().ShowMessage(refusal->Message);
            return false;
        }
        save(c, rec);
        if constexpr (std::is_invocable_v<FBuild&, const TControls&, TfrxReport&>)
            build(c, report);
        else
            build(rec, report);
        return true;
    };
    return TBatchKind{std::move(name), std::move(help), std::move(run)};
}

} // namespace qm
