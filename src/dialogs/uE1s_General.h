// The general 2 Mbps labels dialog: the ports of one system as block strips,
// RXI and TXO on separate blocks or, for the "(NC)" types, on the same one.
// OK is not the default button: Enter in a field does not print.
#pragma once

#include <gtkmm.h>

#include "dialogs/Controls.h"
#include "dialogs/LabelDialog.h"
#include "labels/E1s.General.h"
#include "labels/Labels.Blocks.h"
#include "labels/Labels.Types.h"

namespace qm {

class TE1s_General : public TLabelDialog<TE1s_General, TRec_E1sGeneral> {
public:
    static constexpr const char* kUnitName = "uE1s_General";
    static constexpr const char* kClassName = "TE1s_General";

    TE1s_General(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder);

    void LoadControls() override;
    bool CheckInput() override;
    void SaveControls() override;
    // BuildBlocks, then PrintBlocks.
    void BuildLabels() override;
    // Fills the dialog's strips from the controls.
    void BuildBlocks();

    // The controls as they stand.
    general::TControls ReadControls();

    Gtk::Entry& edt_SysName;
    Gtk::Entry& edt_SysPos;
    Gtk::SpinButton& spin_Card;
    Gtk::SpinButton& spin_PortsPerCard;
    Gtk::SpinButton& spin_TotalPorts;
    Gtk::ComboBoxText& cb_PortsCountFrom;
    Gtk::ComboBoxText& cb_BlockType;
    Gtk::SpinButton& spin_FirstRxiPos;
    Gtk::SpinButton& spin_FirstTxoPos;

    // The strips of the last build; the dialog owns them.
    TBlockList FBlocks;

    // The checks, the save into a copy of the record and the pages, as OK
    // would make them from the entries as they stand.
    TStripBuild StripBuild() override;

private:
    void FormShow();
};

} // namespace qm
