#include "dialogs/uFiber_IFC.h"

#include "ui/uReport.h"

namespace qm {

TFiber_IFC::TFiber_IFC(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder)
    : TLabelDialog(obj, builder),
      edt_RackA(Get<Gtk::Entry>("edt_RackA")),
      edt_RackB(Get<Gtk::Entry>("edt_RackB")),
      spin_TFNo(Get<Gtk::SpinButton>("spin_TFNo")),
      spin_ShelfA(Get<Gtk::SpinButton>("spin_ShelfA")),
      spin_ShelfB(Get<Gtk::SpinButton>("spin_ShelfB")),
      cb_Route(Get<Gtk::ComboBoxText>("cb_Route")),
      cb_Fibers(Get<Gtk::ComboBoxText>("cb_Fibers")),
      cb_FaceA(Get<Gtk::ComboBoxText>("cb_FaceA")),
      cb_FaceB(Get<Gtk::ComboBoxText>("cb_FaceB")) {
    MakeUpperCase(edt_RackA);
    MakeUpperCase(edt_RackB);
    // get_entry returns null for a combo box built without an entry, so the layout must give
    // cb_Fibers an editable one.
    MakeDigitsOnly(*cb_Fibers.get_entry());
    OneTabStop(cb_Fibers);
    for (Gtk::SpinButton* s : {&spin_TFNo, &spin_ShelfA, &spin_ShelfB})
        MakeUnlimited(*s);
    // The racks first, then the cable, then the two ends' numbers: not the
    // order in which the columns stand on screen, so the grid is given its
    // focus chain instead of the on-screen order.
    SetTabOrder("grid_Ends", {&edt_RackA, &edt_RackB, &spin_TFNo, &spin_ShelfA, &spin_ShelfB,
                              &cb_Route,  &cb_Fibers, &cb_FaceA,  &cb_FaceB});
    signal_show().connect(sigc::mem_fun(*this, &TFiber_IFC::FormShow), false);
}

void TFiber_IFC::FormShow() { FocusFirstSensitive({&edt_RackA}); }

void TFiber_IFC::LoadControls() {
    const ifc::TControls c = ifc::Load(FRec);
    edt_RackA.set_text(c.edt_RackA);
    edt_RackB.set_text(c.edt_RackB);
    SetSpinValue(spin_ShelfA, c.spin_ShelfA);
    SetSpinValue(spin_TFNo, c.spin_TFNo);
    SetSpinValue(spin_ShelfB, c.spin_ShelfB);
    // The route travels as a row number, -1 for no row selected, while the faces and the fibre
    // count travel as text.
    cb_Route.set_active(c.cb_Route);
    SetComboText(cb_FaceA, c.cb_FaceA);
    SetComboText(cb_Fibers, c.cb_Fibers);
    SetComboText(cb_FaceB, c.cb_FaceB);
}

ifc::TControls TFiber_IFC::ReadControls() {
    ifc::TControls c;
    c.edt_RackA = edt_RackA.get_text();
    c.edt_RackB = edt_RackB.get_text();
    c.spin_TFNo = SpinValue(spin_TFNo);
    c.spin_ShelfA = SpinValue(spin_ShelfA);
    c.spin_ShelfB = SpinValue(spin_ShelfB);
    c.cb_Route = cb_Route.get_active_row_number();
    c.cb_Fibers = ComboText(cb_Fibers);
    c.cb_FaceA = ComboText(cb_FaceA);
    c.cb_FaceB = ComboText(cb_FaceB);
    return c;
}

bool TFiber_IFC::CheckInput() {
    // Works on a fresh copy of the control values and does not write to FRec, so refused input
    // leaves the record as it was.
    return Passed(ifc::Check(ReadControls()));
}

void TFiber_IFC::SaveControls() { ifc::Save(ReadControls(), FRec); }

void TFiber_IFC::BuildLabels() { ifc::Build(FRec, frxReport()); }

TStripBuild TFiber_IFC::StripBuild() {
    return [c = ReadControls(), rec = FRec](TfrxReport& report) mutable -> std::size_t {
        StripCheck(ifc::Check(c));
        ifc::Save(c, rec);
        ifc::Build(rec, report);
        return 0;
    };
}

} // namespace qm
