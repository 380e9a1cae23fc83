#include "ui/ModalForm.h"

#include "ui/GtkSeam.h"

namespace qm {

TModalForm::TModalForm(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder)
    : Gtk::Dialog(obj), FBuilder(builder) {
    set_resizable(false);
    set_modal(true);
    // Kept above the window it belongs over, but placed in the middle of the
    // screen wherever that window stands.
    if (Gtk::Window* parent = ActiveWindow(); parent && parent != this)
        set_transient_for(*parent);
    set_position(Gtk::WIN_POS_CENTER);
}

Gtk::Widget& TModalForm::Control(const std::string& name) const {
    GObject* obj = gtk_builder_get_object(FBuilder->gobj(), name.c_str());
    Gtk::Widget* w = obj && GTK_IS_WIDGET(obj) ? Glib::wrap(GTK_WIDGET(obj)) : nullptr;
    if (!w)
        throw Exception(std::string("The dialog ") + gtk_buildable_get_name(GTK_BUILDABLE(gobj())) +
                        " has no control " + name);
    return *w;
}

int TModalForm::RunModal() {
    show();
    const int response = run();
    hide();
    return response == Gtk::RESPONSE_OK ? mrOk : mrCancel;
}

void TModalForm::EndModal(int result) {
    if (result == mrNone)
        return;
    // Ends run(); the close box and Escape end it with a delete/close response,
    // which RunModal treats as Cancel.
    response(result == mrOk ? Gtk::RESPONSE_OK : Gtk::RESPONSE_CANCEL);
}

} // namespace qm
