/*
 * Finds a form's layout by its unit name and hands CreateForm a builder already checked to hold
 * the wanted object, so a missing resource, an unreadable one and an absent id each fail with
 * their own message.
 */
#include "ui/Forms.h"

#include <gio/gio.h>

namespace qm {

Gtk::Window* Main = nullptr;

std::string FormResourcePath(const std::string& unit) { return "/org/quillmark/ui/" + unit + ".ui"; }

Glib::RefPtr<Gtk::Builder> LoadFormLayout(const std::string& unit, const std::string& className) {
    const std::string path = FormResourcePath(unit);
    // Asks only whether the resource exists, hence the null out parameters; unit uReport is looked
    // up as /org/quillmark/ui/uReport.ui.
    if (!g_resources_get_info(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr, nullptr))
        throw Exception("Cannot create form " + className + ": its layout resource " + path +
                        " is missing");
    Glib::RefPtr<Gtk::Builder> builder;
    try {
        builder = Gtk::Builder::create_from_resource(path);
    } catch (const Glib::Error& e) {
        throw Exception("Cannot create form " + className + ": its layout resource " + path +
                        " cannot be read: " + e.what());
    }
    // Looked up without a C++ wrapper, so the form class can still wrap it.
    if (!gtk_builder_get_object(builder->gobj(), className.c_str()))
        throw Exception("Cannot create form " + className + ": its layout in resource " + path +
                        " has no object \"" + className + "\"");
    return builder;
}

} // namespace qm
