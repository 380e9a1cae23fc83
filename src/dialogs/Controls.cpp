#include "dialogs/Controls.h"

#include "labels/Cable.Flags.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace qm {

namespace {

// insert-text handler that puts the upper-case form of the inserted text in
// its place, re-emitting with itself blocked so it does not run twice.
void InsertUpper(GtkEditable* editable, const gchar* text, gint length, gint* position, gpointer data) {
    gchar* upper = g_utf8_strup(text, length);
    // With a length given, text need not end in a NUL, so the copy is bounded by it. Text already
    // in capitals goes on to the normal insertion.
    const bool same = length < 0 ? std::string(text) == upper : std::string(text, length) == upper;
    if (!same) {
        g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(InsertUpper), data);
        // The length is -1 because capitals can take a different number of bytes or letters, as
        // "ß" becomes "SS". The nested insertion moves position, which leaves the cursor behind
        // the new text.
        gtk_editable_insert_text(editable, upper, -1, position);
        g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(InsertUpper), data);
        // Without this the original text would be inserted as well.
        g_signal_stop_emission_by_name(editable, "insert-text");
    }
    g_free(upper);
}

// Where the first line of a text ends: at CR, LF, U+2028 (line separator)
// or U+2029 (paragraph separator), or at its end.
std::size_t FirstLineEnd(std::string_view text) {
    const std::size_t crlf = text.find_first_of("\r\n");
    const std::size_t ls = text.find("\xe2\x80\xa8"), ps = text.find("\xe2\x80\xa9");
    return std::min({crlf, ls, ps, text.size()});
}

// insert-text handler that keeps the inserted text up to its first line
// break, re-emitting the shorter text with itself blocked. (An edit holds no
// more than a label's text may: GTK keeps an entry's text under 64 KiB.)
void InsertFirstLine(GtkEditable* editable, const gchar* text, gint length, gint* position, gpointer data) {
    const std::size_t size = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    const std::size_t cut = FirstLineEnd(std::string_view(text, size));
    if (cut == size)
        return;
    g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(InsertFirstLine), data);
    if (cut > 0)
        gtk_editable_insert_text(editable, text, static_cast<gint>(cut), position);
    g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(InsertFirstLine), data);
    g_signal_stop_emission_by_name(editable, "insert-text");
}

void SingleLineBelow(GtkWidget* w, gpointer) {
    if (GTK_IS_ENTRY(w))
        MakeSingleLine(*Glib::wrap(GTK_ENTRY(w)));
    // forall, not foreach: a combo box's entry is an internal child
    if (GTK_IS_CONTAINER(w))
        gtk_container_forall(GTK_CONTAINER(w), SingleLineBelow, nullptr);
}

// Key presses that type a character failing `accept` are refused where the
// user sees and hears it: the bell rings and the edit keeps its text.
void FilterTypedChars(Gtk::Entry& entry, bool (*accept)(gunichar)) {
    entry.signal_key_press_event().connect(
        [accept, &entry](GdkEventKey* ev) {
            if (ev->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK))
                return false;   // shortcuts (copy, paste, select all) go on
            const gunichar c = gdk_keyval_to_unicode(ev->keyval);
            if (c == 0 || c == '\b' || c == '\t' || c == '\r' || c == '\n' || c == 0x1b || c == 0x7f)
                return false;   // editing and navigation keys
            if (accept(c))
                return false;
            entry.error_bell();
            return true;
        },
        false);
}

bool g_peeking = false;   // a TPeekControls lives

bool IsDigit(gunichar c) { return c >= '0' && c <= '9'; }
bool IsNumberChar(gunichar c) { return IsDigit(c) || c == '.' || c == ',' || c == '-' || c == '+'; }
bool IsWholeNumberChar(gunichar c) { return IsDigit(c) || c == '-' || c == '+'; }

char LocaleDecimalPoint() {
    const char* p = std::localeconv()->decimal_point;
    return p && *p == ',' ? ',' : '.';
}

} // namespace

void MakeSingleLine(Gtk::Entry& entry) {
    // Once per edit, however often it is asked for.
    if (g_signal_handler_find(entry.gobj(), G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                              reinterpret_cast<gpointer>(InsertFirstLine), nullptr) == 0)
        g_signal_connect(entry.gobj(), "insert-text", G_CALLBACK(InsertFirstLine), nullptr);
}

void MakeEntriesSingleLine(Gtk::Widget& root) { SingleLineBelow(root.gobj(), nullptr); }

// Works with MakeSingleLine in either order, since each handler blocks only itself while
// re-emitting: "ab\r\ncd" ends up as "AB".
void MakeUpperCase(Gtk::Entry& entry) {
    g_signal_connect(entry.gobj(), "insert-text", G_CALLBACK(InsertUpper), nullptr);
}

void MakeDigitsOnly(Gtk::Entry& entry) { FilterTypedChars(entry, IsDigit); }

void MakeUnlimited(Gtk::SpinButton& spin) {
    spin.set_digits(0);
    spin.set_range(static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX));
    spin.set_increments(1, 10);
    spin.set_numeric(true);
    spin.set_wrap(false);
    // The numeric spin edit would drop a point or a letter without a word,
    // turning "6.5" into 65.
    FilterTypedChars(spin, IsWholeNumberChar);
}

void MakeTenthsMm(Gtk::SpinButton& spin) {
    spin.set_numeric(false);
    spin.set_digits(1);
    // A text that is no such number leaves the value as it was.
    spin.set_update_policy(Gtk::UPDATE_IF_VALID);
    spin.set_range(INT32_MIN / 10.0, INT32_MAX / 10.0);
    spin.set_increments(1, 10);
    spin.set_wrap(false);
    FilterTypedChars(spin, IsNumberChar);
    // Taken over with both separators. The signal keeps the answer of the
    // handler that runs last, and the C++ wrapper's class handler answers
    // "not handled": this one runs after it.
    g_signal_connect_after(spin.gobj(), "input", G_CALLBACK(+[](GtkSpinButton* s, gdouble* value, gpointer) -> gint {
                         // An emptied edit counts as 0, as in the whole-number edits.
                         const std::string text = gtk_entry_get_text(GTK_ENTRY(s));
                         const auto mm = text.empty() ? std::optional<double>(0) : cableflags::ParseMm(text);
                         if (!mm) {
                             gtk_widget_error_bell(GTK_WIDGET(s));
                             return GTK_INPUT_ERROR;
                         }
                         *value = *mm;
                         return TRUE;
                     }), nullptr);
    spin.signal_output().connect(
        [&spin] {
            spin.set_text(cableflags::MmText(spin.get_value(), LocaleDecimalPoint()));
            return true;
        },
        false);
    // The text shows the value as loaded, in the locale's form.
    spin.set_value(spin.get_value());
    spin.update();
}

double SpinMm(Gtk::SpinButton& spin) {
    double v;
    if (g_peeking) {
        const std::string text = spin.get_text();
        const auto mm = text.empty() ? std::optional<double>(0) : cableflags::ParseMm(text);
        v = mm ? *mm : spin.get_value();
    } else {
        spin.update();
        v = spin.get_value();
    }
    return static_cast<double>(std::llround(v * 10)) / 10;
}

namespace {
// The number the spin edit's text stands for, as taking it over would give,
// or its value when the text is no number (yet).
double PeekSpin(Gtk::SpinButton& spin) {
    const std::string text = spin.get_text();
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty()) return 0;   // as taking it over gives
    return end && *end == '\0' && std::isfinite(v) ? v : spin.get_value();
}
} // namespace

TPeekControls::TPeekControls() : FWas(g_peeking) { g_peeking = true; }
TPeekControls::~TPeekControls() { g_peeking = FWas; }

std::int32_t SpinValue(Gtk::SpinButton& spin) {
    double v;
    if (g_peeking) {
        v = std::round(PeekSpin(spin));
    } else {
        spin.update();
        v = std::round(spin.get_value());
    }
    if (v <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<std::int32_t>(v);
}

void SetSpinValue(Gtk::SpinButton& spin, std::int32_t value) { spin.set_value(static_cast<double>(value)); }

std::string ComboText(Gtk::ComboBoxText& combo) {
    if (combo.get_has_entry())
        return combo.get_entry_text();
    return combo.get_active_text();
}

void SetComboText(Gtk::ComboBoxText& combo, const std::string& text) {
    if (combo.get_has_entry()) {
        combo.get_entry()->set_text(text);
        return;
    }
    // Cleared first so that the earlier item does not stay selected when no item matches.
    combo.set_active(-1);
    combo.set_active_text(text);
}

void OneTabStop(Gtk::ComboBox& combo) {
    if (!combo.get_has_entry())
        return;
    // The arrow is an inner toggle button, somewhere below the combo box.
    struct Walk {
        static void Visit(GtkWidget* w, gpointer) {
            // Tested before the container case, as a toggle button is a container too and the walk
            // should end there.
            if (GTK_IS_TOGGLE_BUTTON(w))
                gtk_widget_set_can_focus(w, FALSE);
            else if (GTK_IS_CONTAINER(w) && !GTK_IS_ENTRY(w))
                gtk_container_forall(GTK_CONTAINER(w), Visit, nullptr);
        }
    };
    gtk_container_forall(GTK_CONTAINER(combo.gobj()), Walk::Visit, nullptr);
}

void EnableGroup(Gtk::Frame& group, bool enabled) {
    // The heading is the frame's label widget, so only the contents are
    // switched; switching the frame would disable the heading with it.
    if (Gtk::Widget* child = group.get_child())
        child->set_sensitive(enabled);
}

void BindGroupHeading(Gtk::Frame& group, Gtk::CheckButton& heading, std::function<void()> onClick) {
    if (group.get_label_widget() != &heading) {
        // A widget can have only one parent, so the heading leaves its old one before the frame
        // takes it.
        if (Gtk::Container* parent = heading.get_parent())
            parent->remove(heading);
        group.set_label_widget(heading);
    }
    // Connecting does not run onClick, so the caller sets the group's initial state itself.
    // Toggling from code runs it too.
    heading.signal_toggled().connect([onClick = std::move(onClick)] { if (onClick) onClick(); });
}

// Tries the widgets in the order given and skips null pointers; one inside a disabled group counts
// as insensitive.
bool FocusFirstSensitive(std::initializer_list<Gtk::Widget*> widgets) {
    for (Gtk::Widget* w : widgets)
        if (w && w->is_visible() && w->is_sensitive() && w->get_can_focus()) {
            w->grab_focus();
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- TJCurrencyEdit

TJCurrencyEdit::TJCurrencyEdit(Gtk::Entry& entry) : FEntry(entry) {
    FilterTypedChars(FEntry, IsNumberChar);
    FEntry.signal_focus_out_event().connect(sigc::mem_fun(*this, &TJCurrencyEdit::OnFocusOut), false);
    Show();
}

bool TJCurrencyEdit::TextIsValid() const {
    const std::string text = FEntry.get_text();
    return text == FShown || TCurrency::Parse(text).has_value();
}

// Unchanged text returns the stored value instead of being parsed: 1.2344 is shown as "1.234" but
// still reads back as 1.2344.
TCurrency TJCurrencyEdit::Value() const {
    const std::string text = FEntry.get_text();
    if (text == FShown)
        return FValue;
    if (auto v = TCurrency::Parse(text))
        return *v;
    return FValue;
}

void TJCurrencyEdit::SetValue(TCurrency value) {
    FValue = value;
    Show();
}

void TJCurrencyEdit::Show() {
    // FShown is set before the entry's text, so a change handler that calls Value() on the new
    // text gets FValue.
    FShown = FValue.ToDisplayString();
    FEntry.set_text(FShown);
}

bool TJCurrencyEdit::OnFocusOut(GdkEventFocus*) {
    // Value() needs the old FShown and FValue, so it runs before Show() replaces the text.
    FValue = Value();
    Show();
    // False lets the entry's own focus-out handling go on.
    return false;
}

} // namespace qm
