// quillmark-batch kind "tails": the patch tail labels from Field=Value
// arguments, through the same checks and label building as the dialog.
#include "batch/RecordKind.h"
#include "labels/Fiber.Tails.h"

namespace qm {

namespace {

void BindFields(TFieldBinder& b, TRec_Tails& rec) {
    b.Upper("Traffic", rec.Traffic);
    b.Upper("Circuit", rec.Circuit);
    b.Upper("SysSys", rec.SysSys);
    b.Upper("SysRem", rec.SysRem);
    b.Items("FirstPort", rec.FirstPort, {std::begin(tails::FirstPortItems), std::end(tails::FirstPortItems)});
    b.Upper("ThreeMSys", rec.ThreeMSys);
    b.Upper("ThreeMRem", rec.ThreeMRem);
    b.Bool("Swapped", rec.Swapped);
    b.Str("EquipType", rec.EquipType);
    b.Bool("SystemTails", rec.SystemTails);
    b.Bool("ThreeMLabels", rec.ThreeMLabels);
    b.Bool("DrawerLabels", rec.DrawerLabels);
}

const TBatchKindRegistrar kRegistrar{RecordBatchKind("tails",
    "Patch tail labels (9 mm): four system tail labels, four 3M tail labels and two\n"
    "drawer labels, each group while it is on.",
    BindFields, tails::Load, tails::Check, tails::Save, tails::Build)};

} // namespace
} // namespace qm
