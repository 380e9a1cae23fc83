// The Martis subs tie labels dialog: one run of tie strips for a node on the
// MDF. OK is not the default button; Escape closes the dialog as its close
// box does, leaving the kept entries as they were.
#pragma once

#include <gtkmm.h>

#include "dialogs/Controls.h"
#include "dialogs/LabelDialog.h"
#include "labels/Blocks.MartisSubs.h"
#include "labels/Labels.Blocks.h"
#include "labels/Labels.Types.h"

namespace qm {

class TBlocks_MartisSubs : public TLabelDialog<TBlocks_MartisSubs, TRec_MartisSubs> {
public:
    static constexpr const char* kUnitName = "uBlocks_MartisSubs";
    static constexpr const char* kClassName = "TBlocks_MartisSubs";

    TBlocks_MartisSubs(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder);

    void LoadControls() override;
    bool CheckInput() override;
    void SaveControls() override;
    // BuildBlocks, then PrintBlocks.
    void BuildLabels() override;
    // Fills the dialog's strips from the controls.
    void BuildBlocks();

    // The controls as they stand.
    martis::TControls ReadControls();

    Gtk::Entry& edt_Node;
    Gtk::Entry& edt_MdfPos;
    Gtk::SpinButton& spin_TpPos;
    Gtk::SpinButton& spin_StartTie;
    Gtk::SpinButton& spin_NumTies;
    Gtk::ComboBoxText& cb_BlockType;

    // The strips of the last build; the dialog owns them.
    TBlockList FBlocks;

    // The checks, the save into a copy of the record and the pages, as OK
    // would make them from the entries as they stand.
    TStripBuild StripBuild() override;

private:
    void FormShow();
};

} // namespace qm
