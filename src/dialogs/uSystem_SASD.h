// The SAS-D labels dialog: shelf number, node ID, node address and VLAN, and
// the optional circuit, serial and faults numbers. OK is the default button:
// Enter in any edit or spin edit presses it, checks included.
#pragma once

#include <gtkmm.h>

#include "dialogs/Controls.h"
#include "dialogs/LabelDialog.h"
#include "labels/Labels.Types.h"
#include "labels/System.SASD.h"

namespace qm {

class TSystem_SASD : public TLabelDialog<TSystem_SASD, TRec_SASD> {
public:
    static constexpr const char* kUnitName = "uSystem_SASD";
    static constexpr const char* kClassName = "TSystem_SASD";

    TSystem_SASD(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder);

    void LoadControls() override;
    bool CheckInput() override;
    void SaveControls() override;
    void BuildLabels() override;

    // The controls as they stand (a spin value being typed taken over).
    sasd::TControls ReadControls();

    Gtk::SpinButton& spin_Shelf;
    Gtk::Entry& edt_NodeID;
    Gtk::Entry& edt_NodeIP;
    Gtk::SpinButton& spin_VLAN;
    Gtk::Entry& edt_Circuit;
    Gtk::Entry& edt_Serial;
    Gtk::Entry& edt_Faults;

    // The checks, the save into a copy of the record and the pages, as OK
    // would make them from the entries as they stand.
    TStripBuild StripBuild() override;

private:
    void FormShow();
};

} // namespace qm
