// quillmark-batch kind "3m-drawer": the 3M drawer labels from Field=Value
// arguments, through the same checks and label building as the dialog.
#include <iterator>

#include "batch/RecordKind.h"
#include "labels/Fiber.3MDrawer.h"
#include "report/Errors.h"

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

// Route is shown in a drop-down list, so like every such field it takes an
// item's text or the item's index; anything else is an error, as the list
// offers nothing else.
drawer3m::TControls Load(const TRec_3MDrawer& rec) {
    drawer3m::TControls c = drawer3m::Load(rec);
    const auto& items = drawer3m::RouteItems;
    for (std::size_t i = 0; i < std::size(items); ++i) {
        if (c.cb_Route == items[i] || c.cb_Route == std::to_string(i)) {
            c.cb_Route = items[i];
            return c;
        }
    }
    throw Exception("Route takes one of the items \"OFSO\", \"OFSU\" or its index 0..1, not \"" + c.cb_Route +
                    "\"");
}

const TBatchKindRegistrar kRegistrar{RecordBatchKind("3m-drawer",
    "3M drawer labels (9 mm): two cable labels, an end-point label and a drawer\n"
    "label, each group while it is on. A distance of 0 is refused unless --yes\n"
    "answers the question. Route is \"OFSO\" or \"OFSU\", or its index 0 or 1.",
    BindFields, Load, drawer3m::Check, drawer3m::Save, drawer3m::Build)};

} // namespace
} // namespace qm
