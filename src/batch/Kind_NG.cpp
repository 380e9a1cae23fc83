// quillmark-batch kind "ng-shelf": the NG shelf labels from Field=Value
// arguments, through the same checks and label building as the dialog.
#include "batch/RecordKind.h"
#include "labels/System.NG.h"

namespace qm {

namespace {

void BindFields(TFieldBinder& b, TRec_NG& rec) {
    b.Int("Shelf", rec.Shelf);
    b.Upper("NodeID", rec.NodeID);
    b.Upper("NodeIP", rec.NodeIP);
    b.Upper("ManIP", rec.ManIP);
    b.Upper("Mask", rec.Mask);
}

const TBatchKindRegistrar kRegistrar{RecordBatchKind("ng-shelf",
    "NG shelf labels (9 mm): SHELF, NODE ID, NODE IP, MAN IP and MASK.",
    BindFields, ng::Load, ng::Check, ng::Save, ng::Build)};

} // namespace
} // namespace qm
