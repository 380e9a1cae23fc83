// The form base that the program's dialogs share, the label dialogs'
// TDialogForm and About: a GtkDialog created from its own layout resource,
// fixed in size, modal over the window it belongs over and placed in the
// middle of the screen, its controls looked up by their names in the layout,
// run modally until OK or Cancel. Created through CreateForm (ui/Forms.h).
#pragma once

#include <gtkmm.h>
#include <string>

#include "labels/LabelJob.h"
#include "report/Errors.h"

namespace qm {

class TModalForm : public Gtk::Dialog {
public:
    TModalForm(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder);

    // The dialog's builder, to look up its controls by name.
    const Glib::RefPtr<Gtk::Builder>& Builder() const { return FBuilder; }
    // A control by its name in the layout; throws qm::Exception when absent.
    Gtk::Widget& Control(const std::string& name) const;
    template <class W> W& Get(const std::string& name) const {
        W* w = dynamic_cast<W*>(&Control(name));
        if (!w) throw Exception("Control " + name + " is not of the expected kind");
        return *w;
    }

    // Runs modally until OK or Cancel; returns mrOk or mrCancel.
    int RunModal();
    void EndModal(int result);

protected:
    Glib::RefPtr<Gtk::Builder> FBuilder;
};

} // namespace qm
