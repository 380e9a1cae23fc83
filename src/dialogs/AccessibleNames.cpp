#include "dialogs/AccessibleNames.h"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <string>
#include <vector>

namespace qm {

namespace {

void Collect(GtkWidget* w, std::vector<GtkWidget*>& out) {
    out.push_back(w);
    if (GTK_IS_CONTAINER(w))
        gtk_container_forall(GTK_CONTAINER(w), [](GtkWidget* c, gpointer data) {
            Collect(c, *static_cast<std::vector<GtkWidget*>*>(data));
        }, &out);
}

std::string Clean(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == ':' || text.back() == '\n')) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ') ++start;
    return text.substr(start);
}

// The caption a widget shows: a label's text, a button's (check box's) label.
std::string Caption(GtkWidget* w) {
    if (GTK_IS_LABEL(w)) return Clean(gtk_label_get_text(GTK_LABEL(w)));
    if (GTK_IS_BUTTON(w)) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(w));
        if (child && GTK_IS_LABEL(child)) return Clean(gtk_label_get_text(GTK_LABEL(child)));
    }
    return {};
}

// True when the control has a name someone gave it (GTK's own guess, such
// as a combo box's current item, does not count).
bool Named(GtkWidget* w) {
    const AtkObject* acc = gtk_widget_get_accessible(w);
    return acc && acc->name && *acc->name;
}

void SetName(GtkWidget* w, const std::string& name) {
    if (!name.empty() && !Named(w)) atk_object_set_name(gtk_widget_get_accessible(w), name.c_str());
}

// The control a caption belongs to: an editable combo box for its entry.
GtkWidget* ControlOf(GtkWidget* entry) {
    GtkWidget* parent = gtk_widget_get_parent(entry);
    if (parent && GTK_IS_COMBO_BOX(parent) && gtk_bin_get_child(GTK_BIN(parent)) == entry) return parent;
    return entry;
}

// The edit a caption names: an edit itself, or an editable combo box's entry
// (the combo box keeps GTK's own name, its current item); else null.
GtkWidget* EditOf(GtkWidget* target) {
    if (GTK_IS_ENTRY(target)) return target;
    if (GTK_IS_COMBO_BOX(target) && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(target))) {
        GtkWidget* entry = gtk_bin_get_child(GTK_BIN(target));
        return entry && GTK_IS_ENTRY(entry) ? entry : nullptr;
    }
    return nullptr;
}

int ChildInt(GtkWidget* parent, GtkWidget* child, const char* property) {
    int v = 0;
    gtk_container_child_get(GTK_CONTAINER(parent), child, property, &v, nullptr);
    return v;
}

GtkWidget* GridLabelAt(GtkWidget* grid, int left, int top) {
    if (left < 0 || top < 0) return nullptr;
    GtkWidget* w = gtk_grid_get_child_at(GTK_GRID(grid), left, top);
    return w && GTK_IS_LABEL(w) ? w : nullptr;
}

// The label beside the control, looked for in the grids and boxes that hold it.
GtkWidget* NeighbourLabel(GtkWidget* control) {
    for (GtkWidget* w = control; w; w = gtk_widget_get_parent(w)) {
        GtkWidget* parent = gtk_widget_get_parent(w);
        if (!parent || GTK_IS_WINDOW(parent) || GTK_IS_FRAME(parent)) return nullptr;
        if (GTK_IS_GRID(parent)) {
            const int left = ChildInt(parent, w, "left-attach"), top = ChildInt(parent, w, "top-attach");
            if (GtkWidget* l = GridLabelAt(parent, left - 1, top)) return l;
            if (GtkWidget* l = GridLabelAt(parent, left, top - 1)) return l;
        } else if (GTK_IS_BOX(parent)) {
            GList* children = gtk_container_get_children(GTK_CONTAINER(parent));
            GtkWidget* before = nullptr;
            for (GList* c = children; c && c->data != w; c = c->next) before = GTK_WIDGET(c->data);
            g_list_free(children);
            if (before && GTK_IS_LABEL(before)) return before;
        }
    }
    return nullptr;
}

// The caption of the group box around the control.
std::string GroupCaption(GtkWidget* control) {
    for (GtkWidget* w = gtk_widget_get_parent(control); w; w = gtk_widget_get_parent(w))
        if (GTK_IS_FRAME(w)) {
            if (GtkWidget* heading = gtk_frame_get_label_widget(GTK_FRAME(w))) return Caption(heading);
            return Clean(gtk_frame_get_label(GTK_FRAME(w)) ? gtk_frame_get_label(GTK_FRAME(w)) : "");
        }
    return {};
}

} // namespace

void NameControlsByCaptions(Gtk::Widget& root) {
    std::vector<GtkWidget*> all;
    Collect(root.gobj(), all);

    // 1. Labels that name their control.
    for (GtkWidget* w : all)
        if (GTK_IS_LABEL(w))
            if (GtkWidget* target = gtk_label_get_mnemonic_widget(GTK_LABEL(w)))
                if (GtkWidget* edit = EditOf(target)) SetName(edit, Caption(w));

    // 2. to 4. Edits still without a name.
    for (GtkWidget* w : all) {
        if (!GTK_IS_ENTRY(w) || Named(w)) continue;
        GtkWidget* control = ControlOf(w);
        std::string name;
        if (GtkWidget* label = NeighbourLabel(control)) {
            name = Caption(label);
            if (!name.empty() && !gtk_label_get_mnemonic_widget(GTK_LABEL(label)))
                gtk_label_set_mnemonic_widget(GTK_LABEL(label), control);
        }
        if (name.empty()) name = GroupCaption(control);
        if (name.empty() && gtk_entry_get_placeholder_text(GTK_ENTRY(w)))
            name = Clean(gtk_entry_get_placeholder_text(GTK_ENTRY(w)));
        SetName(w, name);
    }
}

} // namespace qm
