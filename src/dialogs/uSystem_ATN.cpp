/*
 * Moves the shelf's entries between the widgets, a plain atn::TControls value and the record FRec,
 * and leaves checking, saving and page building to the atn functions. BuildLabels reads FRec and
 * not the widgets, so entries reach the pages only after SaveControls has run.
 */
#include "dialogs/uSystem_ATN.h"

#include "ui/uReport.h"

namespace qm {

TSystem_ATN::TSystem_ATN(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder)
    : TLabelDialog(obj, builder),
      spin_Shelf(Get<Gtk::SpinButton>("spin_Shelf")),
      edt_NodeID(Get<Gtk::Entry>("edt_NodeID")),
      edt_NodeIP(Get<Gtk::Entry>("edt_NodeIP")) {
    MakeUnlimited(spin_Shelf);
    MakeUpperCase(edt_NodeID);
    MakeUpperCase(edt_NodeIP);
    signal_show().connect(sigc::mem_fun(*this, &TSystem_ATN::FormShow), false);
}

void TSystem_ATN::FormShow() { spin_Shelf.grab_focus(); }

void TSystem_ATN::LoadControls() {
    const atn::TControls c = atn::Load(FRec);
    SetSpinValue(spin_Shelf, c.spin_Shelf);
    edt_NodeID.set_text(c.edt_NodeID);
    edt_NodeIP.set_text(c.edt_NodeIP);
}

atn::TControls TSystem_ATN::ReadControls() {
    atn::TControls c;
    c.spin_Shelf = SpinValue(spin_Shelf);
    c.edt_NodeID = edt_NodeID.get_text();
    c.edt_NodeIP = edt_NodeIP.get_text();
    return c;
}

bool TSystem_ATN::CheckInput() { return Passed(atn::Check(ReadControls())); }

void TSystem_ATN::SaveControls() { atn::Save(ReadControls(), FRec); }

void TSystem_ATN::BuildLabels() { atn::Build(FRec, frxReport()); }

TStripBuild TSystem_ATN::StripBuild() {
    // Controls and record are captured by value, so later typing does not change this job and FRec
    // stays as it was. The lambda is mutable because Save writes into its own copy of the record.
    return [c = ReadControls(), rec = FRec](TfrxReport& report) mutable -> std::size_t {
        StripCheck(atn::Check(c));
        atn::Save(c, rec);
        atn::Build(rec, report);
        return 0;
    };
}

} // namespace qm
