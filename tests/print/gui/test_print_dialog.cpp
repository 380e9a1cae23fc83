// The preview's Print button path: the GTK print dialog against the private
// CUPS server, answered from the main loop, then the common printing path.
#include "gui/GuiTest.h"
#include "print/PrintRig.h"
#include "support/ScriptedSeam.h"

#include "preview/PrintUi.h"

#include <gtkmm/printunixdialog.h>

using namespace qm;
using namespace qm::test;

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;

Gtk::PrintUnixDialog* PrintDialog() {
    for (Gtk::Window* w : Gtk::Window::list_toplevels())
        if (auto* d = dynamic_cast<Gtk::PrintUnixDialog*>(w); d && d->get_visible()) return d;
    return nullptr;
}

// Once the print dialog shows with a printer selected, records that printer
// and calls answer(dialog) once.
struct TDialogAnswer {
    std::string Selected;
    bool Given = false;
    sigc::connection Poll;
    explicit TDialogAnswer(std::function<void(Gtk::PrintUnixDialog&)> answer) {
        Poll = Glib::signal_timeout().connect([this, answer] {
            Gtk::PrintUnixDialog* d = PrintDialog();
            if (!d || !d->get_selected_printer()) return true;
            Selected = d->get_selected_printer()->get_name();
            Given = true;
            answer(*d);
            return false;
        }, 50);
    }
    ~TDialogAnswer() { Poll.disconnect(); }
};


// A widget of the dialog by its id in GTK's own dialog layout.
Gtk::Widget* FindById(Gtk::Widget& root, const std::string& id) {
    const char* name = gtk_buildable_get_name(GTK_BUILDABLE(root.gobj()));
    if (name && id == name) return &root;
    if (auto* c = dynamic_cast<Gtk::Container*>(&root))
        for (Gtk::Widget* child : c->get_children())
            if (Gtk::Widget* w = FindById(*child, id)) return w;
    return nullptr;
}

Gtk::CheckButton* FindCheck(Gtk::Widget& root, const std::string& label) {
    if (auto* b = dynamic_cast<Gtk::CheckButton*>(&root); b && b->get_label() == label) return b;
    if (auto* c = dynamic_cast<Gtk::Container*>(&root))
        for (Gtk::Widget* child : c->get_children())
            if (Gtk::CheckButton* b = FindCheck(*child, label)) return b;
    return nullptr;
}

// Selects a printer in the dialog's printer list, as a click on its row would.
bool SelectPrinter(Gtk::PrintUnixDialog& d, const std::string& name) {
    auto* view = dynamic_cast<Gtk::TreeView*>(FindById(d, "printer_treeview"));
    if (!view) return false;
    GtkTreeModel* model = gtk_tree_view_get_model(view->gobj());
    GtkTreeIter it;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it)) {
        gchar* text = nullptr;
        gtk_tree_model_get(model, &it, 1, &text, -1);
        const bool match = text && name == text;
        g_free(text);
        if (match) {
            gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view->gobj()), &it);
            return true;
        }
    }
    return false;
}

void Shell(const std::string& cmd) {
    int status = -1;
    std::string out = RunCommand(cmd + " 2>&1", &status);
    ASSERT_EQ(status, 0) << cmd << ": " << out;
}

TEST(PrintDialog, PrintsThroughTheDefaultPrinterAndReportsFaultsKeepingThePreview) {
    TUseServer server(RigSocket());
    TfrxReport report;
    AddTapePage(report, 9, 40, "CBG-KBTX 0001");
    AddTapePage(report, 12, 60, "ODF 3");
    Gtk::Window preview;
    preview.show();

    enum TAnswer { aOk, aCancel, aStopFirst };
    struct {
        TAnswer Answer;
        std::size_t Jobs;
        std::string Message;
    } cases[] = {
        {aOk, 1, ""},   // one job for the run, its pages at their own sizes
        {aCancel, 0, ""},
        {aStopFirst, 0, "The printer \"qm-pdf\" is stopped"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Answer));
        TScriptedSeam ui;
        std::set<std::string> before = OutFiles("qm-pdf");
        TDialogAnswer answer([&](Gtk::PrintUnixDialog& d) {
            if (c.Answer == aStopFirst) Shell("cupsdisable qm-pdf");
            d.response(c.Answer == aCancel ? Gtk::RESPONSE_CANCEL : Gtk::RESPONSE_OK);
        });
        PrintFromPreview(report, &preview);
        if (c.Answer == aStopFirst) Shell("cupsenable qm-pdf");

        EXPECT_TRUE(answer.Given);
        EXPECT_EQ(answer.Selected, "qm-pdf");   // the rig's default printer
        if (c.Message.empty()) EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
        else EXPECT_NE(ui.LastMessage().find(c.Message), std::string::npos) << ui.LastMessage();
        EXPECT_TRUE(preview.get_visible());
        ASSERT_EQ(report.PageCount(), 2u);

        std::vector<std::string> added;
        RunUntil([&] {
            added.clear();
            for (const std::string& f : OutFiles("qm-pdf")) if (!before.count(f)) added.push_back(f);
            return added.size() >= c.Jobs && c.Jobs > 0;
        }, c.Jobs ? 60 : 1);
        ASSERT_EQ(added.size(), c.Jobs);
        if (added.empty()) continue;
        const double want[][2] = {{9, 40}, {12, 60}};
        std::vector<TPtSize> sizes = PdfPageSizes(added[0]);
        ASSERT_EQ(sizes.size(), 2u);
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            EXPECT_NEAR(sizes[i].W, want[i][0] * kPtPerMm, 0.5);
            EXPECT_NEAR(sizes[i].H, want[i][1] * kPtPerMm, 0.5);
        }
    }
}

// The printer, copies, page range and driver option chosen in the dialog are
// what the printer gets.
TEST(PrintDialog, TheChoicesMadeInTheDialogReachThePrinter) {
    TUseServer server(RigSocket());
    TfrxReport report;
    AddTapePage(report, 9, 40, "A");
    AddTapePage(report, 9, 30, "B");
    AddTapePage(report, 12, 45, "C");
    Gtk::Window preview;
    preview.show();
    TScriptedSeam ui;
    std::set<std::string> before = OutFiles("qm-ptouch");

    bool answered = false;
    sigc::connection poll = Glib::signal_timeout().connect([&] {
        Gtk::PrintUnixDialog* d = PrintDialog();
        if (!d || !d->get_selected_printer()) return true;
        if (d->get_selected_printer()->get_name() != "qm-ptouch") {
            SelectPrinter(*d, "qm-ptouch");
            return true;
        }
        Gtk::CheckButton* cut = FindCheck(*d, "Auto Cut");   // the driver's option, once loaded
        auto* copies = dynamic_cast<Gtk::SpinButton*>(FindById(*d, "copies_spin"));
        auto* range = dynamic_cast<Gtk::RadioButton*>(FindById(*d, "page_range_radio"));
        auto* entry = dynamic_cast<Gtk::Entry*>(FindById(*d, "page_range_entry"));
        if (!cut || !copies || !range || !entry) return true;
        cut->set_active(false);
        copies->set_value(2);
        range->set_active(true);
        entry->set_text("2");
        answered = true;
        d->response(Gtk::RESPONSE_OK);
        return false;
    }, 50);
    PrintFromPreview(report, &preview);
    poll.disconnect();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();

    std::vector<std::string> added;
    RunUntil([&] {
        added.clear();
        for (const std::string& f : OutFiles("qm-ptouch")) if (!before.count(f)) added.push_back(f);
        return !added.empty();
    }, 60);
    ASSERT_EQ(added.size(), 1u);
    std::vector<TPtouchPage> printed = DecodePtouch(added[0]);
    ASSERT_EQ(printed.size(), 2u);   // page 2, twice
    for (const TPtouchPage& p : printed) {
        EXPECT_EQ(p.TapeMm, 9);
        EXPECT_NEAR(p.Lines, std::lround(30 / 25.4 * 180), 3);
        EXPECT_EQ(p.Mode & 0x40, 0) << "Auto Cut was switched off";
    }
}

} // namespace
