/*
 * Builds an accordion from the children of a GtkBox that the layout has already filled, and keeps
 * one page of it visible. The constructor pairs headers with content boxes in FPages and connects
 * each header to SetActivePage, which switches visibility and the "open" style class. The header's
 * accessible object reads that same class, so what is drawn and what a screen reader hears share
 * one state. RegisterTypes has to run before a layout naming QmOutlookHeader is loaded.
 */
#include "app/OutlookBar.h"

#include "report/Errors.h"

#include <gtk/gtk-a11y.h>

// A side-bar page header: a button whose accessible object is expandable,
// and expanded while its page is open (as an accordion's headers are), so
// that a screen reader says which page is open.
extern "C" {
// GObject needs the parent structure as the first member of each instance and class structure.
// These four add no fields, since the open state lives in the style class.
typedef struct { GtkButton Parent; } QmOutlookHeader;
typedef struct { GtkButtonClass ParentClass; } QmOutlookHeaderClass;
typedef struct { GtkButtonAccessible Parent; } QmOutlookHeaderAccessible;
typedef struct { GtkButtonAccessibleClass ParentClass; } QmOutlookHeaderAccessibleClass;
}

namespace qm {

namespace {

// The style class of an open page's header, which is also what its
// accessible object reports as expanded.
constexpr const char* kOpenClass = "open";
// Marks kept on the widgets themselves: the first says that a button's tooltip was put there by
// ShowCutCaption, the second that a label already has its size handler.
constexpr const char* kCaptionTipKey = "qm-caption-tooltip";
constexpr const char* kCaptionWatchKey = "qm-caption-watch";

// Defines the get_type function and the parent_class pointer that HeaderRefStateSet calls through;
// the macro expects the class_init and init functions under exactly these names.
G_DEFINE_TYPE(QmOutlookHeaderAccessible, qm_outlook_header_accessible, GTK_TYPE_BUTTON_ACCESSIBLE)

AtkStateSet* HeaderRefStateSet(AtkObject* accessible) {
    // The parent returns a set whose reference belongs to the caller, so it can be extended and
    // handed on without another ref.
    AtkStateSet* states = ATK_OBJECT_CLASS(qm_outlook_header_accessible_parent_class)->ref_state_set(accessible);
    // An accessible object can outlive its widget; it then reports just the parent's states.
    if (GtkWidget* w = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible))) {
        atk_state_set_add_state(states, ATK_STATE_EXPANDABLE);
        if (gtk_style_context_has_class(gtk_widget_get_style_context(w), kOpenClass))
            atk_state_set_add_state(states, ATK_STATE_EXPANDED);
    }
    return states;
}

void qm_outlook_header_accessible_class_init(QmOutlookHeaderAccessibleClass* klass) {
    ATK_OBJECT_CLASS(klass)->ref_state_set = HeaderRefStateSet;
}
void qm_outlook_header_accessible_init(QmOutlookHeaderAccessible*) {}

G_DEFINE_TYPE(QmOutlookHeader, qm_outlook_header, GTK_TYPE_BUTTON)

void qm_outlook_header_class_init(QmOutlookHeaderClass* klass) {
    // GTK accepts only a type derived from the parent widget's accessible type, which is why the
    // one above derives from the button's.
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), qm_outlook_header_accessible_get_type());
}
void qm_outlook_header_init(QmOutlookHeader*) {}

// Shows a cut caption in full as the tooltip, and takes that tooltip away
// again once the caption fits.
void ShowCutCaption(Gtk::Button& button, Gtk::Label& label) {
    const bool cut = label.get_layout() && label.get_layout()->is_ellipsized();
    const bool ours = button.get_data(kCaptionTipKey) != nullptr;
    // A tooltip from elsewhere is left alone: without our mark, text is set only on a button that
    // has no tooltip. Once marked, the tooltip follows the caption while it is cut.
    if (cut && (ours || !button.get_has_tooltip())) {
        // Runs at each size allocation, so the tooltip is touched only when its text differs.
        if (button.get_tooltip_text() != label.get_text()) button.set_tooltip_text(label.get_text());
        button.set_data(kCaptionTipKey, GINT_TO_POINTER(1));
    } else if (!cut && ours) {
        button.set_has_tooltip(false);
        button.set_data(kCaptionTipKey, nullptr);
    }
}

void InstallStyle() {
    // The provider applies to the whole screen, so one per process is enough however many bars are
    // made.
    static bool done = false;
    if (done)
        return;
    done = true;
    auto css = Gtk::CssProvider::create();
    css->load_from_data(
        // Captions keep at least 4.5:1 against their header in every state
        // (hover, backdrop): dark ones on a light slate (7.9:1, open 6.9:1),
        // white ones on a dark slate (7.0:1, open 8.6:1).
        "button.outlook-header { background-image: none; background-color: #9aabc2;"
        "  border-radius: 0; padding-left: 2px; padding-right: 2px; transition: none; }"
        "button.outlook-header.open { background-color: #8fa0b8; }"
        "button.outlook-header.white-caption { background-color: #4a5a72; }"
        "button.outlook-header.white-caption.open { background-color: #3f4d63; }"
        "button.outlook-header label, button.outlook-header:backdrop label { color: #10141a; opacity: 1; }"
        "button.outlook-header.white-caption label, button.outlook-header.white-caption:backdrop label"
        "  { color: #ffffff; opacity: 1; }"
        ".outlook-page { background-color: #8a9bb3; }");
    // Application priority puts these rules above the theme's and below the user's own style
    // sheet.
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

} // namespace

// GtkBuilder looks classes up by name and finds only registered ones; asking for the type
// registers it.
void TOutlookBar::RegisterTypes() { g_type_ensure(qm_outlook_header_get_type()); }

void TOutlookBar::SetCaption(Gtk::Button& button, const std::string& caption) {
    button.set_label(caption);
    button.get_accessible()->set_name(caption);
    // a caption too long for the bar is cut with an ellipsis, not widening it
    if (auto* label = dynamic_cast<Gtk::Label*>(button.get_child())) {
        label->set_ellipsize(Pango::ELLIPSIZE_END);
        // The mark is on the label rather than the button, so repeated calls connect one handler
        // per label, while a replaced label gets its own.
        if (!label->get_data(kCaptionWatchKey)) {
            label->set_data(kCaptionWatchKey, GINT_TO_POINTER(1));
            // The final true runs the handler after GTK's own, when the label's layout already has
            // its new width.
            label->signal_size_allocate().connect(
                [&button, label](Gtk::Allocation&) { ShowCutCaption(button, *label); }, true);
        }
    }
}

void TOutlookBar::get_preferred_width_vfunc(int& minimum, int& natural) const {
    // The children are not asked, and equal values leave no range in which a long caption could
    // widen the bar.
    minimum = natural = kWidth;
}

TOutlookBar::TOutlookBar(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>&) : Gtk::Box(obj) {
    InstallStyle();
    set_orientation(Gtk::ORIENTATION_VERTICAL);
    set_size_request(kWidth, -1);
    set_hexpand(false);
    // Children are taken in layout order. One that is neither a button nor a box is passed over.
    for (Gtk::Widget* child : get_children()) {
        if (auto* header = dynamic_cast<Gtk::Button*>(child)) {
            // Content stays null until the box that follows fills it in.
            TPage page;
            page.Header = header;
            header->get_style_context()->add_class("outlook-header");
            header->set_size_request(-1, kPageButtonHeight);
            SetCaption(*header, header->get_label());
            FPages.push_back(page);
        } else if (auto* content = dynamic_cast<Gtk::Box*>(child)) {
            // Refuses a box before any header and a second box for one header. Two headers in a
            // row get past this point and are caught by the loop further down.
            if (FPages.empty() || FPages.back().Content)
                throw Exception("The side bar's layout has a page without a header");
            TPage& page = FPages.back();
            page.Content = content;
            content->get_style_context()->add_class("outlook-page");
            content->set_orientation(Gtk::ORIENTATION_VERTICAL);
            content->set_valign(Gtk::ALIGN_FILL);
            for (Gtk::Widget* item : content->get_children())
                if (auto* button = dynamic_cast<Gtk::Button*>(item)) {
                    button->set_size_request(-1, kLargeButtonHeight);
                    // Keeps the button at its requested height instead of stretching it down the
                    // page.
                    button->set_valign(Gtk::ALIGN_START);
                    SetCaption(*button, button->get_label());
                    page.Buttons.push_back(button);
                }
            // shown by SetActivePage only, whatever show_all() does to the window
            content->show_all();
            // Has to follow show_all(), which would otherwise skip this box and leave its buttons
            // hidden.
            content->set_no_show_all(true);
        }
    }
    for (std::size_t i = 0; i < FPages.size(); ++i) {
        if (!FPages[i].Content)
            throw Exception("The side bar's layout has a header without a page");
        // Captures the index, not a pointer into FPages. It stays valid because pages are added
        // only in this constructor.
        FPages[i].Header->signal_clicked().connect([this, i] { SetActivePage(static_cast<int>(i)); });
    }
    // With no pages at all, FActive stays at -1.
    if (!FPages.empty())
        SetActivePage(0);
}

void TOutlookBar::SetActivePage(int index) {
    // An index out of range changes nothing. Clicking the open page's header runs through to the
    // end and leaves that page open.
    if (index < 0 || index >= static_cast<int>(FPages.size()))
        return;
    FActive = index;
    for (std::size_t i = 0; i < FPages.size(); ++i) {
        const bool open = static_cast<int>(i) == index;
        FPages[i].Content->set_visible(open);
        // The open page takes the spare height, which pushes the headers below it to the bottom of
        // the bar.
        FPages[i].Content->set_vexpand(open);
        Gtk::Button& header = *FPages[i].Header;
        // Read before the class changes, so that only headers whose state differs are announced.
        // Going from page 0 to page 2 of three sends two notices: 0 closed, 2 open.
        const bool was = header.get_style_context()->has_class(kOpenClass);
        if (open) header.get_style_context()->add_class(kOpenClass);
        else header.get_style_context()->remove_class(kOpenClass);
        // Sent after the class is updated, because a screen reader that asks back gets its answer
        // from the class.
        if (was != open) atk_object_notify_state_change(header.get_accessible()->gobj(), ATK_STATE_EXPANDED, open);
    }
}

} // namespace qm
