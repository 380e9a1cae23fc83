// quillmark-batch kind "ifc": the IFC cable labels from Field=Value
// arguments, through the same checks and label building as the dialog.
#include "batch/BatchFields.h"
#include "batch/BatchKinds.h"
#include "labels/Fiber.IFC.h"
#include "report/Seam.h"

namespace qm {

namespace {

void BindFields(TFieldBinder& b, TRec_IFC& rec) {
    const std::vector<std::string> faces(std::begin(ifc::FaceItems), std::end(ifc::FaceItems));
    b.Str("RackA", rec.RackA);
    b.Int("ShelfA", rec.ShelfA);
    b.Items("FaceA", rec.FaceA, faces);
    b.Int("TFNo", rec.TFNo);
    b.Items("Route", rec.Route, {std::begin(ifc::RouteItems), std::end(ifc::RouteItems)});
    b.Int("Fibers", rec.Fibers);
    b.Items("FaceB", rec.FaceB, faces);
    b.Int("ShelfB", rec.ShelfB);
    b.Str("RackB", rec.RackB);
}

bool Run(const TBatchRequest& req, TfrxReport& report) {
    TRec_IFC rec;
    TFieldBinder b("ifc");
    BindFields(b, rec);
    b.Apply(req.Fields);

    const ifc::TControls c = ifc::Load(rec);
    if (const auto refusal = ifc::Check(c)) {
        Ui().ShowMessage(refusal->Message);
        return false;
    }
    ifc::Save(c, rec);
    ifc::Build(rec, report);
    return true;
}

std::string Help() {
    TRec_IFC rec;
    TFieldBinder b("ifc");
    BindFields(b, rec);
    return "IFC cable labels (9 mm): two shelf labels, two route labels, two cable labels.\n" + b.HelpText();
}

const TBatchKindRegistrar kRegistrar{TBatchKind{"ifc", Help(), Run}};

} // namespace
} // namespace qm
