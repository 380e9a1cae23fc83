// The patch tail and IFC cable dialogs on a real display: their layouts, the
// kept record through OK and Cancel, refusals and where the focus goes, and
// the check-box headings of the tails' groups.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <climits>
#include <string>
#include <vector>

#include "dialogs/uFiber_IFC.h"
#include "dialogs/uFiber_Tails.h"
#include "gui/DialogTest.h"
#include "gui/GuiTest.h"
#include "report/ReportModel.h"
#include "support/ScriptedSeam.h"

namespace qm {
namespace {

using test::Pump;
using test::RunUntil;
using namespace test::dialogs;

// ---------------------------------------------------------------- tails

TEST(FiberTailsDialog, LayoutHoldsTheControlsWithTheirTextsItemsAndTabOrder) {
    TShown<TFiber_Tails> o;
    TFiber_Tails& d = *o.Dlg;
    EXPECT_EQ(d.get_title(), "Patch Tail Labels");
    EXPECT_FALSE(d.get_resizable());
    EXPECT_EQ(d.get_width(), 482);
    EXPECT_EQ(test::dialogs::ControlsHeight(d), 573);
    EXPECT_TRUE(HasFocus(d, d.edt_Traffic));

    // Each row ties an edit to its label by layout name. The captions stand in a second array
    // matched by index, so a row added, removed or moved here needs the same change there.
    struct { Gtk::Entry* Edit; const char* Label; const char* Hint; } const edits[] = {
        {&d.edt_Traffic, "lbl_Traffic", "e.g. SKN-SKN OEG 0001"},
        {&d.edt_Circuit, "lbl_Circuit", "e.g. SKN-VOF FG-0001"},
        {&d.edt_SysSys, "lbl_SysSys", "2a4s1c201p3"},
        {&d.edt_SysRem, "lbl_SysRem", "2a4s6f1p5"},
        {&d.edt_3MSys, "lbl_3MSys", "1b5s12d4p7"},
        {&d.edt_3MRem, "lbl_3MRem", "1b6s21p15"},
        {&d.edt_EquipType, "lbl_EquipType", "e.g. Alcatel 1531"},
    };
    // The loop below runs to the size of edits, so a shorter list here would be read past its end.
    // "Remote Side" appears twice, so a caption alone does not tell which edit a label belongs to.
    const char* const captions[] = {"Traffic Name", "Circuit Name", "System Side", "Remote Side",
                                    "3M Side", "Remote Side", "Equip Type"};
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE(edits[i].Label);
        EXPECT_EQ(edits[i].Edit->get_placeholder_text(), edits[i].Hint);
        auto& label = d.Get<Gtk::Label>(edits[i].Label);
        EXPECT_EQ(label.get_text(), captions[i]);
        // Compares pointers: the label's mnemonic must lead to this very edit, which keeps the two
        // "Remote Side" labels from being crossed.
        EXPECT_EQ(label.get_mnemonic_widget(), edits[i].Edit);
    }
    EXPECT_EQ(d.edt_Circuit.get_tooltip_text(),
              "If left empty,\nthe traffic will be split to 2 lines,\nto shorten the label.");
    EXPECT_EQ(d.grp_Traffic.get_label(), "  Traffic Info  ");
    struct { Gtk::Frame* Group; Gtk::CheckButton* Heading; const char* Caption; } const groups[] = {
        {&d.grp_System, &d.chbx_System, "System Tails"},
        {&d.grp_3M, &d.chbx_3M, "3M Labels"},
        {&d.grp_Drawer, &d.chbx_Drawer, "Drawer Labels"},
    };
    for (const auto& g : groups) {
        // The frame's label widget must be the check box object itself; a plain label with the
        // same caption would fail here.
        EXPECT_EQ(g.Group->get_label_widget(), g.Heading);
        EXPECT_EQ(g.Heading->get_label(), g.Caption);
        EXPECT_TRUE(g.Heading->get_active());
    }
    // The order of these items is part of the contract: the refusal test below passes
    // tails::fpToSystem and tails::fpRxiFirst to set_active as row numbers, so moving an item
    // changes what a stored value means.
    EXPECT_EQ(Items(d.cb_FirstPort),
              (std::vector<std::string>{"TXO to first port", "RXI to first port", "To System"}));
    EXPECT_EQ(Items(d.cb_Swapped), (std::vector<std::string>{"Straight", "Swapped"}));
    EXPECT_FALSE(d.cb_FirstPort.get_has_entry());
    EXPECT_FALSE(d.cb_Swapped.get_has_entry());

    // Each heading comes right before the controls of its own group, so Tab reaches the switch
    // before what it switches. The same list is handed to TabWalk and compared with what it
    // returns.
    const std::vector<const char*> order{"edt_Traffic", "edt_Circuit", "chbx_System", "edt_SysSys", "edt_SysRem",
                                         "cb_FirstPort", "chbx_3M", "edt_3MSys", "edt_3MRem", "cb_Swapped",
                                         "chbx_Drawer", "edt_EquipType", "btn_Ok", "btn_Cancel"};
    EXPECT_EQ(TabWalk(d, order), std::vector<std::string>(order.begin(), order.end()));
}

TEST(FiberTailsDialog, DesignationsTurnCapitalAndTheEquipmentTypeKeepsItsCase) {
    TShown<TFiber_Tails> o;
    TFiber_Tails& d = *o.Dlg;
    // The sample mixes letters with a hyphen, a space and digits, to show that letters change and
    // the rest stays in place. The widget name is printed on failure because the six edits share
    // this one line.
    for (Gtk::Entry* e : {&d.edt_Traffic, &d.edt_Circuit, &d.edt_SysSys, &d.edt_SysRem, &d.edt_3MSys, &d.edt_3MRem})
        EXPECT_EQ(Typed(*e, "skn-vof fg-0001"), "SKN-VOF FG-0001") << e->get_name();
    // A maker's name is ordinary text, so this edit must stay out of the capitalising that the six
    // above share.
    EXPECT_EQ(Typed(d.edt_EquipType, "Alcatel 1531"), "Alcatel 1531");
}

TEST(FiberTailsDialog, HeadingsSwitchTheirGroupsAndTheDialogOpensWithGroupsOff) {
    // Two groups are turned off and the 3M group is left at its default, which is on, so a single
    // load covers both states.
    TRec_Tails rec;
    rec.SystemTails = false;
    rec.DrawerLabels = false;
    TShown<TFiber_Tails> o(rec);
    TFiber_Tails& d = *o.Dlg;
    // The traffic edits belong to no switched group, so the opening focus stays here even with the
    // System group off.
    EXPECT_TRUE(HasFocus(d, d.edt_Traffic));
    struct { Gtk::CheckButton* Heading; std::vector<Gtk::Widget*> Inside; } const groups[] = {
        {&d.chbx_System, {&d.edt_SysSys, &d.edt_SysRem, &d.cb_FirstPort}},
        {&d.chbx_3M, {&d.edt_3MSys, &d.edt_3MRem, &d.cb_Swapped}},
        {&d.chbx_Drawer, {&d.edt_EquipType}},
    };
    // Compares each control with the present state of its heading instead of a fixed value, so the
    // same check serves after every step. The headings themselves must stay sensitive, or a group
    // that is off could not be turned on again.
    auto expectGroups = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const auto& g : groups) {
            EXPECT_TRUE(g.Heading->is_sensitive());
            for (Gtk::Widget* w : g.Inside) EXPECT_EQ(w->is_sensitive(), g.Heading->get_active()) << w->get_name();
        }
    };
    // The starting states are pinned one by one, since expectGroups would also pass if the record
    // had been ignored and all the headings were still checked.
    EXPECT_FALSE(d.chbx_System.get_active());
    EXPECT_TRUE(d.chbx_3M.get_active());
    EXPECT_FALSE(d.chbx_Drawer.get_active());
    expectGroups("as loaded");
    // These two clicks turn System on and 3M off, so one group is enabled and another disabled
    // before the check.
    d.chbx_System.clicked();
    d.chbx_3M.clicked();
    expectGroups("after two clicks");
    // System goes off a second time and Drawer comes on, so by the end each group has been seen
    // both on and off.
    d.chbx_System.clicked();
    d.chbx_Drawer.clicked();
    expectGroups("after two more");
    // The traffic group has no heading and is never switched off.
    EXPECT_TRUE(d.edt_Traffic.is_sensitive() && d.edt_Circuit.is_sensitive());
}

TEST(FiberTailsDialog, RefusalsFocusTheirControlOkBuildsCancelKeepsTheLastOk) {
    test::TScriptedSeam ui;
    std::vector<std::vector<std::string>> preview;
    // Collects each page as its list of memo texts. The list is never cleared, so pages of a
    // second preview would be added behind the first and break the comparison below.
    ui.OnPreview = [&](TfrxReport& r) {
        for (const auto& p : r.Pages()) {
            std::vector<std::string> texts;
            for (const auto& m : p->Memos()) texts.push_back(m->Text);
            preview.push_back(texts);
        }
    };
    TRec_Tails kept;

    // Refused twice, then accepted.
    std::vector<std::string> focusAfterRefusal;
    // The answer is set up before Execute is called, because Execute returns only once the dialog
    // has its result.
    test::AnswerDialog([&](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TFiber_Tails&>(dlg);
        Gtk::Button& ok = d.Get<Gtk::Button>("btn_Ok");
        d.edt_SysSys.set_text("2A4S1C201P3");
        d.edt_SysRem.set_text("2A4S6F1P5");
        // With 3M and Drawer off, the empty edits of those groups cause no refusal, and the
        // preview holds nothing but system tails.
        d.chbx_3M.set_active(false);
        d.chbx_Drawer.set_active(false);
        ok.clicked();   // no traffic name
        Pump();
        focusAfterRefusal.push_back(Focused(d, {"edt_Traffic", "cb_FirstPort"}));
        d.edt_Traffic.set_text("SKN-SKN OEG 0001");
        // The traffic name is now filled in, so the second click gets past the first check and is
        // refused for the choice of port instead.
        d.cb_FirstPort.set_active(tails::fpToSystem);
        ok.clicked();
        Pump();
        focusAfterRefusal.push_back(Focused(d, {"edt_Traffic", "cb_FirstPort"}));
        EXPECT_TRUE(d.get_visible());
        d.cb_FirstPort.set_active(tails::fpRxiFirst);
        ok.clicked();
    });
    EXPECT_EQ(TFiber_Tails::Execute(kept), mrOk);
    EXPECT_TRUE(test::AnswerWasGiven());
    // An ASSERT, since the next lines index into the list and must not run when it is shorter.
    ASSERT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(ui.Messages[0], "Traffic name needs a value");
    EXPECT_EQ(ui.Messages[1], tails::kToSystemMessage);
    EXPECT_EQ(focusAfterRefusal, (std::vector<std::string>{"edt_Traffic", "cb_FirstPort"}));
    EXPECT_EQ(kept.Traffic, "SKN-SKN OEG 0001");
    EXPECT_EQ(kept.FirstPort, tails::fpRxiFirst);
    EXPECT_FALSE(kept.ThreeMLabels);
    // The circuit is left empty, so "SKN-SKN OEG 0001" is split into "SKN-SKN" and "OEG 0001". The
    // first two pages carry RXI with remote port P5, the next two TXO with P6: the remote port
    // rises by one while the system side stays at P3. The second page of each pair swaps the two
    // ends.
    EXPECT_EQ(preview, (std::vector<std::vector<std::string>>{
                           {"SKN-SKN", "OEG 0001", "|", "RXI 2A4S1C201P3", "2A4S6F1P5"},
                           {"SKN-SKN", "OEG 0001", "|", "2A4S6F1P5", "RXI 2A4S1C201P3"},
                           {"SKN-SKN", "OEG 0001", "|", "TXO 2A4S1C201P3", "2A4S6F1P6"},
                           {"SKN-SKN", "OEG 0001", "|", "2A4S6F1P6", "TXO 2A4S1C201P3"}}));

    // Changes, then Escape: the kept record stays as the OK left it.
    const TRec_Tails afterOk = kept;
    test::AnswerDialog([](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TFiber_Tails&>(dlg);
        // Each field checked after the cancel is changed here first, so an unwanted save would
        // show.
        d.edt_Traffic.set_text("OTHER");
        d.chbx_3M.set_active(true);
        d.cb_FirstPort.set_active(0);
        test::PressKey(d, GDK_KEY_Escape);
    });
    EXPECT_EQ(TFiber_Tails::Execute(kept), mrCancel);
    // Compared with a copy taken before Execute, since Execute works on kept itself.
    EXPECT_EQ(kept.Traffic, afterOk.Traffic);
    EXPECT_EQ(kept.FirstPort, afterOk.FirstPort);
    EXPECT_EQ(kept.ThreeMLabels, afterOk.ThreeMLabels);

    // The next opening shows the last OK's entries.
    tails::TControls shown;
    test::AnswerDialog([&](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TFiber_Tails&>(dlg);
        // The controls are read while the dialog is still open, into a variable outside the
        // lambda, so the values can be checked after Execute has returned.
        shown = d.ReadControls();
        // The kept record has the 3M labels off, so the group must already be disabled on opening,
        // without a click.
        EXPECT_FALSE(d.edt_3MSys.is_sensitive());
        d.Get<Gtk::Button>("btn_Cancel").clicked();
    });
    EXPECT_EQ(TFiber_Tails::Execute(kept), mrCancel);
    EXPECT_EQ(shown.edt_Traffic, "SKN-SKN OEG 0001");
    EXPECT_EQ(shown.edt_SysRem, "2A4S6F1P5");
    EXPECT_EQ(shown.cb_FirstPort, tails::fpRxiFirst);
    EXPECT_FALSE(shown.chbx_3M);
    // Two refusals and two cancelled openings added no preview; the one counted belongs to the
    // accepted OK.
    EXPECT_EQ(ui.Previews, 1);
}

// ---------------------------------------------------------------- IFC

TEST(FiberIfcDialog, LayoutHoldsTheControlsWithTheirDesignValuesAndTabOrder) {
    TShown<TFiber_IFC> o;
    TFiber_IFC& d = *o.Dlg;
    EXPECT_EQ(d.get_title(), "IFC Shelf/Drawer Labels");
    EXPECT_FALSE(d.get_resizable());
    EXPECT_EQ(d.get_width(), 779);
    EXPECT_EQ(test::dialogs::ControlsHeight(d), 263);
    EXPECT_TRUE(HasFocus(d, d.edt_RackA));

    // Rack, Shelf and Face Plate each appear once per end, so the caption cannot tell the ends
    // apart. The layout name and the mnemonic's target do.
    struct { const char* Label; const char* Caption; Gtk::Widget* Control; } const labels[] = {
        {"lbl_RackA", "Rack", &d.edt_RackA},   {"lbl_RackB", "Rack", &d.edt_RackB},
        {"lbl_TFNo", "TF No", &d.spin_TFNo},   {"lbl_ShelfA", "Shelf", &d.spin_ShelfA},
        {"lbl_ShelfB", "Shelf", &d.spin_ShelfB}, {"lbl_Route", "Route", &d.cb_Route},
        {"lbl_Fibers", "Fibers", &d.cb_Fibers}, {"lbl_FaceA", "Face Plate", &d.cb_FaceA},
        {"lbl_FaceB", "Face Plate", &d.cb_FaceB},
    };
    for (const auto& l : labels) {
        auto& label = d.Get<Gtk::Label>(l.Label);
        EXPECT_EQ(label.get_text(), l.Caption) << l.Label;
        EXPECT_EQ(label.get_mnemonic_widget(), l.Control) << l.Label;
    }
    EXPECT_EQ(d.edt_RackA.get_placeholder_text(), "2a4s1c201p3");
    EXPECT_EQ(d.edt_RackB.get_placeholder_text(), "2a4s1c201p3");
    // End A on the left, the cable in the middle, end B on the right.
    int ax = 0, ay = 0, cx = 0, cy = 0, bx = 0, by = 0;
    // Positions are translated into the dialog's own coordinates, because positions relative to
    // different parents could not be compared. The horizontal ones decide the order.
    d.edt_RackA.translate_coordinates(d, 0, 0, ax, ay);
    d.spin_TFNo.translate_coordinates(d, 0, 0, cx, cy);
    d.edt_RackB.translate_coordinates(d, 0, 0, bx, by);
    EXPECT_LT(ax, cx);
    EXPECT_LT(cx, bx);

    // Design-time values.
    EXPECT_EQ(SpinValue(d.spin_TFNo), 1);
    EXPECT_EQ(SpinValue(d.spin_ShelfA), 1);
    EXPECT_EQ(SpinValue(d.spin_ShelfB), 1);
    EXPECT_EQ(ComboText(d.cb_Route), "ROUTE-A");
    EXPECT_EQ(ComboText(d.cb_Fibers), "48");
    EXPECT_EQ(ComboText(d.cb_FaceA), "0");
    EXPECT_EQ(ComboText(d.cb_FaceB), "0");
    SpinsAreUnlimited({&d.spin_TFNo, &d.spin_ShelfA, &d.spin_ShelfB});
    // The row number doubles as the stored route: the next test selects with set_active(rB) and
    // expects rB back in the record.
    EXPECT_EQ(Items(d.cb_Route), (std::vector<std::string>{"ROUTE-A", "ROUTE-B"}));
    EXPECT_EQ(Items(d.cb_Fibers), (std::vector<std::string>{"4", "12", "24", "48", "96", "144"}));
    EXPECT_EQ(Items(d.cb_FaceA), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(Items(d.cb_FaceB), Items(d.cb_FaceA));
    EXPECT_TRUE(d.cb_Fibers.get_has_entry());
    // The fibre count is the one combo box with an entry, so it is the one whose text can be
    // something other than a listed item.
    EXPECT_FALSE(d.cb_Route.get_has_entry() || d.cb_FaceA.get_has_entry() || d.cb_FaceB.get_has_entry());

    EXPECT_EQ(Typed(d.edt_RackA, "2a4s1"), "2A4S1");
    EXPECT_EQ(Typed(d.edt_RackB, "1b6"), "1B6");
    // The fibre count takes digits only from the keyboard.
    Gtk::Entry& fibres = *d.cb_Fibers.get_entry();
    fibres.set_text("");
    fibres.grab_focus();
    Pump();
    // The letter and the minus are dropped one key at a time, so 1, a, -, 6 leaves "16". Filtering
    // keys does not rule out an empty entry, which the next test relies on.
    for (guint k : {GDK_KEY_1, GDK_KEY_a, GDK_KEY_minus, GDK_KEY_6}) Key(fibres, k);
    EXPECT_EQ(fibres.get_text(), "16");

    const std::vector<const char*> order{"edt_RackA", "edt_RackB", "spin_TFNo", "spin_ShelfA", "spin_ShelfB",
                                         "cb_Route",  "cb_Fibers", "cb_FaceA",  "cb_FaceB",   "btn_Ok",
                                         "btn_Cancel"};
    EXPECT_EQ(TabWalk(d, order), std::vector<std::string>(order.begin(), order.end()));
}

TEST(FiberIfcDialog, FibreCountThatIsNotANumberIsShownAndKeepsTheFieldsBeforeIt) {
    test::TScriptedSeam ui;
    TRec_IFC kept;
    // A marker value: rack B is later typed as "1B6", so finding "OLD" afterwards proves that the
    // field was not stored.
    kept.RackB = "OLD";

    test::AnswerDialog([&](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TFiber_IFC&>(dlg);
        Gtk::Button& ok = d.Get<Gtk::Button>("btn_Ok");
        // Both racks are empty at the first click, yet a single message about rack A follows:
        // checking stops at the first refusal.
        d.edt_RackB.set_text("");
        ok.clicked();
        Pump();
        EXPECT_TRUE(HasFocus(d, d.edt_RackA));
        d.edt_RackA.set_text("2A4");
        ok.clicked();
        Pump();
        EXPECT_TRUE(HasFocus(d, d.edt_RackB));
        d.edt_RackB.set_text("1B6");
        // Fields from both sides of the fibre count in saving order are changed, so the record
        // shows afterwards how far the save got.
        SetSpinValue(d.spin_ShelfA, 7);
        SetComboText(d.cb_FaceA, "3");
        SetSpinValue(d.spin_TFNo, 12);
        d.cb_Route.set_active(rB);
        // An empty count passes the rack checks and fails only when it is converted to a number
        // during the save.
        SetComboText(d.cb_Fibers, "");
        SetSpinValue(d.spin_ShelfB, 9);
        ok.clicked();   // the conversion error escapes the handler
        Pump();
        EXPECT_TRUE(d.get_visible());
        // The failed save leaves the dialog open, so it takes Cancel to let Execute return.
        d.Get<Gtk::Button>("btn_Cancel").clicked();
    });
    EXPECT_EQ(TFiber_IFC::Execute(kept), mrCancel);
    // The third click adds nothing here; its error is recorded under Exceptions instead.
    EXPECT_EQ(ui.Messages, (std::vector<std::string>{"Rack A needs a value", "Rack B needs a value"}));
    EXPECT_EQ(ui.Exceptions, (std::vector<std::string>{"\"\" is an invalid integer"}));
    EXPECT_EQ(ui.Previews, 0);
    // Saved before the fibres: kept even though the dialog was cancelled.
    EXPECT_EQ(kept.RackA, "2A4");
    EXPECT_EQ(kept.ShelfA, 7);
    EXPECT_EQ(kept.FaceA, 3);
    EXPECT_EQ(kept.TFNo, 12);
    EXPECT_EQ(kept.Route, rB);
    // Not reached.
    EXPECT_EQ(kept.Fibers, 48);
    EXPECT_EQ(kept.ShelfB, 1);
    EXPECT_EQ(kept.RackB, "OLD");

    // Enter in an edit presses OK; the next opening shows what it saved.
    std::vector<std::string> pages;
    ui.OnPreview = [&](TfrxReport& r) {
        for (const auto& p : r.Pages()) pages.push_back(p->Memos().back()->Text);
    };
    test::AnswerDialog([](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TFiber_IFC&>(dlg);
        // This opening starts from the partly saved record: end A, TF number and route are new,
        // while rack B and shelf B are as before.
        EXPECT_EQ(d.edt_RackB.get_text(), "OLD");
        SetComboText(d.cb_Fibers, "8");
        d.edt_RackB.activate();
    });
    EXPECT_EQ(TFiber_IFC::Execute(kept), mrOk);
    // The last memo of each page is compared. End A gives "2A4S7F3P1-8": rack 2A4, shelf 7, face
    // 3, fibres 1 to 8. End B has face 0, so its F part is left out and "OLDS1P1-8" remains.
    EXPECT_EQ(pages, (std::vector<std::string>{"SHELF 7", "SHELF 1", "ROUTE-B", "ROUTE-B", "OLDS1P1-8",
                                               "2A4S7F3P1-8"}));
    ifc::TControls shown;
    test::AnswerDialog([&](Gtk::Dialog& dlg) {
        shown = dynamic_cast<TFiber_IFC&>(dlg).ReadControls();
        dlg.response(Gtk::RESPONSE_CANCEL);
    });
    EXPECT_EQ(TFiber_IFC::Execute(kept), mrCancel);
    // "8" is not among the listed counts, so this also shows that a typed count survives saving
    // and loading.
    EXPECT_EQ(shown.cb_Fibers, "8");
    EXPECT_EQ(shown.cb_FaceA, "3");
    EXPECT_EQ(shown.cb_Route, rB);
    EXPECT_EQ(shown.edt_RackB, "OLD");
}

} // namespace
} // namespace qm
