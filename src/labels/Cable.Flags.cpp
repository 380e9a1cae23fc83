#include "labels/Cable.Flags.h"

#include "labels/Labels.Pages.h"
#include "report/ReportModel.h"

namespace qm::cableflags {

std::optional<TRefusal> Check(const TCableLabel& c) {
    if (c.PointA.empty()) return TRefusal{"Point A needs a value", "edt_PointA"};
    if (c.PointB.empty()) return TRefusal{"Point B needs a value", "edt_PointB"};
    if (c.CableDiameter <= 0) return TRefusal{"Cable diameter must be more than 0", "spin_CableDiameter"};
    // 3.15 x diameter + 2 x margin > 0, in hundredths and whole numbers, so
    // the boundary is exact and no value of either can overflow.
    if (315 * std::int64_t{c.CableDiameter} + 200 * std::int64_t{c.TextMargin} <= 0)
        return TRefusal{"Text margin is too small for the cable diameter", "spin_TextMargin"};
    return std::nullopt;
}

std::size_t FlagCount(const std::vector<TCableLabel>& cables) {
    std::size_t n = 0;
    for (const TCableLabel& c : cables)
        n += (c.PrintEnds == "Point A" || c.PrintEnds == "Point B") ? 1 : 2;
    return n;
}

void AddPages(const std::vector<TCableLabel>& cables, TfrxReport& report) {
    // The engine's own refusal, asked of an empty report: the pages this job
    // would leave behind, before the last job's pages are thrown away.
    TfrxReport().CheckRoomFor(FlagCount(cables));
    report.Clear();
    auto flag = [&report](const TCableLabel& c, const std::string& here, const std::string& far) {
        AddCableFlagLabel(report, here, far, c.CableDiameter, c.TextMargin, c.PrintBothSides);
    };
    for (const TCableLabel& c : cables) {
        if (c.PrintEnds == "Point A") {
            flag(c, c.PointA, c.PointB);
        } else if (c.PrintEnds == "Point B") {
            flag(c, c.PointB, c.PointA);
        } else {
            flag(c, c.PointA, c.PointB);
            flag(c, c.PointB, c.PointA);
        }
    }
}

void Build(const std::vector<TCableLabel>& cables, TfrxReport& report) {
    AddPages(cables, report);
    report.ShowReport(true);
}

} // namespace qm::cableflags
