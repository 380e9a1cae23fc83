// quillmark-batch kind "cable-flags": a list of cables as the cable flags
// dialog collects it. The fields describe the cable in the dialog's fields;
// a bare "+" presses Add and starts the next cable, which begins with the
// values of the one before; the end of the arguments adds the last cable.
// Each cable is checked as it is added, as Add checks it. With --csv each
// row is one cable.
#include <string>
#include <vector>

#include "batch/BatchFields.h"
#include "batch/BatchKinds.h"
#include "labels/Cable.Flags.h"
#include "report/Errors.h"
#include "report/Seam.h"

namespace qm {
namespace {

void BindFields(TFieldBinder& b, TCableLabel& c) {
    b.Str("PointA", c.PointA);
    b.Str("PointB", c.PointB);
    b.ItemText("PrintEnds", c.PrintEnds,
               {std::begin(cableflags::PrintEndsItems), std::end(cableflags::PrintEndsItems)});
    b.Mm("CableDiameter", c.CableDiameter);
    b.Mm("TextMargin", c.TextMargin);
    b.Bool("PrintBothSides", c.PrintBothSides);
}

// With --csv each row is one cable, from the dialog's start values, the
// command line's fields and the row's cells; a cable's values do not pass on
// to the next row, as a spreadsheet's rows stand each on their own.
bool RunCsvCableFlags(const TBatchRequest& req, TfrxReport& report) {
    TCableLabel probe;   // the command line's own mistakes, before any row
    TFieldBinder pb("cable-flags");
    BindFields(pb, probe);
    pb.Apply(req.Fields);

    std::vector<TCableLabel> cables;
    const bool passed = ForEachRow(req, [&](const TFieldValues& given) {
        TCableLabel cable;
        TFieldBinder b("cable-flags");
        BindFields(b, cable);
        b.Apply(given);
        if (const auto refusal = cableflags::Check(cable)) {
            Ui().ShowMessage(refusal->Message);
            return false;
        }
        cables.push_back(cable);
        return true;
    });
    if (!passed) return false;
    cableflags::Build(cables, report);
    return true;
}

bool RunCableFlags(const TBatchRequest& req, TfrxReport& report) {
    if (!req.Size.empty())
        throw Exception("--size is for simple labels; cable-flags has no tape width to choose");
    if (req.Rows) return RunCsvCableFlags(req, report);
    TCableLabel fields;   // the dialog's fields on opening
    TFieldBinder b("cable-flags");
    BindFields(b, fields);

    std::vector<TCableLabel> cables;
    auto add = [&]() {
        if (const auto refusal = cableflags::Check(fields)) {
            Ui().ShowMessage(refusal->Message + " (cable " + std::to_string(cables.size() + 1) + ")");
            return false;
        }
        cables.push_back(fields);
        return true;
    };
    // Whether fields were given since the last "+": a "+" at the very end
    // leaves no cable begun, so the end adds nothing more.
    bool begun = true;
    for (const TBatchArg& a : req.Args) {
        if (a.IsField) {
            b.Apply({{a.Name, a.Value}});
            begun = true;
        } else if (a.Value == "+") {
            if (!add()) return false;
            begun = false;
        } else {
            throw Exception("cable-flags takes Field=Value arguments and \"+\" between cables, not \"" +
                            a.Value + "\"");
        }
    }
    if (begun && !add()) return false;
    cableflags::Build(cables, report);
    return true;
}

TBatchKind Kind() {
    TCableLabel start;
    TFieldBinder b("cable-flags");
    BindFields(b, start);
    return TBatchKind{
        "cable-flags",
        "Cable flags (9 mm), one per printed end, as the cable flags dialog's list.\n"
        "The fields describe one cable; a bare + adds it and starts the next one,\n"
        "which keeps the values given so far. The end of the arguments adds the\n"
        "last cable (a + at the very end adds nothing more). With --csv each row\n"
        "is one cable, from the fields of the command line and its own cells.",
        b.HelpEntries(),
        RunCableFlags,
        b.FieldNames(),
    };
}

const TBatchKindRegistrar kRegistrar(Kind());

} // namespace
} // namespace qm
