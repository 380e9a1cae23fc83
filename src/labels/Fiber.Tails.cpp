/*
 * Makes the labels for fiber tails in three optional groups: system tails, 3M tails and drawer
 * labels. Check applies the rules of the groups that are on, and Save moves the controls into the
 * record. AddPages works from that record: it settles the two traffic lines once and uses them in
 * every group. With all groups on and a valid port sequence, it adds 4 + 4 + 2 = 10 labels.
 */
#include "labels/Fiber.Tails.h"

#include "labels/Labels.Pages.h"
#include "labels/SysUtils.h"
#include "report/ReportModel.h"

namespace qm::tails {

const char* const kToSystemMessage =
    "\"To System\" has no system tail labels yet: choose \"TXO to first port\" or \"RXI to first port\", or clear \"System Tails\".";

TControls Load(const TRec_Tails& rec) {
    TControls c;
    c.edt_Traffic = rec.Traffic;
    c.edt_Circuit = rec.Circuit;
    c.edt_SysSys = rec.SysSys;
    c.edt_SysRem = rec.SysRem;
    c.cb_FirstPort = rec.FirstPort;
    c.edt_3MSys = rec.ThreeMSys;
    c.edt_3MRem = rec.ThreeMRem;
    // The swap is held as a list index: 1 means swapped, and Save reads any other index as not
    // swapped.
    c.cb_Swapped = rec.Swapped ? 1 : 0;
    c.edt_EquipType = rec.EquipType;
    c.chbx_System = rec.SystemTails;
    c.chbx_3M = rec.ThreeMLabels;
    c.chbx_Drawer = rec.DrawerLabels;
    return c;
}

// The traffic name is needed whichever groups are on. The circuit is never required, since
// TrafficLines can do without it.
std::optional<TRefusal> Check(const TControls& c) {
    struct TRequired {
        const std::string& Text;
        const char* Message;
        const char* Control;
    };
    // Returns the refusal for the first empty text, so the order within each list decides which
    // control is named when several are empty.
    auto firstEmpty = [](std::initializer_list<TRequired> list) -> std::optional<TRefusal> {
        for (const auto& r : list)
            if (r.Text.empty()) return TRefusal{r.Message, r.Control};
        return std::nullopt;
    };
    if (auto r = firstEmpty({{c.edt_Traffic, "Traffic name needs a value", "edt_Traffic"}})) return r;
    if (c.chbx_System) {
        if (auto r = firstEmpty({{c.edt_SysSys, "System side needs a value", "edt_SysSys"},
                                 {c.edt_SysRem, "Remote side needs a value", "edt_SysRem"}}))
            return r;
        // Only the two port sequences have a label layout; anything else
        // would print no system tail at all while the group is on.
        if (c.cb_FirstPort != fpTxoFirst && c.cb_FirstPort != fpRxiFirst)
            return TRefusal{kToSystemMessage, "cb_FirstPort"};
    }
    if (c.chbx_3M) {
        if (auto r = firstEmpty({{c.edt_3MSys, "3M side needs a value", "edt_3MSys"},
                                 {c.edt_3MRem, "Remote side needs a value", "edt_3MRem"}}))
            return r;
    }
    if (c.chbx_Drawer) {
        if (auto r = firstEmpty({{c.edt_EquipType, "Equip type needs a value", "edt_EquipType"}})) return r;
    }
    return std::nullopt;
}

void Save(const TControls& c, TRec_Tails& rec) {
    rec.Traffic = Trim(c.edt_Traffic);
    // Trimmed because TrafficLines tests the circuit for empty; one holding only spaces would
    // otherwise take the second line and stop the traffic name from being split.
    rec.Circuit = Trim(c.edt_Circuit);
    rec.SysSys = c.edt_SysSys;
    rec.SysRem = c.edt_SysRem;
    rec.FirstPort = static_cast<std::uint8_t>(c.cb_FirstPort);
    rec.ThreeMSys = c.edt_3MSys;
    rec.ThreeMRem = c.edt_3MRem;
    rec.Swapped = c.cb_Swapped == 1;
    rec.EquipType = c.edt_EquipType;
    rec.SystemTails = c.chbx_System;
    rec.ThreeMLabels = c.chbx_3M;
    rec.DrawerLabels = c.chbx_Drawer;
}

TTrafficLines TrafficLines(const TRec_Tails& rec) {
    TTrafficLines l;
    if (!rec.Circuit.empty()) {
        l.Line1 = rec.Traffic;
        l.Line2 = rec.Circuit;
    } else {
        SplitAtSpace(rec.Traffic, l.Line1, l.Line2);
    }
    return l;
}

namespace {

// Each tail gets two labels with its two ends in opposite order.
void AddTail(TfrxReport& report, const TTrafficLines& l, const std::string& a, const std::string& b) {
    AddTailLabel(report, l.Line1, l.Line2, a, b);
    AddTailLabel(report, l.Line1, l.Line2, b, a);
}

} // namespace

void AddPages(const TRec_Tails& rec, TfrxReport& report) {
    const TTrafficLines lines = TrafficLines(rec);
    report.Clear();

    // The port sequence is tested again because the record is all this function sees; with any
    // other value the system group adds nothing.
    if (rec.SystemTails && (rec.FirstPort == fpTxoFirst || rec.FirstPort == fpRxiFirst)) {
        const std::string txo = "TXO " + rec.SysSys;
        const std::string rxi = "RXI " + rec.SysSys;
        const std::string next = IncTrailingNumber(rec.SysRem);
        const bool txoFirst = rec.FirstPort == fpTxoFirst;
        // The first tail goes to SysRem and the second to the incremented name. The port choice
        // only decides whether TXO or RXI comes first.
        AddTail(report, lines, txoFirst ? txo : rxi, rec.SysRem);
        AddTail(report, lines, txoFirst ? rxi : txo, next);
    }

    if (rec.ThreeMLabels) {
        const std::string& s = rec.ThreeMSys;
        const std::string& r = rec.ThreeMRem;
        const std::string sNext = IncTrailingNumber(s);
        const std::string rNext = IncTrailingNumber(r);
        // Unswapped, the pairs are s with r and sNext with rNext; swapped, they are s with rNext
        // and sNext with r. Only the remote ends trade places.
        AddTail(report, lines, s, rec.Swapped ? rNext : r);
        AddTail(report, lines, sNext, rec.Swapped ? r : rNext);
    }

    if (rec.DrawerLabels) {
        AddTwoLineLabel(report, lines.Line1, lines.Line2);
        // SysSys is printed here even when the system tails are off.
        AddTwoLineLabel(report, rec.EquipType, rec.SysSys);
    }
}

void Build(const TRec_Tails& rec, TfrxReport& report) {
    AddPages(rec, report);
    report.ShowReport(true);
}

} // namespace qm::tails
