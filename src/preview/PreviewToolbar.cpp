// The preview's toolbar: its buttons, menus and fields, left to right, and
// what each of them calls. The state they show (page counter, zoom, what is
// enabled) is set by TPreviewWindow::UpdateState.
#include "preview/PreviewWindow.h"

#include <gtkmm/accellabel.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separator.h>

namespace qm {

Gtk::Button& TPreviewWindow::AddButton(Gtk::Button& button, const char* icon, const std::string& label,
                                       const std::string& tooltip) {
    if (!label.empty()) {
        button.set_label(label);
        button.set_use_underline(true);
    }
    if (icon) {
        button.set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
        button.set_always_show_image(true);
    }
    if (!tooltip.empty()) button.set_tooltip_text(tooltip);
    // Icon-only buttons still need a name for screen readers.
    if (label.empty()) button.get_accessible()->set_name(tooltip);
    button.set_relief(Gtk::RELIEF_NONE);
    button.set_focus_on_click(false);
    FToolbar.pack_start(button, false, false);
    return button;
}

void TPreviewWindow::AddMenu(Gtk::MenuButton& button, Gtk::Menu& menu, const std::string& tooltip,
                             std::initializer_list<TMenuItem> items) {
    button.set_use_underline(true);
    button.set_relief(Gtk::RELIEF_NONE);
    button.set_focus_on_click(false);
    button.set_tooltip_text(tooltip);
    for (const TMenuItem& i : items) {
        auto* item = Gtk::make_managed<Gtk::MenuItem>(i.Label, true);
        item->signal_activate().connect(i.Action);
        if (auto* label = dynamic_cast<Gtk::AccelLabel*>(item->get_child()); label && i.AccelKey)
            label->set_accel(i.AccelKey, Gdk::ModifierType(0));
        menu.append(*item);
    }
    menu.show_all();
    button.set_popup(menu);
    FToolbar.pack_start(button, false, false);
}

void TPreviewWindow::AddSeparator() {
    auto* s = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL);
    FToolbar.pack_start(*s, false, false, 1);
}

// The toolbar, left to right: the report as a whole (print, export),
// navigator, zoom, find, outline; Close at the far end. Only Print, Export
// and Close carry text, so that the row fits a screen 1024 pixels wide with
// room to spare for more file commands.
void TPreviewWindow::BuildToolbar() {
    FToolbar.set_border_width(2);
    // Icon buttons a little narrower than the theme makes them. The style
    // goes to the screen once, not again (restyling every window) with
    // every preview.
    static const bool styled = [] {
        auto css = Gtk::CssProvider::create();
        css->load_from_data(".preview-toolbar button.image-button { padding-left: 3px; padding-right: 3px; }");
        Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css,
                                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return true;
    }();
    static_cast<void>(styled);
    FToolbar.get_style_context()->add_class("preview-toolbar");

    // ---- the report as a whole
    pbLoad.set_name("pbLoad");
    AddButton(pbLoad, "document-open-symbolic", "", "Open a saved report (Ctrl+O)").signal_clicked().connect([this] {
        btn_LoadClick();
    });
    pbSave.set_name("pbSave");
    AddButton(pbSave, "document-save-symbolic", "", "Save the report to print it again later (Ctrl+S)")
        .signal_clicked().connect([this] { btn_SaveClick(); });
    AddButton(FPrint, "document-print-symbolic", "_Print", "Print the report (Ctrl+P)")
        .signal_clicked().connect([this] { Print(); });
    FExport.set_label("_Export");
    AddMenu(FExport, FExportMenu, "Save the report as PDF or as PNG images",
            {{"_PDF…", [this] { btn_ExportPdfClick(); }}, {"P_NG images…", [this] { btn_ExportPngClick(); }}});
    pbExportQuick.set_name("pbExportQuick");
    AddButton(pbExportQuick, "document-send-symbolic", "", "Quick export: PDF into the Documents folder, no questions")
        .signal_clicked().connect([this] { ExportQuick(); });
    AddSeparator();

    // ---- navigator: the page counter takes a typed page number
    AddButton(FFirst, "go-first-symbolic", "", "First page (Home)").signal_clicked().connect([this] { GoFirst(); });
    AddButton(FPrior, "go-previous-symbolic", "", "Previous page (Page Up)").signal_clicked().connect([this] { GoPrior(); });
    FPageEntry.set_width_chars(4);
    FPageEntry.set_max_width_chars(6);
    FPageEntry.set_alignment(Gtk::ALIGN_END);
    FPageEntry.set_input_purpose(Gtk::INPUT_PURPOSE_DIGITS);
    FPageEntry.set_tooltip_text("Page number: type one and press Enter to go there");
    FPageEntry.get_accessible()->set_name("Page number");
    FPageEntry.signal_activate().connect([this] { GoToTypedPage(); });
    FPageEntry.signal_focus_out_event().connect([this](GdkEventFocus*) { UpdateState(); return false; }, false);
    FToolbar.pack_start(FPageEntry, false, false);
    FPageTotal.set_margin_start(4);
    FPageTotal.set_margin_end(2);
    FToolbar.pack_start(FPageTotal, false, false);
    AddButton(FNext, "go-next-symbolic", "", "Next page (Page Down)").signal_clicked().connect([this] { GoNext(); });
    AddButton(FLast, "go-last-symbolic", "", "Last page (End)").signal_clicked().connect([this] { GoLast(); });
    AddSeparator();

    // ---- zoom: the menu button shows only the zoom; Alt+Z opens it
    AddButton(FZoomOut, "zoom-out-symbolic", "", "Zoom out (-)").signal_clicked().connect([this] { ZoomOut(); });
    AddMenu(FZoomMenu, FZoomItems, "Zoom (Alt+Z)",
            {{"Zoom _in", [this] { ZoomIn(); }, GDK_KEY_plus},
             {"Zoom _out", [this] { ZoomOut(); }, GDK_KEY_minus},
             {"_100 %", [this] { ZoomActualSize(); }},
             {"Page _width", [this] { ZoomPageWidth(); }},
             {"W_hole page", [this] { ZoomWholePage(); }}});
    FZoomMenu.set_use_underline(false);
    // One label of a fixed width for the zoom in use: a new label made
    // while the view is being laid out (as a fit does) would not be shown.
    FZoomText.set_width_chars(6);
    FZoomText.show();
    if (FZoomMenu.get_child()) FZoomMenu.remove();
    FZoomMenu.add(FZoomText);
    add_mnemonic(GDK_KEY_z, FZoomMenu);
    AddButton(FZoomIn, "zoom-in-symbolic", "", "Zoom in (+)").signal_clicked().connect([this] { ZoomIn(); });
    AddSeparator();

    // ---- find
    FSearch.set_placeholder_text("Find");
    FSearch.set_tooltip_text("Find text in the labels (Ctrl+F; Escape leaves the search)");
    // Narrower than its natural 14 characters only when the window is.
    FSearch.set_width_chars(6);
    FSearch.set_max_width_chars(14);
    FSearch.get_accessible()->set_name("Find");
    FSearch.signal_search_changed().connect(sigc::mem_fun(*this, &TPreviewWindow::OnSearchChanged));
    FSearch.signal_activate().connect([this] {
        if (FSearch.get_text() != FCanvas.Highlight()) Find(FSearch.get_text());
        else FindNext();
    });
    FSearch.signal_next_match().connect([this] { FindNext(); });
    FSearch.signal_previous_match().connect([this] { FindPrior(); });
    FToolbar.pack_start(FSearch, false, false);
    AddButton(FFindPrior, "go-up-symbolic", "", "Previous hit (Shift+Enter)").signal_clicked().connect([this] { FindPrior(); });
    AddButton(FFindNext, "go-down-symbolic", "", "Next hit (Enter)").signal_clicked().connect([this] { FindNext(); });
    FFindStatus.set_width_chars(7);
    FFindStatus.set_xalign(0);
    FToolbar.pack_start(FFindStatus, false, false);
    AddSeparator();

    // ---- outline: a side-pane toggle, F9 or Alt+T
    FOutlineButton.set_image_from_icon_name("sidebar-show-symbolic", Gtk::ICON_SIZE_BUTTON);
    FOutlineButton.set_always_show_image(true);
    FOutlineButton.set_relief(Gtk::RELIEF_NONE);
    FOutlineButton.set_focus_on_click(false);
    FOutlineButton.set_tooltip_text("Outline: the list of pages (F9)");
    FOutlineButton.get_accessible()->set_name("Outline");
    add_mnemonic(GDK_KEY_t, FOutlineButton);
    FOutlineButton.signal_toggled().connect([this] { ShowOutline(FOutlineButton.get_active()); });
    FToolbar.pack_start(FOutlineButton, false, false);

    FClose.set_label("_Close");
    FClose.set_use_underline(true);
    FClose.set_tooltip_text("Close the preview (Escape, Ctrl+W)");
    FClose.signal_clicked().connect([this] { Close(); });
    FToolbar.pack_end(FClose, false, false);
}

} // namespace qm
