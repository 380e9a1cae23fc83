/*
 * Carries the Martis subs entries between the GTK controls, the kept record FRec and the martis
 * functions. LoadControls fills the controls from the record; checking, saving and building each
 * start from a fresh ReadControls. BuildLabels and StripBuild use the same block builder, one for
 * the report and one for the preview strip.
 */
#include "dialogs/uBlocks_MartisSubs.h"

#include "ui/uReport.h"

namespace qm {

TBlocks_MartisSubs::TBlocks_MartisSubs(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder)
    : TLabelDialog(obj, builder),
      edt_Node(Get<Gtk::Entry>("edt_Node")),
      edt_MdfPos(Get<Gtk::Entry>("edt_MdfPos")),
      spin_TpPos(Get<Gtk::SpinButton>("spin_TpPos")),
      spin_StartTie(Get<Gtk::SpinButton>("spin_StartTie")),
      spin_NumTies(Get<Gtk::SpinButton>("spin_NumTies")),
      cb_BlockType(Get<Gtk::ComboBoxText>("cb_BlockType")) {
    SetOkDefault(false);
    MakeUpperCase(edt_Node);
    MakeUpperCase(edt_MdfPos);
    for (Gtk::SpinButton* s : {&spin_TpPos, &spin_StartTie, &spin_NumTies})
        MakeUnlimited(*s);
    signal_show().connect(sigc::mem_fun(*this, &TBlocks_MartisSubs::FormShow), false);
}

void TBlocks_MartisSubs::FormShow() { FocusFirstSensitive({&edt_Node}); }

void TBlocks_MartisSubs::LoadControls() {
    const martis::TControls c = martis::Load(FRec);
    edt_Node.set_text(c.edt_Node);
    edt_MdfPos.set_text(c.edt_MdfPos);
    SetSpinValue(spin_TpPos, c.spin_TpPos);
    cb_BlockType.set_active(c.cb_BlockType);
    SetSpinValue(spin_StartTie, c.spin_StartTie);
    SetSpinValue(spin_NumTies, c.spin_NumTies);
}

martis::TControls TBlocks_MartisSubs::ReadControls() {
    martis::TControls c;
    c.edt_Node = edt_Node.get_text();
    c.edt_MdfPos = edt_MdfPos.get_text();
    c.spin_TpPos = SpinValue(spin_TpPos);
    c.spin_StartTie = SpinValue(spin_StartTie);
    c.spin_NumTies = SpinValue(spin_NumTies);
    c.cb_BlockType = cb_BlockType.get_active_row_number();
    return c;
}

bool TBlocks_MartisSubs::CheckInput() { return Passed(martis::Check(ReadControls())); }

void TBlocks_MartisSubs::SaveControls() { martis::Save(ReadControls(), FRec); }

// Builds from the controls, not from FRec, and replaces the strips of the previous build.
void TBlocks_MartisSubs::BuildBlocks() { FBlocks = martis::BuildBlocks(ReadControls()); }

void TBlocks_MartisSubs::BuildLabels() {
    BuildBlocks();
    PrintBlocks(FBlocks, frxReport());
}

TStripBuild TBlocks_MartisSubs::StripBuild() {
    // Controls and record are copied here, in the calling thread, so the build touches neither
    // widgets nor FRec. It is mutable because Save writes into the copied record.
    return [c = ReadControls(), rec = FRec](TfrxReport& report) mutable -> std::size_t {
        StripCheck(martis::Check(c));
        martis::Save(c, rec);
        // A local list, so a preview leaves FBlocks alone.
        const TBlockList blocks = martis::BuildBlocks(c);
        AddBlockPages(blocks, report);
        // One strip for each block: four blocks make the summary begin with "4 strips".
        return blocks.size();
    };
}

} // namespace qm
