#include "dialogs/LabelDialog.h"

#include "ui/GtkSeam.h"
#include "dialogs/Controls.h"
#include "dialogs/AccessibleNames.h"

namespace qm {

namespace {

// Whether Enter in any entry (spin buttons and combo entries included)
// presses the default button.
void ActivateDefaultFromEntries(Gtk::Widget& w, bool activates = true) {
    if (auto* entry = dynamic_cast<Gtk::Entry*>(&w))
        entry->set_activates_default(activates);
    if (auto* box = dynamic_cast<Gtk::Container*>(&w))
        for (Gtk::Widget* child : box->get_children())
            ActivateDefaultFromEntries(*child, activates);
}

} // namespace

TDialogForm::TDialogForm(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder)
    : TModalForm(obj, builder) {
    // Every edit of a label dialog prints as one line of a label.
    MakeEntriesSingleLine(*this);
    // Screen readers name every edit by its caption, whatever the dialog.
    signal_show().connect([this] { NameControlsByCaptions(*this); });
}

void TDialogForm::FocusControl(const std::string& name) { Control(name).grab_focus(); }

bool TDialogForm::Passed(const std::optional<TRefusal>& refusal) {
    if (!refusal)
        return true;
    if (!refusal->Message.empty())
        Ui().ShowMessage(refusal->Message);
    FocusControl(refusal->Control);
    return false;
}

void TDialogForm::KeepOpenOnEscape() {
    // Escape is bound to the dialog's "close" signal, whose own handler ends
    // the dialog; stopping the emission keeps it open.
    g_signal_connect(gobj(), "close", G_CALLBACK(+[](GtkDialog* d, gpointer) {
                         g_signal_stop_emission_by_name(d, "close");
                     }), nullptr);
}

void TDialogForm::SetTabOrder(const std::string& container, std::initializer_list<Gtk::Widget*> order) {
    GList* chain = nullptr;
    for (Gtk::Widget* w : order)
        chain = g_list_append(chain, w->gobj());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    gtk_container_set_focus_chain(GTK_CONTAINER(Control(container).gobj()), chain);
#pragma GCC diagnostic pop
    g_list_free(chain);
}

void TDialogForm::WireButtons(const std::function<void()>& onOk) {
    Get<Gtk::Button>("btn_Ok").signal_clicked().connect(onOk);
    SetOkDefault(true);
    Get<Gtk::Button>("btn_Cancel").signal_clicked().connect([this] { EndModal(mrCancel); });
}

void TDialogForm::SetOkDefault(bool isDefault) {
    auto& ok = Get<Gtk::Button>("btn_Ok");
    if (isDefault) {
        ok.set_can_default(true);
        set_default(ok);
    } else {
        unset_default();
        ok.set_can_default(false);
        // Nor does it become the default while it has the focus; Enter on
        // the focused button still presses it, as on any button.
        ok.set_receives_default(false);
    }
    ActivateDefaultFromEntries(*get_content_area(), isDefault);
}

} // namespace qm
