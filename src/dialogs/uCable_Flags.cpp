#include "dialogs/uCable_Flags.h"

#include "ui/uReport.h"

namespace qm {

namespace {

struct TColumnDef {
    const char* Header;
    int Width;
    bool Centred;   // header centred
};
// The position in this table is the column number that vstLabelsGetText switches on, so the two
// must change together, along with kColumns. A missing entry would still compile and leave a null
// header.
const TColumnDef kColumnDefs[TCable_Flags::kColumns] = {
    {"Point A", 100, false},       {"Point B", 100, false},     {"Print Ends", 65, true},
    {"Cable Diameter", 65, true}, {"Text Margin", 65, true}, {"Both Sides", 65, true},
};

// Height of the list's header row.
constexpr int kHeaderHeight = 38;

} // namespace

TCable_Flags::TCable_Flags(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder)
    : TLabelDialogNoRec(obj, builder),
      edt_PointA(Get<Gtk::Entry>("edt_PointA")),
      edt_PointB(Get<Gtk::Entry>("edt_PointB")),
      cb_PrintEnds(Get<Gtk::ComboBoxText>("cb_PrintEnds")),
      spin_CableDiameter(Get<Gtk::SpinButton>("spin_CableDiameter")),
      spin_TextMargin(Get<Gtk::SpinButton>("spin_TextMargin")),
      chbx_PrintBothSides(Get<Gtk::CheckButton>("chbx_PrintBothSides")),
      btn_Add(Get<Gtk::Button>("btn_Add")),
      btn_Update(Get<Gtk::Button>("btn_Update")),
      btn_Delete(Get<Gtk::Button>("btn_Delete")),
      vstLabels(Get<Gtk::TreeView>("vstLabels")),
      FRows(Gtk::ListStore::create(FColumns)) {
    // The designations keep the case they are typed in.
    MakeTenthsMm(spin_CableDiameter);
    MakeTenthsMm(spin_TextMargin);
    // The caption stands left of the box.
    chbx_PrintBothSides.set_direction(Gtk::TEXT_DIR_RTL);
    chbx_PrintBothSides.set_halign(Gtk::ALIGN_END);
    SetOkDefault(false);
    KeepOpenOnEscape();
    // The fields, then OK and Cancel at the right, then the list buttons
    // under the fields, then the list.
    SetTabOrder("grid_Main", {&edt_PointA, &edt_PointB, &cb_PrintEnds, &Control("box_CableDiameter"),
                              &Control("box_TextMargin"),
                              &chbx_PrintBothSides, &Control("box_OkCancel"), &Control("box_ListButtons"),
                              &Control("scroll_Labels")});

    CreateColumns();
    vstLabels.set_model(FRows);
    FSelectionChanged = vstLabels.get_selection()->signal_changed().connect(
        sigc::mem_fun(*this, &TCable_Flags::vstLabelsChange));
    btn_Add.signal_clicked().connect(sigc::mem_fun(*this, &TCable_Flags::act_AddExecute));
    btn_Update.signal_clicked().connect(sigc::mem_fun(*this, &TCable_Flags::act_UpdateExecute));
    btn_Delete.signal_clicked().connect(sigc::mem_fun(*this, &TCable_Flags::act_DeleteExecute));
    signal_show().connect(sigc::mem_fun(*this, &TCable_Flags::FormShow), false);
}

void TCable_Flags::CreateColumns() {
    for (int i = 0; i < kColumns; ++i) {
        const TColumnDef& def = kColumnDefs[i];
        auto* column = Gtk::manage(new Gtk::TreeViewColumn());
        auto* cell = Gtk::manage(new Gtk::CellRendererText());
        column->pack_start(*cell, true);
        column->set_cell_data_func(*cell, [this, cell, i](Gtk::CellRenderer*, const Gtk::TreeModel::iterator& row) {
            cell->property_text() = vstLabelsGetText(row, i);
        });
        // A header wider than its column wraps at its blank (the row has
        // room for two lines), a word too long for it ends in an ellipsis;
        // the tooltip names it whole in any case.
        auto* header = Gtk::manage(new Gtk::Label(def.Header));
        header->set_line_wrap(true);
        header->set_line_wrap_mode(Pango::WRAP_WORD);
        header->set_lines(2);
        header->set_ellipsize(Pango::ELLIPSIZE_END);
        header->set_justify(def.Centred ? Gtk::JUSTIFY_CENTER : Gtk::JUSTIFY_LEFT);
        header->set_tooltip_text(def.Header);
        // a little smaller than the list's text, so that "Diameter" fits 65 pixels
        // (measured: at full size it is cut to "Diamete")
        Pango::AttrList attrs;
        auto scale = Pango::Attribute::create_attr_scale(0.85);
        attrs.insert(scale);
        header->set_attributes(attrs);
        header->show();
        column->set_widget(*header);
        column->set_title(def.Header);
        column->set_alignment(def.Centred ? 0.5f : 0.0f);
        column->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
        column->set_fixed_width(def.Width);
        column->set_resizable(true);
        column->set_reorderable(false);
        column->set_clickable(true);   // a click sorts nothing: the list keeps its order
        vstLabels.append_column(*column);
        // The header button exists once the column is in the view; its
        // height is the header row's, whatever frame the theme gives it.
        if (Gtk::Widget* button = column->get_button()) {
            button->set_size_request(-1, kHeaderHeight);
            static const Glib::RefPtr<Gtk::CssProvider> narrow = [] {
                auto css = Gtk::CssProvider::create();
                css->load_from_data("button { padding-left: 2px; padding-right: 2px; }");
                return css;
            }();
            button->get_style_context()->add_provider(narrow, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        }
    }
}

void TCable_Flags::FormShow() { edt_PointA.grab_focus(); }

// The fields go into a temporary cable, so a refusal leaves the listed cables untouched.
bool TCable_Flags::CheckInput() {
    TCableLabel fields;
    SaveLabel(fields);
    return Passed(cableflags::Check(fields));
}

void TCable_Flags::SaveLabel(TCableLabel& cable) {
    cable.PointA = edt_PointA.get_text();
    cable.PointB = edt_PointB.get_text();
    cable.PrintEnds = ComboText(cb_PrintEnds);
    cable.CableDiameter = SpinMm(spin_CableDiameter);
    cable.TextMargin = SpinMm(spin_TextMargin);
    cable.PrintBothSides = chbx_PrintBothSides.get_active();
}

void TCable_Flags::ShowLabel(const TCableLabel& cable) {
    edt_PointA.set_text(cable.PointA);
    edt_PointB.set_text(cable.PointB);
    SetComboText(cb_PrintEnds, cable.PrintEnds);
    spin_CableDiameter.set_value(cable.CableDiameter);
    spin_TextMargin.set_value(cable.TextMargin);
    chbx_PrintBothSides.set_active(cable.PrintBothSides);
}

// Rows are appended in the order of FLabels, which keeps the row order the same as that of
// Labels().
void TCable_Flags::RefreshLabels() {
    // One update of the view: the rows go and come back without the
    // selection handler seeing the rows in between.
    FSelectionChanged.block();
    vstLabels.unset_model();
    FRows->clear();
    for (const auto& cable : FLabels)
        (*FRows->append())[FColumns.Cable] = cable.get();
    vstLabels.set_model(FRows);
    vstLabels.get_selection()->unselect_all();
    FSelectionChanged.unblock();
}

// A given row whose iterator is false, such as the end of the list, yields null. Without a row,
// the first selected one is passed back in as the row, so the call recurses once.
TCableLabel* TCable_Flags::SelectedLabel(const Gtk::TreeModel::iterator* row) {
    if (row)
        return *row ? static_cast<TCableLabel*>((**row)[FColumns.Cable]) : nullptr;
    // Selected rows come in list order.
    const std::vector<Gtk::TreeModel::Path> selected = vstLabels.get_selection()->get_selected_rows();
    if (selected.empty())
        return nullptr;
    const Gtk::TreeModel::iterator first = FRows->get_iter(selected.front());
    return SelectedLabel(&first);
}

void TCable_Flags::act_AddExecute() {
    if (!CheckInput())
        return;
    auto cable = std::make_unique<TCableLabel>();
    SaveLabel(*cable);
    FLabels.push_back(std::move(cable));
    RefreshLabels();
}

// The cable is overwritten in place and keeps its position. RefreshLabels then clears the
// selection, so a second Update changes nothing until a row is selected again.
void TCable_Flags::act_UpdateExecute() {
    if (!CheckInput())
        return;
    if (TCableLabel* cable = SelectedLabel()) {
        SaveLabel(*cable);
        RefreshLabels();
    }
}

void TCable_Flags::act_DeleteExecute() {
    TCableLabel* cable = SelectedLabel();
    if (!cable)
        return;
    // Compares addresses, not contents, so of two cables with equal fields only the selected one
    // goes. Its row still points to the freed cable until RefreshLabels clears the rows.
    std::erase_if(FLabels, [cable](const std::unique_ptr<TCableLabel>& c) { return c.get() == cable; });
    RefreshLabels();
}

// With nothing selected the fields keep their values.
void TCable_Flags::vstLabelsChange() {
    if (const TCableLabel* cable = SelectedLabel())
        ShowLabel(*cable);
}

std::string TCable_Flags::vstLabelsGetText(const Gtk::TreeModel::iterator& row, int column) {
    const TCableLabel* c = SelectedLabel(&row);
    if (!c || column < 0)
        return {};
    switch (column) {
    case 0: return c->PointA;
    case 1: return c->PointB;
    case 2: return c->PrintEnds;
    case 3: return cableflags::MmText(c->CableDiameter);
    case 4: return cableflags::MmText(c->TextMargin);
    case 5: return c->PrintBothSides ? "Y" : "N";
    default: return {};
    }
}

std::vector<TCableLabel> TCable_Flags::Labels() const {
    std::vector<TCableLabel> cables;
    cables.reserve(FLabels.size());
    for (const auto& c : FLabels)
        cables.push_back(*c);
    return cables;
}

void TCable_Flags::PrintFlags() { cableflags::Build(Labels(), frxReport()); }

void TCable_Flags::BuildLabels() { PrintFlags(); }

void TCable_Flags::btn_OkClick() {
    const std::uint64_t mark = PreviewMark();
    PrintFlags();
    if (PreviewLeftUnused(mark))
        return;
    SetModalResult(mrOk);
}

TStripBuild TCable_Flags::StripBuild() {
    return [cables = Labels()](TfrxReport& report) -> std::size_t {
        cableflags::AddPages(cables, report);
        return 0;
    };
}

} // namespace qm
