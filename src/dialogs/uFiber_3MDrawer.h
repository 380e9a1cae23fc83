// The 3M drawer labels dialog: two cable labels, an end-point label and a
// drawer label of one fibre cable, each group switched on by its heading.
#pragma once

#include <gtkmm.h>
#include <memory>

#include "dialogs/Controls.h"
#include "dialogs/LabelDialog.h"
#include "labels/Fiber.3MDrawer.h"
#include "labels/Labels.Types.h"

namespace qm {

class TFiber_3MDrawer : public TLabelDialog<TFiber_3MDrawer, TRec_3MDrawer> {
public:
    static constexpr const char* kUnitName = "uFiber_3MDrawer";
    static constexpr const char* kClassName = "TFiber_3MDrawer";

    TFiber_3MDrawer(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder);

    void LoadControls() override;
    bool CheckInput() override;
    void SaveControls() override;
    void BuildLabels() override;

    // The controls as they stand.
    drawer3m::TControls ReadControls();
    void EnableGroupsClick();

    Gtk::CheckButton& chbx_CableInfo;
    Gtk::Entry& edt_StacA;
    Gtk::Entry& edt_StacB;
    Gtk::ComboBoxText& cb_Route;
    Gtk::SpinButton& spin_CableID;
    Gtk::ComboBoxText& cb_Fibers;
    Gtk::CheckButton& chbx_EndPointInfo;
    Gtk::Entry& edt_RemStac;
    Gtk::SpinButton& spin_RemStartFib;
    Gtk::SpinButton& spin_RemFibers;
    TJCurrencyEdit jce_Distance;
    Gtk::CheckButton& chbx_DrawerInfo;
    Gtk::SpinButton& spin_DrawerNo;
    Gtk::Frame& GroupBox1;
    Gtk::Frame& GroupBox2;
    Gtk::Frame& GroupBox3;

    // The checks, the save into a copy of the record and the pages, as OK
    // would make them from the entries as they stand.
    TStripBuild StripBuild() override;

private:
    void FormShow();
};

} // namespace qm
