#include "labels/Cable.Flags.h"

#include <algorithm>
#include <climits>

#include "labels/Labels.Pages.h"
#include "report/ReportModel.h"

#include <cmath>
#include <cstdio>

namespace qm::cableflags {

namespace {

// The value in tenths of a millimetre, whole and in 64 bits.
std::int64_t Tenths(double mm) {
    if (!std::isfinite(mm)) return 0;
    return static_cast<std::int64_t>(std::llround(std::clamp(mm, -1e12, 1e12) * 10));
}

} // namespace

std::optional<double> ParseMm(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t tenths = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        tenths = tenths * 10 + (text[i] - '0');
        if (tenths > INT32_MAX) return std::nullopt;
    }
    tenths *= 10;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        if (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            tenths += text[i++] - '0';
            ++digits;
        }
    }
    if (digits == 0 || i != text.size() || tenths > INT32_MAX) return std::nullopt;
    // A whole number and a tenth divided by ten: 6.5 is 65 / 10, the same
    // double as the literal, and 6 is exactly 6.
    return static_cast<double>(negative ? -tenths : tenths) / 10;
}

std::string MmText(double mm, char decimalPoint) {
    const std::int64_t t = Tenths(mm);
    const std::int64_t whole = (t < 0 ? -t : t) / 10, tenth = (t < 0 ? -t : t) % 10;
    std::string s = (t < 0 ? "-" : "") + std::to_string(whole);
    if (tenth) s += decimalPoint + std::to_string(tenth);
    return s;
}

std::optional<TRefusal> Check(const TCableLabel& c) {
    if (c.PointA.empty()) return TRefusal{"Point A needs a value", "edt_PointA"};
    if (c.PointB.empty()) return TRefusal{"Point B needs a value", "edt_PointB"};
    if (c.CableDiameter <= 0) return TRefusal{"Cable diameter must be more than 0", "spin_CableDiameter"};
    // 3.15 x diameter + 2 x margin > 0, in hundredths and whole numbers, so
    // the boundary is exact and no value of either can overflow.
    if (315 * Tenths(c.CableDiameter) + 200 * Tenths(c.TextMargin) <= 0)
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
