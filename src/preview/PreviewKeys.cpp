// The preview's keys: Escape, Ctrl+W, F9, Ctrl+F, Ctrl+P, Ctrl+O, Ctrl+S,
// the page and zoom keys, and the way out of the find field and the counter.
#include "preview/PreviewWindow.h"

namespace qm {

// ---------------------------------------------------------------- keyboard

bool TPreviewWindow::on_key_press_event(GdkEventKey* event) {
    const guint state = event->state & gtk_accelerator_get_default_mod_mask();
    const bool ctrl = state == GDK_CONTROL_MASK;
    const guint key = gdk_keyval_to_lower(event->keyval);

    Gtk::Widget* focus = get_focus();
    const bool inEntry = focus == &FSearch || focus == &FPageEntry;
    if (event->keyval == GDK_KEY_Escape && state == 0) {
        // Escape first leaves the find field (cleared) or the page counter;
        // outside them it closes the preview.
        if (inEntry) LeaveEntry(focus == &FSearch);
        else Close();
        return true;
    }
    if (ctrl && key == GDK_KEY_w) {
        Close();
        return true;
    }
    if (event->keyval == GDK_KEY_F9 && state == 0) {
        ShowOutline(!OutlineShown());
        return true;
    }
    if (ctrl && key == GDK_KEY_f) {
        FSearch.grab_focus();
        return true;
    }
    if (ctrl && key == GDK_KEY_p) {
        Print();
        return true;
    }
    if (ctrl && key == GDK_KEY_o) {
        btn_LoadClick();
        return true;
    }
    if (ctrl && key == GDK_KEY_s) {
        btn_SaveClick();
        return true;
    }
    if (inEntry) {
        if (focus == &FSearch && (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) &&
            state == GDK_SHIFT_MASK) {
            FindPrior();
            return true;
        }
        // The entry takes its own keys (Home, End, +, -) first.
        if (Gtk::Window::on_key_press_event(event)) return true;
    }
    if (state == 0 || state == GDK_SHIFT_MASK || ctrl) {
        switch (event->keyval) {
        case GDK_KEY_Page_Up: case GDK_KEY_KP_Page_Up: GoPrior(); return true;
        case GDK_KEY_Page_Down: case GDK_KEY_KP_Page_Down: GoNext(); return true;
        case GDK_KEY_Home: case GDK_KEY_KP_Home: GoFirst(); return true;
        case GDK_KEY_End: case GDK_KEY_KP_End: GoLast(); return true;
        case GDK_KEY_plus: case GDK_KEY_KP_Add: case GDK_KEY_equal: ZoomIn(); return true;
        case GDK_KEY_minus: case GDK_KEY_KP_Subtract: ZoomOut(); return true;
        default: break;
        }
    }
    return !inEntry && Gtk::Window::on_key_press_event(event);
}

void TPreviewWindow::LeaveEntry(bool clearSearch) {
    if (clearSearch) {
        FSearch.set_text("");
        Find("");
    }
    FCanvas.grab_focus();
    UpdateState();
}

} // namespace qm
