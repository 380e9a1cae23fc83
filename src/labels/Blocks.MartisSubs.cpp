/*
 * Turns the tie block controls into strips, with EachBlock as the one generator: BuildBlocks
 * gathers its output in a list, Build sends it straight to report pages. Both work from the
 * controls, so neither needs Save to have run.
 */
#include "labels/Blocks.MartisSubs.h"

#include "report/ReportModel.h"

namespace qm::martis {

TControls Load(const TRec_MartisSubs& rec) {
    TControls c;
    c.edt_Node = rec.Node;
    c.edt_MdfPos = rec.MdfPos;
    c.spin_TpPos = rec.TpPos;
    c.cb_BlockType = rec.BlockType;
    c.spin_StartTie = rec.StartTie;
    c.spin_NumTies = rec.NumTies;
    return c;
}

std::optional<TRefusal> Check(const TControls& c) {
    // The first failing check wins: with node and MDF position both empty, only the node is
    // reported.
    if (c.edt_Node.empty()) return TRefusal{"Node needs a value", "edt_Node"};
    if (c.edt_MdfPos.empty()) return TRefusal{"MDF position needs a value", "edt_MdfPos"};
    // Only the upper bound is tested; a count of zero passes, and EachBlock's loop then adds no
    // ties.
    if (c.spin_NumTies > kMaxBlockCount)
        return TRefusal{"Number of ties cannot be more than " + std::to_string(kMaxBlockCount), "spin_NumTies"};
    return std::nullopt;
}

void Save(const TControls& c, TRec_MartisSubs& rec) {
    rec.Node = c.edt_Node;
    rec.MdfPos = c.edt_MdfPos;
    rec.TpPos = c.spin_TpPos;
    rec.StartTie = c.spin_StartTie;
    rec.NumTies = c.spin_NumTies;
    rec.BlockType = c.cb_BlockType;
}

TBlockList BuildBlocks(const TControls& c) {
    TBlockList blocks;
    EachBlock(c, [&blocks](TBlock&& b) { blocks.push_back(std::move(b)); });
    return blocks;
}

void EachBlock(const TControls& c, const TBlockOut& blocks) {
    TBlockRun strips(blocks, bkTie, c.spin_TpPos, "T&P Subs Ties", c.edt_Node, c.edt_MdfPos);
    // Counted in 64 bits because the start is not limited by Check: from 2147483647, two ties give
    // 2147483647 and 2147483648 without overflow.
    std::int64_t tie = c.spin_StartTie;
    for (std::int64_t i = 0; i < c.spin_NumTies; ++i) strips.Add(tie++, -1);
    strips.End();
}

void Build(const TControls& c, TfrxReport& report) {
    // Each strip goes onto its page as it is made: a long job never holds them all.
    TBlockPages pages(report);
    EachBlock(c, [&pages](TBlock&& b) { pages.Add(b); });
    report.ShowReport(true);
}

} // namespace qm::martis
