// quillmark-batch kind "ifc": the IFC cable labels from Field=Value
// arguments, through the same checks and label building as the dialog.
#include "batch/RecordKind.h"
#include "labels/Fiber.IFC.h"

namespace qm {

namespace {

void BindFields(TFieldBinder& b, TRec_IFC& rec) {
    const std::vector<std::string> faces(std::begin(ifc::FaceItems), std::end(ifc::FaceItems));
    b.Upper("RackA", rec.RackA);
    b.Int("ShelfA", rec.ShelfA);
    b.Items("FaceA", rec.FaceA, faces);
    b.Int("TFNo", rec.TFNo);
    b.Items("Route", rec.Route, {std::begin(ifc::RouteItems), std::end(ifc::RouteItems)});
    b.Int("Fibers", rec.Fibers);
    b.Items("FaceB", rec.FaceB, faces);
    b.Int("ShelfB", rec.ShelfB);
    b.Upper("RackB", rec.RackB);
}

const TBatchKindRegistrar kRegistrar{RecordBatchKind("ifc",
    "IFC cable labels (9 mm): two shelf labels, two route labels, two cable labels.",
    BindFields, ifc::Load, ifc::Check, ifc::Save, ifc::Build)};

} // namespace
} // namespace qm
