#include "app/OutlookBar.h"

#include "report/Errors.h"

namespace qm {

namespace {

void InstallStyle() {
    static bool done = false;
    if (done)
        return;
    done = true;
    auto css = Gtk::CssProvider::create();
    css->load_from_data(
        "button.outlook-header { background-image: none; background-color: #6d7f99;"
        "  border-radius: 0; padding-left: 2px; padding-right: 2px; }"
        "button.outlook-header.white-caption label { color: #ffffff; }"
        "button.outlook-header label { color: #10141a; }"
        ".outlook-page { background-color: #8a9bb3; }");
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

} // namespace

void TOutlookBar::SetCaption(Gtk::Button& button, const std::string& caption) {
    button.set_label(caption);
    button.get_accessible()->set_name(caption);
    // a caption too long for the bar is cut with an ellipsis, not widening it
    if (auto* label = dynamic_cast<Gtk::Label*>(button.get_child()))
        label->set_ellipsize(Pango::ELLIPSIZE_END);
}

void TOutlookBar::get_preferred_width_vfunc(int& minimum, int& natural) const {
    minimum = natural = kWidth;
}

TOutlookBar::TOutlookBar(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>&) : Gtk::Box(obj) {
    InstallStyle();
    set_orientation(Gtk::ORIENTATION_VERTICAL);
    set_size_request(kWidth, -1);
    set_hexpand(false);
    for (Gtk::Widget* child : get_children()) {
        if (auto* header = dynamic_cast<Gtk::Button*>(child)) {
            TPage page;
            page.Header = header;
            header->get_style_context()->add_class("outlook-header");
            header->set_size_request(-1, kPageButtonHeight);
            SetCaption(*header, header->get_label());
            FPages.push_back(page);
        } else if (auto* content = dynamic_cast<Gtk::Box*>(child)) {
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
                    button->set_valign(Gtk::ALIGN_START);
                    SetCaption(*button, button->get_label());
                    page.Buttons.push_back(button);
                }
            // shown by SetActivePage only, whatever show_all() does to the window
            content->show_all();
            content->set_no_show_all(true);
        }
    }
    for (std::size_t i = 0; i < FPages.size(); ++i) {
        if (!FPages[i].Content)
            throw Exception("The side bar's layout has a header without a page");
        FPages[i].Header->signal_clicked().connect([this, i] { SetActivePage(static_cast<int>(i)); });
    }
    if (!FPages.empty())
        SetActivePage(0);
}

void TOutlookBar::SetActivePage(int index) {
    if (index < 0 || index >= static_cast<int>(FPages.size()))
        return;
    FActive = index;
    for (std::size_t i = 0; i < FPages.size(); ++i) {
        const bool open = static_cast<int>(i) == index;
        FPages[i].Content->set_visible(open);
        FPages[i].Content->set_vexpand(open);
    }
}

} // namespace qm
