/*
 * Makes the cable, end-point and drawer labels of a 3M drawer, each group switched by its own
 * flag. Check tests the controls before Save stores them in the record. The text functions and
 * Build read only that record, so Save must run before Build for new entries to be printed.
 */
#include "labels/Fiber.3MDrawer.h"

#include <cinttypes>

#include "labels/Labels.Pages.h"
#include "labels/SysUtils.h"
#include "report/ReportModel.h"
#include "report/Seam.h"

namespace qm::drawer3m {

namespace {
constexpr int kFontSize = 16;
}

TControls Load(const TRec_3MDrawer& rec) {
    TControls c;
    c.edt_StacA = rec.StacA;
    c.edt_StacB = rec.StacB;
    c.cb_Route = rec.Route;
    c.spin_CableID = rec.CableID;
    c.cb_Fibers = std::to_string(rec.Fibers);
    c.edt_RemStac = rec.RemStac;
    c.spin_RemStartFib = rec.RemStartFib;
    c.spin_RemFibers = rec.RemFibers;
    c.jce_Distance = rec.Distance;
    c.spin_DrawerNo = rec.DrawerNo;
    c.chbx_CableInfo = rec.CableInfo;
    c.chbx_EndPointInfo = rec.EndPointInfo;
    c.chbx_DrawerInfo = rec.DrawerInfo;
    return c;
}

// A group's fields are tested only when that group is on. The drawer number comes last, so a user
// may confirm a zero distance and still be refused for the drawer number.
std::optional<TRefusal> Check(const TControls& c) {
    if (!c.chbx_CableInfo && !c.chbx_EndPointInfo && !c.chbx_DrawerInfo)
        return TRefusal{"Nothing is checked to be printed", "chbx_CableInfo"};
    if (c.chbx_CableInfo) {
        if (c.edt_StacA.empty()) return TRefusal{"Stac A needs a value", "edt_StacA"};
        if (c.edt_StacB.empty()) return TRefusal{"Stac B needs a value", "edt_StacB"};
    }
    if (c.chbx_EndPointInfo) {
        if (c.edt_RemStac.empty()) return TRefusal{"Remote STAC needs a value", "edt_RemStac"};
        if (c.spin_RemStartFib < 1) return TRefusal{"Start fiber must be more than 0", "spin_RemStartFib"};
        if (c.spin_RemFibers < 1) return TRefusal{"Fibers must be more than 0", "spin_RemFibers"};
        // Tested before the zero question, because jce_Distance then holds an older value that
        // says nothing about the text on screen.
        if (c.jce_DistanceUnreadable)
            return TRefusal{"\"" + *c.jce_DistanceUnreadable + "\" is not a valid distance", "jce_Distance"};
        // Answering No gives a refusal with an empty message that still names the distance
        // control.
        if (c.jce_Distance.IsZero() && !Ui().Confirm(kDistanceCaption, kDistanceQuestion))
            return TRefusal{"", "jce_Distance"};
    }
    if (c.chbx_DrawerInfo && c.spin_DrawerNo < 1)
        return TRefusal{"Drawer No must be more than 0", "spin_DrawerNo"};
    return std::nullopt;
}

void Save(const TControls& c, TRec_3MDrawer& rec) {
    rec.StacA = c.edt_StacA;
    rec.StacB = c.edt_StacB;
    rec.Route = c.cb_Route;
    rec.CableID = c.spin_CableID;
    rec.Fibers = StrToInt(c.cb_Fibers);
    rec.RemStac = c.edt_RemStac;
    rec.RemStartFib = c.spin_RemStartFib;
    rec.RemFibers = c.spin_RemFibers;
    // With the end-point group off, Check does not look at the distance, so after unreadable text
    // the last good value is stored here.
    rec.Distance = c.jce_Distance;
    rec.DrawerNo = c.spin_DrawerNo;
    rec.CableInfo = c.chbx_CableInfo;
    rec.EndPointInfo = c.chbx_EndPointInfo;
    rec.DrawerInfo = c.chbx_DrawerInfo;
}

std::string CableText(const TRec_3MDrawer& rec) {
    return Format("%s-%s %s %.4d (%d)", rec.StacA.c_str(), rec.StacB.c_str(), rec.Route.c_str(),
                  static_cast<int>(rec.CableID), static_cast<int>(rec.Fibers));
}

// The last fiber is start + count - 1: start 13 with 12 fibers gives "FIB 13-24". The sum is made
// in 64 bits because two large 32-bit values could overflow.
std::string EndPointText(const TRec_3MDrawer& rec) {
    const std::int64_t last = std::int64_t{rec.RemStartFib} + std::int64_t{rec.RemFibers} - 1;
    return Format("%s FIB %d-%" PRId64 " (%s KM)", rec.RemStac.c_str(), static_cast<int>(rec.RemStartFib),
                  last, rec.Distance.ToPlainString().c_str());
}

std::string DrawerText(const TRec_3MDrawer& rec) { return Format("D%d", static_cast<int>(rec.DrawerNo)); }

void Build(TRec_3MDrawer& rec, TfrxReport& report) {
    report.Clear();
    if (rec.CableInfo) {
        // Sorting changes the caller's record, which is why rec is not const. It must come before
        // CableText, which prints the two names in record order.
        SortPair(rec.StacA, rec.StacB);
        const std::string cable = CableText(rec);
        AddTextLabel9mm(report, cable, kFontSize);
        AddTextLabel9mm(report, cable, kFontSize);
    }
    if (rec.EndPointInfo)
        AddTextLabel9mm(report, EndPointText(rec), kFontSize);
    if (rec.DrawerInfo)
        AddTextLabel9mm(report, DrawerText(rec), kFontSize);
    report.ShowReport(true);
}

} // namespace qm::drawer3m
