// quillmark-batch kind "tie-cable": the block strips of both ends of a tie
// cable from Field=Value arguments, through the same checks and strips as the
// dialog.
#include <iterator>

#include "batch/RecordKind.h"
#include "labels/E1s.TieCable.h"

namespace qm {

namespace {

void BindFields(TFieldBinder& b, TRec_TieCable& rec) {
    b.Upper("RackA", rec.RackA);
    b.Upper("CableName", rec.CableName);
    b.Upper("RackB", rec.RackB);
    b.Int("PosA", rec.PosA);
    b.Int("NumTies", rec.NumTies);
    b.Int("PosB", rec.PosB);
    b.Items("BlockType", rec.BlockType, {std::begin(tiecable::BlockTypeItems), std::end(tiecable::BlockTypeItems)});
}

// The dialog's First Tie, which the record does not keep.
void BindEntries(TFieldBinder& b, tiecable::TControls& c) { b.Int("FirstTie", c.spin_FirstTie); }

const TBatchKindRegistrar kRegistrar{RecordBatchKind("tie-cable",
    "Tie cable block strips on A4 pages: side A's strips (rack B as the location),\n"
    "then side B's (rack A), both numbered with the ties from FirstTie (1 unless\n"
    "given). At most 100000 ties.",
    BindFields, tiecable::Load, tiecable::Check, tiecable::Save, tiecable::Build, BindEntries)};

} // namespace
} // namespace qm
