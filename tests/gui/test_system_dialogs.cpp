// The ATN shelf, NG shelf and SAS-D dialogs on a real display: their layouts,
// the record loaded over the layout's design values, kept extreme numbers,
// typed spin values, refusals and the focus, Enter, OK and Cancel; and, for
// every label dialog, edits that keep one line of a pasted text.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ui/uReport.h"
#include "dialogs/uFiber_3MDrawer.h"
#include "dialogs/uFiber_IFC.h"
#include "dialogs/uFiber_Tails.h"
#include "dialogs/uSystem_ATN.h"
#include "dialogs/uSystem_NG.h"
#include "dialogs/uSystem_SASD.h"
#include "gui/DialogTest.h"
#include "gui/GuiTest.h"
#include "report/ReportModel.h"
#include "support/ScriptedSeam.h"

namespace qm {
namespace {

using test::Pump;
using test::RunUntil;
using namespace test::dialogs;

// The first text cell of every page of the report.
std::vector<std::string> PageTexts(TfrxReport& r) {
    // The caller must hand over pages that each hold at least one memo: front() on an empty list
    // is undefined. A report without pages gives an empty vector.
    std::vector<std::string> texts;
    for (const auto& p : r.Pages()) texts.push_back(p->Memos().front()->Text);
    return texts;
}

// Enter in the focused control, then the wait until OK has been pressed: a
// button activated from the keyboard shows itself pressed for a moment
// before it clicks.
void PressEnter(TDialogForm& d) {
    bool clicked = false;
    // Passing false connects the handler ahead of the button's default handler, so the flag is set
    // before anything else reacts to the click.
    auto c = d.Get<Gtk::Button>("btn_Ok").signal_clicked().connect([&] { clicked = true; }, false);
    test::SendKey(d, GDK_KEY_Return);
    // A key that never reaches OK fails here when the limit of 3 runs out, so a lost key does not
    // hang the test.
    EXPECT_TRUE(RunUntil([&] { return clicked; }, 3)) << "Enter did not press OK";
    // The lambda refers to the local flag, and several tests call this more than once on one
    // dialog. Left connected, it would write to a dead stack variable at the next click.
    c.disconnect();
}

// ---------------------------------------------------------------- layouts

struct TRow {
    // Rows are listed in tab order. The first one must be the control that has the focus on
    // opening.
    const char* Control;
    // Name of the label whose mnemonic has to lead to Control.
    const char* Label;
    const char* Caption;
    const char* Hint;      // edits only
    const char* Tooltip;   // "" for none
};

template <class TDialog>
void ExpectLayout(TDialog& d, const char* title, int width, int height, const std::vector<TRow>& rows) {
    EXPECT_EQ(d.get_title(), title);
    EXPECT_FALSE(d.get_resizable());
    EXPECT_EQ(d.get_width(), width);
    EXPECT_EQ(ControlsHeight(d), height);
    EXPECT_TRUE(HasFocus(d, d.Control(rows.front().Control))) << "the first control has the focus";

    std::set<guint> mnemonics;
    std::vector<const char*> order;
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Control);
        order.push_back(r.Control);
        auto& label = d.template Get<Gtk::Label>(r.Label);
        EXPECT_EQ(label.get_text(), r.Caption);
        EXPECT_EQ(label.get_mnemonic_widget(), &d.Control(r.Control));
        EXPECT_TRUE(mnemonics.insert(label.get_mnemonic_keyval()).second) << "mnemonic used twice";
        EXPECT_NE(label.get_mnemonic_keyval(), static_cast<guint>(GDK_KEY_VoidSymbol));
        EXPECT_EQ(d.Control(r.Control).get_tooltip_text(), r.Tooltip);
        if (auto* spin = dynamic_cast<Gtk::SpinButton*>(&d.Control(r.Control))) {
            SpinsAreUnlimited({spin});
            continue;
        }
        auto& edit = d.template Get<Gtk::Entry>(r.Control);
        EXPECT_EQ(edit.get_placeholder_text(), r.Hint);
        // Every edit forces capitals, the addresses and the mask included.
        const std::string keep = edit.get_text();
        EXPECT_EQ(Typed(edit, "skn+001 a.b-c"), "SKN+001 A.B-C");
        edit.set_text(keep);
    }
    order.push_back("btn_Ok");
    order.push_back("btn_Cancel");
    EXPECT_EQ(TabWalk(d, order), std::vector<std::string>(order.begin(), order.end()));
}

TEST(SystemDialogs, AtnLayout) {
    TShown<TSystem_ATN> o;
    ExpectLayout(*o.Dlg, "ATN Shelf Labels", 284, 240,
                 {{"spin_Shelf", "lbl_Shelf", "Shelf", nullptr, ""},
                  {"edt_NodeID", "lbl_NodeID", "Node ID", "SKN+001", ""},
                  {"edt_NodeIP", "lbl_NodeIP", "IP Addr", "192.168.1.91", ""}});
}

TEST(SystemDialogs, NgLayoutWithTooltipsOnItsFourEdits) {
    TShown<TSystem_NG> o;
    ExpectLayout(*o.Dlg, "NG Shelf Labels", 284, 312,
                 {{"spin_Shelf", "lbl_Shelf", "Shelf", nullptr, ""},
                  {"edt_NodeID", "lbl_NodeID", "Node ID", "SKN+001", "Node ID"},
                  {"edt_NodeIP", "lbl_NodeIP", "IP Addr", "192.168.1.91", "Node IP address"},
                  {"edt_ManIP", "lbl_ManIP", "Management IP", "10.1.15.1", "Management IP address"},
                  {"edt_Mask", "lbl_Mask", "Subnet Mask", "255.255.255.248", "Management IP Mask"}});
}

// The rows hold two spins, so the unlimited range is checked for the VLAN as well as for the
// shelf.
TEST(SystemDialogs, SasdLayout) {
    TShown<TSystem_SASD> o;
    ExpectLayout(*o.Dlg, "SAS-D Labels", 284, 387,
                 {{"spin_Shelf", "lbl_Shelf", "Shelf", nullptr, ""},
                  {"edt_NodeID", "lbl_NodeID", "Node ID", "SKN+001", ""},
                  {"edt_NodeIP", "lbl_NodeIP", "IP Addr", "192.168.1.91", ""},
                  {"spin_VLAN", "lbl_VLAN", "VLAN", nullptr, ""},
                  {"edt_Circuit", "lbl_Circuit", "Circuit No", "TML1005635", ""},
                  {"edt_Serial", "lbl_Serial", "Serial No", "WS2637997", ""},
                  {"edt_Faults", "lbl_Faults", "Faults No", "10214", ""}});
}

TEST(SystemDialogs, FirstOpeningShowsTheStartRecordOverTheLayoutsValues) {
    test::TScriptedSeam ui;
    TRec_SASD sasdKept;
    // The answer is set up before Execute, because Execute returns only once the dialog has been
    // closed, and it is this callback that closes it.
    test::AnswerDialog([](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TSystem_SASD&>(dlg);
        // The VLAN tells the two sources apart: 1 comes from a fresh record, 2 from the layout.
        // Seeing 2 here would mean that the record was not loaded.
        EXPECT_EQ(d.spin_VLAN.get_text(), "1");   // the layout says 2
        EXPECT_EQ(d.edt_Faults.get_text(), "10214");
        EXPECT_EQ(d.spin_Shelf.get_text(), "1");
        EXPECT_EQ(d.edt_NodeID.get_text(), "");
        d.Get<Gtk::Button>("btn_Cancel").clicked();
    });
    EXPECT_EQ(TSystem_SASD::Execute(sasdKept), mrCancel);
    // The expectations inside the callback count for nothing if it never ran, so that is checked
    // separately.
    EXPECT_TRUE(test::AnswerWasGiven());
    // The layout's own design value, for the record.
    EXPECT_EQ(SpinValue(TSystem_SASD::Create()->spin_VLAN), 2);

    TRec_NG ngKept;
    test::AnswerDialog([](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TSystem_NG&>(dlg);
        // The sample addresses are placeholders only. The text itself stays empty, so a sample
        // cannot be taken for an entry.
        for (Gtk::Entry* e : {&d.edt_NodeID, &d.edt_NodeIP, &d.edt_ManIP, &d.edt_Mask}) {
            EXPECT_EQ(e->get_text(), "") << e->get_name();
            EXPECT_NE(e->get_placeholder_text(), "") << e->get_name();
        }
        d.response(Gtk::RESPONSE_CANCEL);
    });
    EXPECT_EQ(TSystem_NG::Execute(ngKept), mrCancel);
    EXPECT_TRUE(test::AnswerWasGiven());
    // All four NG edits were empty on leaving, and still no message came: Cancel skips the checks
    // that OK makes.
    EXPECT_EQ(ui.Messages.size(), 0u);
}

// ---------------------------------------------------------------- kept records

// The dialog opens on a kept shelf number, OK saves it back and prints it:
// the spin edit's range must not clamp it on the way.
template <class TDialog>
void ShelfSurvives(std::int32_t shelf, const std::function<void(TDialog&)>& fill, test::TScriptedSeam& ui) {
    SCOPED_TRACE(std::string(TDialog::kClassName) + " shelf " + std::to_string(shelf));
    // Only the shelf is set here. Whatever else the dialog's checks ask for has to come from fill.
    typename TDialog::Record kept;
    kept.Shelf = shelf;
    std::vector<std::string> pages;
    ui.OnPreview = [&](TfrxReport& r) { pages = PageTexts(r); };
    std::string shown;
    test::AnswerDialog([&](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TDialog&>(dlg);
        // Read before OK, so a number clamped while loading can be told from one clamped while
        // saving.
        shown = d.spin_Shelf.get_text();
        // fill must satisfy each check of this dialog, as a refused OK leaves it open and Execute
        // would not return mrOk.
        fill(d);
        d.template Get<Gtk::Button>("btn_Ok").clicked();
    });
    EXPECT_EQ(TDialog::Execute(kept), mrOk);
    // The seam outlives this call, but the preview handler refers to the local pages, so it must
    // be taken off before returning.
    ui.OnPreview = nullptr;
    EXPECT_EQ(shown, std::to_string(shelf));
    EXPECT_EQ(kept.Shelf, shelf);
    // front() below needs a page, hence an assertion that leaves the function rather than an
    // expectation that goes on.
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.front(), "SHELF " + std::to_string(shelf));
}

TEST(SystemDialogs, ExtremeKeptShelvesSurviveTheSpinEdit) {
    test::TScriptedSeam ui;
    // One number well above zero, one below, and both ends of the 32-bit range. A spin button
    // keeps its value as a double, which holds each 32-bit integer exactly, so -2147483648 has to
    // come back digit for digit.
    for (std::int32_t shelf : {250, -5, INT32_MAX, INT32_MIN}) {
        ShelfSurvives<TSystem_ATN>(shelf, [](TSystem_ATN& d) {
            d.edt_NodeID.set_text("N");
            d.edt_NodeIP.set_text("A");
        }, ui);
        ShelfSurvives<TSystem_NG>(shelf, [](TSystem_NG& d) {
            // NG refuses an empty value in any of these four edits, so all of them are filled.
            for (Gtk::Entry* e : {&d.edt_NodeID, &d.edt_NodeIP, &d.edt_ManIP, &d.edt_Mask}) e->set_text("X");
        }, ui);
        // SAS-D also checks the VLAN, but a fresh record starts it at 1, which passes.
        ShelfSurvives<TSystem_SASD>(shelf, [](TSystem_SASD& d) {
            d.edt_NodeID.set_text("N");
            d.edt_NodeIP.set_text("A");
        }, ui);
    }
    // A kept VLAN of 250 is shown and saved as it is too.
    TRec_SASD kept;
    // The record brings valid node entries along, so the callback can press OK without typing
    // anything.
    kept.NodeID = "N";
    kept.NodeIP = "A";
    kept.VLAN = 250;
    test::AnswerDialog([](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TSystem_SASD&>(dlg);
        EXPECT_EQ(d.spin_VLAN.get_text(), "250");
        d.Get<Gtk::Button>("btn_Ok").clicked();
    });
    EXPECT_EQ(TSystem_SASD::Execute(kept), mrOk);
    EXPECT_EQ(kept.VLAN, 250);
    // The seam is shared by the twelve shelf runs (four numbers in three dialogs) and the VLAN
    // run, so this one count covers them all.
    EXPECT_EQ(ui.Messages.size(), 0u);
}

// ---------------------------------------------------------------- refusals

// OK is pressed with every check failing; after each refusal the control it
// named is filled in, until all pass or the list ends. Each refusal must
// leave the dialog open with the focus on its control; then Cancel.
template <class TDialog>
void RefusedInOrder(typename TDialog::Record kept,
                    const std::vector<std::pair<const char*, const char*>>& refusals) {
    SCOPED_TRACE(TDialog::kClassName);
    test::TScriptedSeam ui;
    // This report is shared by the whole program, so it is put into a known state first: exactly
    // one page. A refused job must neither clear it nor add to it.
    TfrxReport& report = frxReport();
    report.Clear();
    report.NewPage();   // an earlier job's page, which must stay
    std::vector<std::string> focus;
    test::AnswerDialog([&](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TDialog&>(dlg);
        for (const auto& [control, message] : refusals) {
            // For NG, the first OK is refused for the node ID, which is then filled; the second
            // gets as far as the node IP, and so on. After the fourth fill OK is not pressed
            // again.
            d.template Get<Gtk::Button>("btn_Ok").clicked();
            Pump();
            EXPECT_TRUE(d.get_visible());
            focus.push_back(Focused(d, {"spin_Shelf", "edt_NodeID", "edt_NodeIP", control}));
            // The least value that passes is used: 1 for a spin, a single blank for an edit. The
            // next refusal naming another control shows that a blank counts as a value and is not
            // trimmed away.
            if (auto* spin = dynamic_cast<Gtk::SpinButton*>(&d.Control(control)))
                SetSpinValue(*spin, 1);
            else
                d.template Get<Gtk::Entry>(control).set_text(" ");
        }
        d.template Get<Gtk::Button>("btn_Cancel").clicked();
    });
    // Execute gets the record by reference, so a copy is needed to show that the blanks entered
    // before Cancel did not reach it.
    const typename TDialog::Record before = kept;
    EXPECT_EQ(TDialog::Execute(kept), mrCancel);
    std::vector<std::string> messages, controls;
    for (const auto& [control, message] : refusals) {
        messages.push_back(message);
        controls.push_back(control);
    }
    // Comparing whole lists checks the order and the number of messages together: an extra or a
    // repeated refusal fails as well.
    EXPECT_EQ(ui.Messages, messages);
    EXPECT_EQ(focus, controls);
    EXPECT_EQ(ui.Previews, 0);
    EXPECT_EQ(report.PageCount(), 1u);
    EXPECT_EQ(kept.NodeID, before.NodeID);
    EXPECT_EQ(kept.Shelf, before.Shelf);
}

TEST(SystemDialogs, RefusalsComeInOrderWithTheFocusOnTheirControl) {
    // An empty record leaves both node entries blank, so each check in the list fails at the
    // start.
    RefusedInOrder<TSystem_ATN>({}, {{"edt_NodeID", "Node ID needs a value"}, {"edt_NodeIP", "Node IP needs a value"}});
    RefusedInOrder<TSystem_NG>({}, {{"edt_NodeID", "Node ID needs a value"},
                                    {"edt_NodeIP", "Node IP needs a value"},
                                    {"edt_ManIP", "Management IP needs a value"},
                                    {"edt_Mask", "Management IP Mask needs a value"}});
    TRec_SASD sasd;
    // A fresh record has VLAN 1, which would pass, so the third refusal needs an explicit 0.
    sasd.VLAN = 0;
    RefusedInOrder<TSystem_SASD>(sasd, {{"edt_NodeID", "Node ID needs a value"},
                                        {"edt_NodeIP", "Node IP needs a value"},
                                        {"spin_VLAN", "VLAN must be more than 0"}});
}

TEST(SystemDialogs, TypedVlanIsTakenOverBeforeTheCheck) {
    test::TScriptedSeam ui;
    std::vector<std::string> pages;
    ui.OnPreview = [&](TfrxReport& r) { pages = PageTexts(r); };
    TRec_SASD kept;
    kept.NodeID = "N";
    kept.NodeIP = "A";
    std::vector<std::string> focus;
    auto typeVlan = [](TSystem_SASD& d, const std::string& text) {
        d.spin_VLAN.grab_focus();
        // The whole text is selected so that the keys replace it. Typed beside the old 1, a 0
        // would give 10 or 01 and pass the check.
        d.spin_VLAN.select_region(0, -1);
        Pump();
        test::TypeKeys(d, text);
    };
    test::AnswerDialog([&](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TSystem_SASD&>(dlg);
        // The record's VLAN is 1, and a spin button keeps its old value until typed text is
        // committed. A check made on the old value would let this 0 through.
        typeVlan(d, "0");
        PressEnter(d);
        focus.push_back(Focused(d, {"spin_VLAN", "edt_NodeID"}));
        // clicked() does not move the focus, so the spin button gets no focus-out event to make it
        // commit the text. The OK handling itself has to take over the -5.
        typeVlan(d, "-5");
        d.Get<Gtk::Button>("btn_Ok").clicked();   // clicked while the text is still being typed
        Pump();
        focus.push_back(Focused(d, {"spin_VLAN", "edt_NodeID"}));
        EXPECT_TRUE(d.get_visible());
        // 1 is the smallest number that passes, so this third try ends the dialog.
        typeVlan(d, "1");
        PressEnter(d);
    });
    EXPECT_EQ(TSystem_SASD::Execute(kept), mrOk);
    EXPECT_EQ(ui.Messages, (std::vector<std::string>{"VLAN must be more than 0", "VLAN must be more than 0"}));
    EXPECT_EQ(focus, (std::vector<std::string>{"spin_VLAN", "spin_VLAN"}));
    EXPECT_EQ(kept.VLAN, 1);
    // Five pages, not seven: the circuit and serial numbers are empty in a fresh record and give
    // no label, while the faults number starts as 10214.
    EXPECT_EQ(pages, (std::vector<std::string>{"SHELF 1", "N", "IP A", "VLAN 1", "FAULTS TEL 10214"}));
}

// ---------------------------------------------------------------- Enter, OK, Cancel

// Enter in each control presses OK, checks included: one job per control.
template <class TDialog>
void EnterPressesOkIn(const std::vector<const char*>& controls, typename TDialog::Record valid) {
    for (const char* control : controls) {
        SCOPED_TRACE(std::string(TDialog::kClassName) + " " + control);
        // A new seam for each control starts the messages and previews at zero, so the counts
        // below belong to one job.
        test::TScriptedSeam ui;
        typename TDialog::Record kept = valid;
        kept.NodeID = "";   // refused first
        test::AnswerDialog([&](Gtk::Dialog& dlg) {
            auto& d = dynamic_cast<TDialog&>(dlg);
            d.Control(control).grab_focus();
            PressEnter(d);
            EXPECT_TRUE(d.get_visible());
            d.edt_NodeID.set_text(valid.NodeID);
            // The refusal moved the focus to the node ID, so it has to be put back. Otherwise the
            // second Enter would test the wrong control.
            d.Control(control).grab_focus();
            PressEnter(d);
        });
        EXPECT_EQ(TDialog::Execute(kept), mrOk);
        // Exactly one message: the first Enter was refused, the second passed the same checks.
        EXPECT_EQ(ui.Messages, std::vector<std::string>{"Node ID needs a value"});
        EXPECT_EQ(ui.Previews, 1);
    }
}

TEST(SystemDialogs, EnterInAnyControlPressesOk) {
    // The records must pass each check as they stand, because EnterPressesOkIn empties and refills
    // the node ID alone.
    TRec_ATN atn;
    atn.NodeID = "N";
    atn.NodeIP = "A";
    EnterPressesOkIn<TSystem_ATN>({"spin_Shelf", "edt_NodeID", "edt_NodeIP"}, atn);
    TRec_NG ng;
    ng.NodeID = ng.NodeIP = ng.ManIP = ng.Mask = "X";
    EnterPressesOkIn<TSystem_NG>({"spin_Shelf", "edt_NodeID", "edt_NodeIP", "edt_ManIP", "edt_Mask"}, ng);
    TRec_SASD sasd;
    sasd.NodeID = "N";
    sasd.NodeIP = "A";
    EnterPressesOkIn<TSystem_SASD>(
        {"spin_Shelf", "edt_NodeID", "edt_NodeIP", "spin_VLAN", "edt_Circuit", "edt_Serial", "edt_Faults"}, sasd);
}

TEST(SystemDialogs, SasdClearedFaultsStayClearedAndCancelKeepsTheLastOk) {
    test::TScriptedSeam ui;
    // One entry for each preview, so the labels of the two OKs can be compared separately.
    std::vector<std::vector<std::string>> jobs;
    ui.OnPreview = [&](TfrxReport& r) { jobs.push_back(PageTexts(r)); };
    // One record goes through all four openings. What an opening shows is what the last OK left in
    // it.
    TRec_SASD kept;

    // Seven labels, blanks kept; then four after the optional numbers are cleared.
    test::AnswerDialog([](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TSystem_SASD&>(dlg);
        Typed(d.edt_NodeID, "skn+001");
        Typed(d.edt_NodeIP, "192.168.1.91");
        SetSpinValue(d.spin_VLAN, 2);
        Typed(d.edt_Circuit, "tml1005635");
        Typed(d.edt_Serial, " ");
        d.Get<Gtk::Button>("btn_Ok").clicked();
    });
    EXPECT_EQ(TSystem_SASD::Execute(kept), mrOk);
    test::AnswerDialog([](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TSystem_SASD&>(dlg);
        EXPECT_EQ(d.edt_Circuit.get_text(), "TML1005635");
        d.edt_Circuit.set_text("");
        d.edt_Serial.set_text("");
        // This field starts as 10214 in a fresh record, so emptying it shows whether the start
        // value creeps back.
        d.edt_Faults.set_text("");
        d.Get<Gtk::Button>("btn_Ok").clicked();
    });
    EXPECT_EQ(TSystem_SASD::Execute(kept), mrOk);
    ASSERT_EQ(jobs.size(), 2u);
    // The serial was entered as one blank, which is kept: "SERIAL " plus that blank ends in two.
    // An edit is left out only when it is empty, not when it is blank.
    EXPECT_EQ(jobs[0], (std::vector<std::string>{"SHELF 1", "SKN+001", "IP 192.168.1.91", "VLAN 2",
                                                 "CIRCUIT TML1005635", "SERIAL  ", "FAULTS TEL 10214"}));
    EXPECT_EQ(jobs[1], (std::vector<std::string>{"SHELF 1", "SKN+001", "IP 192.168.1.91", "VLAN 2"}));

    // Changes then Escape: nothing kept; the next opening shows the last OK.
    test::AnswerDialog([](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TSystem_SASD&>(dlg);
        EXPECT_EQ(d.edt_Faults.get_text(), "");
        d.edt_NodeID.set_text("OTHER");
        SetSpinValue(d.spin_VLAN, 9);
        d.edt_Faults.set_text("999");
        // Escape cancels a GTK dialog, so none of the three changes above may reach the record.
        test::PressKey(d, GDK_KEY_Escape);
    });
    EXPECT_EQ(TSystem_SASD::Execute(kept), mrCancel);
    sasd::TControls shown;
    test::AnswerDialog([&](Gtk::Dialog& dlg) {
        // The controls are read while the dialog is open and compared once Execute has returned.
        shown = dynamic_cast<TSystem_SASD&>(dlg).ReadControls();
        dlg.response(Gtk::RESPONSE_CANCEL);
    });
    EXPECT_EQ(TSystem_SASD::Execute(kept), mrCancel);
    EXPECT_EQ(shown.edt_NodeID, "SKN+001");
    EXPECT_EQ(shown.spin_VLAN, 2);
    EXPECT_EQ(shown.edt_Faults, "");
    // Four openings, but only the two closed with OK printed anything.
    EXPECT_EQ(ui.Previews, 2);
}

TEST(SystemDialogs, NgReopensWithEveryEntryOfTheLastOk) {
    test::TScriptedSeam ui;
    TRec_NG kept;
    test::AnswerDialog([](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TSystem_NG&>(dlg);
        SetSpinValue(d.spin_Shelf, 2);
        Typed(d.edt_NodeID, "skn+001");
        Typed(d.edt_NodeIP, "192.168.1.91");
        Typed(d.edt_ManIP, "10.1.15.1");
        Typed(d.edt_Mask, "255.255.255.248");
        // Activating the last edit takes the way of an Enter in it. That it presses OK is shown by
        // the mrOk below.
        d.edt_Mask.activate();
    });
    EXPECT_EQ(TSystem_NG::Execute(kept), mrOk);
    test::AnswerDialog([](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TSystem_NG&>(dlg);
        d.edt_ManIP.set_text("");
        test::SendDelete(d);   // the close box
    });
    EXPECT_EQ(TSystem_NG::Execute(kept), mrCancel);
    ng::TControls shown;
    test::AnswerDialog([&](Gtk::Dialog& dlg) {
        shown = dynamic_cast<TSystem_NG&>(dlg).ReadControls();
        dlg.response(Gtk::RESPONSE_CANCEL);
    });
    EXPECT_EQ(TSystem_NG::Execute(kept), mrCancel);
    EXPECT_EQ(shown.spin_Shelf, 2);
    EXPECT_EQ(shown.edt_NodeID, "SKN+001");
    EXPECT_EQ(shown.edt_ManIP, "10.1.15.1");
    EXPECT_EQ(shown.edt_Mask, "255.255.255.248");
    EXPECT_EQ(ui.Previews, 1);
}

// ---------------------------------------------------------------- pasting into any edit

void CollectEntries(GtkWidget* w, gpointer list) {
    // Spin buttons pass this test too, as they are entries, so number fields get the same pastes.
    // Glib::wrap gives the C++ object that belongs to the widget.
    if (GTK_IS_ENTRY(w))
        static_cast<std::vector<Gtk::Entry*>*>(list)->push_back(Glib::wrap(GTK_ENTRY(w)));
    // forall also visits a container's internal children, which foreach would leave out. The same
    // list pointer is handed down at each level.
    if (GTK_IS_CONTAINER(w))
        gtk_container_forall(GTK_CONTAINER(w), CollectEntries, list);
}

// Pastes through the clipboard into every edit of the dialog, as Ctrl+V does.
template <class TDialog>
void PastesKeepTheFirstLine() {
    SCOPED_TRACE(TDialog::kClassName);
    TShown<TDialog> o;
    std::vector<Gtk::Entry*> entries;
    CollectEntries(GTK_WIDGET(o.Dlg->gobj()), &entries);
    EXPECT_GE(entries.size(), 3u);
    auto clipboard = Gtk::Clipboard::get();
    struct { const char* Pasted; const char* Kept; } const cases[] = {
        {"250\r\nSECOND LINE", "250"}, {"250\nX", "250"}, {"250\rX", "250"}, {"\n250", ""}, {"2501", "2501"},
        // The Unicode line and paragraph separators are line breaks too.
        {"250\xe2\x80\xa8X", "250"}, {"250\xe2\x80\xa9X", "250"},
    };
    // More than a label's text may hold: the edit keeps no more than that
    // (GTK itself keeps an entry under 64 KiB), whole characters only.
    std::string euros;
    for (int i = 0; i < 30000; ++i) euros += "\xe2\x82\xac";
    for (Gtk::Entry* e : entries) {
        for (const auto& c : cases) {
            SCOPED_TRACE(e->get_name() + " pasting \"" + c.Pasted + "\"");
            e->set_text("");
            clipboard->set_text(c.Pasted);
            e->paste_clipboard();
            // The paste's request for the text is answered before this one.
            clipboard->wait_for_text();
            Pump();
            EXPECT_EQ(e->get_text(), c.Kept);
        }
        if (GTK_IS_SPIN_BUTTON(e->gobj())) continue;   // numbers only
        SCOPED_TRACE(e->get_name() + " pasting 90,000 bytes");
        e->set_text("");
        clipboard->set_text(euros);
        e->paste_clipboard();
        clipboard->wait_for_text();
        Pump();
        const std::string kept = e->get_text().raw();
        EXPECT_LE(kept.size(), kMaxTextBytes);
        EXPECT_GT(kept.size(), kMaxTextBytes - 16);
        EXPECT_TRUE(euros.starts_with(kept) && kept.size() % 3 == 0);
    }
}

TEST(LabelDialogEdits, APastedTextKeepsItsFirstLineInEveryEditOfEveryDialog) {
    PastesKeepTheFirstLine<TFiber_3MDrawer>();
    PastesKeepTheFirstLine<TFiber_Tails>();
    PastesKeepTheFirstLine<TFiber_IFC>();
    PastesKeepTheFirstLine<TSystem_ATN>();
    PastesKeepTheFirstLine<TSystem_NG>();
    PastesKeepTheFirstLine<TSystem_SASD>();
}

} // namespace
} // namespace qm
