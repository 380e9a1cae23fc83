// The patch tail labels dialog: the system tails, the 3M tails and the
// drawer labels of one traffic, each group switched on by its heading.
#pragma once

#include <gtkmm.h>

#include "dialogs/Controls.h"
#include "dialogs/LabelDialog.h"
#include "labels/Fiber.Tails.h"
#include "labels/Labels.Types.h"

namespace qm {

class TFiber_Tails : public TLabelDialog<TFiber_Tails, TRec_Tails> {
public:
    static constexpr const char* kUnitName = "uFiber_Tails";
    static constexpr const char* kClassName = "TFiber_Tails";

    TFiber_Tails(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder);

    void LoadControls() override;
    bool CheckInput() override;
    void SaveControls() override;
    void BuildLabels() override;

    // The controls as they stand.
    tails::TControls ReadControls();
    void EnableGroupsClick();

    Gtk::Frame& grp_Traffic;
    Gtk::Entry& edt_Traffic;
    Gtk::Entry& edt_Circuit;
    Gtk::CheckButton& chbx_System;
    Gtk::Frame& grp_System;
    Gtk::Entry& edt_SysSys;
    Gtk::Entry& edt_SysRem;
    Gtk::ComboBoxText& cb_FirstPort;
    Gtk::CheckButton& chbx_3M;
    Gtk::Frame& grp_3M;
    Gtk::Entry& edt_3MSys;
    Gtk::Entry& edt_3MRem;
    Gtk::ComboBoxText& cb_Swapped;
    Gtk::CheckButton& chbx_Drawer;
    Gtk::Frame& grp_Drawer;
    Gtk::Entry& edt_EquipType;

    // The checks, the save into a copy of the record and the pages, as OK
    // would make them from the entries as they stand.
    TStripBuild StripBuild() override;

private:
    void FormShow();
};

} // namespace qm
