#include "dialogs/uFiber_Tails.h"

#include "ui/uReport.h"

namespace qm {

TFiber_Tails::TFiber_Tails(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder)
    : TLabelDialog(obj, builder),
      grp_Traffic(Get<Gtk::Frame>("grp_Traffic")),
      edt_Traffic(Get<Gtk::Entry>("edt_Traffic")),
      edt_Circuit(Get<Gtk::Entry>("edt_Circuit")),
      chbx_System(Get<Gtk::CheckButton>("chbx_System")),
      grp_System(Get<Gtk::Frame>("grp_System")),
      edt_SysSys(Get<Gtk::Entry>("edt_SysSys")),
      edt_SysRem(Get<Gtk::Entry>("edt_SysRem")),
      cb_FirstPort(Get<Gtk::ComboBoxText>("cb_FirstPort")),
      chbx_3M(Get<Gtk::CheckButton>("chbx_3M")),
      grp_3M(Get<Gtk::Frame>("grp_3M")),
      edt_3MSys(Get<Gtk::Entry>("edt_3MSys")),
      edt_3MRem(Get<Gtk::Entry>("edt_3MRem")),
      cb_Swapped(Get<Gtk::ComboBoxText>("cb_Swapped")),
      chbx_Drawer(Get<Gtk::CheckButton>("chbx_Drawer")),
      grp_Drawer(Get<Gtk::Frame>("grp_Drawer")),
      edt_EquipType(Get<Gtk::Entry>("edt_EquipType")) {
    // The equipment type keeps its case.
    for (Gtk::Entry* e : {&edt_Traffic, &edt_Circuit, &edt_SysSys, &edt_SysRem, &edt_3MSys, &edt_3MRem})
        MakeUpperCase(*e);
    // The three headings share one handler; the lambdas capture this, so they must not be called
    // once the dialog is gone.
    BindGroupHeading(grp_System, chbx_System, [this] { EnableGroupsClick(); });
    BindGroupHeading(grp_3M, chbx_3M, [this] { EnableGroupsClick(); });
    BindGroupHeading(grp_Drawer, chbx_Drawer, [this] { EnableGroupsClick(); });
    signal_show().connect(sigc::mem_fun(*this, &TFiber_Tails::FormShow), false);
}

// Derives all three states from the check boxes each time instead of tracking which one changed,
// so it can be called repeatedly. With System and Drawer ticked and 3M not, only grp_3M is passed
// false.
void TFiber_Tails::EnableGroupsClick() {
    EnableGroup(grp_System, chbx_System.get_active());
    EnableGroup(grp_3M, chbx_3M.get_active());
    EnableGroup(grp_Drawer, chbx_Drawer.get_active());
}

void TFiber_Tails::FormShow() {
    // The traffic group is never switched off, so its first edit can always
    // take the focus.
    FocusFirstSensitive({&edt_Traffic});
}

void TFiber_Tails::LoadControls() {
    const tails::TControls c = tails::Load(FRec);
    edt_Traffic.set_text(c.edt_Traffic);
    edt_Circuit.set_text(c.edt_Circuit);
    edt_SysSys.set_text(c.edt_SysSys);
    edt_SysRem.set_text(c.edt_SysRem);
    cb_FirstPort.set_active(c.cb_FirstPort);
    edt_3MSys.set_text(c.edt_3MSys);
    edt_3MRem.set_text(c.edt_3MRem);
    cb_Swapped.set_active(c.cb_Swapped);
    edt_EquipType.set_text(c.edt_EquipType);
    chbx_System.set_active(c.chbx_System);
    chbx_3M.set_active(c.chbx_3M);
    chbx_Drawer.set_active(c.chbx_Drawer);
    // Setting a check box to the state it already has emits nothing.
    EnableGroupsClick();
}

// Reads each group whether or not its heading is ticked: text left in a switched-off 3M group
// still goes to tails::Check and tails::Save, next to a chbx_3M of false that tells them the group
// is off.
tails::TControls TFiber_Tails::ReadControls() {
    tails::TControls c;
    c.edt_Traffic = edt_Traffic.get_text();
    c.edt_Circuit = edt_Circuit.get_text();
    c.chbx_System = chbx_System.get_active();
    c.edt_SysSys = edt_SysSys.get_text();
    c.edt_SysRem = edt_SysRem.get_text();
    c.cb_FirstPort = cb_FirstPort.get_active_row_number();
    c.chbx_3M = chbx_3M.get_active();
    c.edt_3MSys = edt_3MSys.get_text();
    c.edt_3MRem = edt_3MRem.get_text();
    c.cb_Swapped = cb_Swapped.get_active_row_number();
    c.chbx_Drawer = chbx_Drawer.get_active();
    c.edt_EquipType = edt_EquipType.get_text();
    return c;
}

bool TFiber_Tails::CheckInput() {
    return Passed(tails::Check(ReadControls()));
}

void TFiber_Tails::SaveControls() { tails::Save(ReadControls(), FRec); }

void TFiber_Tails::BuildLabels() { tails::Build(FRec, frxReport()); }

TStripBuild TFiber_Tails::StripBuild() {
    return [c = ReadControls(), rec = FRec](TfrxReport& report) mutable -> std::size_t {
        StripCheck(tails::Check(c));
        tails::Save(c, rec);
        tails::Build(rec, report);
        return 0;
    };
}

} // namespace qm
