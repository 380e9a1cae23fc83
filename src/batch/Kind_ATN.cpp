// quillmark-batch kind "atn-shelf": the ATN shelf labels from Field=Value
// arguments, through the same checks and label building as the dialog.
#include "batch/RecordKind.h"
#include "labels/System.ATN.h"

namespace qm {

namespace {

void BindFields(TFieldBinder& b, TRec_ATN& rec) {
    b.Int("Shelf", rec.Shelf);
    b.Upper("NodeID", rec.NodeID);
    b.Upper("NodeIP", rec.NodeIP);
}

const TBatchKindRegistrar kRegistrar{RecordBatchKind("atn-shelf",
    "ATN shelf labels (9 mm): SHELF <Shelf>, the node ID alone, IP <NodeIP>.",
    BindFields, atn::Load, atn::Check, atn::Save, atn::Build)};

} // namespace
} // namespace qm
