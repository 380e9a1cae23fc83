// quillmark-batch kind "general-2mbps": the block strips of a system's 2 Mbps
// ports from Field=Value arguments, through the same checks and strips as
// the dialog.
#include <iterator>

#include "batch/RecordKind.h"
#include "labels/E1s.General.h"

namespace qm {

namespace {

void BindFields(TFieldBinder& b, TRec_E1sGeneral& rec) {
    b.Upper("SysName", rec.SysName);
    b.Upper("SysPos", rec.SysPos);
    b.Int("FirstCard", rec.FirstCard);
    b.Int("PortsPerCard", rec.PortsPerCard);
    b.Int("TotalPorts", rec.TotalPorts);
    b.Int("FirstRxiPos", rec.FirstRxiPos);
    b.Int("FirstTxoPos", rec.FirstTxoPos);
    b.Items("PortsCountFrom", rec.PortsCountFrom,
            {std::begin(general::PortsCountFromItems), std::end(general::PortsCountFromItems)});
    b.Items("BlockType", rec.BlockType, {std::begin(general::BlockTypeItems), std::end(general::BlockTypeItems)});
}

const TBatchKindRegistrar kRegistrar{RecordBatchKind("general-2mbps",
    "General 2 Mbps block strips on A4 pages: card/port circuits on RXI strips,\n"
    "then on TXO strips from FirstTxoPos, or four circuits per RXI/TXO strip for\n"
    "the \"(NC)\" block types. At most 100000 ports.",
    BindFields, general::Load, general::Check, general::Save, general::Build)};

} // namespace
} // namespace qm
