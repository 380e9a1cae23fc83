#include "dialogs/uSimple_Labels.h"

#include "ui/uReport.h"
#include "labels/Simple.Labels.h"
#include "report/Seam.h"

#include <algorithm>

namespace qm {

namespace {

// The "Code" entry, kept for the rest of the run as the main window keeps
// the other kinds' entries.
int& KeptCode() {
    static int code = 0;
    return code;
}

} // namespace

// One question to the clipboard: which dialog asked, and which menu opening
// it was for.
struct TSimple_Labels::TRequest {
    std::weak_ptr<TSimple_Labels*> Dialog;
    unsigned MenuRequest = 0;

    TSimple_Labels* Alive() const {
        const auto d = Dialog.lock();
        return d ? *d : nullptr;
    }
};

TSimple_Labels::TSimple_Labels(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder)
    : TLabelDialogNoRec(obj, builder),
      cb_PrintEnds(Get<Gtk::ComboBoxText>("cb_PrintEnds")),
      spin_TextMargin(Get<Gtk::SpinButton>("spin_TextMargin")),
      cb_Code(Get<Gtk::ComboBoxText>("cb_Code")),
      lb_Labels(Get<Gtk::TreeView>("lb_Labels")),
      edt_Label(Get<Gtk::Entry>("edt_Label")),
      btn_AddLabel(Get<Gtk::Button>("btn_AddLabel")),
      pup_ListBox(Get<Gtk::Menu>("pup_ListBox")),
      act_Paste(Gio::SimpleAction::create("act_Paste")),
      act_Delete(Gio::SimpleAction::create("act_Delete")),
      FItems(Glib::RefPtr<Gtk::ListStore>::cast_dynamic(builder->get_object("store_Labels"))),
      FSelf(std::make_shared<TSimple_Labels*>(this)) {
    if (!FItems)
        throw Exception("The layout of TSimple_Labels has no store_Labels");
    MakeUnlimited(spin_TextMargin);
    SetTabOrder("grid_Main", {&cb_PrintEnds, &Control("box_TextMargin"), &cb_Code,
                              &Control("box_OkCancel"), &Control("box_AddLabel"), &Control("scroll_Labels")});
    cb_Code.set_active(KeptCode());
    // Enter in the label's edit adds it, rather than pressing OK.
    edt_Label.set_activates_default(false);
    edt_Label.signal_activate().connect(sigc::mem_fun(*this, &TSimple_Labels::btn_AddLabelClick));
    btn_AddLabel.signal_clicked().connect(sigc::mem_fun(*this, &TSimple_Labels::btn_AddLabelClick));
    lb_Labels.signal_key_press_event().connect(sigc::mem_fun(*this, &TSimple_Labels::lb_LabelsKeyPress), false);

    // The actions of the context menu (category "Edit"), with no shortcut keys.
    auto actions = Gio::SimpleActionGroup::create();
    act_Paste->signal_activate().connect([this](const Glib::VariantBase&) { act_PasteExecute(); });
    act_Delete->signal_activate().connect([this](const Glib::VariantBase&) { act_DeleteExecute(); });
    actions->add_action(act_Paste);
    actions->add_action(act_Delete);
    insert_action_group("dlg", actions);
    // Attached to the list, the menu finds the actions through the dialog.
    pup_ListBox.attach_to_widget(lb_Labels);

    lb_Labels.signal_button_press_event().connect(sigc::mem_fun(*this, &TSimple_Labels::lb_LabelsButtonPress),
                                                  false);
    lb_Labels.signal_popup_menu().connect([this] {
        PopupMenu(nullptr);
        return true;
    });
    signal_show().connect(sigc::mem_fun(*this, &TSimple_Labels::FormShow), false);
}

TSimple_Labels::~TSimple_Labels() {
    *FSelf = nullptr;
    FMenuWait.disconnect();
    if (FTrigger)
        gdk_event_free(FTrigger);
    pup_ListBox.popdown();
    pup_ListBox.detach();
}

void TSimple_Labels::FormShow() { cb_PrintEnds.grab_focus(); }

bool TSimple_Labels::lb_LabelsButtonPress(GdkEventButton* event) {
    if (!gdk_event_triggers_context_menu(reinterpret_cast<GdkEvent*>(event)))
        return false;
    // The selection stays as it is: the menu works on it.
    PopupMenu(reinterpret_cast<GdkEvent*>(event));
    return true;
}

void TSimple_Labels::pup_ListBoxPopup() {
    act_Delete->set_enabled(FItems->children().size() > 0);
    act_Paste->set_enabled(false);
    auto* req = new TRequest{FSelf, ++FMenuRequest};
    gtk_clipboard_request_targets(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), &TSimple_Labels::OnTargets, req);
}

void TSimple_Labels::PopupMenu(const GdkEvent* trigger) {
    FMenuWait.disconnect();
    if (FTrigger)
        gdk_event_free(FTrigger);
    // The keyboard's menu is placed over the list, but GTK still wants the
    // key press that asked for it.
    FAtPointer = trigger != nullptr;
    FTrigger = trigger ? gdk_event_copy(trigger) : gtk_get_current_event();
    FMenuWaiting = true;
    // The answer may come at once (the clipboard is this program's own) or
    // not at all: the menu opens with the answer or when the wait is over.
    FMenuWait = Glib::signal_timeout().connect(
        [this] {
            ShowWaitingMenu();
            return false;
        },
        kClipboardWaitMs);
    pup_ListBoxPopup();
}

void TSimple_Labels::OnTargets(GtkClipboard*, GdkAtom* atoms, gint count, gpointer data) {
    std::unique_ptr<TRequest> req(static_cast<TRequest*>(data));
    if (TSimple_Labels* d = req->Alive())
        d->TargetsArrived(req->MenuRequest, atoms && gtk_targets_include_text(atoms, count));
}

void TSimple_Labels::TargetsArrived(unsigned request, bool hasText) {
    if (request != FMenuRequest)
        return;   // an answer for an earlier opening of the menu
    act_Paste->set_enabled(hasText);
    // Opened from the main loop, not from inside the clipboard's answer:
    // the menu takes the pointer with the event that asked for it.
    if (FMenuWaiting) {
        FMenuWait.disconnect();
        FMenuWait = Glib::signal_idle().connect([this] {
            ShowWaitingMenu();
            return false;
        });
    }
}

void TSimple_Labels::ShowWaitingMenu() {
    if (!FMenuWaiting)
        return;
    FMenuWaiting = false;
    FMenuWait.disconnect();
    if (FAtPointer)
        pup_ListBox.popup_at_pointer(FTrigger);
    else
        pup_ListBox.popup_at_widget(&lb_Labels, Gdk::GRAVITY_CENTER, Gdk::GRAVITY_NORTH_WEST, FTrigger);
    if (FTrigger)
        gdk_event_free(FTrigger);
    FTrigger = nullptr;
}

void TSimple_Labels::act_PasteExecute() {
    auto* req = new TRequest{FSelf, 0};
    gtk_clipboard_request_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), &TSimple_Labels::OnText, req);
}

void TSimple_Labels::OnText(GtkClipboard*, const gchar* text, gpointer data) {
    std::unique_ptr<TRequest> req(static_cast<TRequest*>(data));
    TSimple_Labels* d = req->Alive();
    if (d && text)
        d->AddTexts(SplitLines(text));
}

void TSimple_Labels::AddTexts(const std::vector<std::string>& texts) {
    // The view stays on the store, so the selection and the scroll position
    // stay as they were; rows of one fixed height keep this quick.
    for (const std::string& t : texts)
        FItems->append()->set_value(0, t);
}

std::vector<std::string> TSimple_Labels::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(FItems->children().size());
    for (const Gtk::TreeModel::iterator& row : FItems->children()) {
        std::string t;
        row->get_value(0, t);
        texts.push_back(std::move(t));
    }
    return texts;
}

void TSimple_Labels::btn_AddLabelClick() {
    const std::string text = edt_Label.get_text();
    if (text.empty()) {
        edt_Label.error_bell();
        return;
    }
    AddTexts({text});
    edt_Label.set_text("");
    edt_Label.grab_focus();
}

bool TSimple_Labels::lb_LabelsKeyPress(GdkEventKey* event) {
    const guint mods = event->state & gtk_accelerator_get_default_mod_mask();
    if (mods == GDK_CONTROL_MASK && (event->keyval == GDK_KEY_v || event->keyval == GDK_KEY_V)) {
        act_PasteExecute();
        return true;
    }
    if (mods == GDK_SHIFT_MASK && event->keyval == GDK_KEY_Insert) {
        act_PasteExecute();
        return true;
    }
    if (mods == 0 && (event->keyval == GDK_KEY_Delete || event->keyval == GDK_KEY_KP_Delete)) {
        act_DeleteExecute();
        return true;
    }
    return false;
}

void TSimple_Labels::act_DeleteExecute() {
    const std::vector<Gtk::TreeModel::Path> selected = lb_Labels.get_selection()->get_selected_rows();
    if (selected.empty())
        return;
    // From the last to the first, so the paths still to go stay valid.
    for (auto p = selected.rbegin(); p != selected.rend(); ++p)
        FItems->erase(FItems->get_iter(*p));
}

bool TSimple_Labels::CheckInput() {
    try {
        simple::FitCodes(Texts(), cb_PrintEnds.get_active_row_number(), {cb_Code.get_active_row_number(), {}});
    } catch (const ECodeError& e) {
        Ui().ShowMessage(e.what());
        cb_Code.grab_focus();
        return false;
    }
    return true;
}

void TSimple_Labels::SaveControls() { KeptCode() = std::max(cb_Code.get_active_row_number(), 0); }

void TSimple_Labels::BuildLabels() {
    simple::Build(Texts(), cb_PrintEnds.get_active_row_number(), frxReport(),
                  {cb_Code.get_active_row_number(), {}});
}

TStripBuild TSimple_Labels::StripBuild() {
    return [texts = Texts(), size = cb_PrintEnds.get_active_row_number(),
            code = cb_Code.get_active_row_number()](TfrxReport& report) -> std::size_t {
        simple::AddPages(texts, size, report, {code, {}});
        return 0;
    };
}

} // namespace qm
