// The main window: side bar, actions, menu, kept records, title, and the
// application's handling of exceptions that escape an event handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include <map>
#include <set>
#include <stdexcept>

#include "about/uVersionInfo.h"
#include "ui/Forms.h"
#include "app/OutlookBar.h"
#include "app/uMain.h"
#include "ui/uReport.h"
#include "gui/GuiTest.h"
#include "support/ScriptedSeam.h"

#include <gdk/gdkkeysyms.h>

namespace qm {
namespace {

// Drives the real main window through the toolkit, mostly with one fixture that holds the window,
// a scripted seam and a count of activations per action. Tables of expected pages, actions and
// menu items are compared with the live widgets; clicks, menu activations and key presses are then
// checked against the counts and the window's visibility. Tests that read mapped state or
// allocated sizes show the window and wait for it first. Later tests cover start values, the
// title, escaped exceptions, forms without a layout and the contrast of the drawn headers.
struct TBarButton {
    const char* Caption;
    const char* Action;
};
// An expected side-bar page; WhiteText tells whether its header must carry the white-caption style
// class.
struct TBarPage {
    const char* Caption;
    bool WhiteText;
    std::vector<TBarButton> Buttons;
};

// Pages and buttons are compared with the live bar by index, so their order here is part of what
// is tested.
const std::vector<TBarPage> kSideBar = {
    {"Fiber Labels (Brother)", true,
     {{"3M Drawer", "act_3mDrawer"}, {"Tails", "act_Tails"}, {"IFC Cable", "act_IfcCable"}}},
    {"System Labels (Brother)", false,
     {{"ATN Shelf", "act_ATNShelf"}, {"NG Shelf", "act_NGShelf"}, {"SAS-D", "act_SASD"}}},
    {"Block Labels (Krone, Quante)", false,
     {{"General 2Mbps", "act_General_2Mbps"}, {"Tie Cable", "act_TieCable"}, {"Martis Subs Ties", "act_MartisSubs"}}},
    {"Misc", true,
     {{"Cable Flags (Brother)", "act_CableFlags"}, {"Simple Labels (Brother)", "act_SimpleLabels"}}},
};

// Actions whose label dialog is built: they open it.
const std::set<std::string> kOpensDialog = {"act_3mDrawer",      "act_Tails",    "act_IfcCable",
                                            "act_ATNShelf",      "act_NGShelf",  "act_SASD",
                                            "act_General_2Mbps", "act_TieCable", "act_MartisSubs",
                                            "act_CableFlags",    "act_SimpleLabels"};

// Members are built in the order they are declared: the scripted seam exists before the window is
// created and is destroyed after it.
class MainWindow : public testing::Test {
protected:
    test::TScriptedSeam ui;
    std::unique_ptr<TMain> form = TMain::Create();
    std::map<std::string, int> runs;  // activations per action

    // Adds a counting handler beside the window's own ones. The name is captured by value, so the
    // handler does not depend on the list entry it came from.
    void SetUp() override {
        for (const TAction& a : form->Actions())
            a.Action->signal_activate().connect([this, n = a.Name](const Glib::VariantBase&) { ++runs[n]; });
    }
    // ASSERT needs a void function and ends only this helper: if the window is never mapped, the
    // failure is recorded and the calling test still goes on.
    void ShowAndWait() {
        form->show();
        ASSERT_TRUE(test::RunUntil([&] { return form->get_mapped(); }));
    }
    // The widget must implement GtkActionable, as buttons and menu items do. GTK gives null for
    // one bound to no action; that becomes an empty text, which the menu table uses for such
    // items.
    std::string Activatable(Gtk::Widget& w) {
        const char* n = gtk_actionable_get_action_name(GTK_ACTIONABLE(w.gobj()));
        return n ? n : "";
    }
};

TEST_F(MainWindow, SideBarPagesButtonsAndBindings) {
    ShowAndWait();
    TOutlookBar& bar = form->OutlookBar();
    EXPECT_EQ(bar.get_allocated_width(), TOutlookBar::kWidth);
    // Has to stop the test on a mismatch, because the loop uses this table's index on the live
    // pages. The button count below is asserted for the same reason.
    ASSERT_EQ(bar.Pages().size(), kSideBar.size());
    for (std::size_t p = 0; p < kSideBar.size(); ++p) {
        const TBarPage& want = kSideBar[p];
        const TOutlookBar::TPage& page = bar.Pages()[p];
        SCOPED_TRACE(want.Caption);
        EXPECT_EQ(page.Caption(), want.Caption);
        EXPECT_EQ(page.Header->get_accessible()->get_name(), want.Caption);
        EXPECT_EQ(page.Header->get_style_context()->has_class("white-caption"), want.WhiteText);
        EXPECT_EQ(page.Header->get_allocated_height(), TOutlookBar::kPageButtonHeight);

        // a click on the header opens this page and closes the others
        page.Header->clicked();
        test::Pump();
        EXPECT_EQ(bar.ActivePage(), static_cast<int>(p));
        for (std::size_t q = 0; q < bar.Pages().size(); ++q)
            EXPECT_EQ(bar.Pages()[q].Content->get_mapped(), q == p) << "page " << q;

        ASSERT_EQ(page.Buttons.size(), want.Buttons.size());
        for (std::size_t b = 0; b < want.Buttons.size(); ++b) {
            Gtk::Button& button = *page.Buttons[b];
            SCOPED_TRACE(want.Buttons[b].Caption);
            EXPECT_EQ(button.get_label(), want.Buttons[b].Caption);
            EXPECT_EQ(button.get_accessible()->get_name(), want.Buttons[b].Caption);
            EXPECT_TRUE(button.get_mapped());
            // Starting from an empty map lets the whole map be compared below: after Tails it must
            // be just {act_Tails: 1}, with nothing left over from 3M Drawer.
            runs.clear();
            // a kind whose dialog exists opens it modally: cancel it
            const bool opensDialog = kOpensDialog.count(want.Buttons[b].Action) > 0;
            if (opensDialog) {
                // Set up before the click, because a dialog run modally from the action's handler
                // keeps clicked() from returning until it is answered.
                test::AnswerDialog([](Gtk::Dialog& d) { d.response(Gtk::RESPONSE_CANCEL); });
            }
            button.clicked();
            test::Pump();
            if (opensDialog) {
                EXPECT_TRUE(test::AnswerWasGiven());
            }
            // exactly its own action, exactly once
            EXPECT_EQ(runs, (std::map<std::string, int>{{want.Buttons[b].Action, 1}}));
        }
        // the page's first button is at its top
        int x = 0, y = 0;
        // Turns the button's own top left corner (0, 0) into the content's coordinates, so y is
        // the gap above the button in pixels.
        page.Buttons.front()->translate_coordinates(*page.Content, 0, 0, x, y);
        EXPECT_LT(y, 20);
    }
}

TEST_F(MainWindow, ActionsWithCategoryCaptionAndHint) {
    struct TRow {
        const char* Name;
        const char* Category;
        const char* Caption;
    };
    // Captions keep the & that marks the mnemonic: Exit is E&xit as an action but E_xit on its
    // menu item.
    const TRow rows[] = {
        {"act_Exit", "File", "E&xit"},
        {"act_About", "File", "About"},
        {"act_3mDrawer", "Fiber", "3M Drawer"},
        {"act_Tails", "Fiber", "Tails"},
        {"act_IfcCable", "Fiber", "IFC Cable"},
        {"act_ATNShelf", "System", "ATN Shelf"},
        {"act_NGShelf", "System", "NG Shelf"},
        {"act_SASD", "System", "SAS-D"},
        {"act_General_2Mbps", "2Mbps", "General 2Mbps"},
        {"act_TieCable", "2Mbps", "Tie Cable"},
        {"act_MartisSubs", "2Mbps", "Martis Subs Ties"},
        {"act_CableFlags", "Misc", "Cable Flags (Brother)"},
        {"act_SimpleLabels", "Misc", "Simple Labels (Brother)"},
    };
    const std::string hint = "Print 9mm labels for 3M drawers including cable/remote site/drawer number";
    // With the counts equal and each row looked up by name, an action added to the window without
    // a row here fails the test.
    ASSERT_EQ(form->Actions().size(), std::size(rows));
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Name);
        const TAction& a = form->Action(r.Name);
        EXPECT_EQ(a.Category, r.Category);
        EXPECT_EQ(a.Caption, r.Caption);
        EXPECT_EQ(a.Hint, std::string(r.Name) == "act_3mDrawer" ? hint : "");
        EXPECT_TRUE(form->ActionList()->has_action(r.Name));
    }
    EXPECT_EQ(form->OutlookBar().Pages()[0].Buttons[0]->get_tooltip_text(), hint);
    // An unknown name must throw; there is no empty action to fall back on.
    EXPECT_THROW(form->Action("act_Nothing"), Exception);
}

TEST_F(MainWindow, MenuItemsAndExit) {
    struct TItem {
        const char* Id;
        const char* Label;
        const char* Action;
    };
    // The part before the dot is the action group's prefix, under which GTK looks up the window's
    // actions. An empty Action means that the item is bound to no named action.
    const TItem items[] = {
        {"mnu_File", "_File", ""},          {"mnu_OpenReport", "_Open report…", ""},
        {"mnu_RecentReports", "_Recent reports", ""},   {"mnu_Exit", "E_xit", "main.act_Exit"},
        {"mnu_Help", "_Help", ""},          {"mnu_Manual", "_Manual", ""},
        {"mnu_Updates", "Check for updates", ""},       {"mnu_About", "About", "main.act_About"},
    };
    for (const TItem& i : items) {
        SCOPED_TRACE(i.Id);
        Gtk::MenuItem* item = nullptr;
        form->Builder()->get_widget(i.Id, item);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->get_label(), i.Label);
        EXPECT_EQ(Activatable(*item), i.Action);
    }
    // A doubled && stands for one plain &, a single & becomes the _ that GTK puts before a
    // mnemonic, and a plain _ is doubled so that GTK does not take it for one.
    EXPECT_EQ(MnemonicCaption("Fish && Chips"), "Fish & Chips");
    EXPECT_EQ(MnemonicCaption("A_B &Go"), "A__B _Go");

    ShowAndWait();
    Gtk::MenuItem* exitItem = nullptr;
    form->Builder()->get_widget("mnu_Exit", exitItem);
    // The menu shows Exit's shortcut, Ctrl+Q, and no other.
    auto shown = [&](const char* id) {
        Gtk::MenuItem* item = nullptr;
        form->Builder()->get_widget(id, item);
        auto* label = dynamic_cast<Gtk::AccelLabel*>(item->get_child());
        int minimum = 0, natural = 0;
        label->get_preferred_width(minimum, natural);   // lays the shortcut's text out
        return label->get_accel_width();
    };
    // The width is 0 for a label without a shortcut, so a clear number of pixels shows that a
    // shortcut's text was laid out.
    EXPECT_GT(shown("mnu_Exit"), 20u);
    EXPECT_EQ(shown("mnu_About"), 0u);
    // Exit Ctrl+Q, Open report… Ctrl+O, Manual F1, shown in the menu.
    const struct {
        const char* Id;
        guint Key;
        GdkModifierType Mods;
    } keys[] = {{"mnu_Exit", GDK_KEY_q, GDK_CONTROL_MASK},
                {"mnu_OpenReport", GDK_KEY_o, GDK_CONTROL_MASK},
                {"mnu_Manual", GDK_KEY_F1, GdkModifierType(0)}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.Id);
        Gtk::MenuItem* item = nullptr;
        form->Builder()->get_widget(k.Id, item);
        ASSERT_NE(item, nullptr);
        // A lower bound than above, since a text as short as F1 has to pass too.
        EXPECT_GT(shown(k.Id), 10u);
        // GTK keeps a widget's shortcuts as closures. The first one is looked up by identity in
        // its accel group, which gives the key, modifiers and flags. Only the list is the caller's
        // to free; the closures and the key found belong to the group.
        GList* closures = gtk_widget_list_accel_closures(GTK_WIDGET(item->gobj()));
        ASSERT_NE(closures, nullptr);
        GtkAccelKey* key = gtk_accel_group_find(
            gtk_accel_group_from_accel_closure(static_cast<GClosure*>(closures->data)),
            [](GtkAccelKey*, GClosure* c, gpointer data) -> gboolean { return c == data; }, closures->data);
        g_list_free(closures);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->accel_key, k.Key);
        EXPECT_EQ(key->accel_mods, k.Mods);
        EXPECT_TRUE(key->accel_flags & GTK_ACCEL_VISIBLE);
    }
    exitItem->activate();
    test::Pump();
    EXPECT_EQ(runs["act_Exit"], 1);
    EXPECT_FALSE(form->get_visible()) << "File > Exit closes the main window";

    // Ctrl+Q does the same.
    ShowAndWait();
    test::SendKey(*form, GDK_KEY_q, GDK_CONTROL_MASK);
    // The count goes on from the menu's activation: Exit only hid the window, so the same form
    // with the same handlers was shown again.
    EXPECT_EQ(runs["act_Exit"], 2);
    EXPECT_FALSE(form->get_visible()) << "Ctrl+Q closes the main window";
}

// Every window of the program carries the desktop entry's icon.
TEST_F(MainWindow, WindowsCarryTheDesktopEntrysIcon) {
    // GTK uses the default name for windows that set no icon of their own.
    EXPECT_STREQ(gtk_window_get_default_icon_name(), "org.quillmark.Quillmark");
}

// Screen readers learn which side-bar page is open: each header is
// expandable, and expanded while its page is open.
TEST_F(MainWindow, SideBarHeadersSayWhichPageIsOpen) {
    ShowAndWait();
    TOutlookBar& bar = form->OutlookBar();
    auto expanded = [](Gtk::Button& header) {
        // The state set comes with a reference that the caller owns, so it is released once both
        // states have been read.
        AtkStateSet* states = atk_object_ref_state_set(header.get_accessible()->gobj());
        const bool expandable = atk_state_set_contains_state(states, ATK_STATE_EXPANDABLE);
        const bool open = atk_state_set_contains_state(states, ATK_STATE_EXPANDED);
        g_object_unref(states);
        EXPECT_TRUE(expandable);
        return open;
    };
    // Each page is opened once and out of order, so the bar is moved both up and down: 2 to 0, 0
    // to 3, 3 to 1.
    for (std::size_t p : {2u, 0u, 3u, 1u}) {
        SCOPED_TRACE(p);
        bar.Pages()[p].Header->clicked();
        test::Pump();
        for (std::size_t q = 0; q < bar.Pages().size(); ++q) {
            // All headers are asked after each click, so one that stays expanded when its page
            // closes is caught as well.
            EXPECT_EQ(expanded(*bar.Pages()[q].Header), q == p) << "header " << q;
            EXPECT_EQ(atk_object_get_role(bar.Pages()[q].Header->get_accessible()->gobj()), ATK_ROLE_PUSH_BUTTON);
        }
    }
}

// With large text the side bar cuts long captions short; those show their
// full caption as a tooltip, and only those.
TEST_F(MainWindow, CutSideBarCaptionsShowInFullAsTooltips) {
    ShowAndWait();
    TOutlookBar& bar = form->OutlookBar();
    auto settings = Gtk::Settings::get_default();
    // The settings object is shared by the whole process; the font is kept here and put back at
    // the end, so that later tests are laid out as before.
    const Glib::ustring font = settings->property_gtk_font_name();
    auto cut = [](Gtk::Button& b) {
        auto* label = dynamic_cast<Gtk::Label*>(b.get_child());
        // Tells whether text was really cut at the present width, not just whether the label is
        // allowed to cut it.
        return label && label->get_layout()->is_ellipsized();
    };
    for (const char* size : {"Sans 10", "Sans 22"}) {
        SCOPED_TRACE(size);
        settings->property_gtk_font_name() = size;
        test::Pump();
        // Laid out anew at the new size (large text cuts some headers short),
        // and each header's tooltip following what it shows.
        const bool large = std::string(size) == "Sans 22";
        // The result is not checked here: if the wait runs out, the checks below say which header
        // differs.
        test::RunUntil([&] {
            std::size_t n = 0;
            for (const TOutlookBar::TPage& page : bar.Pages()) {
                const bool c = cut(*page.Header);
                n += c;
                if (c != page.Header->get_has_tooltip()) return false;
            }
            // At Sans 10 no header may be cut, at Sans 22 at least one must be. Until that holds,
            // the layout of the former size may still be in place.
            return (n > 0) == large;
        });
        std::size_t cutHeaders = 0;
        for (const TOutlookBar::TPage& page : bar.Pages()) {
            SCOPED_TRACE(page.Caption());
            Gtk::Button& h = *page.Header;
            if (cut(h)) {
                ++cutHeaders;
                EXPECT_EQ(h.get_tooltip_text(), page.Caption());
            } else {
                EXPECT_FALSE(h.get_has_tooltip());
            }
            // The accessible name stays the full caption even when the drawn one is cut.
            EXPECT_EQ(h.get_accessible()->get_name(), page.Caption());
        }
        EXPECT_EQ(cutHeaders > 0, std::string(size) == "Sans 22");
        // A button with a hint keeps its hint.
        EXPECT_EQ(bar.Pages()[0].Buttons[0]->get_tooltip_text(),
                  "Print 9mm labels for 3M drawers including cable/remote site/drawer number");
    }
    settings->property_gtk_font_name() = font;
}

TEST_F(MainWindow, KeptRecordsStartAtTheirStartValues) {
    // The first round reads a new window's values, then edits some of them; the second passes only
    // if FormCreate has undone those edits.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "fresh window" : "after FormCreate on edited records");
        EXPECT_EQ(form->F3MDrawer.Route, "OFSO");
        EXPECT_EQ(form->F3MDrawer.Fibers, 24);
        EXPECT_EQ(form->F3MDrawer.RemFibers, 12);
        EXPECT_EQ(form->F3MDrawer.DrawerNo, 2);
        EXPECT_EQ(form->F3MDrawer.StacA, "");
        EXPECT_TRUE(form->F3MDrawer.CableInfo);
        EXPECT_EQ(form->FTails.FirstPort, 0);
        EXPECT_TRUE(form->FTails.SystemTails);
        EXPECT_FALSE(form->FTails.Swapped);
        EXPECT_EQ(form->FIFC.Fibers, 48);
        EXPECT_EQ(form->FIFC.Route, rA);
        EXPECT_EQ(form->FATN.Shelf, 1);
        EXPECT_EQ(form->FNG.NodeIP, "");
        EXPECT_EQ(form->FSASD.Faults, "10214");
        EXPECT_EQ(form->FE1sGeneral.PortsPerCard, 16);
        EXPECT_EQ(form->FE1sGeneral.TotalPorts, 32);
        EXPECT_EQ(form->FE1sGeneral.BlockType, btKrone);
        EXPECT_EQ(form->FTieCable.NumTies, 1);
        EXPECT_EQ(form->FMartisSubs.NumTies, 50);

        // Each edit differs from the start value checked above, for example Fibers 48 to 1 or an
        // empty NodeIP to an address; an edit equal to its start value would prove nothing.
        form->F3MDrawer.Route = "X";
        form->F3MDrawer.StacA = "CBG";
        form->F3MDrawer.CableInfo = false;
        form->FTails.Swapped = true;
        form->FIFC.Fibers = 1;
        form->FNG.NodeIP = "10.0.0.1";
        form->FSASD.Faults = "";
        form->FE1sGeneral.BlockType = btQuanteNC;
        form->FMartisSubs.NumTies = 3;
        // Called directly on the living window, so it has to assign the start values itself and
        // cannot rely on newly built records.
        form->FormCreate();
    }
}

TEST_F(MainWindow, TitleIsSetFromTheVersionEachTimeItIsShown) {
    const std::string title = VersionTitle(TfrmVersionInfo::GetVersion());
    EXPECT_EQ(form->get_title(), "Main") << "the layout's caption until the window is shown";
    ShowAndWait();
    EXPECT_EQ(form->get_title(), title);
    // The expected title comes from the program's own functions, so this pins its fixed part on
    // its own: 9 characters of name, a space and the v make 11.
    EXPECT_EQ(form->get_title().substr(0, 11), "Quillmark v");
    // Spoils the title while the window is up; if it were set only at the first showing, "changed"
    // would still be there after the second.
    form->set_title("changed");
    form->hide();
    test::Pump();
    ShowAndWait();
    EXPECT_EQ(form->get_title(), title);
    int w = 0, h = 0;
    // Asks for the default size and not the present one, which a window manager may change.
    form->get_default_size(w, h);
    EXPECT_EQ(w, 928);
    EXPECT_EQ(h, 400);
}

// An exception that escapes a handler shows its text and the program goes on.
TEST_F(MainWindow, EscapedExceptionReachesTheMessageBoxAndTheLoopGoesOn) {
    struct TCase {
        const char* Name;
        std::function<void()> Throw;
        const char* Text;
    };
    // Three unrelated kinds of exception: in the glibmm that goes with GTK 3, Glib::Error does not
    // derive from std::exception, so a handler for standard exceptions alone would miss the last
    // case.
    const TCase cases[] = {
        {"program failure", [] { throw Exception("\"abc\" is an invalid integer"); }, "\"abc\" is an invalid integer"},
        {"library failure", [] { throw std::out_of_range("index out of range"); }, "index out of range"},
        {"toolkit failure", [] { throw Glib::FileError(Glib::FileError::NO_SUCH_ENTITY, "no such file"); },
         "no such file"},
    };
    ShowAndWait();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ui.Exceptions.clear();
        // a failing handler behind a side-bar button, as a label kind's would be
        auto action = Gio::SimpleAction::create("act_Failing");
        action->signal_activate().connect([&](const Glib::VariantBase&) { c.Throw(); });
        form->ActionList()->add_action(action);
        Gtk::Button& button = *form->OutlookBar().Pages()[0].Buttons[0];
        // Points an existing button at the failing action, so the exception starts inside GTK's
        // own signal handling as it would after a real click. The prefix is needed because the
        // action was added to the window's group.
        gtk_actionable_set_action_name(GTK_ACTIONABLE(button.gobj()), "main.act_Failing");
        button.clicked();
        test::Pump();
        // Comparing the whole list also rules out a second message for the same exception.
        EXPECT_EQ(ui.Exceptions, std::vector<std::string>{c.Text});
        // An idle callback that still gets its turn shows that the main loop goes on dispatching
        // after the exception.
        bool later = false;
        Glib::signal_idle().connect_once([&] { later = true; });
        EXPECT_TRUE(test::RunUntil([&] { return later; }));
        EXPECT_TRUE(form->get_visible());
        // The handler refers to this round's case, so its action is removed before the next round
        // adds another under the same name.
        form->ActionList()->remove_action("act_Failing");
    }
}

TEST(Forms, FormWithoutItsLayoutIsRefusedWithAClearMessage) {
    struct TCase {
        const char* Unit;
        const char* Class;
        std::vector<std::string> Mentions;
    };
    // The first unit has no layout at all. The second has one, but without the class asked for, so
    // its message must name both the class and the layout searched.
    const TCase cases[] = {
        {"uNoSuchUnit", "TNoSuchForm", {"TNoSuchForm", "/org/quillmark/ui/uNoSuchUnit.ui", "missing"}},
        {"uReport", "TNotInThisLayout", {"TNotInThisLayout", "/org/quillmark/ui/uReport.ui"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Class);
        try {
            CreateForm<TReport>(c.Unit, c.Class);
            ADD_FAILURE() << "created without its layout";
        } catch (const Exception& e) {
            // Looks for fragments only, so the wording around them may change.
            for (const std::string& m : c.Mentions)
                EXPECT_NE(std::string(e.what()).find(m), std::string::npos) << e.what();
        }
    }
}

TEST(Forms, ReportHostOwnsTheOneReport) {
    ASSERT_NE(Report, nullptr);
    // Compares addresses, not contents: frxReport() must hand out the host's own member and not a
    // copy.
    EXPECT_EQ(&frxReport(), &Report->frxReport);
    EXPECT_FALSE(Report->get_visible());
}

} // namespace
} // namespace qm

namespace qm {
namespace {

// Relative luminance of an sRGB colour (WCAG 2).
double Luminance(const guint8* p) {
    double l[3];
    for (int i = 0; i < 3; ++i) {
        // Bytes up to 10 (10 / 255 = 0.0392) take the straight part and 11 upwards the power
        // curve. This undoes the sRGB encoding, so that the channels can be added as amounts of
        // light.
        const double c = p[i] / 255.0;
        l[i] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}

// The side bar's headers as drawn on screen: the caption's colour (the
// pixel farthest from the header's own colour, the most frequent one)
// against the header's colour has at least 4.5:1, open or closed.
TEST_F(MainWindow, SideBarHeadersCaptionsHaveAtLeastFourAndAHalfToOneContrast) {
    ShowAndWait();
    TOutlookBar& bar = form->OutlookBar();
    // Pages 0 and 3 have white captions and page 1 does not, so both kinds are measured open as
    // well as closed.
    for (int open : {0, 1, 3}) {
        bar.SetActivePage(open);
        // the new styles take hold with the window's next frames
        Glib::RefPtr<Gdk::FrameClock> clock = form->get_frame_clock();
        ASSERT_TRUE(clock);
        // The wait below ends two counts on: from 7 it needs 9, so a single frame is not enough.
        // The redraw is asked for because an idle window's frame clock may stand still.
        const gint64 frame = clock->get_frame_counter();
        form->queue_draw();
        ASSERT_TRUE(test::RunUntil([&] { return clock->get_frame_counter() > frame + 1; }));
        for (std::size_t p = 0; p < bar.Pages().size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p) + (static_cast<int>(p) == open ? " (open)" : ""));
            Gtk::Button& header = *bar.Pages()[p].Header;
            // the header drawn as the screen shows it, in its current state
            auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, header.get_allocated_width(),
                                                       header.get_allocated_height());
            {
                // Drawing into a surface of its own keeps other windows on the screen out of the
                // picture. The inner block ends the context before the pixels are read.
                auto cr = Cairo::Context::create(surface);
                gtk_widget_draw(GTK_WIDGET(header.gobj()), cr->cobj());
            }
            surface->flush();
            Glib::RefPtr<Gdk::Pixbuf> shot =
                Gdk::Pixbuf::create(surface, 0, 0, surface->get_width(), surface->get_height());
            ASSERT_TRUE(shot);
            // the caption's own box: no frame or highlight line of the button counts as text
            Gtk::Widget* caption = header.get_child();
            ASSERT_NE(caption, nullptr);
            // The picture starts at the header's corner, so the caption's offset within the header
            // is also its position in the picture.
            int lx = 0, ly = 0;
            ASSERT_TRUE(caption->translate_coordinates(header, 0, 0, lx, ly));
            // The header's colour is taken from all its pixels, the caption's only from those
            // inside the caption's box.
            std::map<std::uint32_t, int> counts, inCaption;
            const int n = shot->get_n_channels(), stride = shot->get_rowstride();
            const guint8* px = shot->get_pixels();
            for (int r = 0; r < shot->get_height(); ++r)
                for (int c = 0; c < shot->get_width(); ++c) {
                    // Rows may be padded, so a row starts at a multiple of the stride, not of
                    // width times channels.
                    const guint8* q = px + r * stride + c * n;
                    // Packs the channels into one number used as the map's key: 255, 128, 0
                    // becomes ff8000.
                    const std::uint32_t rgb = (q[0] << 16) | (q[1] << 8) | q[2];
                    ++counts[rgb];
                    if (c >= lx && c < lx + caption->get_allocated_width() && r >= ly &&
                        r < ly + caption->get_allocated_height())
                        ++inCaption[rgb];
                }
            // On a tie the first entry wins, which in this ordered map is the smaller colour
            // value.
            const auto bg = std::max_element(counts.begin(), counts.end(),
                                             [](auto& a, auto& b) { return a.second < b.second; })->first;
            const guint8 bgPx[3] = {guint8(bg >> 16), guint8(bg >> 8), guint8(bg)};
            const double lb = Luminance(bgPx);
            // 1 is the ratio of two equal colours, so a caption that was not drawn stays at 1 and
            // fails.
            double best = 1;
            for (const auto& [rgb, count] : inCaption) {
                const guint8 q[3] = {guint8(rgb >> 16), guint8(rgb >> 8), guint8(rgb)};
                const double lt = Luminance(q);
                // The lighter colour goes on top, so the ratio is never below 1. White on a header
                // of luminance 0.1 gives 1.05 / 0.15 = 7 and passes; on one of 0.2 it gives 1.05 /
                // 0.25 = 4.2 and fails. Smoothed letter edges lie between the two colours and give
                // less, so the maximum finds the caption's full colour.
                best = std::max(best, (std::max(lb, lt) + 0.05) / (std::min(lb, lt) + 0.05));
            }
            // Room for six hex digits and the closing null; the key never has more than 24 bits.
            char bgText[8];
            std::snprintf(bgText, sizeof bgText, "%06x", bg);
            // Puts the measured ratio in the test results even when it passes, under a name of its
            // own for each pair, such as contrast_page2_open1.
            RecordProperty("contrast_page" + std::to_string(p) + "_open" + std::to_string(open),
                           std::string(bgText) + " " + std::to_string(best));
            EXPECT_GE(best, 4.5) << header.get_label();
        }
    }
}

} // namespace
} // namespace qm
