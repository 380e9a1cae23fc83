// The tie cable labels dialog: side A on the left, the cable in the middle,
// side B on the right; the block strips of both ends. The first tie is the
// dialog's own entry: it shows 1 at every opening.
#pragma once

#include <gtkmm.h>

#include "dialogs/Controls.h"
#include "dialogs/LabelDialog.h"
#include "labels/E1s.TieCable.h"
#include "labels/Labels.Blocks.h"
#include "labels/Labels.Types.h"

namespace qm {

class TE1s_TieCable : public TLabelDialog<TE1s_TieCable, TRec_TieCable> {
public:
    static constexpr const char* kUnitName = "uE1s_TieCable";
    static constexpr const char* kClassName = "TE1s_TieCable";

    TE1s_TieCable(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder);

    void LoadControls() override;
    bool CheckInput() override;
    void SaveControls() override;
    // BuildBlocks, then PrintBlocks.
    void BuildLabels() override;
    // Fills the dialog's strips from the controls.
    void BuildBlocks();

    // The controls as they stand.
    tiecable::TControls ReadControls();

    Gtk::Entry& edt_RackA;
    Gtk::SpinButton& spin_PosA;
    Gtk::Entry& edt_CableName;
    Gtk::SpinButton& spin_NumTies;
    Gtk::SpinButton& spin_FirstTie;
    Gtk::ComboBoxText& cb_BlockType;
    Gtk::Entry& edt_RackB;
    Gtk::SpinButton& spin_PosB;

    // The strips of the last build; the dialog owns them.
    TBlockList FBlocks;

    // The checks, the save into a copy of the record and the pages, as OK
    // would make them from the entries as they stand.
    TStripBuild StripBuild() override;

private:
    void FormShow();
};

} // namespace qm
