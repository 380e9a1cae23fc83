/*
 * Makes the shelf, route and cable labels of an IFC cable. Load and Save convert between the
 * record's numbers and the combo texts, Texts composes the strings from the record, and AddPages
 * puts them on labels. Pages come from the record, so changed controls must be saved before Build.
 */
#include "labels/Fiber.IFC.h"

#include "labels/Labels.Pages.h"
#include "labels/SysUtils.h"
#include "report/ReportModel.h"

namespace qm::ifc {

TControls Load(const TRec_IFC& rec) {
    TControls c;
    c.edt_RackA = rec.RackA;
    c.edt_RackB = rec.RackB;
    c.spin_ShelfA = rec.ShelfA;
    c.spin_TFNo = rec.TFNo;
    c.spin_ShelfB = rec.ShelfB;
    c.cb_Route = rec.Route;
    c.cb_FaceA = std::to_string(rec.FaceA);
    c.cb_Fibers = std::to_string(rec.Fibers);
    c.cb_FaceB = std::to_string(rec.FaceB);
    return c;
}

// Only the rack names are tested here; face plate and fiber texts are first read as numbers in
// Save, which can throw.
std::optional<TRefusal> Check(const TControls& c) {
    if (c.edt_RackA.empty()) return TRefusal{"Rack A needs a value", "edt_RackA"};
    if (c.edt_RackB.empty()) return TRefusal{"Rack B needs a value", "edt_RackB"};
    return std::nullopt;
}

void Save(const TControls& c, TRec_IFC& rec) {
    rec.RackA = c.edt_RackA;
    rec.ShelfA = c.spin_ShelfA;
    rec.FaceA = StrToInt(c.cb_FaceA);
    rec.TFNo = c.spin_TFNo;
    rec.Route = static_cast<TRoute>(c.cb_Route);
    rec.Fibers = StrToInt(c.cb_Fibers);
    rec.FaceB = StrToInt(c.cb_FaceB);
    rec.ShelfB = c.spin_ShelfB;
    rec.RackB = c.edt_RackB;
}

// Rack "2A4", shelf 1, face plate 0 and 48 fibers give "2A4S1P1-48", with no F part.
TTexts Texts(const TRec_IFC& rec) {
    const std::string ports = "P1-" + std::to_string(rec.Fibers);
    // Face plate 0 is left out of the end text.
    auto face = [](std::int32_t f) { return f == 0 ? std::string() : "F" + std::to_string(f); };
    TTexts t;
    t.ShelfA = Format("SHELF %d", rec.ShelfA);
    t.ShelfB = Format("SHELF %d", rec.ShelfB);
    // A route above rB gives an empty text, so it is never used as an index into RouteText.
    t.Route = rec.Route <= rB ? RouteText[rec.Route] : "";
    t.EndA = Format("%sS%d%s%s", rec.RackA.c_str(), rec.ShelfA, face(rec.FaceA).c_str(), ports.c_str());
    t.EndB = Format("%sS%d%s%s", rec.RackB.c_str(), rec.ShelfB, face(rec.FaceB).c_str(), ports.c_str());
    t.TF = Format("TF %.4d", rec.TFNo);
    return t;
}

void AddPages(const TRec_IFC& rec, TfrxReport& report) {
    const TTexts t = Texts(rec);
    report.Clear();
    AddTextLabel9mm(report, t.ShelfA, 16);
    AddTextLabel9mm(report, t.ShelfB, 16);
    AddTextLabel9mm(report, t.Route, 16);
    AddTextLabel9mm(report, t.Route, 16);
    // The two cable labels carry the same ends in opposite order.
    AddIfcLabel(report, t.TF, t.EndA, t.EndB);
    AddIfcLabel(report, t.TF, t.EndB, t.EndA);
}

void Build(const TRec_IFC& rec, TfrxReport& report) {
    AddPages(rec, report);
    report.ShowReport(true);
}

} // namespace qm::ifc
