// The cable flags dialog: the fields of one cable, a list of cables built
// with Add, Update and Delete, and OK printing a flag for each chosen end of
// every listed cable. It keeps no record: each opening starts with an empty
// list and the layout's field values.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/Controls.h"
#include "dialogs/LabelDialog.h"
#include "labels/Cable.Flags.h"

namespace qm {

class TCable_Flags : public TLabelDialogNoRec<TCable_Flags> {
public:
    static constexpr const char* kUnitName = "uCable_Flags";
    static constexpr const char* kClassName = "TCable_Flags";

    // The list view's columns, left to right.
    static constexpr int kColumns = 6;

    TCable_Flags(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder);

    // The checks of Add and Update on the fields as they stand.
    bool CheckInput() override;
    // PrintFlags.
    void BuildLabels() override;
    // PrintFlags, then the OK result: nothing is checked and what stands in
    // the fields is not added.
    void btn_OkClick();

    // The fields into a cable, and a cable into the fields.
    void SaveLabel(TCableLabel& cable);
    void ShowLabel(const TCableLabel& cable);
    // The rows rebuilt from the list, none selected.
    void RefreshLabels();
    // The cable of the row, or of the first selected row in list order when
    // no row is given; null when there is none.
    TCableLabel* SelectedLabel(const Gtk::TreeModel::iterator* row = nullptr);

    void act_AddExecute();
    void act_UpdateExecute();
    void act_DeleteExecute();
    void vstLabelsChange();
    // The text of a cell; "" for a row without cable or a negative column.
    std::string vstLabelsGetText(const Gtk::TreeModel::iterator& row, int column);
    void PrintFlags();

    // The cables of the list in list order.
    std::vector<TCableLabel> Labels() const;

    Gtk::Entry& edt_PointA;
    Gtk::Entry& edt_PointB;
    Gtk::ComboBoxText& cb_PrintEnds;
    Gtk::SpinButton& spin_CableDiameter;
    Gtk::SpinButton& spin_TextMargin;
    Gtk::CheckButton& chbx_PrintBothSides;
    Gtk::Button& btn_Add;
    Gtk::Button& btn_Update;
    Gtk::Button& btn_Delete;
    Gtk::TreeView& vstLabels;

    // The checks, the save into a copy of the record and the pages, as OK
    // would make them from the entries as they stand.
    TStripBuild StripBuild() override;

private:
    struct TRowColumns : Gtk::TreeModelColumnRecord {
        Gtk::TreeModelColumn<TCableLabel*> Cable;   // the list element the row refers to
        TRowColumns() { add(Cable); }
    };
    TRowColumns FColumns;
    Glib::RefPtr<Gtk::ListStore> FRows;
    std::vector<std::unique_ptr<TCableLabel>> FLabels;   // owns the cables
    sigc::connection FSelectionChanged;

    void CreateColumns();
    void FormShow();
};

} // namespace qm
