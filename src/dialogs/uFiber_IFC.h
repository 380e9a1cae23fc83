// The IFC cable labels dialog: end A on the left, the cable in the middle,
// end B on the right.
#pragma once

#include <gtkmm.h>

#include "dialogs/Controls.h"
#include "dialogs/LabelDialog.h"
#include "labels/Fiber.IFC.h"
#include "labels/Labels.Types.h"

namespace qm {

class TFiber_IFC : public TLabelDialog<TFiber_IFC, TRec_IFC> {
public:
    static constexpr const char* kUnitName = "uFiber_IFC";
    static constexpr const char* kClassName = "TFiber_IFC";

    TFiber_IFC(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder);

    void LoadControls() override;
    bool CheckInput() override;
    // Throws EConvertError when the fibre count is not a whole number; the
    // fields before it are stored by then.
    void SaveControls() override;
    void BuildLabels() override;

    // The controls as they stand.
    ifc::TControls ReadControls();

    Gtk::Entry& edt_RackA;
    Gtk::Entry& edt_RackB;
    Gtk::SpinButton& spin_TFNo;
    Gtk::SpinButton& spin_ShelfA;
    Gtk::SpinButton& spin_ShelfB;
    Gtk::ComboBoxText& cb_Route;
    Gtk::ComboBoxText& cb_Fibers;
    Gtk::ComboBoxText& cb_FaceA;
    Gtk::ComboBoxText& cb_FaceB;

    // The checks, the save into a copy of the record and the pages, as OK
    // would make them from the entries as they stand.
    TStripBuild StripBuild() override;

private:
    void FormShow();
};

} // namespace qm
