/*
 * Shows the record FRec in seven widgets and reads them back as one sasd::TControls value, which
 * the sasd functions check, save and turn into pages. OK's path goes through FRec: SaveControls
 * fills it and BuildLabels prints from it. StripBuild takes the same steps on a private copy.
 */
#include "dialogs/uSystem_SASD.h"

#include "ui/uReport.h"

namespace qm {

TSystem_SASD::TSystem_SASD(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder)
    : TLabelDialog(obj, builder),
      spin_Shelf(Get<Gtk::SpinButton>("spin_Shelf")),
      edt_NodeID(Get<Gtk::Entry>("edt_NodeID")),
      edt_NodeIP(Get<Gtk::Entry>("edt_NodeIP")),
      spin_VLAN(Get<Gtk::SpinButton>("spin_VLAN")),
      edt_Circuit(Get<Gtk::Entry>("edt_Circuit")),
      edt_Serial(Get<Gtk::Entry>("edt_Serial")),
      edt_Faults(Get<Gtk::Entry>("edt_Faults")) {
    MakeUnlimited(spin_Shelf);
    MakeUpperCase(edt_NodeID);
    MakeUpperCase(edt_NodeIP);
    MakeUnlimited(spin_VLAN);
    MakeUpperCase(edt_Circuit);
    MakeUpperCase(edt_Serial);
    MakeUpperCase(edt_Faults);
    signal_show().connect(sigc::mem_fun(*this, &TSystem_SASD::FormShow), false);
}

void TSystem_SASD::FormShow() { spin_Shelf.grab_focus(); }

void TSystem_SASD::LoadControls() {
    const sasd::TControls c = sasd::Load(FRec);
    SetSpinValue(spin_Shelf, c.spin_Shelf);
    edt_NodeID.set_text(c.edt_NodeID);
    edt_NodeIP.set_text(c.edt_NodeIP);
    SetSpinValue(spin_VLAN, c.spin_VLAN);
    edt_Circuit.set_text(c.edt_Circuit);
    edt_Serial.set_text(c.edt_Serial);
    edt_Faults.set_text(c.edt_Faults);
}

// Single reading point for CheckInput, SaveControls and StripBuild, so all three see the fields
// alike. Empty texts are passed on unchanged, and sasd::Check decides which of them are
// acceptable.
sasd::TControls TSystem_SASD::ReadControls() {
    sasd::TControls c;
    c.spin_Shelf = SpinValue(spin_Shelf);
    c.edt_NodeID = edt_NodeID.get_text();
    c.edt_NodeIP = edt_NodeIP.get_text();
    c.spin_VLAN = SpinValue(spin_VLAN);
    c.edt_Circuit = edt_Circuit.get_text();
    c.edt_Serial = edt_Serial.get_text();
    c.edt_Faults = edt_Faults.get_text();
    return c;
}

bool TSystem_SASD::CheckInput() { return Passed(sasd::Check(ReadControls())); }

void TSystem_SASD::SaveControls() { sasd::Save(ReadControls(), FRec); }

// Takes no values from the widgets: called before SaveControls, it would print the record's
// earlier contents.
void TSystem_SASD::BuildLabels() { sasd::Build(FRec, frxReport()); }

TStripBuild TSystem_SASD::StripBuild() {
    return [c = ReadControls(), rec = FRec](TfrxReport& report) mutable -> std::size_t {
        // The check comes first and works on the captured controls, ahead of the save into the
        // captured record and the pages built from it.
        StripCheck(sasd::Check(c));
        sasd::Save(c, rec);
        sasd::Build(rec, report);
        return 0;
    };
}

} // namespace qm
