// quillmark-batch kind "3m-drawer": the 3M drawer labels from Field=Value
// arguments, through the same checks and label building as the dialog.
#include "batch/BatchFields.h"
#include "batch/BatchKinds.h"
#include "labels/Fiber.3MDrawer.h"
#include "report/Seam.h"

namespace qm {

namespace {

void BindFields(TFieldBinder& b, TRec_3MDrawer& rec) {
    b.Str("StacA", rec.StacA);
    b.Str("StacB", rec.StacB);
    b.Str("Route", rec.Route);
    b.Int("CableID", rec.CableID);
    b.Int("Fibers", rec.Fibers);
    b.Str("RemStac", rec.RemStac);
    b.Int("RemStartFib", rec.RemStartFib);
    b.Int("RemFibers", rec.RemFibers);
    b.Currency("Distance", rec.Distance);
    b.Int("DrawerNo", rec.DrawerNo);
    b.Bool("CableInfo", rec.CableInfo);
    b.Bool("EndPointInfo", rec.EndPointInfo);
    b.Bool("DrawerInfo", rec.DrawerInfo);
}

bool Run(const TBatchRequest& req, TfrxReport& report) {
    TRec_3MDrawer rec;
    TFieldBinder b("3m-drawer");
    BindFields(b, rec);
    b.Apply(req.Fields);

    // The seam in force answers the distance question (--yes, else No).
    const drawer3m::TControls c = drawer3m::Load(rec);
    if (const auto refusal = drawer3m::Check(c)) {
        if (!refusal->Message.empty())
            Ui().ShowMessage(refusal->Message);
        return false;
    }
    drawer3m::Save(c, rec);
    drawer3m::Build(rec, report);
    return true;
}

std::string Help() {
    TRec_3MDrawer rec;
    TFieldBinder b("3m-drawer");
    BindFields(b, rec);
    return "    3M drawer labels (9 mm): two cable labels, an end-point label and a drawer\n"
           "    label, each group while it is on. A distance of 0 is refused unless --yes\n"
           "    answers the question.\n" +
           b.HelpText();
}

const TBatchKindRegistrar kRegistrar{TBatchKind{"3m-drawer", Help(), Run}};

} // namespace
} // namespace qm
