// quillmark-batch kind "tails": the patch tail labels from Field=Value
// arguments, through the same checks and label building as the dialog.
#include "batch/BatchFields.h"
#include "batch/BatchKinds.h"
#include "labels/Fiber.Tails.h"
#include "report/Seam.h"

namespace qm {

namespace {

void BindFields(TFieldBinder& b, TRec_Tails& rec) {
    b.Str("Traffic", rec.Traffic);
    b.Str("Circuit", rec.Circuit);
    b.Str("SysSys", rec.SysSys);
    b.Str("SysRem", rec.SysRem);
    b.Items("FirstPort", rec.FirstPort, {std::begin(tails::FirstPortItems), std::end(tails::FirstPortItems)});
    b.Str("ThreeMSys", rec.ThreeMSys);
    b.Str("ThreeMRem", rec.ThreeMRem);
    b.Bool("Swapped", rec.Swapped);
    b.Str("EquipType", rec.EquipType);
    b.Bool("SystemTails", rec.SystemTails);
    b.Bool("ThreeMLabels", rec.ThreeMLabels);
    b.Bool("DrawerLabels", rec.DrawerLabels);
}

bool Run(const TBatchRequest& req, TfrxReport& report) {
    TRec_Tails rec;
    TFieldBinder b("tails");
    BindFields(b, rec);
    b.Apply(req.Fields);

    const tails::TControls c = tails::Load(rec);
    if (const auto refusal = tails::Check(c)) {
        Ui().ShowMessage(refusal->Message);
        return false;
    }
    tails::Save(c, rec);
    tails::Build(rec, report);
    return true;
}

std::string Help() {
    TRec_Tails rec;
    TFieldBinder b("tails");
    BindFields(b, rec);
    return "Patch tail labels (9 mm): four system tail labels, four 3M tail labels and two\n"
           "  drawer labels, each group while it is on.\n" +
           b.HelpText();
}

const TBatchKindRegistrar kRegistrar{TBatchKind{"tails", Help(), Run}};

} // namespace
} // namespace qm
