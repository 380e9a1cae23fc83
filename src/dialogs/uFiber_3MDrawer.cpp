#include "dialogs/uFiber_3MDrawer.h"

#include "ui/uReport.h"

namespace qm {

TFiber_3MDrawer::TFiber_3MDrawer(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder)
    : TLabelDialog(obj, builder),
      chbx_CableInfo(Get<Gtk::CheckButton>("chbx_CableInfo")),
      edt_StacA(Get<Gtk::Entry>("edt_StacA")),
      edt_StacB(Get<Gtk::Entry>("edt_StacB")),
      cb_Route(Get<Gtk::ComboBoxText>("cb_Route")),
      spin_CableID(Get<Gtk::SpinButton>("spin_CableID")),
      cb_Fibers(Get<Gtk::ComboBoxText>("cb_Fibers")),
      chbx_EndPointInfo(Get<Gtk::CheckButton>("chbx_EndPointInfo")),
      edt_RemStac(Get<Gtk::Entry>("edt_RemStac")),
      spin_RemStartFib(Get<Gtk::SpinButton>("spin_RemStartFib")),
      spin_RemFibers(Get<Gtk::SpinButton>("spin_RemFibers")),
      jce_Distance(Get<Gtk::Entry>("jce_Distance")),
      chbx_DrawerInfo(Get<Gtk::CheckButton>("chbx_DrawerInfo")),
      spin_DrawerNo(Get<Gtk::SpinButton>("spin_DrawerNo")),
      GroupBox1(Get<Gtk::Frame>("GroupBox1")),
      GroupBox2(Get<Gtk::Frame>("GroupBox2")),
      GroupBox3(Get<Gtk::Frame>("GroupBox3")) {
    MakeUpperCase(edt_StacA);
    MakeUpperCase(edt_StacB);
    MakeUpperCase(edt_RemStac);
    // The layout has to give this combo an entry, since get_entry returns null for a combo without
    // one.
    MakeDigitsOnly(*cb_Fibers.get_entry());   // cb_FibersKeyPress
    OneTabStop(cb_Fibers);
    for (Gtk::SpinButton* s : {&spin_CableID, &spin_RemStartFib, &spin_RemFibers, &spin_DrawerNo})
        MakeUnlimited(*s);
    BindGroupHeading(GroupBox1, chbx_CableInfo, [this] { EnableGroupsClick(); });
    BindGroupHeading(GroupBox2, chbx_EndPointInfo, [this] { EnableGroupsClick(); });
    BindGroupHeading(GroupBox3, chbx_DrawerInfo, [this] { EnableGroupsClick(); });
    signal_show().connect(sigc::mem_fun(*this, &TFiber_3MDrawer::FormShow), false);
}

// Sets all three groups from their boxes whichever was clicked, so one handler serves the three
// headings and LoadControls can call it without a click.
void TFiber_3MDrawer::EnableGroupsClick() {
    EnableGroup(GroupBox1, chbx_CableInfo.get_active());
    EnableGroup(GroupBox2, chbx_EndPointInfo.get_active());
    EnableGroup(GroupBox3, chbx_DrawerInfo.get_active());
}

// The choice depends on which groups are on at that moment, so they have to be set before the
// dialog is shown. chbx_CableInfo comes last as the fallback.
void TFiber_3MDrawer::FormShow() {
    // edt_StacA lies in the cable group; when that group is off the first
    // control that can take the focus gets it instead.
    FocusFirstSensitive({&edt_StacA, &edt_RemStac, &spin_DrawerNo, &chbx_CableInfo});
}

void TFiber_3MDrawer::LoadControls() {
    const drawer3m::TControls c = drawer3m::Load(FRec);
    edt_StacA.set_text(c.edt_StacA);
    edt_StacB.set_text(c.edt_StacB);
    SetComboText(cb_Route, c.cb_Route);
    SetSpinValue(spin_CableID, c.spin_CableID);
    SetComboText(cb_Fibers, c.cb_Fibers);
    edt_RemStac.set_text(c.edt_RemStac);
    SetSpinValue(spin_RemStartFib, c.spin_RemStartFib);
    SetSpinValue(spin_RemFibers, c.spin_RemFibers);
    jce_Distance.SetValue(c.jce_Distance);
    SetSpinValue(spin_DrawerNo, c.spin_DrawerNo);
    chbx_CableInfo.set_active(c.chbx_CableInfo);
    chbx_EndPointInfo.set_active(c.chbx_EndPointInfo);
    chbx_DrawerInfo.set_active(c.chbx_DrawerInfo);
    // Setting a check box to the state it already has emits nothing.
    EnableGroupsClick();
}

drawer3m::TControls TFiber_3MDrawer::ReadControls() {
    drawer3m::TControls c;
    c.chbx_CableInfo = chbx_CableInfo.get_active();
    c.edt_StacA = edt_StacA.get_text();
    c.edt_StacB = edt_StacB.get_text();
    c.cb_Route = ComboText(cb_Route);
    c.spin_CableID = SpinValue(spin_CableID);
    c.cb_Fibers = ComboText(cb_Fibers);
    c.chbx_EndPointInfo = chbx_EndPointInfo.get_active();
    c.edt_RemStac = edt_RemStac.get_text();
    c.spin_RemStartFib = SpinValue(spin_RemStartFib);
    c.spin_RemFibers = SpinValue(spin_RemFibers);
    // Value still returns a number when the typed text is not valid. The raw text then goes along
    // in jce_DistanceUnreadable, which lets the checks tell the two cases apart; for valid text
    // that field is left as constructed.
    c.jce_Distance = jce_Distance.Value();
    if (!jce_Distance.TextIsValid())
        c.jce_DistanceUnreadable = jce_Distance.Entry().get_text();
    c.chbx_DrawerInfo = chbx_DrawerInfo.get_active();
    c.spin_DrawerNo = SpinValue(spin_DrawerNo);
    return c;
}

bool TFiber_3MDrawer::CheckInput() {
    // A distance typed in a form the edit does not take would otherwise go
    // out as the last good value, unseen when OK is pressed with Enter; the
    // checks refuse it in the distance's place among them.
    return Passed(drawer3m::Check(ReadControls()));
}

void TFiber_3MDrawer::SaveControls() { drawer3m::Save(ReadControls(), FRec); }

// Prints what the last save put in FRec; called without one, the labels would show the record's
// earlier values.
void TFiber_3MDrawer::BuildLabels() { drawer3m::Build(FRec, frxReport()); }

TStripBuild TFiber_3MDrawer::StripBuild() {
    return [c = ReadControls(), rec = FRec](TfrxReport& report) mutable -> std::size_t {
        StripCheck(drawer3m::Check(c));
        drawer3m::Save(c, rec);
        drawer3m::Build(rec, report);
        return 0;
    };
}

} // namespace qm
