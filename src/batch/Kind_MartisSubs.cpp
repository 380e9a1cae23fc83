// quillmark-batch kind "martis-subs": the block strips of a Martis node's subs
// ties from Field=Value arguments, through the same checks and strips as the
// dialog.
#include <iterator>

#include "batch/RecordKind.h"
#include "labels/Blocks.MartisSubs.h"

namespace qm {

namespace {

void BindFields(TFieldBinder& b, TRec_MartisSubs& rec) {
    b.Upper("Node", rec.Node);
    b.Upper("MdfPos", rec.MdfPos);
    b.Int("TpPos", rec.TpPos);
    b.Int("StartTie", rec.StartTie);
    b.Int("NumTies", rec.NumTies);
    b.Items("BlockType", rec.BlockType, {std::begin(martis::BlockTypeItems), std::end(martis::BlockTypeItems)});
}

const TBatchKindRegistrar kRegistrar{RecordBatchKind("martis-subs",
    "Martis subs tie block strips on A4 pages: one run of tie strips from TpPos on,\n"
    "with the node and its MDF position. At most 100000 ties.",
    BindFields, martis::Load, martis::Check, martis::Save, martis::Build)};

} // namespace
} // namespace qm
