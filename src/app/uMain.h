// The main window: the side bar of label kinds, the menu, the actions that
// start each label job, and the kept entry records of the label kinds.
#pragma once

#include <gtkmm.h>
#include <memory>
#include <string>
#include <vector>

#include "labels/Labels.Types.h"
#include "preview/RecentReports.h"

namespace qm {

class TOutlookBar;
class TStartPage;
class TMain;

// One action of the main window. Its Gio action lives in the window's action
// group "main" under the same name, so widgets bind to it as "main.<Name>".
struct TAction {
    std::string Name;
    std::string Category;
    std::string Caption;   // with '&' before the mnemonic letter
    std::string Hint;
    void (TMain::*Handler)() = nullptr;
    Glib::RefPtr<Gio::SimpleAction> Action;

    void Execute() const { Action->activate(); }
};

// "E&xit" -> "E_xit" (GTK's mnemonic marker); "&&" stays a literal '&'.
std::string MnemonicCaption(const std::string& caption);

class TMain : public Gtk::Window {
public:
    static constexpr const char* kUnitName = "uMain";
    static constexpr const char* kClassName = "TMain";

    TMain(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder);
    ~TMain() override;

    // Creates the window from its layout resource.
    static std::unique_ptr<TMain> Create();

    // The kept records, in this order.
    TRec_3MDrawer F3MDrawer;
    TRec_Tails FTails;
    TRec_IFC FIFC;
    TRec_ATN FATN;
    TRec_NG FNG;
    TRec_SASD FSASD;
    TRec_E1sGeneral FE1sGeneral;
    TRec_TieCable FTieCable;
    TRec_MartisSubs FMartisSubs;

    const std::vector<TAction>& Actions() const { return FActions; }
    // The action of that name; throws qm::Exception when there is none.
    const TAction& Action(const std::string& name) const;
    const Glib::RefPtr<Gio::SimpleActionGroup>& ActionList() const { return FActionList; }
    TOutlookBar& OutlookBar() const { return *FOutlookBar; }
    TStartPage& StartPage() const { return *FStartPage; }
    const Glib::RefPtr<Gtk::Builder>& Builder() const { return FBuilder; }

    // Event handlers.
    void FormCreate();
    void FormShow();
    void act_ExitExecute();
    void act_AboutExecute();
    void act_3mDrawerExecute();
    void act_TailsExecute();
    void act_IfcCableExecute();
    void act_ATNShelfExecute();
    void act_NGShelfExecute();
    void act_SASDExecute();
    void act_General_2MbpsExecute();
    void act_TieCableExecute();
    void act_MartisSubsExecute();
    void act_CableFlagsExecute();
    void act_SimpleLabelsExecute();
    void mnu_UpdatesClick();
    // File › Open report… (Ctrl+O): a file chooser, then the preview.
    void mnu_OpenReportClick();
    // Help › Manual (F1).
    void mnu_ManualClick();
    // File › Recent reports anew, from the desktop's recent files.
    void FillRecentMenu();

private:
    Glib::RefPtr<Gtk::Builder> FBuilder;
    Glib::RefPtr<Gio::SimpleActionGroup> FActionList;
    std::vector<TAction> FActions;
    TOutlookBar* FOutlookBar = nullptr;
    TStartPage* FStartPage = nullptr;
    sigc::connection FRecentChanged;
    std::vector<TRecentReport> FRecentMenu;   // what File › Recent reports lists
    bool FRecentMenuBuilt = false;

    void CreateActions();
    void LinkActions();
};

} // namespace qm
