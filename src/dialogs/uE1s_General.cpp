#include "dialogs/uE1s_General.h"

#include "ui/uReport.h"

namespace qm {

TE1s_General::TE1s_General(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder)
    : TLabelDialog(obj, builder),
      edt_SysName(Get<Gtk::Entry>("edt_SysName")),
      edt_SysPos(Get<Gtk::Entry>("edt_SysPos")),
      spin_Card(Get<Gtk::SpinButton>("spin_Card")),
      spin_PortsPerCard(Get<Gtk::SpinButton>("spin_PortsPerCard")),
      spin_TotalPorts(Get<Gtk::SpinButton>("spin_TotalPorts")),
      cb_PortsCountFrom(Get<Gtk::ComboBoxText>("cb_PortsCountFrom")),
      cb_BlockType(Get<Gtk::ComboBoxText>("cb_BlockType")),
      spin_FirstRxiPos(Get<Gtk::SpinButton>("spin_FirstRxiPos")),
      spin_FirstTxoPos(Get<Gtk::SpinButton>("spin_FirstTxoPos")) {
    SetOkDefault(false);
    MakeUpperCase(edt_SysName);
    MakeUpperCase(edt_SysPos);
    for (Gtk::SpinButton* s : {&spin_Card, &spin_PortsPerCard, &spin_TotalPorts, &spin_FirstRxiPos, &spin_FirstTxoPos})
        MakeUnlimited(*s);
    // Passing false puts FormShow ahead of the base class's show handler, which is connected with
    // the default of running after.
    signal_show().connect(sigc::mem_fun(*this, &TE1s_General::FormShow), false);
}

void TE1s_General::FormShow() { FocusFirstSensitive({&edt_SysName}); }

void TE1s_General::LoadControls() {
    const general::TControls c = general::Load(FRec);
    // Both combos travel as row numbers, so the order of their rows in the layout must match what
    // the general functions expect.
    cb_BlockType.set_active(c.cb_BlockType);
    cb_PortsCountFrom.set_active(c.cb_PortsCountFrom);
    edt_SysName.set_text(c.edt_SysName);
    edt_SysPos.set_text(c.edt_SysPos);
    SetSpinValue(spin_Card, c.spin_Card);
    SetSpinValue(spin_PortsPerCard, c.spin_PortsPerCard);
    SetSpinValue(spin_TotalPorts, c.spin_TotalPorts);
    SetSpinValue(spin_FirstRxiPos, c.spin_FirstRxiPos);
    SetSpinValue(spin_FirstTxoPos, c.spin_FirstTxoPos);
}

general::TControls TE1s_General::ReadControls() {
    general::TControls c;
    c.edt_SysName = edt_SysName.get_text();
    c.edt_SysPos = edt_SysPos.get_text();
    c.spin_Card = SpinValue(spin_Card);
    c.spin_PortsPerCard = SpinValue(spin_PortsPerCard);
    c.spin_TotalPorts = SpinValue(spin_TotalPorts);
    c.cb_PortsCountFrom = cb_PortsCountFrom.get_active_row_number();
    c.cb_BlockType = cb_BlockType.get_active_row_number();
    c.spin_FirstRxiPos = SpinValue(spin_FirstRxiPos);
    c.spin_FirstTxoPos = SpinValue(spin_FirstTxoPos);
    return c;
}

bool TE1s_General::CheckInput() { return Passed(general::Check(ReadControls())); }

void TE1s_General::SaveControls() { general::Save(ReadControls(), FRec); }

void TE1s_General::BuildBlocks() { FBlocks = general::BuildBlocks(ReadControls()); }

// The strips come from the controls rather than FRec, so this does not depend on SaveControls
// having run.
void TE1s_General::BuildLabels() {
    BuildBlocks();
    PrintBlocks(FBlocks, frxReport());
}

TStripBuild TE1s_General::StripBuild() {
    return [c = ReadControls(), rec = FRec](TfrxReport& report) mutable -> std::size_t {
        StripCheck(general::Check(c));
        general::Save(c, rec);
        const TBlockList blocks = general::BuildBlocks(c);
        AddBlockPages(blocks, report);
        return blocks.size();
    };
}

} // namespace qm
