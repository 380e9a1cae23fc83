// A batch kind over a kept record: the Field=Value arguments are applied to
// the record's start values, then the job runs the steps its dialog's OK
// button runs (load the controls, check them, save them, build the labels).
// TEXT arguments and --size are refused: such a kind has only its fields.
// With --csv the job runs once per row, all rows' labels in one report.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "batch/BatchFields.h"
#include "batch/BatchKinds.h"
#include "report/Errors.h"
#include "report/ReportModel.h"
#include "report/Seam.h"

namespace qm {

// summary: what the kind prints, for --help (TBatchKind::Summary).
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

    // The record and the controls as the dialog holds them with the given
    // fields entered.
    auto enter = [name, bind, load, entries](const TFieldValues& given) {
        std::pair<TRec, TControls> s{};
        auto& [rec, c] = s;
        TFieldBinder b(name);
        bind(b, rec);
        b.BeginDialogEntries();
        if (entries) entries(b, c);
        b.Apply(given);
        c = load(rec);
        b.ApplyDialogEntries(given);
        return s;
    };
    // One press of OK on those entries.
    auto job = [enter, check, save, build](const TFieldValues& given, TfrxReport& report) {
        auto [rec, c] = enter(given);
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

    auto run = [name, enter, job](const TBatchRequest& req, TfrxReport& report) {
        // Stray arguments would otherwise be dropped without a word and the
        // job would print the start values instead.
        if (!req.Texts.empty())
            throw Exception(name + " takes no TEXT arguments (\"" + req.Texts.front() +
                            "\"); give its entries as Field=Value");
        if (!req.Size.empty())
            throw Exception("--size is for simple labels; " + name + " has no tape width to choose");
        if (!req.Rows) return job(req.Fields, report);

        // A CSV job: the command line's own mistakes are reported before any
        // row, then each row's job runs on its own report (its builder starts
        // afresh) and its pages join the job's, in row order.
        enter(req.Fields);
        report.Clear();
        TfrxReport rowReport;
        return ForEachRow(req, [&](const TFieldValues& given) {
            if (!job(given, rowReport)) return false;
            report.AppendPages(rowReport);
            return true;
        });
    };
    std::vector<std::string> columns = fields.FieldNames();
    return TBatchKind{std::move(name), summary, fields.HelpEntries(), std::move(run), std::move(columns)};
}

} // namespace qm
