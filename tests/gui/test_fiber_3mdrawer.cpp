// The 3M drawer dialog on a real display: its layout, the kept record through
// OK and Cancel, typing into its edits, and where the focus goes.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <climits>
#include <string>
#include <vector>

#include "dialogs/uFiber_3MDrawer.h"
#include "gui/DialogTest.h"
#include "gui/GuiTest.h"
#include "report/ReportModel.h"
#include "support/ScriptedSeam.h"

namespace qm {
namespace {

using test::Pump;
using test::RunUntil;

// The layout name of the control the widget belongs to (a combo box's inner
// button or entry belongs to the combo box).
std::string NameOf(Gtk::Widget* w) {
    // The climb goes on past widgets whose name lacks one of these prefixes, so an unnamed inner
    // button leads up to its combo box. The prefix must stand at the start of the name. With no
    // focus widget the loop is not entered at all.
    for (; w; w = w->get_parent())
        if (const char* n = gtk_buildable_get_name(GTK_BUILDABLE(w->gobj())))
            for (const char* prefix : {"edt_", "cb_", "spin_", "chbx_", "jce_", "btn_"})
                if (std::string(n).rfind(prefix, 0) == 0)
                    return n;
    return "";
}

// The name of the control that holds the focus; a combo box's inner entry or
// button counts as the combo box.
std::string FocusName(Gtk::Window& w) {
    std::string n = NameOf(w.get_focus());
    // The inner entry of cb_Fibers has a name of its own that also begins with "cb_", so NameOf
    // stops there instead of climbing to the combo box. The mapping gives both the same name.
    if (n == "cb_Fibers-entry") n = "cb_Fibers";
    return n;
}

using test::SendKey;
using test::TypeKeys;

// Shows the dialog without Execute, so no modal loop runs and the test itself drives the events
// between its checks.
struct TOpenDialog {
    std::unique_ptr<TFiber_3MDrawer> Dlg = TFiber_3MDrawer::Create();
    explicit TOpenDialog(const TRec_3MDrawer& rec = {}) {
        // The record must be in place before LoadControls, which fills the controls from it, and
        // both come before show, so that the opening focus already takes the switched-off groups
        // into account.
        Dlg->FRec = rec;
        Dlg->LoadControls();
        Dlg->show();
        // Key events and focus checks need a window that is mapped and active, and both happen
        // asynchronously. A constructor cannot use ASSERT, so a timeout here is reported and the
        // test runs on.
        EXPECT_TRUE(RunUntil([this] { return Dlg->get_mapped() && Dlg->has_toplevel_focus(); }, 5));
        Pump();
    }
    void Focus(Gtk::Widget& w) { w.grab_focus(); Pump(); }
};

TEST(Fiber3MDrawerDialog, LayoutHoldsTheControlsWithTheirDesignValuesAndTabOrder) {
    TOpenDialog o;
    TFiber_3MDrawer& d = *o.Dlg;
    EXPECT_EQ(d.get_title(), "3M Drawer Labels");
    EXPECT_FALSE(d.get_resizable());
    EXPECT_EQ(d.get_width(), 322);
    EXPECT_EQ(test::dialogs::ControlsHeight(d), 637);
    EXPECT_EQ(d.edt_StacA.get_placeholder_text(), "CBG");
    EXPECT_EQ(d.edt_StacB.get_placeholder_text(), "KBTX");
    EXPECT_EQ(d.edt_RemStac.get_placeholder_text(), "PTB");
    EXPECT_EQ(d.cb_Route.get_active_text(), "OFSO");
    EXPECT_EQ(ComboText(d.cb_Fibers), "24");
    EXPECT_EQ(d.jce_Distance.Entry().get_text(), "0.000");
    for (Gtk::SpinButton* s : {&d.spin_CableID, &d.spin_RemStartFib, &d.spin_RemFibers, &d.spin_DrawerNo}) {
        double lo = 0, hi = 0;
        s->get_range(lo, hi);
        EXPECT_EQ(lo, INT32_MIN);
        EXPECT_EQ(hi, INT32_MAX);
        EXPECT_EQ(s->get_digits(), 0u);
    }
    // The item lists, in order.
    std::vector<std::string> fibres;
    d.cb_Fibers.set_active(0);
    for (int i = 0; i < 6; ++i) {
        d.cb_Fibers.set_active(i);
        fibres.push_back(ComboText(d.cb_Fibers));
    }
    EXPECT_EQ(fibres, (std::vector<std::string>{"4", "12", "24", "48", "96", "144"}));
    d.cb_Route.set_active(1);
    EXPECT_EQ(d.cb_Route.get_active_text(), "OFSU");
    // Each group's heading is its check box; labels name their controls.
    EXPECT_EQ(d.GroupBox1.get_label_widget(), &d.chbx_CableInfo);
    EXPECT_EQ(d.GroupBox2.get_label_widget(), &d.chbx_EndPointInfo);
    EXPECT_EQ(d.GroupBox3.get_label_widget(), &d.chbx_DrawerInfo);
    EXPECT_EQ(d.chbx_CableInfo.get_label(), "_Cable Info");
    EXPECT_EQ(d.Get<Gtk::Label>("lbl_RemStac").get_text(), "Remote Stac");
    EXPECT_EQ(d.Get<Gtk::Label>("lbl_RemStac").get_mnemonic_widget(), &d.edt_RemStac);

    // The dialog opened on edt_StacA; Tab walks the controls in order.
    EXPECT_EQ(FocusName(d), "edt_StacA");
    o.Focus(d.chbx_CableInfo);
    std::vector<std::string> order{FocusName(d)};
    for (int i = 0; i < 14; ++i) {
        SendKey(d, GDK_KEY_Tab);
        order.push_back(FocusName(d));
    }
    EXPECT_EQ(order, (std::vector<std::string>{
                         "chbx_CableInfo", "edt_StacA", "edt_StacB", "cb_Route", "spin_CableID", "cb_Fibers",
                         "chbx_EndPointInfo", "edt_RemStac", "spin_RemStartFib", "spin_RemFibers",
                         "jce_Distance", "chbx_DrawerInfo", "spin_DrawerNo", "btn_Ok", "btn_Cancel"}));
}

// Keys go in one at a time, so the filters run on partial text, unlike a single set_text. In
// "4a8-x" the 4 and the 8 pass and the rest is dropped, giving "48".
TEST(Fiber3MDrawerDialog, TypingCapitalisesDesignationsAndKeepsOnlyDigitsForFibres) {
    TOpenDialog o;
    TFiber_3MDrawer& d = *o.Dlg;
    struct { Gtk::Entry* Entry; const char* Typed; const char* Shown; } cases[] = {
        {&d.edt_StacA, "kbtx", "KBTX"},
        {&d.edt_StacB, "cBg-1", "CBG-1"},
        {&d.edt_RemStac, "ptb", "PTB"},
        {d.cb_Fibers.get_entry(), "4a8-x", "48"},
        {&d.jce_Distance.Entry(), "12a.5", "12.5"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.Typed);
        // Clears the opening values, such as 24 fibres or 0.000, which would otherwise mix with
        // the typed characters.
        k.Entry->set_text("");
        o.Focus(*k.Entry);
        TypeKeys(d, k.Typed);
        EXPECT_EQ(k.Entry->get_text(), k.Shown);
        // A filter that rewrites the text must also leave the cursor at its end, or the next key
        // would land in the wrong place.
        EXPECT_EQ(k.Entry->get_position(), static_cast<int>(std::string(k.Shown).size()));
    }
    // Inserting in the middle (as a paste does) keeps the cursor behind the insertion.
    d.edt_StacA.set_text("AC");
    // The position is passed by reference and moved by the insertion: two characters put in at 1
    // leave it at 3, between the second B and the C.
    int pos = 1;
    d.edt_StacA.insert_text("bb", 2, pos);
    EXPECT_EQ(d.edt_StacA.get_text(), "ABBC");
    EXPECT_EQ(pos, 3);
    // Leaving the distance shows it in the edit's format; the value is exact.
    d.jce_Distance.Entry().set_text("1234.5");
    // The last case of the loop left the focus in the distance edit, so this move counts as
    // leaving it and triggers the formatting.
    o.Focus(d.edt_StacA);
    EXPECT_EQ(d.jce_Distance.Entry().get_text(), "1,234.500");
    // Raw values count ten-thousandths: 1234.5 is 12345000.
    EXPECT_EQ(d.jce_Distance.Value(), TCurrency::FromRaw(12345000));
    // 12.3456 has one decimal more than the edit displays. The value must come back unrounded, so
    // it cannot be read from the displayed text alone.
    d.jce_Distance.SetValue(TCurrency::FromRaw(123456));
    EXPECT_EQ(d.jce_Distance.Value(), TCurrency::FromRaw(123456));
    d.jce_Distance.Entry().set_text("abc");
    // The edit has to be entered first, as the focus is still on edt_StacA and there would be
    // nothing to leave. Leaving with unreadable text falls back to the last value.
    o.Focus(d.jce_Distance.Entry());
    o.Focus(d.edt_StacA);
    EXPECT_EQ(d.jce_Distance.Value(), TCurrency::FromRaw(123456));
}

TEST(Fiber3MDrawerDialog, RefusalShowsItsMessageAndFocusesTheControl) {
    struct {
        const char* Name;
        void (*Edit)(TFiber_3MDrawer&);
        const char* Message;
        const char* Focus;
    } cases[] = {
        {"nothing", [](TFiber_3MDrawer& d) { d.chbx_CableInfo.set_active(false); d.chbx_EndPointInfo.set_active(false);
                                             d.chbx_DrawerInfo.set_active(false); },
         "Nothing is checked to be printed", "chbx_CableInfo"},
        {"stacB", [](TFiber_3MDrawer& d) { d.edt_StacB.set_text(""); }, "Stac B needs a value", "edt_StacB"},
        {"typedStartFibre", [](TFiber_3MDrawer& d) { d.spin_RemStartFib.set_text("0"); },
         "Start fiber must be more than 0", "spin_RemStartFib"},
        {"distanceNo", [](TFiber_3MDrawer& d) { d.jce_Distance.SetValue({}); }, "", "jce_Distance"},
        {"drawer", [](TFiber_3MDrawer& d) { SetSpinValue(d.spin_DrawerNo, -1); }, "Drawer No must be more than 0",
         "spin_DrawerNo"},
        // Five decimals are more than the edit takes: refused, not replaced by the last value.
        {"distanceText", [](TFiber_3MDrawer& d) { d.jce_Distance.Entry().set_text("1.23456"); },
         "\"1.23456\" is not a valid distance", "jce_Distance"},
        // An unreadable distance waits its turn behind the checks before it.
        {"sitesBeforeDistanceText",
         [](TFiber_3MDrawer& d) { d.edt_StacB.set_text(""); d.jce_Distance.Entry().set_text("1.2.3"); },
         "Stac B needs a value", "edt_StacB"},
        {"distanceTextIgnoredWhileItsGroupIsOff",
         [](TFiber_3MDrawer& d) { d.jce_Distance.Entry().set_text("abc"); d.chbx_EndPointInfo.set_active(false);
                                  // Drawer number 0 gives OK something to refuse. Its message
                                  // shows that the checks got past the unreadable distance, which
                                  // does not count while the end point group is off.
                                  SetSpinValue(d.spin_DrawerNo, 0); },
         "Drawer No must be more than 0", "spin_DrawerNo"},
    };
    // A record that passes the checks, so that a refusal comes from the change the case makes.
    TRec_3MDrawer rec;
    rec.StacA = "CBG";
    rec.StacB = "KBTX";
    rec.RemStac = "PTB";
    rec.Distance = TCurrency::FromInt(3);
    for (auto& k : cases) {
        SCOPED_TRACE(k.Name);
        // A fresh seam for each case starts its messages and preview count anew. It is declared
        // before the dialog and so outlives it.
        test::TScriptedSeam ui;   // the distance question is answered No
        TOpenDialog o(rec);
        TFiber_3MDrawer& d = *o.Dlg;
        k.Edit(d);
        // Moves the focus to a control that no case expects, so the final focus must come from the
        // refusal. The distance edit has not been entered here, so its unreadable text still
        // stands when OK reads it.
        o.Focus(d.cb_Route);
        d.Get<Gtk::Button>("btn_Ok").clicked();
        Pump();
        EXPECT_EQ(ui.LastMessage(), k.Message);
        EXPECT_EQ(FocusName(d), k.Focus);
        EXPECT_TRUE(d.get_visible());
        EXPECT_EQ(ui.Previews, 0);
        EXPECT_EQ(d.FRec.StacA, "CBG");   // nothing stored
    }
}

TEST(Fiber3MDrawerDialog, OpensOnTheFirstEnabledControlWhenTheCableGroupIsOff) {
    TRec_3MDrawer rec;
    rec.CableInfo = false;
    TOpenDialog o(rec);
    TFiber_3MDrawer& d = *o.Dlg;
    // The opening focus passes over the check boxes: chbx_EndPointInfo comes earlier in the Tab
    // order, yet the first enabled edit gets the focus.
    EXPECT_EQ(FocusName(d), "edt_RemStac");
    EXPECT_FALSE(d.edt_StacA.is_sensitive());
    // The check box is the label widget of its frame, and GTK passes insensitivity down to
    // children. Disabling the whole frame would disable the box too and leave no way to switch the
    // group on again.
    EXPECT_TRUE(d.chbx_CableInfo.is_sensitive());
    EXPECT_TRUE(d.edt_RemStac.is_sensitive());
    d.chbx_CableInfo.clicked();
    EXPECT_TRUE(d.edt_StacA.is_sensitive());
    d.chbx_DrawerInfo.clicked();
    EXPECT_FALSE(d.spin_DrawerNo.is_sensitive());
    EXPECT_TRUE(d.chbx_DrawerInfo.is_sensitive());
}

// Fills the entries of the site example into an open dialog.
void TypeSiteExample(TFiber_3MDrawer& d) {
    // Lower case and in reverse order, so that a successful OK has to show both capitals and
    // sorting: kbtx and cbg end up as CBG and KBTX.
    d.edt_StacA.set_text("kbtx");
    d.edt_StacB.set_text("cbg");
    d.edt_RemStac.set_text("ptb");
    d.jce_Distance.Entry().set_text("12.345");
}

// Three openings share one record: a cancelled one, one closed with OK, and another cancelled one
// that must show what OK stored. Each answer is set up before Execute, which does not return until
// the dialog closes.
TEST(Fiber3MDrawerDialog, KeptRecordFollowsOkAndIgnoresCancel) {
    test::TScriptedSeam ui;
    std::vector<std::string> previewed;
    ui.OnPreview = [&](TfrxReport& r) {
        previewed.clear();
        for (const auto& p : r.Pages()) previewed.push_back(p->Memos().front()->Text);
    };
    TRec_3MDrawer kept;

    // Cancel (Escape) after changing entries: the record comes back as it went in.
    test::AnswerDialog([](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TFiber_3MDrawer&>(dlg);
        TypeSiteExample(d);
        SendKey(d, GDK_KEY_Escape);
    });
    EXPECT_EQ(TFiber_3MDrawer::Execute(kept), mrCancel);
    // Shows that the handler really ran, so that mrCancel is the result of its Escape key.
    EXPECT_TRUE(test::AnswerWasGiven());
    EXPECT_EQ(kept.StacA, "");
    EXPECT_TRUE(kept.Distance.IsZero());

    // OK: saved, sorted, built, previewed.
    test::AnswerDialog([](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TFiber_3MDrawer&>(dlg);
        TypeSiteExample(d);
        d.spin_DrawerNo.grab_focus();
        SendKey(d, GDK_KEY_Return);   // Enter presses OK
    });
    EXPECT_EQ(TFiber_3MDrawer::Execute(kept), mrOk);
    // The cable label comes twice, followed by one label for the end point and one for the drawer.
    // The cable ID, fibre and drawer numbers come from the record's defaults, as the example
    // enters just the designations and the distance.
    EXPECT_EQ(previewed, (std::vector<std::string>{"CBG-KBTX OFSO 0001 (24)", "CBG-KBTX OFSO 0001 (24)",
                                                   "PTB FIB 1-12 (12.345 KM)", "D2"}));
    EXPECT_EQ(kept.StacA, "CBG");
    EXPECT_EQ(kept.StacB, "KBTX");
    // 12.345 in ten-thousandths.
    EXPECT_EQ(kept.Distance, TCurrency::FromRaw(123450));

    // The next opening shows the last OK's entries; Cancel keeps them.
    std::string shownA, shownDistance, shownFibers;
    test::AnswerDialog([&](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TFiber_3MDrawer&>(dlg);
        shownA = d.edt_StacA.get_text();
        shownDistance = d.jce_Distance.Entry().get_text();
        shownFibers = ComboText(d.cb_Fibers);
        d.edt_StacA.set_text("ZZZ");
        // Closes the dialog by its window instead of a key or button. This too must count as
        // Cancel and discard the changed designation.
        test::SendDelete(d);
    });
    EXPECT_EQ(TFiber_3MDrawer::Execute(kept), mrCancel);
    EXPECT_EQ(shownA, "CBG");
    EXPECT_EQ(shownDistance, "12.345");
    EXPECT_EQ(shownFibers, "24");
    EXPECT_EQ(kept.StacA, "CBG");
}

// OK stores the fields one after another, and the conversion of the fibre count fails midway. The
// error goes to the seam instead of out of Execute, and the later Cancel does not take back what
// was already stored.
TEST(Fiber3MDrawerDialog, FibreCountThatIsNotANumberKeepsTheDialogOpenAndTheCableFields) {
    test::TScriptedSeam ui;
    TRec_3MDrawer kept;
    bool stillOpen = false;
    test::AnswerDialog([&](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TFiber_3MDrawer&>(dlg);
        TypeSiteExample(d);
        d.cb_Fibers.get_entry()->set_text("");
        // Differs from the default, so the check below can tell that the cable ID was stored
        // before the failure.
        SetSpinValue(d.spin_CableID, 5);
        d.Get<Gtk::Button>("btn_Ok").clicked();
        Pump();
        // Read before Cancel closes the dialog. Without that Cancel, Execute would not return,
        // because the failed OK leaves the dialog open.
        stillOpen = d.get_visible();
        d.Get<Gtk::Button>("btn_Cancel").clicked();
    });
    EXPECT_EQ(TFiber_3MDrawer::Execute(kept), mrCancel);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(ui.Exceptions, std::vector<std::string>{"\"\" is an invalid integer"});
    EXPECT_EQ(ui.Previews, 0);
    EXPECT_EQ(kept.StacA, "KBTX");   // stored before the failure, not sorted
    EXPECT_EQ(kept.StacB, "CBG");
    EXPECT_EQ(kept.CableID, 5);
    // The default stands, since the conversion failed before a new count could be assigned.
    EXPECT_EQ(kept.Fibers, 24);
    EXPECT_EQ(kept.RemStac, "");
}

// A whole-number spin edit refuses a point or a letter as it is typed,
// rather than taking "6.5" as 65 unseen: the edit keeps what it had.
TEST(Fiber3MDrawerDialog, SpinEditsRefuseWhatIsNoWholeNumber) {
    test::TScriptedSeam ui;
    TOpenDialog o;
    TFiber_3MDrawer& d = *o.Dlg;
    d.spin_DrawerNo.grab_focus();
    d.spin_DrawerNo.select_region(0, -1);
    Pump();
    TypeKeys(d, "6");
    TypeKeys(d, ".");
    EXPECT_EQ(d.spin_DrawerNo.get_text(), "6");
    TypeKeys(d, "x");
    EXPECT_EQ(d.spin_DrawerNo.get_text(), "6");
    TypeKeys(d, "5");
    EXPECT_EQ(d.spin_DrawerNo.get_text(), "65");
    EXPECT_EQ(SpinValue(d.spin_DrawerNo), 65);
}

} // namespace
} // namespace qm
