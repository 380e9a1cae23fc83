/*
 * Joins five entry widgets to the record FRec through ng::TControls, a value without widgets that
 * the ng functions check, save and build from. CheckInput and SaveControls each read the widgets
 * afresh, while BuildLabels prints what FRec holds, so it depends on an earlier SaveControls.
 */
#include "dialogs/uSystem_NG.h"

#include "ui/uReport.h"

namespace qm {

TSystem_NG::TSystem_NG(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder)
    : TLabelDialog(obj, builder),
      spin_Shelf(Get<Gtk::SpinButton>("spin_Shelf")),
      edt_NodeID(Get<Gtk::Entry>("edt_NodeID")),
      edt_NodeIP(Get<Gtk::Entry>("edt_NodeIP")),
      edt_ManIP(Get<Gtk::Entry>("edt_ManIP")),
      edt_Mask(Get<Gtk::Entry>("edt_Mask")) {
    MakeUnlimited(spin_Shelf);
    MakeUpperCase(edt_NodeID);
    MakeUpperCase(edt_NodeIP);
    MakeUpperCase(edt_ManIP);
    MakeUpperCase(edt_Mask);
    signal_show().connect(sigc::mem_fun(*this, &TSystem_NG::FormShow), false);
}

void TSystem_NG::FormShow() { spin_Shelf.grab_focus(); }

// Overwrites whatever the widgets hold with the record's values; a field added here also belongs
// in ReadControls, or an edit to it never gets back to FRec.
void TSystem_NG::LoadControls() {
    const ng::TControls c = ng::Load(FRec);
    SetSpinValue(spin_Shelf, c.spin_Shelf);
    edt_NodeID.set_text(c.edt_NodeID);
    edt_NodeIP.set_text(c.edt_NodeIP);
    edt_ManIP.set_text(c.edt_ManIP);
    edt_Mask.set_text(c.edt_Mask);
}

ng::TControls TSystem_NG::ReadControls() {
    ng::TControls c;
    c.spin_Shelf = SpinValue(spin_Shelf);
    c.edt_NodeID = edt_NodeID.get_text();
    c.edt_NodeIP = edt_NodeIP.get_text();
    c.edt_ManIP = edt_ManIP.get_text();
    c.edt_Mask = edt_Mask.get_text();
    return c;
}

bool TSystem_NG::CheckInput() { return Passed(ng::Check(ReadControls())); }

void TSystem_NG::SaveControls() { ng::Save(ReadControls(), FRec); }

void TSystem_NG::BuildLabels() { ng::Build(FRec, frxReport()); }

// ReadControls runs now, not when the job runs: the returned function touches no widget and writes
// only to its captured record.
TStripBuild TSystem_NG::StripBuild() {
    return [c = ReadControls(), rec = FRec](TfrxReport& report) mutable -> std::size_t {
        StripCheck(ng::Check(c));
        ng::Save(c, rec);
        ng::Build(rec, report);
        return 0;
    };
}

} // namespace qm
