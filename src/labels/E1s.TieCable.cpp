/*
 * Builds the strips for both ends of a tie cable from the dialog's entries. Load, Check and Save
 * move and vet those entries; EachBlock then produces side A's run followed by side B's, with the
 * same tie numbers on both. BuildBlocks gathers the strips in a list, whereas Build pages each one
 * as it arrives and then shows the preview.
 */
#include "labels/E1s.TieCable.h"

#include "report/ReportModel.h"

namespace qm::tiecable {

TControls Load(const TRec_TieCable& rec) {
    TControls c;
    c.cb_BlockType = rec.BlockType;
    c.edt_CableName = rec.CableName;
    c.edt_RackA = rec.RackA;
    c.edt_RackB = rec.RackB;
    c.spin_PosA = rec.PosA;
    c.spin_PosB = rec.PosB;
    c.spin_NumTies = rec.NumTies;
    c.spin_FirstTie = 1;
    return c;
}

std::optional<TRefusal> Check(const TControls& c) {
    if (c.edt_RackA.empty()) return TRefusal{"Rack A needs a value", "edt_RackA"};
    if (c.edt_RackB.empty()) return TRefusal{"Rack B needs a value", "edt_RackB"};
    if (c.edt_CableName.empty()) return TRefusal{"Cable name needs a value", "edt_CableName"};
    if (c.spin_NumTies == 0) return TRefusal{"Number of ties cannot be 0", "spin_NumTies"};
    if (c.spin_NumTies > kMaxBlockCount)
        return TRefusal{"Number of ties cannot be more than " + std::to_string(kMaxBlockCount), "spin_NumTies"};
    return std::nullopt;
}

void Save(const TControls& c, TRec_TieCable& rec) {
    rec.RackA = c.edt_RackA;
    rec.PosA = c.spin_PosA;
    rec.CableName = c.edt_CableName;
    rec.NumTies = c.spin_NumTies;
    rec.BlockType = c.cb_BlockType;
    rec.PosB = c.spin_PosB;
    rec.RackB = c.edt_RackB;
}

TBlockList BuildBlocks(const TControls& c) {
    TBlockList blocks;
    EachBlock(c, [&blocks](TBlock&& b) { blocks.push_back(std::move(b)); });
    return blocks;
}

void EachBlock(const TControls& c, const TBlockOut& blocks) {
    auto side = [&](std::int32_t first, const char* title, const std::string& otherRack) {
        TBlockRun strips(blocks, bkTie, first, title, c.edt_CableName, otherRack);
        // The card of -1 makes AddPort write the tie number alone. The 64-bit index widens the
        // sum, so tie numbers can pass the 32-bit limit. A negative count skips the loop and
        // leaves one strip without ties.
        for (std::int64_t i = 0; i < c.spin_NumTies; ++i) strips.Add(c.spin_FirstTie + i, -1);
        strips.End();
    };
    // Each end names the opposite rack. With position 5 and 12 ties from 1, the first strip holds
    // ties 1 to 10 on positions 5 to 14, and the second holds ties 11 and 12 from position 15.
    side(c.spin_PosA, "Side A Labels", c.edt_RackB);
    side(c.spin_PosB, "Side B Labels", c.edt_RackA);
}

void Build(const TControls& c, TfrxReport& report) {
    // Each strip goes onto its page as it is made: a long job never holds them all.
    TBlockPages pages(report);
    EachBlock(c, [&pages](TBlock&& b) { pages.Add(b); });
    report.ShowReport(true);
}

} // namespace qm::tiecable
