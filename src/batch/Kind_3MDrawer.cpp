// quillmark-batch kind "3m-drawer": the 3M drawer labels from Field=Value
// arguments, through the same checks and label building as the dialog.
#include <iterator>

#include "batch/RecordKind.h"
#include "labels/Fiber.3MDrawer.h"

namespace qm {

namespace {

void BindFields(TFieldBinder& b, TRec_3MDrawer& rec) {
    b.Upper("StacA", rec.StacA);
    b.Upper("StacB", rec.StacB);
    b.ItemText("Route", rec.Route, {std::begin(drawer3m::RouteItems), std::end(drawer3m::RouteItems)});
    b.Int("CableID", rec.CableID);
    b.Int("Fibers", rec.Fibers);
    b.Upper("RemStac", rec.RemStac);
    b.Int("RemStartFib", rec.RemStartFib);
    b.Int("RemFibers", rec.RemFibers);
    b.Currency("Distance", rec.Distance);
    b.Int("DrawerNo", rec.DrawerNo);
    b.Bool("CableInfo", rec.CableInfo);
    b.Bool("EndPointInfo", rec.EndPointInfo);
    b.Bool("DrawerInfo", rec.DrawerInfo);
}

const TBatchKindRegistrar kRegistrar{RecordBatchKind("3m-drawer",
    "3M drawer labels (9 mm): two cable labels, an end-point label and a drawer\n"
    "label, each group while it is on. A distance of 0 is refused unless --yes\n"
    "answers the question.",
    BindFields, drawer3m::Load, drawer3m::Check, drawer3m::Save, drawer3m::Build)};

} // namespace
} // namespace qm
