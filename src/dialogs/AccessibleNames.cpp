#include "dialogs/AccessibleNames.h"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <algorithm>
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
GtkWidget* NeighbourLabel(GtkWidget* control, bool above = true) {
    for (GtkWidget* w = control; w; w = gtk_widget_get_parent(w)) {
        GtkWidget* parent = gtk_widget_get_parent(w);
        if (!parent || GTK_IS_WINDOW(parent) || GTK_IS_FRAME(parent)) return nullptr;
        if (GTK_IS_GRID(parent)) {
            const int left = ChildInt(parent, w, "left-attach"), top = ChildInt(parent, w, "top-attach");
            if (GtkWidget* l = GridLabelAt(parent, left - 1, top)) return l;
            if (GtkWidget* l = above ? GridLabelAt(parent, left, top - 1) : nullptr) return l;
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

// The heading over the control's column: a label named hdr_... in the grid
// that holds it, spanning the control's column ("End A").
std::string ColumnHeading(GtkWidget* control) {
    for (GtkWidget* w = control; w; w = gtk_widget_get_parent(w)) {
        GtkWidget* parent = gtk_widget_get_parent(w);
        if (!parent || GTK_IS_WINDOW(parent)) return {};
        if (!GTK_IS_GRID(parent)) continue;
        const int left = ChildInt(parent, w, "left-attach");
        std::string heading;
        GList* children = gtk_container_get_children(GTK_CONTAINER(parent));
        for (GList* c = children; c; c = c->next) {
            GtkWidget* l = GTK_WIDGET(c->data);
            const char* id = gtk_buildable_get_name(GTK_BUILDABLE(l));
            if (!GTK_IS_LABEL(l) || !id || std::string(id).rfind("hdr_", 0) != 0) continue;
            const int from = ChildInt(parent, l, "left-attach"), width = ChildInt(parent, l, "width");
            if (left >= from && left < from + width) heading = Caption(l);
        }
        g_list_free(children);
        if (!heading.empty()) return heading;
    }
    return {};
}

// A control a screen reader names: an edit (a spin edit's, an editable
// combo box's), a drop-down list, a button or check box.
bool IsNamedControl(GtkWidget* w) {
    if (GTK_IS_ENTRY(w)) return true;
    if (GTK_IS_COMBO_BOX(w)) return !gtk_combo_box_get_has_entry(GTK_COMBO_BOX(w));
    return GTK_IS_BUTTON(w) && gtk_widget_get_can_focus(w);
}

std::string NameOf(GtkWidget* w) {
    const char* n = atk_object_get_name(gtk_widget_get_accessible(w));
    return n ? n : "";
}

// The label that names a drop-down list: its mnemonic label, else the one
// just before it (a label above a list names the edit it stands over).
GtkWidget* CaptionLabel(const std::vector<GtkWidget*>& all, GtkWidget* control) {
    for (GtkWidget* w : all)
        if (GTK_IS_LABEL(w) && gtk_label_get_mnemonic_widget(GTK_LABEL(w)) == control) return w;
    return NeighbourLabel(control, false);
}

} // namespace

void ExposeInReadingOrder(Gtk::Widget& root) {
    std::vector<GtkWidget*> all;
    Collect(root.gobj(), all);
    for (GtkWidget* grid : all) {
        if (!GTK_IS_GRID(grid)) continue;
        struct TChild { GtkWidget* W; int Left, Top, Width, Height; };
        std::vector<TChild> children;
        GList* list = gtk_container_get_children(GTK_CONTAINER(grid));
        for (GList* c = list; c; c = c->next) {
            GtkWidget* w = GTK_WIDGET(c->data);
            children.push_back({w, ChildInt(grid, w, "left-attach"), ChildInt(grid, w, "top-attach"),
                                ChildInt(grid, w, "width"), ChildInt(grid, w, "height")});
        }
        g_list_free(list);
        // A grid lists its children last added first; attached again from
        // the last in reading order to the first, they list top to bottom,
        // left to right.
        std::sort(children.begin(), children.end(), [](const TChild& a, const TChild& b) {
            return a.Top != b.Top ? a.Top > b.Top : a.Left > b.Left;
        });
        for (const TChild& c : children) {
            g_object_ref(c.W);
            gtk_container_remove(GTK_CONTAINER(grid), c.W);
            gtk_grid_attach(GTK_GRID(grid), c.W, c.Left, c.Top, c.Width, c.Height);
            g_object_unref(c.W);
        }
    }
}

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

    // 5. Drop-down lists by their caption, not by the item they show.
    for (GtkWidget* w : all)
        if (GTK_IS_COMBO_BOX(w) && !gtk_combo_box_get_has_entry(GTK_COMBO_BOX(w)) && !Named(w))
            if (GtkWidget* label = CaptionLabel(all, w)) SetName(w, Caption(label));

    // 6. Group boxes by their caption (a check-box heading's too).
    for (GtkWidget* w : all)
        if (GTK_IS_FRAME(w) && !Named(w)) {
            GtkWidget* heading = gtk_frame_get_label_widget(GTK_FRAME(w));
            SetName(w, heading ? Caption(heading) : Clean(gtk_frame_get_label(GTK_FRAME(w)) ? gtk_frame_get_label(GTK_FRAME(w)) : ""));
        }

    // 7. A name that two controls share gets what sets each apart: the
    //    heading of its column, else its group box ("Rack, End A").
    std::vector<GtkWidget*> controls;
    for (GtkWidget* w : all)
        if (IsNamedControl(w) && !NameOf(w).empty()) controls.push_back(w);
    std::vector<std::pair<GtkWidget*, std::string>> renamed;
    for (GtkWidget* w : controls) {
        const std::string name = NameOf(w);
        bool shared = false;
        for (GtkWidget* other : controls) shared = shared || (other != w && NameOf(other) == name);
        if (!shared) continue;
        GtkWidget* control = ControlOf(w);
        std::string apart = ColumnHeading(control);
        if (apart.empty()) apart = GroupCaption(control);
        if (!apart.empty() && apart != name) renamed.emplace_back(w, name + ", " + apart);
    }
    for (const auto& [w, name] : renamed) atk_object_set_name(gtk_widget_get_accessible(w), name.c_str());
}

} // namespace qm
