/*
 * Turns the entries for 2 Mbps blocks into designation strips. Load fills the controls from a
 * record, Check vets them and Save stores them back, while the strips are built from the controls
 * alone. EachBlock is the one generator: BuildBlocks collects its strips in a list, and Build lays
 * them straight onto pages before opening the preview.
 */
#include "labels/E1s.General.h"

#include "report/ReportModel.h"

namespace qm::general {

TControls Load(const TRec_E1sGeneral& rec) {
    TControls c;
    c.cb_BlockType = rec.BlockType;
    c.cb_PortsCountFrom = rec.PortsCountFrom;
    c.edt_SysName = rec.SysName;
    c.edt_SysPos = rec.SysPos;
    c.spin_Card = rec.FirstCard;
    c.spin_PortsPerCard = rec.PortsPerCard;
    c.spin_TotalPorts = rec.TotalPorts;
    c.spin_FirstRxiPos = rec.FirstRxiPos;
    c.spin_FirstTxoPos = rec.FirstTxoPos;
    return c;
}

std::optional<TRefusal> Check(const TControls& c) {
    if (c.edt_SysName.empty()) return TRefusal{"System Name needs a value", "edt_SysName"};
    if (c.edt_SysPos.empty()) return TRefusal{"System Position needs a value", "edt_SysPos"};
    // Only the upper limit is tested. A total of zero or less passes, and each run then still
    // yields one strip with empty circuit cells.
    if (c.spin_TotalPorts > kMaxBlockCount)
        return TRefusal{"Number of ports cannot be more than " + std::to_string(kMaxBlockCount), "spin_TotalPorts"};
    return std::nullopt;
}

void Save(const TControls& c, TRec_E1sGeneral& rec) {
    rec.SysName = c.edt_SysName;
    rec.SysPos = c.edt_SysPos;
    rec.FirstCard = c.spin_Card;
    rec.PortsPerCard = c.spin_PortsPerCard;
    rec.TotalPorts = c.spin_TotalPorts;
    rec.PortsCountFrom = c.cb_PortsCountFrom;
    rec.BlockType = static_cast<TE1BlockType>(c.cb_BlockType);
    rec.FirstRxiPos = c.spin_FirstRxiPos;
    rec.FirstTxoPos = c.spin_FirstTxoPos;
}

TBlockList BuildBlocks(const TControls& c) {
    TBlockList blocks;
    EachBlock(c, [&blocks](TBlock&& b) { blocks.push_back(std::move(b)); });
    return blocks;
}

void EachBlock(const TControls& c, const TBlockOut& blocks) {
    const std::int64_t countFrom = c.cb_PortsCountFrom;
    // A card's ports are numbered countFrom .. lastPort.
    const std::int64_t lastPort = countFrom == 0 ? std::int64_t{c.spin_PortsPerCard} - 1 : c.spin_PortsPerCard;
    const bool nc = c.cb_BlockType == btKroneNC || c.cb_BlockType == btQuanteNC;

    auto run = [&](TBlockKind kind, std::int64_t first, const char* title) {
        TBlockRun strips(blocks, kind, first, title, c.edt_SysName, c.edt_SysPos);
        std::int64_t port = countFrom;
        std::int64_t card = c.spin_Card;
        for (std::int64_t i = 0; i < c.spin_TotalPorts; ++i) {
            strips.Add(port, card);
            // Past the card's last port the count restarts on the next card. With first card 1 and
            // 16 ports per card, circuits 16 and 17 are 1/16 and 2/1 when counting from 1, but
            // 1/15 and 2/0 when counting from 0.
            if (++port > lastPort) {
                port = countFrom;
                ++card;
            }
        }
        // The run keeps its last strip, even a full one, until End; without this call that strip
        // would never be handed over.
        strips.End();
    };
    // An NC strip carries both halves, so one run covers the job and the first TXO position plays
    // no part.
    if (nc) {
        run(bkRxiTxo, c.spin_FirstRxiPos, "RXI/TXO T&P Labels");
    } else {
        run(bkRxi, c.spin_FirstRxiPos, "RXI T&P Labels");
        run(bkTxo, c.spin_FirstTxoPos, "TXO T&P Labels");
    }
}

void Build(const TControls& c, TfrxReport& report) {
    // Each strip goes onto its page as it is made: a long job never holds them all.
    TBlockPages pages(report);
    EachBlock(c, [&pages](TBlock&& b) { pages.Add(b); });
    report.ShowReport(true);
}

} // namespace qm::general
