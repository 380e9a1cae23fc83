/*
 * Builds the main window from its layout and starts the label jobs. Rows of a static table become
 * Gio actions in the window's action group, and the side bar buttons, menu items and start page
 * reach the handlers through those actions by name. The handlers for fibre, system and 2Mbps
 * labels pass a record held in the window to the job's dialog. The recent reports menu and the
 * start page are refreshed separately, on focus, after jobs or when the desktop's recent list
 * changes.
 */
#include "app/uMain.h"

#include "about/uVersionInfo.h"
#include "ui/Forms.h"
#include "app/Manual.h"
#include "app/OutlookBar.h"
#include "app/StartPage.h"
#include "ui/uReport.h"
#include <sigc++/adaptors/track_obj.h>

#include "dialogs/uBlocks_MartisSubs.h"
#include "dialogs/uCable_Flags.h"
#include "dialogs/uE1s_General.h"
#include "dialogs/uE1s_TieCable.h"
#include "dialogs/uFiber_3MDrawer.h"
#include "dialogs/uFiber_IFC.h"
#include "dialogs/uFiber_Tails.h"
#include "dialogs/uSimple_Labels.h"
#include "dialogs/uSystem_ATN.h"
#include "dialogs/uSystem_NG.h"
#include "dialogs/uSystem_SASD.h"
#include "preview/PreviewWindow.h"
#include "preview/RecentReports.h"
#include "report/Seam.h"
#include "update/gtk/GtkUpdateHost.h"

namespace qm {

// Reads left to right and looks one character ahead, so "R&&D_x &Go" becomes "R&D__x _Go". A real
// underscore is doubled because GTK would otherwise take it for the mnemonic marker. A lone '&' at
// the very end becomes '_'.
std::string MnemonicCaption(const std::string& caption) {
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        const char c = caption[i];
        if (c == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                // Steps over the second '&' of the pair, which would otherwise be read as a marker
                // of its own.
                ++i;
            } else {
                out += '_';
            }
        } else if (c == '_') {
            out += "__";
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

struct TActionDef {
    const char* Name;
    const char* Category;
    const char* Caption;
    const char* Hint;
    void (TMain::*Handler)();
};

// The names here are what the layout's widgets bind to. A widget that LinkActions visits and that
// is bound to a "main." name without a row here makes the constructor throw.
const TActionDef kActions[] = {
    {"act_Exit", "File", "E&xit", "", &TMain::act_ExitExecute},
    {"act_About", "File", "About", "", &TMain::act_AboutExecute},
    {"act_3mDrawer", "Fiber", "3M Drawer",
     "Print 9mm labels for 3M drawers including cable/remote site/drawer number", &TMain::act_3mDrawerExecute},
    {"act_Tails", "Fiber", "Tails", "", &TMain::act_TailsExecute},
    {"act_IfcCable", "Fiber", "IFC Cable", "", &TMain::act_IfcCableExecute},
    {"act_ATNShelf", "System", "ATN Shelf", "", &TMain::act_ATNShelfExecute},
    {"act_NGShelf", "System", "NG Shelf", "", &TMain::act_NGShelfExecute},
    {"act_SASD", "System", "SAS-D", "", &TMain::act_SASDExecute},
    {"act_General_2Mbps", "2Mbps", "General 2Mbps", "", &TMain::act_General_2MbpsExecute},
    {"act_TieCable", "2Mbps", "Tie Cable", "", &TMain::act_TieCableExecute},
    {"act_MartisSubs", "2Mbps", "Martis Subs Ties", "", &TMain::act_MartisSubsExecute},
    {"act_CableFlags", "Misc", "Cable Flags (Brother)", "", &TMain::act_CableFlagsExecute},
    {"act_SimpleLabels", "Misc", "Simple Labels (Brother)", "", &TMain::act_SimpleLabelsExecute},
};

constexpr const char* kGroup = "main";

// The action a widget is bound to ("main.act_Tails" -> "act_Tails"), or "".
std::string BoundAction(Gtk::Widget& w) {
    const char* detailed = gtk_actionable_get_action_name(GTK_ACTIONABLE(w.gobj()));
    if (!detailed)
        return {};
    // The dot belongs to the prefix, so a group whose name merely begins with "main" does not
    // match.
    const std::string prefix = std::string(kGroup) + ".";
    const std::string name = detailed;
    // Searching backwards from position 0 tests the start of the string only. A name from another
    // group, such as "app.quit", yields "".
    return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : std::string();
}

} // namespace

TMain::TMain(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder)
    : Gtk::Window(obj), FBuilder(builder), FActionList(Gio::SimpleActionGroup::create()) {
    // This must come before LinkActions, which looks bound names up in FActions and throws when
    // one is not there.
    CreateActions();
    insert_action_group(kGroup, FActionList);
    builder->get_widget_derived("OutlookBar", FOutlookBar);
    if (!FOutlookBar)
        throw Exception("The layout of TMain has no OutlookBar");
    LinkActions();

    // The desktop entry's icon for every window of the program.
    Gtk::Window::set_default_icon_name("org.quillmark.Quillmark");
    // Ctrl+Q quits, as everywhere on the desktop; the menu shows it.
    // Ctrl+O opens a saved report and F1 the manual.
    auto accels = Gtk::AccelGroup::create();
    add_accel_group(accels);
    // An entry without a handler gets only its accelerator here, and one with key 0 gets only its
    // handler. An id that the layout lacks is skipped.
    const struct {
        const char* Id;
        guint Key;
        Gdk::ModifierType Mods;
        void (TMain::*Handler)();
    } items[] = {{"mnu_Exit", GDK_KEY_q, Gdk::CONTROL_MASK, nullptr},
                 {"mnu_OpenReport", GDK_KEY_o, Gdk::CONTROL_MASK, &TMain::mnu_OpenReportClick},
                 {"mnu_Manual", GDK_KEY_F1, Gdk::ModifierType(0), &TMain::mnu_ManualClick},
                 {"mnu_Updates", 0, Gdk::ModifierType(0), &TMain::mnu_UpdatesClick}};
    for (const auto& i : items) {
        Gtk::MenuItem* item = nullptr;
        builder->get_widget(i.Id, item);
        if (!item)
            continue;
        if (i.Key)
            item->add_accelerator("activate", accels, i.Key, i.Mods, Gtk::ACCEL_VISIBLE);
        if (i.Handler)
            item->signal_activate().connect(sigc::mem_fun(*this, i.Handler));
    }

    // The start page fills what the side bar leaves.
    Gtk::Box* client = nullptr;
    builder->get_widget("pnl_Empty", client);
    if (client) {
        // After a job or a preview the list is read anew: a file may have
        // gone meanwhile, and it says so at once.
        FStartPage = Gtk::make_managed<TStartPage>(
            [this](const std::string& action) {
                // Activation runs the handler before it returns, so the refresh sees the state the
                // job left behind.
                Action(action).Execute();
                FStartPage->Refresh();
            },
            [this](const std::string& path) {
                OpenReportFile(path);
                FStartPage->Refresh();
            });
        client->pack_start(*FStartPage, true, true);
        signal_focus_in_event().connect([this](GdkEventFocus*) {
            FStartPage->Refresh();
            FillRecentMenu();
            // False lets the focus event go on to other handlers.
            return false;
        });
    }
    FillRecentMenu();
    // The connection is kept because the recent manager is shared by the whole process and
    // outlives the window, while the lambda holds a plain pointer to it.
    FRecentChanged = Gtk::RecentManager::get_default()->signal_changed().connect([this] { FillRecentMenu(); });
    signal_show().connect(sigc::mem_fun(*this, &TMain::FormShow));

    FormCreate();
    if (!Main)
        Main = this;  // the first main window created is the program's main form
}

TMain::~TMain() {
    // Without this, a later change to the recent files would call into a destroyed window.
    FRecentChanged.disconnect();
    // A second window leaves the pointer to the first one alone when it goes.
    if (Main == this)
        Main = nullptr;
}

std::unique_ptr<TMain> TMain::Create() {
    // GtkBuilder can only create widgets of types already registered, so this precedes loading the
    // layout.
    TOutlookBar::RegisterTypes();
    return CreateForm<TMain>(kUnitName, kClassName);
}

void TMain::CreateActions() {
    for (const TActionDef& d : kActions) {
        TAction a{d.Name, d.Category, d.Caption, d.Hint, d.Handler, Gio::SimpleAction::create(d.Name)};
        auto handler = d.Handler;
        // The lambda holds its own copy of the handler, not a reference to the local action, which
        // is moved into the vector below.
        a.Action->signal_activate().connect([this, handler](const Glib::VariantBase&) { (this->*handler)(); });
        FActionList->add_action(a.Action);
        FActions.push_back(std::move(a));
    }
}

// Widgets bound to an action take its caption and its hint, as action links do.
void TMain::LinkActions() {
    // Buttons bound to no action of this window keep the caption and tooltip from the layout. The
    // caption is passed on with its '&', unlike the menu items below, whose captions are converted
    // first.
    for (const TOutlookBar::TPage& page : FOutlookBar->Pages())
        for (Gtk::Button* b : page.Buttons) {
            const std::string name = BoundAction(*b);
            if (name.empty())
                continue;
            const TAction& a = Action(name);
            TOutlookBar::SetCaption(*b, a.Caption);
            if (!a.Hint.empty())
                b->set_tooltip_text(a.Hint);
        }
    for (const char* id : {"mnu_Exit", "mnu_About"}) {
        Gtk::MenuItem* item = nullptr;
        FBuilder->get_widget(id, item);
        if (!item)
            continue;
        const std::string name = BoundAction(*item);
        if (name.empty())
            continue;
        const TAction& a = Action(name);
        // The label is in GTK's underscore form, which shows as a mnemonic only with this set.
        item->set_use_underline(true);
        item->set_label(MnemonicCaption(a.Caption));
        if (!a.Hint.empty())
            item->set_tooltip_text(a.Hint);
    }
}

// The reference points into FActions, which is filled once during construction and not changed
// afterwards, so it holds for the window's lifetime.
const TAction& TMain::Action(const std::string& name) const {
    for (const TAction& a : FActions)
        if (a.Name == name)
            return a;
    throw Exception("The main window has no action " + name);
}

// Puts the kept records back to their defaults. The constructor calls it once; another call would
// drop whatever they hold by then.
void TMain::FormCreate() {
    F3MDrawer = TRec_3MDrawer{};
    FTails = TRec_Tails{};
    FIFC = TRec_IFC{};
    FATN = TRec_ATN{};
    FNG = TRec_NG{};
    FSASD = TRec_SASD{};
    FE1sGeneral = TRec_E1sGeneral{};
    FTieCable = TRec_TieCable{};
    FMartisSubs = TRec_MartisSubs{};
}

void TMain::FormShow() { set_title(VersionTitle(TfrmVersionInfo::GetVersion())); }

// Goes through the normal close request, so delete-event handlers still get their say, as with the
// title bar's button.
void TMain::act_ExitExecute() { close(); }

void TMain::act_AboutExecute() { TfrmVersionInfo::Execute(); }

// The record is a member of the window, so it outlives a single run of the dialog. The handlers
// below that pass a record follow the same pattern.
void TMain::act_3mDrawerExecute() {
    TFiber_3MDrawer::Execute(F3MDrawer);
}

void TMain::act_TailsExecute() {
    TFiber_Tails::Execute(FTails);
}

void TMain::act_IfcCableExecute() {
    TFiber_IFC::Execute(FIFC);
}

void TMain::act_ATNShelfExecute() {
    TSystem_ATN::Execute(FATN);
}

void TMain::act_NGShelfExecute() {
    TSystem_NG::Execute(FNG);
}

void TMain::act_SASDExecute() {
    TSystem_SASD::Execute(FSASD);
}

void TMain::act_General_2MbpsExecute() {
    TE1s_General::Execute(FE1sGeneral);
}

void TMain::act_TieCableExecute() {
    TE1s_TieCable::Execute(FTieCable);
}

void TMain::act_MartisSubsExecute() {
    TBlocks_MartisSubs::Execute(FMartisSubs);
}

// This job and the next take no record, so the window keeps nothing for them.
void TMain::act_CableFlagsExecute() { TCable_Flags::Execute(); }
void TMain::act_SimpleLabelsExecute() { TSimple_Labels::Execute(); }

void TMain::mnu_OpenReportClick() {
    const std::string path = AskReportFile(*this);
    if (!path.empty())
        OpenReportFile(path);
    // The start page is null when the layout has no "pnl_Empty" box.
    if (FStartPage)
        FStartPage->Refresh();
}

void TMain::mnu_ManualClick() { ShowManual(this); }

void TMain::FillRecentMenu() {
    Gtk::MenuItem* recent = nullptr;
    FBuilder->get_widget("mnu_RecentReports", recent);
    Gtk::Menu* menu = recent ? recent->get_submenu() : nullptr;
    if (!menu)
        return;
    // Made anew only when the list changed: never under an item being chosen.
    std::vector<TRecentReport> reports = RecentReports();
    // The flag matters on the first call: FRecentMenu starts empty, so an empty list would look
    // unchanged and the "No recent reports" entry would not be added.
    if (FRecentMenuBuilt && TStartPage::SameReports(reports, FRecentMenu))
        return;
    FRecentMenuBuilt = true;
    FRecentMenu = reports;
    // The children come as a separate list, so deleting the items does not disturb the loop.
    for (Gtk::Widget* child : menu->get_children())
        delete child;
    for (const TRecentReport& r : reports) {
        auto* item = Gtk::make_managed<Gtk::MenuItem>(TStartPage::RecentCaption(r));
        item->set_tooltip_text(r.Path);
        item->signal_activate().connect([this, r] {
            // Opening waits until the menu item's signal has finished, since it may change the
            // recent list and so rebuild the menu, deleting the item whose handler is running.
            // track_obj drops the pending call if the window is destroyed first. The report is
            // captured by value because the local list is gone by then.
            Glib::signal_idle().connect_once(sigc::track_obj([this, r] { FStartPage->OpenRecent(r); }, *this));
        });
        menu->append(*item);
    }
    if (reports.empty()) {
        auto* none = Gtk::make_managed<Gtk::MenuItem>("No recent reports");
        none->set_sensitive(false);
        menu->append(*none);
    }
    menu->show_all();
}

void TMain::mnu_UpdatesClick() {
    // Declared before the updater that uses it, so it is destroyed after it.
    TGtkUpdateHost host(*this);
    update::TUpdater updater(host, update::UpdateSettings(), TfrmVersionInfo::GetVersion());
    updater.CheckForUpdates();  // closes this window once the install script runs
}

} // namespace qm
