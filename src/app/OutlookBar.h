// The side bar of the main window: a column of pages, each with a header
// button and a list of large buttons; one page is open at a time and clicking
// a header opens its page.
//
// The pages come from the layout: the bar is a vertical GtkBox whose children
// are, in turn, a header button and a GtkBox holding that page's buttons. A
// header is a QmOutlookHeader (a GtkButton that tells screen readers whether
// its page is open: expandable, and expanded while open) or a plain GtkButton.
// A header with the style class "white-caption" shows its caption in white.
// Page buttons carry an action name ("main.act_Tails"), so clicking one runs
// that action once.
#pragma once

#include <gtkmm.h>
#include <string>
#include <vector>

namespace qm {

class TOutlookBar : public Gtk::Box {
public:
    static constexpr int kWidth = 204;
    static constexpr int kPageButtonHeight = 36;
    static constexpr int kLargeButtonHeight = 56;

    struct TPage {
        Gtk::Button* Header = nullptr;
        Gtk::Box* Content = nullptr;
        std::vector<Gtk::Button*> Buttons;
        std::string Caption() const { return Header->get_label(); }
    };

    TOutlookBar(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder);

    // Registers QmOutlookHeader, so that a layout can use it; call before
    // loading the layout.
    static void RegisterTypes();

    const std::vector<TPage>& Pages() const { return FPages; }
    int ActivePage() const { return FActive; }
    void SetActivePage(int index);

    // Sets a button's caption and its accessible name together. A caption
    // that the bar cuts short (large text) shows in full as the button's
    // tooltip, unless the button has a tooltip of its own.
    static void SetCaption(Gtk::Button& button, const std::string& caption);

protected:
    // Always kWidth wide, whatever its captions would like.
    void get_preferred_width_vfunc(int& minimum, int& natural) const override;

private:
    std::vector<TPage> FPages;
    int FActive = -1;
};

} // namespace qm
