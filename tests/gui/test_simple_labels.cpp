// The simple labels dialog on a real display: its layout, the context menu
// and its two actions with a real clipboard owner in the test's own X server
// (tests/fixtures/clipboard_owner.cpp), an owner that never answers, and OK.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <gdk/gdkkeysyms.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ui/uReport.h"
#include "dialogs/uSimple_Labels.h"
#include "gui/DialogTest.h"
#include "gui/GuiTest.h"
#include "labels/Labels.Pages.h"
#include "report/ReportModel.h"
#include "support/ScriptedSeam.h"

#ifndef QM_CLIPBOARD_OWNER
#error "QM_CLIPBOARD_OWNER: the path of the clipboard owner helper"
#endif

namespace qm {
namespace {

using test::Pump;
using test::RunUntil;
using Texts = std::vector<std::string>;

// Another program holding the clipboard for the length of a test.
class TClipboardOwner {
public:
    TClipboardOwner(const std::string& mode, const std::string& text = "") {
        std::vector<std::string> argv{QM_CLIPBOARD_OWNER, mode};
        if (mode == "text" || mode == "stall") {
            gchar* path = nullptr;
            const int fd = g_file_open_tmp("qm-clip-XXXXXX", &path, nullptr);
            EXPECT_GE(fd, 0);
            close(fd);
            FFile = path;
            g_free(path);
            g_file_set_contents(FFile.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr);
            argv.push_back(FFile);
        }
        int out = -1;
        Glib::spawn_async_with_pipes("", argv, Glib::SPAWN_DO_NOT_REAP_CHILD, Glib::SlotSpawnChildSetup(), &FPid,
                                     nullptr, &out, nullptr);
        // "ready" once it owns the clipboard.
        std::string said;
        char c = 0;
        while (said.find('\n') == std::string::npos && read(out, &c, 1) == 1) said += c;
        close(out);
        EXPECT_EQ(said, "ready\n");
        Pump();
    }
    ~TClipboardOwner() {
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
        Glib::spawn_close_pid(FPid);
        if (!FFile.empty()) g_remove(FFile.c_str());
    }

private:
    Glib::Pid FPid = 0;
    std::string FFile;
};

// A right click on the first row of the list, as the mouse makes it.
void RightClick(Gtk::TreeView& view) {
    GdkEvent* ev = gdk_event_new(GDK_BUTTON_PRESS);
    ev->button.window = GDK_WINDOW(g_object_ref(view.get_bin_window()->gobj()));
    ev->button.send_event = TRUE;
    ev->button.time = GDK_CURRENT_TIME;
    ev->button.x = 10;
    ev->button.y = 5;
    int ox = 0, oy = 0;
    view.get_bin_window()->get_origin(ox, oy);
    ev->button.x_root = ox + 10;
    ev->button.y_root = oy + 5;
    ev->button.button = 3;
    gdk_event_set_device(ev, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_main_do_event(ev);
    gdk_event_free(ev);
}

// Opens the context menu the given way and waits until it comes on screen;
// returns whether Paste and Delete Selected are offered then, as "PD",
// "P-", ... The menu's showing is caught as it happens (its map signal),
// not looked for afterwards: on a loaded X server GTK may take a menu it
// has just shown down again before a later look would see it.
std::string OpenMenu(TSimple_Labels& d, const std::string& how) {
    d.lb_Labels.grab_focus();
    Pump();
    auto item = [&d](const char* name) { return d.Get<Gtk::MenuItem>(name).is_sensitive(); };
    std::string offered;
    sigc::connection shown = d.pup_ListBox.signal_map().connect(
        [&] { offered = std::string(item("mnu_Paste") ? "P" : "-") + (item("mnu_Delete") ? "D" : "-"); });
    if (how == "right click") RightClick(d.lb_Labels);
    else if (how == "Menu key") test::SendKey(d, GDK_KEY_Menu);
    else test::SendKey(d, GDK_KEY_F10, GDK_SHIFT_MASK);
    EXPECT_TRUE(RunUntil([&] { return !offered.empty(); })) << how;
    shown.disconnect();
    return offered;
}

void CloseMenu(TSimple_Labels& d) {
    d.pup_ListBox.popdown();
    Pump();
}

// Chooses an item of the open context menu.
void Choose(TSimple_Labels& d, const char* item) {
    d.Get<Gtk::MenuItem>(item).activate();
    CloseMenu(d);
}

TEST(SimpleLabelsDialog, LayoutOpeningValuesAndTabOrder) {
    test::dialogs::TShown<TSimple_Labels> o;
    TSimple_Labels& d = *o.Dlg;
    EXPECT_EQ(d.get_title(), "Simple Labels (Brother)");
    EXPECT_FALSE(d.get_resizable());
    EXPECT_EQ(d.get_width(), 636);
    EXPECT_EQ(test::dialogs::ControlsHeight(d), 320);
    EXPECT_TRUE(test::dialogs::HasFocus(d, d.cb_PrintEnds));
    EXPECT_EQ(d.Get<Gtk::Label>("lbl_LabelSize").get_text(), "Label Size");
    EXPECT_EQ(d.Get<Gtk::Label>("lbl_LabelSize").get_mnemonic_widget(), &d.cb_PrintEnds);
    EXPECT_EQ(d.Get<Gtk::Label>("lbl_TextMargin").get_text(), "Text Margin");
    EXPECT_EQ(d.Get<Gtk::Label>("lbl_TextMargin").get_mnemonic_widget(), &d.spin_TextMargin);
    EXPECT_EQ(d.Get<Gtk::Label>("lbl_mm").get_text(), "mm");
    EXPECT_EQ(d.spin_TextMargin.get_tooltip_text(), "Add a space to the start and end of the label");
    EXPECT_EQ(test::dialogs::Items(d.cb_PrintEnds), (Texts{"9mm", "12mm"}));
    EXPECT_EQ(d.cb_PrintEnds.get_active_row_number(), 0);
    EXPECT_EQ(SpinValue(d.spin_TextMargin), 1);
    test::dialogs::SpinsAreUnlimited({&d.spin_TextMargin});
    EXPECT_EQ(d.Texts(), Texts{});
    EXPECT_EQ(d.lb_Labels.get_selection()->get_mode(), Gtk::SELECTION_MULTIPLE);
    EXPECT_EQ(std::string(atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(d.lb_Labels.gobj())))), "Labels");
    // The menu holds Paste and Delete Selected, in that order, on the actions.
    const std::vector<Gtk::Widget*> items = d.pup_ListBox.get_children();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(dynamic_cast<Gtk::MenuItem*>(items[0])->get_label(), "Paste");
    EXPECT_EQ(dynamic_cast<Gtk::MenuItem*>(items[1])->get_label(), "Delete Selected");
    EXPECT_EQ(std::string(gtk_actionable_get_action_name(GTK_ACTIONABLE(items[0]->gobj()))), "dlg.act_Paste");
    EXPECT_EQ(std::string(gtk_actionable_get_action_name(GTK_ACTIONABLE(items[1]->gobj()))), "dlg.act_Delete");

    EXPECT_EQ(d.Get<Gtk::Label>("lbl_Code").get_text(), "Code");
    EXPECT_EQ(d.Get<Gtk::Label>("lbl_Code").get_mnemonic_widget(), &d.cb_Code);
    EXPECT_EQ(test::dialogs::Items(d.cb_Code), (Texts{"None", "Code 128", "QR", "Data Matrix"}));
    EXPECT_EQ(d.cb_Code.get_active_row_number(), 0);

    const std::vector<const char*> order{"cb_PrintEnds", "spin_TextMargin", "cb_Code",      "btn_Ok",
                                         "btn_Cancel",   "edt_Label",       "btn_AddLabel", "lb_Labels"};
    EXPECT_EQ(test::dialogs::TabWalk(d, order), std::vector<std::string>(order.begin(), order.end()));
}

TEST(SimpleLabelsDialog, MenuOffersPasteOnlyForTextAndDeleteForAnyItems) {
    test::dialogs::TShown<TSimple_Labels> o;
    TSimple_Labels& d = *o.Dlg;
    // Nobody holds the clipboard; the list is empty.
    EXPECT_EQ(OpenMenu(d, "right click"), "--");
    CloseMenu(d);
    {
        TClipboardOwner image("image");
        EXPECT_EQ(OpenMenu(d, "Menu key"), "--");
        CloseMenu(d);
    }
    d.AddTexts({"A"});
    TClipboardOwner text("text", "X\n");
    for (const char* how : {"right click", "Menu key", "Shift+F10"}) {
        EXPECT_EQ(OpenMenu(d, how), "PD") << how;
        CloseMenu(d);
    }
    // Nothing selected: Delete Selected is offered and removes nothing.
    OpenMenu(d, "right click");
    Choose(d, "mnu_Delete");
    EXPECT_EQ(d.Texts(), Texts{"A"});
}

TEST(SimpleLabelsDialog, PasteSplitsTheClipboardTextAndDeleteRemovesTheSelection) {
    test::dialogs::TShown<TSimple_Labels> o;
    TSimple_Labels& d = *o.Dlg;
    {
        // CR LF, lone CR and LF, an empty line in between, a final break.
        TClipboardOwner owner("text", "A 1\r\nb\r  C  \n\nD\n");
        for (int i = 0; i < 2; ++i) {
            const std::size_t before = d.Texts().size();
            EXPECT_EQ(OpenMenu(d, "right click"), i ? "PD" : "P-");
            Choose(d, "mnu_Paste");
            EXPECT_TRUE(RunUntil([&] { return d.Texts().size() == before + 5; }, 5));
        }
    }
    EXPECT_EQ(d.Texts(), (Texts{"A 1", "b", "  C  ", "", "D", "A 1", "b", "  C  ", "", "D"}));

    // All selected: the list empties. Then the first and third of four
    // selected: the second and fourth stay, in order.
    d.lb_Labels.get_selection()->select_all();
    OpenMenu(d, "right click");
    Choose(d, "mnu_Delete");
    EXPECT_EQ(d.Texts(), Texts{});
    d.AddTexts({"1", "2", "3", "4"});
    d.lb_Labels.get_selection()->select(Gtk::TreeModel::Path("0"));
    d.lb_Labels.get_selection()->select(Gtk::TreeModel::Path("2"));
    OpenMenu(d, "Menu key");
    Choose(d, "mnu_Delete");
    EXPECT_EQ(d.Texts(), (Texts{"2", "4"}));
}

TEST(SimpleLabelsDialog, TypedLabelsAreAddedAndTheListTakesCtrlVAndDelete) {
    test::TScriptedSeam ui;
    test::dialogs::TShown<TSimple_Labels> o;
    TSimple_Labels& d = *o.Dlg;
    // Enter adds what is typed and clears the edit; it does not press OK.
    d.edt_Label.grab_focus();
    test::TypeKeys(d, "RACK A1");
    test::SendKey(d, GDK_KEY_Return);
    EXPECT_TRUE(d.get_visible());
    EXPECT_EQ(d.edt_Label.get_text(), "");
    EXPECT_TRUE(test::dialogs::HasFocus(d, d.edt_Label));
    test::TypeKeys(d, "rack b2");
    d.btn_AddLabel.clicked();
    // An empty edit adds nothing.
    d.btn_AddLabel.clicked();
    test::SendKey(d, GDK_KEY_Return);
    EXPECT_EQ(d.Texts(), (Texts{"RACK A1", "rack b2"}));
    EXPECT_EQ(ui.Previews, 0);

    // Ctrl+V in the list pastes as the menu's Paste.
    {
        TClipboardOwner owner("text", "X\r\nY\n");
        d.lb_Labels.grab_focus();
        Pump();
        test::SendKey(d, GDK_KEY_v, GDK_CONTROL_MASK);
        EXPECT_TRUE(RunUntil([&] { return d.Texts().size() == 4; }, 5));
    }
    EXPECT_EQ(d.Texts(), (Texts{"RACK A1", "rack b2", "X", "Y"}));
    // Delete removes the selected rows.
    d.lb_Labels.get_selection()->unselect_all();
    d.lb_Labels.get_selection()->select(Gtk::TreeModel::Path("1"));
    d.lb_Labels.get_selection()->select(Gtk::TreeModel::Path("2"));
    d.lb_Labels.grab_focus();
    test::SendKey(d, GDK_KEY_Delete);
    EXPECT_EQ(d.Texts(), (Texts{"RACK A1", "Y"}));
}

TEST(SimpleLabelsDialog, OwnerThatNeverAnswersStopsNeitherTheMenuNorTheDialog) {
    test::TScriptedSeam ui;
    test::dialogs::TShown<TSimple_Labels> o;
    TSimple_Labels& d = *o.Dlg;
    {
        TClipboardOwner silent("silent");
        // It never answers: the menu opens all the same, without Paste.
        EXPECT_EQ(OpenMenu(d, "right click"), "--");
        CloseMenu(d);
    }
    // This one says it has text but never hands it over.
    TClipboardOwner stall("stall", "never\n");
    EXPECT_EQ(OpenMenu(d, "Menu key"), "P-");
    Choose(d, "mnu_Paste");
    d.AddTexts({"typed on"});
    Pump();
    // The dialog goes on: OK builds what the list holds.
    d.Get<Gtk::Button>("btn_Ok").clicked();
    Pump();
    EXPECT_EQ(ui.Previews, 1);
    EXPECT_EQ(d.Texts(), Texts{"typed on"});
}

TEST(SimpleLabelsDialog, OkBuildsOnePagePerItemOrNothingForAnEmptyList) {
    test::TScriptedSeam ui;
    frxReport().Clear();
    AddTextLabel9mm(frxReport(), "the last job", 16);

    // Empty list: closes with OK, the report is left alone, no preview.
    test::AnswerDialog([](Gtk::Dialog& dlg) { dynamic_cast<TSimple_Labels&>(dlg).Get<Gtk::Button>("btn_Ok").clicked(); });
    EXPECT_EQ(TSimple_Labels::Execute(), mrOk);
    EXPECT_EQ(ui.Previews, 0);
    EXPECT_EQ(frxReport().PageCount(), 1u);

    Texts pages;
    ui.OnPreview = [&pages](TfrxReport& r) {
        for (const auto& p : r.Pages())
            pages.push_back(std::to_string(static_cast<int>(p->PaperHeight)) + "|" + p->Memos()[0]->Text + "|" +
                            std::to_string(static_cast<int>(p->Memos()[0]->Font.Size)));
    };
    test::AnswerDialog([](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TSimple_Labels&>(dlg);
        d.AddTexts({"B", "", "a"});
        d.cb_PrintEnds.set_active(1);
        d.Get<Gtk::Button>("btn_Ok").clicked();
    });
    EXPECT_EQ(TSimple_Labels::Execute(), mrOk);
    EXPECT_EQ(pages, (Texts{"12|B|30", "12||30", "12|a|30"}));

    // Escape cancels; the next opening is empty again.
    std::size_t items = 99;
    test::AnswerDialog([&items](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TSimple_Labels&>(dlg);
        items = d.Texts().size();
        test::PressKey(d, GDK_KEY_Escape);
    });
    EXPECT_EQ(TSimple_Labels::Execute(), mrCancel);
    EXPECT_EQ(items, 0u);
}

TEST(SimpleLabelsDialog, ListOverThePageLimitIsRefusedAndTheDialogStaysWithItsList) {
    test::TScriptedSeam ui;
    frxReport().Clear();
    AddTextLabel9mm(frxReport(), "the last job", 16);
    test::dialogs::TShown<TSimple_Labels> o;
    TSimple_Labels& d = *o.Dlg;
    d.AddTexts(Texts(TfrxReport::kMaxPages + 1, "X"));
    d.Get<Gtk::Button>("btn_Ok").clicked();
    Pump();
    ASSERT_EQ(ui.Exceptions.size(), 1u);
    EXPECT_NE(ui.Exceptions[0].find("at most 100000 pages"), std::string::npos) << ui.Exceptions[0];
    EXPECT_EQ(ui.Previews, 0);
    EXPECT_TRUE(d.get_visible());
    EXPECT_EQ(d.Texts().size(), TfrxReport::kMaxPages + 1);
    ASSERT_EQ(frxReport().PageCount(), 1u);
    EXPECT_EQ(frxReport().Page(0).Memos()[0]->Text, "the last job");
}

// The code's choice: a code before each label's text, kept from one OK to
// the next opening (not after Cancel); a label whose code cannot be printed
// is refused with the focus on the choice and nothing built.
TEST(SimpleLabelsDialog, CodeChoicePutsACodeOnEveryLabelAndIsKeptAfterOk) {
    test::TScriptedSeam ui;
    frxReport().Clear();
    std::vector<std::string> codes;
    ui.OnPreview = [&codes](TfrxReport& r) {
        for (const auto& p : r.Pages())
            codes.push_back(p->Codes().empty() ? "-" : std::string(SymbologyKey(p->Codes()[0]->Symbology())) + "|" +
                                                          p->Codes()[0]->Data());
    };
    test::AnswerDialog([](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TSimple_Labels&>(dlg);
        d.AddTexts({"ODF 3", "CBG-KBTX OFSO 0001 (24)"});
        d.cb_Code.set_active(2);
        d.Get<Gtk::Button>("btn_Ok").clicked();
    });
    EXPECT_EQ(TSimple_Labels::Execute(), mrOk);
    EXPECT_EQ(codes, (Texts{"qr|ODF 3", "qr|CBG-KBTX OFSO 0001 (24)"}));

    // Kept: the next opening shows QR; Cancel after choosing Code 128 keeps QR.
    int shown = -1;
    test::AnswerDialog([&shown](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TSimple_Labels&>(dlg);
        shown = d.cb_Code.get_active_row_number();
        d.cb_Code.set_active(1);
        test::PressKey(d, GDK_KEY_Escape);
    });
    EXPECT_EQ(TSimple_Labels::Execute(), mrCancel);
    EXPECT_EQ(shown, 2);

    // Code 128 cannot carry an Omega: refused, the dialog stays with its list.
    codes.clear();
    test::dialogs::TShown<TSimple_Labels> o;
    TSimple_Labels& d = *o.Dlg;
    EXPECT_EQ(d.cb_Code.get_active_row_number(), 2);
    d.AddTexts({"ODF 3", "Ω 12"});
    d.cb_Code.set_active(1);
    d.Get<Gtk::Button>("btn_Ok").clicked();
    Pump();
    EXPECT_EQ(ui.LastMessage(), "Label 2 (\"Ω 12\"): Code 128 cannot encode \"Ω 12\": invalid character in input "
                                "data (ISO/IEC 8859-1 only).");
    EXPECT_TRUE(d.get_visible());
    EXPECT_TRUE(test::dialogs::HasFocus(d, d.cb_Code));
    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(d.Texts(), (Texts{"ODF 3", "Ω 12"}));
    // None again for the tests after this one.
    d.cb_Code.set_active(0);
    d.Get<Gtk::Button>("btn_Ok").clicked();
    Pump();
}

} // namespace
} // namespace qm
