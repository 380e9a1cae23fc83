// The ATN shelf labels dialog: shelf number, node ID and node address.
#pragma once

#include <gtkmm.h>

#include "dialogs/Controls.h"
#include "dialogs/LabelDialog.h"
#include "labels/Labels.Types.h"
#include "labels/System.ATN.h"

namespace qm {

class TSystem_ATN : public TLabelDialog<TSystem_ATN, TRec_ATN> {
public:
    static constexpr const char* kUnitName = "uSystem_ATN";
    static constexpr const char* kClassName = "TSystem_ATN";

    TSystem_ATN(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder);

    void LoadControls() override;
    bool CheckInput() override;
    void SaveControls() override;
    void BuildLabels() override;

    // The controls as they stand (a spin value being typed taken over).
    atn::TControls ReadControls();

    Gtk::SpinButton& spin_Shelf;
    Gtk::Entry& edt_NodeID;
    Gtk::Entry& edt_NodeIP;

    // The checks, the save into a copy of the record and the pages, as OK
    // would make them from the entries as they stand.
    TStripBuild StripBuild() override;

private:
    void FormShow();
};

} // namespace qm
