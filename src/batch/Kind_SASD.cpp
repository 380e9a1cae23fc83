// quillmark-batch kind "sas-d": the SAS-D labels from Field=Value arguments,
// through the same checks and label building as the dialog.
#include "batch/RecordKind.h"
#include "labels/System.SASD.h"

namespace qm {

namespace {

void BindFields(TFieldBinder& b, TRec_SASD& rec) {
    b.Int("Shelf", rec.Shelf);
    b.Upper("NodeID", rec.NodeID);
    b.Upper("NodeIP", rec.NodeIP);
    b.Int("VLAN", rec.VLAN);
    b.Upper("Circuit", rec.Circuit);
    b.Upper("Serial", rec.Serial);
    b.Upper("Faults", rec.Faults);
}

const TBatchKindRegistrar kRegistrar{RecordBatchKind("sas-d",
    "SAS-D labels (9 mm): SHELF, the node ID alone, IP and VLAN, then CIRCUIT,\n"
    "SERIAL and FAULTS TEL for each of Circuit, Serial and Faults that is not\n"
    "empty (Faults starts as 10214; Faults= leaves its label out).",
    BindFields, sasd::Load, sasd::Check, sasd::Save, sasd::Build)};

} // namespace
} // namespace qm
