// Helpers for the tests of the label dialogs on a real display: where the
// focus is, a walk with Tab, the items of a list, typed text, single key
// presses and a dialog shown on a record.
#pragma once

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <climits>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/LabelDialog.h"
#include "gui/GuiTest.h"

namespace qm::test::dialogs {

// True when the focus is on the control or inside it (a combo box's button
// or entry).
inline bool HasFocus(Gtk::Window& win, Gtk::Widget& control) {
    Gtk::Widget* f = win.get_focus();
    return f && (f == &control || f->is_ancestor(control));
}

// Which of the controls holds the focus ("?" for none of them).
template <class TDialog>
inline std::string Focused(TDialog& d, const std::vector<const char*>& names) {
    for (const char* n : names)
        if (HasFocus(d, d.Control(n))) return n;
    return "?";
}

// Walks the dialog with Tab from its first control and names each stop.
template <class TDialog>
inline std::vector<std::string> TabWalk(TDialog& d, const std::vector<const char*>& names) {
    d.Control(names.front()).grab_focus();
    Pump();
    std::vector<std::string> stops{Focused(d, names)};
    for (std::size_t i = 1; i < names.size(); ++i) {
        d.child_focus(Gtk::DIR_TAB_FORWARD);
        stops.push_back(Focused(d, names));
    }
    return stops;
}

// The items of a list, read by selecting each in turn (the selection is kept).
inline std::vector<std::string> Items(Gtk::ComboBoxText& cb) {
    std::vector<std::string> items;
    const int keep = cb.get_active_row_number();
    for (int i = 0;; ++i) {
        cb.set_active(i);
        if (cb.get_active_row_number() != i) break;
        items.push_back(cb.get_active_text());
    }
    cb.set_active(keep);
    return items;
}

// The text an edit shows after the characters arrive as typed text does.
inline std::string Typed(Gtk::Entry& e, const std::string& text) {
    e.set_text("");
    int pos = 0;
    gtk_editable_insert_text(GTK_EDITABLE(e.gobj()), text.c_str(), -1, &pos);
    return e.get_text();
}

// Presses one key in the widget, as the keyboard does.
inline void Key(Gtk::Widget& w, guint keyval) {
    GdkEvent* ev = gdk_event_new(GDK_KEY_PRESS);
    ev->key.window = GDK_WINDOW(g_object_ref(w.get_window()->gobj()));
    ev->key.send_event = TRUE;
    ev->key.keyval = keyval;
    gdk_event_set_device(ev, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    w.event(ev);
    gdk_event_free(ev);
}

// A dialog created from its layout, loaded with the record (the record's
// start values unless one is given; a dialog without a record as it opens)
// and shown (not modally), with the focus given to it.
template <class TDialog>
struct TShown {
    std::unique_ptr<TDialog> Dlg = TDialog::Create();
    TShown() {
        if constexpr (requires { typename TDialog::Record; })
            Load(typename TDialog::Record{});
        Show();
    }
    template <class TRec>
    explicit TShown(const TRec& rec) {
        Load(rec);
        Show();
    }

private:
    template <class TRec>
    void Load(const TRec& rec) {
        Dlg->FRec = rec;
        Dlg->LoadControls();
    }
    void Show() {
        Dlg->show();
        EXPECT_TRUE(RunUntil([this] { return Dlg->get_mapped() && Dlg->has_toplevel_focus(); }, 5));
        Pump();
    }
};

// The dialog's height without its preview strip: the room its own controls
// have, which the strip never takes from them.
inline int ControlsHeight(TDialogForm& d) {
    // The window takes the height the strip asks for once the display has
    // answered; until then it may still stand at its first size.
    RunUntil([&d] {
        int w = 0, h = 0;
        d.get_size_request(w, h);
        return h < 0 || d.get_height() >= h;
    }, 5);
    int h = d.get_height();
    if (TPreviewStrip* strip = d.Strip()) h -= strip->get_allocated_height() + d.get_content_area()->get_spacing();
    return h;
}

// Spin edits over the full signed 32-bit range, whole numbers.
inline void SpinsAreUnlimited(std::initializer_list<Gtk::SpinButton*> spins) {
    for (Gtk::SpinButton* s : spins) {
        double lo = 0, hi = 0;
        s->get_range(lo, hi);
        EXPECT_EQ(lo, INT32_MIN) << s->get_name();
        EXPECT_EQ(hi, INT32_MAX) << s->get_name();
        EXPECT_EQ(s->get_digits(), 0u);
    }
}

} // namespace qm::test::dialogs
