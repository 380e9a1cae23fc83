// The NG shelf labels dialog: shelf number, node ID, node address, management
// address and its subnet mask.
#pragma once

#include <gtkmm.h>

#include "dialogs/Controls.h"
#include "dialogs/LabelDialog.h"
#include "labels/Labels.Types.h"
#include "labels/System.NG.h"

namespace qm {

class TSystem_NG : public TLabelDialog<TSystem_NG, TRec_NG> {
public:
    static constexpr const char* kUnitName = "uSystem_NG";
    static constexpr const char* kClassName = "TSystem_NG";

    TSystem_NG(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder);

    void LoadControls() override;
    bool CheckInput() override;
    void SaveControls() override;
    void BuildLabels() override;

    // The controls as they stand (a spin value being typed taken over).
    ng::TControls ReadControls();

    Gtk::SpinButton& spin_Shelf;
    Gtk::Entry& edt_NodeID;
    Gtk::Entry& edt_NodeIP;
    Gtk::Entry& edt_ManIP;
    Gtk::Entry& edt_Mask;

    // The checks, the save into a copy of the record and the pages, as OK
    // would make them from the entries as they stand.
    TStripBuild StripBuild() override;

private:
    void FormShow();
};

} // namespace qm
