/*
 * Builds a scrolling page with two groups of clickable rows, recent reports and label kinds, and
 * hands the clicks to the two callbacks given to the constructor. A kind's row calls FRunAction
 * directly, while a report's row goes through the main loop to OpenRecent and from there to
 * FOpenReport. FShown is the list currently drawn; Refresh compares it with a fresh one and
 * rebuilds the rows only on a difference. The desktop's recent list triggers Refresh for as long
 * as the page lives.
 */
#include "app/StartPage.h"

#include <glibmm/markup.h>
#include <algorithm>
#include <sigc++/adaptors/track_obj.h>

#include "report/Seam.h"

namespace qm {

// Built on the first call and kept for the program's life. The order here is the order of the
// rows, and each Action must be a name that the runAction callback understands.
const std::vector<TStartPage::TKind>& TStartPage::Kinds() {
    static const std::vector<TKind> kinds = {
        {"act_3mDrawer", "3M Drawer", "9 mm labels for a fibre cable in a 3M drawer: cable, end point, drawer"},
        {"act_Tails", "Tails", "9 mm label pairs for the patch tails of one traffic, and its drawer"},
        {"act_IfcCable", "IFC Cable", "shelf, route and cable labels for an IFC cable between two shelves"},
        {"act_ATNShelf", "ATN Shelf", "shelf number, node and IP address labels of an ATN shelf"},
        {"act_NGShelf", "NG Shelf", "the five identification labels of an NG shelf"},
        {"act_SASD", "SAS-D", "identification labels of a SAS-D shelf: shelf, node, IP and VLAN, serial"},
        {"act_General_2Mbps", "General 2Mbps", "A4 block strips for the 2 Mbps ports of one system"},
        {"act_TieCable", "Tie Cable", "A4 block strips for both ends of a tie cable between two racks"},
        {"act_MartisSubs", "Martis Subs Ties", "A4 block strips for the subs ties of a Martis node"},
        {"act_CableFlags", "Cable Flags (Brother)", "tape flags for cable ends, naming both ends of each cable"},
        {"act_SimpleLabels", "Simple Labels (Brother)", "free texts, one 9 mm or 12 mm label each"},
    };
    return kinds;
}

namespace {

// A line of the page that reads as text and is clicked as a button.
Gtk::Button& LinkRow(Gtk::Box& box, const std::string& markup, const std::string& name, const std::string& tip) {
    // Managed widgets belong to their container, so the returned reference is good only while the
    // row stays in box.
    auto* button = Gtk::make_managed<Gtk::Button>();
    auto* label = Gtk::make_managed<Gtk::Label>();
    // markup is used as it comes; the caller must already have escaped any plain text in it.
    label->set_markup(markup);
    label->set_xalign(0);
    // The page never scrolls sideways, so a long line has to be cut rather than widen the window.
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    button->add(*label);
    button->set_relief(Gtk::RELIEF_NONE);
    // Takes the plain wording, so that a screen reader's name for the row does not depend on the
    // markup.
    button->get_accessible()->set_name(name);
    if (!tip.empty()) button->set_tooltip_text(tip);
    box.pack_start(*button, false, false);
    return *button;
}

} // namespace

TStartPage::TStartPage(std::function<void(const std::string&)> runAction,
                       std::function<void(const std::string&)> openReport)
    : FRunAction(std::move(runAction)), FOpenReport(std::move(openReport)) {
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    set_hexpand(true);
    get_accessible()->set_name("Start page");
    FBox.set_border_width(12);
    add(FBox);

    AddHeading("Recent reports");
    // Added while still empty to hold its place between the headings; Refresh fills and empties it
    // later.
    FBox.pack_start(FRecent, false, false);
    AddHeading("Label kinds");
    for (const TKind& k : Kinds()) {
        const std::string caption = k.Caption, text = k.Text;
        // An owned string, so the click handler can keep its own copy.
        const std::string action = k.Action;
        LinkRow(FBox, "<b>" + Glib::Markup::escape_text(caption) + "</b> — " + Glib::Markup::escape_text(text),
                caption + " — " + text, "")
            .signal_clicked().connect([this, action] { FRunAction(action); });
    }
    // The handler holds a bare this, and the default manager outlives the page. The connection is
    // kept so that the destructor can cut it.
    FChanged = Gtk::RecentManager::get_default()->signal_changed().connect([this] { Refresh(); });
    Refresh();
    show_all();
}

TStartPage::~TStartPage() { FChanged.disconnect(); }

void TStartPage::AddHeading(const std::string& text) {
    auto* label = Gtk::make_managed<Gtk::Label>();
    label->set_markup("<big><b>" + Glib::Markup::escape_text(text) + "</b></big>");
    label->set_xalign(0);
    // No gap above the first heading, when FBox has no children yet, and 12 pixels above later
    // ones.
    label->set_margin_top(FBox.get_children().empty() ? 0 : 12);
    label->set_margin_bottom(4);
    FBox.pack_start(*label, false, false);
}

bool TStartPage::SameReports(const std::vector<TRecentReport>& a, const std::vector<TRecentReport>& b) {
    // With both ends given, lists of different length compare unequal instead of running past the
    // shorter one. A change in Exists alone also counts as a difference, since the row is then
    // drawn struck through.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TRecentReport& x, const TRecentReport& y) {
        return x.Path == y.Path && x.Exists == y.Exists;
    });
}

std::string TStartPage::RecentCaption(const TRecentReport& report) {
    return report.Exists ? report.Name : report.Name + " (file not found)";
}

void TStartPage::Refresh() {
    // Rows are made anew only when something changed, so that a row is not
    // taken away under the pointer that is clicking it.
    std::vector<TRecentReport> reports = RecentReports();
    // FBuilt matters on the first call: an empty list equals the initial empty FShown, and without
    // the flag the "No reports yet" text would not appear.
    if (FBuilt && SameReports(reports, FShown)) return;
    FBuilt = true;
    // get_children() returns a separate list, so deleting the rows, which also takes them out of
    // the box, does not disturb the loop.
    for (Gtk::Widget* child : FRecent.get_children()) delete child;
    // reports is empty of meaning after the move; the code below reads FShown.
    FShown = std::move(reports);
    if (FShown.empty()) {
        auto* label = Gtk::make_managed<Gtk::Label>(kNoRecentText);
        label->set_xalign(0);
        label->set_line_wrap(true);
        label->set_margin_start(8);
        FRecent.pack_start(*label, false, false);
    }
    for (const TRecentReport& r : FShown) {
        const std::string caption = RecentCaption(r);
        std::string markup = Glib::Markup::escape_text(r.Name);
        if (!r.Exists) markup = "<s>" + markup + "</s> <i>(file not found)</i>";
        // The tooltip carries the full path, which tells two reports of the same name apart. The
        // click handler copies r because FShown may be replaced before the idle call runs, and
        // track_obj drops that call if the page is destroyed first.
        Gtk::Button& b = LinkRow(FRecent, markup, caption, r.Path);
        // Run from the main loop, not inside the button's handler: the
        // list is made anew (this button too) while the preview is open.
        b.signal_clicked().connect([this, r] { Glib::signal_idle().connect_once(sigc::track_obj([this, r] { OpenRecent(r); }, *this));
        });
    }
    // The constructor's show_all() covers only the first set of rows; those made later have to be
    // shown here.
    FRecent.show_all();
}

// Takes a copy because forgetting a report can lead to a Refresh that replaces FShown, and the
// path is still needed for the message afterwards.
void TStartPage::OpenRecent(TRecentReport report) {
    // Looks at the disk again, since Exists dates from the last refresh and the file may have gone
    // or come back.
    if (!Glib::file_test(report.Path, Glib::FILE_TEST_EXISTS)) {
        ForgetRecentReport(report.Path);
        Ui().ShowMessage("\"" + report.Path + "\" is no longer there (moved or deleted), so it was taken off "
                         "the recent reports.");
        return;
    }
    FOpenReport(report.Path);
}

} // namespace qm
