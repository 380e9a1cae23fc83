// Behaviours the label dialogs give to the plain widgets of their layouts:
// single-line edits, upper-case edits, digits-only combo entries, spin edits without limits, the
// currency-style distance edit and check-box headings of group boxes.
//
// Each function takes a widget that the dialog's builder owns; nothing here
// owns a widget. Apply them once, right after the dialog is created.
#pragma once

#include <gtkmm.h>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "labels/Currency.h"

namespace qm {

// Every letter typed or pasted becomes a capital as it is inserted; the
// cursor stays behind the inserted text.
void MakeUpperCase(Gtk::Entry& entry);

// A pasted or dropped text keeps its first line only: it is cut at the first
// line break (CR, LF, or the Unicode line or paragraph separator U+2028,
// U+2029), as a value copied from a spreadsheet cell often ends in one. The
// edit holds one line, and so does the label it prints.
void MakeSingleLine(Gtk::Entry& entry);
// MakeSingleLine for every edit below `root` (spin edits and the entries of
// editable combo boxes included). The label dialogs apply it to all their
// edits when they are created.
void MakeEntriesSingleLine(Gtk::Widget& root);

// A typed character other than a digit "0".."9" is thrown away (editing keys,
// Backspace, Tab and Ctrl/Alt shortcuts such as paste still work, so a pasted
// text reaches the entry as it is).
void MakeDigitsOnly(Gtk::Entry& entry);

// No lower or upper limit: the full signed 32-bit range, step 1, no decimals.
// A typed character other than a digit or a sign is refused with the bell.
void MakeUnlimited(Gtk::SpinButton& spin);

// Millimetres in tenths ("6.5"): the decimal point or comma is taken as
// typed, whole numbers show without a decimal ("6"), others with the
// locale's separator. A text that is not such a number rings the bell when
// it is taken over and the value stays. No limits, step 1.
void MakeTenthsMm(Gtk::SpinButton& spin);
// Its value, with any text still being typed taken over first, in tenths.
double SpinMm(Gtk::SpinButton& spin);

// The spin edit's value, with any text still being typed taken over first.
std::int32_t SpinValue(Gtk::SpinButton& spin);
// While one lives, SpinValue and SpinMm only read what the text stands for
// and leave the text as it is being typed (the preview strip's look at the
// entries must not rewrite a "-" the user is in the middle of).
class TPeekControls {
public:
    TPeekControls();
    ~TPeekControls();
    TPeekControls(const TPeekControls&) = delete;
    TPeekControls& operator=(const TPeekControls&) = delete;
private:
    bool FWas;
};
void SetSpinValue(Gtk::SpinButton& spin, std::int32_t value);

// Text of a combo box: the entry's text for an editable one, the selected
// item's text (empty when none) for a drop-down list.
std::string ComboText(Gtk::ComboBoxText& combo);
// Sets the text; a drop-down list selects the item of that text (none when
// there is no such item).
void SetComboText(Gtk::ComboBoxText& combo, const std::string& text);

// An editable combo box takes one Tab stop, its entry: the drop-down arrow is
// left out of the tab order (it still opens the list by mouse, and Alt+Down
// opens it from the entry).
void OneTabStop(Gtk::ComboBox& combo);

// A group box whose heading is a check box (the frame's label widget): the
// group's contents are enabled exactly when the box is checked. The heading
// itself always stays enabled.
void EnableGroup(Gtk::Frame& group, bool enabled);
// Puts `heading` as the label widget of `group` when it is not already, and
// runs `onClick` each time it is toggled (the dialog's EnableGroupsClick).
void BindGroupHeading(Gtk::Frame& group, Gtk::CheckButton& heading, std::function<void()> onClick);

// Gives the focus to the first of the widgets that can take it (visible and
// effectively enabled). Returns false when none can.
bool FocusFirstSensitive(std::initializer_list<Gtk::Widget*> widgets);

// The currency-style number edit over a Gtk::Entry of the layout. It shows its
// value in the format "#,0.000" (three decimals, thousands grouped) when loaded
// and when it loses the focus, takes a decimal number with up to four decimals
// as typed, and hands over the fixed-point value. A text that is not a number
// falls back to the last good value when the edit is left.
class TJCurrencyEdit : public sigc::trackable {
public:
    explicit TJCurrencyEdit(Gtk::Entry& entry);
    TJCurrencyEdit(const TJCurrencyEdit&) = delete;
    TJCurrencyEdit& operator=(const TJCurrencyEdit&) = delete;

    // The value as it stands: the typed text when it is a number, else the
    // last good value. The shown text keeps the full four decimals, so
    // reading back what was loaded never loses precision.
    TCurrency Value() const;
    void SetValue(TCurrency value);
    // Whether the text as it stands is a number the edit takes.
    bool TextIsValid() const;

    Gtk::Entry& Entry() { return FEntry; }

private:
    Gtk::Entry& FEntry;
    TCurrency FValue;
    std::string FShown;   // the text last shown for FValue
    bool OnFocusOut(GdkEventFocus*);
    void Show();
};

} // namespace qm
