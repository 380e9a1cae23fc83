// Forms are created from their own layout resource (a GtkBuilder file
// compiled into the program); a form class without one cannot be created.
#pragma once

#include <gtkmm.h>
#include <memory>
#include <string>

#include "report/Errors.h"

namespace qm {

// The program's main form, the first main window created; null before that.
// A dialog with no other window to belong over belongs over it.
extern Gtk::Window* Main;

// "/org/quillmark/ui/<unit>.ui"
std::string FormResourcePath(const std::string& unit);

// Loads the unit's layout; throws qm::Exception naming the class and the
// resource when the layout is missing or has no object of that id.
Glib::RefPtr<Gtk::Builder> LoadFormLayout(const std::string& unit, const std::string& className);

template <class TForm>
std::unique_ptr<TForm> CreateForm(const std::string& unit, const std::string& className) {
    auto builder = LoadFormLayout(unit, className);
    TForm* form = nullptr;
    builder->get_widget_derived(className, form);
    if (!form)
        throw Exception("Cannot create form " + className + ": its layout in resource " +
                        FormResourcePath(unit) + " has no object \"" + className + "\"");
    return std::unique_ptr<TForm>(form);
}

} // namespace qm
