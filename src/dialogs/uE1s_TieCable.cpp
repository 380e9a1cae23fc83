#include "dialogs/uE1s_TieCable.h"

#include "ui/uReport.h"

namespace qm {

TE1s_TieCable::TE1s_TieCable(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder)
    : TLabelDialog(obj, builder),
      edt_RackA(Get<Gtk::Entry>("edt_RackA")),
      spin_PosA(Get<Gtk::SpinButton>("spin_PosA")),
      edt_CableName(Get<Gtk::Entry>("edt_CableName")),
      spin_NumTies(Get<Gtk::SpinButton>("spin_NumTies")),
      spin_FirstTie(Get<Gtk::SpinButton>("spin_FirstTie")),
      cb_BlockType(Get<Gtk::ComboBoxText>("cb_BlockType")),
      edt_RackB(Get<Gtk::Entry>("edt_RackB")),
      spin_PosB(Get<Gtk::SpinButton>("spin_PosB")) {
    for (Gtk::Entry* e : {&edt_RackA, &edt_CableName, &edt_RackB})
        MakeUpperCase(*e);
    for (Gtk::SpinButton* s : {&spin_PosA, &spin_NumTies, &spin_FirstTie, &spin_PosB})
        MakeUnlimited(*s);
    signal_show().connect(sigc::mem_fun(*this, &TE1s_TieCable::FormShow), false);
}

void TE1s_TieCable::FormShow() { FocusFirstSensitive({&edt_RackA}); }

void TE1s_TieCable::LoadControls() {
    const tiecable::TControls c = tiecable::Load(FRec);
    cb_BlockType.set_active(c.cb_BlockType);
    edt_CableName.set_text(c.edt_CableName);
    edt_RackA.set_text(c.edt_RackA);
    edt_RackB.set_text(c.edt_RackB);
    SetSpinValue(spin_PosA, c.spin_PosA);
    SetSpinValue(spin_PosB, c.spin_PosB);
    SetSpinValue(spin_NumTies, c.spin_NumTies);
    SetSpinValue(spin_FirstTie, c.spin_FirstTie);
}

tiecable::TControls TE1s_TieCable::ReadControls() {
    tiecable::TControls c;
    c.edt_RackA = edt_RackA.get_text();
    c.spin_PosA = SpinValue(spin_PosA);
    c.edt_CableName = edt_CableName.get_text();
    c.spin_NumTies = SpinValue(spin_NumTies);
    c.spin_FirstTie = SpinValue(spin_FirstTie);
    // With no row chosen this is -1, which is passed on unchanged.
    c.cb_BlockType = cb_BlockType.get_active_row_number();
    c.edt_RackB = edt_RackB.get_text();
    c.spin_PosB = SpinValue(spin_PosB);
    return c;
}

bool TE1s_TieCable::CheckInput() { return Passed(tiecable::Check(ReadControls())); }

void TE1s_TieCable::SaveControls() { tiecable::Save(ReadControls(), FRec); }

// The assignment replaces the strips of the previous build. Going by the controls lets the first
// tie as typed reach the strips, whatever the record keeps of it.
void TE1s_TieCable::BuildBlocks() { FBlocks = tiecable::BuildBlocks(ReadControls()); }

void TE1s_TieCable::BuildLabels() {
    BuildBlocks();
    PrintBlocks(FBlocks, frxReport());
}

TStripBuild TE1s_TieCable::StripBuild() {
    return [c = ReadControls(), rec = FRec](TfrxReport& report) mutable -> std::size_t {
        StripCheck(tiecable::Check(c));
        tiecable::Save(c, rec);
        const TBlockList blocks = tiecable::BuildBlocks(c);
        AddBlockPages(blocks, report);
        return blocks.size();
    };
}

} // namespace qm
